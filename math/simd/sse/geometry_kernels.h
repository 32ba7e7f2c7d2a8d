// Plane from points, four-dimensional cross product, quaternion of a rotation
// matrix, shadow and reflection matrices: the bodies shared by the SSE and
// SSE2 routines. Everything here sits in an anonymous namespace, so each
// family's file gets its own copy of the code and of the constants, compiled
// with that family's flags, and both families give bit-identical results.
// SSE1 intrinsics only: the SSE family includes this file too.
#pragma once

#include <xmmintrin.h>

#include "mx/mx.h"
#include "sse_helpers.h"

namespace {

namespace geometry {

using ::mx::sse::IsAligned16;
using ::mx::sse::kAllBits;
using ::mx::sse::Load3;
using ::mx::sse::ReciprocalSqrt;
using ::mx::sse::Splat;
using ::mx::sse::Sum4;

// Negate lanes 1 and 3, or lanes 0 and 2, by exclusive or.
alignas(16) constexpr float kNegateOdd[4] = {0.0f, -0.0f, 0.0f, -0.0f};
alignas(16) constexpr float kNegateEven[4] = {-0.0f, 0.0f, -0.0f, 0.0f};
alignas(16) constexpr float kNegateAll[4] = {-0.0f, -0.0f, -0.0f, -0.0f};
alignas(16) constexpr float kIdentity[4][4] = {
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, 1.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f, 0.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
};

// ((v0 + v1) + v2) in every lane.
inline __m128 Sum3(__m128 v) {
    return _mm_add_ps(_mm_add_ps(Splat<0>(v), Splat<1>(v)), Splat<2>(v));
}

// Rows at a 16-byte-aligned address go out whole, others in 8-byte halves.
inline void StoreRows(MXMATRIX* out, __m128 r0, __m128 r1, __m128 r2, __m128 r3) {
    if (IsAligned16(out)) {
        _mm_store_ps(&out->_11, r0);
        _mm_store_ps(&out->_21, r1);
        _mm_store_ps(&out->_31, r2);
        _mm_store_ps(&out->_41, r3);
        return;
    }
    const auto half = [](float* p) { return static_cast<__m64*>(static_cast<void*>(p)); };
    _mm_storel_pi(half(&out->_11), r0);
    _mm_storeh_pi(half(&out->_13), r0);
    _mm_storel_pi(half(&out->_21), r1);
    _mm_storeh_pi(half(&out->_23), r1);
    _mm_storel_pi(half(&out->_31), r2);
    _mm_storeh_pi(half(&out->_33), r2);
    _mm_storel_pi(half(&out->_41), r3);
    _mm_storeh_pi(half(&out->_43), r3);
}

// N = (V1 - V2) x (V1 - V3), each component e.y*f.z - e.z*f.y in the usual
// cycle; N*q1((Nx*Nx + Ny*Ny) + Nz*Nz) with no zero test, so collinear points
// give NaN; d = -((a*x1 + b*y1) + c*z1) with the normalised N.
inline MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                                const MXVECTOR3* v3) {
    const __m128 p = Load3(v1);
    const __m128 e = _mm_sub_ps(p, Load3(v2));
    const __m128 f = _mm_sub_ps(p, Load3(v3));
    // e * f.yzx - e.yzx * f holds (z, x, y) of the cross product.
    const __m128 e_yzx = _mm_shuffle_ps(e, e, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 f_yzx = _mm_shuffle_ps(f, f, _MM_SHUFFLE(3, 0, 2, 1));
    const __m128 zxy = _mm_sub_ps(_mm_mul_ps(e, f_yzx), _mm_mul_ps(e_yzx, f));
    const __m128 n = _mm_shuffle_ps(zxy, zxy, _MM_SHUFFLE(3, 0, 2, 1));

    const __m128 unit = _mm_mul_ps(n, ReciprocalSqrt(Sum3(_mm_mul_ps(n, n))));
    const __m128 d = _mm_xor_ps(Sum3(_mm_mul_ps(unit, p)), _mm_load_ps(kNegateAll));
    // (a, b) from unit; (c, d) from (c, c, d, d).
    const __m128 cd = _mm_shuffle_ps(unit, d, _MM_SHUFFLE(0, 0, 2, 2));
    _mm_storeu_ps(&out->a, _mm_shuffle_ps(unit, cd, _MM_SHUFFLE(2, 0, 1, 0)));
    return out;
}

// With the 2x2 minors of V and W (a = vx*wy - vy*wx, ... f = vz*ww - vw*wz):
// out = (U1*M1 + U2*M2) + U3*M3, lane by lane
// x = (uy*f - uz*e) + uw*d, y = (-ux*f + uz*c) - uw*b,
// z = (ux*e - uy*c) + uw*a, w = (-ux*d + uy*b) - uz*a.
inline MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4* pu, const MXVECTOR4* pv,
                            const MXVECTOR4* pw) {
    const __m128 u = _mm_loadu_ps(&pu->x);
    const __m128 v = _mm_loadu_ps(&pv->x);
    const __m128 w = _mm_loadu_ps(&pw->x);

    const __m128 v_zzyy = _mm_shuffle_ps(v, v, _MM_SHUFFLE(1, 1, 2, 2));
    const __m128 w_zzyy = _mm_shuffle_ps(w, w, _MM_SHUFFLE(1, 1, 2, 2));
    const __m128 v_wwwz = _mm_shuffle_ps(v, v, _MM_SHUFFLE(2, 3, 3, 3));
    const __m128 w_wwwz = _mm_shuffle_ps(w, w, _MM_SHUFFLE(2, 3, 3, 3));
    const __m128 v_yxxx = _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 0, 0, 1));
    const __m128 w_yxxx = _mm_shuffle_ps(w, w, _MM_SHUFFLE(0, 0, 0, 1));
    const __m128 m1 = _mm_sub_ps(_mm_mul_ps(v_zzyy, w_wwwz), _mm_mul_ps(v_wwwz, w_zzyy));  // f f e d
    const __m128 m2 = _mm_sub_ps(_mm_mul_ps(v_yxxx, w_wwwz), _mm_mul_ps(v_wwwz, w_yxxx));  // e c c b
    const __m128 m3 = _mm_sub_ps(_mm_mul_ps(v_yxxx, w_zzyy), _mm_mul_ps(v_zzyy, w_yxxx));  // d b a a

    // The signs go on U: (-u)*m is exactly -(u*m).
    const __m128 u1 = _mm_xor_ps(_mm_shuffle_ps(u, u, _MM_SHUFFLE(0, 0, 0, 1)), _mm_load_ps(kNegateOdd));
    const __m128 u2 = _mm_xor_ps(_mm_shuffle_ps(u, u, _MM_SHUFFLE(1, 1, 2, 2)), _mm_load_ps(kNegateEven));
    const __m128 u3 = _mm_xor_ps(_mm_shuffle_ps(u, u, _MM_SHUFFLE(2, 3, 3, 3)), _mm_load_ps(kNegateOdd));
    const __m128 r = _mm_add_ps(_mm_add_ps(_mm_mul_ps(u1, m1), _mm_mul_ps(u2, m2)), _mm_mul_ps(u3, m3));
    _mm_storeu_ps(&out->x, r);
    return out;
}

