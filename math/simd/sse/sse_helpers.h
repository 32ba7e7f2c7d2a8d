// The small helpers of the SSE and SSE2 families: loads, stores, lane
// broadcast, refined estimates, sums and their constants. SSE1 only.
// Everything sits in an anonymous namespace so that every file keeps its own
// copy, compiled with its own family's flags, constants included.
#pragma once

#include <xmmintrin.h>

#include <bit>
#include <cstdint>

#include "mx/mx.h"

namespace mx::sse {
namespace {

alignas(16) constexpr float kHalf[4] = {0.5f, 0.5f, 0.5f, 0.5f};
alignas(16) constexpr float kThree[4] = {3.0f, 3.0f, 3.0f, 3.0f};
// Every bit set: a lane mask that keeps the lane under AND.
constexpr float kAllBits = std::bit_cast<float>(0xFFFFFFFFu);

inline bool IsAligned16(const void* p) {
    return (reinterpret_cast<std::uintptr_t>(p) & 15u) == 0;
}

// Four consecutive floats; the aligned form only after IsAligned16 said yes.
template <bool kAligned>
inline __m128 Load4(const float* p) {
    if constexpr (kAligned) {
        return _mm_load_ps(p);
    } else {
        return _mm_loadu_ps(p);
    }
}

// The four rows of a matrix as four-lane vectors.
struct Rows {
    __m128 r1, r2, r3, r4;
};

template <bool kAligned>
inline Rows LoadRows(const MXMATRIX* m) {
    return {Load4<kAligned>(&m->_11), Load4<kAligned>(&m->_21), Load4<kAligned>(&m->_31),
            Load4<kAligned>(&m->_41)};
}

// (p[0], p[1], 0, 0): an 8-byte load, nothing read past p[1].
inline __m128 Load2(const float* p) {
    return _mm_loadl_pi(_mm_setzero_ps(), reinterpret_cast<const __m64*>(p));
}

// (p[0], p[1], p[2], 0): 8 + 4 bytes, nothing read past p[2].
inline __m128 Load3(const float* p) {
    return _mm_movelh_ps(Load2(p), _mm_load_ss(p + 2));
}

// Lanes 0 and 1 to p[0], p[1].
inline void Store2(float* p, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
}

// Lanes 0 to 2 to p[0..2]: 8 + 4 bytes, nothing written past p[2].
inline void Store3(float* p, __m128 v) {
    _mm_storel_pi(reinterpret_cast<__m64*>(p), v);
    _mm_store_ss(p + 2, _mm_movehl_ps(v, v));
}

// The same for whole vectors: 8 and 12 bytes exactly, since a 16-byte access
// would run past a vector's end.
inline __m128 Load2(const MXVECTOR2* v) {
    return Load2(&v->x);
}

inline __m128 Load3(const MXVECTOR3* v) {
    return Load3(&v->x);
}

inline void Store2(MXVECTOR2* out, __m128 v) {
    Store2(&out->x, v);
}

inline void Store3(MXVECTOR3* out, __m128 v) {
    Store3(&out->x, v);
}

// Lane kLane of v in all four lanes.
template <int kLane>
inline __m128 Splat(__m128 v) {
    static_assert(kLane >= 0 && kLane < 4);
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

// (v0 + v1) + (v2 + v3) in every lane. Addition commutes exactly, so the
// lanes agree bit for bit.
inline __m128 Sum4(__m128 v) {
    const __m128 pairs = _mm_add_ps(v, _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 0, 1)));
    return _mm_add_ps(pairs, _mm_shuffle_ps(pairs, pairs, _MM_SHUFFLE(1, 0, 3, 2)));
}

// (v0² + v1²) + (v2² + v3²) in every lane; with v3 = 0, (v0² + v1²) + v2².
inline __m128 SumOfSquares(__m128 v) {
    return Sum4(_mm_mul_ps(v, v));
}

// 1/d per lane without a division: the RCPPS estimate r0 and one
// Newton-Raphson step, 2·r0 − (r0·d)·r0, grouped as written (2·r0 is the
// exact r0 + r0).
inline __m128 Reciprocal(__m128 d) {
    const __m128 r0 = _mm_rcp_ps(d);
    return _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(_mm_mul_ps(r0, d), r0));
}

// 1/sqrt(s) per lane: the RSQRTPS estimate r0 (per lane the same estimate as
// RSQRTSS) and one Newton-Raphson step, grouped as
// (0.5·r0)·(3 − (s·r0)·r0). s = 0 gives NaN (infinity times zero).
inline __m128 ReciprocalSqrt(__m128 s) {
    const __m128 r0 = _mm_rsqrt_ps(s);
    const __m128 srr = _mm_mul_ps(_mm_mul_ps(s, r0), r0);
    return _mm_mul_ps(_mm_mul_ps(_mm_load_ps(kHalf), r0), _mm_sub_ps(_mm_load_ps(kThree), srr));
}

}  // namespace
}  // namespace mx::sse
