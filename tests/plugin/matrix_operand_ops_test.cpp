// Codes 1, 2, 3, 4 and 6: the operations with a virtual operation of their
// own, which check the kind of a child before reading it.
#include <cmath>
#include <limits>

#include "operator_scene.h"
#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::FromRows;
using mxtest::Identity;
using mxtest::Near;
using plugintest::OperatorScene;
using plugintest::RecordingMatrixChannel;
using plugintest::RecordingScalarChannel;
using plugintest::RecordingVectorChannel;
using CallList = std::vector<std::string>;

// Builds a translation by writing x, y, z into the fourth row (_41.._43) of the identity. The Code
// 1 origin trace below depends on that row holding the offset.
MXMATRIX Translation(float x, float y, float z) {
    MXMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// Builds a scaling on the diagonal _11, _22, _33. _44 stays 1, so the scaling leaves the fourth
// row and column alone.
MXMATRIX Scaling(float x, float y, float z) {
    MXMATRIX m = Identity();
    m._11 = x;
    m._22 = y;
    m._33 = z;
    return m;
}

// A quarter turn about z: x goes to y.
const MXMATRIX kQuarterTurnZ = FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

// a is the left operand of MxMatrixMultiply. The Both case expects Product(ma, mb), so operand 0
// must end up on the left.
MXMATRIX Product(const MXMATRIX& a, const MXMATRIX& b) {
    MXMATRIX out;
    MxMatrixMultiply(&out, &a, &b);
    return out;
}

// ---- Code 1 ----

enum class Expect { Product, A, B, Stored };

// One row of the code 1 table. calls is the exact ordered log of channel activity, where "X.type"
// is a kind check and "X.matrix" is a read of that operand's matrix.
struct MultiplyCase {
    const char* name;
    bool a, b;              // which operands are linked
    bool aClaims, bClaims;  // fails the kind check (claims the scalar kind)
    Expect result;
    CallList calls;
};
void PrintTo(const MultiplyCase& c, std::ostream* os) {
    *os << c.name;
}

class Multiply : public OperatorScene, public ::testing::WithParamInterface<MultiplyCase> {};

// Trace of Both: B is linked first at position 1, then A at position 0. The log shows A.type, then
// B.type, then B.matrix, then A.matrix, and the result is still A times B. So position, not link
// order, decides the factors.
TEST_P(Multiply, ReadsInOrderAndFallsBackToThePresentOperand) {
    const MultiplyCase& c = GetParam();
    const MXMATRIX ma = Translation(1, 0, 0);
    const MXMATRIX mb = kQuarterTurnZ;
    Rux_MatrixOperator* op = NewOperator(1);
    RecordingMatrixChannel* a = Matrix("A", ma);
    RecordingMatrixChannel* b = Matrix("B", mb);
    // Linked in the other order, so positions do not decide.
    if (c.b) {
        ASSERT_TRUE(op->LinkChild(b, kGuidMatrixChannel, 1));
    }
    if (c.a) {
        ASSERT_TRUE(op->LinkChild(a, kGuidMatrixChannel, 0));
    }
    // The kind is claimed after linking, so the link is made as usual and the mismatch is met only
    // by the kind check during Evaluate.
    if (c.aClaims) a->ClaimInterface(kGuidScalarChannel);
    if (c.bClaims) b->ClaimInterface(kGuidScalarChannel);

    const MXMATRIX r = Evaluate(*op);
    switch (c.result) {
        case Expect::Product:
            EXPECT_TRUE(BitEqual(r, Product(ma, mb)));
            break;
        case Expect::A:
            EXPECT_TRUE(BitEqual(r, ma));
            break;
        case Expect::B:
            EXPECT_TRUE(BitEqual(r, mb));
            break;
        // With no usable operand the operator returns its stored matrix, which is the identity for
        // a freshly created operator.
        case Expect::Stored:
            EXPECT_TRUE(BitEqual(r, Identity()));
            break;
    }
    EXPECT_EQ(Calls(), c.calls);
}

// In the table, a lone operand is read without any kind check, even when it would fail one
// (OnlyBFailingKindCheck). When both operands are linked and either fails its check, the result is
// A's matrix. In AFailsKindCheck, B is never checked.
INSTANTIATE_TEST_SUITE_P(
    Cases, Multiply,
    ::testing::Values(
        MultiplyCase{"Both",
                     true,
                     true,
                     false,
                     false,
                     Expect::Product,
                     {"A.type", "B.type", "B.matrix", "A.matrix"}},
        MultiplyCase{"OnlyA", true, false, false, false, Expect::A, {"A.matrix"}},
        MultiplyCase{"OnlyB", false, true, false, false, Expect::B, {"B.matrix"}},
        MultiplyCase{"Neither", false, false, false, false, Expect::Stored, {}},
        MultiplyCase{"AFailsKindCheck", true, true, true, false, Expect::A, {"A.type", "A.matrix"}},
        MultiplyCase{"BFailsKindCheck",
                     true,
                     true,
                     false,
                     true,
                     Expect::A,
                     {"A.type", "B.type", "A.matrix"}},
        MultiplyCase{"OnlyBFailingKindCheck", false, true, false, true, Expect::B, {"B.matrix"}}),
    [](const auto& p) { return std::string(p.param.name); });

// Links without a position, so A and B take positions 0 and 1 in link order. Trace: the origin row
// (0,0,0,1) times the translation gives (1,0,0,1), and the quarter turn then maps x to y, giving
// (0,1,0,1). The fourth row of r is where the origin lands.
TEST_F(OperatorScene, MultiplyAppliesOperandZeroFirst) {
    Rux_MatrixOperator* op = NewOperator(1);
    ASSERT_TRUE(op->LinkChild(Matrix("A", Translation(1, 0, 0)), kGuidMatrixChannel));
    ASSERT_TRUE(op->LinkChild(Matrix("B", kQuarterTurnZ), kGuidMatrixChannel));
    const MXMATRIX r = Evaluate(*op);
    // The origin moves to (1, 0, 0), then turns to (0, 1, 0).
    EXPECT_TRUE(Near(MXVECTOR4{r._41, r._42, r._43, r._44}, MXVECTOR4{0, 1, 0, 1}, 1e-6f)) << r;
}

// ---- Codes 2, 3, 4: the matrix channel at position 0 ----

struct PositionZeroCase {
    const char* name;
    // The operation code passed to NewOperator.
    int code;
};
void PrintTo(const PositionZeroCase& c, std::ostream* os) {
    *os << c.name;
}

class MatrixAtPositionZero : public OperatorScene,
                             public ::testing::WithParamInterface<PositionZeroCase> {};

// Checks three cases in turn: the bare operator with nothing linked, a scalar at position 0 with a
// matrix after it, and a matrix at position 0 claiming another kind. Each must give the identity.
TEST_P(MatrixAtPositionZero, MissingOrOtherKindYieldsTheStoredMatrix) {
    const int code = GetParam().code;
    Rux_MatrixOperator* op = NewOperator(code);
    const MXMATRIX m = FromRows({2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 5, 6, 7, 1});
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));

    // Only position 0 counts: a scalar there hides a matrix linked after it.
    ASSERT_TRUE(op->LinkChild(Scalar("S", 2.0f)));
    // No position is given, so M lands after S. The log shows that M is neither checked nor read.
    ASSERT_TRUE(op->LinkChild(Matrix("M", m), kGuidMatrixChannel));
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
    EXPECT_EQ(Calls(), CallList{"S.type"});

    // A matrix channel at position 0 failing the kind check is not read.
    Rux_MatrixOperator* claimed = NewOperator(code);
    RecordingMatrixChannel* c = Matrix("C", m);
    ASSERT_TRUE(claimed->LinkChild(c));
    // The vector kind is claimed after linking, so only the evaluation-time check rejects C and
    // its matrix is never read.
    c->ClaimInterface(kGuidVectorChannel);
    EXPECT_TRUE(BitEqual(Evaluate(*claimed), Identity()));
    EXPECT_EQ(Calls(), CallList{"C.type"});
}

