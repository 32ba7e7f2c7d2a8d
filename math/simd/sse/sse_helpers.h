// Loads, stores and the refined reciprocal shared by the SSE family's files.
// SSE1 only. Everything sits in an anonymous namespace so that every file
// keeps its own copy, compiled with the family's flags.
#pragma once

#include <xmmintrin.h>

#include <cstdint>

namespace mx::sse {
namespace {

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

// Lane kLane of v in all four lanes.
template <int kLane>
inline __m128 Splat(__m128 v) {
    static_assert(kLane >= 0 && kLane < 4);
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(kLane, kLane, kLane, kLane));
}

// 1/d per lane without a division: the RCPPS estimate r0 and one
// Newton-Raphson step, 2·r0 − (r0·d)·r0, grouped as written (2·r0 is the
// exact r0 + r0).
inline __m128 Reciprocal(__m128 d) {
    const __m128 r0 = _mm_rcp_ps(d);
    return _mm_sub_ps(_mm_add_ps(r0, r0), _mm_mul_ps(_mm_mul_ps(r0, d), r0));
}

}  // namespace
}  // namespace mx::sse
