// SSE family: the point where a line meets a plane.
#include <xmmintrin.h>

#include <cmath>

#include "sse_helpers.h"
#include "sse_routines.h"

namespace mx::sse {

// With n1 = (a*x1 + b*y1) + c*z1 and n2 likewise for V2: den = n1 - n2.
// A den of exactly 0 (parallel line, or V1 == V2) or NaN gives null and the
// output is not written. Otherwise t = (n1 + d) * r1(den) and
// out = V1 + t*(V2 - V1). No test on t: a tiny den gives infinities.
MXVECTOR3* PlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1,
                              const MXVECTOR3* v2) {
    const __m128 plane = _mm_loadu_ps(reinterpret_cast<const float*>(p));
    const __m128 a = Load3(v1);
    const __m128 b = Load3(v2);

    // Both dot products at once: n1 in lane 0, n2 in lane 2.
    const __m128 pa = _mm_mul_ps(plane, a);
    const __m128 pb = _mm_mul_ps(plane, b);
    const __m128 xy = _mm_movelh_ps(pa, pb);  // a*x1, b*y1, a*x2, b*y2
    const __m128 z = _mm_movehl_ps(pb, pa);   // c*z1, -, c*z2, -
    const __m128 n = _mm_add_ps(_mm_add_ps(xy, _mm_shuffle_ps(xy, xy, _MM_SHUFFLE(2, 3, 0, 1))), z);
    const __m128 den = _mm_sub_ss(n, _mm_movehl_ps(n, n));

    // False for 0, -0 and NaN alike.
    if (!(std::fabs(_mm_cvtss_f32(den)) > 0.0f)) return nullptr;

    const __m128 num = _mm_add_ss(n, Splat<3>(plane));
    const __m128 r1 = Reciprocal(den);
    const __m128 t = _mm_mul_ss(num, r1);
    const __m128 tt = Splat<0>(t);
    Store3(out, _mm_add_ps(a, _mm_mul_ps(tt, _mm_sub_ps(b, a))));
    return out;
}

}  // namespace mx::sse
