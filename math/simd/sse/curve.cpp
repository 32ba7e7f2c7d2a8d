// SSE family: Hermite, Catmull-Rom and barycentric interpolation. The four
// curve weights are formed at once, one lane each, from basis rows:
// w = ((s*B1 + B0) + s²*B2) + s³*B3 with s² = s*s and s³ = s²*s.
#include <xmmintrin.h>

#include "sse_helpers.h"
#include "sse_routines.h"

namespace mx::sse {

namespace {

// Rows by power of s: B0, B1, B2, B3.
alignas(16) constexpr float kHermite[4][4] = {
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {-3.0f, -2.0f, 3.0f, -1.0f},
    {2.0f, 1.0f, -2.0f, 1.0f},
};
// Catmull-Rom basis. Each column's four entries sum to 1 at s = 1, so the lanes give weights (0,
// 1, 0, 0) at s = 0 and (0, 0, 1, 0) at s = 1: the curve runs from v1 to v2, and v0 and v3 only
// shape it.
alignas(16) constexpr float kCatmullRom[4][4] = {
    {0.0f, 1.0f, 0.0f, 0.0f},
    {-0.5f, 0.0f, 0.5f, 0.0f},
    {1.0f, -2.5f, 2.0f, -0.5f},
    {-0.5f, 1.5f, -1.5f, 0.5f},
};

// The rows are read with aligned loads, so every basis table needs alignas(16). Worked with
// Catmull-Rom at s = 0.5, the weights come out (-0.0625, 0.5625, 0.5625, -0.0625), which sum to 1.
inline __m128 Weights(const float (&basis)[4][4], float s) {
    const __m128 s1 = _mm_set1_ps(s);
    const __m128 s2 = _mm_mul_ps(s1, s1);
    const __m128 s3 = _mm_mul_ps(s2, s1);
    // The additions follow the header's fixed order, so a given s always yields the same rounded
    // weights.
    __m128 w = _mm_add_ps(_mm_mul_ps(s1, _mm_load_ps(basis[1])), _mm_load_ps(basis[0]));
    w = _mm_add_ps(w, _mm_mul_ps(s2, _mm_load_ps(basis[2])));
    return _mm_add_ps(w, _mm_mul_ps(s3, _mm_load_ps(basis[3])));
}

// ((w0*p0 + w1*p1) + w2*p2) + w3*p3, whole vectors.
inline __m128 Blend(__m128 w, __m128 p0, __m128 p1, __m128 p2, __m128 p3) {
    // The sums are grouped the same way as in Blend2, so the two-, three- and four-component
    // routines combine their terms in the same order.
    __m128 r = _mm_add_ps(_mm_mul_ps(Splat<0>(w), p0), _mm_mul_ps(Splat<1>(w), p1));
    r = _mm_add_ps(r, _mm_mul_ps(Splat<2>(w), p2));
    return _mm_add_ps(r, _mm_mul_ps(Splat<3>(w), p3));
}

// The same sums for two-component points, two points to a register: the
// products take two multiplies and the halves are added in the same order.
inline void Blend2(MXVECTOR2* out, __m128 w, const MXVECTOR2* p0, const MXVECTOR2* p1,
                   const MXVECTOR2* p2, const MXVECTOR2* p3) {
    // _mm_loadh_pi keeps the low half of its first operand and fills the high half with the 8
    // bytes at p1, so one register carries two points.
    const __m128 p01 = _mm_loadh_pi(Load2(p0), reinterpret_cast<const __m64*>(p1));
    const __m128 p23 = _mm_loadh_pi(Load2(p2), reinterpret_cast<const __m64*>(p3));
    // Unpacking w with itself gives (w0, w0, w1, w1) here and (w2, w2, w3, w3) below, so each
    // weight meets both components of its point.
    const __m128 lo = _mm_mul_ps(_mm_unpacklo_ps(w, w), p01);  // w0*p0, w1*p1
    const __m128 hi = _mm_mul_ps(_mm_unpackhi_ps(w, w), p23);  // w2*p2, w3*p3
    // movehl brings w1*p1 down beside w0*p0; the next two additions bring in w2*p2 and then w3*p3,
    // matching Blend's order.
    __m128 r = _mm_add_ps(lo, _mm_movehl_ps(lo, lo));
    r = _mm_add_ps(r, hi);
    Store2(out, _mm_add_ps(r, _mm_movehl_ps(hi, hi)));
}

// (p1 + f*(p2 - p1)) + g*(p3 - p1).
inline __m128 Bary(__m128 p1, __m128 p2, __m128 p3, float f, float g) {
    // Here f weights p2 and g weights p3. For example, p1 = (0, 0), p2 = (2, 0), p3 = (0, 4) with
    // f = 0.5 and g = 0.25 gives (1, 1).
    const __m128 along2 = _mm_mul_ps(_mm_set1_ps(f), _mm_sub_ps(p2, p1));
    const __m128 along3 = _mm_mul_ps(_mm_set1_ps(g), _mm_sub_ps(p3, p1));
    return _mm_add_ps(_mm_add_ps(p1, along2), along3);
}

// Unaligned load, so callers' vectors need no 16-byte alignment.
inline __m128 Load4(const MXVECTOR4* v) {
    return _mm_loadu_ps(reinterpret_cast<const float*>(v));
}

inline void Store4(MXVECTOR4* out, __m128 r) {
    _mm_storeu_ps(reinterpret_cast<float*>(out), r);
}

}  // namespace

// Weight lanes 0 to 3 go to v1, t1, v2 and t2 in that order, so the tangents take the lanes that
// vanish at both ends. In every routine below, all inputs are read before out is written, so out
// may be one of the inputs.
MXVECTOR2* Vec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1,
                       const MXVECTOR2* v2, const MXVECTOR2* t2, float s) {
    Blend2(out, Weights(kHermite, s), v1, t1, v2, t2);
    return out;
}

