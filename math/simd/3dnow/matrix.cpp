// 3DNow! matrix products, transpose, builders and determinant, each row of a
// matrix held as two pairs.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// (c1, c2) and (c3, c4) of a row.
struct Row {
    Pair lo, hi;
};

struct PairMatrix {
    Row r[4];
};

// Where each row's two pairs start.
constexpr float MXMATRIX::*kRowLo[4] = {&MXMATRIX::_11, &MXMATRIX::_21, &MXMATRIX::_31,
                                        &MXMATRIX::_41};
constexpr float MXMATRIX::*kRowHi[4] = {&MXMATRIX::_13, &MXMATRIX::_23, &MXMATRIX::_33,
                                        &MXMATRIX::_43};

inline Row LoadRow(const MXMATRIX* m, int i) {
    return {load(&(m->*kRowLo[i])), load(&(m->*kRowHi[i]))};
}

inline void StoreRow(MXMATRIX* out, int i, Row r) {
    store(&(out->*kRowLo[i]), r.lo);
    store(&(out->*kRowHi[i]), r.hi);
}

// Row j of the result is column j of m. All of m is read here.
inline PairMatrix Transposed(const MXMATRIX* m) {
    const Row r1 = LoadRow(m, 0), r2 = LoadRow(m, 1), r3 = LoadRow(m, 2), r4 = LoadRow(m, 3);
    return {{{punpckldq(r1.lo, r2.lo), punpckldq(r3.lo, r4.lo)},
             {punpckhdq(r1.lo, r2.lo), punpckhdq(r3.lo, r4.lo)},
             {punpckldq(r1.hi, r2.hi), punpckldq(r3.hi, r4.hi)},
             {punpckhdq(r1.hi, r2.hi), punpckhdq(r3.hi, r4.hi)}}};
}

// (a·b, c·d) of four-component rows, each sum (p1 + p2) + (p3 + p4).
inline Pair Dots(Row a, Row b, Row c, Row d) {
    return pfacc(pfacc(pfmul(a.lo, b.lo), pfmul(a.hi, b.hi)),
                 pfacc(pfmul(c.lo, d.lo), pfmul(c.hi, d.hi)));
}

// Row j of transpose(A·B) is (A1·Bj, A2·Bj, A3·Bj, A4·Bj), Bj the columns of
// B held as the rows of bt; rowOfA(i) gives row i of A.
template <typename RowOfA>
inline void StoreProductTransposed(MXMATRIX* out, RowOfA rowOfA, const PairMatrix& bt) {
    for (int j = 0; j < 4; ++j) {
        const Row b = bt.r[j];
        StoreRow(out, j, {Dots(rowOfA(0), b, rowOfA(1), b), Dots(rowOfA(2), b, rowOfA(3), b)});
    }
}

}  // namespace

// m2 is copied, transposed, first, so out may be m2; row i of out is written
// after row i of m1 has been read, so out may be m1.
MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    const PairMatrix bt = Transposed(m2);
    for (int i = 0; i < 4; ++i) {
        const Row a = LoadRow(m1, i);
        StoreRow(out, i, {Dots(a, bt.r[0], a, bt.r[1]), Dots(a, bt.r[2], a, bt.r[3])});
    }
    femms();
    return out;
}

// transpose(m1·m2). Every output row takes every row of m1, so when out is m1
// its rows are copied aside first.
MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    const PairMatrix bt = Transposed(m2);
    if (out == m1) {
        const PairMatrix a{{LoadRow(m1, 0), LoadRow(m1, 1), LoadRow(m1, 2), LoadRow(m1, 3)}};
        StoreProductTransposed(out, [&a](int i) { return a.r[i]; }, bt);
    } else {
        StoreProductTransposed(out, [m1](int i) { return LoadRow(m1, i); }, bt);
    }
    femms();
    return out;
}

// All of m is read before the first store, so out may be m.
MXMATRIX* MatrixTranspose(MXMATRIX* out, const MXMATRIX* m) {
    const PairMatrix t = Transposed(m);
    for (int i = 0; i < 4; ++i) StoreRow(out, i, t.r[i]);
    femms();
    return out;
}

// The identity with (x, y, z) in the fourth row.
MXMATRIX* MatrixTranslation(MXMATRIX* out, float x, float y, float z) {
    const Pair zero = constant(0.0f);
    StoreRow(out, 0, {constant(1.0f, 0.0f), zero});
    StoreRow(out, 1, {constant(0.0f, 1.0f), zero});
    StoreRow(out, 2, {zero, constant(1.0f, 0.0f)});
    StoreRow(out, 3, {punpckldq(splat(x), splat(y)), punpckldq(splat(z), constant(1.0f))});
    femms();
    return out;
}

// diag(sx, sy, sz, 1).
MXMATRIX* MatrixScaling(MXMATRIX* out, float sx, float sy, float sz) {
    const Pair zero = constant(0.0f);
    StoreRow(out, 0, {punpckldq(splat(sx), zero), zero});
    StoreRow(out, 1, {punpckldq(zero, splat(sy)), zero});
    StoreRow(out, 2, {zero, punpckldq(splat(sz), zero)});
    StoreRow(out, 3, {zero, constant(0.0f, 1.0f)});
    femms();
    return out;
}

// Expansion along the first row, the 3×3 minors built from the 2×2
// sub-determinants s_jk of rows 3 and 4 (j, k the columns):
//   c1 = (m22·s34 − m23·s24) + m24·s23,  c2 = (m21·s34 − m23·s14) + m24·s13,
//   c3 = (m21·s24 − m22·s14) + m24·s12,  c4 = (m21·s23 − m22·s13) + m23·s12,
//   det = (m11·c1 − m12·c2) + (m13·c3 − m14·c4).
float MatrixfDeterminant(const MXMATRIX* m) {
    const Row r1 = LoadRow(m, 0), r2 = LoadRow(m, 1), r3 = LoadRow(m, 2), r4 = LoadRow(m, 3);

    // (s12, s34), (s13, s24), (s14, s23).
    const Pair s12_34 = pfsub(pfmul(punpckldq(r3.lo, r3.hi), punpckhdq(r4.lo, r4.hi)),
                              pfmul(punpckhdq(r3.lo, r3.hi), punpckldq(r4.lo, r4.hi)));
    const Pair s13_24 = pfsub(pfmul(r3.lo, r4.hi), pfmul(r3.hi, r4.lo));
    const Pair s14_23 = pfsub(pfmul(r3.lo, swap_halves(r4.hi)), pfmul(swap_halves(r3.hi), r4.lo));

    const Pair c12 = pfadd(pfsub(pfmul(swap_halves(r2.lo), splat_hi(s12_34)),
                                 pfmul(splat_lo(r2.hi), punpckldq(splat_hi(s13_24), s14_23))),
                           pfmul(splat_hi(r2.hi), punpckldq(splat_hi(s14_23), s13_24)));
    const Pair c34 = pfadd(pfsub(pfmul(splat_lo(r2.lo), punpckhdq(s13_24, s14_23)),
                                 pfmul(splat_hi(r2.lo), punpckldq(s14_23, s13_24))),
                           pfmul(swap_halves(r2.hi), splat_lo(s12_34)));

    const Pair p = pfmul(r1.lo, c12);  // (m11·c1, m12·c2)
    const Pair q = pfmul(r1.hi, c34);  // (m13·c3, m14·c4)
    return femms_result(hsum(pfsub(punpckldq(p, q), punpckhdq(p, q))));
}

}  // namespace mx::MX_3DNOW_NS
