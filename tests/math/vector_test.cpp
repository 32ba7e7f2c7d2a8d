/*
 * Checks vector normalisation, the matrix transforms of points and directions, and the
 * four-dimensional cross product, using chosen cases and references computed here in double. Make
 * builds any vector type from a four-float array. CheckNormalize and CheckRandomNormalize run the
 * same checks over two, three and four components, and RowTimes and CrossByDeterminants supply the
 * reference values. Almost every function is also called with its output aliasing an input, and
 * the result must match the separate-output call bit for bit.
 */
#include <array>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <utility>
#include <vector>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::Elements;
using mxtest::kInf;
using mxtest::kNaN;
using mxtest::Near;
using mxtest::WithinUlps;

// Copies only sizeof(V) bytes, so a two- or three-component vector takes the leading entries and
// the rest are ignored. This relies on V being laid out as consecutive floats.
template <typename V>
V Make(std::array<float, 4> e) {
    V v;
    std::memcpy(&v, e.data(), sizeof v);
    return v;
}

// ---- Normalisation ----

enum class Expect { kValue, kUnchanged };

struct NormalizeCase {
    const char* name;
    std::array<float, 4> in;
    // For kUnchanged, expected is not read, and the input itself is the value the output must
    // match bit for bit.
    std::array<float, 4> expected;  // the input itself for kUnchanged
    Expect expect = Expect::kValue;
};

// Runs the cases on the first N components, out of place and in place.
template <typename V>
void CheckNormalize(V* (*normalize)(V*, const V*), const std::vector<NormalizeCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const V in = Make<V>(c.in);
        const V expected = c.expect == Expect::kUnchanged ? in : Make<V>(c.expected);
        // The output is filled with 7s first, so an unwritten component would show.
        V out = Make<V>({7.0f, 7.0f, 7.0f, 7.0f});
        EXPECT_EQ(normalize(&out, &in), &out);
        // A vector left alone must come back with the same bits. A rescaled one may differ from
        // the expected value by one ulp.
        if (c.expect == Expect::kUnchanged) {
            EXPECT_TRUE(BitEqual(out, expected)) << out << " vs " << expected;
        } else {
            EXPECT_TRUE(WithinUlps(out, expected, 1)) << out;
        }
        // Normalising in place must give exactly the bits of the separate-output call.
        V same = in;
        EXPECT_EQ(normalize(&same, &same), &same);
        EXPECT_TRUE(BitEqual(same, out)) << same << " vs " << out;
    }
}

const float kOneMinusUlp = 1.0f - 0x1p-24f;  // squares to 1 - 2^-23
// Together these show the cut-off: a squared length within 2^-23 of 1 is kept, while 1 + 2^-22 is
// rescaled.
const float kOnePlusUlp = 1.0f + 0x1p-23f;   // squares to 1 + 2^-22

TEST(Vec3Normalize, Cases) {
    CheckNormalize<MXVECTOR3>(
        MxVec3Normalize,
        {
            {"3-4-0", {3, 4, 0}, {0.6f, 0.8f, 0}},
            {"negative axis", {0, -2, 0}, {0, -1, 0}},
            {"zero", {0, 0, 0}, {0, 0, 0}},
            {"squared length subnormal", {1e-20f, 0, 0}, {0, 0, 0}},
            {"squared length exactly 2^-126 counts as zero", {0x1p-63f, 0, 0}, {0, 0, 0}},
            {"squared length above 2^-126 is scaled", {0x1p-62f, 0, 0}, {1, 0, 0}},
            {"NaN component", {kNaN, 1, 0}, {0, 0, 0}},
            {"NaN last component", {1, 2, kNaN}, {0, 0, 0}},
            // Rescaling would give (1, 0, 0); within 2^-23 it is left alone.
            {"squared length 1 - 2^-23", {kOneMinusUlp, 0, 0}, {}, Expect::kUnchanged},
            {"squared length slightly above 1", {0.6f, 0.8f, 3e-4f}, {}, Expect::kUnchanged},
            {"squared length 1 + 2^-22 is rescaled", {kOnePlusUlp, 0, 0}, {1, 0, 0}},
        });
}

