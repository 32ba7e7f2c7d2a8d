/*
 * Tests the Hermite, Catmull-Rom and barycentric functions for two-, three- and four-element
 * vectors. Curves<V> maps each vector type to its three functions, and the typed fixture CurveTest
 * runs every test once per type, drawing seeded vectors. Results are checked against endpoint
 * values, hand-worked numbers, a power-basis cubic evaluated in double, and, bit for bit, the same
 * call with the output aliasing an input. Make<V> and Elements convert between vectors and
 * four-float arrays.
 */
#include <array>
#include <cstring>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::Elements;
using mxtest::Near;

// The three sizes of each curve function, so every test runs on all three.
template <typename V>
struct Curves;
template <>
struct Curves<MXVECTOR2> {
    static constexpr auto Hermite = MxVec2Hermite;
    static constexpr auto CatmullRom = MxVec2CatmullRom;
    static constexpr auto BaryCentric = MxVec2BaryCentric;
};
template <>
struct Curves<MXVECTOR3> {
    static constexpr auto Hermite = MxVec3Hermite;
    static constexpr auto CatmullRom = MxVec3CatmullRom;
    static constexpr auto BaryCentric = MxVec3BaryCentric;
};
template <>
struct Curves<MXVECTOR4> {
    static constexpr auto Hermite = MxVec4Hermite;
    static constexpr auto CatmullRom = MxVec4CatmullRom;
    static constexpr auto BaryCentric = MxVec4BaryCentric;
};

template <typename V>
V Make(std::array<float, 4> e) {
    V v;
    // Only the first sizeof v bytes are copied, so a two-element vector takes e[0] and e[1] and
    // ignores the rest.
    std::memcpy(&v, e.data(), sizeof v);
    return v;
}

// The cubic with p(0) = v1, p'(0) = t1, p(1) = v2, p'(1) = t2 in the power
// basis, evaluated in double: independent of the Hermite basis functions.
template <typename V>
V HermiteByPowers(const V& v1, const V& t1, const V& v2, const V& t2, double s) {
    const auto p = Elements(v1), dp = Elements(t1), q = Elements(v2), dq = Elements(t2);
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < p.size(); ++i) {
        const double d = p[i], c = dp[i];
        // Solving a + b + c + d = q and 3a + 2b + c = dq gives b and a. For v1 = 1, t1 = 2, v2 =
        // 3, t2 = 4: d = 1, c = 2, b = -2, a = 2.
        const double b = 3.0 * (q[i] - d) - 2.0 * c - dq[i];
        const double a = 2.0 * (d - q[i]) + c + dq[i];
        // Horner form of a s^3 + b s^2 + c s + d. With the coefficients above at s = 0.5 this
        // gives 0.25 - 0.5 + 1 + 1 = 1.75, the value checked in the hand-worked test.
        out[i] = static_cast<float>(((a * s + b) * s + c) * s + d);
    }
    return Make<V>(out);
}

// Catmull-Rom is the Hermite curve with tangents (v2 - v0)/2 and (v3 - v1)/2.
template <typename V>
V CatmullRomByPowers(const V& v0, const V& v1, const V& v2, const V& v3, double s) {
    const auto a = Elements(v0), b = Elements(v1), c = Elements(v2), d = Elements(v3);
    std::array<float, 4> t1{}, t2{};
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The tangents are rounded to float before the double evaluation, so the reference sees
        // the same tangent values a float implementation would.
        t1[i] = 0.5f * (c[i] - a[i]);
        t2[i] = 0.5f * (d[i] - b[i]);
    }
    return HermiteByPowers(v1, Make<V>(t1), v2, Make<V>(t2), s);
}

template <typename V>
class CurveTest : public ::testing::Test {
  protected:
    V Next() {
        // Draws four floats and keeps as many as V holds.
        return Make<V>(Elements(rng_.Vec4()));
    }
    // The fixed seed makes each test draw the same sequence on every run, since each test gets a
    // fresh fixture.
    mxtest::Random rng_{51};
};

using VectorTypes = ::testing::Types<MXVECTOR2, MXVECTOR3, MXVECTOR4>;
TYPED_TEST_SUITE(CurveTest, VectorTypes);

TYPED_TEST(CurveTest, HermitePassesThroughItsEndpoints) {
    using V = TypeParam;
    using C = Curves<V>;
    for (int i = 0; i < 50; ++i) {
        const V v1 = this->Next(), t1 = this->Next(), v2 = this->Next(), t2 = this->Next();
        V out;
        // The return value must be the output pointer. Endpoints are compared with zero tolerance,
        // so they must come out exact.
        EXPECT_EQ(C::Hermite(&out, &v1, &t1, &v2, &t2, 0.0f), &out);
        EXPECT_TRUE(Near(out, v1, 0.0f)) << out;
        C::Hermite(&out, &v1, &t1, &v2, &t2, 1.0f);
        EXPECT_TRUE(Near(out, v2, 0.0f)) << out;
    }
}

