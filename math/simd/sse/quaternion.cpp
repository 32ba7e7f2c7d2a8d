// SSE family: quaternion product and inverse.
#include <xmmintrin.h>

#include "sse_helpers.h"
#include "sse_routines.h"

namespace mx::sse {

namespace {

// Sign masks: -0.0f flips a lane's sign bit under XOR, 0.0f leaves it.
alignas(16) constexpr float kProductSignsX[4] = {0.0f, -0.0f, 0.0f, -0.0f};
alignas(16) constexpr float kProductSignsY[4] = {0.0f, 0.0f, -0.0f, -0.0f};
alignas(16) constexpr float kProductSignsZ[4] = {-0.0f, 0.0f, 0.0f, -0.0f};
alignas(16) constexpr float kConjugateSigns[4] = {-0.0f, -0.0f, -0.0f, 0.0f};

inline __m128 Load(const MXQUATERNION* q) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(q));
}

inline void Store(MXQUATERNION* out, __m128 r) {
    _mm_storeu_ps(reinterpret_cast<float*>(out), r);
}

inline __m128 Signed(__m128 v, const float (&signs)[4]) {
    return _mm_xor_ps(v, _mm_load_ps(signs));
}

}  // namespace

// Q1 then Q2, with A = Q1 and B = Q2, added in this order:
//   ((bw*(ax, ay, az, aw) + bx*(aw, -az, ay, -ax)) + by*(az, aw, -ax, -ay))
//     + bz*(-ay, ax, aw, -az)
// The signs go on A's lanes before the product, which only moves them.
MXQUATERNION* QuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1,
                                 const MXQUATERNION* q2) {
    const __m128 a = Load(q1);
    const __m128 b = Load(q2);
    const __m128 ax = Signed(_mm_shuffle_ps(a, a, _MM_SHUFFLE(0, 1, 2, 3)), kProductSignsX);
    const __m128 ay = Signed(_mm_shuffle_ps(a, a, _MM_SHUFFLE(1, 0, 3, 2)), kProductSignsY);
    const __m128 az = Signed(_mm_shuffle_ps(a, a, _MM_SHUFFLE(2, 3, 0, 1)), kProductSignsZ);
    __m128 r = _mm_add_ps(_mm_mul_ps(Splat<3>(b), a), _mm_mul_ps(Splat<0>(b), ax));
    r = _mm_add_ps(r, _mm_mul_ps(Splat<1>(b), ay));
    Store(out, _mm_add_ps(r, _mm_mul_ps(Splat<2>(b), az)));
    return out;
}

// (-x, -y, -z, w) * r1((x² + y²) + (z² + w²)); no zero test, so zero gives
// NaN, and no shortcut for unit quaternions.
MXQUATERNION* QuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q) {
    const __m128 v = Load(q);
    const __m128 r1 = Reciprocal(SumOfSquares(v));
    Store(out, _mm_mul_ps(Signed(v, kConjugateSigns), r1));
    return out;
}

}  // namespace mx::sse
