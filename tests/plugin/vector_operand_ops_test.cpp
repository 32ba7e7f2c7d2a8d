// Codes 7 to 10 and 15 to 23: the operations CalculateMatrix computes itself,
// from vector, matrix, scalar and indexed matrix operands.
#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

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

// The offsets go into the fourth row (_41, _42, _43), the row the expected matrices throughout
// this file use for translation.
MXMATRIX Translation(float x, float y, float z) {
    MXMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

MXMATRIX Scaling(float x, float y, float z) {
    MXMATRIX m = Identity();
    m._11 = x;
    m._22 = y;
    m._33 = z;
    return m;
}

// out is a times b as MxMatrixMultiply computes it; both operands stay untouched.
MXMATRIX Product(const MXMATRIX& a, const MXMATRIX& b) {
    MXMATRIX out;
    MxMatrixMultiply(&out, &a, &b);
    return out;
}

// Each vector fills the first three entries of one row, and the fourth column becomes 0, 0, 0, 1.
// r4 is therefore the translation row.
MXMATRIX Rows(const MXVECTOR3& r1, const MXVECTOR3& r2, const MXVECTOR3& r3, const MXVECTOR3& r4) {
    return FromRows(
        {r1.x, r1.y, r1.z, 0, r2.x, r2.y, r2.z, 0, r3.x, r3.y, r3.z, 0, r4.x, r4.y, r4.z, 1});
}

// The first row (0, 1, 0) and second row (-1, 0, 0) give a quarter turn about z in the
// fourth-row-translation layout used here.
const MXMATRIX kQuarterTurnZ = FromRows({0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});

class VectorOps : public OperatorScene {
  protected:
    // An operator of `code` with `link` applied, evaluated in a new pass.
    template <class Link>
    MXMATRIX Run(int code, Link link) {
        // Each Run makes a new engine-owned operator, so operands linked in one Run are not seen
        // by the next. Evaluate clears the log, so Calls covers only this evaluation.
        Rux_MatrixOperator* op = NewOperator(code);
        link(*op);
        return Evaluate(*op);
    }
    void LinkVector(Rux_MatrixOperator& op, const char* name, const MXVECTOR3& v, int index) {
        // The operand slot is chosen by both the kind GUID and the index, so vector 0 and vector 1
        // are separate slots.
        EXPECT_TRUE(op.LinkChild(Vector(name, v), kGuidVectorChannel, index));
    }
    void LinkMatrix(Rux_MatrixOperator& op, const char* name, const MXMATRIX& m, int index) {
        EXPECT_TRUE(op.LinkChild(Matrix(name, m), kGuidMatrixChannel, index));
    }
    void LinkScalar(Rux_MatrixOperator& op, const char* name, float s) {
        // A scalar operand is always linked at index 0.
        EXPECT_TRUE(op.LinkChild(Scalar(name, s), kGuidScalarChannel, 0));
    }
};

// ---- Operands missing: the stored matrix, and nothing read ----

struct MissingCase {
    const char* name;
    int code;
    const char* vectors;  // which vector operands are linked: "01" = 0 and 1
    bool matrix;          // matrix operand 0
    bool scalar;          // scalar operand 0
    bool indexed;         // indexed matrix operand 0
    CallList calls;       // reads made before the operation gave up
};
void PrintTo(const MissingCase& c, std::ostream* os) {
    *os << c.name;
}

class MissingOperand : public VectorOps, public ::testing::WithParamInterface<MissingCase> {};

// Each case links fewer operands than its code needs. The result must be bit-identical to the
// identity a new operator holds, and only the listed reads may happen.
TEST_P(MissingOperand, YieldsTheStoredMatrix) {
    const MissingCase& c = GetParam();
    const char* names[] = {"V0", "V1", "V2", "V3"};
    const MXMATRIX r = Run(c.code, [&](Rux_MatrixOperator& op) {
        // Each digit of c.vectors is an index. For example, "023" links V0 = (1, 2, 3), V2 = (3,
        // 2, 3) and V3 = (4, 2, 3).
        for (const char* v = c.vectors; *v != '\0'; ++v) {
            const int k = *v - '0';
            LinkVector(op, names[k], {1.0f + static_cast<float>(k), 2, 3}, k);
        }
        if (c.matrix) LinkMatrix(op, "M", Scaling(2, 3, 4), 0);
        if (c.scalar) LinkScalar(op, "S", 0.5f);
        if (c.indexed) {
            // Linked without an index, so the indexed child gets LinkChild's default.
            EXPECT_TRUE(op.LinkChild(Indexed("X", Scaling(5, 5, 5)), kGuidIndexedMatrixChannel));
        }
    });
    EXPECT_TRUE(BitEqual(r, Identity())) << r;
    EXPECT_EQ(Calls(), c.calls);
}

// In BasisGap, V0 is read first; the lookup of index 1 then finds nothing, so V2 and V3 are never
// read and the partly built basis is dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissingOperand,
    ::testing::Values(
        // Everything looked up first: nothing is read unless all are there.
        MissingCase{"LookAtNoTarget", 7, "0", false, false, false, {}},
        MissingCase{"LookAtNoEye", 7, "1", false, false, false, {}},
        MissingCase{"Transpose", 10, "", false, false, false, {}},
        MissingCase{"ScaleDiagonal", 15, "", false, false, false, {}},
        MissingCase{"YawPitchRoll", 16, "", false, false, false, {}},
        MissingCase{"AxisAngleNoAngle", 17, "0", false, false, false, {}},
        MissingCase{"AxisAngleNoAxis", 17, "", false, true, false, {}},
        MissingCase{"Translation", 18, "", false, false, false, {}},
        MissingCase{"RowLengths", 19, "", false, false, false, {}},
        MissingCase{"TranslationToRow3", 20, "", false, false, false, {}},
        MissingCase{"IndexedNoTable", 22, "", false, true, false, {}},
        MissingCase{"IndexedNoScalar", 22, "", false, false, true, {}},
        // Chained: each operand is read before the next is looked up, and the
        // first one missing drops what was built.
        MissingCase{"BasisNone", 21, "", false, false, false, {}},
        MissingCase{"BasisOnlyPosition", 21, "0", false, false, false, {"V0.vector"}},
        MissingCase{
            "BasisNoRow3", 21, "012", false, false, false, {"V0.vector", "V1.vector", "V2.vector"}},
        MissingCase{"BasisGap", 21, "023", false, false, false, {"V0.vector"}},
        MissingCase{"FrameNone", 23, "1", false, false, false, {}},
        MissingCase{"FrameNoDirection", 23, "0", false, false, false, {"V0.vector"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Code 7 ----

TEST_F(VectorOps, LookAtFromEyeTowardsTarget) {
    // Target is linked before eye, yet the reads follow the slots, eye (index 0) and then target
    // (index 1), not the link order.
    const MXMATRIX r = Run(7, [&](Rux_MatrixOperator& op) {
        LinkVector(op, "T", {0, 0, 0}, 1);
        LinkVector(op, "E", {0, 0, -5}, 0);
    });
    // An eye at (0, 0, -5) looking at the origin with up y keeps the axes unchanged. The
    // translation row is minus the eye, which is (0, 0, 5).
    EXPECT_TRUE(Near(r, Translation(0, 0, 5), 1e-6f)) << r;
    EXPECT_EQ(Calls(), (CallList{"E.vector", "T.vector"}));
}

TEST_F(VectorOps, LookAtIsTheLibrarysWithUpY) {
    const MXVECTOR3 eye{1, 2, 3}, target{-4, 0.5f, 7}, up{0, 1, 0};
    MXMATRIX expected;
    // BitEqual against the library's LookAtLH with up (0, 1, 0) requires the operator to compute
    // the matrix the same way.
    MxMatrixLookAtLH(&expected, &eye, &target, &up);
    const MXMATRIX r = Run(7, [&](Rux_MatrixOperator& op) {
        LinkVector(op, "E", eye, 0);
        LinkVector(op, "T", target, 1);
    });
    EXPECT_TRUE(BitEqual(r, expected)) << r;
}

// ---- Codes 8 and 9 ----

// The plane through the translation point with the third row as normal.
MXPLANE PlaneOf(const MXMATRIX& m) {
    // The normal is the third row, and d is minus the dot product of the translation row with that
    // normal, so the translation point lies on the plane. For Translation(0, 2, 0) that gives (0,
    // 0, 1) with d = 0, the plane z = 0.
    return {m._31, m._32, m._33, -(m._43 * m._33 + m._42 * m._32 + m._41 * m._31)};
}

// The reflection comes from the routine the processor selection put in force:
// within a few units of the last place of the exact matrix.
constexpr float kSelectedRoutine = 1e-6f;

TEST_F(VectorOps, ReflectWithoutOperandUsesThePlaneYZero) {
    // With no operand the plane is y = 0, so the reflection only negates y.
    const MXMATRIX r = Run(8, [](Rux_MatrixOperator&) {});
    EXPECT_TRUE(Near(r, Scaling(1, -1, 1), kSelectedRoutine)) << r;
}

TEST_F(VectorOps, ReflectAboutThePlaneOfTheOperand) {
    // Third row (0, 0, 1) through (0, 2, 0): the plane z = 0.
    const MXMATRIX r =
        Run(8, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", Translation(0, 2, 0), 0); });
    EXPECT_TRUE(Near(r, Scaling(1, 1, -1), kSelectedRoutine)) << r;
    EXPECT_EQ(Calls(), CallList{"M.matrix"});

    // A fixed seed makes the random matrix the same on every run.
    mxtest::Random random(8);
    const MXMATRIX m = random.AnyMatrix();
    const MXPLANE plane = PlaneOf(m);
    MXMATRIX expected;
    MxMatrixReflect(&expected, &plane);
    EXPECT_TRUE(
        BitEqual(Run(8, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", m, 0); }), expected));
}

TEST_F(VectorOps, ShadowOfAPointLightOnThePlaneYZero) {
    // The light is (0, 10, 0) and the plane is y = 0. In the expected matrix, _22 is 10 - 10 = 0
    // and _24 is -1, the plane's y coefficient times the light's w of 1; the other diagonal
    // entries are 10.
    const MXMATRIX r = Run(9, [&](Rux_MatrixOperator& op) { LinkVector(op, "L", {0, 10, 0}, 0); });
    const MXMATRIX expected = FromRows({10, 0, 0, 0, 0, 0, 0, -1, 0, 0, 10, 0, 0, 0, 0, 10});
    EXPECT_TRUE(Near(r, expected, 1e-5f)) << r;
}

TEST_F(VectorOps, ShadowWithoutOperandsHasTheLightInThePlane) {
    // The default light sits at the origin with w = 1, on the plane y = 0. The dot product is 0,
    // so only the -1 at _24 remains.
    const MXMATRIX r = Run(9, [](Rux_MatrixOperator&) {});
    MXMATRIX expected{};
    expected._24 = -1;
    EXPECT_TRUE(Near(r, expected, 1e-7f)) << r;
}

TEST_F(VectorOps, ShadowWithOnlyThePlaneHasTheLightAtTheOrigin) {
    mxtest::Random random(90);
    const MXMATRIX m = random.AnyMatrix();
    // With only the plane linked, the light defaults to the origin with w = 1, which is what this
    // expectation rebuilds.
    const MXVECTOR4 light{0, 0, 0, 1};
    const MXPLANE plane = PlaneOf(m);
    MXMATRIX expected;
    MxMatrixShadow(&expected, &light, &plane);
    const MXMATRIX r = Run(9, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", m, 0); });
    EXPECT_TRUE(BitEqual(r, expected)) << r;
    EXPECT_EQ(Calls(), CallList{"M.matrix"});
}

TEST_F(VectorOps, ShadowReadsTheLightBeforeThePlane) {
    mxtest::Random random(9);
    const MXMATRIX m = random.AnyMatrix();
    const MXVECTOR3 l = random.Vec3();
    const MXVECTOR4 light{l.x, l.y, l.z, 1.0f};
    const MXPLANE plane = PlaneOf(m);
    MXMATRIX expected;
    MxMatrixShadow(&expected, &light, &plane);
    const MXMATRIX r = Run(9, [&](Rux_MatrixOperator& op) {
        LinkMatrix(op, "M", m, 0);
        LinkVector(op, "L", l, 0);
    });
    EXPECT_TRUE(BitEqual(r, expected)) << r;
    // The light vector is read before the plane matrix, even though the matrix was linked first.
    EXPECT_EQ(Calls(), (CallList{"L.vector", "M.matrix"}));
}

// ---- Codes 10, 15, 16, 17 ----

TEST_F(VectorOps, TransposeOfTheOperand) {
    const MXMATRIX m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const MXMATRIX r = Run(10, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", m, 0); });
    EXPECT_TRUE(BitEqual(r, FromRows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16})));
    EXPECT_EQ(Calls(), CallList{"M.matrix"});
}

// Only the first three diagonal entries take the vector. _44 keeps the stored identity's 1, so a
// zero vector yields a matrix that is zero except for _44.
TEST_F(VectorOps, ScaleDiagonalPutsTheVectorOnTheStoredDiagonal) {
    EXPECT_TRUE(BitEqual(Run(15,
                             [&](Rux_MatrixOperator& op) {
                                 LinkVector(op, "V", {2, 3, 4}, 0);
                             }),
                         Scaling(2, 3, 4)));
    MXMATRIX onlyW{};
    onlyW._44 = 1;
    EXPECT_TRUE(BitEqual(Run(15,
                             [&](Rux_MatrixOperator& op) {
                                 LinkVector(op, "V", {0, 0, 0}, 0);
                             }),
                         onlyW));
}

TEST_F(VectorOps, YawPitchRollFromTheVector) {
    MXMATRIX expected;
    // The vector's x, y and z are passed as yaw, pitch and roll, in that order.
    MxMatrixRotationYawPitchRoll(&expected, 0.3f, -0.5f, 0.7f);
    EXPECT_TRUE(BitEqual(Run(16,
                             [&](Rux_MatrixOperator& op) {
                                 LinkVector(op, "V", {0.3f, -0.5f, 0.7f}, 0);
                             }),
                         expected));
    EXPECT_EQ(Calls(), CallList{"V.vector"});
}

TEST_F(VectorOps, AxisAngleRotation) {
    const float angle = 1.5707964f;
    const MXVECTOR3 axis{0, 0, 2};  // need not be unit length
    MXMATRIX expected;
    MxMatrixRotationAxis(&expected, &axis, angle);
    const MXMATRIX r = Run(17, [&](Rux_MatrixOperator& op) {
        LinkScalar(op, "S", angle);
        LinkVector(op, "A", axis, 0);
    });
    EXPECT_TRUE(BitEqual(r, expected)) << r;
    // An angle of about pi/2 about an axis along z matches kQuarterTurnZ to within 1e-6, even
    // though the axis has length 2.
    EXPECT_TRUE(Near(r, kQuarterTurnZ, 1e-6f)) << r;
    // The axis is read before the angle, the reverse of the link order.
    EXPECT_EQ(Calls(), (CallList{"A.vector", "S.scalar"}));
}

// ---- Code 18 ----

struct TranslationCase {
    const char* name;
    int child;  // at position 0: 1 vector, 2 matrix, 3 scalar, 4 vector behind a matrix
    bool translates;
    CallList calls;
};
void PrintTo(const TranslationCase& c, std::ostream* os) {
    *os << c.name;
}

class TranslationCode : public VectorOps, public ::testing::WithParamInterface<TranslationCase> {};

// Children are linked without an index, and only position 0 is used. Its type query is logged, and
// the vector is read only when that child is a vector. In case 4 the matrix takes position 0, so
// the vector behind it is never reached.
TEST_P(TranslationCode, ReadsTheVectorAtPositionZeroOnly) {
    const TranslationCase& c = GetParam();
    const MXMATRIX r = Run(18, [&](Rux_MatrixOperator& op) {
        switch (c.child) {
            case 1:
                EXPECT_TRUE(op.LinkChild(Vector("V", {1, 2, 3})));
                break;
            case 2:
                EXPECT_TRUE(op.LinkChild(Matrix("M", Translation(7, 7, 7))));
                break;
            case 3:
                EXPECT_TRUE(op.LinkChild(Scalar("S", 7)));
                break;
            case 4:
                EXPECT_TRUE(op.LinkChild(Matrix("M", Translation(7, 7, 7)), kGuidMatrixChannel));
                EXPECT_TRUE(op.LinkChild(Vector("V", {1, 2, 3}), kGuidVectorChannel));
                break;
        }
    });
    EXPECT_TRUE(BitEqual(r, c.translates ? Translation(1, 2, 3) : Identity())) << r;
    EXPECT_EQ(Calls(), c.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Children, TranslationCode,
    ::testing::Values(TranslationCase{"Vector", 1, true, {"V.type", "V.vector"}},
                      // Another kind has no vector to give: treated as missing.
                      TranslationCase{"Matrix", 2, false, {"M.type"}},
                      TranslationCase{"Scalar", 3, false, {"S.type"}},
                      TranslationCase{"VectorNotFirst", 4, false, {"M.type"}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---- Codes 19 and 20 ----

TEST_F(VectorOps, RowLengthsGiveTheScaleFactors) {
    // The rows of Scaling(2, -3, 4), turned a quarter about z, keep their lengths 2, 3 and 4, and
    // the sign of -3 is lost. The translation sits in the fourth row and does not touch the first
    // three.
    const MXMATRIX m = Product(Scaling(2, -3, 4), Product(kQuarterTurnZ, Translation(5, 6, 7)));
    const MXMATRIX r = Run(19, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", m, 0); });
    EXPECT_TRUE(Near(r, Scaling(2, 3, 4), 1e-6f)) << r;
    EXPECT_EQ(Calls(), CallList{"M.matrix"});
}

TEST_F(VectorOps, RowLengthsSumInDouble) {
    // Squares beyond the float range, and below it: exact in double.
    const MXMATRIX m = FromRows({3e20f, 0, 4e20f, 0, 0, 3e-25f, 4e-25f, 0, 1, 1, 1, 0, 0, 0, 0, 1});
    const MXMATRIX r = Run(19, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", m, 0); });
    EXPECT_NEAR(r._11, 5e20f, 5e20f * 2e-7f);
    EXPECT_NEAR(r._22, 5e-25f, 5e-25f * 2e-7f);
    // Exact equality holds because the length is sqrt(3) computed in double and then rounded once
    // to float.
    EXPECT_EQ(r._33, static_cast<float>(std::sqrt(3.0)));
}

TEST_F(VectorOps, TranslationToRow3) {
    // The third row becomes (-_41, _42, _33, _34) and the fourth row resets to 0, 0, 0, 1. For
    // Translation(5, 6, 7) that gives (-5, 6, 1, 0); for the second matrix, (-13, 14, 11, 12).
    EXPECT_TRUE(BitEqual(
        Run(20, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", Translation(5, 6, 7), 0); }),
        FromRows({1, 0, 0, 0, 0, 1, 0, 0, -5, 6, 1, 0, 0, 0, 0, 1})));
    const MXMATRIX m = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    EXPECT_TRUE(BitEqual(Run(20, [&](Rux_MatrixOperator& op) { LinkMatrix(op, "M", m, 0); }),
                         FromRows({1, 2, 3, 4, 5, 6, 7, 8, -13, 14, 11, 12, 0, 0, 0, 1})));
}

// ---- Code 21 ----

TEST_F(VectorOps, BasisFromFourVectors) {
    // Linked from V3 down to V0 but read from V0 up to V3. V0 becomes the translation row and V1
    // to V3 become rows 1 to 3.
    const MXMATRIX r = Run(21, [&](Rux_MatrixOperator& op) {
        LinkVector(op, "V3", {0, 0, 1}, 3);
        LinkVector(op, "V2", {0, 1, 0}, 2);
        LinkVector(op, "V1", {1, 0, 0}, 1);
        LinkVector(op, "V0", {10, 20, 30}, 0);
    });
    EXPECT_TRUE(BitEqual(r, Translation(10, 20, 30))) << r;
    EXPECT_EQ(Calls(), (CallList{"V0.vector", "V1.vector", "V2.vector", "V3.vector"}));

    // Used as they are: not normalised, not made orthogonal.
    EXPECT_TRUE(BitEqual(Run(21,
                             [&](Rux_MatrixOperator& op) {
                                 LinkVector(op, "V0", {1, 2, 3}, 0);
                                 LinkVector(op, "V1", {4, 5, 6}, 1);
                                 LinkVector(op, "V2", {4, 5, 6}, 2);
                                 LinkVector(op, "V3", {0, 0, 0}, 3);
                             }),
                         Rows({4, 5, 6}, {4, 5, 6}, {0, 0, 0}, {1, 2, 3})));
}

// ---- Code 22 ----

struct IndexCase {
    float scalar;
    int index;
};
// The scalar in its shortest exact digits, which tell the large cases apart.
void PrintTo(const IndexCase& c, std::ostream* os) {
    std::array<char, 32> text{};
    // to_chars with no format gives the shortest text that reads back to the same float, so 2^63
    // and 9223371487098961920 print differently.
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), c.scalar).ptr;
    *os << "scalar " << std::string_view(text.data(), static_cast<std::size_t>(end - text.data()))
        << ", index " << c.index;
}

std::string ScalarName(const ::testing::TestParamInfo<IndexCase>& c) {
    return "Scalar" + mxtest::NumberName(c.param.scalar);
}

class IndexedMatrixCode : public VectorOps, public ::testing::WithParamInterface<IndexCase> {};

TEST_P(IndexedMatrixCode, AsksForTheScalarsIntegerPart) {
    // The indexed channel returns this table for any index. BitEqual confirms that the result is
    // the table, passed through unchanged.
    const MXMATRIX table = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    const MXMATRIX r = Run(22, [&](Rux_MatrixOperator& op) {
        EXPECT_TRUE(op.LinkChild(Indexed("X", table), kGuidIndexedMatrixChannel));
        LinkScalar(op, "S", GetParam().scalar);
    });
    EXPECT_TRUE(BitEqual(r, table));
    // The scalar is read first, then the table is asked once for the index derived from it.
    EXPECT_EQ(Calls(), (CallList{"S.scalar", "X.index(" + std::to_string(GetParam().index) + ")"}));
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kTwo31 = 2147483648.0f;
constexpr float kTwo63 = 9223372036854775808.0f;

// 3221225472 is 3 * 2^30; its low 32 bits, 0xC0000000, are -1073741824 as int32. 4294967808 is
// 2^32 + 512, which gives 512. 2^31 gives INT32_MIN whatever its sign.
INSTANTIATE_TEST_SUITE_P(Scalars, IndexedMatrixCode,
                         ::testing::Values(
                             // Truncation toward zero.
                             IndexCase{3.99f, 3}, IndexCase{-0.5f, 0}, IndexCase{2.9f, 2},
                             IndexCase{-2.9f, -2}, IndexCase{0.0f, 0}, IndexCase{-0.0f, 0},
                             IndexCase{16777216.0f, 16777216},
                             // Beyond 32 bits: the low 32 bits of the 64-bit integer.
                             IndexCase{kTwo31, INT32_MIN}, IndexCase{-kTwo31, INT32_MIN},
                             IndexCase{3221225472.0f, -1073741824}, IndexCase{4294967296.0f, 0},
                             IndexCase{4294967808.0f, 512}, IndexCase{-4294967808.0f, -512},
                             IndexCase{9223371487098961920.0f, 0},  // the largest float below 2^63
                             // No 64-bit integer holds these: 0.
                             IndexCase{kTwo63, 0}, IndexCase{-kTwo63, 0}, IndexCase{1e30f, 0},
                             IndexCase{kInf, 0}, IndexCase{-kInf, 0},
                             IndexCase{std::numeric_limits<float>::quiet_NaN(), 0}),
                         ScalarName);

// ---- Code 23 ----

struct FrameCase {
    const char* name;
    MXVECTOR3 direction;
    MXVECTOR3 row1, row2, row3;
};
void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

class DirectionFrame : public VectorOps, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DirectionFrame, BuildsRowsAlongTheDirectionAtThePosition) {
    const FrameCase& c = GetParam();
    const MXMATRIX r = Run(23, [&](Rux_MatrixOperator& op) {
        // The direction is linked before the position, but the position (index 0) is read first.
        LinkVector(op, "D", c.direction, 1);
        LinkVector(op, "P", {7, 8, 9}, 0);
    });
    EXPECT_TRUE(Near(r, Rows(c.row1, c.row2, c.row3, {7, 8, 9}), 1e-6f)) << r;
    EXPECT_EQ(Calls(), (CallList{"P.vector", "D.vector"}));
}

// AlmostUp (0.5e-4 off) still takes the vertical branch, while 2e-4 in the test below does not. X
// yields rows (0, 0, 1), (0, -1, 0), (1, 0, 0), and LongZ matches Z because the direction is
// normalised.
INSTANTIATE_TEST_SUITE_P(Directions, DirectionFrame,
                         ::testing::Values(
                             // Near vertical: fixed axes, whatever the sign of y.
                             FrameCase{"Up", {0, 2, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                             FrameCase{"Down", {0, -2, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                             FrameCase{
                                 "AlmostUp", {0.5e-4f, 1, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                             // A zero direction normalises to zero, which is near vertical.
                             FrameCase{"Zero", {0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
                             FrameCase{"X", {1, 0, 0}, {0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
                             FrameCase{"Z", {0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
                             FrameCase{"LongZ", {0, 0, 5}, {-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(VectorOps, DirectionJustOffVerticalTakesTheGeneralBranch) {
    const MXMATRIX r = Run(23, [&](Rux_MatrixOperator& op) {
        LinkVector(op, "P", {0, 0, 0}, 0);
        LinkVector(op, "D", {2e-4f, 1, 0}, 1);
    });
    // Third row the direction itself, not the fixed (0, 1, 0).
    EXPECT_GT(r._31, 1e-4f);
    // For d close to (2e-4, 1, 0), d x up is (0, 0, 2e-4), which normalises to the first row (0,
    // 0, 1).
    EXPECT_TRUE(Near(MXVECTOR3{r._11, r._12, r._13}, MXVECTOR3{0, 0, 1}, 1e-6f));
}

// An infinite component normalises to NaN (inf * 0), and NaN is never near
// vertical: the general branch runs and carries the NaN into the third row,
// where the fixed axes of the vertical branch would hide it.
TEST_F(VectorOps, DirectionWithNaNAfterNormalisingTakesTheGeneralBranch) {
    const MXMATRIX r = Run(23, [&](Rux_MatrixOperator& op) {
        LinkVector(op, "P", {0, 0, 0}, 0);
        LinkVector(op, "D", {std::numeric_limits<float>::infinity(), 0, 0}, 1);
    });
    EXPECT_TRUE(std::isnan(r._31)) << r;  // the direction, not the vertical branch's (0, 1, 0)
    EXPECT_NE(r._13, 1.0f) << r;          // nor its first row (0, 0, 1)
}

// Right-handed cross product, used to check that the first two rows multiply to the third.
MXVECTOR3 Cross(const MXVECTOR3& a, const MXVECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

TEST_F(VectorOps, GeneralFramesAreProperRotations) {
    mxtest::Random random(23);
    // Sixteen random directions from seed 23, the same on every run.
    for (int i = 0; i < 16; ++i) {
        const MXVECTOR3 d = random.Vec3(-1, 1);
        const MXMATRIX r = Run(23, [&](Rux_MatrixOperator& op) {
            LinkVector(op, "P", {1, 2, 3}, 0);
            LinkVector(op, "D", d, 1);
        });
        const MXVECTOR3 w{r._11, r._12, r._13}, u{r._21, r._22, r._23}, dir{r._31, r._32, r._33};
        MXVECTOR3 unit = d;
        MxVec3Normalize(&unit, &unit);
        // The third row must be bit-equal to the library's normalisation of d, the same call the
        // operator is expected to make.
        EXPECT_TRUE(BitEqual(dir, unit)) << d;
        EXPECT_TRUE(Near(Cross(w, u), dir, 1e-5f)) << d;
        EXPECT_EQ(w.y, 0.0f);  // d x up lies in the horizontal plane
        // The fourth column stays 0, 0, 0, 1 for every frame.
        EXPECT_TRUE(BitEqual(MXVECTOR4{r._14, r._24, r._34, r._44}, MXVECTOR4{0, 0, 0, 1}));
    }
}

}  // namespace
