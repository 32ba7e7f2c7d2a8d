// Each entry's input domain: where its tolerances (family_tolerances.h) are
// stated. Every input is finite and well conditioned, and kept away from the
// thresholds where families may rightly take different branches (unit-length
// shortcuts, zero tests, the choice of a quaternion's largest component).
// Shared by the family tests and the math fuzzer.
#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <tuple>

#include "family_harness.h"
#include "seeded_inputs.h"
#include "test_support.h"

namespace mxtest::family {

using mx::Entry;
using mxtest::Random;
using V2 = MXVECTOR2;
using V3 = MXVECTOR3;
using V4 = MXVECTOR4;
using Q = MXQUATERNION;
using P = MXPLANE;
using M = MXMATRIX;

// ---- Input domains -----------------------------------------------------------

inline MXMATRIX Identity() {
    return mxtest::Identity();
}

// Both components drawn separately between lo and hi, by default within 10 of zero.
inline V2 Vec2(Random& r, float lo = -10.0f, float hi = 10.0f) {
    return {r.Uniform(lo, hi), r.Uniform(lo, hi)};
}

// Squared length well away from 0 and from 1: neither family's zero test nor
// any unit-length shortcut (2^-23 in the reference, 1e-5 in x86) applies.
inline std::array<float, 4> AwayFromUnit(Random& r, std::size_t n) {
    // Rejection loop: draws until the squared length of the first n components, summed in double,
    // lies in [0.01, 0.8] or is at least 1.25. For n = 3 at scale 1, (0.5, 0.5, 0.5) gives 0.75
    // and is kept, while (0.6, 0.6, 0.6) gives 1.08 and is drawn again.
    for (;;) {
        // Half the draws use components within 1, the others within 10, so both short and long
        // vectors appear; at scale 10 most draws clear 1.25 at once.
        const float scale = r.Uniform(0.0f, 1.0f) < 0.5f ? 1.0f : 10.0f;
        // Components past n stay zero, and callers read only the first n.
        std::array<float, 4> c{};
        double s = 0;
        for (std::size_t i = 0; i < n; ++i) {
            c[i] = r.Uniform(-scale, scale);
            s += static_cast<double>(c[i]) * c[i];
        }
        if ((s >= 0.01 && s <= 0.8) || s >= 1.25) return c;
    }
}
inline V3 NormalizableVec3(Random& r) {
    const auto c = AwayFromUnit(r, 3);
    return {c[0], c[1], c[2]};
}
inline V4 NormalizableVec4(Random& r) {
    const auto c = AwayFromUnit(r, 4);
    return {c[0], c[1], c[2], c[3]};
}
inline Q NormalizableQuaternion(Random& r) {
    const auto c = AwayFromUnit(r, 4);
    return {c[0], c[1], c[2], c[3]};
}
inline P NormalizablePlane(Random& r) {
    const auto c = AwayFromUnit(r, 3);
    // The distance term is drawn on its own; only the normal's length is kept away from 0 and 1.
    return {c[0], c[1], c[2], r.Uniform(-10.0f, 10.0f)};
}

// Off-diagonal elements within 0.5, diagonal 4 to 5 in magnitude: singular
// values 2.5 to 6.5, |det| at least 39.
inline M DominantMatrix(Random& r) {
    std::array<float, 16> e{};
    // Every element is drawn first, then indices 0, 5, 10 and 15, the diagonal of the 16 row-major
    // elements, are overwritten with a random sign times 4 to 5.
    for (std::size_t i = 0; i < 16; ++i) e[i] = r.Uniform(-0.5f, 0.5f);
    for (std::size_t i = 0; i < 4; ++i)
        e[i * 5] = (r.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f) * r.Uniform(4.0f, 5.0f);
    return mxtest::FromRows(e);
}

// Well conditioned, with w = x*m14 + y*m24 + z*m34 + m44 between 1 and 8 in
// magnitude for inputs within 10.
inline M CoordMatrix(Random& r) {
    // Starts from a well-conditioned matrix and replaces only the column that forms w.
    M m = r.WellConditionedMatrix();
    // With |x|, |y| and |z| up to 10, these three terms add at most 3 * 10 * 0.1 = 3 to w, so with
    // |m44| between 4 and 5, |w| stays between 4 - 3 = 1 and 5 + 3 = 8.
    m._14 = r.Uniform(-0.1f, 0.1f);
    m._24 = r.Uniform(-0.1f, 0.1f);
    m._34 = r.Uniform(-0.1f, 0.1f);
    m._44 = (r.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f) * r.Uniform(4.0f, 5.0f);
    return m;
}

// Sums in double so the length tests of the rejection loops below do not pick up float rounding.
inline double Length(const V3& v) {
    return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                     static_cast<double>(v.z) * v.z);
}
inline V3 Minus(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
inline V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
// Products summed in double and rounded once to float.
inline float Dot(const V3& a, const V3& b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z);
}
// Rejection loop: keeps only draws of length above 0.3 and at most 1, then divides in double, so
// the result has length 1 up to float rounding and no tiny vector is scaled up.
inline V3 UnitVec3(Random& r) {
    for (;;) {
        const V3 v = r.Vec3(-1.0f, 1.0f);
        const double n = Length(v);
        if (n > 0.3 && n <= 1.0) {
            return {static_cast<float>(v.x / n), static_cast<float>(v.y / n),
                    static_cast<float>(v.z / n)};
        }
    }
}

