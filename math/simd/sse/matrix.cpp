// SSE family: matrix product, determinant and inverse, whole rows as
// four-lane vectors.
#include <cmath>

#include "sse_helpers.h"
#include "sse_routines.h"

namespace mx::sse {
namespace {

inline void StoreRows(MXMATRIX* out, const Rows& r) {
    _mm_storeu_ps(&out->_11, r.r1);
    _mm_storeu_ps(&out->_21, r.r2);
    _mm_storeu_ps(&out->_31, r.r3);
    _mm_storeu_ps(&out->_41, r.r4);
}

// Row a of the first operand times the second operand (rows b):
// ((a1·B1 + a2·B2) + a3·B3) + a4·B4.
inline __m128 RowTimes(__m128 a, const Rows& b) {
    __m128 s = _mm_add_ps(_mm_mul_ps(Splat<0>(a), b.r1), _mm_mul_ps(Splat<1>(a), b.r2));
    s = _mm_add_ps(s, _mm_mul_ps(Splat<2>(a), b.r3));
    return _mm_add_ps(s, _mm_mul_ps(Splat<3>(a), b.r4));
}

inline Rows Transpose(const Rows& r) {
    const __m128 t1 = _mm_unpacklo_ps(r.r1, r.r2);  // 11 21 12 22
    const __m128 t2 = _mm_unpacklo_ps(r.r3, r.r4);  // 31 41 32 42
    const __m128 t3 = _mm_unpackhi_ps(r.r1, r.r2);  // 13 23 14 24
    const __m128 t4 = _mm_unpackhi_ps(r.r3, r.r4);  // 33 43 34 44
    return {_mm_movelh_ps(t1, t2), _mm_movehl_ps(t2, t1), _mm_movelh_ps(t3, t4),
            _mm_movehl_ps(t4, t3)};
}

// Both operands are read whole before anything is stored, so out may be
// either operand or both. One instantiation per routine, so each inlines.
template <bool kTransposed>
void Multiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    const Rows a = LoadRows<false>(m1);
    const Rows b = LoadRows<false>(m2);
    const Rows p{RowTimes(a.r1, b), RowTimes(a.r2, b), RowTimes(a.r3, b), RowTimes(a.r4, b)};
    if constexpr (kTransposed) {
        StoreRows(out, Transpose(p));
    } else {
        StoreRows(out, p);
    }
}

// The 2x2 sub-determinants of rows 1-2 (a_jk) and of rows 3-4 (b_jk), the
// digits naming the columns, three pairs of column pairs per vector:
//   a_jk = m1j·m2k − m1k·m2j,  b_jk = m3j·m4k − m3k·m4j,
//   S1 = (a12, a34, b12, b34), S2 = (a13, a24, b13, b24), S3 = (a14, a23, b14, b23).
struct Minors {
    __m128 s1, s2, s3;
};

template <int j1, int j2, int k1, int k2>
inline __m128 PairMinors(__m128 top, __m128 upper, __m128 lower, __m128 bottom) {
    // Lanes 0-1 from rows 1 and 2, lanes 2-3 from rows 3 and 4.
    constexpr int kJ = _MM_SHUFFLE(j2, j1, j2, j1);
    constexpr int kK = _MM_SHUFFLE(k2, k1, k2, k1);
    const __m128 first_j = _mm_shuffle_ps(top, lower, kJ);
    const __m128 first_k = _mm_shuffle_ps(top, lower, kK);
    const __m128 second_j = _mm_shuffle_ps(upper, bottom, kJ);
    const __m128 second_k = _mm_shuffle_ps(upper, bottom, kK);
    return _mm_sub_ps(_mm_mul_ps(first_j, second_k), _mm_mul_ps(first_k, second_j));
}

inline Minors PairMinors(const Rows& m) {
    return {PairMinors<0, 2, 1, 3>(m.r1, m.r2, m.r3, m.r4),
            PairMinors<0, 1, 2, 3>(m.r1, m.r2, m.r3, m.r4),
            PairMinors<0, 1, 3, 2>(m.r1, m.r2, m.r3, m.r4)};
}

inline __m128 Reverse(__m128 v) {
    return _mm_shuffle_ps(v, v, _MM_SHUFFLE(0, 1, 2, 3));
}

// Laplace expansion along rows 1-2, in all four lanes:
//   D = (S1·rev(S1) − S2·rev(S2)) + S3·rev(S3), rev reversing the lanes,
//   det = D0 + D1 = (a12·b34 − a13·b24 + a14·b23) + (a34·b12 − a24·b13 + a23·b14).
// D is symmetric (D3 = D0, D2 = D1), so D + (D1, D0, D3, D2) holds det in
// every lane.
inline __m128 Determinant(const Minors& s) {
    const __m128 d = _mm_add_ps(
        _mm_sub_ps(_mm_mul_ps(s.s1, Reverse(s.s1)), _mm_mul_ps(s.s2, Reverse(s.s2))),
        _mm_mul_ps(s.s3, Reverse(s.s3)));
    return _mm_add_ps(d, _mm_shuffle_ps(d, d, _MM_SHUFFLE(2, 3, 0, 1)));
}

template <bool kAligned>
float DeterminantOf(const MXMATRIX* m) {
    return _mm_cvtss_f32(Determinant(PairMinors(LoadRows<kAligned>(m))));
}

}  // namespace

MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    Multiply<false>(out, m1, m2);
    return out;
}

MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    Multiply<true>(out, m1, m2);
    return out;
}

float MatrixfDeterminant(const MXMATRIX* m) {
    return IsAligned16(m) ? DeterminantOf<true>(m) : DeterminantOf<false>(m);
}

// The adjugate by cofactors, with the minors and determinant above. With
//   Q_j = (m2j, −m1j, m4j, −m3j)          (column j, signs folded in)
//   E_jk = (b_jk, b_jk, a_jk, a_jk)
// its rows are
//   row 1 = (Q2·E34 − Q3·E24) + Q4·E23
//   row 2 = (Q3·E14 − Q1·E34) − Q4·E13
//   row 3 = (Q1·E24 − Q2·E14) + Q4·E12
//   row 4 = (Q2·E13 − Q1·E23) − Q3·E12
// and the inverse is each row times r1(det).
MXMATRIX* MatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    const Rows r = LoadRows<false>(m);
    const Minors s = PairMinors(r);
    const __m128 det = Determinant(s);

    // Exactly zero or NaN: no inverse, and nothing is written.
    const float d = _mm_cvtss_f32(det);
    if (!(std::fabs(d) > 0.0f)) return nullptr;

    const __m128 sign = _mm_set1_ps(-0.0f);
    const __m128 neg1 = _mm_xor_ps(r.r1, sign);
    const __m128 neg3 = _mm_xor_ps(r.r3, sign);
    const __m128 lo12 = _mm_unpacklo_ps(r.r2, neg1);  // m21 −m11 m22 −m12
    const __m128 lo34 = _mm_unpacklo_ps(r.r4, neg3);  // m41 −m31 m42 −m32
    const __m128 hi12 = _mm_unpackhi_ps(r.r2, neg1);  // m23 −m13 m24 −m14
    const __m128 hi34 = _mm_unpackhi_ps(r.r4, neg3);  // m43 −m33 m44 −m34
    const __m128 q1 = _mm_movelh_ps(lo12, lo34);
    const __m128 q2 = _mm_movehl_ps(lo34, lo12);
    const __m128 q3 = _mm_movelh_ps(hi12, hi34);
    const __m128 q4 = _mm_movehl_ps(hi34, hi12);

    // E_jk from the minor vectors: lanes (2, 2, 0, 0) of S1 = (a12, a34, b12,
    // b34) give E12, lanes (3, 3, 1, 1) give E34; likewise S2 and S3.
    const __m128 e12 = _mm_shuffle_ps(s.s1, s.s1, _MM_SHUFFLE(0, 0, 2, 2));
    const __m128 e34 = _mm_shuffle_ps(s.s1, s.s1, _MM_SHUFFLE(1, 1, 3, 3));
    const __m128 e13 = _mm_shuffle_ps(s.s2, s.s2, _MM_SHUFFLE(0, 0, 2, 2));
    const __m128 e24 = _mm_shuffle_ps(s.s2, s.s2, _MM_SHUFFLE(1, 1, 3, 3));
    const __m128 e14 = _mm_shuffle_ps(s.s3, s.s3, _MM_SHUFFLE(0, 0, 2, 2));
    const __m128 e23 = _mm_shuffle_ps(s.s3, s.s3, _MM_SHUFFLE(1, 1, 3, 3));

    const __m128 adj1 =
        _mm_add_ps(_mm_sub_ps(_mm_mul_ps(q2, e34), _mm_mul_ps(q3, e24)), _mm_mul_ps(q4, e23));
    const __m128 adj2 =
        _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(q3, e14), _mm_mul_ps(q1, e34)), _mm_mul_ps(q4, e13));
    const __m128 adj3 =
        _mm_add_ps(_mm_sub_ps(_mm_mul_ps(q1, e24), _mm_mul_ps(q2, e14)), _mm_mul_ps(q4, e12));
    const __m128 adj4 =
        _mm_sub_ps(_mm_sub_ps(_mm_mul_ps(q2, e13), _mm_mul_ps(q1, e23)), _mm_mul_ps(q3, e12));

    const __m128 scale = Reciprocal(det);
    if (determinant != nullptr) *determinant = d;
    StoreRows(out, {_mm_mul_ps(adj1, scale), _mm_mul_ps(adj2, scale), _mm_mul_ps(adj3, scale),
                    _mm_mul_ps(adj4, scale)});
    return out;
}

}  // namespace mx::sse
