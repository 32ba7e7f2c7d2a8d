// The portable model of the 3DNow! instructions, which defines what the
// 3DNow! families give on every target: estimates and their refinement,
// saturation instead of infinities, flushing instead of denormals; then the
// four polynomial routines behind the families, against double precision
// over their ranges and at their cut-offs.
//
// These run the model alone. The emulator that runs the instructions
// themselves computes the estimates exactly and neither saturates nor
// flushes, so the real instructions are held only to the tolerance checks
// of the family tests.
#define MX_3DNOW_NS amd3dnow_model
// Both macros must be defined before the header is included, since the header reads them; the
// namespace they name is the one the using-directives below open.
#define MX_3DNOW_REAL 0
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "simd/3dnow/amd3dnow_routines.h"

namespace {

using namespace mx::amd3dnow_model;
using namespace mx::amd3dnow_model::pair;

// Stores both halves into a two-float array and returns element 0, the low half; Hi below returns
// element 1.
float Lo(Pair p) {
    float f[2];
    store(f, p);
    return f[0];
}
float Hi(Pair p) {
    float f[2];
    store(f, p);
    return f[1];
}
// The low half's raw bits, so that tests can tell +0 from -0 and a saturated FLT_MAX from an
// infinity, which float comparison cannot.
std::uint32_t LoBits(Pair p) {
    return static_cast<std::uint32_t>(movd_to_int(p));
}
// The first array element becomes the low half.
Pair Of(float lo, float hi) {
    const float f[2] = {lo, hi};
    return load(f);
}
// Builds a pair from bit patterns, so that infinities, NaNs and denormals reach the instructions
// without float arithmetic having to make them.
Pair Bits(std::uint32_t lo, std::uint32_t hi) {
    return constant_bits(lo, hi);
}

// Every 7th float of [lo, hi): a few hundred thousand values spread over
// every part of the mantissa.
template <typename F>
void ForFloatsIn(float lo, float hi, F f) {
    // Walks bit patterns, which for non-negative floats rise in the same order as the values, so
    // lo must be at least +0. Over [1, 2) that is 2^23 / 7, about 1.2 million arguments.
    for (std::uint32_t b = std::bit_cast<std::uint32_t>(lo); b < std::bit_cast<std::uint32_t>(hi); b += 7)
        f(std::bit_cast<float>(b));
}

// `exact` must not be zero; here it is always 1/x or 1/sqrt(x) with x at least 1.
double RelativeError(float got, double exact) {
    return std::fabs(static_cast<double>(got) - exact) / std::fabs(exact);
}

// ---- Estimates and refinement ------------------------------------------------

TEST(Amd3DNowModel, ReciprocalEstimateHas14BitsAndTheRefinementFullPrecision) {
    // Each holds the worst relative error seen so far over the sampled arguments.
    double estimate = 0, refined = 0;
    ForFloatsIn(1.0f, 2.0f, [&](float x) {
        const double exact = 1.0 / static_cast<double>(x);
        estimate = std::fmax(estimate, RelativeError(Lo(pfrcp(splat(x))), exact));
        refined = std::fmax(refined, RelativeError(Lo(rcp(splat(x))), exact));
    });
    // 1/x rounded to float, then to 14 significant bits.
    EXPECT_LE(estimate, 0x1p-14 + 0x1p-24);
    // A lower bound too, so that an exact quotient counts as a failure.
    EXPECT_GT(estimate, 0x1p-15) << "an estimate, not the quotient";
    // Within 2^-23, which is about one float rounding for results in (0.5, 1].
    EXPECT_LE(refined, 0x1p-23);
}

TEST(Amd3DNowModel, ReciprocalSquareRootEstimateHas15BitsAndTheRefinementFullPrecision) {
    double estimate = 0, refined = 0;
    // [1, 4) covers one even and one odd exponent, and those take different paths through the
    // square root.
    ForFloatsIn(1.0f, 4.0f, [&](float x) {
        const double exact = 1.0 / std::sqrt(static_cast<double>(x));
        estimate = std::fmax(estimate, RelativeError(Lo(pfrsqrt(splat(x))), exact));
        refined = std::fmax(refined, RelativeError(Lo(rsqrt(splat(x))), exact));
    });
    EXPECT_LE(estimate, 0x1p-15 + 0x1p-24);
    EXPECT_GT(estimate, 0x1p-16);
    EXPECT_LE(refined, 0x1p-23);
}

TEST(Amd3DNowModel, EstimatesUseTheLowHalfAndFillBoth) {
    // The high operands (1000) are ignored: both halves of each result come from the low operand,
    // 4 or 16.
    const Pair r = rcp(Of(4.0f, 1000.0f));
    EXPECT_EQ(Lo(r), 0.25f);
    EXPECT_EQ(Hi(r), 0.25f);
    const Pair q = rsqrt(Of(16.0f, 1000.0f));
    EXPECT_EQ(Lo(q), 0.25f);
    EXPECT_EQ(Hi(q), 0.25f);
    EXPECT_EQ(Lo(pfrcp(splat(-2.0f))), -0.5f);
    // -4 gives -0.5 rather than a NaN.
    EXPECT_EQ(Lo(pfrsqrt(splat(-4.0f))), -0.5f) << "signed as its operand";
}

// ---- No infinities, NaNs or denormals ----------------------------------------

constexpr std::uint32_t kMaxBits = 0x7F7FFFFFu;
constexpr std::uint32_t kNegMaxBits = 0xFF7FFFFFu;
constexpr std::uint32_t kInfBits = 0x7F800000u;
constexpr std::uint32_t kNaNBits = 0x7FC00000u;
constexpr std::uint32_t kDenormalBits = 0x00000001u;

// Each operation is wrapped in a function so that every case builds its own operands; `expected`
// is compared bit for bit.
struct SaturationCase {
    const char* what;
    std::function<Pair()> op;
    std::uint32_t expected;  // the low half's bits
};

TEST(Amd3DNowModel, SaturatesAndFlushesInsteadOfInfinitiesAndDenormals) {
    const std::vector<SaturationCase> cases{
        {"1/0 estimate", [] { return pfrcp(splat(0.0f)); }, kMaxBits},
        {"1/-0 estimate", [] { return pfrcp(splat(-0.0f)); }, kNegMaxBits},
        {"refined 1/0", [] { return rcp(splat(0.0f)); }, kMaxBits},
        {"1/sqrt(0) estimate", [] { return pfrsqrt(splat(0.0f)); }, kMaxBits},
        {"refined 1/sqrt(0)", [] { return rsqrt(splat(0.0f)); }, kMaxBits},
        {"FLT_MAX * 2", [] { return pfmul(splat(FLT_MAX), splat(2.0f)); }, kMaxBits},
        {"-FLT_MAX - FLT_MAX", [] { return pfsub(splat(-FLT_MAX), splat(FLT_MAX)); }, kNegMaxBits},
        {"FLT_MAX + FLT_MAX by PFACC", [] { return pfacc(splat(FLT_MAX), splat(0.0f)); }, kMaxBits},
        {"FLT_MIN * 0.5 flushed", [] { return pfmul(splat(FLT_MIN), splat(0.5f)); }, 0u},
        {"-FLT_MIN * 0.5 flushed, sign kept", [] { return pfmul(splat(-FLT_MIN), splat(0.5f)); }, 0x80000000u},
        {"a denormal operand reads as 0", [] { return pfadd(Bits(kDenormalBits, 0), splat(0.0f)); }, 0u},
        {"an infinity reads as FLT_MAX", [] { return pfmul(Bits(kInfBits, 0), splat(0.5f)); },
         std::bit_cast<std::uint32_t>(FLT_MAX * 0.5f)},
        {"a NaN pattern reads as FLT_MAX", [] { return pfadd(Bits(kNaNBits, 0), splat(0.0f)); }, kMaxBits},
        {"1/FLT_MAX flushed", [] { return pfrcp(splat(FLT_MAX)); }, 0u},
        {"float to integer above 2^31", [] { return pf2id(splat(3e9f)); }, 0x7FFFFFFFu},
        {"float to integer below -2^31", [] { return pf2id(splat(-3e9f)); }, 0x80000000u},
        {"float to integer truncates", [] { return pf2id(splat(-2.75f)); }, static_cast<std::uint32_t>(-2)},
        {"integer to float", [] { return pi2fd(movd_from_int(-7)); }, std::bit_cast<std::uint32_t>(-7.0f)},
    };
    // EXPECT rather than ASSERT, so every case is reported. For example, the infinity case reads
    // its operand as FLT_MAX and then halves it, and -2.75 truncates to -2.
    for (const auto& c : cases) EXPECT_EQ(LoBits(c.op()), c.expected) << c.what;
}

TEST(Amd3DNowModel, HorizontalAddsComparesAndMasks) {
    const Pair a = Of(5.0f, 2.0f);
    const Pair b = Of(1.0f, 3.0f);
    // PFACC sums within each operand: low = 5 + 2 = 7, high = 1 + 3 = 4. PFNACC subtracts instead
    // (5 - 2, 1 - 3). PFPNACC mixes the two (5 - 2, 1 + 3). PFSUBR takes b - a (1 - 5).
    EXPECT_EQ(Lo(pfacc(a, b)), 7.0f);
    EXPECT_EQ(Hi(pfacc(a, b)), 4.0f);
    EXPECT_EQ(Lo(pfnacc(a, b)), 3.0f);
    EXPECT_EQ(Hi(pfnacc(a, b)), -2.0f);
    EXPECT_EQ(Lo(pfpnacc(a, b)), 3.0f);
    EXPECT_EQ(Hi(pfpnacc(a, b)), 4.0f);
    EXPECT_EQ(Lo(pfsubr(a, b)), -4.0f);
    EXPECT_EQ(Lo(pswapd(a)), 2.0f);
    EXPECT_EQ(Lo(swap_halves(a)), 2.0f);
    EXPECT_EQ(Hi(swap_halves(a)), 5.0f);

    // Each true lane is all ones and each false lane all zeros.
    const Pair ge = pfcmpge(a, b);  // (5 >= 1, 2 >= 3)
    EXPECT_EQ(LoBits(ge), 0xFFFFFFFFu);
    EXPECT_EQ(LoBits(swap_halves(ge)), 0u);
    // One mask bit per byte: the low half's four bytes give 0x0F. pfcmpgt(b, a) is true only in
    // the high half (3 > 2), giving 0xF0.
    EXPECT_EQ(pmovmskb(ge), 0x0F);
    EXPECT_EQ(pmovmskb(pfcmpgt(b, a)), 0xF0);
    EXPECT_EQ(pmovmskb(pfcmpeq(splat(0.0f), splat(-0.0f))), 0xFF) << "-0 equals +0";
    // Picks a where the mask is set and b elsewhere: (5, 3).
    EXPECT_EQ(Lo(select(ge, a, b)), 5.0f);
    EXPECT_EQ(Hi(select(ge, a, b)), 3.0f);
    // As unsigned, -1 would be greater than 0.
    EXPECT_EQ(LoBits(pcmpgtd(movd_from_int(-1), movd_from_int(0))), 0u) << "signed compare";
}

// ---- The polynomial routines ----------------------------------------------------

// Largest absolute error of f against the exact g over n + 1 evenly spaced
// arguments of [lo, hi].
template <typename F, typename G>
double LargestError(double lo, double hi, int n, F f, G g) {
    double worst = 0;
    for (int i = 0; i <= n; ++i) {
        // The argument is rounded to float before both calls, so g sees the same value as f, and
        // the error is that of the routine alone. i runs from 0 to n inclusive.
        const auto x = static_cast<float>(lo + (hi - lo) * i / n);
        worst = std::fmax(worst, std::fabs(static_cast<double>(f(x)) - g(static_cast<double>(x))));
    }
    return worst;
}

constexpr double kPi = 3.14159265358979323846;
constexpr float kSinCosLimit = 25735.9277f;  // 8192 pi

TEST(Amd3DNowTranscendental, SineAndCosineWithinTheirBounds) {
    struct Range {
        double halfWidth;
        double bound;
    };
    // The sine's polynomial stops at r^7/7!: about 3.1e-7 at r = pi/4; the
    // reduction's two-part pi/4 and its float products add a few 1e-8 per
    // octant count up to the cut-off.
    for (const Range& r : {Range{kPi / 4, 4e-7}, Range{2 * kPi, 4e-7}, Range{100, 4.5e-7}, Range{25735, 6e-7}}) {
        // SinCos puts the cosine in the low half and the sine in the high half; Sin gives the sine
        // in its low half.
        const auto cosine = [](float x) { return Lo(SinCos(splat(x))); };
        const auto sine = [](float x) { return Hi(SinCos(splat(x))); };
        const auto sineOnly = [](float x) { return Lo(Sin(splat(x))); };
        EXPECT_LE(LargestError(-r.halfWidth, r.halfWidth, 50000, cosine, [](double x) { return std::cos(x); }),
                  r.bound)
            << "cosine over +-" << r.halfWidth;
        EXPECT_LE(LargestError(-r.halfWidth, r.halfWidth, 50000, sine, [](double x) { return std::sin(x); }),
                  r.bound)
            << "sine over +-" << r.halfWidth;
        EXPECT_LE(LargestError(-r.halfWidth, r.halfWidth, 50000, sineOnly, [](double x) { return std::sin(x); }),
                  r.bound)
            << "sine routine over +-" << r.halfWidth;
    }
}

TEST(Amd3DNowTranscendental, SineAndCosineAtTheCutOff) {
    // The largest float below the cut-off, which must still be computed.
    const float below = std::nextafter(kSinCosLimit, 0.0f);
    const struct {
        float angle;
        bool cut;
    } cases[] = {
        {kSinCosLimit, true},      {-kSinCosLimit, true}, {INFINITY, true}, {-INFINITY, true},
        {std::bit_cast<float>(kNaNBits), true}, {1e30f, true},  {below, false}, {-below, false},
    };
    for (const auto& c : cases) {
        const Pair cs = SinCos(splat(c.angle));
        const Pair s = Sin(splat(c.angle));
        // At or beyond the cut-off, including infinities, a NaN and 1e30, both routines give the
        // results for angle 0: cosine 1, sine 0.
        if (c.cut) {
            EXPECT_EQ(Lo(cs), 1.0f) << c.angle;
            EXPECT_EQ(Hi(cs), 0.0f) << c.angle;
            EXPECT_EQ(Lo(s), 0.0f) << c.angle;
            EXPECT_EQ(Hi(s), 0.0f) << c.angle;
        } else {
            const double x = static_cast<double>(c.angle);
            EXPECT_NEAR(Lo(cs), std::cos(x), 6e-7) << c.angle;
            EXPECT_NEAR(Hi(cs), std::sin(x), 6e-7) << c.angle;
            // Below the cut-off, Sin must give exactly the sine that SinCos gives.
            EXPECT_EQ(Lo(s), Hi(cs));
        }
    }
}

TEST(Amd3DNowTranscendental, ArcCosineWithinItsBoundAndItsEdges) {
    const auto acos = [](float x) { return Lo(ArcCos(splat(x))); };
    // 400001 arguments over the whole domain.
    EXPECT_LE(LargestError(-1, 1, 400000, acos, [](double x) { return std::acos(x); }), 4e-7);
    // Either side of the switch to sqrt((1 - |x|)/2).
    for (float x : {0.575f, std::nextafter(0.575f, 0.0f), -0.575f, std::nextafter(-0.575f, 0.0f)})
        EXPECT_NEAR(acos(x), std::acos(static_cast<double>(x)), 4e-7) << x;

    // Exactly 0, not merely near it.
    EXPECT_EQ(acos(1.0f), 0.0f);
    EXPECT_NEAR(acos(-1.0f), kPi, 4e-7);
    EXPECT_NEAR(acos(-0.0f), kPi / 2, 4e-7);
    // Arguments outside [-1, 1], infinity included, must all give this one bit pattern, in both
    // halves.
    for (float x : {std::nextafter(1.0f, 2.0f), -std::nextafter(1.0f, 2.0f), 2.0f, INFINITY}) {
        const Pair r = ArcCos(splat(x));
        EXPECT_EQ(LoBits(r), 0x7FFFFFFFu) << x;
        EXPECT_EQ(LoBits(swap_halves(r)), 0x7FFFFFFFu) << x;
    }
}

TEST(Amd3DNowTranscendental, ArcTangentOfAPointWithinItsBoundInEveryQuadrant) {
    double worst = 0;
    // A 401 by 401 grid: x spans about +-3.46 and y about +-4.22, so every quadrant is covered.
    // The origin is skipped here and checked below.
    for (int i = -200; i <= 200; ++i) {
        for (int k = -200; k <= 200; ++k) {
            const float x = static_cast<float>(i) * 0.0173f;
            const float y = static_cast<float>(k) * 0.0211f;
            if (x == 0.0f && y == 0.0f) continue;
            // The point goes in as (x low, y high).
            const float got = Lo(ArcTan2(Of(x, y)));
            worst = std::fmax(worst, std::fabs(static_cast<double>(got) -
                                               std::atan2(static_cast<double>(y), static_cast<double>(x))));
        }
    }
    EXPECT_LE(worst, 3.5e-7);

    // On the axes and the diagonals; the sign of y, zero's included.
    const struct {
        float x, y;
        double angle;
    } cases[] = {
        {1, 0, 0},           {1, -0.0f, -0.0},      {-1, 0, kPi},          {-1, -0.0f, -kPi},
        {0, 1, kPi / 2},     {0, -1, -kPi / 2},     {1, 1, kPi / 4},       {-1, 1, 3 * kPi / 4},
        {-1, -1, -3 * kPi / 4}, {0, 0, 0},          {1e-30f, 1e30f, kPi / 2},
    };
    for (const auto& c : cases) {
        const float got = Lo(ArcTan2(Of(c.x, c.y)));
        EXPECT_NEAR(got, c.angle, 3.5e-7) << "(" << c.x << ", " << c.y << ")";
        // EXPECT_NEAR cannot tell -0 from +0, so the sign is checked on its own.
        EXPECT_EQ(std::signbit(got), std::signbit(c.angle)) << "(" << c.x << ", " << c.y << ")";
    }
}

}  // namespace