TEST(Vec2Normalize, Cases) {
    CheckNormalize<MXVECTOR2>(MxVec2Normalize,
                              {
                                  {"3-4", {3, 4}, {0.6f, 0.8f}},
                                  {"zero", {0, 0}, {0, 0}},
                                  {"tiny", {1e-20f, -1e-20f}, {0, 0}},
                                  {"NaN", {0, kNaN}, {0, 0}},
                                  {"nearly unit", {kOneMinusUlp, 0}, {}, Expect::kUnchanged},
                              });
}

TEST(Vec4Normalize, Cases) {
    CheckNormalize<MXVECTOR4>(MxVec4Normalize,
                              {
                                  {"1-2-2-4", {1, 2, 2, 4}, {0.2f, 0.4f, 0.4f, 0.8f}},
                                  {"w only", {0, 0, 0, -3}, {0, 0, 0, -1}},
                                  {"zero", {0, 0, 0, 0}, {0, 0, 0, 0}},
                                  {"NaN in w", {1, 0, 0, kNaN}, {0, 0, 0, 0}},
                                  {"unit", {0.5f, 0.5f, 0.5f, 0.5f}, {}, Expect::kUnchanged},
                              });
}

// Seeded inputs against a double-precision normalisation: the float path has
// four roundings (squared length, root, reciprocal, product).
template <typename V>
void CheckRandomNormalize(V* (*normalize)(V*, const V*), std::uint32_t seed) {
    mxtest::Random rng(seed);
    for (int i = 0; i < 200; ++i) {
        // Make keeps only V's components from the random four-vector, and the squared length sums
        // only those. The reference divides in double and rounds once.
        const V in = Make<V>(Elements(rng.Vec4()));
        double len2 = 0.0;
        for (float x : Elements(in)) len2 += static_cast<double>(x) * x;
        std::array<float, 4> e{};
        const auto a = Elements(in);
        for (std::size_t k = 0; k < a.size(); ++k) {
            e[k] = static_cast<float>(a[k] / std::sqrt(len2));
        }
        V out;
        normalize(&out, &in);
        ASSERT_TRUE(WithinUlps(out, Make<V>(e), 4)) << "input " << in;
    }
}

TEST(VecNormalize, MatchesDoublePrecisionOnSeededInputs) {
    // A different seed for each dimension gives each one its own inputs.
    CheckRandomNormalize<MXVECTOR2>(MxVec2Normalize, 11);
    CheckRandomNormalize<MXVECTOR3>(MxVec3Normalize, 12);
    CheckRandomNormalize<MXVECTOR4>(MxVec4Normalize, 13);
}

// ---- Transforms ----

// (x, y, z, w) * m in double: the reference for the transforms.
MXVECTOR4 RowTimes(const MXVECTOR4& v, const MXMATRIX& m) {
    // Uses the same convention as the transform builders' tests: component j sums in[i] times the
    // element in row i, column j, computed in double and rounded once.
    const auto e = Elements(m);
    std::array<float, 4> out{};
    const std::array<double, 4> in{v.x, v.y, v.z, v.w};
    for (std::size_t j = 0; j < 4; ++j) {
        double s = 0.0;
        for (std::size_t i = 0; i < 4; ++i) s += in[i] * static_cast<double>(e[i * 4 + j]);
        out[j] = static_cast<float>(s);
    }
    return Make<MXVECTOR4>(out);
}

// Inputs up to 10 and matrix entries up to 10: sums up to 400.
constexpr float kTransformTolerance = 1e-4f;

TEST(VecTransform, MatchesRowVectorTimesMatrix) {
    mxtest::Random rng(21);
    // The three variants must agree with one reference. Vec4 uses w as given, Vec3 uses w = 1, and
    // Vec2 uses z = 0 and w = 1, each filling a whole MXVECTOR4.
    for (int i = 0; i < 100; ++i) {
        const MXMATRIX m = rng.AnyMatrix();
        const MXVECTOR4 v = rng.Vec4();
        MXVECTOR4 out;

        EXPECT_EQ(MxVec4Transform(&out, &v, &m), &out);
        EXPECT_TRUE(Near(out, RowTimes(v, m), kTransformTolerance));

        const MXVECTOR3 v3{v.x, v.y, v.z};
        EXPECT_EQ(MxVec3Transform(&out, &v3, &m), &out);
        EXPECT_TRUE(Near(out, RowTimes({v.x, v.y, v.z, 1}, m), kTransformTolerance));

        const MXVECTOR2 v2{v.x, v.y};
        EXPECT_EQ(MxVec2Transform(&out, &v2, &m), &out);
        EXPECT_TRUE(Near(out, RowTimes({v.x, v.y, 0, 1}, m), kTransformTolerance));

        // The transform is called in place and again with a separate output, and the two results
        // must match bitwise.
        MXVECTOR4 same = v;
        MxVec4Transform(&same, &same, &m);
        MxVec4Transform(&out, &v, &m);
        EXPECT_TRUE(BitEqual(same, out)) << "in place";
    }
}