// Quaternion of a rotation matrix, by cases chosen without branches.
// Case c names the lane of the component under the root: 0 to 2 when the
// largest diagonal element m_ii (a tie keeps the earlier axis) gives
// s = sqrt(((1 + m_ii) - m_jj) - m_kk), 3 (w) when T = (m11 + m22) + m33 > 0
// gives s = sqrt(T + 1). That component is 0.5*s, f = 0.25/(0.5*s), and the
// others are sums or differences of mirrored off-diagonal pairs times f.
// Working lanes hold (pivot, P2, P1, P0) with P0 = (m23, m32),
// P1 = (m31, m13), P2 = (m12, m21); output lane l is working lane l ^ c.
// Case 3 takes all three differences; case c < 3 the difference in working
// lane 3 ^ c and the sums elsewhere.
struct RotationCase {
    float sign[4];    // -0 where the pair is subtracted
    float swap1[4];   // all bits when c & 1: exchange neighbouring lanes
};
alignas(16) constexpr RotationCase kRotationCases[4] = {
    {{0.0f, 0.0f, 0.0f, -0.0f}, {}},
    {{0.0f, 0.0f, -0.0f, 0.0f}, {kAllBits, kAllBits, kAllBits, kAllBits}},
    {{0.0f, -0.0f, 0.0f, 0.0f}, {}},
    {{0.0f, -0.0f, -0.0f, -0.0f}, {kAllBits, kAllBits, kAllBits, kAllBits}},
};
// The case from the sign bits of (m22 > m11, m33 > m11, m33 > m22, T > 0).
// A NaN compares false, as in the branch form.
alignas(16) constexpr unsigned char kRotationCaseOf[16] = {0, 1, 2, 1, 0, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3};
alignas(16) constexpr float kRotationOne[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// v where mask is clear, w where it is set.
inline __m128 Pick(__m128 mask, __m128 v, __m128 w) {
    return _mm_xor_ps(v, _mm_and_ps(mask, _mm_xor_ps(v, w)));
}

inline MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    const __m128 r0 = _mm_loadu_ps(&m->_11);
    const __m128 r1 = _mm_loadu_ps(&m->_21);
    const __m128 r2 = _mm_loadu_ps(&m->_31);

    const __m128 e = _mm_shuffle_ps(r0, r1, _MM_SHUFFLE(1, 1, 0, 0));     // m11 m11 m22 m22
    const __m128 diag = _mm_shuffle_ps(e, r2, _MM_SHUFFLE(2, 2, 2, 0));   // m11 m22 m33 m33
    // (T, m22, m33, m33) with T = (m11 + m22) + m33.
    const __m128 t = _mm_add_ss(_mm_add_ss(diag, _mm_movehl_ps(e, e)), _mm_movehl_ps(diag, diag));
    const __m128 zero = _mm_setzero_ps();
    const __m128 low = _mm_movelh_ps(diag, zero);                          // m11 m22 0 0

    const __m128 gt = _mm_cmpgt_ps(_mm_shuffle_ps(t, t, _MM_SHUFFLE(0, 2, 2, 1)),  // m22 m33 m33 T
                                   _mm_shuffle_ps(diag, low, _MM_SHUFFLE(2, 1, 0, 0)));  // m11 m11 m22 0
    const unsigned index = kRotationCaseOf[_mm_movemask_ps(gt)];
    const RotationCase& rc = kRotationCases[index];

    // The root's argument of every case, case c in lane c: 1 + T, or
    // ((1 + m_ii) - m_jj) - m_kk; the T lane subtracts zeros, which is exact.
    const __m128 lead = _mm_add_ps(_mm_load_ps(kRotationOne), _mm_shuffle_ps(diag, t, _MM_SHUFFLE(0, 2, 1, 0)));
    const __m128 next = _mm_shuffle_ps(diag, low, _MM_SHUFFLE(3, 0, 2, 1));  // m22 m33 m11 0
    const __m128 last = _mm_shuffle_ps(diag, low, _MM_SHUFFLE(3, 1, 0, 2));  // m33 m11 m22 0
    alignas(16) float roots[4];
    _mm_store_ps(roots, _mm_sub_ps(_mm_sub_ps(lead, next), last));
    const __m128 q = _mm_mul_ss(_mm_sqrt_ss(_mm_load_ss(&roots[index])), _mm_set_ss(0.5f));
    const __m128 f = _mm_div_ss(_mm_set_ss(0.25f), q);

    // (-, m12, m31, m23) and (-, m21, m13, m32).
    const __m128 u = _mm_shuffle_ps(r0, _mm_shuffle_ps(r2, r1, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 0, 1, 0));
    const __m128 v = _mm_shuffle_ps(r1, _mm_shuffle_ps(r0, r2, _MM_SHUFFLE(1, 1, 2, 2)), _MM_SHUFFLE(2, 0, 0, 0));
    // u + (-v) is u - v, bit for bit (but for the sign of a NaN).
    const __m128 pairs = _mm_add_ps(u, _mm_xor_ps(v, _mm_load_ps(rc.sign)));
    __m128 r = _mm_move_ss(_mm_mul_ps(pairs, Splat<0>(f)), q);
    r = Pick(_mm_load_ps(rc.swap1), r, _mm_shuffle_ps(r, r, _MM_SHUFFLE(2, 3, 0, 1)));
    // c & 2 exchanges the halves: each is stored straight to its place.
    const auto half = [out](unsigned first) { return static_cast<__m64*>(static_cast<void*>(&out->x + first)); };
    _mm_storel_pi(half(index & 2u), r);
    _mm_storeh_pi(half(2u - (index & 2u)), r);
    return out;
}

