// The x86 family's reciprocal-square-root table and the estimate that its
// Vec3Normalize multiplies by, and that routine's guards.
#include "families.h"

#if MX_HAVE_X86_FAMILIES

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>
#include <utility>

#include "simd/x86/rsqrt_table.h"
#include "simd/x86/x86_routines.h"

namespace {

using mx::x86::kRsqrtTable;

constexpr double kBound = 1.5e-6;

double RelativeError(long double estimate, double s) {
    const double exact = 1.0 / std::sqrt(s);
    return std::fabs(static_cast<double>(estimate) - exact) / exact;
}

// The largest relative error of the estimate over the floats 4^k * m for every
// step-th float m of [0.5, 2), and the input where it occurs. With r the
// estimate of 1/sqrt(s), the error is |sqrt(q) - 1| where q = r^2 * s, so only
// the extremes of q need a square root (q is off by a few 1e-16 in double,
// far below the bound's margin): cheap enough to sweep 2^24 inputs under
// emulation.
struct Worst {
    double error = 0.0;
    float input = 0.0f;
};

Worst WorstOverReducedRange(int k, std::uint32_t step) {
    const float scale = std::ldexp(1.0f, 2 * k);
    double low = 1.0, high = 1.0;
    float low_input = 0.0f, high_input = 0.0f;
    for (std::uint32_t b = std::bit_cast<std::uint32_t>(0.5f); b < std::bit_cast<std::uint32_t>(2.0f); b += step) {
        const float s = std::bit_cast<float>(b) * scale;
        const auto r = static_cast<double>(mx::x86::RsqrtTableEstimate(s));
        const double q = r * r * static_cast<double>(s);
        if (!(q >= low)) {
            low = q;
            low_input = s;
        }
        if (!(q <= high)) {
            high = q;
            high_input = s;
        }
    }
    const double below = 1.0 - std::sqrt(low), above = std::sqrt(high) - 1.0;
    return below > above ? Worst{below, low_input} : Worst{above, high_input};
}

TEST(X86RsqrtTable, EstimateIsWithinBoundForEveryFloatOfTheReducedRange) {
    const Worst worst = WorstOverReducedRange(0, 1);
    EXPECT_LT(worst.error, kBound) << "at s = " << worst.input;
}

// The exponent is halved in the pattern; these cover even and odd halves,
// from near the smallest normal float to near the largest.
TEST(X86RsqrtTable, EstimateIsWithinBoundAcrossExponents) {
    for (int k : {-62, -31, -7, -1, 1, 12, 40, 63}) {
        const Worst worst = WorstOverReducedRange(k, 61);
        EXPECT_LT(worst.error, kBound) << "4^" << k << ", at s = " << worst.input;
    }
}

// Each line on its own, over the segment that it is meant for: a line shifted
// by one place would fail here however the index is taken from the pattern.
TEST(X86RsqrtTable, EachLineApproximatesItsOwnSegment) {
    for (std::size_t i = 0; i < kRsqrtTable.size(); ++i) {
        const long double width = i < 256 ? 1.0L / 512 : 1.0L / 256;
        const long double start = i < 256 ? 0.5L + static_cast<long double>(i) * width
                                          : 1.0L + static_cast<long double>(i - 256) * width;
        for (long double t : {0.0L, 0.25L, 0.5L, 0.75L, 1.0L}) {
            const long double m = start + t * width;
            const long double line = m * kRsqrtTable[i].slope + kRsqrtTable[i].intercept;
            EXPECT_LT(RelativeError(line, static_cast<double>(m)), kBound) << "line " << i << " at " << t;
        }
    }
}

TEST(X86RsqrtTable, SlopesHaveTheirEightLowestMantissaBitsClear) {
    for (std::size_t i = 0; i < kRsqrtTable.size(); ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(kRsqrtTable[i].slope) & 0xFFu, 0u) << "line " << i;
    }
}

TEST(X86RsqrtTable, SampleEntries) {
    struct Sample {
        std::size_t index;
        float slope;
        float intercept;
    };
    for (const Sample& sample : {Sample{0, -1.41009521484375f, 2.1192612648010254f},
                                 Sample{255, -0.500732421875f, 1.500732421875f},
                                 Sample{256, -0.49853515625f, 1.49853515625f},
                                 Sample{511, -0.177032470703125f, 1.0611717700958252f}}) {
        EXPECT_EQ(kRsqrtTable[sample.index].slope, sample.slope) << "line " << sample.index;
        EXPECT_EQ(kRsqrtTable[sample.index].intercept, sample.intercept) << "line " << sample.index;
    }
}

TEST(X86RsqrtTable, ConstantSquareRootAgreesWithTheLibrary) {
    for (double x = 0.125; x < 8.0; x += 0.0009765625 * 0.37) {
        const double root = std::sqrt(x);
        EXPECT_LE(std::fabs(mx::x86::ConstSqrt(x) - root), root * std::numeric_limits<double>::epsilon())
            << "x = " << x;
    }
    EXPECT_EQ(mx::x86::ConstSqrt(0.0), 0.0);
    EXPECT_EQ(mx::x86::ConstSqrt(1e-300), std::sqrt(1e-300));
}

