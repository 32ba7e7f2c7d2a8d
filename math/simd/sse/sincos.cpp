// SSE family: sine and cosine of four angles.
#include "sincos_kernels.h"
#include "sse_routines.h"

namespace mx::sse {

void SinCos4(const float* angles, float* sines, float* cosines) {
    __m128 s;
    __m128 c;
    sincos::SinCos4Lanes(_mm_load_ps(angles), &s, &c);
    _mm_store_ps(sines, s);
    _mm_store_ps(cosines, c);
}

}  // namespace mx::sse
