// The reference routines round a value to float before they test it against a
// threshold. Each case puts the exact value (as double or x87 arithmetic would
// hold it) on one side of the threshold and its float rounding on the other,
// so a routine that tests the unrounded value gives a different result. The
// routines are called directly: a tuned routine behind a public entry may
// test differently.
//
// The sine of MxQuaternionExp and MxQuaternionLn: no float angle has a sine
// that rounding alone brings within 2^-23 of 0, so the Exp case turns on the
// rounding of the angle; for Ln, whose angle is the arc cosine of a float, no
// such input exists.
#include <bit>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <type_traits>
#include <vector>

#include "reference.h"
#include "test_support.h"

namespace {

using Values = std::vector<float>;

struct Result {
    bool returnedOutput;  // false: null
    Values values;        // the output's elements, then any other output
};

template <typename T>
Values ValuesOf(const T& t) {
    const auto e = mxtest::Elements(t);
    return Values(e.begin(), e.end());
}

// Filled with 7s, to show what a null result leaves untouched.
template <typename T>
T Sevens() {
    T t;
    const Values sevens(sizeof t / sizeof(float), 7.0f);
    std::memcpy(&t, sevens.data(), sizeof t);
    return t;
}

// f(&out, &in...) on an output filled with 7s.
template <typename Out, typename... In>
std::function<Result()> Call(Out* (*f)(Out*, const In*...), const std::type_identity_t<In>&... in) {
    return [=] {
        Out out = Sevens<Out>();
        const bool returned = f(&out, &in...) == &out;
        return Result{returned, ValuesOf(out)};
    };
}

std::vector<std::uint32_t> Bits(const Values& v) {
    std::vector<std::uint32_t> bits;
    for (float f : v) bits.push_back(std::bit_cast<std::uint32_t>(f));
    return bits;
}

std::string Describe(const Result& r) {
    std::ostringstream os;
    os << (r.returnedOutput ? "output:" : "null:") << std::hexfloat;
    for (float f : r.values) os << ' ' << f;
    return os.str();
}

MXMATRIX IdentityWith14(float m14) {
    MXMATRIX m = mxtest::Identity();
    m._14 = m14;
    return m;
}

struct RoundingCase {
    const char* name;  // the routine; the exact value, and what it rounds to
    std::function<Result()> run;
    Result expected;
};

TEST(ThresholdRounding, TestsTheValueRoundedToFloat) {
    const float kPiF = 0x1.921fb6p+1f;  // pi rounded to float, a little above pi
    const float kBelow1 = 1 - 0x1p-23f;
    const float kZ = 0x1p-12f * (1 - 3 * 0x1p-24f);
    Values untouchedMatrix(16, 7.0f);
    untouchedMatrix.push_back(0x1p-130f);  // the determinant is written all the same

    const RoundingCase cases[] = {
        // Against 1 (unit length, w = 1), within 2^-23 after rounding only.
        // Below 1: a rescaled copy would differ (above 1, 1/sqrt(1 + 2^-23)
        // rounds to 1 and hides the difference).
        {"Vec3Normalize: 1 - 2^-23 - 2^-47 (+ 9 * 2^-72) -> 1 - 2^-23, copied",
         Call(mx::ref::Vec3Normalize, {kBelow1, 0x1p-12f, kZ}),
         {true, {kBelow1, 0x1p-12f, kZ}}},
        {"QuaternionNormalize: 1 - 2^-23 - 2^-47 (+ 9 * 2^-72) -> 1 - 2^-23, copied",
         Call(mx::ref::QuaternionNormalize, {0, kBelow1, kZ, 0x1p-12f}),
         {true, {0, kBelow1, kZ, 0x1p-12f}}},
        {"QuaternionInverse: 1 + 2^-23 + 2^-40 -> 1 + 2^-23, conjugate not divided",
         Call(mx::ref::QuaternionInverse, {0x1p-12f, 0x1p-12f, 0x1p-20f, 1}),
         {true, {-0x1p-12f, -0x1p-12f, -0x1p-20f, 1}}},
        {"PlaneNormalize: 1 - 2^-23 - 2^-47 (+ 9 * 2^-72) -> 1 - 2^-23, copied",
         Call(mx::ref::PlaneNormalize, {kBelow1, 0x1p-12f, kZ, 5}),
         {true, {kBelow1, 0x1p-12f, kZ, 5}}},
        {"Vec3TransformCoord: w = 1 + 2^-23 + 2^-40 -> 1 + 2^-23, not divided",
         Call(mx::ref::Vec3TransformCoord, {1, 2, 3}, IdentityWith14(0x1p-23f + 0x1p-40f)),
         {true, {1, 2, 3}}},
        {"Vec2TransformCoord: w = 1 - 2^-23 - 2^-40 -> 1 - 2^-23, not divided",
         Call(mx::ref::Vec2TransformCoord, {1, 2}, IdentityWith14(-0x1p-23f - 0x1p-40f)),
         {true, {1, 2}}},

        // Against 2^-126 (2^-63 for the inverse): above it exactly, not after rounding.
        {"Vec2Normalize: 2^-126 + 2^-176 -> 2^-126, zero",
         Call(mx::ref::Vec2Normalize, {0x1p-63f, 0x1p-88f}),
         {true, {0, 0}}},
        {"PlaneNormalize: 2^-126 + 2^-176 -> 2^-126, zero",
         Call(mx::ref::PlaneNormalize, {0x1p-63f, 0x1p-88f, 0, 1}),
         {true, {0, 0, 0, 0}}},
        {"QuaternionNormalize: 2^-126 + 2^-176 -> 2^-126, zero",
         Call(mx::ref::QuaternionNormalize, {0, 0, 0x1p-88f, 0x1p-63f}),
         {true, {0, 0, 0, 0}}},
        {"QuaternionInverse: 2^-63 + 2^-100 -> 2^-63, zero",
         Call(mx::ref::QuaternionInverse, {0x1p-32f, 0x1p-32f, 0x1p-50f, 0}),
         {true, {0, 0, 0, 0}}},

        // Against 0, within 2^-23 after rounding only.
        {"QuaternionExp: the angle pi_f + 8.5e-8 -> pi_f, whose sine -1.7e-7 -> -8.7e-8; "
         "vector part copied",
         Call(mx::ref::QuaternionExp, {kPiF, 3 * 0x1p-12f, 0, 0}),
         {true, {kPiF, 3 * 0x1p-12f, 0, -1}}},
        {"QuaternionBaryCentric: f + g = 2^-23 + 2^-60 -> 2^-23, the first quaternion",
         [] {
             const MXQUATERNION q1{0, 0, 0, 1}, q2{1, 0, 0, 0}, q3{0, 1, 0, 0};
             auto out = Sevens<MXQUATERNION>();
             const bool returned =
                 mx::ref::QuaternionBaryCentric(&out, &q1, &q2, &q3, 0x1p-23f, 0x1p-60f) == &out;
             return Result{returned, ValuesOf(out)};
         },
         {true, {0, 0, 0, 1}}},

        // Finite in double, not as a float: null, output untouched.
        {"MatrixInverse: 1/det = 2^130 -> infinity",
         [] {
             MXMATRIX m = mxtest::Identity();
             m._11 = m._22 = 0x1p-65f;
             auto out = Sevens<MXMATRIX>();
             float det = 7;
             const bool returned = mx::ref::MatrixInverse(&out, &det, &m) == &out;
             Values values = ValuesOf(out);
             values.push_back(det);
             return Result{returned, values};
         },
         {false, untouchedMatrix}},
        {"PlaneIntersectLine: t = 2^130 -> infinity",
         Call(mx::ref::PlaneIntersectLine, {0, 0, 1, -0x1p100f}, {0, 0, 0}, {0, 0, 0x1p-30f}),
         {false, {7, 7, 7}}},
    };
    for (const auto& c : cases) {
        const Result actual = c.run();
        EXPECT_TRUE(actual.returnedOutput == c.expected.returnedOutput &&
                    Bits(actual.values) == Bits(c.expected.values))
            << c.name << "\n  actual:   " << Describe(actual)
            << "\n  expected: " << Describe(c.expected);
    }
}

}  // namespace
