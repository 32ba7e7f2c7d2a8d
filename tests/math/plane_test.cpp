/*
 * Tests the plane functions: normalisation, intersection with the line through two points,
 * construction from a point and normal or from three points, and transformation as a row vector
 * times a matrix. Table-driven cases run under SCOPED_TRACE with their names. Seeded random loops
 * check properties, such as the given points satisfying the plane they built. PlaneAt evaluates
 * the plane equation in double, so residuals are measured without further float rounding. Several
 * tests repeat a call with the output aliasing an input and require the same bits as with a
 * separate output.
 */
#include <cmath>
#include <optional>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::kNaN;
using mxtest::Near;
using mxtest::WithinUlps;

// Value of a*x + b*y + c*z + d at v, zero for points on the plane. Casting each coefficient to
// double promotes the matching coordinate too, so every product and the sum stay in double. For
// example, {0, 0, 1, -6} at (3, -4, 6) gives 6 - 6 = 0.
double PlaneAt(const MXPLANE& p, const MXVECTOR3& v) {
    return static_cast<double>(p.a) * v.x + static_cast<double>(p.b) * v.y +
           static_cast<double>(p.c) * v.z + p.d;
}

// ---- Normalisation ----

struct PlaneNormalizeCase {
    // Label that SCOPED_TRACE shows when a case fails.
    const char* name;
    MXPLANE in;
    MXPLANE expected;
};

