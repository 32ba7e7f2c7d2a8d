// 3DNow! and extended-3DNow! matrix inverse: the adjugate by cofactors in
// pairs, times r1 of the determinant. The two routines compute the same
// values step for step; the extended one swaps halves with PSWAPD and takes
// the first sub-determinants' differences with PFNACC.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// (c1, c2) and (c3, c4) of a row.
struct Row {
    Pair lo, hi;
};

template <bool kExtended>
inline Pair Swap(Pair a) {
    if constexpr (kExtended) {
        return pswapd(a);
    } else {
        return swap_halves(a);
    }
}

// The 2×2 sub-determinants d_jk = p_j·q_k − p_k·q_j of two rows p, q (j, k
// the columns), as (d12, d34), (d13, d24), (d14, d23).
struct Minors {
    Pair d12_34, d13_24, d14_23;
};

template <bool kExtended>
inline Minors MinorsOf(Row p, Row q) {
    Pair d12_34;
    if constexpr (kExtended) {
        // (p1·q2, p2·q1) and (p3·q4, p4·q3), each differenced within itself.
        d12_34 = pfnacc(pfmul(p.lo, pswapd(q.lo)), pfmul(p.hi, pswapd(q.hi)));
    } else {
        // (p1, p3)·(q2, q4) − (p2, p4)·(q1, q3).
        d12_34 = pfsub(pfmul(punpckldq(p.lo, p.hi), punpckhdq(q.lo, q.hi)),
                       pfmul(punpckhdq(p.lo, p.hi), punpckldq(q.lo, q.hi)));
    }
    return {d12_34, pfsub(pfmul(p.lo, q.hi), pfmul(p.hi, q.lo)),
            pfsub(pfmul(p.lo, Swap<kExtended>(q.hi)), pfmul(Swap<kExtended>(p.hi), q.lo))};
}

// Half of the adjugate: with C_j = (q_j, −p_j), column j of the rows p, q
// with the cofactor signs folded in, and d_jk the sub-determinants of the
// other two rows, the pairs that rows 1 to 4 of the adjugate take from them:
//   (C2·d34 − C3·d24) + C4·d23,  (C3·d14 − C1·d34) − C4·d13,
//   (C1·d24 − C2·d14) + C4·d12,  (C2·d13 − C1·d23) − C3·d12,
// each d splatted. Negating the p terms gives, bit for bit, the negated sums.
struct AdjugateHalf {
    Pair row[4];
};

inline AdjugateHalf CofactorsOf(Row p, Row q, const Minors& d) {
    const Pair np_lo = negate(p.lo), np_hi = negate(p.hi);
    const Pair c1 = punpckldq(q.lo, np_lo), c2 = punpckhdq(q.lo, np_lo);
    const Pair c3 = punpckldq(q.hi, np_hi), c4 = punpckhdq(q.hi, np_hi);
    const Pair d12 = splat_lo(d.d12_34), d34 = splat_hi(d.d12_34);
    const Pair d13 = splat_lo(d.d13_24), d24 = splat_hi(d.d13_24);
    const Pair d14 = splat_lo(d.d14_23), d23 = splat_hi(d.d14_23);
    return {{pfadd(pfsub(pfmul(c2, d34), pfmul(c3, d24)), pfmul(c4, d23)),
             pfsub(pfsub(pfmul(c3, d14), pfmul(c1, d34)), pfmul(c4, d13)),
             pfadd(pfsub(pfmul(c1, d24), pfmul(c2, d14)), pfmul(c4, d12)),
             pfsub(pfsub(pfmul(c2, d13), pfmul(c1, d23)), pfmul(c3, d12))}};
}

// The adjugate A: columns 1-2 from rows 1-2 of m and the sub-determinants of
// rows 3-4, columns 3-4 the other way round. det = m11·A11 + m21·A12 +
// m31·A13 + m41·A14, summed (p1 + p2) + (p3 + p4). All of m is read before
// out, which may be m, is written.
template <bool kExtended>
MXMATRIX* Inverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    const Row r1{load(&m->_11), load(&m->_13)};
    const Row r2{load(&m->_21), load(&m->_23)};
    const Row r3{load(&m->_31), load(&m->_33)};
    const Row r4{load(&m->_41), load(&m->_43)};

    const AdjugateHalf left = CofactorsOf(r1, r2, MinorsOf<kExtended>(r3, r4));
    const AdjugateHalf right = CofactorsOf(r3, r4, MinorsOf<kExtended>(r1, r2));

    const Pair det = hsum(pfacc(pfmul(punpckldq(r1.lo, r2.lo), left.row[0]),
                                pfmul(punpckldq(r3.lo, r4.lo), right.row[0])));

    // Written before the test, so a caller learns the determinant of a
    // singular matrix too.
    if (determinant != nullptr) store_lo(determinant, det);
    if (lo_set(pfcmpeq(det, constant(0.0f)))) {
        femms();
        return nullptr;
    }

    const Pair r = rcp(det);
    store(&out->_11, pfmul(left.row[0], r));
    store(&out->_13, pfmul(right.row[0], r));
    store(&out->_21, pfmul(left.row[1], r));
    store(&out->_23, pfmul(right.row[1], r));
    store(&out->_31, pfmul(left.row[2], r));
    store(&out->_33, pfmul(right.row[2], r));
    store(&out->_41, pfmul(left.row[3], r));
    store(&out->_43, pfmul(right.row[3], r));
    femms();
    return out;
}

}  // namespace

// The adjugate times r1(det); null and out untouched when det is exactly 0.
MXMATRIX* MatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    return Inverse<false>(out, determinant, m);
}

namespace extended {

// The same values as the 3DNow! routine, with PSWAPD and PFNACC.
MXMATRIX* MatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    return Inverse<true>(out, determinant, m);
}

}  // namespace extended

}  // namespace mx::MX_3DNOW_NS