enum class Outcome {
    kUnchanged,  // the input, bit for bit
    kDirection,  // in / |in|, within the estimate's bound
    kExact,      // `exact`, bit for bit
};

struct NormalizeCase {
    const char* name;
    MXVECTOR3 in;
    Outcome outcome;
    MXVECTOR3 exact;
};

void PrintTo(const NormalizeCase& c, std::ostream* os) {
    *os << c.name;
}

class X86Normalize : public ::testing::TestWithParam<NormalizeCase> {};

void ExpectSameBits(const MXVECTOR3& actual, const MXVECTOR3& expected) {
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.x), std::bit_cast<std::uint32_t>(expected.x)) << actual.x;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.y), std::bit_cast<std::uint32_t>(expected.y)) << actual.y;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(actual.z), std::bit_cast<std::uint32_t>(expected.z)) << actual.z;
}

void ExpectDirection(const MXVECTOR3& actual, const MXVECTOR3& in) {
    const double x = in.x, y = in.y, z = in.z;
    const double length = std::sqrt(x * x + y * y + z * z);
    // The estimate's bound, the squared length's rounding to float (half of
    // it reaches 1/sqrt) and the rounding of the stored component.
    const double tolerance = kBound + 0x1p-25 + 0x1p-24;
    for (auto [a, e] : {std::pair{actual.x, x / length}, std::pair{actual.y, y / length}, std::pair{actual.z, z / length}}) {
        EXPECT_LE(std::fabs(static_cast<double>(a) - e), tolerance * std::fabs(e)) << a << " vs " << e;
    }
}

TEST_P(X86Normalize, SeparateAndInPlace) {
    const NormalizeCase& c = GetParam();
    MXVECTOR3 out{-7.0f, -7.0f, -7.0f};
    EXPECT_EQ(mx::kX86Routines.Vec3Normalize(&out, &c.in), &out);
    switch (c.outcome) {
        case Outcome::kUnchanged: ExpectSameBits(out, c.in); break;
        case Outcome::kDirection: ExpectDirection(out, c.in); break;
        case Outcome::kExact: ExpectSameBits(out, c.exact); break;
    }

    MXVECTOR3 v = c.in;
    EXPECT_EQ(mx::kX86Routines.Vec3Normalize(&v, &v), &v);
    ExpectSameBits(v, out);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, X86Normalize,
    ::testing::Values(
        // Squared lengths within 1e-5 of 1 (here 1 + 8e-6 and 1 + 5.6e-6)
        // are returned as they are, where the reference's 2^-23 tolerance
        // would rescale them.
        NormalizeCase{"NearUnit", {1.000004f, 0.0f, 0.0f}, Outcome::kUnchanged, {}},
        NormalizeCase{"NearUnitSpread", {0.6f, -0.8000035f, 0.0f}, Outcome::kUnchanged, {}},
        NormalizeCase{"JustOutsideUnitTolerance", {1.0000055f, 0.0f, 0.0f}, Outcome::kDirection, {}},
        NormalizeCase{"Zero", {0.0f, 0.0f, 0.0f}, Outcome::kExact, {0.0f, 0.0f, 0.0f}},
        NormalizeCase{"NegativeZeros", {-0.0f, -0.0f, 0.0f}, Outcome::kExact, {0.0f, 0.0f, 0.0f}},
        NormalizeCase{"Two", {2.0f, 0.0f, 0.0f}, Outcome::kDirection, {}},
        NormalizeCase{"ThreeFour", {3.0f, 0.0f, -4.0f}, Outcome::kDirection, {}},
        NormalizeCase{"Diagonal", {1.0f, 1.0f, 1.0f}, Outcome::kDirection, {}},
        NormalizeCase{"Small", {-3e-18f, 4e-18f, 1.2e-17f}, Outcome::kDirection, {}},
        NormalizeCase{"Large", {3e18f, -4e18f, 1.2e19f}, Outcome::kDirection, {}},
        // Squared length 2^-126, which the reference counts as zero: it still
        // goes through the table, whose line at 1 is exact.
        NormalizeCase{"SmallestNormalSquaredLength", {0x1p-63f, 0.0f, 0.0f}, Outcome::kExact, {1.0f, 0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<NormalizeCase>& param) { return std::string(param.param.name); });

// A subnormal squared length is not zero either: the routine scales by the
// table's estimate rather than returning zeros (the exponent trick assumes a
// normal s, so the result is no unit vector).
TEST(X86NormalizeGuards, SubnormalSquaredLengthIsNotZeroed) {
    const MXVECTOR3 v{1e-20f, 0.0f, 0.0f};
    MXVECTOR3 out{};
    mx::kX86Routines.Vec3Normalize(&out, &v);
    EXPECT_GT(out.x, 0.0f);
    EXPECT_TRUE(std::isfinite(out.x));
    EXPECT_EQ(out.y, 0.0f);
    EXPECT_EQ(out.z, 0.0f);
}

TEST(X86NormalizeGuards, NanStaysNan) {
    const MXVECTOR3 v{std::numeric_limits<float>::quiet_NaN(), 1.0f, 0.0f};
    MXVECTOR3 out{};
    mx::kX86Routines.Vec3Normalize(&out, &v);
    EXPECT_TRUE(std::isnan(out.x));
}

}  // namespace

#endif  // MX_HAVE_X86_FAMILIES
