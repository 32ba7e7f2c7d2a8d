#include <cmath>
#include <ios>
#include <ostream>
#include <string>

#include "test_support.h"

namespace {

using mxtest::kInf;
using mxtest::kNaN;

struct NearlyEqualCase {
    const char* name;
    float a, b;
    bool expected;
};

// The operands in hexadecimal, where the bits that decide these cases show.
void PrintTo(const NearlyEqualCase& c, std::ostream* os) {
    *os << std::hexfloat << c.a << " and " << c.b << std::defaultfloat
        << (c.expected ? ", nearly equal" : ", not nearly equal");
}

class FloatNearlyEqualTest : public ::testing::TestWithParam<NearlyEqualCase> {};

TEST_P(FloatNearlyEqualTest, AbsoluteToleranceOfTwoToMinus23) {
    const auto& c = GetParam();
    EXPECT_EQ(FloatNearlyEqual(c.a, c.b), c.expected) << c.a << " vs " << c.b;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FloatNearlyEqualTest,
    ::testing::Values(
        // Both bounds are inclusive.
        NearlyEqualCase{"BoundAboveOne", 1.0f, 1.0f + 0x1p-23f, true},
        NearlyEqualCase{"BoundBelowOne", 1.0f, 1.0f - 0x1p-23f, true},
        NearlyEqualCase{"BoundAboveOneFirst", 1.0f + 0x1p-23f, 1.0f, true},
        NearlyEqualCase{"TwiceTheBoundAboveOne", 1.0f, 1.0f + 0x1p-22f, false},
        // Right at the bound near zero, and just past it.
        NearlyEqualCase{"BoundAboveZero", 0.0f, 0x1p-23f, true},
        NearlyEqualCase{"BoundBelowZero", 0.0f, -0x1p-23f, true},
        NearlyEqualCase{"NextFloatPastTheBound", 0.0f, std::nextafter(0x1p-23f, 1.0f), false},
        NearlyEqualCase{"DecimalPastTheBound", 0.0f, 1.2e-7f, false},
        // Differences that double rounds onto the bound: decided by the
        // exact difference, just outside or just inside, on either side and
        // with the larger operand first or second.
        NearlyEqualCase{"BoundPlusLeastDenormal", 0x1p-23f, -0x1p-149f, false},
        NearlyEqualCase{"BoundPlusLeastDenormalNegative", -0x1p-23f, 0x1p-149f, false},
        NearlyEqualCase{"BoundPlusTinySecondLarger", 0x1p-100f, -0x1p-23f, false},
        NearlyEqualCase{"BoundMinusLeastDenormal", 0x1p-23f, 0x1p-149f, true},
        NearlyEqualCase{"BoundMinusTinyNegative", -0x1p-23f, -0x1p-100f, true},
        NearlyEqualCase{"BoundMinusLeastDenormalSecondLarger", -0x1p-149f, -0x1p-23f, true},
        // Absolute, not relative: anything this close to zero counts as zero,
        // and large neighbours differ by far more than the tolerance.
        NearlyEqualCase{"TinyAndZero", 1e-9f, 0.0f, true},
        NearlyEqualCase{"TinyOfOppositeSigns", -1e-30f, 1e-30f, true},
        NearlyEqualCase{"NeighboursNearAMillion", 1e6f, std::nextafter(1e6f, 2e6f), false},
        // NaN is never nearly equal to anything; infinities are not within
        // tolerance of themselves either (inf - inf is NaN).
        NearlyEqualCase{"NaNAndZero", kNaN, 0.0f, false},
        NearlyEqualCase{"ZeroAndNaN", 0.0f, kNaN, false},
        NearlyEqualCase{"NaNAndNaN", kNaN, kNaN, false},
        NearlyEqualCase{"InfinityAndInfinity", kInf, kInf, false},
        NearlyEqualCase{"InfinityAndOne", kInf, 1.0f, false},
        NearlyEqualCase{"NegativeAndPositiveZero", -0.0f, 0.0f, true}),
    [](const ::testing::TestParamInfo<NearlyEqualCase>& c) { return std::string(c.param.name); });

}  // namespace