// Exactly one kind check followed by one read, with no second read for any of codes 2, 3 and 4.
TEST_P(MatrixAtPositionZero, ChecksTheKindThenReadsOnce) {
    Rux_MatrixOperator* op = NewOperator(GetParam().code);
    ASSERT_TRUE(op->LinkChild(Matrix("M", Scaling(2, 4, 8)), kGuidMatrixChannel));
    Evaluate(*op);
    EXPECT_EQ(Calls(), (CallList{"M.type", "M.matrix"}));
}

INSTANTIATE_TEST_SUITE_P(Codes, MatrixAtPositionZero,
                         ::testing::Values(PositionZeroCase{"Inverse", 2},
                                           PositionZeroCase{"Movement", 3},
                                           PositionZeroCase{"Rotation", 4}),
                         [](const auto& p) { return std::string(p.param.name); });

class MatrixOperand : public OperatorScene {
  protected:
    // Each call creates a fresh operator and a fresh channel "M" in the scene, links the operand
    // at the first free position and evaluates once.
    MXMATRIX Run(int code, const MXMATRIX& operand) {
        Rux_MatrixOperator* op = NewOperator(code);
        EXPECT_TRUE(op->LinkChild(Matrix("M", operand)));
        return Evaluate(*op);
    }
};

TEST_F(MatrixOperand, InverseOfAScaling) {
    // The inverse of diag(2, 4, 8) is diag(0.5, 0.25, 0.125). The 1e-7 tolerance allows for
    // rounding in the inversion.
    EXPECT_TRUE(Near(Run(2, Scaling(2, 4, 8)), Scaling(0.5f, 0.25f, 0.125f), 1e-7f));
}

