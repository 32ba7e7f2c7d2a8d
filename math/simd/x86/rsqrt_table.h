// Reciprocal-square-root table of the x86 family's Vec3Normalize: 512 straight
// lines (slope, intercept), each approximating 1/sqrt(m) over one segment of
// the reduced argument m. Lines 0 to 255 cover [0.5, 1) in segments of width
// 1/512, lines 256 to 511 cover [1, 2) in segments of width 1/256, so that
// bits 15 to 23 of a float's pattern (lowest exponent bit, 8 highest mantissa
// bits) pick the line for its mantissa.
//
// Construction of the line over [a, b):
// - slope: the chord's, (1/sqrt(b) - 1/sqrt(a)) / (b - a), rounded to the
//   nearest value of 15 significant bits. Its 9 lowest mantissa bits are then
//   zero, and m * slope + intercept is exact in x87 extended precision (and in
//   double), so the estimate is rounded only where the caller stores it.
// - intercept: the line passes through 1/sqrt(a) at the segment's left end;
//   the intercept is rounded to float.
// The chord of the convex 1/sqrt lies above it by at most 3/32 * (width/m)^2,
// relative (1.43e-6 at m = 0.5 and at m = 1); the rounded slope and intercept
// add a few times 1e-8, so every line stays within 1.5e-6 relative error.
//
// Everything here is computed while compiling; nothing in it depends on a
// family's flags. It sits in an anonymous namespace like the family's other
// helpers, so each translation unit that includes it has its own copy.
#pragma once

#include <array>
#include <cstddef>

namespace mx::x86 {
namespace {

struct RsqrtLine {
    float slope;
    float intercept;
};

inline constexpr std::size_t kRsqrtLineCount = 512;

// Square root for constant evaluation, where std::sqrt is not available:
// Newton's iteration in extended precision, started above the root, decreases
// towards it and stops once rounding keeps it from decreasing any further; the
// result, within an extended-precision unit or two of the root, is then
// rounded to double. For x > 0; anything else gives 0.
constexpr double ConstSqrt(double x) {
    if (!(x > 0.0)) {
        return 0.0;
    }
    const auto xl = static_cast<long double>(x);
    long double y = xl > 1.0L ? xl : 1.0L;
    for (;;) {
        const long double next = 0.5L * (y + xl / y);
        if (!(next < y)) {
            return static_cast<double>(y);
        }
        y = next;
    }
}

// v rounded to the nearest value of `bits` significant bits; |v| must lie in
// [2^-8, 2^8).
constexpr double RoundToSignificantBits(double v, int bits) {
    const double magnitude = v < 0.0 ? -v : v;
    double unit = 0x1p-8;  // the power of two that holds the leading bit
    while (unit * 2.0 <= magnitude) {
        unit *= 2.0;
    }
    for (int i = 1; i < bits; ++i) {
        unit *= 0.5;
    }
    const double scaled = v / unit;  // exact: a power-of-two division
    const auto n = static_cast<long long>(scaled < 0.0 ? scaled - 0.5 : scaled + 0.5);
    return static_cast<double>(n) * unit;
}

// First value of m in the segment of line i, and the segment's width.
constexpr double SegmentStart(std::size_t i) {
    return i < 256 ? 0.5 + static_cast<double>(i) / 512.0 : 1.0 + static_cast<double>(i - 256) / 256.0;
}

constexpr double SegmentWidth(std::size_t i) {
    return i < 256 ? 1.0 / 512.0 : 1.0 / 256.0;
}

constexpr std::array<RsqrtLine, kRsqrtLineCount> MakeRsqrtTable() {
    std::array<RsqrtLine, kRsqrtLineCount> table{};
    for (std::size_t i = 0; i < kRsqrtLineCount; ++i) {
        const double a = SegmentStart(i);
        const double b = a + SegmentWidth(i);
        const double at_a = 1.0 / ConstSqrt(a);
        const double at_b = 1.0 / ConstSqrt(b);
        const double slope = RoundToSignificantBits((at_b - at_a) / (b - a), 15);
        table[i] = {static_cast<float>(slope), static_cast<float>(at_a - slope * a)};
    }
    return table;
}

inline constexpr std::array<RsqrtLine, kRsqrtLineCount> kRsqrtTable = MakeRsqrtTable();
static_assert(sizeof(kRsqrtTable) == 4096);
static_assert(ConstSqrt(0.25) == 0.5 && ConstSqrt(2.25) == 1.5 && ConstSqrt(1.0) == 1.0);
static_assert(ConstSqrt(2.0) == 1.4142135623730951);

}  // namespace
}  // namespace mx::x86