// Three points within 2 of the origin, pairwise at least 0.5 apart from the
// first, the sine of the angle at the first at least 0.25.
inline std::tuple<V3, V3, V3> NonCollinear(Random& r) {
    for (;;) {
        // e and f are the edges from the first point; |e x f| = |e||f| sin(angle), so the last
        // test is the sine bound of at least 0.25.
        const V3 a = r.Vec3(-2.0f, 2.0f), b = r.Vec3(-2.0f, 2.0f), c = r.Vec3(-2.0f, 2.0f);
        const V3 e = Minus(a, b), f = Minus(a, c);
        const double le = Length(e), lf = Length(f);
        if (le >= 0.5 && lf >= 0.5 && Length(Cross(e, f)) >= 0.25 * le * lf) return {a, b, c};
    }
}

// A unit-normal plane through a point within 2 of the origin, and a segment
// from a point within 2 of it, 1 to 2 long, at least 30 degrees off the plane.
inline std::tuple<P, V3, V3> CrossingLine(Random& r) {
    const V3 n = UnitVec3(r);
    // The point the plane is made to pass through.
    const V3 x = r.Vec3(-2.0f, 2.0f);
    V3 u;
    do {
        u = UnitVec3(r);
    } while (std::fabs(Dot(n, u)) < 0.5f);
    const V3 v1 = r.Vec3(-2.0f, 2.0f);
    const float len = r.Uniform(1.0f, 2.0f);
    // d = -n . x makes n . p + d zero at p = x; the segment runs len along u from v1.
    return {P{n.x, n.y, n.z, -Dot(n, x)}, v1, V3{v1.x + len * u.x, v1.y + len * u.y, v1.z + len * u.z}};
}

// Three vectors within 2, each at least 0.5 long, spanning a volume at least
// 0.3 of the product of their lengths.
inline std::tuple<V4, V4, V4> Spanning(Random& r) {
    // Length over all four components, in double.
    auto len = [](const V4& v) {
        return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                         static_cast<double>(v.z) * v.z + static_cast<double>(v.w) * v.w);
    };
    for (;;) {
        const V4 u = r.Vec4(-2.0f, 2.0f), v = r.Vec4(-2.0f, 2.0f), w = r.Vec4(-2.0f, 2.0f);
        V4 c;
        // The reference Vec4Cross result serves as the measure of the spanned volume; its length
        // must reach 0.3 of the product of the three lengths.
        mx::kReferenceRoutines.Vec4Cross(&c, &u, &v, &w);
        if (len(u) >= 0.5 && len(v) >= 0.5 && len(w) >= 0.5 && len(c) >= 0.3 * len(u) * len(v) * len(w))
            return {u, v, w};
    }
}

