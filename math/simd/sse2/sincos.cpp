// SSE2 family: sine and cosine of four angles, and of one.
#include "sincos_sse2.h"
#include "sse2_routines.h"

namespace mx::sse2 {

void SinCos4(const float* angles, float* sines, float* cosines) {
    __m128 s;
    __m128 c;
    sincos::SinCos4Lanes(_mm_load_ps(angles), &s, &c);
    _mm_store_ps(sines, s);
    _mm_store_ps(cosines, c);
}

void SinCosPair(float angle, float* out) {
    _mm_storeu_ps(out, sincos::SinCosPairLanes(angle));
}

}  // namespace mx::sse2
