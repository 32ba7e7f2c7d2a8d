// Normalisation kernels of the SSE family. The SSE2 family's Vec3Normalize
// and PlaneNormalize are these very kernels: everything here sits in an
// anonymous namespace, so each file that includes it gets its own copy,
// compiled with its own family's flags, and its own constants. SSE1
// intrinsics only.
#pragma once

#include <xmmintrin.h>

#include "mx/mx.h"
#include "sse_helpers.h"

namespace mx::sse_kernels {
namespace {

using ::mx::sse::kAllBits;
using ::mx::sse::Load3;
using ::mx::sse::ReciprocalSqrt;
using ::mx::sse::Store3;
using ::mx::sse::SumOfSquares;

// A squared length below 2^-46 counts as zero.
alignas(16) constexpr float kTinyLength2[4] = {0x1p-46f, 0x1p-46f, 0x1p-46f, 0x1p-46f};
alignas(16) constexpr float kMaskXYZ[4] = {kAllBits, kAllBits, kAllBits, 0.0f};

// v * q1(s) with s = (x² + y²) + z²; all lanes zero when s < 2^-46. The test
// is a mask rather than a branch: a NaN s is not below the bound, so NaN
// comes through, and the product that the mask clears is never stored.
inline __m128 NormalizeMasked(__m128 v, __m128 s) {
    const __m128 keep = _mm_cmpnlt_ps(s, _mm_load_ps(kTinyLength2));
    return _mm_and_ps(keep, _mm_mul_ps(v, ReciprocalSqrt(s)));
}

inline MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    const __m128 xyz0 = Load3(v);
    Store3(out, NormalizeMasked(xyz0, SumOfSquares(xyz0)));
    return out;
}

// The normal's squared length (a² + b²) + c² scales all four components.
inline MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    const __m128 abcd = _mm_loadu_ps(reinterpret_cast<const float*>(p));
    const __m128 s = SumOfSquares(_mm_and_ps(abcd, _mm_load_ps(kMaskXYZ)));
    _mm_storeu_ps(reinterpret_cast<float*>(out), NormalizeMasked(abcd, s));
    return out;
}

}  // namespace
}  // namespace mx::sse_kernels