// Each pair names one element by pointer to member and its new value, so {&MXMATRIX::_44, 2} gives
// an identity with 2 in the corner.
MXMATRIX IdentityWith(std::initializer_list<std::pair<float MXMATRIX::*, float>> changes) {
    MXMATRIX m = mxtest::Identity();
    for (const auto& [field, value] : changes) m.*field = value;
    return m;
}

struct CoordCase {
    const char* name;
    MXMATRIX m;
    MXVECTOR3 v;
    MXVECTOR3 expected;
};

TEST(Vec3TransformCoord, Cases) {
    // The perspective case moves z into w: with _34 = 1 and _44 = 0, (2, 4, 2) has w = 2 and maps
    // to (1, 2, 1).
    const CoordCase cases[] = {
        {"translation from the fourth row",
         IdentityWith({{&MXMATRIX::_41, 10}, {&MXMATRIX::_42, 20}, {&MXMATRIX::_43, 30}}),
         {1, 2, 3},
         {11, 22, 33}},
        {"divided by w", IdentityWith({{&MXMATRIX::_44, 2}}), {1, 2, 3}, {0.5f, 1, 1.5f}},
        {"perspective divide by z",
         IdentityWith({{&MXMATRIX::_34, 1}, {&MXMATRIX::_44, 0}}),
         {2, 4, 2},
         {1, 2, 1}},
        // w within 2^-23 of 1: no division at all.
        {"w = 1 + 2^-23", IdentityWith({{&MXMATRIX::_44, 1 + 0x1p-23f}}), {1, 2, 3}, {1, 2, 3}},
        {"w = 1 - 2^-23", IdentityWith({{&MXMATRIX::_44, 1 - 0x1p-23f}}), {1, 2, 3}, {1, 2, 3}},
        {"w = 1 + 2^-22 is divided",
         IdentityWith({{&MXMATRIX::_44, 1 + 0x1p-22f}}),
         {1, 2, 3},
         {1 - 0x1p-22f, 2 - 0x1p-21f, 3 - 3 * 0x1p-22f}},
        // Unguarded: w = 0 gives infinities, and NaN for a zero component.
        {"w = 0", IdentityWith({{&MXMATRIX::_44, 0}}), {0, 2, -3}, {kNaN, kInf, -kInf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MXVECTOR3 out;
        EXPECT_EQ(MxVec3TransformCoord(&out, &c.v, &c.m), &out);
        EXPECT_TRUE(WithinUlps(out, c.expected, 1)) << out;
        MXVECTOR3 same = c.v;
        MxVec3TransformCoord(&same, &same, &c.m);
        EXPECT_TRUE(WithinUlps(same, c.expected, 1)) << "in place: " << same;
    }
}

struct Coord2Case {
    const char* name;
    MXMATRIX m;
    MXVECTOR2 v;
    MXVECTOR2 expected;
};

TEST(Vec2TransformCoord, Cases) {
    const Coord2Case cases[] = {
        {"translation",
         IdentityWith({{&MXMATRIX::_41, 10}, {&MXMATRIX::_42, 20}}),
         {1, 2},
         {11, 22}},
        // z is 0: the third row affects neither the point nor its w.
        {"third row unused",
         IdentityWith({{&MXMATRIX::_31, 9}, {&MXMATRIX::_32, 9}, {&MXMATRIX::_34, 9}}),
         {1, 2},
         {1, 2}},
        {"divided by w", IdentityWith({{&MXMATRIX::_24, 1}}), {1, 3}, {0.25f, 0.75f}},
        {"w within tolerance", IdentityWith({{&MXMATRIX::_44, 1 + 0x1p-23f}}), {1, 2}, {1, 2}},
        {"w = 0", IdentityWith({{&MXMATRIX::_44, 0}}), {0, 2}, {kNaN, kInf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MXVECTOR2 out;
        EXPECT_EQ(MxVec2TransformCoord(&out, &c.v, &c.m), &out);
        EXPECT_TRUE(WithinUlps(out, c.expected, 1)) << out;
        MXVECTOR2 same = c.v;
        MxVec2TransformCoord(&same, &same, &c.m);
        EXPECT_TRUE(WithinUlps(same, c.expected, 1)) << "in place: " << same;
    }
}

// An affine matrix has w = 1 exactly, so the coordinate transform is the
// plain transform without its w.
TEST(Vec3TransformCoord, EqualsTransformForAffineMatrices) {
    mxtest::Random rng(31);
    for (int i = 0; i < 100; ++i) {
        // Forcing the fourth column to (0, 0, 0, 1) makes w exactly 1, which the ASSERT checks.
        // The coordinate transform must then match x, y and z of the plain transform with zero
        // tolerance.
        MXMATRIX m = rng.AnyMatrix();
        m._14 = m._24 = m._34 = 0.0f;
        m._44 = 1.0f;
        const MXVECTOR3 v = rng.Vec3();
        MXVECTOR4 h;
        MxVec3Transform(&h, &v, &m);
        ASSERT_EQ(h.w, 1.0f);
        MXVECTOR3 out;
        MxVec3TransformCoord(&out, &v, &m);
        EXPECT_TRUE(Near(out, MXVECTOR3{h.x, h.y, h.z}, 0.0f)) << out;
    }
}

// Directions see only the upper 3x3 (2x2) part: the translation row and the
// fourth column are filled with values that would show if they were used.
TEST(VecTransformNormal, IgnoresTranslationAndFourthColumn) {
    const MXMATRIX m = mxtest::FromRows({1, 2, 3, 90,   //
                                         4, 5, 6, 90,   //
                                         7, 8, 10, 90,  //
                                         100, 200, 300, 90});
    struct Case {
        MXVECTOR3 v, expected;
    };
    // The middle case sums columns: 1 + 4 + 7 = 12, 2 + 5 + 8 = 15 and 3 + 6 + 10 = 19. The last
    // gives -8 + 3.5 = -4.5, -10 + 4 = -6 and -12 + 5 = -7. All of these are exact in float, so
    // bitwise comparison holds.
    for (const Case& c : {Case{{1, 0, 0}, {1, 2, 3}}, Case{{1, 1, 1}, {12, 15, 19}},
                          Case{{0, -2, 0.5f}, {-4.5f, -6, -7}}}) {
        MXVECTOR3 out;
        EXPECT_EQ(MxVec3TransformNormal(&out, &c.v, &m), &out);
        EXPECT_TRUE(BitEqual(out, c.expected)) << out;
        MXVECTOR3 same = c.v;
        MxVec3TransformNormal(&same, &same, &m);
        EXPECT_TRUE(BitEqual(same, c.expected)) << "in place: " << same;

        const MXVECTOR2 v2{c.v.x, c.v.y};
        // The two-component version uses only the upper 2x2 part, so the third row's 7 and 8 must
        // not appear.
        const MXVECTOR2 expected2{c.v.x * 1 + c.v.y * 4, c.v.x * 2 + c.v.y * 5};
        MXVECTOR2 out2;
        EXPECT_EQ(MxVec2TransformNormal(&out2, &v2, &m), &out2);
        EXPECT_TRUE(BitEqual(out2, expected2)) << out2;
        MXVECTOR2 same2 = v2;
        MxVec2TransformNormal(&same2, &same2, &m);
        EXPECT_TRUE(BitEqual(same2, expected2)) << "in place: " << same2;
    }
}

// ---- Four-dimensional cross product ----

struct CrossCase {
    MXVECTOR4 u, v, w, expected;
};

TEST(Vec4Cross, UnitAxes) {
    const MXVECTOR4 e1{1, 0, 0, 0}, e2{0, 1, 0, 0}, e3{0, 0, 1, 0}, e4{0, 0, 0, 1};
    // The results follow the sign of det(e_i, u, v, w). e1, e2, e3 gives -e4, e2, e3, e4 gives e1,
    // and striking the odd column for e1, e3, e4 gives -e2.
    for (const CrossCase& c :
         {CrossCase{e1, e2, e3, {0, 0, 0, -1}},
          CrossCase{e2, e1, e3, {0, 0, 0, 1}},  // a swap flips the sign
          CrossCase{e2, e3, e4, {1, 0, 0, 0}}, CrossCase{e1, e3, e4, {0, -1, 0, 0}}}) {
        MXVECTOR4 out;
        EXPECT_EQ(MxVec4Cross(&out, &c.u, &c.v, &c.w), &out);
        EXPECT_TRUE(Near(out, c.expected, 0.0f)) << c.u << c.v << c.w << " gave " << out;
    }
}

// Component i is the determinant of the rows (e_i, u, v, w); each is a 3x3
// minor of u, v, w with column i struck out, with alternating sign.
MXVECTOR4 CrossByDeterminants(const MXVECTOR4& u, const MXVECTOR4& v, const MXVECTOR4& w) {
    // k lists the three columns other than i. The minor is expanded along u's row, and odd i takes
    // the negated minor. Example: i = 3 with e1, e2, e3 gives k = {0, 1, 2}, a minor of 1, and
    // out[3] = -1.
    const auto a = Elements(u), b = Elements(v), c = Elements(w);
    std::array<float, 4> out{};
    for (std::size_t i = 0; i < 4; ++i) {
        std::array<std::size_t, 3> k{};
        for (std::size_t j = 0, n = 0; j < 4; ++j) {
            if (j != i) k[n++] = j;
        }
        auto d = [](float x) { return static_cast<double>(x); };
        const double minor = d(a[k[0]]) * (d(b[k[1]]) * d(c[k[2]]) - d(b[k[2]]) * d(c[k[1]])) -
                             d(a[k[1]]) * (d(b[k[0]]) * d(c[k[2]]) - d(b[k[2]]) * d(c[k[0]])) +
                             d(a[k[2]]) * (d(b[k[0]]) * d(c[k[1]]) - d(b[k[1]]) * d(c[k[0]]));
        out[i] = static_cast<float>(i % 2 == 0 ? minor : -minor);
    }
    return Make<MXVECTOR4>(out);
}

TEST(Vec4Cross, OrthogonalToItsArgumentsOnSeededInputs) {
    mxtest::Random rng(41);
    for (int i = 0; i < 200; ++i) {
        const MXVECTOR4 u = rng.Vec4(), v = rng.Vec4(), w = rng.Vec4();
        MXVECTOR4 out;
        MxVec4Cross(&out, &u, &v, &w);
        // Components up to about 6000: float accuracy is a few thousandths.
        ASSERT_TRUE(Near(out, CrossByDeterminants(u, v, w), 1e-3f, 1e-6f)) << out;
        for (const MXVECTOR4& arg : {u, v, w}) {
            const auto o = Elements(out), a = Elements(arg);
            // The dot product is compared with the sum of the absolute products, so the
            // orthogonality check scales with the size of the terms rather than using a fixed
            // bound.
            double dot = 0.0, scale = 0.0;
            for (std::size_t k = 0; k < 4; ++k) {
                dot += static_cast<double>(o[k]) * a[k];
                scale += std::fabs(static_cast<double>(o[k]) * a[k]);
            }
            EXPECT_LE(std::fabs(dot), 1e-6 * scale) << "with " << arg;
        }
    }
}

TEST(Vec4Cross, OutputMayBeAnyInput) {
    const MXVECTOR4 u{1, 2, 3, 4}, v{-2, 0.5f, 1, 3}, w{0.25f, -1, 2, -3};
    MXVECTOR4 expected;
    MxVec4Cross(&expected, &u, &v, &w);
    // The output aliases each input in turn. After each call, the overwritten input is restored
    // before the next, so every call sees the original u, v and w.
    MXVECTOR4 a = u, b = v, c = w;
    MxVec4Cross(&a, &a, &b, &c);
    EXPECT_TRUE(BitEqual(a, expected)) << "out = u: " << a;
    a = u;
    MxVec4Cross(&b, &a, &b, &c);
    EXPECT_TRUE(BitEqual(b, expected)) << "out = v: " << b;
    b = v;
    MxVec4Cross(&c, &a, &b, &c);
    EXPECT_TRUE(BitEqual(c, expected)) << "out = w: " << c;
}

}  // namespace
