// Row lengths (code 19) computed in double and beyond float's range when rounded take the
// IEEE outcome, an infinity, and keep FLT_MAX for lengths that round down to it.
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <limits>

#include "operator_scene.h"
#include "test_support.h"

namespace {

using mxtest::FromRows;
using plugintest::OperatorScene;

constexpr float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

struct RowCase {
    const char* name;
    MXVECTOR3 row;  // the operand's first row
    float length;   // _11 of the result, bit for bit (any NaN for NaN)
};

// FLT_MAX lies 2^104 below 2^128; half its last place is 2^103. A second component of
// 2^115 adds about 2^101 to the length, 2^116 a little more than 2^103.
constexpr RowCase kRows[] = {
    {"largest float alone", {FLT_MAX, 0, 0}, FLT_MAX},
    {"two largest floats", {FLT_MAX, FLT_MAX, 0}, kInf},
    {"signs do not matter", {-FLT_MAX, 0, -FLT_MAX}, kInf},
    {"all three large", {2e38f, 2e38f, 2e38f}, kInf},
    {"just past FLT_MAX rounds down to it", {FLT_MAX, 0x1p115f, 0}, FLT_MAX},
    {"past half of the last place rounds to infinity", {FLT_MAX, 0x1p116f, 0}, kInf},
    {"an infinite element", {0, -kInf, 0}, kInf},
};

TEST_F(OperatorScene, RowLengthsBeyondFloatRangeAreInfinite) {
    for (const RowCase& c : kRows) {
        SCOPED_TRACE(c.name);
        Rux_MatrixOperator* op = NewOperator(19);
        const MXMATRIX m =
            FromRows({c.row.x, c.row.y, c.row.z, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
        ASSERT_TRUE(op->LinkChild(Matrix("M", m), kGuidMatrixChannel, 0));
        const MXMATRIX r = Evaluate(*op);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(r._11), std::bit_cast<std::uint32_t>(c.length))
            << std::hexfloat << r._11 << " expected " << c.length;
        EXPECT_EQ(r._22, 1.0f);
    }
}

TEST_F(OperatorScene, RowLengthOfNaNIsNaN) {
    Rux_MatrixOperator* op = NewOperator(19);
    const MXMATRIX m = FromRows({kNaN, FLT_MAX, FLT_MAX, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(op->LinkChild(Matrix("M", m), kGuidMatrixChannel, 0));
    EXPECT_TRUE(std::isnan(Evaluate(*op)._11));
}

}  // namespace