// A rotation matrix whose quaternion has component `axis` (x, y, z or w)
// clearly largest, so that every family takes the same branch of the
// diagonal choice: w clearly largest means a positive trace; otherwise w is
// kept small enough that the trace is clearly negative.
inline M RotationFavouring(Random& r, std::size_t axis) {
    for (;;) {
        const Q q = r.UnitQuaternion();
        const std::array<double, 4> sq{static_cast<double>(q.x) * q.x, static_cast<double>(q.y) * q.y,
                                       static_cast<double>(q.z) * q.z, static_cast<double>(q.w) * q.w};
        // For w, each other square must trail by 0.05, so w^2 is at least 0.2875 and the trace
        // 4w^2 - 1 of the 3 by 3 rotation at least 0.15; for x, y or z, w^2 at most 0.2 keeps that
        // trace at most -0.2, and the loop compares x, y and z only. Squares (0.6, 0.2, 0.1, 0.1)
        // pass for axis 0.
        bool clear = axis == 3 || sq[3] <= 0.2;
        for (std::size_t i = 0; i < (axis == 3 ? 4u : 3u); ++i)
            if (i != axis && !(sq[axis] >= sq[i] + 0.05)) clear = false;
        if (!clear) continue;
        M m;
        // The matrix comes from the reference routine, so every family is handed the same bits.
        mx::kReferenceRoutines.MatrixRotationQuaternion(&m, &q);
        return m;
    }
}


inline constexpr float kHalfPi = 1.57079637f;
inline constexpr float kPi = 3.14159274f;