// The fixed seed makes the eight matrices repeatable. Bit equality requires the operator to
// produce exactly what MxMatrixInverse gives for the same input.
TEST_F(MatrixOperand, InverseIsTheLibrarysInverse) {
    mxtest::Random random(3);
    for (int i = 0; i < 8; ++i) {
        const MXMATRIX m = random.WellConditionedMatrix();
        MXMATRIX expected;
        // A sample for which the library call returns null stops the test here, before any
        // comparison.
        ASSERT_NE(MxMatrixInverse(&expected, nullptr, &m), nullptr);
        EXPECT_TRUE(BitEqual(Run(2, m), expected)) << m;
    }
}

TEST_F(MatrixOperand, InverseOfASingularMatrixYieldsTheStoredMatrix) {
    // Both the all-zero matrix and a scaling with a zero y factor have no inverse. In each case
    // the operator keeps its stored identity.
    EXPECT_TRUE(BitEqual(Run(2, MXMATRIX{}), Identity()));
    EXPECT_TRUE(BitEqual(Run(2, Scaling(1, 0, 1)), Identity()));
}

TEST_F(MatrixOperand, MovementTakesOnlyTheTranslation) {
    // The quarter turn fills the upper 3x3 and the translation fills _41.._43. _14 = 9 and _44 = 3
    // put extra values in the fourth column. The result must be exactly Translation(5, 6, 7), so
    // only _41.._43 are taken.
    MXMATRIX m = Product(kQuarterTurnZ, Translation(5, 6, 7));
    m._14 = 9;
    m._44 = 3;
    EXPECT_TRUE(BitEqual(Run(3, m), Translation(5, 6, 7)));
}

TEST_F(MatrixOperand, RotationNormalisesTheUpperRows) {
    mxtest::Random random(4);
    for (int i = 0; i < 8; ++i) {
        const MXMATRIX m = random.AnyMatrix();
        // Each of the three upper rows is normalised on its own. The result has a zero fourth
        // column, a zero translation and _44 = 1.
        MXVECTOR3 x{m._11, m._12, m._13}, y{m._21, m._22, m._23}, z{m._31, m._32, m._33};
        MxVec3Normalize(&x, &x);
        MxVec3Normalize(&y, &y);
        MxVec3Normalize(&z, &z);
        const MXMATRIX expected =
            FromRows({x.x, x.y, x.z, 0, y.x, y.y, y.z, 0, z.x, z.y, z.z, 0, 0, 0, 0, 1});
        EXPECT_TRUE(BitEqual(Run(4, m), expected)) << m;
    }
}

TEST_F(MatrixOperand, RotationOfScaledRowsGivesTheirDirections) {
    // Row i of Scaling times turn is the turn's row i multiplied by 2, 3 or 4. The translation
    // changes only the fourth row. Normalising the upper rows therefore gives the quarter turn
    // back.
    const MXMATRIX m = Product(Scaling(2, 3, 4), Product(kQuarterTurnZ, Translation(5, 6, 7)));
    EXPECT_TRUE(Near(Run(4, m), kQuarterTurnZ, 1e-6f));  // translation dropped, _44 = 1
}

