// Every family's routine of every entry against the reference routine of that
// entry, on seeded inputs of the function's own domain and on edge inputs
// where all families agree; then in place and off 16-byte alignment, where a
// routine must give bit for bit what it gives with separate, aligned objects.
//
// A new family needs no code here: only its tolerances (kTolerances).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "family_harness.h"
#include "seeded_inputs.h"
#include "test_support.h"

namespace {

using namespace mxtest::family;
using mx::Entry;
using mxtest::Random;
using V2 = MXVECTOR2;
using V3 = MXVECTOR3;
using V4 = MXVECTOR4;
using Q = MXQUATERNION;
using P = MXPLANE;
using M = MXMATRIX;

constexpr std::size_t kRandomCases = 300;
// In place and alignment compare bit patterns; a few dozen inputs exercise
// every path (aligned or not, aliased or not) as well as hundreds would.
constexpr std::size_t kExactCases = 32;
constexpr int kMaxReports = 5;

// ---- Tolerances: one block per family, one line per routine -----------------

constexpr Tolerance kExact{};

// x87: sums carried in extended precision and rounded once when stored, as the
// reference rounds its double sums once: at most 1 ulp apart. The bound of the
// largest element covers an element cancelled far below the others, where the
// double sum's own error (a few 2^-53 of its terms) can exceed half its ulp.
constexpr Tolerance kExtendedSums{.ulps = 1, .ofOutput = 0x1p-40};
// Table estimate of 1/sqrt(s) with relative error below 1.5e-6, not refined;
// plus the roundings of s, of the products and of the reference.
constexpr Tolerance kTableRsqrt{.relative = 1.7e-6};

// Single-precision sums of up to four products, each step rounded: at most
// 5*2^-24 of the sum of |terms|. The matrices have condition below 8, so that
// sum is below 16 times the largest output element: 80*2^-24 < 2^-17.
constexpr Tolerance kSingleSums{.ofOutput = 0x1p-17};
// One refined RSQRTSS: Newton from 1.5*2^-12 leaves about 3.4*2^-24, its own
// roundings a few more, the squared length and the product one each: < 2^-20.
constexpr Tolerance kRefinedRsqrt{.relative = 0x1p-20};
// The numerators as kSingleSums, times one refined RCPSS (about 2^-22); w is
// at least 1 and its terms at most 9, so w is good to 36*2^-24.
constexpr Tolerance kRefinedRcpCoord{.ofOutput = 0x1p-15};
// Cofactors in single precision: the error is at most about 10*2^-24 of the
// permanent of |M|, which for the diagonally dominant matrices used (|det| >=
// 39, permanent <= 670) is below 2^-16 of |det|; the inverse also carries
// r1(det), 2^-22, and its elements are at least 1/6.5 of the largest.
constexpr Tolerance kCofactors{.ofOutput = 0x1p-15};
// Unit-length product factors: each component a sum of four products whose
// |terms| add up to at most 1, rounded in single precision.
constexpr Tolerance kQuaternionProduct{.ofInputs = 0x1p-20};
// Cross products of differences rounded in single precision, with the points
// at most 2 from the origin and the sine of the angle at least 0.25, then
// normalised with one refined RSQRTSS; d adds |V1| times the normal's error.
constexpr Tolerance kPlaneFromPoints{.ofOutput = 0x1p-15};
// Minors and cofactors in single precision, the three vectors spanning a
// volume at least 0.3 of the product of their lengths.
constexpr Tolerance kCross4{.ofOutput = 0x1p-16};
// Curve weights as single-precision polynomials (terms up to 3, so about
// 24*2^-24 each) and four weighted inputs summed: about 100*2^-24 of the
// largest input.
constexpr Tolerance kCurveWeights{.ofInputs = 0x1p-16};
// (V1 + f*(V2 - V1)) + g*(V3 - V1) with |f|, |g| <= 1.5: about 20*2^-24 of the
// largest input.
constexpr Tolerance kBaryCentric{.ofInputs = 0x1p-17};
// Dot products of unit normal and points within 2 of the origin, |den| >= 0.5
// and a segment 1 to 2 long: t is good to about 200*2^-24 and the point to
// about 420*2^-24 absolute.
constexpr Tolerance kIntersect{.absolute = 0x1p-14};
// True square root and division in single precision, as the reference's
// steps in another order: a few roundings of components at most 1.
constexpr Tolerance kMatrixToQuaternion{.ofOutput = 0x1p-20};
// Polynomial sine and cosine, about 1e-7 absolute each; six of them in the
// products of two triples per component, plus their roundings: < 2^-19.
constexpr Tolerance kSinCosQuaternion{.absolute = 0x1p-19};
// Polynomial sine and cosine laid straight into the matrix: about 1e-7 each,
// the reference's own rounding 6e-8.
constexpr Tolerance kSinCosMatrix{.absolute = 0x1p-21};
// The plane normalised with one refined RSQRTSS (2^-20), then products and a
// four-term dot product in single precision.
constexpr Tolerance kNormalisedPlaneProducts{.ofOutput = 0x1p-17};
// (-x, -y, -z, w) times one refined RCPSS of the squared norm.
constexpr Tolerance kRefinedRcp{.relative = 0x1p-20};

// The 3DNow! logarithm's factor k = theta/sin(theta) scales each component.
// theta from the polynomial arccosine (within 3.5e-7) and the reference's
// float theta (1.2e-7) differ by up to 4.7e-7, magnified in k by 1/theta +
// |w|/sin(theta), at most 2.6 for |w| up to 0.912 as in the seeded unit
// quaternions: 1.2e-6. The polynomial sine's 3.7e-7 over sin(theta) >= 0.41
// adds 9e-7, r1 and the products 2e-7. Relative: 2.3e-6 < 2^-18.
constexpr Tolerance kPolynomialLn{.relative = 0x1p-18};
// The other 3DNow! quaternion routines on the polynomials, unit quaternions,
// u = 2^-24. Slerp: the sine errs by up to 3.7e-7 only for arguments near
// pi/4, so with theta <= pi/2 the two weights (sines times 1/sin(theta))
// err by 7.4e-7 together; theta from the arctangent (1.8e-7, the
// reference's rounding 0.6e-7) moves them by 2.4e-7; 1 - c^2 in single
// precision cancels between theta and 1/sin(theta); roundings 5u: 1.3e-6.
// The axis angle is 2*arccos w: twice 3.5e-7 and the reference's 2.4e-7,
// 1.2e-6. The exponential: sine and cosine 3.7e-7, theta's 3u of up to
// sqrt(3) 3e-7, roundings 4u: 9e-7. Squad control points: logarithms of
// w >= 0 (1.2e-6; a quarter of two of them, 6e-7), the exponential's 9e-7
// and a product's 4u: 1.7e-6. All below 2^-19.
constexpr Tolerance kPolynomialQuaternion{.absolute = 0x1p-19};
// A slerp of two slerps (squad, barycentric): the outer weights, summing to
// at most sqrt(2), carry the inner results' 1.3e-6, and the outer slerp adds
// its own: 3.1e-6 < 2^-18.
constexpr Tolerance kPolynomialSlerpOfSlerps{.absolute = 0x1p-18};

// The 3DNow! sine-cosine polynomial: its sine stops at r^7/7!, which at
// |r| = pi/4 leaves r^9/9! = 3.1e-7; with its roundings it is within
// eps = 3.9e-7 of sin and cos up to |angle| = 4*pi, and over every float
// angle up to 2*pi within 3.6e-7 of the reference's float sine and cosine.
constexpr Tolerance kPolynomialSinCos{.absolute = 0x1p-21};
// Quaternions from that (cos, sin) of half angles, u = 2^-24: a yaw-pitch-
// roll component, a sum of two triple products, moves at most 3*eps for an
// error eps in each factor; its products and sum add 3u, the reference's
// float sines and cosines (within 1.12u) 3.4u and its rounding 0.5u:
// 1.6e-6. About an axis: eps, both normalisations (4u and 3.5u) and the
// products, 1.1e-6. Both below 2^-19.
constexpr Tolerance kPolynomialSinCosQuaternion{.absolute = 0x1p-19};
// Matrices from that (cos, sin), u = 2^-24. Yaw, pitch and roll: products
// of up to three factors move at most 3.5*eps, plus 3u of roundings; the
// reference goes through its rounded quaternion (3.9u per component), which
// 1 - 2y^2 - 2z^2 magnifies up to 4*sqrt(2) times: 1.5e-6 + 1.4e-6. About an
// axis: (t*x)*x with t up to 2 takes both normalisations' relative errors
// (4u + 3.5u) four times, eps once, its own roundings 7u: 2.7e-6. Both
// below 2^-18.
constexpr Tolerance kPolynomialSinCosMatrix{.absolute = 0x1p-18};
// The composite transforms, a row at a time, u = 2^-24: a row times a
// rotation matrix adds at most 3*sqrt(3)u of the row's length for the
// products and 8.5u (the matrix's own error, Frobenius) for the matrix;
// the scaling (at most 2 here) doubles what came before. With every input
// element at most a, the translation row grows to 10.4a and gathers at
// most 225u*a, the reference's own roundings about a fifth as much; the
// linear part 90u <= 180u*a, the scaling being at least 0.5. Below
// 2^-15 of the largest input element.
constexpr Tolerance kComposedTransform{.ofInputs = 0x1p-15};

// Projection, u = 2^-24: the product of three matrices in single precision
// errs by at most 6u of |W||V||P| per element, the point through it by 4u
// more of its terms, r1(w) and the product 3u; the reference rounds about
// once per step. The division by w magnifies these by (terms of h)/|w|, and
// the seeded matrices (condition up to 8 each, w not kept from 0) let that
// reach about 60: the first-order bound over the seeded cases is 2^-14.8 of
// the largest output element.
constexpr Tolerance kProjection{.ofOutput = 0x1p-14};
// Unprojection: the same product, inverted by cofactors (5u of the
// permanents of the minors, the determinant 3u more, r1 2u), its own error
// carried through the inverse as |N|·dM·|N|; the viewport undone with r1
// (3u), then as above. First-order bound over the seeded cases: 2^-13.6.
constexpr Tolerance kUnprojection{.ofOutput = 0x1p-13};

// The 3DNow! families: single-precision pairs, refined PFRCP and PFRSQRT
// estimates, polynomial sine, cosine, arccosine and arctangent. The model
// and the instructions share these bounds (the emulator's estimates are
// exact, so they sit well inside them).
const std::vector<std::pair<Entry, Tolerance>>& Amd3DNowTolerances() {
    static const std::vector<std::pair<Entry, Tolerance>> entries{
        // Transforms and matrices.
        {Entry::Vec2Transform, kSingleSums},
        {Entry::Vec3Transform, kSingleSums},
        {Entry::Vec4Transform, kSingleSums},
        {Entry::MatrixMultiply, kSingleSums},
        {Entry::MatrixMultiplyTranspose, kSingleSums},
        {Entry::Vec2TransformNormal, kSingleSums},
        {Entry::Vec3TransformNormal, kSingleSums},
        {Entry::Vec2TransformCoord, kRefinedRcpCoord},
        {Entry::Vec3TransformCoord, kRefinedRcpCoord},
        {Entry::MatrixfDeterminant, kCofactors},
        {Entry::MatrixInverse, kCofactors},
        {Entry::MatrixTranspose, kExact},
        {Entry::MatrixTranslation, kExact},
        {Entry::MatrixScaling, kExact},
        {Entry::Vec3Project, kProjection},
        {Entry::Vec3Unproject, kUnprojection},
        // Normalisation, planes, cross product and curves.
        {Entry::Vec2Normalize, kRefinedRsqrt},
        {Entry::Vec3Normalize, kRefinedRsqrt},
        {Entry::Vec4Normalize, kRefinedRsqrt},
        {Entry::QuaternionNormalize, kRefinedRsqrt},
        {Entry::PlaneNormalize, kRefinedRsqrt},
        {Entry::PlaneFromPointNormal, kSingleSums},
        {Entry::PlaneFromPoints, kPlaneFromPoints},
        {Entry::PlaneIntersectLine, kIntersect},
        {Entry::PlaneTransform, kSingleSums},
        {Entry::MatrixShadow, kNormalisedPlaneProducts},
        {Entry::MatrixReflect, kNormalisedPlaneProducts},
        {Entry::Vec4Cross, kCross4},
        {Entry::Vec2Hermite, kCurveWeights},
        {Entry::Vec3Hermite, kCurveWeights},
        {Entry::Vec4Hermite, kCurveWeights},
        {Entry::Vec2CatmullRom, kCurveWeights},
        {Entry::Vec3CatmullRom, kCurveWeights},
        {Entry::Vec4CatmullRom, kCurveWeights},
        {Entry::Vec2BaryCentric, kBaryCentric},
        {Entry::Vec3BaryCentric, kBaryCentric},
        {Entry::Vec4BaryCentric, kBaryCentric},
        // Rotations and compositions.
        {Entry::MatrixRotationX, kPolynomialSinCos},
        {Entry::MatrixRotationY, kPolynomialSinCos},
        {Entry::MatrixRotationZ, kPolynomialSinCos},
        {Entry::MatrixRotationYawPitchRoll, kPolynomialSinCosMatrix},
        {Entry::MatrixRotationAxis, kPolynomialSinCosMatrix},
        {Entry::QuaternionRotationAxis, kPolynomialSinCosQuaternion},
        {Entry::QuaternionRotationYawPitchRoll, kPolynomialSinCosQuaternion},
        {Entry::MatrixRotationQuaternion, kQuaternionProduct},
        {Entry::MatrixTransformation, kComposedTransform},
        {Entry::MatrixAffineTransformation, kComposedTransform},
        // Quaternions.
        {Entry::QuaternionMultiply, kQuaternionProduct},
        {Entry::QuaternionInverse, kRefinedRcp},
        {Entry::QuaternionToAxisAngle, kPolynomialQuaternion},
        {Entry::QuaternionSlerp, kPolynomialQuaternion},
        {Entry::QuaternionSquad, kPolynomialSlerpOfSlerps},
        {Entry::QuaternionBaryCentric, kPolynomialSlerpOfSlerps},
        {Entry::QuaternionLn, kPolynomialLn},
        {Entry::QuaternionExp, kPolynomialQuaternion},
        {Entry::QuaternionSquadSetup, kPolynomialQuaternion},
        {Entry::QuaternionRotationMatrix, kMatrixToQuaternion},
    };
    return entries;
}

struct FamilyTolerances {
    std::string_view family;
    std::optional<Tolerance> everyEntry;
    std::vector<std::pair<Entry, Tolerance>> entries;
};

const std::vector<FamilyTolerances>& Tolerances() {
    static const std::vector<FamilyTolerances> table{
        {"reference", kExact, {}},
        {"x86",
         {},
         {
             {Entry::Vec2Transform, kExtendedSums},
             {Entry::Vec3Transform, kExtendedSums},
             {Entry::Vec4Transform, kExtendedSums},
             {Entry::MatrixMultiply, kExtendedSums},
             {Entry::MatrixMultiplyTranspose, kExtendedSums},
             {Entry::Vec2TransformNormal, kExtendedSums},
             {Entry::Vec3TransformNormal, kExtendedSums},
             {Entry::Vec3Normalize, kTableRsqrt},
         }},
        {"SSE",
         {},
         {
             {Entry::Vec2Transform, kSingleSums},
             {Entry::Vec3Transform, kSingleSums},
             {Entry::Vec4Transform, kSingleSums},
             {Entry::MatrixMultiply, kSingleSums},
             {Entry::MatrixMultiplyTranspose, kSingleSums},
             {Entry::Vec2TransformNormal, kSingleSums},
             {Entry::Vec3TransformNormal, kSingleSums},
             {Entry::Vec3Normalize, kRefinedRsqrt},
             {Entry::Vec4Normalize, kRefinedRsqrt},
             {Entry::Vec2TransformCoord, kRefinedRcpCoord},
             {Entry::Vec3TransformCoord, kRefinedRcpCoord},
             {Entry::MatrixfDeterminant, kCofactors},
             {Entry::PlaneFromPoints, kPlaneFromPoints},
             {Entry::Vec4Cross, kCross4},
             {Entry::Vec2Hermite, kCurveWeights},
             {Entry::MatrixInverse, kCofactors},
             {Entry::QuaternionMultiply, kQuaternionProduct},
             {Entry::QuaternionNormalize, kRefinedRsqrt},
             {Entry::PlaneNormalize, kRefinedRsqrt},
             {Entry::PlaneIntersectLine, kIntersect},
             {Entry::QuaternionRotationMatrix, kMatrixToQuaternion},
             {Entry::QuaternionRotationYawPitchRoll, kSinCosQuaternion},
             {Entry::MatrixShadow, kNormalisedPlaneProducts},
             {Entry::MatrixReflect, kNormalisedPlaneProducts},
             {Entry::QuaternionInverse, kRefinedRcp},
             {Entry::Vec2CatmullRom, kCurveWeights},
             {Entry::Vec2BaryCentric, kBaryCentric},
             {Entry::Vec3Hermite, kCurveWeights},
             {Entry::Vec3CatmullRom, kCurveWeights},
             {Entry::Vec3BaryCentric, kBaryCentric},
             {Entry::Vec4Hermite, kCurveWeights},
             {Entry::Vec4CatmullRom, kCurveWeights},
             {Entry::Vec4BaryCentric, kBaryCentric},
         }},
        {"SSE2",
         {},
         {
             {Entry::Vec3Normalize, kRefinedRsqrt},
             {Entry::PlaneFromPoints, kPlaneFromPoints},
             {Entry::Vec4Cross, kCross4},
             {Entry::PlaneNormalize, kRefinedRsqrt},
             {Entry::QuaternionRotationMatrix, kMatrixToQuaternion},
             {Entry::QuaternionRotationYawPitchRoll, kSinCosQuaternion},
             {Entry::MatrixShadow, kNormalisedPlaneProducts},
             {Entry::MatrixReflect, kNormalisedPlaneProducts},
             {Entry::MatrixRotationX, kSinCosMatrix},
             {Entry::MatrixRotationY, kSinCosMatrix},
         }},
        {"3DNow! model", {}, Amd3DNowTolerances()},
        {"extended 3DNow! model", {}, Amd3DNowTolerances()},
        {"3DNow!", {}, Amd3DNowTolerances()},
        {"extended 3DNow!", {}, Amd3DNowTolerances()},
    };
    return table;
}

std::optional<Tolerance> ToleranceFor(std::string_view family, Entry entry) {
    for (const auto& f : Tolerances()) {
        if (f.family != family) continue;
        for (const auto& [e, t] : f.entries)
            if (e == entry) return t;
        return f.everyEntry;
    }
    return std::nullopt;
}

// ---- Input domains -----------------------------------------------------------

MXMATRIX Identity() {
    return mxtest::Identity();
}

V2 Vec2(Random& r, float lo = -10.0f, float hi = 10.0f) {
    return {r.Uniform(lo, hi), r.Uniform(lo, hi)};
}

// Squared length well away from 0 and from 1: neither family's zero test nor
// any unit-length shortcut (2^-23 in the reference, 1e-5 in x86) applies.
std::array<float, 4> AwayFromUnit(Random& r, std::size_t n) {
    for (;;) {
        const float scale = r.Uniform(0.0f, 1.0f) < 0.5f ? 1.0f : 10.0f;
        std::array<float, 4> c{};
        double s = 0;
        for (std::size_t i = 0; i < n; ++i) {
            c[i] = r.Uniform(-scale, scale);
            s += static_cast<double>(c[i]) * c[i];
        }
        if ((s >= 0.01 && s <= 0.8) || s >= 1.25) return c;
    }
}
V3 NormalizableVec3(Random& r) {
    const auto c = AwayFromUnit(r, 3);
    return {c[0], c[1], c[2]};
}
V4 NormalizableVec4(Random& r) {
    const auto c = AwayFromUnit(r, 4);
    return {c[0], c[1], c[2], c[3]};
}
Q NormalizableQuaternion(Random& r) {
    const auto c = AwayFromUnit(r, 4);
    return {c[0], c[1], c[2], c[3]};
}
P NormalizablePlane(Random& r) {
    const auto c = AwayFromUnit(r, 3);
    return {c[0], c[1], c[2], r.Uniform(-10.0f, 10.0f)};
}

// Off-diagonal elements within 0.5, diagonal 4 to 5 in magnitude: singular
// values 2.5 to 6.5, |det| at least 39.
M DominantMatrix(Random& r) {
    std::array<float, 16> e{};
    for (std::size_t i = 0; i < 16; ++i) e[i] = r.Uniform(-0.5f, 0.5f);
    for (std::size_t i = 0; i < 4; ++i)
        e[i * 5] = (r.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f) * r.Uniform(4.0f, 5.0f);
    return mxtest::FromRows(e);
}

// Well conditioned, with w = x*m14 + y*m24 + z*m34 + m44 between 1 and 8 in
// magnitude for inputs within 10.
M CoordMatrix(Random& r) {
    M m = r.WellConditionedMatrix();
    m._14 = r.Uniform(-0.1f, 0.1f);
    m._24 = r.Uniform(-0.1f, 0.1f);
    m._34 = r.Uniform(-0.1f, 0.1f);
    m._44 = (r.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f) * r.Uniform(4.0f, 5.0f);
    return m;
}

double Length(const V3& v) {
    return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                     static_cast<double>(v.z) * v.z);
}
V3 Minus(const V3& a, const V3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
V3 Cross(const V3& a, const V3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float Dot(const V3& a, const V3& b) {
    return static_cast<float>(static_cast<double>(a.x) * b.x + static_cast<double>(a.y) * b.y +
                              static_cast<double>(a.z) * b.z);
}
V3 UnitVec3(Random& r) {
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
std::tuple<V3, V3, V3> NonCollinear(Random& r) {
    for (;;) {
        const V3 a = r.Vec3(-2.0f, 2.0f), b = r.Vec3(-2.0f, 2.0f), c = r.Vec3(-2.0f, 2.0f);
        const V3 e = Minus(a, b), f = Minus(a, c);
        const double le = Length(e), lf = Length(f);
        if (le >= 0.5 && lf >= 0.5 && Length(Cross(e, f)) >= 0.25 * le * lf) return {a, b, c};
    }
}

// A unit-normal plane through a point within 2 of the origin, and a segment
// from a point within 2 of it, 1 to 2 long, at least 30 degrees off the plane.
std::tuple<P, V3, V3> CrossingLine(Random& r) {
    const V3 n = UnitVec3(r);
    const V3 x = r.Vec3(-2.0f, 2.0f);
    V3 u;
    do {
        u = UnitVec3(r);
    } while (std::fabs(Dot(n, u)) < 0.5f);
    const V3 v1 = r.Vec3(-2.0f, 2.0f);
    const float len = r.Uniform(1.0f, 2.0f);
    return {P{n.x, n.y, n.z, -Dot(n, x)}, v1, V3{v1.x + len * u.x, v1.y + len * u.y, v1.z + len * u.z}};
}

// Three vectors within 2, each at least 0.5 long, spanning a volume at least
// 0.3 of the product of their lengths.
std::tuple<V4, V4, V4> Spanning(Random& r) {
    auto len = [](const V4& v) {
        return std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                         static_cast<double>(v.z) * v.z + static_cast<double>(v.w) * v.w);
    };
    for (;;) {
        const V4 u = r.Vec4(-2.0f, 2.0f), v = r.Vec4(-2.0f, 2.0f), w = r.Vec4(-2.0f, 2.0f);
        V4 c;
        mx::kReferenceRoutines.Vec4Cross(&c, &u, &v, &w);
        if (len(u) >= 0.5 && len(v) >= 0.5 && len(w) >= 0.5 && len(c) >= 0.3 * len(u) * len(v) * len(w))
            return {u, v, w};
    }
}

// A rotation matrix whose quaternion has component `axis` (x, y, z or w)
// clearly largest, so that every family takes the same branch of the
// diagonal choice: w clearly largest means a positive trace; otherwise w is
// kept small enough that the trace is clearly negative.
M RotationFavouring(Random& r, std::size_t axis) {
    for (;;) {
        const Q q = r.UnitQuaternion();
        const std::array<double, 4> sq{static_cast<double>(q.x) * q.x, static_cast<double>(q.y) * q.y,
                                       static_cast<double>(q.z) * q.z, static_cast<double>(q.w) * q.w};
        bool clear = axis == 3 || sq[3] <= 0.2;
        for (std::size_t i = 0; i < (axis == 3 ? 4u : 3u); ++i)
            if (i != axis && !(sq[axis] >= sq[i] + 0.05)) clear = false;
        if (!clear) continue;
        M m;
        mx::kReferenceRoutines.MatrixRotationQuaternion(&m, &q);
        return m;
    }
}


constexpr float kHalfPi = 1.57079637f;
constexpr float kPi = 3.14159274f;

// ---- One entry's cases, with the checks ------------------------------------------

class EntryCases {
  public:
    virtual ~EntryCases() = default;
    virtual Entry Id() const = 0;
    virtual void AgreesWithReference(const mx::RoutineTable& family, const Tolerance& t) const = 0;
    virtual void InPlace(const mx::RoutineTable& family) const = 0;
    virtual void OffAlignment(const mx::RoutineTable& family) const = 0;
};

template <Entry E>
class Cases final : public EntryCases {
    using S = SignatureOf<E>;
    using Args = typename S::Args;
    using Inputs = InputsOf<E>;
    static constexpr auto kMember = EntryInfo<E>::kMember;

  public:
    Cases(const std::function<Inputs(Random&)>& generate, const std::vector<Inputs>& edges) {
        for (const Inputs& in : edges) cases_.push_back(S::Expand(in));
        Random r(0x5EED0000u + static_cast<std::uint32_t>(E));
        for (std::size_t i = 0; i < kRandomCases; ++i) cases_.push_back(S::Expand(generate(r)));

        // Each output with each input of its type, and with all of them at once.
        S::ForEachParam([&](auto oc) {
            constexpr std::size_t O = decltype(oc)::value;
            if constexpr (S::template IsOutput<O>()) {
                std::vector<std::size_t> same;
                S::ForEachParam([&](auto ic) {
                    constexpr std::size_t I = decltype(ic)::value;
                    if constexpr (S::template IsPointer<I>() && !S::template IsOutput<I>() &&
                                  std::is_same_v<std::tuple_element_t<O, Args>,
                                                 std::tuple_element_t<I, Args>>) {
                        same.push_back(I);
                    }
                });
                for (std::size_t i : same) aliasGroups_.push_back({O, i});
                if (same.size() > 1) {
                    std::vector<std::size_t> all{O};
                    all.insert(all.end(), same.begin(), same.end());
                    aliasGroups_.push_back(all);
                }
            }
        });
    }

    Entry Id() const override {
        return E;
    }

    void AgreesWithReference(const mx::RoutineTable& family, const Tolerance& t) const override {
        int reports = 0;
        for (std::size_t c = 0; c < cases_.size() && reports < kMaxReports; ++c) {
            const Outcome ref = S::Run(mx::kReferenceRoutines.*kMember, cases_[c], Separate());
            const Outcome got = S::Run(family.*kMember, cases_[c], Separate());
            const auto ok = Agrees(got, ref, t);
            if (!ok) {
                ++reports;
                ADD_FAILURE() << "case " << c << ", inputs " << ShowInputs(got) << ": " << ok.message();
            }
        }
    }

    void InPlace(const mx::RoutineTable& family) const override {
        int reports = 0;
        for (const auto& group : aliasGroups_) {
            for (std::size_t c = 0; c < kExactCases && c < cases_.size() && reports < kMaxReports; ++c) {
                Args args = cases_[c];
                for (std::size_t k = 1; k < group.size(); ++k) CopyValue(args, group[1], group[k]);
                CopyValue(args, group[1], group[0]);
                Placement shared = Separate();
                for (std::size_t p : group) shared.slot[p] = group[0];
                const Outcome apart = S::Run(family.*kMember, args, Separate());
                const Outcome aliased = S::Run(family.*kMember, args, shared);
                const auto ok = BitIdentical(aliased, apart);
                if (!ok) {
                    ++reports;
                    ADD_FAILURE() << "parameters " << ShowGroup(group) << " as one object, case " << c
                                  << ", inputs " << ShowInputs(apart) << ": " << ok.message();
                }
            }
        }
    }

    void OffAlignment(const mx::RoutineTable& family) const override {
        std::vector<std::pair<std::string, Placement>> placements;
        for (std::size_t offset : {4u, 8u, 12u}) {
            placements.emplace_back("every object at offset " + std::to_string(offset), Separate(offset));
        }
        // Mixed: each object at a different offset, every offset for each.
        for (std::size_t k = 0; k < 4; ++k) {
            Placement p = Separate();
            for (std::size_t s = 0; s < kMaxParams; ++s) p.offset[s] = 4 * ((s + k) % 4);
            placements.emplace_back("object i at offset 4*((i+" + std::to_string(k) + ") mod 4)", p);
        }
        int reports = 0;
        for (std::size_t c = 0; c < kExactCases && c < cases_.size() && reports < kMaxReports; ++c) {
            const Outcome aligned = S::Run(family.*kMember, cases_[c], Separate());
            if (aligned.wroteElsewhere) {
                ++reports;
                ADD_FAILURE() << "case " << c << ": wrote memory outside its outputs";
            }
            for (const auto& [name, where] : placements) {
                const auto ok = BitIdentical(S::Run(family.*kMember, cases_[c], where), aligned);
                if (!ok) {
                    ++reports;
                    ADD_FAILURE() << name << ", case " << c << ", inputs " << ShowInputs(aligned) << ": "
                                  << ok.message();
                }
            }
        }
    }

  private:
    static ::testing::AssertionResult Agrees(const Outcome& got, const Outcome& ref, const Tolerance& t) {
        if (got.returned != ref.returned) {
            return ::testing::AssertionFailure() << "returned " << ToString(got.returned)
                                                 << ", the reference " << ToString(ref.returned);
        }
        if (got.wroteElsewhere) return ::testing::AssertionFailure() << "wrote memory outside its outputs";
        const double inputScale = LargestMagnitude(ref.inputs);
        for (std::size_t k = 0; k < ref.outputs.size(); ++k) {
            const auto ok = Within(got.outputs[k], ref.outputs[k], t, inputScale);
            if (!ok) return ::testing::AssertionFailure() << "output " << k << ": " << ok.message();
        }
        return ::testing::AssertionSuccess();
    }

    // args[to] = args[from], for two parameters of one type.
    static void CopyValue(Args& args, std::size_t from, std::size_t to) {
        S::ForEachParam([&](auto fc) {
            constexpr std::size_t F = decltype(fc)::value;
            S::ForEachParam([&](auto tc) {
                constexpr std::size_t T = decltype(tc)::value;
                if constexpr (std::is_same_v<std::tuple_element_t<F, Args>, std::tuple_element_t<T, Args>>) {
                    if (F == from && T == to) std::get<T>(args) = std::get<F>(args);
                }
            });
        });
    }

    static std::string ShowGroup(const std::vector<std::size_t>& group) {
        std::string s;
        for (std::size_t p : group) s += (s.empty() ? "" : ", ") + std::to_string(p);
        return s;
    }

    std::vector<Args> cases_;
    std::vector<std::vector<std::size_t>> aliasGroups_;
};

using CaseList = std::vector<std::unique_ptr<EntryCases>>;

template <Entry E>
void Add(CaseList& list, const std::function<InputsOf<E>(Random&)>& generate,
         const std::vector<InputsOf<E>>& edges = {}) {
    list.push_back(std::make_unique<Cases<E>>(generate, edges));
}

// Each entry's domain: a generator of seeded inputs, then edge inputs.
const CaseList& AllCases() {
    static const CaseList list = [] {
        CaseList l;
        const M kI = Identity();
        const M kZero{};
        const M kSome = mxtest::FromRows({2, -1, 0, 3, 1, 4, -2, 0, 0, 1, 5, -1, 3, 0, 2, 1});

        Add<Entry::Vec2Transform>(
            l, [](Random& r) { return std::tuple{Vec2(r), r.WellConditionedMatrix()}; },
            {{V2{1, 0}, kI}, {V2{0, -1}, kI}, {V2{3, -2}, kZero}, {V2{0, 0}, kSome}});
        Add<Entry::Vec3Transform>(
            l, [](Random& r) { return std::tuple{r.Vec3(), r.WellConditionedMatrix()}; },
            {{V3{1, 0, 0}, kI}, {V3{0, 0, -1}, kI}, {V3{3, -2, 1}, kZero}, {V3{1, 2, 3}, kSome}});
        Add<Entry::Vec4Transform>(
            l, [](Random& r) { return std::tuple{r.Vec4(), r.WellConditionedMatrix()}; },
            {{V4{0, 1, 0, 0}, kI}, {V4{0, 0, 0, 1}, kSome}, {V4{3, -2, 1, 4}, kZero}});
        Add<Entry::MatrixMultiply>(
            l, [](Random& r) { return std::tuple{r.WellConditionedMatrix(), r.WellConditionedMatrix()}; },
            {{kI, kI}, {kI, kSome}, {kSome, kI}, {kZero, kSome}, {kSome, kZero}});
        Add<Entry::MatrixMultiplyTranspose>(
            l, [](Random& r) { return std::tuple{r.WellConditionedMatrix(), r.WellConditionedMatrix()}; },
            {{kI, kI}, {kI, kSome}, {kSome, kI}, {kZero, kSome}});
        Add<Entry::Vec2TransformNormal>(
            l, [](Random& r) { return std::tuple{Vec2(r), r.WellConditionedMatrix()}; },
            {{V2{1, 0}, kI}, {V2{0, -1}, kSome}, {V2{3, -2}, kZero}});
        Add<Entry::Vec3TransformNormal>(
            l, [](Random& r) { return std::tuple{r.Vec3(), r.WellConditionedMatrix()}; },
            {{V3{1, 0, 0}, kI}, {V3{0, -1, 0}, kSome}, {V3{3, -2, 1}, kZero}});
        Add<Entry::Vec3Normalize>(l, [](Random& r) { return std::tuple{NormalizableVec3(r)}; },
                                  {{V3{3, 0, 0}}, {V3{0, -2, 0}}, {V3{0, 0, 0.5f}}, {V3{1, 0, 0}},
                                   {V3{0, -1, 0}}, {V3{1, 1, 1}}});
        Add<Entry::Vec4Normalize>(l, [](Random& r) { return std::tuple{NormalizableVec4(r)}; },
                                  {{V4{0, 0, 0, 2}}, {V4{-3, 0, 0, 0}}, {V4{0, 1, 0, 0}}, {V4{1, 1, 1, 1}}});
        Add<Entry::Vec2TransformCoord>(
            l, [](Random& r) { return std::tuple{Vec2(r), CoordMatrix(r)}; },
            {{V2{1, 2}, kI}, {V2{1, 2}, Translation(10, 20, 30)}, {V2{1, 2}, Diagonal(1, 1, 1, 2)},
             {V2{0, 0}, Diagonal(1, 1, 1, -4)}});
        Add<Entry::Vec3TransformCoord>(
            l, [](Random& r) { return std::tuple{r.Vec3(), CoordMatrix(r)}; },
            {{V3{1, 2, 3}, kI}, {V3{1, 2, 3}, Translation(10, 20, 30)}, {V3{1, 2, 3}, Diagonal(1, 1, 1, 2)},
             {V3{-1, 0, 0}, Diagonal(3, 3, 3, -4)}});
        Add<Entry::MatrixfDeterminant>(l, [](Random& r) { return std::tuple{DominantMatrix(r)}; },
                                       {{kI}, {kZero}, {Diagonal(2, 3, 4, 5)}, {kSome}});
        Add<Entry::PlaneFromPointNormal>(l, [](Random& r) { return std::tuple{r.Vec3(), r.Vec3()}; },
                                         {{V3{0, 0, 0}, V3{0, 1, 0}}, {V3{1, 2, 3}, V3{0, 0, 1}}});
        Add<Entry::PlaneFromPoints>(l, [](Random& r) { return NonCollinear(r); },
                                    {{V3{0, 0, 0}, V3{1, 0, 0}, V3{0, 1, 0}}, {V3{0, 1, 0}, V3{0, 1, 1}, V3{1, 1, 0}}});
        const MXVIEWPORT viewport{0, 0, 640, 480, 0.0f, 1.0f};
        Add<Entry::Vec3Project>(
            l,
            [viewport](Random& r) {
                return std::tuple{r.Vec3(-1.0f, 1.0f), viewport, r.WellConditionedMatrix(),
                                  r.WellConditionedMatrix(), r.WellConditionedMatrix()};
            },
            {{V3{0.5f, -0.5f, 0.25f}, viewport, kI, kI, kI}});
        Add<Entry::Vec3Unproject>(
            l,
            [viewport](Random& r) {
                return std::tuple{V3{r.Uniform(0, 640), r.Uniform(0, 480), r.Uniform(0, 1)}, viewport,
                                  r.WellConditionedMatrix(), r.WellConditionedMatrix(), r.WellConditionedMatrix()};
            },
            {{V3{320, 240, 0.5f}, viewport, kI, kI, kI}});
        Add<Entry::Vec4Cross>(l, [](Random& r) { return Spanning(r); },
                              {{V4{1, 0, 0, 0}, V4{0, 1, 0, 0}, V4{0, 0, 1, 0}},
                               {V4{0, 0, 0, 2}, V4{1, 0, 0, 0}, V4{0, 3, 0, 0}}});
        Add<Entry::Vec2Hermite>(
            l, [](Random& r) { return std::tuple{Vec2(r), Vec2(r), Vec2(r), Vec2(r), r.Uniform(0, 1)}; },
            {{V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 0.0f},
             {V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 1.0f},
             {V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 0.5f}});
        Add<Entry::MatrixInverse>(l, [](Random& r) { return std::tuple{DominantMatrix(r)}; },
                                  {{kI}, {Diagonal(2, 4, 0.5f, 8)}, {Translation(1, -2, 3)}});
        Add<Entry::QuaternionMultiply>(l, [](Random& r) { return std::tuple{r.UnitQuaternion(), r.UnitQuaternion()}; },
                                       {{Q{0, 0, 0, 1}, Q{0.6f, 0, 0.8f, 0}},
                                        {Q{1, 0, 0, 0}, Q{0, 1, 0, 0}},
                                        {Q{0, 0, 1, 0}, Q{0, 0, 1, 0}}});
        Add<Entry::QuaternionNormalize>(l, [](Random& r) { return std::tuple{NormalizableQuaternion(r)}; },
                                        {{Q{0, 0, 0, 2}}, {Q{0, -3, 0, 0}}, {Q{0, 0, 0, 1}}, {Q{1, 1, 1, 1}}});
        Add<Entry::PlaneNormalize>(l, [](Random& r) { return std::tuple{NormalizablePlane(r)}; },
                                   {{P{0, 0, 2, 4}}, {P{3, 0, 0, -1}}, {P{0, 1, 0, 5}}});
        Add<Entry::PlaneIntersectLine>(l, [](Random& r) { return CrossingLine(r); },
                                       {{P{0, 1, 0, -1}, V3{0, 0, 0}, V3{0, 2, 0}},
                                        {P{0, 0, 1, 0}, V3{1, 1, -1}, V3{1, 1, 1}}});
        Add<Entry::QuaternionToAxisAngle>(l, [](Random& r) { return std::tuple{r.UnitQuaternion()}; },
                                          {{Q{0, 0, 0, 1}}, {Q{1, 0, 0, 0}}});
        // Edges: one matrix per branch, the identity (positive trace) and the
        // half turns about x, y and z.
        Add<Entry::QuaternionRotationMatrix>(
            l,
            [](Random& r) {
                return std::tuple{RotationFavouring(r, static_cast<std::size_t>(r.Uniform(0.0f, 3.999f)))};
            },
            {{kI}, {Diagonal(1, -1, -1, 1)}, {Diagonal(-1, 1, -1, 1)}, {Diagonal(-1, -1, 1, 1)}});
        Add<Entry::QuaternionRotationYawPitchRoll>(
            l, [](Random& r) { return std::tuple{r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi)}; },
            {{0.0f, 0.0f, 0.0f}, {kHalfPi, 0.0f, 0.0f}, {0.0f, -kHalfPi, 0.0f}, {0.0f, 0.0f, kHalfPi},
             {kPi, kHalfPi, -kHalfPi}});
        Add<Entry::MatrixTranslation>(
            l, [](Random& r) { return std::tuple{r.Uniform(-100, 100), r.Uniform(-100, 100), r.Uniform(-100, 100)}; },
            {{0.0f, 0.0f, 0.0f}});
        Add<Entry::MatrixShadow>(l, [](Random& r) { return std::tuple{r.Vec4(), NormalizablePlane(r)}; },
                                 {{V4{0, 10, 0, 1}, P{0, 1, 0, 0}}, {V4{1, -1, 0.5f, 0}, P{0, 2, 0, -1}}});
        Add<Entry::MatrixReflect>(l, [](Random& r) { return std::tuple{NormalizablePlane(r)}; },
                                  {{P{0, 1, 0, 0}}, {P{0, 0, 2, -4}}});
        Add<Entry::QuaternionRotationAxis>(l, [](Random& r) { return std::tuple{NormalizableVec3(r), r.Uniform(-kPi, kPi)}; },
                                           {{V3{0, 0, 1}, kHalfPi}, {V3{2, 0, 0}, 0.0f}});
        const std::vector<std::tuple<float>> angles{{0.0f}, {kHalfPi}, {-kHalfPi}, {kPi}};
        auto anyAngle = [](Random& r) { return std::tuple{r.Uniform(-2 * kPi, 2 * kPi)}; };
        Add<Entry::MatrixRotationX>(l, anyAngle, angles);
        Add<Entry::MatrixRotationY>(l, anyAngle, angles);
        Add<Entry::MatrixRotationZ>(l, anyAngle, angles);
        Add<Entry::MatrixScaling>(
            l, [](Random& r) { return std::tuple{r.Uniform(-10, 10), r.Uniform(-10, 10), r.Uniform(-10, 10)}; },
            {{1.0f, 1.0f, 1.0f}});
        Add<Entry::PlaneTransform>(l, [](Random& r) { return std::tuple{NormalizablePlane(r), r.WellConditionedMatrix()}; },
                                   {{P{0, 1, 0, -1}, kI}});
        Add<Entry::QuaternionSlerp>(
            l, [](Random& r) { return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.Uniform(0, 1)}; },
            // Perpendicular rotations at t = 1 are a degenerate input: the
            // families disagree on the sign there.
            {{Q{0, 0, 0, 1}, Q{0, 1, 0, 0}, 0.0f}, {Q{0.6f, 0, 0.8f, 0}, Q{0.6f, 0, 0.8f, 0}, 0.5f}});
        Add<Entry::QuaternionBaryCentric>(
            l,
            [](Random& r) {
                return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(), r.Uniform(0, 0.6f),
                                  r.Uniform(0, 0.4f)};
            },
            {{Q{0, 0, 0, 1}, Q{0, 1, 0, 0}, Q{1, 0, 0, 0}, 0.0f, 0.0f}});
        Add<Entry::MatrixTranspose>(l, [](Random& r) { return std::tuple{r.AnyMatrix()}; }, {{kI}, {kSome}});
        Add<Entry::MatrixRotationQuaternion>(l, [](Random& r) { return std::tuple{r.UnitQuaternion()}; },
                                             {{Q{0, 0, 0, 1}}, {Q{1, 0, 0, 0}}});
        Add<Entry::MatrixTransformation>(
            l,
            [](Random& r) {
                return std::tuple{r.Vec3(-2, 2), r.UnitQuaternion(), r.Vec3(0.5f, 2), r.Vec3(-2, 2),
                                  r.UnitQuaternion(), r.Vec3()};
            },
            {{V3{0, 0, 0}, Q{0, 0, 0, 1}, V3{1, 1, 1}, V3{0, 0, 0}, Q{0, 0, 0, 1}, V3{0, 0, 0}}});
        Add<Entry::MatrixRotationYawPitchRoll>(
            l, [](Random& r) { return std::tuple{r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi), r.Uniform(-kPi, kPi)}; },
            {{0.0f, 0.0f, 0.0f}});
        Add<Entry::MatrixAffineTransformation>(
            l, [](Random& r) { return std::tuple{r.Uniform(0.5f, 2), r.Vec3(-2, 2), r.UnitQuaternion(), r.Vec3()}; },
            {{1.0f, V3{0, 0, 0}, Q{0, 0, 0, 1}, V3{0, 0, 0}}});
        Add<Entry::MatrixRotationAxis>(l, [](Random& r) { return std::tuple{NormalizableVec3(r), r.Uniform(-kPi, kPi)}; },
                                       {{V3{0, 0, 1}, kHalfPi}});
        Add<Entry::QuaternionSquad>(
            l,
            [](Random& r) {
                return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(),
                                  r.Uniform(0, 1)};
            },
            {{Q{0, 0, 0, 1}, Q{0, 0, 0, 1}, Q{0, 1, 0, 0}, Q{0, 1, 0, 0}, 0.0f}});
        Add<Entry::QuaternionInverse>(l, [](Random& r) { return std::tuple{NormalizableQuaternion(r)}; },
                                      {{Q{0, 0, 0, 1}}, {Q{0, 0, 0, 2}}, {Q{1, -1, 1, -1}}});
        Add<Entry::QuaternionSquadSetup>(
            l,
            [](Random& r) {
                return std::tuple{r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion(), r.UnitQuaternion()};
            },
            {{Q{0, 0, 0, 1}, Q{0, 0, 0, 1}, Q{0, 0, 0, 1}, Q{0, 0, 0, 1}}});
        Add<Entry::Vec2Normalize>(
            l, [](Random& r) { const auto c = AwayFromUnit(r, 2); return std::tuple{V2{c[0], c[1]}}; },
            {{V2{3, 0}}, {V2{0, -1}}});
        Add<Entry::Vec2CatmullRom>(
            l, [](Random& r) { return std::tuple{Vec2(r), Vec2(r), Vec2(r), Vec2(r), r.Uniform(0, 1)}; },
            {{V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 0.0f}, {V2{1, 2}, V2{3, -4}, V2{-5, 6}, V2{7, 8}, 1.0f}});
        Add<Entry::Vec2BaryCentric>(
            l, [](Random& r) { return std::tuple{Vec2(r), Vec2(r), Vec2(r), r.Uniform(-0.5f, 1.5f), r.Uniform(-0.5f, 1.5f)}; },
            {{V2{1, 2}, V2{3, -4}, V2{-5, 6}, 0.0f, 0.0f}, {V2{1, 2}, V2{3, -4}, V2{-5, 6}, 1.0f, 0.0f},
             {V2{1, 2}, V2{3, -4}, V2{-5, 6}, 0.0f, 1.0f}});
        Add<Entry::Vec3Hermite>(
            l, [](Random& r) { return std::tuple{r.Vec3(), r.Vec3(), r.Vec3(), r.Vec3(), r.Uniform(0, 1)}; },
            {{V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 0.0f},
             {V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 1.0f}});
        Add<Entry::Vec3CatmullRom>(
            l, [](Random& r) { return std::tuple{r.Vec3(), r.Vec3(), r.Vec3(), r.Vec3(), r.Uniform(0, 1)}; },
            {{V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 0.0f},
             {V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, V3{7, 8, -9}, 1.0f}});
        Add<Entry::Vec3BaryCentric>(
            l, [](Random& r) { return std::tuple{r.Vec3(), r.Vec3(), r.Vec3(), r.Uniform(-0.5f, 1.5f), r.Uniform(-0.5f, 1.5f)}; },
            {{V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, 0.0f, 0.0f}, {V3{1, 2, 3}, V3{3, -4, 0}, V3{-5, 6, 1}, 0.0f, 1.0f}});
        Add<Entry::Vec4Hermite>(
            l, [](Random& r) { return std::tuple{r.Vec4(), r.Vec4(), r.Vec4(), r.Vec4(), r.Uniform(0, 1)}; },
            {{V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 0.0f},
             {V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 1.0f}});
        Add<Entry::Vec4CatmullRom>(
            l, [](Random& r) { return std::tuple{r.Vec4(), r.Vec4(), r.Vec4(), r.Vec4(), r.Uniform(0, 1)}; },
            {{V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 0.0f},
             {V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, V4{7, 8, -9, 2}, 1.0f}});
        Add<Entry::Vec4BaryCentric>(
            l, [](Random& r) { return std::tuple{r.Vec4(), r.Vec4(), r.Vec4(), r.Uniform(-0.5f, 1.5f), r.Uniform(-0.5f, 1.5f)}; },
            {{V4{1, 2, 3, 4}, V4{3, -4, 0, 1}, V4{-5, 6, 1, 0}, 0.0f, 0.0f}});
        Add<Entry::QuaternionLn>(l, [](Random& r) { return std::tuple{r.UnitQuaternion()}; }, {{Q{0, 0, 0, 1}}});
        Add<Entry::QuaternionExp>(l, [](Random& r) { return std::tuple{Q{r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1), 0}}; },
                                  {{Q{0, 0, 0, 0}}});
        return l;
    }();
    return list;
}

