// Normalisation kernels, refined estimates and the 8- and 12-byte loads and
// stores of the SSE family. The SSE2 family's Vec3Normalize and
// PlaneNormalize are these very kernels: everything here sits in an
// anonymous namespace, so each file that includes it gets its own copy,
// compiled with its own family's flags, and its own constants. SSE1
// intrinsics only.
#pragma once

#include <xmmintrin.h>

#include <bit>

#include "mx/mx.h"

namespace mx::sse_kernels {
namespace {

alignas(16) constexpr float kHalf[4] = {0.5f, 0.5f, 0.5f, 0.5f};
alignas(16) constexpr float kThree[4] = {3.0f, 3.0f, 3.0f, 3.0f};
// A squared length below 2^-46 counts as zero.
alignas(16) constexpr float kTinyLength2[4] = {0x1p-46f, 0x1p-46f, 0x1p-46f, 0x1p-46f};
constexpr float kAllBits = std::bit_cast<float>(0xFFFFFFFFu);
alignas(16) constexpr float kMaskXYZ[4] = {kAllBits, kAllBits, kAllBits, 0.0f};

// 8 and 12 bytes exactly: a 16-byte access would run past a vector's end.
inline __m128 Load2(const MXVECTOR2* v) {
    return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(v));
}

// (x, y, z, 0).
inline __m128 Load3(const MXVECTOR3* v) {
    const __m128 xy = _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(v));
    return _mm_movelh_ps(xy, _mm_load_ss(&v->z));
}

inline void Store2(MXVECTOR2* out, __m128 r) {
    _mm_storel_pi(reinterpret_cast<__m64*>(out), r);
}

inline void Store3(MXVECTOR3* out, __m128 r) {
    _mm_storel_pi(reinterpret_cast<__m64*>(out), r);
    _mm_store_ss(&out->z, _mm_movehl_ps(r, r));
}

// (v0² + v1²) + (v2² + v3²) in every lane. Addition commutes exactly, so the
// lanes agree bit for bit. With v3 = 0 this is (v0² + v1²) + v2².
inline __m128 SumOfSquares(__m128 v) {
    const __m128 sq = _mm_mul_ps(v, v);
    const __m128 pairs = _mm_add_ps(sq, _mm_shuffle_ps(sq, sq, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
}

// 1/sqrt(s) from the RSQRTPS estimate r0 (per lane the same estimate as
// RSQRTSS) and one Newton-Raphson step, grouped exactly as
// q1 = (0.5*r0) * (3 - (s*r0)*r0).
inline __m128 RefinedRsqrt(__m128 s) {
    const __m128 r0 = _mm_rsqrt_ps(s);
    const __m128 srr = _mm_mul_ps(_mm_mul_ps(s, r0), r0);
    return _mm_mul_ps(_mm_mul_ps(_mm_load_ps(kHalf), r0), _mm_sub_ps(_mm_load_ps(kThree), srr));
}

// 1/d from the RCPPS estimate r0 and one Newton-Raphson step:
// r1 = (r0 + r0) - (r0*d)*r0, where r0 + r0 is 2*r0 exactly.
inline __m128 RefinedRcp(__m128 d) {
    const __m128 r0 = _mm_rcp_ps(d);
    return _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(_mm_mul_ps(r0, d), r0));
}

// v * q1(s) with s = (x² + y²) + z²; all lanes zero when s < 2^-46. The test
// is a mask rather than a branch: a NaN s is not below the bound, so NaN
// comes through, and the product that the mask clears is never stored.
inline __m128 NormalizeMasked(__m128 v, __m128 s) {
    const __m128 keep = _mm_cmpnlt_ps(s, _mm_load_ps(kTinyLength2));
    return _mm_and_ps(keep, _mm_mul_ps(v, RefinedRsqrt(s)));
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
