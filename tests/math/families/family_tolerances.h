// How far each family's routines may lie from the reference routines: one
// block per family, one line per routine, each bound argued from the routine's
// arithmetic over the inputs of its domain (family_domains.h). Shared by the
// family tests and the math fuzzer.
#pragma once

#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "family_harness.h"

namespace mxtest::family {

using mx::Entry;

// ---- Tolerances: one block per family, one line per routine -----------------

inline constexpr Tolerance kExact{};

// x87: sums carried in extended precision and rounded once when stored, as the
// reference rounds its double sums once: at most 1 ulp apart. The bound of the
// largest element covers an element cancelled far below the others, where the
// double sum's own error (a few 2^-53 of its terms) can exceed half its ulp.
inline constexpr Tolerance kExtendedSums{.ulps = 1, .ofOutput = 0x1p-40};
// Table estimate of 1/sqrt(s) with relative error below 1.5e-6, not refined;
// plus the roundings of s, of the products and of the reference.
inline constexpr Tolerance kTableRsqrt{.relative = 1.7e-6};

// Single-precision sums of up to four products, each step rounded: at most
// 5*2^-24 of the sum of |terms|. The matrices have condition below 8, so that
// sum is below 16 times the largest output element: 80*2^-24 < 2^-17.
inline constexpr Tolerance kSingleSums{.ofOutput = 0x1p-17};
// One refined RSQRTSS: Newton from 1.5*2^-12 leaves about 3.4*2^-24, its own
// roundings a few more, the squared length and the product one each: < 2^-20.
inline constexpr Tolerance kRefinedRsqrt{.relative = 0x1p-20};
// The numerators as kSingleSums, times one refined RCPSS (about 2^-22); w is
// at least 1 and its terms at most 9, so w is good to 36*2^-24.
inline constexpr Tolerance kRefinedRcpCoord{.ofOutput = 0x1p-15};
// Cofactors in single precision: the error is at most about 10*2^-24 of the
// permanent of |M|, which for the diagonally dominant matrices used (|det| >=
// 39, permanent <= 670) is below 2^-16 of |det|; the inverse also carries
// r1(det), 2^-22, and its elements are at least 1/6.5 of the largest.
inline constexpr Tolerance kCofactors{.ofOutput = 0x1p-15};
// Unit-length product factors: each component a sum of four products whose
// |terms| add up to at most 1, rounded in single precision.
inline constexpr Tolerance kQuaternionProduct{.ofInputs = 0x1p-20};
// Cross products of differences rounded in single precision, with the points
// at most 2 from the origin and the sine of the angle at least 0.25, then
// normalised with one refined RSQRTSS; d adds |V1| times the normal's error.
inline constexpr Tolerance kPlaneFromPoints{.ofOutput = 0x1p-15};
// Minors and cofactors in single precision, the three vectors spanning a
// volume at least 0.3 of the product of their lengths.
inline constexpr Tolerance kCross4{.ofOutput = 0x1p-16};
// Curve weights as single-precision polynomials (terms up to 3, so about
// 24*2^-24 each) and four weighted inputs summed: about 100*2^-24 of the
// largest input.
inline constexpr Tolerance kCurveWeights{.ofInputs = 0x1p-16};
// (V1 + f*(V2 - V1)) + g*(V3 - V1) with |f|, |g| <= 1.5: about 20*2^-24 of the
// largest input.
inline constexpr Tolerance kBaryCentric{.ofInputs = 0x1p-17};
// Dot products of unit normal and points within 2 of the origin, |den| >= 0.5
// and a segment 1 to 2 long: t is good to about 200*2^-24 and the point to
// about 420*2^-24 absolute.
inline constexpr Tolerance kIntersect{.absolute = 0x1p-14};
// True square root and division in single precision, as the reference's
// steps in another order: a few roundings of components at most 1.
inline constexpr Tolerance kMatrixToQuaternion{.ofOutput = 0x1p-20};
// Polynomial sine and cosine, about 1e-7 absolute each; six of them in the
// products of two triples per component, plus their roundings: < 2^-19.
inline constexpr Tolerance kSinCosQuaternion{.absolute = 0x1p-19};
// Polynomial sine and cosine laid straight into the matrix: about 1e-7 each,
// the reference's own rounding 6e-8.
inline constexpr Tolerance kSinCosMatrix{.absolute = 0x1p-21};
// The plane normalised with one refined RSQRTSS (2^-20), then products and a
// four-term dot product in single precision.
inline constexpr Tolerance kNormalisedPlaneProducts{.ofOutput = 0x1p-17};
// (-x, -y, -z, w) times one refined RCPSS of the squared norm.
inline constexpr Tolerance kRefinedRcp{.relative = 0x1p-20};

// The 3DNow! logarithm's factor k = theta/sin(theta) scales each component.
// theta from the polynomial arccosine (within 3.5e-7) and the reference's
// float theta (1.2e-7) differ by up to 4.7e-7, magnified in k by 1/theta +
// |w|/sin(theta), at most 2.6 for |w| up to 0.912 as in the seeded unit
// quaternions: 1.2e-6. The polynomial sine's 3.7e-7 over sin(theta) >= 0.41
// adds 9e-7, r1 and the products 2e-7. Relative: 2.3e-6 < 2^-18.
inline constexpr Tolerance kPolynomialLn{.relative = 0x1p-18};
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
inline constexpr Tolerance kPolynomialQuaternion{.absolute = 0x1p-19};
// A slerp of two slerps (squad, barycentric): the outer weights, summing to
// at most sqrt(2), carry the inner results' 1.3e-6, and the outer slerp adds
// its own: 3.1e-6 < 2^-18.
inline constexpr Tolerance kPolynomialSlerpOfSlerps{.absolute = 0x1p-18};

// The 3DNow! sine-cosine polynomial: its sine stops at r^7/7!, which at
// |r| = pi/4 leaves r^9/9! = 3.1e-7; with its roundings it is within
// eps = 3.9e-7 of sin and cos up to |angle| = 4*pi, and over every float
// angle up to 2*pi within 3.6e-7 of the reference's float sine and cosine.
inline constexpr Tolerance kPolynomialSinCos{.absolute = 0x1p-21};
// Quaternions from that (cos, sin) of half angles, u = 2^-24: a yaw-pitch-
// roll component, a sum of two triple products, moves at most 3*eps for an
// error eps in each factor; its products and sum add 3u, the reference's
// float sines and cosines (within 1.12u) 3.4u and its rounding 0.5u:
// 1.6e-6. About an axis: eps, both normalisations (4u and 3.5u) and the
// products, 1.1e-6. Both below 2^-19.
inline constexpr Tolerance kPolynomialSinCosQuaternion{.absolute = 0x1p-19};
// Matrices from that (cos, sin), u = 2^-24. Yaw, pitch and roll: products
// of up to three factors move at most 3.5*eps, plus 3u of roundings; the
// reference goes through its rounded quaternion (3.9u per component), which
// 1 - 2y^2 - 2z^2 magnifies up to 4*sqrt(2) times: 1.5e-6 + 1.4e-6. About an
// axis: (t*x)*x with t up to 2 takes both normalisations' relative errors
// (4u + 3.5u) four times, eps once, its own roundings 7u: 2.7e-6. Both
// below 2^-18.
inline constexpr Tolerance kPolynomialSinCosMatrix{.absolute = 0x1p-18};
// The composite transforms, a row at a time, u = 2^-24: a row times a
// rotation matrix adds at most 3*sqrt(3)u of the row's length for the
// products and 8.5u (the matrix's own error, Frobenius) for the matrix;
// the scaling (at most 2 here) doubles what came before. With every input
// element at most a, the translation row grows to 10.4a and gathers at
// most 225u*a, the reference's own roundings about a fifth as much; the
// linear part 90u <= 180u*a, the scaling being at least 0.5. Below
// 2^-15 of the largest input element.
inline constexpr Tolerance kComposedTransform{.ofInputs = 0x1p-15};

// Projection, u = 2^-24: the product of three matrices in single precision
// errs by at most 6u of |W||V||P| per element, the point through it by 4u
// more of its terms, r1(w) and the product 3u; the reference rounds about
// once per step. The division by w magnifies these by (terms of h)/|w|, and
// the seeded matrices (condition up to 8 each, w not kept from 0) let that
// reach about 60: the first-order bound over the seeded cases is 2^-14.8 of
// the largest output element.
inline constexpr Tolerance kProjection{.ofOutput = 0x1p-14};
// Unprojection: the same product, inverted by cofactors (5u of the
// permanents of the minors, the determinant 3u more, r1 2u), its own error
// carried through the inverse as |N|·dM·|N|; the viewport undone with r1
// (3u), then as above. First-order bound over the seeded cases: 2^-13.6.
inline constexpr Tolerance kUnprojection{.ofOutput = 0x1p-13};

// The 3DNow! families: single-precision pairs, refined PFRCP and PFRSQRT
// estimates, polynomial sine, cosine, arccosine and arctangent. The model
// and the instructions share these bounds (the emulator's estimates are
// exact, so they sit well inside them).
inline const std::vector<std::pair<Entry, Tolerance>>& Amd3DNowTolerances() {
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

inline const std::vector<FamilyTolerances>& Tolerances() {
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

inline std::optional<Tolerance> ToleranceFor(std::string_view family, Entry entry) {
    for (const auto& f : Tolerances()) {
        if (f.family != family) continue;
        for (const auto& [e, t] : f.entries)
            if (e == entry) return t;
        return f.everyEntry;
    }
    return std::nullopt;
}

// A family's outcome against the reference's on the same inputs: the same
// pointer returned, nothing written outside the outputs, and every output
// within `t`.
inline ::testing::AssertionResult OutcomeAgrees(const Outcome& got, const Outcome& ref,
                                                const Tolerance& t) {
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

}  // namespace mxtest::family