const EntryCases* CasesFor(Entry entry) {
    for (const auto& c : AllCases())
        if (c->Id() == entry) return c.get();
    return nullptr;
}

// ---- The parameterised tests: one per family and entry ----------------------

struct FamilyEntry {
    std::size_t family;
    Entry entry;
};

void PrintTo(const FamilyEntry& p, std::ostream* os) {
    *os << mx::Families()[p.family].name << " " << mx::kEntryNames[static_cast<std::size_t>(p.entry)];
}

std::vector<FamilyEntry> AllFamilyEntries() {
    std::vector<FamilyEntry> all;
    const auto families = mx::Families();
    for (std::size_t f = 0; f < families.size(); ++f) {
        const auto present = mx::PresentEntries(*families[f].routines);
        for (std::size_t e = 0; e < mx::kEntryCount; ++e)
            if (present[e]) all.push_back({f, static_cast<Entry>(e)});
    }
    return all;
}

class FamilyRoutine : public ::testing::TestWithParam<FamilyEntry> {
  protected:
    void SetUp() override {
        if (!ProcessorRuns(Family().needs)) {
            GTEST_SKIP() << "this processor lacks the instruction set of the " << Family().name << " family";
        }
        cases_ = CasesFor(GetParam().entry);
        ASSERT_NE(cases_, nullptr) << "no input domain stated for " << ShortName(GetParam().entry);
    }
    const mx::Family& Family() const {
        return mx::Families()[GetParam().family];
    }
    const EntryCases* cases_ = nullptr;
};

TEST_P(FamilyRoutine, AgreesWithTheReference) {
    const auto tolerance = ToleranceFor(Family().name, GetParam().entry);
    ASSERT_TRUE(tolerance.has_value()) << "no tolerance stated for the " << Family().name << " family's "
                                       << ShortName(GetParam().entry);
    cases_->AgreesWithReference(*Family().routines, *tolerance);
}

TEST_P(FamilyRoutine, GivesTheSameBitsInPlace) {
    cases_->InPlace(*Family().routines);
}

TEST_P(FamilyRoutine, GivesTheSameBitsOffAlignment) {
    cases_->OffAlignment(*Family().routines);
}

INSTANTIATE_TEST_SUITE_P(Families, FamilyRoutine, ::testing::ValuesIn(AllFamilyEntries()),
                         [](const ::testing::TestParamInfo<FamilyEntry>& p) {
                             return TestName(mx::Families()[p.param.family].name) + "_" +
                                    std::string(ShortName(p.param.entry));
                         });

}  // namespace