TYPED_TEST(CurveTest, HermiteFollowsTheCubicWithTheGivenTangents) {
    using V = TypeParam;
    using C = Curves<V>;
    // One value by hand: h = (0.5, 0.125, 0.5, -0.125) at s = 0.5.
    const V v1 = Make<V>({1, 0, 2, -4}), t1 = Make<V>({2, 8, 0, 0}), v2 = Make<V>({3, 0, 2, 4}),
            t2 = Make<V>({4, 0, 0, 8});
    V out;
    C::Hermite(&out, &v1, &t1, &v2, &t2, 0.5f);
    // First component: 1*0.5 + 2*0.125 + 3*0.5 + 4*(-0.125) = 1.75. Second component: only t1 = 8
    // counts, giving 8*0.125 = 1.
    EXPECT_TRUE(Near(out, Make<V>({1.75f, 1, 2, -1}), 0.0f)) << out;

    // Interior points and extrapolation on seeded inputs.
    for (int i = 0; i < 50; ++i) {
        const V a = this->Next(), ta = this->Next(), b = this->Next(), tb = this->Next();
        for (float s : {-0.5f, 0.1f, 0.5f, 0.75f, 1.5f}) {
            C::Hermite(&out, &a, &ta, &b, &tb, s);
            ASSERT_TRUE(Near(out, HermiteByPowers(a, ta, b, tb, s), 1e-5f, 1e-6f)) << "s " << s;
        }
    }
}

TYPED_TEST(CurveTest, CatmullRomRunsFromV1ToV2) {
    using V = TypeParam;
    using C = Curves<V>;
    for (int i = 0; i < 50; ++i) {
        const V v0 = this->Next(), v1 = this->Next(), v2 = this->Next(), v3 = this->Next();
        V out;
        EXPECT_EQ(C::CatmullRom(&out, &v0, &v1, &v2, &v3, 0.0f), &out);
        EXPECT_TRUE(Near(out, v1, 0.0f)) << out;
        C::CatmullRom(&out, &v0, &v1, &v2, &v3, 1.0f);
        EXPECT_TRUE(Near(out, v2, 0.0f)) << out;
        for (float s : {-0.25f, 0.3f, 0.5f, 1.25f}) {
            C::CatmullRom(&out, &v0, &v1, &v2, &v3, s);
            ASSERT_TRUE(Near(out, CatmullRomByPowers(v0, v1, v2, v3, s), 1e-5f, 1e-6f))
                << "s " << s;
        }
    }
}

// Equally spaced points on a line give the line itself.
TYPED_TEST(CurveTest, CatmullRomKeepsEvenlySpacedPointsOnTheirLine) {
    using V = TypeParam;
    using C = Curves<V>;
    // The points step by (1, 2, 3, 4), so both tangents equal that step and the cubic reduces to
    // v1 + s*step. At s = 0.25 this gives (0.25, 0.5, 0.75, 1).
    const V v0 = Make<V>({-1, -2, -3, -4}), v1 = Make<V>({0, 0, 0, 0}), v2 = Make<V>({1, 2, 3, 4}),
            v3 = Make<V>({2, 4, 6, 8});
    V out;
    C::CatmullRom(&out, &v0, &v1, &v2, &v3, 0.25f);
    EXPECT_TRUE(Near(out, Make<V>({0.25f, 0.5f, 0.75f, 1}), 0.0f)) << out;
}

TYPED_TEST(CurveTest, BaryCentricCornersAndInterior) {
    using V = TypeParam;
    using C = Curves<V>;
    const V v1 = Make<V>({1, 2, 3, 4}), v2 = Make<V>({-3, 0.5f, 7, 1}), v3 = Make<V>({2, -6, 0, 5});
    struct Case {
        float f, g;
        V expected;
    };
    // The expected values follow v1 + f(v2 - v1) + g(v3 - v1). For f = -1, g = 2 the first
    // component is 1 + 4 + 2 = 7.
    const Case cases[] = {
        {0, 0, v1},
        {1, 0, v2},
        {0, 1, v3},
        // The midpoint of the edge v2-v3, and a point outside the triangle.
        {0.5f, 0.5f, Make<V>({-0.5f, -2.75f, 3.5f, 3})},
        {-1, 2, Make<V>({7, -12.5f, -7, 9})},
    };
    for (const Case& c : cases) {
        V out;
        EXPECT_EQ(C::BaryCentric(&out, &v1, &v2, &v3, c.f, c.g), &out);
        EXPECT_TRUE(Near(out, c.expected, 0.0f)) << "f " << c.f << " g " << c.g << ": " << out;
    }
}

// Each function may write over any of its inputs.
TYPED_TEST(CurveTest, OutputMayBeAnyInput) {
    using V = TypeParam;
    using C = Curves<V>;
    // The results with a separate output are computed first and serve as the reference for every
    // aliased call.
    const std::array<V, 4> in{this->Next(), this->Next(), this->Next(), this->Next()};
    V hermite, catmull, bary;
    C::Hermite(&hermite, &in[0], &in[1], &in[2], &in[3], 0.3f);
    C::CatmullRom(&catmull, &in[0], &in[1], &in[2], &in[3], 0.3f);
    C::BaryCentric(&bary, &in[0], &in[1], &in[2], 0.2f, 0.7f);
    for (std::size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // The array is reset before each call, because the call overwrites a[k]. A function that
        // writes the output before reading all its inputs would then differ from the reference.
        std::array<V, 4> a = in;
        C::Hermite(&a[k], &a[0], &a[1], &a[2], &a[3], 0.3f);
        EXPECT_TRUE(BitEqual(a[k], hermite));
        a = in;
        C::CatmullRom(&a[k], &a[0], &a[1], &a[2], &a[3], 0.3f);
        EXPECT_TRUE(BitEqual(a[k], catmull));
        // BaryCentric takes three inputs, so slot 3 is not one of its arguments.
        if (k < 3) {
            a = in;
            C::BaryCentric(&a[k], &a[0], &a[1], &a[2], 0.2f, 0.7f);
            EXPECT_TRUE(BitEqual(a[k], bary));
        }
    }
}

}  // namespace
