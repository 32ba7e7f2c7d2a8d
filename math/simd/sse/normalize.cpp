// SSE family: normalisation of three- and four-component vectors,
// quaternions and planes, by a refined reciprocal square root estimate.
#include <xmmintrin.h>

#include "normalize_kernels.h"
#include "sse_helpers.h"
#include "sse_routines.h"

namespace mx::sse {

namespace {

// v * q1((x² + y²) + (z² + w²)), with no zero test: zero gives NaN.
inline __m128 Normalize4(__m128 v) {
    return _mm_mul_ps(v, ReciprocalSqrt(SumOfSquares(v)));
}

}  // namespace

MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return sse_kernels::Vec3Normalize(out, v);
}

MXVECTOR4* Vec4Normalize(MXVECTOR4* out, const MXVECTOR4* v) {
    const __m128 r = Normalize4(_mm_loadu_ps(reinterpret_cast<const float*>(v)));
    _mm_storeu_ps(reinterpret_cast<float*>(out), r);
    return out;
}

MXQUATERNION* QuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q) {
    const __m128 r = Normalize4(_mm_loadu_ps(reinterpret_cast<const float*>(q)));
    _mm_storeu_ps(reinterpret_cast<float*>(out), r);
    return out;
}

MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    return sse_kernels::PlaneNormalize(out, p);
}

}  // namespace mx::sse
