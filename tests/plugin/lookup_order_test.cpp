// When each operation looks its operands up, relative to the reads it makes:
// the codes that look every operand up before testing any, the chained codes
// that look operand k + 1 up only once operand k was read, and the codes that
// take their operand by position. The engine's lookup observer and the
// recording children write into one log, so both orders show together.
#include "operator_scene.h"
#include "test_support.h"

namespace {

using plugintest::OperatorScene;
using CallList = std::vector<std::string>;

enum class Kind { Matrix, Vector, Scalar, Indexed };

// An operand linked under its kind's link GUID with `index`; it is named
// after both ("M1", "V0", "S0", "X0").
struct Operand {
    Kind kind;
    int index;
};

struct LookupCase {
    const char* name;
    int code;
    std::vector<Operand> links;  // in order of linking: the first is child 0
    CallList events;             // lookups and reads, in the order they happen
};
void PrintTo(const LookupCase& c, std::ostream* os) {
    *os << c.name;
}

class LookupOrder : public OperatorScene, public ::testing::WithParamInterface<LookupCase> {
  protected:
    void Link(Rux_MatrixOperator& op, const Operand& operand) {
        static const char* const kNames[4][4] = {{"M0", "M1", "M2", "M3"},
                                                 {"V0", "V1", "V2", "V3"},
                                                 {"S0", "S1", "S2", "S3"},
                                                 {"X0", "X1", "X2", "X3"}};
        const char* name = kNames[static_cast<int>(operand.kind)][operand.index];
        const float k = static_cast<float>(operand.index);
        switch (operand.kind) {
            case Kind::Matrix:
                ASSERT_TRUE(op.LinkChild(Matrix(name, mxtest::Identity()), kGuidMatrixChannel,
                                         operand.index));
                break;
            case Kind::Vector:
                ASSERT_TRUE(op.LinkChild(Vector(name, {1.0f + k, 2.0f, 3.0f}), kGuidVectorChannel,
                                         operand.index));
                break;
            case Kind::Scalar:
                ASSERT_TRUE(op.LinkChild(Scalar(name, 1.5f), kGuidScalarChannel, operand.index));
                break;
            case Kind::Indexed:
                ASSERT_TRUE(op.LinkChild(Indexed(name, mxtest::Identity()),
                                         kGuidIndexedMatrixChannel, operand.index));
                break;
        }
    }
};

TEST_P(LookupOrder, LooksUpAndReadsInTheOperationsOrder) {
    const LookupCase& c = GetParam();
    Rux_MatrixOperator* op = NewOperator(c.code);
    for (const Operand& operand : c.links) Link(*op, operand);
    RecordLookups();
    Evaluate(*op);
    EXPECT_EQ(Calls(), c.events);
}

constexpr Operand M0{Kind::Matrix, 0}, M1{Kind::Matrix, 1};
constexpr Operand V0{Kind::Vector, 0}, V1{Kind::Vector, 1}, V2{Kind::Vector, 2},
    V3{Kind::Vector, 3};
constexpr Operand S0{Kind::Scalar, 0}, X0{Kind::Indexed, 0};

INSTANTIATE_TEST_SUITE_P(
    Cases, LookupOrder,
    ::testing::Values(
        // Everything looked up first, in a fixed order, whatever is missing;
        // linked in the other order so linking does not decide.
        LookupCase{"MultiplyBoth",
                   1,
                   {M1, M0},
                   {"lookup.matrix(0)", "lookup.matrix(1)", "M0.type", "M1.type", "M1.matrix",
                    "M0.matrix"}},
        LookupCase{
            "MultiplyOnlyOperand1", 1, {M1}, {"lookup.matrix(0)", "lookup.matrix(1)", "M1.matrix"}},
        LookupCase{"MultiplyNeither", 1, {}, {"lookup.matrix(0)", "lookup.matrix(1)"}},
        LookupCase{"LookAtBoth",
                   7,
                   {V1, V0},
                   {"lookup.vector(0)", "lookup.vector(1)", "V0.vector", "V1.vector"}},
        LookupCase{"LookAtNoEye", 7, {V1}, {"lookup.vector(0)", "lookup.vector(1)"}},
        LookupCase{"ShadowBoth",
                   9,
                   {V0, M0},
                   {"lookup.matrix(0)", "lookup.vector(0)", "V0.vector", "M0.matrix"}},
        LookupCase{"ShadowNoPlane", 9, {V0}, {"lookup.matrix(0)", "lookup.vector(0)", "V0.vector"}},
        LookupCase{"ShadowNone", 9, {}, {"lookup.matrix(0)", "lookup.vector(0)"}},
        LookupCase{"AxisAngleBoth",
                   17,
                   {S0, V0},
                   {"lookup.vector(0)", "lookup.scalar(0)", "V0.vector", "S0.scalar"}},
        LookupCase{"AxisAngleNoAxis", 17, {S0}, {"lookup.vector(0)", "lookup.scalar(0)"}},
        LookupCase{"IndexedBoth",
                   22,
                   {X0, S0},
                   {"lookup.scalar(0)", "lookup.indexed(0)", "S0.scalar", "X0.index(1)"}},
        LookupCase{"IndexedNoScalar", 22, {X0}, {"lookup.scalar(0)", "lookup.indexed(0)"}},
        // Chained: each lookup follows the read of the operand before it, and
        // the first operand missing ends the lookups.
        LookupCase{"BasisAll",
                   21,
                   {V3, V2, V1, V0},
                   {"lookup.vector(0)", "V0.vector", "lookup.vector(1)", "V1.vector",
                    "lookup.vector(2)", "V2.vector", "lookup.vector(3)", "V3.vector"}},
        LookupCase{
            "BasisNoRow2",
            21,
            {V0, V1, V3},
            {"lookup.vector(0)", "V0.vector", "lookup.vector(1)", "V1.vector", "lookup.vector(2)"}},
        LookupCase{"BasisNoPosition", 21, {V1, V2, V3}, {"lookup.vector(0)"}},
        LookupCase{"FrameBoth",
                   23,
                   {V1, V0},
                   {"lookup.vector(0)", "V0.vector", "lookup.vector(1)", "V1.vector"}},
        LookupCase{
            "FrameNoDirection", 23, {V0}, {"lookup.vector(0)", "V0.vector", "lookup.vector(1)"}},
        LookupCase{"FrameNoPosition", 23, {V1}, {"lookup.vector(0)"}},
        // By position: one GetChild(0), the kind check, then the read.
        LookupCase{"InverseAtPosition0", 2, {M0}, {"lookup.child(0)", "M0.type", "M0.matrix"}},
        LookupCase{"OrthoZoomAtPosition0", 6, {S0}, {"lookup.child(0)", "S0.type", "S0.scalar"}},
        LookupCase{"TranslationAtPosition0", 18, {V0}, {"lookup.child(0)", "V0.type", "V0.vector"}},
        // One operand: one lookup, also when it is missing.
        LookupCase{"ReflectNone", 8, {}, {"lookup.matrix(0)"}},
        LookupCase{"TransposeOne", 10, {M0}, {"lookup.matrix(0)", "M0.matrix"}},
        // No operands: no lookups at all.
        LookupCase{"StoredMatrix", 0, {M0, V0, S0}, {}},
        LookupCase{"Unassigned", 12, {M0, V0, S0}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
