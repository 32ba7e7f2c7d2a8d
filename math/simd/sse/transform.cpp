// SSE family: vectors times a matrix, the rows of the matrix taken as
// four-lane vectors and each input component broadcast across them.
#include "sse_helpers.h"
#include "sse_routines.h"

namespace mx::sse {
namespace {

// (x·R1 + y·R2) + (z·R3 + R4): the point (x, y, z, 1), all four lanes.
template <bool kAligned>
__m128 TransformPoint3(const MXVECTOR3* v, const MXMATRIX* m) {
    const __m128 x = _mm_load1_ps(&v->x);
    const __m128 y = _mm_load1_ps(&v->y);
    const __m128 z = _mm_load1_ps(&v->z);
    const Rows r = LoadRows<kAligned>(m);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r.r1), _mm_mul_ps(y, r.r2)),
                      _mm_add_ps(_mm_mul_ps(z, r.r3), r.r4));
}

// (x·R1 + R4) + y·R2: the point (x, y, 0, 1), all four lanes.
__m128 TransformPoint2(const MXVECTOR2* v, const MXMATRIX* m) {
    const __m128 x = _mm_load1_ps(&v->x);
    const __m128 y = _mm_load1_ps(&v->y);
    const __m128 r1 = _mm_loadu_ps(&m->_11);
    const __m128 r2 = _mm_loadu_ps(&m->_21);
    const __m128 r4 = _mm_loadu_ps(&m->_41);
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r1), r4), _mm_mul_ps(y, r2));
}

template <bool kAligned>
void Transform4(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    // The whole input is in a register before out, which may be v, is written.
    const __m128 in = _mm_loadu_ps(&v->x);
    const Rows r = LoadRows<kAligned>(m);
    const __m128 xy = _mm_add_ps(_mm_mul_ps(Splat<0>(in), r.r1), _mm_mul_ps(Splat<1>(in), r.r2));
    const __m128 zw = _mm_add_ps(_mm_mul_ps(Splat<2>(in), r.r3), _mm_mul_ps(Splat<3>(in), r.r4));
    _mm_storeu_ps(&out->x, _mm_add_ps(xy, zw));
}

template <bool kAligned>
void TransformNormal3(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const __m128 x = _mm_load1_ps(&v->x);
    const __m128 y = _mm_load1_ps(&v->y);
    const __m128 z = _mm_load1_ps(&v->z);
    const __m128 r1 = Load4<kAligned>(&m->_11);
    const __m128 r2 = Load4<kAligned>(&m->_21);
    const __m128 r3 = Load4<kAligned>(&m->_31);
    Store3(&out->x, _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, r1), _mm_mul_ps(y, r2)), _mm_mul_ps(z, r3)));
}

// No shortcut for w near 1 and no guard for w = 0: the refined reciprocal
// of w scales every lane.
inline __m128 DivideByW(__m128 p) {
    return _mm_mul_ps(p, Reciprocal(Splat<3>(p)));
}

}  // namespace

MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    _mm_storeu_ps(&out->x, TransformPoint2(v, m));
    return out;
}

MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const __m128 p = IsAligned16(m) ? TransformPoint3<true>(v, m) : TransformPoint3<false>(v, m);
    _mm_storeu_ps(&out->x, p);
    return out;
}

MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    if (IsAligned16(m)) {
        Transform4<true>(out, v, m);
    } else {
        Transform4<false>(out, v, m);
    }
    return out;
}

MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const __m128 x = _mm_load1_ps(&v->x);
    const __m128 y = _mm_load1_ps(&v->y);
    const __m128 r1 = _mm_loadu_ps(&m->_11);
    const __m128 r2 = _mm_loadu_ps(&m->_21);
    Store2(&out->x, _mm_add_ps(_mm_mul_ps(x, r1), _mm_mul_ps(y, r2)));
    return out;
}

MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    if (IsAligned16(m)) {
        TransformNormal3<true>(out, v, m);
    } else {
        TransformNormal3<false>(out, v, m);
    }
    return out;
}

MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    Store2(&out->x, DivideByW(TransformPoint2(v, m)));
    return out;
}

MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const __m128 p = IsAligned16(m) ? TransformPoint3<true>(v, m) : TransformPoint3<false>(v, m);
    Store3(&out->x, DivideByW(p));
    return out;
}

}  // namespace mx::sse