// Traced for the first case: the normal (0, 3, 4) has length 5, so all four components are divided
// by 5, giving (0, 0.6, 0.8, 2). In the large-d case the normal length is 0.5, so d = 1000 doubles
// to 2000.
TEST(PlaneNormalize, Cases) {
    const PlaneNormalizeCase cases[] = {
        // d is scaled with the normal; it does not enter the length.
        {"0-3-4-10", {0, 3, 4, 10}, {0, 0.6f, 0.8f, 2}},
        {"negative d", {-3, 0, 4, -5}, {-0.6f, 0, 0.8f, -1}},
        {"large d does not count", {0, 0, 0.5f, 1000}, {0, 0, 1, 2000}},
        // Within 2^-23 of unit length: copied as it is, d included.
        {"unit normal", {0, 0, 1, 7}, {0, 0, 1, 7}},
        {"nearly unit normal", {1 - 0x1p-24f, 0, 0, 3}, {1 - 0x1p-24f, 0, 0, 3}},
        // No normal: all four cleared.
        {"zero normal", {0, 0, 0, 5}, {0, 0, 0, 0}},
        {"tiny normal", {1e-20f, 0, 1e-20f, 5}, {0, 0, 0, 0}},
        {"NaN normal", {0, kNaN, 1, 5}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Prefilled with 9s, so the cases that expect zeros prove that every component was
        // written.
        MXPLANE out{9, 9, 9, 9};
        EXPECT_EQ(MxPlaneNormalize(&out, &c.in), &out);
        // One ULP of slack allows for rounding in the division by the length.
        EXPECT_TRUE(WithinUlps(out, c.expected, 1)) << out;
        // The in-place call must match the separate-output call bit for bit, so no component may
        // be overwritten while it is still needed.
        MXPLANE same = c.in;
        MxPlaneNormalize(&same, &same);
        EXPECT_TRUE(BitEqual(same, out)) << "in place: " << same;
    }
}

// ---- Line intersection ----

struct IntersectCase {
    const char* name;
    MXPLANE plane;
    MXVECTOR3 v1, v2;
    std::optional<MXVECTOR3> expected;  // none: no intersection
};

// The intersection is taken on the whole line v1 + t*(v2 - v1), so t may fall outside [0, 1], as
// the t = 2 and t = -1 cases show. For the slanted line, v2 - v1 = (2, -2, 4), and z reaches 1 at
// t = 0.25, giving (1 + 0.5, 2 - 0.5, 1) = (1.5, 1.5, 1).
TEST(PlaneIntersectLine, Cases) {
    const MXPLANE z1{0, 0, 1, -1};  // z = 1
    const IntersectCase cases[] = {
        {"segment crosses", z1, {0, 0, 0}, {0, 0, 2}, MXVECTOR3{0, 0, 1}},
        {"beyond the segment (t = 2)", z1, {0, 0, 0}, {0, 0, 0.5f}, MXVECTOR3{0, 0, 1}},
        {"behind the first point (t = -1)", z1, {0, 0, 3}, {0, 0, 5}, MXVECTOR3{0, 0, 1}},
        {"plane not normalised", {0, 0, 2, -2}, {0, 0, 0}, {0, 0, 2}, MXVECTOR3{0, 0, 1}},
        {"oblique", {1, 1, 1, -3}, {0, 0, 0}, {2, 2, 2}, MXVECTOR3{1, 1, 1}},
        {"slanted line", z1, {1, 2, 0}, {3, 0, 4}, MXVECTOR3{1.5f, 1.5f, 1}},
        {"parallel", z1, {0, 0, 0}, {1, 1, 0}, std::nullopt},
        {"parallel in the plane", z1, {0, 0, 1}, {5, -2, 1}, std::nullopt},
        {"equal points", z1, {0, 0, 0}, {0, 0, 0}, std::nullopt},
        // NaN passes the parallel test; t catches it.
        {"NaN point", z1, {0, 0, kNaN}, {0, 0, 2}, std::nullopt},
        {"NaN plane", {0, 0, 1, kNaN}, {0, 0, 0}, {0, 0, 2}, std::nullopt},
        // Nearly parallel: t overflows float.
        {"t not finite", {0, 0, 1, -1e30f}, {0, 0, 0}, {0, 0, 1e-10f}, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fixed sentinel lets the null cases prove that the output is left untouched when there
        // is no intersection.
        const MXVECTOR3 sentinel{-7, -7, -7};
        MXVECTOR3 out = sentinel;
        MXVECTOR3* result = MxPlaneIntersectLine(&out, &c.plane, &c.v1, &c.v2);
        if (!c.expected) {
            EXPECT_EQ(result, nullptr);
            EXPECT_TRUE(BitEqual(out, sentinel)) << "written on null: " << out;
            continue;
        }
        EXPECT_EQ(result, &out);
        // A tolerance of 1e-6 absorbs the float rounding of t and of the interpolation.
        EXPECT_TRUE(Near(out, *c.expected, 1e-6f)) << out;

        // The output may be either point of the line.
        MXVECTOR3 a = c.v1;
        // The output aliases v1 and then v2. The result must still match bit for bit, so both
        // points have to be read before the output is written.
        EXPECT_EQ(MxPlaneIntersectLine(&a, &c.plane, &a, &c.v2), &a);
        EXPECT_TRUE(BitEqual(a, out)) << "out = v1: " << a;
        MXVECTOR3 b = c.v2;
        EXPECT_EQ(MxPlaneIntersectLine(&b, &c.plane, &c.v1, &b), &b);
        EXPECT_TRUE(BitEqual(b, out)) << "out = v2: " << b;
    }
}

// ---- Construction ----

TEST(PlaneFromPointNormal, KeepsTheNormalAsGiven) {
    // The normal (0, 0, 2) is not rescaled, so d = -(n . point) = -(0*1 + 0*2 + 2*3) = -6.
    const MXVECTOR3 point{1, 2, 3}, normal{0, 0, 2};
    MXPLANE out;
    EXPECT_EQ(MxPlaneFromPointNormal(&out, &point, &normal), &out);
    EXPECT_TRUE(BitEqual(out, MXPLANE{0, 0, 2, -6})) << out;

    // For each seed, the stored normal must equal n bit for bit, and p must satisfy the plane
    // equation within 1e-4.
    mxtest::Random rng(61);
    for (int i = 0; i < 50; ++i) {
        const MXVECTOR3 p = rng.Vec3(), n = rng.Vec3();
        MxPlaneFromPointNormal(&out, &p, &n);
        EXPECT_TRUE(BitEqual(MXVECTOR3{out.a, out.b, out.c}, n));
        EXPECT_NEAR(PlaneAt(out, p), 0.0, 1e-4);
    }
}

struct FromPointsCase {
    const char* name;
    MXVECTOR3 v1, v2, v3;
    MXPLANE expected;
};

// The expected normals match (v2 - v1) x (v3 - v1). For the xy case this is (1,0,0) x (0,1,0) =
// (0,0,1), and swapping v2 and v3 flips the sign. The large triangle gives (0,0,12), which
// normalises to (0,0,1) with d = -2. Triples with no area give all zeros.
TEST(PlaneFromPoints, Cases) {
    // The slanted triangle has normal (1, 1, 1), which normalises to r3 in each component; the
    // plane through (1, 0, 0) then gets d = -r3.
    const float r3 = 1.0f / std::sqrt(3.0f);
    const FromPointsCase cases[] = {
        {"xy plane", {0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1, 0}},
        {"reversed order flips the normal", {0, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, -1, 0}},
        {"offset plane", {0, 0, 5}, {1, 0, 5}, {0, 1, 5}, {0, 0, 1, -5}},
        {"large triangle is normalised", {0, 0, 2}, {4, 0, 2}, {0, 3, 2}, {0, 0, 1, -2}},
        {"slanted", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {r3, r3, r3, -r3}},
        {"equal points", {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {0, 0, 0, 0}},
        {"collinear points", {0, 0, 0}, {1, 1, 1}, {2, 2, 2}, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MXPLANE out;
        EXPECT_EQ(MxPlaneFromPoints(&out, &c.v1, &c.v2, &c.v3), &out);
        EXPECT_TRUE(Near(out, c.expected, 1e-7f)) << out;
    }
}

TEST(PlaneFromPoints, ContainsItsPointsOnSeededInputs) {
    mxtest::Random rng(62);
    for (int i = 0; i < 100; ++i) {
        const MXVECTOR3 v1 = rng.Vec3(), v2 = rng.Vec3(), v3 = rng.Vec3();
        MXPLANE out;
        MxPlaneFromPoints(&out, &v1, &v2, &v3);
        // PlaneAt of (a, b, c, 0) at the point (a, b, c) is a*a + b*b + c*c, so len is the length
        // of the normal.
        const double len = std::sqrt(PlaneAt({out.a, out.b, out.c, 0}, {out.a, out.b, out.c}));
        EXPECT_NEAR(len, 1.0, 1e-6);
        for (const MXVECTOR3& v : {v1, v2, v3}) EXPECT_NEAR(PlaneAt(out, v), 0.0, 1e-4) << v;
    }
}

// ---- Transformation ----

TEST(PlaneTransform, RowVectorTimesMatrix) {
    // With p as the row vector (1, 2, 3, 4), out = p * m. The first column gives 1*1 + 2*5 + 3*9 +
    // 4*13 = 90, and the other columns give 100, 110 and 120.
    const MXMATRIX m = mxtest::FromRows({1, 2, 3, 4,     //
                                         5, 6, 7, 8,     //
                                         9, 10, 11, 12,  //
                                         13, 14, 15, 16});
    const MXPLANE p{1, 2, 3, 4};
    MXPLANE out;
    EXPECT_EQ(MxPlaneTransform(&out, &p, &m), &out);
    EXPECT_TRUE(BitEqual(out, MXPLANE{90, 100, 110, 120})) << out;
    MXPLANE same = p;
    MxPlaneTransform(&same, &same, &m);
    EXPECT_TRUE(BitEqual(same, out)) << "in place: " << same;

    // Not normalised afterwards.
    const MXMATRIX twice = mxtest::FromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    // The row vector (0, 0, 1, -1) times diag(2, 2, 2, 1) doubles c and keeps d, giving (0, 0, 2,
    // -1).
    const MXPLANE z1{0, 0, 1, -1};
    MxPlaneTransform(&out, &z1, &twice);
    EXPECT_TRUE(BitEqual(out, MXPLANE{0, 0, 2, -1})) << out;
}

// Moving a plane by a point transform T takes the inverse transpose of T:
// here T moves everything 5 along z, so z = 1 becomes z = 6.
TEST(PlaneTransform, InverseTransposeMovesThePlane) {
    // (0, 0, 1, -1) times this matrix takes 1 times the third row, (0, 0, 1, -5), plus -1 times
    // the fourth row, (0, 0, 0, -1). The sum is (0, 0, 1, -6), which is the plane z = 6.
    const MXMATRIX inverseTranspose =
        mxtest::FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1});
    const MXPLANE z1{0, 0, 1, -1};
    MXPLANE out;
    MxPlaneTransform(&out, &z1, &inverseTranspose);
    EXPECT_TRUE(BitEqual(out, MXPLANE{0, 0, 1, -6})) << out;
    // The point (3, -4, 6) lies on z = 6. Exact equality holds because every term is exact in
    // double.
    EXPECT_EQ(PlaneAt(out, {3, -4, 6}), 0.0);
}

}  // namespace
