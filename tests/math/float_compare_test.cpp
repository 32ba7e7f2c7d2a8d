#include <cmath>

#include "test_support.h"

namespace {

using mxtest::kInf;
using mxtest::kNaN;

struct NearlyEqualCase {
    float a, b;
    bool expected;
};

class FloatNearlyEqualTest : public ::testing::TestWithParam<NearlyEqualCase> {};

TEST_P(FloatNearlyEqualTest, AbsoluteToleranceOfTwoToMinus23) {
    const auto& c = GetParam();
    EXPECT_EQ(FloatNearlyEqual(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatNearlyEqualTest,
    ::testing::Values(
        // Both bounds are inclusive.
        NearlyEqualCase{1.0f, 1.0f + 0x1p-23f, true}, NearlyEqualCase{1.0f, 1.0f - 0x1p-23f, true},
        NearlyEqualCase{1.0f + 0x1p-23f, 1.0f, true}, NearlyEqualCase{1.0f, 1.0f + 0x1p-22f, false},
        // Right at the bound near zero, and just past it.
        NearlyEqualCase{0.0f, 0x1p-23f, true}, NearlyEqualCase{0.0f, -0x1p-23f, true},
        NearlyEqualCase{0.0f, std::nextafter(0x1p-23f, 1.0f), false},
        NearlyEqualCase{0.0f, 1.2e-7f, false},
        // Differences that double rounds onto the bound: decided by the
        // exact difference, just outside or just inside, on either side and
        // with the larger operand first or second.
        NearlyEqualCase{0x1p-23f, -0x1p-149f, false}, NearlyEqualCase{-0x1p-23f, 0x1p-149f, false},
        NearlyEqualCase{0x1p-100f, -0x1p-23f, false},
        NearlyEqualCase{0x1p-23f, 0x1p-149f, true}, NearlyEqualCase{-0x1p-23f, -0x1p-100f, true},
        NearlyEqualCase{-0x1p-149f, -0x1p-23f, true},
        // Absolute, not relative: anything this close to zero counts as zero,
        // and large neighbours differ by far more than the tolerance.
        NearlyEqualCase{1e-9f, 0.0f, true}, NearlyEqualCase{-1e-30f, 1e-30f, true},
        NearlyEqualCase{1e6f, std::nextafter(1e6f, 2e6f), false},
        // NaN is never nearly equal to anything; infinities are not within
        // tolerance of themselves either (inf - inf is NaN).
        NearlyEqualCase{kNaN, 0.0f, false}, NearlyEqualCase{0.0f, kNaN, false},
        NearlyEqualCase{kNaN, kNaN, false}, NearlyEqualCase{kInf, kInf, false},
        NearlyEqualCase{kInf, 1.0f, false}, NearlyEqualCase{-0.0f, 0.0f, true}));

}  // namespace