struct RotationRowCase {
    const char* name;
    MXVECTOR3 row2;      // the operand's second row
    MXVECTOR3 expected;  // the result's second row
    bool normalised;     // whether the operator normalises that row
};
void PrintTo(const RotationRowCase& c, std::ostream* os) {
    *os << c.name;
}

// Tolerance for normalised components. It covers the 1.5e-6 table estimate described in the test
// below.
constexpr float kSelectedNormalise = 2e-6f;

class RotationRow : public MatrixOperand, public ::testing::WithParamInterface<RotationRowCase> {};

TEST_P(RotationRow, RowsCountingAsZeroAreNotNormalised) {
    const RotationRowCase& c = GetParam();
    // Rows 1 and 3 are (2,0,0) and (0,0,3), which normalise to unit x and unit z. _24 = 8 and _44
    // = 0 show that the fourth column and the corner come from the stored matrix, not from the
    // operand.
    MXMATRIX m = Scaling(2, 1, 3);
    m._21 = c.row2.x;
    m._22 = c.row2.y;
    m._23 = c.row2.z;
    m._24 = 8;
    m._44 = 0;
    const MXMATRIX r = Run(4, m);
    // A row counting as zero is copied as it is, bit for bit; the others are
    // normalised by the selected family's routine: the x87 one's table
    // estimate is good to 1.5e-6, the others' to a few units in the last
    // place.
    const MXVECTOR3 row2{r._21, r._22, r._23};
    if (c.normalised) {
        EXPECT_NEAR(row2.x, c.expected.x, kSelectedNormalise) << row2;
        EXPECT_NEAR(row2.y, c.expected.y, kSelectedNormalise) << row2;
        EXPECT_NEAR(row2.z, c.expected.z, kSelectedNormalise) << row2;
    } else {
        EXPECT_TRUE(BitEqual(row2, c.expected)) << row2;
    }
    for (const auto& [row, unit] : {std::pair{MXVECTOR4{r._11, r._12, r._13, r._14}, MXVECTOR4{1, 0, 0, 0}},
                                    std::pair{MXVECTOR4{r._31, r._32, r._33, r._34}, MXVECTOR4{0, 0, 1, 0}}}) {
        EXPECT_NEAR(row.x, unit.x, kSelectedNormalise);
        EXPECT_NEAR(row.y, unit.y, kSelectedNormalise);
        EXPECT_NEAR(row.z, unit.z, kSelectedNormalise);
        // w is compared exactly because it is taken from the stored matrix and never normalised.
        EXPECT_EQ(row.w, unit.w);
    }
    EXPECT_EQ(r._24, 0.0f);  // the stored matrix's fourth column
    EXPECT_EQ(r._44, 1.0f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();

INSTANTIATE_TEST_SUITE_P(
    Rows, RotationRow,
    ::testing::Values(RotationRowCase{"Zero", {0, 0, 0}, {0, 0, 0}, false},
                      RotationRowCase{"NegativeZero", {-0.0f, 0, -0.0f}, {-0.0f, 0, -0.0f}, false},
                      // NaN compares neither less nor greater: counts as zero.
                      RotationRowCase{"NaNAndZeros", {kNaN, 0, 0}, {kNaN, 0, 0}, false},
                      RotationRowCase{"Scaled", {0, -5, 0}, {0, -1, 0}, true}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Code 6 ----

// The closed form: _11 = 20 * 0.1611 / zoom, _22 = 20 * 0.21543333 / zoom.
MXMATRIX OrthoClosedForm(double zoom) {
    // Zero-initialised, so every entry not set below is 0. Worked example for zoom 2: _11 = 20 *
    // 0.1611 / 2 = 1.611 and _22 = 20 * 0.21543333 / 2 ≈ 2.1543.
    MXMATRIX m{};
    m._11 = static_cast<float>(20.0 * 0.1611 / zoom);
    m._22 = static_cast<float>(20.0 * 0.21543333 / zoom);
    m._33 = static_cast<float>(1.0 / 9800.0);
    m._43 = static_cast<float>(-200.0 / 9800.0);
    m._44 = 1.0f;
    return m;
}

struct ZoomCase {
    const char* name;
    int child;  // 0 none, 1 scalar, 2 vector, 3 scalar failing the kind check
    float value;
    float zoom;  // the zoom the projection must show
    CallList calls;
};
void PrintTo(const ZoomCase& c, std::ostream* os) {
    *os << c.name;
}

class OrthoZoom : public OperatorScene, public ::testing::WithParamInterface<ZoomCase> {};

TEST_P(OrthoZoom, ScalesTheProjectionByTheZoom) {
    const ZoomCase& c = GetParam();
    Rux_MatrixOperator* op = NewOperator(6);
    // Codes 1 and 3 both link a scalar channel. Code 3 then claims the matrix kind, so the check
    // made at evaluation rejects it.
    if (c.child == 1 || c.child == 3) {
        RecordingScalarChannel* s = Scalar("S", c.value);
        ASSERT_TRUE(op->LinkChild(s));
        if (c.child == 3) s->ClaimInterface(kGuidMatrixChannel);
    } else if (c.child == 2) {
        ASSERT_TRUE(op->LinkChild(Vector("V", {c.value, c.value, c.value})));
    }
    const MXMATRIX r = Evaluate(*op);
    EXPECT_TRUE(Near(r, OrthoClosedForm(c.zoom), 0.0f, 4e-7f)) << r;
    EXPECT_EQ(Calls(), c.calls);
}

// A scalar's value is used unchanged as the zoom, negative values included. A vector is only
// kind-checked, and a scalar failing the check is not read; both fall back to zoom 1, as does
// having no child at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, OrthoZoom,
    ::testing::Values(ZoomCase{"NoChild", 0, 0.0f, 1.0f, {}},
                      ZoomCase{"ScalarTwo", 1, 2.0f, 2.0f, {"S.type", "S.scalar"}},
                      ZoomCase{"ScalarHalf", 1, 0.5f, 0.5f, {"S.type", "S.scalar"}},
                      ZoomCase{"NegativeZoom", 1, -4.0f, -4.0f, {"S.type", "S.scalar"}},
                      ZoomCase{"VectorIgnored", 2, 3.0f, 1.0f, {"V.type"}},
                      ZoomCase{"ScalarFailingKindCheck", 3, 3.0f, 1.0f, {"S.type"}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(OperatorScene, OrthoZoomZeroGivesInfiniteScales) {
    Rux_MatrixOperator* op = NewOperator(6);
    // A zero scalar is used as the zoom as it is. Both scales come out as a positive value divided
    // by zero, which is +infinity.
    ASSERT_TRUE(op->LinkChild(Scalar("S", 0.0f)));
    const MXMATRIX r = Evaluate(*op);
    EXPECT_TRUE(std::isinf(r._11) && r._11 > 0) << r;
    EXPECT_TRUE(std::isinf(r._22) && r._22 > 0) << r;
}

// Width and height come from double intermediates rounded once; for these
// zooms a float computation lands on another float.
constexpr float kDoubleSensitiveZooms[] = {1.0f, 2.0f, 4.0f, 0.5f, 7.0f, 0.7f};

TEST_F(OperatorScene, OrthoZoomCarriesDoubleIntermediates) {
    for (float zoom : kDoubleSensitiveZooms) {
        Rux_MatrixOperator* op = NewOperator(6);
        ASSERT_TRUE(op->LinkChild(Scalar("S", zoom)));
        // Trace for zoom 2: f = 2.5, so width = 1 / (2 * 0.1611 * 2.5) ≈ 1.2415. The float
        // constants are widened to double before this step, which is why the closed form above
        // only matches within a tolerance while this test demands bit equality.
        const double f = 5.0 / static_cast<double>(zoom);
        const auto width = static_cast<float>(1.0 / (2.0 * static_cast<double>(0.1611f) * f));
        const auto height = static_cast<float>(1.0 / (2.0 * static_cast<double>(0.21543333f) * f));
        MXMATRIX expected;
        // The expected matrix uses near 200 and far 10000. Bit equality holds only if the operator
        // passes the same width and height floats.
        MxMatrixOrthoLH(&expected, width, height, 200.0f, 10000.0f);
        EXPECT_TRUE(BitEqual(Evaluate(*op), expected)) << "zoom " << zoom;
    }
}

}  // namespace