MXVECTOR3* Vec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1,
                       const MXVECTOR3* v2, const MXVECTOR3* t2, float s) {
    // The same weights and blend as the four-component form; only the load and store differ.
    Store3(out, Blend(Weights(kHermite, s), Load3(v1), Load3(t1), Load3(v2), Load3(t2)));
    return out;
}

MXVECTOR4* Vec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1,
                       const MXVECTOR4* v2, const MXVECTOR4* t2, float s) {
    Store4(out, Blend(Weights(kHermite, s), Load4(v1), Load4(t1), Load4(v2), Load4(t2)));
    return out;
}

MXVECTOR2* Vec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1,
                          const MXVECTOR2* v2, const MXVECTOR2* v3, float s) {
    Blend2(out, Weights(kCatmullRom, s), v0, v1, v2, v3);
    return out;
}

MXVECTOR3* Vec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1,
                          const MXVECTOR3* v2, const MXVECTOR3* v3, float s) {
    Store3(out, Blend(Weights(kCatmullRom, s), Load3(v0), Load3(v1), Load3(v2), Load3(v3)));
    return out;
}

MXVECTOR4* Vec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1,
                          const MXVECTOR4* v2, const MXVECTOR4* v3, float s) {
    Store4(out, Blend(Weights(kCatmullRom, s), Load4(v0), Load4(v1), Load4(v2), Load4(v3)));
    return out;
}

// The weight of v1 is never formed: it is what f and g leave, since the code measures along v2 -
// v1 and v3 - v1.
MXVECTOR2* Vec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2,
                           const MXVECTOR2* v3, float f, float g) {
    Store2(out, Bary(Load2(v1), Load2(v2), Load2(v3), f, g));
    return out;
}

MXVECTOR3* Vec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                           const MXVECTOR3* v3, float f, float g) {
    Store3(out, Bary(Load3(v1), Load3(v2), Load3(v3), f, g));
    return out;
}

MXVECTOR4* Vec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2,
                           const MXVECTOR4* v3, float f, float g) {
    Store4(out, Bary(Load4(v1), Load4(v2), Load4(v3), f, g));
    return out;
}

}  // namespace mx::sse
