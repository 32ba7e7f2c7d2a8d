// SSE2 family: QuaternionRotationYawPitchRoll, MatrixRotationX, MatrixRotationY.
#include "sincos_sse2.h"
#include "sse2_routines.h"

namespace mx::sse2 {

MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch, float roll) {
    __m128 s;
    __m128 c;
    sincos::SinCos4Lanes(sse::sincos::HalfAngles(yaw, pitch, roll), &s, &c);
    _mm_storeu_ps(&out->x, sse::sincos::YawPitchRollQuaternion(s, c));
    return out;
}

// The zero elements come from masks and shuffles, not arithmetic, so they
// stay 0 for any angle, as in the reference.
MXMATRIX* MatrixRotationX(MXMATRIX* out, float angle) {
    const __m128 cs = sincos::SinCosPairLanes(angle);                         // c s c s
    const __m128 middle = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, 0));
    const __m128 sc = _mm_shuffle_ps(cs, cs, _MM_SHUFFLE(2, 3, 0, 1));       // s c s c
    const __m128 cns = _mm_xor_ps(cs, _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f));  // c -s c -s
    _mm_storeu_ps(&out->_11, _mm_set_ps(0.0f, 0.0f, 0.0f, 1.0f));
    _mm_storeu_ps(&out->_21, _mm_and_ps(sc, middle));   // 0 c s 0
    _mm_storeu_ps(&out->_31, _mm_and_ps(cns, middle));  // 0 -s c 0
    _mm_storeu_ps(&out->_41, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
    return out;
}

MXMATRIX* MatrixRotationY(MXMATRIX* out, float angle) {
    const __m128 cs = sincos::SinCosPairLanes(angle);                       // c s c s
    const __m128 cns = _mm_xor_ps(cs, _mm_set_ps(-0.0f, 0.0f, -0.0f, 0.0f));  // c -s c -s
    const __m128 zero = _mm_setzero_ps();
    const __m128 a = _mm_unpacklo_ps(cs, zero);  // c 0 s 0
    _mm_storeu_ps(&out->_11, _mm_unpacklo_ps(cns, zero));                    // c 0 -s 0
    _mm_storeu_ps(&out->_21, _mm_set_ps(0.0f, 0.0f, 1.0f, 0.0f));
    _mm_storeu_ps(&out->_31, _mm_shuffle_ps(a, a, _MM_SHUFFLE(3, 0, 1, 2)));  // s 0 c 0
    _mm_storeu_ps(&out->_41, _mm_set_ps(1.0f, 0.0f, 0.0f, 0.0f));
    return out;
}

}  // namespace mx::sse2