// P = plane*q1((a*a + b*b) + c*c), or zero when that sum is exactly 0;
// dot = (Pa*Lx + Pb*Ly) + (Pc*Lz + Pd*Lw); element (i, j) = dot*δij - Pi*Lj,
// the off-diagonal dot*0 taken as +0.
inline MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane) {
    const __m128 l = _mm_loadu_ps(&light->x);
    const __m128 p = _mm_loadu_ps(&plane->a);

    const __m128 len2 = Sum3(_mm_mul_ps(p, p));
    // A NaN length is not zero and stays NaN.
    const __m128 keep = _mm_cmpneq_ps(len2, _mm_setzero_ps());
    const __m128 pn = _mm_and_ps(keep, _mm_mul_ps(p, ReciprocalSqrt(len2)));

    const __m128 d0 = _mm_move_ss(_mm_setzero_ps(), Sum4(_mm_mul_ps(pn, l)));  // dot 0 0 0
    const __m128 d1 = _mm_shuffle_ps(d0, d0, _MM_SHUFFLE(1, 1, 0, 1));
    const __m128 d2 = _mm_shuffle_ps(d0, d0, _MM_SHUFFLE(1, 0, 1, 1));
    const __m128 d3 = _mm_shuffle_ps(d0, d0, _MM_SHUFFLE(0, 1, 1, 1));
    StoreRows(out, _mm_sub_ps(d0, _mm_mul_ps(Splat<0>(pn), l)),
              _mm_sub_ps(d1, _mm_mul_ps(Splat<1>(pn), l)),
              _mm_sub_ps(d2, _mm_mul_ps(Splat<2>(pn), l)),
              _mm_sub_ps(d3, _mm_mul_ps(Splat<3>(pn), l)));
    return out;
}

