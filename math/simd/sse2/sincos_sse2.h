// The SSE2 forms of the polynomial sine and cosine: the quadrant steps run on
// all lanes at once with packed integer operations. The floating-point steps
// are the shared ones, so results match the SSE form bit for bit.
#pragma once

#include <emmintrin.h>

#include "simd/sse/sincos_kernels.h"

namespace mx::sse2::sincos {
namespace {

using ::mx::sse::sincos::kCos1;
using ::mx::sse::sincos::kCos2;
using ::mx::sse::sincos::kCos3;
using ::mx::sse::sincos::kCos4;
using ::mx::sse::sincos::kSin1;
using ::mx::sse::sincos::kSin2;
using ::mx::sse::sincos::kSin3;
using ::mx::sse::sincos::Polynomials;
using ::mx::sse::sincos::Reduce;
using ::mx::sse::sincos::Reduced;
using ::mx::sse::sincos::Select;
using ::mx::sse::sincos::SignMask;

// Bit 1 of n, moved up to the sign bit.
inline __m128i QuadrantSign(__m128i n) {
    return _mm_slli_epi32(_mm_and_si128(n, _mm_set1_epi32(2)), 30);
}

inline void SinCos4Lanes(__m128 x, __m128* sines, __m128* cosines) {
    const Reduced red = Reduce(x);
    __m128 s;
    __m128 c;
    Polynomials(red, &s, &c);

    const __m128i n = _mm_castps_si128(red.biased);
    const __m128i one = _mm_set1_epi32(1);
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(n, one), one));
    // Quadrants 2 and 3 and negative angles negate the sine, 1 and 2 the
    // cosine.
    const __m128 sinSign = _mm_xor_ps(_mm_castsi128_ps(QuadrantSign(n)), _mm_and_ps(x, SignMask()));
    const __m128 cosSign = _mm_castsi128_ps(QuadrantSign(_mm_add_epi32(n, one)));
    *sines = _mm_xor_ps(Select(odd, s, c), sinSign);
    *cosines = _mm_xor_ps(Select(odd, c, s), cosSign);
}

// (cos x, sin x, cos x, sin x) of one angle: lanes 0 and 2 run the cosine
// polynomial, lanes 1 and 3 the sine polynomial, in one pass. Each lane does
// the same operations as the four-lane form, so the values are the same.
inline __m128 SinCosPairLanes(float angle) {
    const __m128 x = _mm_set1_ps(angle);
    const Reduced red = Reduce(x);
    const __m128 z = red.z;
    // The sine has one coefficient fewer: it starts a step later, and its
    // last step multiplies by r where the cosine's multiplies by z. Adding
    // -0 leaves the sine unchanged, signed zeros included.
    __m128 p = _mm_add_ps(_mm_mul_ps(_mm_set_ps(kSin3, kCos4, kSin3, kCos4), z),
                          _mm_set_ps(kSin2, kCos3, kSin2, kCos3));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set_ps(kSin1, kCos2, kSin1, kCos2));
    p = _mm_add_ps(_mm_mul_ps(p, z), _mm_set_ps(1.0f, kCos1, 1.0f, kCos1));
    const __m128 zr = _mm_unpacklo_ps(z, red.r);  // z r z r
    p = _mm_add_ps(_mm_mul_ps(p, zr), _mm_set_ps(-0.0f, 1.0f, -0.0f, 1.0f));

    // An odd quadrant swaps the pairs: cos from S, sin from C.
    const __m128i n = _mm_castps_si128(red.biased);
    const __m128i one = _mm_set1_epi32(1);
    const __m128 odd = _mm_castsi128_ps(_mm_cmpeq_epi32(_mm_and_si128(n, one), one));
    const __m128 swapped = _mm_shuffle_ps(p, p, _MM_SHUFFLE(2, 3, 0, 1));
    p = Select(odd, p, swapped);

    // Cosine lanes take n + 1, sine lanes n, and the sine lanes the sign of x.
    const __m128i signs = QuadrantSign(_mm_add_epi32(n, _mm_set_epi32(0, 1, 0, 1)));
    const __m128 angleSign = _mm_and_ps(x, _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f));
    return _mm_xor_ps(p, _mm_xor_ps(_mm_castsi128_ps(signs), angleSign));
}

}  // namespace
}  // namespace mx::sse2::sincos