// Hands `sink` each entry's domain, one entry after another:
//   sink.template Add<Entry>(generator of inputs from a Random&, edge inputs)
// where the edge inputs are ones on which every family agrees with the
// reference within its tolerance.
template <typename Sink>
void StateDomains(Sink& sink) {
    // Fixed edge matrices: the identity, all zeros, and one integer matrix given row by row.
    const M kI = Identity();
    const M kZero{};
    const M kSome = mxtest::FromRows({2, -1, 0, 3, 1, 4, -2, 0, 0, 1, 5, -1, 3, 0, 2, 1});

    // Each Add names the entry as template argument; the lambda returns one input tuple of the
    // entry, and the braced list holds its edge tuples in the same order.
    sink.template Add<Entry::Vec2Transform>([](Random& r) { return std::tuple{Vec2(r), r.WellConditionedMatrix()}; },
        {{V2{1, 0}, kI}, {V2{0, -1}, kI}, {V2{3, -2}, kZero}, {V2{0, 0}, kSome}});
    sink.template Add<Entry::Vec3Transform>([](Random& r) { return std::tuple{r.Vec3(), r.WellConditionedMatrix()}; },
        {{V3{1, 0, 0}, kI}, {V3{0, 0, -1}, kI}, {V3{3, -2, 1}, kZero}, {V3{1, 2, 3}, kSome}});
    sink.template Add<Entry::Vec4Transform>([](Random& r) { return std::tuple{r.Vec4(), r.WellConditionedMatrix()}; },
        {{V4{0, 1, 0, 0}, kI}, {V4{0, 0, 0, 1}, kSome}, {V4{3, -2, 1, 4}, kZero}});
    sink.template Add<Entry::MatrixMultiply>([](Random& r) { return std::tuple{r.WellConditionedMatrix(), r.WellConditionedMatrix()}; },
        {{kI, kI}, {kI, kSome}, {kSome, kI}, {kZero, kSome}, {kSome, kZero}});
    sink.template Add<Entry::MatrixMultiplyTranspose>([](Random& r) { return std::tuple{r.WellConditionedMatrix(), r.WellConditionedMatrix()}; },
        {{kI, kI}, {kI, kSome}, {kSome, kI}, {kZero, kSome}});
    sink.template Add<Entry::Vec2TransformNormal>([](Random& r) { return std::tuple{Vec2(r), r.WellConditionedMatrix()}; },
        {{V2{1, 0}, kI}, {V2{0, -1}, kSome}, {V2{3, -2}, kZero}});
    sink.template Add<Entry::Vec3TransformNormal>([](Random& r) { return std::tuple{r.Vec3(), r.WellConditionedMatrix()}; },
        {{V3{1, 0, 0}, kI}, {V3{0, -1, 0}, kSome}, {V3{3, -2, 1}, kZero}});
    // Edges include vectors of exact unit length, as (1, 0, 0), besides lengths 3, 2, 0.5 and the
    // square root of 3.
    sink.template Add<Entry::Vec3Normalize>([](Random& r) { return std::tuple{NormalizableVec3(r)}; },
                              {{V3{3, 0, 0}}, {V3{0, -2, 0}}, {V3{0, 0, 0.5f}}, {V3{1, 0, 0}},
                               {V3{0, -1, 0}}, {V3{1, 1, 1}}});
    sink.template Add<Entry::Vec4Normalize>([](Random& r) { return std::tuple{NormalizableVec4(r)}; },
                              {{V4{0, 0, 0, 2}}, {V4{-3, 0, 0, 0}}, {V4{0, 1, 0, 0}}, {V4{1, 1, 1, 1}}});
    // Diagonal matrices with last entry 2 and -4 give a w other than 1, one of them negative;
    // Translation(10, 20, 30) moves the point.
    sink.template Add<Entry::Vec2TransformCoord>([](Random& r) { return std::tuple{Vec2(r), CoordMatrix(r)}; },
        {{V2{1, 2}, kI}, {V2{1, 2}, Translation(10, 20, 30)}, {V2{1, 2}, Diagonal(1, 1, 1, 2)},
         {V2{0, 0}, Diagonal(1, 1, 1, -4)}});
    sink.template Add<Entry::Vec3TransformCoord>([](Random& r) { return std::tuple{r.Vec3(), CoordMatrix(r)}; },
        {{V3{1, 2, 3}, kI}, {V3{1, 2, 3}, Translation(10, 20, 30)}, {V3{1, 2, 3}, Diagonal(1, 1, 1, 2)},
         {V3{-1, 0, 0}, Diagonal(3, 3, 3, -4)}});
    // Seeded matrices come from DominantMatrix, so |det| is at least 39; the edges include the
    // zero matrix, whose determinant is 0.
    sink.template Add<Entry::MatrixfDeterminant>([](Random& r) { return std::tuple{DominantMatrix(r)}; },
                                   {{kI}, {kZero}, {Diagonal(2, 3, 4, 5)}, {kSome}});
    // Point and normal are drawn freely; the normal is not made unit length.
    sink.template Add<Entry::PlaneFromPointNormal>([](Random& r) { return std::tuple{r.Vec3(), r.Vec3()}; },
                                     {{V3{0, 0, 0}, V3{0, 1, 0}}, {V3{1, 2, 3}, V3{0, 0, 1}}});
    // Edges: the plane z = 0 through three points on the axes, and three points that all have y =
    // 1.
    sink.template Add<Entry::PlaneFromPoints>([](Random& r) { return NonCollinear(r); },
                                {{V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}}, {V3{0, 1, 0}, V3{0, 1, 1}, V3{1, 1, 0}}});
    // One 640 by 480 viewport shared by both entries; Vec3Unproject draws its window points within
    // 0 to 640, 0 to 480 and 0 to 1.
    const MXVIEWPORT viewport{0, 0, 640, 480, 0.0f, 1.0f};
    sink.template Add<Entry::Vec3Project>([viewport](Random& r) {
            return std::tuple{r.Vec3(-1.0f, 1.0f), viewport, r.WellConditionedMatrix(),
                              r.WellConditionedMatrix(), r.WellConditionedMatrix()};
        },
        {{V3{0.5f, -0.5f, 0.25f}, viewport, kI, kI, kI}});
    sink.template Add<Entry::Vec3Unproject>([viewport](Random& r) {
            return std::tuple{V3{r.Uniform(0, 640), r.Uniform(0, 480), r.Uniform(0, 1)}, viewport,
                              r.WellConditionedMatrix(), r.WellConditionedMatrix(), r.WellConditionedMatrix()};
        },
        {{V3{320, 240, 0.5f}, viewport, kI, kI, kI}});
    sink.template Add<Entry::Vec4Cross>([](Random& r) { return Spanning(r); },
                          {{V4{1, 0, 0, 0}, V4{0, 1, 0, 0}, V4{0, 0, 1, 0}},
                           {V4{0, 0, 0, 2}, V4{1, 0, 0, 0}, V4{0, 3, 0, 0}}});
    // Edges at t = 0, 1 and 0.5 share one set of four vectors.
    sink.template Add<Entry::Vec2Hermite>([](Random& r) { return std::tuple{Vec2(r), Vec2(r), Vec2(r), Vec2(r), r.Uniform(0, 1)}; },
        {{V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 0.0f},
         {V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 1.0f},
         {V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 0.5f}});
    // Edge inverses are exact in float: the diagonal's inverse has 0.5, 0.25, 2 and 0.125, and the
    // translation's inverse negates it.
    sink.template Add<Entry::MatrixInverse>([](Random& r) { return std::tuple{DominantMatrix(r)}; },
                              {{kI}, {Diagonal(2, 4, 0.5f, 8)}, {Translation(1, -2, 3)}});
    // Edges: the identity times a unit quaternion, x times y, and z times itself.
    sink.template Add<Entry::QuaternionMultiply>([](Random& r) { return std::tuple{r.UnitQuaternion(), r.UnitQuaternion()}; },
                                   {{Q{0, 0, 0, 1}, Q{0.6f, 0, 0.8f, 0}},
                                    {Q{1, 0, 0, 0}, Q{0, 1, 0, 0}},
                                    {Q{0, 0, 1, 0}, Q{0, 0, 1, 0}}});
    sink.template Add<Entry::QuaternionNormalize>([](Random& r) { return std::tuple{NormalizableQuaternion(r)}; },
                                    {{Q{0, 0, 0, 2}}, {Q{0, -3, 0, 0}}, {Q{0, 0, 0, 1}}, {Q{1, 1, 1, 1}}});
    sink.template Add<Entry::PlaneNormalize>([](Random& r) { return std::tuple{NormalizablePlane(r)}; },
                               {{P{0, 0, 2, 4}}, {P{3, 0, 0, -1}}, {P{0, 1, 0, 5}}});
    // First edge: the plane y - 1 = 0 and a segment from the origin to (0, 2, 0), which meets it
    // at (0, 1, 0); second: the plane z = 0 and a segment through it at (1, 1, 0).
    sink.template Add<Entry::PlaneIntersectLine>([](Random& r) { return CrossingLine(r); },
                                   {{P{0, 1, 0, -1}, V3{0, 0, 0}, V3{0, 2, 0}},
                                    {P{0, 0, 1, 0}, V3{1, 1, -1}, V3{1, 1, 1}}});
    sink.template Add<Entry::QuaternionToAxisAngle>([](Random& r) { return std::tuple{r.UnitQuaternion()}; },
                                      {{Q{0, 0, 0, 1}}, {Q{1, 0, 0, 0}}});
    // Edges: one matrix per branch, the identity (positive trace) and the
    // half turns about x, y and z.
    sink.template Add<Entry::QuaternionRotationMatrix>([](Random& r) {
            // Casting a draw below 3.999 yields an axis index from 0 to 3 (x, y, z or w), never 4.
            return std::tuple{RotationFavouring(r, static_cast<std::size_t>(r.Uniform(0.0f, 3.999f)))};
        },
        {{kI}, {Diagonal(1, -1, -1, 1)}, {Diagonal(-1, 1, -1, 1)}, {Diagonal(-1, -1, 1, 1)}});
    sink.template Add<Entry::QuaternionRotationYawPitchRoll>([](Random& r) { return std::tuple{r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi)}; },
        {{0.0f, 0.0f, 0.0f}, {kHalfPi, 0.0f, 0.0f}, {0.0f, -kHalfPi, 0.0f}, {0.0f, 0.0f, kHalfPi},
         {kPi, kHalfPi, -kHalfPi}});
    sink.template Add<Entry::MatrixTranslation>([](Random& r) { return std::tuple{r.Uniform(-100, 100), r.Uniform(-100, 100), r.Uniform(-100, 100)}; },
        {{0.0f, 0.0f, 0.0f}});
    sink.template Add<Entry::MatrixShadow>([](Random& r) { return std::tuple{r.Vec4(), NormalizablePlane(r)}; },
                             {{V4{0, 10, 0, 1}, P{0, 1, 0, 0}}, {V4{1, -1, 0.5f, 0}, P{0, 2, 0, -1}}});
    sink.template Add<Entry::MatrixReflect>([](Random& r) { return std::tuple{NormalizablePlane(r)}; },
                              {{P{0, 1, 0, 0}}, {P{0, 0, 2, -4}}});
    sink.template Add<Entry::QuaternionRotationAxis>([](Random& r) { return std::tuple{NormalizableVec3(r), r.Uniform(-kPi, kPi)}; },
                                       {{V3{0, 0, 1}, kHalfPi}, {V3{2, 0, 0}, 0.0f}});
    // Shared by the three axis rotations; seeded angles span two full turns either way.
    const std::vector<std::tuple<float>> angles{{0.0f}, {kHalfPi}, {-kHalfPi}, {kPi}};
    auto anyAngle = [](Random& r) { return std::tuple{r.Uniform(-2 * kPi, 2 * kPi)}; };
    sink.template Add<Entry::MatrixRotationX>(anyAngle, angles);
    sink.template Add<Entry::MatrixRotationY>(anyAngle, angles);
    sink.template Add<Entry::MatrixRotationZ>(anyAngle, angles);
    sink.template Add<Entry::MatrixScaling>([](Random& r) { return std::tuple{r.Uniform(-10, 10), r.Uniform(-10, 10), r.Uniform(-10, 10)}; },
        {{1.0f, 1.0f, 1.0f}});
    sink.template Add<Entry::PlaneTransform>([](Random& r) { return std::tuple{NormalizablePlane(r), r.WellConditionedMatrix()}; },
                               {{P{0, 1, 0, -1}, kI}});
    sink.template Add<Entry::QuaternionSlerp>([](Random& r) { return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.Uniform(0, 1)}; },
        // Perpendicular rotations at t = 1 are a degenerate input: the
        // families disagree on the sign there.
        {{Q{0, 0, 0, 1}, Q{0, 1, 0, 0}, 0.0f}, {Q{0.6f, 0, 0.8f, 0}, Q{0.6f, 0, 0.8f, 0}, 0.5f}});
    sink.template Add<Entry::QuaternionBaryCentric>([](Random& r) {
            // f at most 0.6 and g at most 0.4, so f + g never exceeds 1.
            return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(), r.Uniform(0, 0.6f),
                              r.Uniform(0, 0.4f)};
        },
        {{Q{0, 0, 0, 1}, Q{0, 1, 0, 0}, Q{1, 0, 0, 0}, 0.0f, 0.0f}});
    sink.template Add<Entry::MatrixTranspose>([](Random& r) { return std::tuple{r.AnyMatrix()}; }, {{kI}, {kSome}});
    sink.template Add<Entry::MatrixRotationQuaternion>([](Random& r) { return std::tuple{r.UnitQuaternion()}; },
                                         {{Q{0, 0, 0, 1}}, {Q{1, 0, 0, 0}}});
    sink.template Add<Entry::MatrixTransformation>([](Random& r) {
            // Scaling components between 0.5 and 2, away from zero.
            return std::tuple{r.Vec3(-2, 2), r.UnitQuaternion(), r.Vec3(0.5f, 2), r.Vec3(-2, 2),
                              r.UnitQuaternion(), r.Vec3()};
        },
        {{V3{0, 0, 0}, Q{0, 0, 0, 1}, V3{1, 1, 1}, V3{0, 0, 0}, Q{0, 0, 0, 1}, V3{0, 0, 0}}});
    sink.template Add<Entry::MatrixRotationYawPitchRoll>([](Random& r) { return std::tuple{r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi)}; },
        {{0.0f, 0.0f, 0.0f}});
    // Scale factor between 0.5 and 2.
    sink.template Add<Entry::MatrixAffineTransformation>([](Random& r) { return std::tuple{r.Uniform(0.5f, 2), r.Vec3(-2, 2), r.UnitQuaternion(), r.Vec3()}; },
        {{1.0f, V3{0, 0, 0}, Q{0, 0, 0, 1}, V3{0, 0, 0}}});
    sink.template Add<Entry::MatrixRotationAxis>([](Random& r) { return std::tuple{NormalizableVec3(r), r.Uniform(-kPi, kPi)}; },
                                   {{V3{0, 0, 1}, kHalfPi}});
    sink.template Add<Entry::QuaternionSquad>([](Random& r) {
            return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(),
                              r.Uniform(0, 1)};
        },
        {{Q{0, 0, 0, 1}, Q{0, 0, 0, 1}, Q{0, 1, 0, 0}, Q{0, 1, 0, 0}, 0.0f}});
    // Seeded and edge quaternions include lengths other than 1, as (0, 0, 0, 2) and (1, -1, 1,
    // -1), both of length 2.
    sink.template Add<Entry::QuaternionInverse>([](Random& r) { return std::tuple{NormalizableQuaternion(r)}; },
                                  {{Q{0, 0, 0, 1}}, {Q{0, 0, 0, 2}}, {Q{1, -1, 1, -1}}});
    sink.template Add<Entry::QuaternionSquadSetup>([](Random& r) {
            return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion()};
        },
        {{Q{0, 0, 0, 1}, Q{0, 0, 0, 1}, Q{0, 0, 0, 1}, Q{0, 0, 0, 1}}});
    // Same rejection as the longer vectors, over two components.
    sink.template Add<Entry::Vec2Normalize>([](Random& r) { const auto c = AwayFromUnit(r, 2); return std::tuple{V2{c[0], c[1]}}; },
        {{V2{3, 0}}, {V2{0, -1}}});
    sink.template Add<Entry::Vec2CatmullRom>([](Random& r) { return std::tuple{Vec2(r), Vec2(r), Vec2(r), Vec2(r), r.Uniform(0, 1)}; },
        {{V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 0.0f}, {V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 1.0f}});
    // Weights from -0.5 to 1.5 reach outside the triangle as well as inside.
    sink.template Add<Entry::Vec2BaryCentric>([](Random& r) { return std::tuple{Vec2(r), Vec2(r), Vec2(r), r.Uniform(-0.5f, 1.5f), r.Uniform(-0.5f, 1.5f)}; },
        {{V2{1, 2}, V2{3, -4}, V2{-5, 6}, 0.0f, 0.0f}, {V2{1, 2}, V2{3, -4}, V2{-5, 6}, 1.0f, 0.0f},
         {V2{1, 2}, V2{3, -4}, V2{-5, 6}, 0.0f, 1.0f}});
    sink.template Add<Entry::Vec3Hermite>([](Random& r) { return std::tuple{r.Vec3(), r.Vec3(), r.Vec3(), r.Vec3(), r.Uniform(0, 1)}; },
        {{V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 0.0f},
         {V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 1.0f}});
    sink.template Add<Entry::Vec3CatmullRom>([](Random& r) { return std::tuple{r.Vec3(), r.Vec3(), r.Vec3(), r.Vec3(), r.Uniform(0, 1)}; },
        {{V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 0.0f},
         {V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 1.0f}});
    sink.template Add<Entry::Vec3BaryCentric>([](Random& r) { return std::tuple{r.Vec3(), r.Vec3(), r.Vec3(), r.Uniform(-0.5f, 1.5f), r.Uniform(-0.5f, 1.5f)}; },
        {{V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, 0.0f, 0.0f}, {V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, 0.0f, 1.0f}});
    sink.template Add<Entry::Vec4Hermite>([](Random& r) { return std::tuple{r.Vec4(), r.Vec4(), r.Vec4(), r.Vec4(), r.Uniform(0, 1)}; },
        {{V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 0.0f},
         {V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 1.0f}});
    sink.template Add<Entry::Vec4CatmullRom>([](Random& r) { return std::tuple{r.Vec4(), r.Vec4(), r.Vec4(), r.Vec4(), r.Uniform(0, 1)}; },
        {{V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 0.0f},
         {V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 1.0f}});
    sink.template Add<Entry::Vec4BaryCentric>([](Random& r) { return std::tuple{r.Vec4(), r.Vec4(), r.Vec4(), r.Uniform(-0.5f, 1.5f), r.Uniform(-0.5f, 1.5f)}; },
        {{V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, 0.0f, 0.0f}});
    sink.template Add<Entry::QuaternionLn>([](Random& r) { return std::tuple{r.UnitQuaternion()}; }, {{Q{0, 0, 0, 1}}});
    // Pure quaternions: w is 0 and each vector component within 1; the edge is the zero
    // quaternion.
    sink.template Add<Entry::QuaternionExp>([](Random& r) { return std::tuple{Q{r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1), 0}}; },
                              {{Q{0, 0, 0, 0}}});
}

}  // namespace mxtest::family