// P = plane*q1((a*a + b*b) + c*c), all four components, no zero test (a zero
// normal gives NaN); element (i, j) = δij - (2*Pi)*Nj with N = (Pa, Pb, Pc, 0).
inline MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE* plane) {
    const __m128 p = _mm_loadu_ps(&plane->a);
    const __m128 pn = _mm_mul_ps(p, ReciprocalSqrt(Sum3(_mm_mul_ps(p, p))));
    const __m128 n = _mm_movelh_ps(pn, _mm_unpackhi_ps(pn, _mm_setzero_ps()));
    const __m128 twice = _mm_add_ps(pn, pn);
    const __m128 r0 = _mm_sub_ps(_mm_load_ps(kIdentity[0]), _mm_mul_ps(Splat<0>(twice), n));
    const __m128 r1 = _mm_sub_ps(_mm_load_ps(kIdentity[1]), _mm_mul_ps(Splat<1>(twice), n));
    const __m128 r2 = _mm_sub_ps(_mm_load_ps(kIdentity[2]), _mm_mul_ps(Splat<2>(twice), n));
    const __m128 r3 = _mm_sub_ps(_mm_load_ps(kIdentity[3]), _mm_mul_ps(Splat<3>(twice), n));
    _mm_storeu_ps(&out->_11, r0);
    _mm_storeu_ps(&out->_21, r1);
    _mm_storeu_ps(&out->_31, r2);
    _mm_storeu_ps(&out->_41, r3);
    return out;
}

}  // namespace geometry

}  // namespace
