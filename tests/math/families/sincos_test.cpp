// The SSE and SSE2 polynomial sine and cosine, and the routines built on them:
// MatrixRotationX/Y and QuaternionRotationYawPitchRoll.
#include "families.h"

#if MX_HAVE_X86_FAMILIES

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "reference.h"
#include "simd/sse/sse_routines.h"
#include "simd/sse2/sse2_routines.h"

namespace {

constexpr double kTwoTo24 = 16777216.0;
constexpr double kEps24 = 1.0 / kTwoTo24;  // 2^-24, half an ulp of 1

bool HasSse() {
    return __builtin_cpu_supports("sse");
}
bool HasSse2() {
    return __builtin_cpu_supports("sse2");
}

std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

// The quadrant logic holds while |x|*2/pi < 2^22.
constexpr double kLargestAngle = 4194304.0 * std::numbers::pi / 2.0;

// Bound on |computed - exact| for the sine or the cosine of a float x, a = |x|,
// n the quadrant number, r = a - n*pi/2 with |r| <= 0.79:
// - n*C1 (C1 = 201/128) is exact while n*201 < 2^24, that is for a up to about
//   131000; beyond, it rounds by at most half an ulp of n*C1 < 2a: ulp(a).
//   a - n*C1 is exact (the two lie within a factor of 2).
// - n*C2 rounds by at most 2^-24 * n*C2 <= 2^-24 * a/3200; the three remaining
//   subtractions each round by at most 2^-24 * 0.8 (the C3 and C4 products are
//   far smaller): 2^-24 * (2.5 + a/2048) in all.
// - The polynomials differ from sin r and cos r by less than 0.2 * 2^-24 on
//   |r| <= 0.8 and their float evaluation adds at most 1.5 * 2^-24: 2 * 2^-24.
// sin and cos have slopes of at most 1, so an error in r passes through as is.
double SinCosBound(double x) {
    const double a = std::fabs(x);
    const float af = static_cast<float>(a);
    const double ulp =
        static_cast<double>(std::nextafter(af, std::numeric_limits<float>::infinity()) - af);
    return (a > 131000.0 ? ulp : 0.0) + kEps24 * (4.5 + a / 2048.0);
}

// One way of getting the sines and cosines of four angles.
struct Form {
    const char* name;
    bool (*supported)();
    void (*run)(const float* angles, float* sines, float* cosines);
};

void Pair(const float* angles, float* sines, float* cosines) {
    for (int i = 0; i < 4; ++i) {
        float out[4];
        mx::sse2::SinCosPair(angles[i], out);
        cosines[i] = out[0];
        sines[i] = out[1];
    }
}

const Form kForms[] = {
    {"SSE four-lane", HasSse, mx::sse::SinCos4},
    {"SSE2 four-lane", HasSse2, mx::sse2::SinCos4},
    {"SSE2 single-angle", HasSse2, Pair},
};

struct SinCos {
    std::vector<float> sines;
    std::vector<float> cosines;
};

SinCos RunForm(const Form& form, const std::vector<float>& angles) {
    SinCos out{std::vector<float>(angles.size()), std::vector<float>(angles.size())};
    for (std::size_t i = 0; i < angles.size(); i += 4) {
        alignas(16) float in[4] = {};
        alignas(16) float s[4];
        alignas(16) float c[4];
        for (std::size_t k = 0; k < 4 && i + k < angles.size(); ++k) in[k] = angles[i + k];
        form.run(in, s, c);
        for (std::size_t k = 0; k < 4 && i + k < angles.size(); ++k) {
            out.sines[i + k] = s[k];
            out.cosines[i + k] = c[k];
        }
    }
    return out;
}

// Angles where the quadrant logic holds, both signs.
const std::vector<float>& Sweep() {
    static const std::vector<float> angles = [] {
        std::vector<float> v;
        auto both = [&v](float x) {
            v.push_back(x);
            v.push_back(-x);
        };
        // Several turns, finely.
        for (int i = 0; i <= 20000; ++i) both(static_cast<float>(i) * 0.0025f);
        // Around the odd multiples of pi/4, where n changes, and the multiples
        // of pi/2, where r passes through 0; small ones densely, larger ones
        // spread geometrically up to the edge of the quadrant logic.
        std::vector<double> ks;
        for (int k = 1; k < 2000; ++k) ks.push_back(k);
        for (double k = 2000.0; k * std::numbers::pi / 4.0 < kLargestAngle; k = std::floor(k * 1.37) + 1.0) {
            ks.push_back(k);
        }
        for (double k : ks) {
            const float p = static_cast<float>(k * std::numbers::pi / 4.0);
            both(std::nextafter(std::nextafter(p, 0.0f), 0.0f));
            both(std::nextafter(p, 0.0f));
            both(p);
            both(std::nextafter(p, 1e30f));
        }
        // Every binade from 2^-30 up, 512 mantissas each.
        for (int e = -30; e <= 22; ++e) {
            for (int j = 0; j < 512; ++j) {
                const double x = std::ldexp(1.0 + (j + 0.318) / 512.0, e);
                if (x < kLargestAngle) both(static_cast<float>(x));
            }
        }
        return v;
    }();
    return angles;
}

// Inputs outside the sweep: signed zeros, infinities, NaNs, subnormals and
// angles beyond the quadrant logic.
std::vector<float> UnusualInputs() {
    const float inf = std::numeric_limits<float>::infinity();
    const float max = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float least = std::numeric_limits<float>::min();
    return {0.0f,
            -0.0f,
            inf,
            -inf,
            std::numeric_limits<float>::quiet_NaN(),
            -std::numeric_limits<float>::quiet_NaN(),
            std::bit_cast<float>(0x7FC12345u),
            std::bit_cast<float>(0xFF812345u),  // signalling
            max,
            -max,
            tiny,
            -tiny,
            least,
            -least,
            1e10f,
            -3e7f,
            static_cast<float>(kLargestAngle),
            -static_cast<float>(kLargestAngle) * 1.5f};
}

// ---------------------------------------------------------------------------

struct QuarterTurnCase {
    float x;
    float sine;
    double sineTolerance;  // 0: bit for bit
    float cosine;
    double cosineTolerance;
};

// pi/2 and pi rounded to float are a little above the true values.
const QuarterTurnCase kQuarterTurns[] = {
    {0.0f, 0.0f, 0.0, 1.0f, 0.0},
    {-0.0f, -0.0f, 0.0, 1.0f, 0.0},
    {1.57079637f, 1.0f, 0.0, -4.37113883e-8f, 1e-13},
    {-1.57079637f, -1.0f, 0.0, -4.37113883e-8f, 1e-13},
    {3.14159274f, -8.74227766e-8f, 1e-13, -1.0f, 0.0},
    {-3.14159274f, 8.74227766e-8f, 1e-13, -1.0f, 0.0},
};

void ExpectValue(const char* what, float got, float want, double tolerance) {
    if (tolerance == 0.0) {
        EXPECT_EQ(Bits(got), Bits(want)) << what << " " << got << ", expected " << want;
    } else {
        EXPECT_NEAR(got, want, tolerance) << what;
    }
}

TEST(SinCos, QuarterTurns) {
    if (!HasSse()) GTEST_SKIP() << "no SSE";
    for (const Form& form : kForms) {
        if (!form.supported()) continue;
        for (const QuarterTurnCase& c : kQuarterTurns) {
            SCOPED_TRACE(std::string(form.name) + ", x = " + std::to_string(c.x));
            alignas(16) const float in[4] = {c.x, c.x, c.x, c.x};
            alignas(16) float s[4];
            alignas(16) float co[4];
            form.run(in, s, co);
            for (int lane = 0; lane < 4; ++lane) {
                ExpectValue("sin", s[lane], c.sine, c.sineTolerance);
                ExpectValue("cos", co[lane], c.cosine, c.cosineTolerance);
            }
        }
    }
}

TEST(SinCos, WithinBoundOfDoublePrecision) {
    if (!HasSse()) GTEST_SKIP() << "no SSE";
    const std::vector<float>& angles = Sweep();
    for (const Form& form : kForms) {
        if (!form.supported()) continue;
        SCOPED_TRACE(form.name);
        const SinCos got = RunForm(form, angles);
        int failures = 0;
        for (std::size_t i = 0; i < angles.size() && failures < 10; ++i) {
            const double x = static_cast<double>(angles[i]);
            const double bound = SinCosBound(x);
            const double sinError = std::fabs(static_cast<double>(got.sines[i]) - std::sin(x));
            const double cosError = std::fabs(static_cast<double>(got.cosines[i]) - std::cos(x));
            if (!(sinError <= bound && cosError <= bound)) {
                ++failures;
                ADD_FAILURE() << "x = " << angles[i] << ": sin " << got.sines[i] << " (error "
                              << sinError << "), cos " << got.cosines[i] << " (error " << cosError
                              << "), bound " << bound;
            }
        }
    }
}

// The two four-lane forms differ only in how they do the integer steps; the
// single-angle routine runs the same operations per lane. All three must agree
// bit for bit, whatever they give outside the quadrant logic.
TEST(SinCos, FormsAreBitIdentical) {
    if (!HasSse2()) GTEST_SKIP() << "no SSE2";
    std::vector<float> angles = Sweep();
    const std::vector<float> unusual = UnusualInputs();
    angles.insert(angles.end(), unusual.begin(), unusual.end());
    const SinCos want = RunForm(kForms[0], angles);
    for (const Form& form : kForms) {
        SCOPED_TRACE(form.name);
        const SinCos got = RunForm(form, angles);
        int failures = 0;
        for (std::size_t i = 0; i < angles.size() && failures < 10; ++i) {
            if (Bits(got.sines[i]) != Bits(want.sines[i]) ||
                Bits(got.cosines[i]) != Bits(want.cosines[i])) {
                ++failures;
                ADD_FAILURE() << "x = " << angles[i] << " (bits " << std::hex << Bits(angles[i])
                              << "): sin " << Bits(got.sines[i]) << " vs " << Bits(want.sines[i])
                              << ", cos " << Bits(got.cosines[i]) << " vs "
                              << Bits(want.cosines[i]);
            }
        }
    }
}

TEST(SinCos, SingleAngleRepeatsThePair) {
    if (!HasSse2()) GTEST_SKIP() << "no SSE2";
    for (float x : {0.3f, -2.0f, 5.5f, -100.25f, 1e5f}) {
        float out[5] = {};
        mx::sse2::SinCosPair(x, out + 1);  // out needs no alignment
        EXPECT_EQ(Bits(out[1]), Bits(out[3])) << x;
        EXPECT_EQ(Bits(out[2]), Bits(out[4])) << x;
        EXPECT_EQ(Bits(out[0]), 0u) << "wrote before its output";
    }
}

// ---------------------------------------------------------------------------

// Angles for the routines built on the sine and cosine.
const float kAngles[] = {0.0f, -0.0f, 0.3f, -0.3f, 1.57079637f, -2.5f, 3.14159274f,
                         4.0f, -7.9f, 12.0f, 100.0f, -1000.5f, 65536.0f};

struct RotationCase {
    const char* name;
    MXMATRIX* (*family)(MXMATRIX*, float);
    MXMATRIX* (*reference)(MXMATRIX*, float);
};

const RotationCase kRotations[] = {
    {"MatrixRotationX", mx::sse2::MatrixRotationX, mx::ref::MatrixRotationX},
    {"MatrixRotationY", mx::sse2::MatrixRotationY, mx::ref::MatrixRotationY},
};

const float* Elements(const MXMATRIX& m) {
    return &m._11;
}

// Each element is c, s, -s, 0 or 1: the sine-cosine bound, plus half an ulp
// of 1 for the reference's own float sine and cosine.
TEST(SinCosRoutines, Sse2RotationsMatchTheReference) {
    if (!HasSse2()) GTEST_SKIP() << "no SSE2";
    for (const RotationCase& c : kRotations) {
        for (float angle : kAngles) {
            SCOPED_TRACE(std::string(c.name) + "(" + std::to_string(angle) + ")");
            MXMATRIX got;
            MXMATRIX want;
            EXPECT_EQ(c.family(&got, angle), &got);
            c.reference(&want, angle);
            const double tolerance = SinCosBound(static_cast<double>(angle)) + kEps24;
            for (int e = 0; e < 16; ++e) {
                EXPECT_NEAR(Elements(got)[e], Elements(want)[e], tolerance) << "element " << e;
            }
        }
    }
}

TEST(SinCosRoutines, Sse2RotationsOfNanKeepTheirZerosAndOnes) {
    if (!HasSse2()) GTEST_SKIP() << "no SSE2";
    for (const RotationCase& c : kRotations) {
        SCOPED_TRACE(c.name);
        MXMATRIX got;
        MXMATRIX want;
        c.family(&got, std::numeric_limits<float>::quiet_NaN());
        c.reference(&want, std::numeric_limits<float>::quiet_NaN());
        for (int e = 0; e < 16; ++e) {
            const float g = Elements(got)[e];
            const float w = Elements(want)[e];
            if (std::isnan(w)) {
                EXPECT_TRUE(std::isnan(g)) << "element " << e;
            } else {
                EXPECT_EQ(g, w) << "element " << e;
            }
        }
    }
}

struct YawPitchRoll {
    float yaw;
    float pitch;
    float roll;
};

const YawPitchRoll kYawPitchRoll[] = {
    {0.0f, 0.0f, 0.0f},       {0.3f, 0.0f, 0.0f},     {0.0f, 0.3f, 0.0f},
    {0.0f, 0.0f, 0.3f},       {0.5f, -1.2f, 2.0f},    {-3.0f, 2.5f, -0.7f},
    {3.14159274f, 1.57079637f, -3.14159274f},         {6.0f, -6.5f, 12.0f},
    {-100.0f, 40.0f, 7.25f},  {1000.0f, -2000.0f, 3000.0f},
};

using YawPitchRollFn = MXQUATERNION* (*)(MXQUATERNION*, float, float, float);

// Each component is a sum of two products of three sines or cosines of the
// half angles, all at most 1 in magnitude: 6 times the sine-cosine bound; then
// 2^-25 for each of the family's four multiplications, 2^-24 for its addition,
// 2^-25 for each of the reference's six float sines and cosines and for its
// rounding to float: 6.5 * 2^-24.
TEST(SinCosRoutines, YawPitchRollMatchesTheReferenceAndAgreesAcrossForms) {
    if (!HasSse()) GTEST_SKIP() << "no SSE";
    struct Variant {
        const char* name;
        bool (*supported)();
        YawPitchRollFn routine;
    };
    const Variant variants[] = {
        {"SSE", HasSse, mx::sse::QuaternionRotationYawPitchRoll},
        {"SSE2", HasSse2, mx::sse2::QuaternionRotationYawPitchRoll},
    };
    for (const YawPitchRoll& a : kYawPitchRoll) {
        MXQUATERNION want;
        mx::ref::QuaternionRotationYawPitchRoll(&want, a.yaw, a.pitch, a.roll);
        const double half = std::max({std::fabs(a.yaw), std::fabs(a.pitch), std::fabs(a.roll)}) / 2.0;
        const double tolerance = 6.0 * SinCosBound(half) + 7.0 * kEps24;
        MXQUATERNION results[2];
        for (std::size_t v = 0; v < 2; ++v) {
            if (!variants[v].supported()) continue;
            SCOPED_TRACE(std::string(variants[v].name) + " (" + std::to_string(a.yaw) + ", " +
                         std::to_string(a.pitch) + ", " + std::to_string(a.roll) + ")");
            MXQUATERNION& got = results[v];
            EXPECT_EQ(variants[v].routine(&got, a.yaw, a.pitch, a.roll), &got);
            EXPECT_NEAR(got.x, want.x, tolerance);
            EXPECT_NEAR(got.y, want.y, tolerance);
            EXPECT_NEAR(got.z, want.z, tolerance);
            EXPECT_NEAR(got.w, want.w, tolerance);
        }
        if (HasSse2()) {
            using Words = std::array<std::uint32_t, 4>;
            EXPECT_EQ(std::bit_cast<Words>(results[0]), std::bit_cast<Words>(results[1]))
                << "SSE and SSE2 differ at (" << a.yaw << ", " << a.pitch << ", " << a.roll << ")";
        }
    }
}

}  // namespace

#endif  // MX_HAVE_X86_FAMILIES
