// Planes: construction, transformation, line intersection, and the shadow
// and reflection matrices of a plane. A point is worked as (x, y) and
// (z, 0), a plane as (a, b) and (c, d), a matrix row as two pairs.
#include <cfloat>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// Keeps the low half, clears the high one.
inline Pair LowOnly(Pair a) { return pand(a, constant_bits(0xFFFFFFFFu, 0u)); }

// (x·u + z·w) + y·v of the points (x, y, z) and (u, v, w), in both halves.
inline Pair Dot3(Pair xy, Pair z0, Pair uv, Pair w0) {
    return hsum(pfadd(pfmul(xy, uv), pfmul(z0, w0)));
}

// One row of a matrix as two pairs.
struct Row {
    Pair lo;
    Pair hi;
};

inline void StoreRows(MXMATRIX* m, Row r1, Row r2, Row r3, Row r4) {
    store(&m->_11, r1.lo);
    store(&m->_13, r1.hi);
    store(&m->_21, r2.lo);
    store(&m->_23, r2.hi);
    store(&m->_31, r3.lo);
    store(&m->_33, r3.hi);
    store(&m->_41, r4.lo);
    store(&m->_43, r4.hi);
}

}  // namespace

// (a, b, c) = normal; d = -((nx·px + nz·pz) + ny·py).
MXPLANE* PlaneFromPointNormal(MXPLANE* out, const MXVECTOR3* point, const MXVECTOR3* normal) {
    const Pair nxy = load(&normal->x);
    const Pair nz0 = load_lo(&normal->z);
    const Pair d = negate(Dot3(nxy, nz0, load(&point->x), load_lo(&point->z)));
    store(&out->a, nxy);
    store(&out->c, punpckldq(nz0, d));
    femms();
    return out;
}

// N = (V2 - V1) × (V3 - V1), times q1(N·N), or zero when N·N <= FLT_MIN;
// d = -(N·V1). Collinear points give the plane (0, 0, 0, 0).
MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                         const MXVECTOR3* v3) {
    const Pair pxy = load(&v1->x);
    const Pair pz0 = load_lo(&v1->z);
    const Pair exy = pfsub(load(&v2->x), pxy);
    const Pair ez0 = pfsub(load_lo(&v2->z), pz0);
    const Pair fxy = pfsub(load(&v3->x), pxy);
    const Pair fz0 = pfsub(load_lo(&v3->z), pz0);
    // (ey·fz - ez·fy, ez·fx - ex·fz) from (ey, ez), (ez, ex) and the same of f.
    const Pair eyz = punpckldq(splat_hi(exy), ez0);
    const Pair ezx = punpckldq(ez0, exy);
    const Pair fyz = punpckldq(splat_hi(fxy), fz0);
    const Pair fzx = punpckldq(fz0, fxy);
    const Pair nxy = pfsub(pfmul(eyz, fzx), pfmul(ezx, fyz));
    // ex·fy - ey·fx, the high half ey·fx less itself: exactly 0.
    const Pair exfy = pfmul(exy, punpckldq(splat_hi(fxy), fxy));
    const Pair nz0 = pfsub(exfy, splat_hi(exfy));
    const Pair s = Dot3(nxy, nz0, nxy, nz0);
    const Pair keep = pfcmpgt(s, constant(FLT_MIN));
    const Pair q = rsqrt(s);
    const Pair uxy = pand(keep, pfmul(nxy, q));
    const Pair uz0 = pand(keep, pfmul(nz0, q));
    const Pair d = negate(Dot3(uxy, uz0, pxy, pz0));
    store(&out->a, uxy);
    store(&out->c, punpckldq(uz0, d));
    femms();
    return out;
}

// den = P·V1 - P·V2 over (a, b, c); null, out untouched, when it is exactly
// 0. Else t = (P·V1 + d)·r1(den) and out = V1 + t·(V2 - V1).
MXVECTOR3* PlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1,
                              const MXVECTOR3* v2) {
    const Pair ab = load(&p->a);
    const Pair c0 = load_lo(&p->c);
    const Pair cd = load(&p->c);
    const Pair axy = load(&v1->x);
    const Pair az0 = load_lo(&v1->z);
    const Pair bxy = load(&v2->x);
    const Pair bz0 = load_lo(&v2->z);
    // (P·V1, P·V2), each (a·x + c·z) + b·y.
    const Pair d12 = pfacc(pfadd(pfmul(ab, axy), pfmul(c0, az0)),
                           pfadd(pfmul(ab, bxy), pfmul(c0, bz0)));
    const Pair den = pfsub(d12, splat_hi(d12));
    if (lo_set(pfcmpeq(den, constant(0.0f)))) {
        femms();
        return nullptr;
    }
    const Pair t = splat_lo(pfmul(pfadd(d12, splat_hi(cd)), rcp(den)));
    const Pair xy = pfadd(axy, pfmul(t, pfsub(bxy, axy)));
    const Pair z0 = pfadd(az0, pfmul(t, pfsub(bz0, az0)));
    store(&out->x, xy);
    store_lo(&out->z, z0);
    femms();
    return out;
}

// out = (a, b, c, d)·M, summed ((a·R1 + b·R2) + c·R3) + d·R4.
MXPLANE* PlaneTransform(MXPLANE* out, const MXPLANE* p, const MXMATRIX* m) {
    const Pair ab = load(&p->a);
    const Pair cd = load(&p->c);
    const Pair a = splat_lo(ab), b = splat_hi(ab), c = splat_lo(cd), d = splat_hi(cd);
    const Row r1{load(&m->_11), load(&m->_13)};
    const Row r2{load(&m->_21), load(&m->_23)};
    const Row r3{load(&m->_31), load(&m->_33)};
    const Row r4{load(&m->_41), load(&m->_43)};
    const Pair lo = pfadd(pfadd(pfadd(pfmul(a, r1.lo), pfmul(b, r2.lo)), pfmul(c, r3.lo)),
                          pfmul(d, r4.lo));
    const Pair hi = pfadd(pfadd(pfadd(pfmul(a, r1.hi), pfmul(b, r2.hi)), pfmul(c, r3.hi)),
                          pfmul(d, r4.hi));
    store(&out->a, lo);
    store(&out->c, hi);
    femms();
    return out;
}

// P = this family's PlaneNormalize(plane), k = (a·x + c·z) + (b·y + d·w);
// out[i][j] = k·δij - P_i·L_j. A zero normal gives the zero matrix.
MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane) {
    MXPLANE normalised;
    PlaneNormalize(&normalised, plane);
    const Pair ab = load(&normalised.a);
    const Pair cd = load(&normalised.c);
    const Pair lxy = load(&light->x);
    const Pair lzw = load(&light->z);
    const Pair k = hsum(pfadd(pfmul(ab, lxy), pfmul(cd, lzw)));
    const Pair k0 = LowOnly(k);
    const Pair zero = constant(0.0f);
    const Pair kHi = punpckldq(zero, k);
    // Row i: (k·δij) - P_i·L, the diagonal pair first given k.
    auto row = [&](Pair pi, Pair diagLo, Pair diagHi) {
        return Row{pfsub(diagLo, pfmul(pi, lxy)), pfsub(diagHi, pfmul(pi, lzw))};
    };
    const Row r1 = row(splat_lo(ab), k0, zero);
    const Row r2 = row(splat_hi(ab), kHi, zero);
    const Row r3 = row(splat_lo(cd), zero, k0);
    const Row r4 = row(splat_hi(cd), zero, kHi);
    StoreRows(out, r1, r2, r3, r4);
    femms();
    return out;
}

// N = (a, b, c) of this family's PlaneNormalize(plane): δij - 2·N_i·N_j in
// the upper 3×3, the fourth row -2d·N, the fourth column (0, 0, 0, 1). A zero
// normal gives the identity.
MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE* plane) {
    MXPLANE normalised;
    PlaneNormalize(&normalised, plane);
    const Pair ab = load(&normalised.a);
    const Pair cd = load(&normalised.c);
    const Pair minusTwo = constant(-2.0f);
    // Adding the identity's row also gives the zeros off the diagonal a
    // positive sign, as δij - 2·N_i·N_j does.
    auto row = [&](Pair ni, Pair identityLo, Pair identityHi) {
        const Pair k = pfmul(minusTwo, ni);
        return Row{pfadd(pfmul(k, ab), identityLo), pfadd(LowOnly(pfmul(k, cd)), identityHi)};
    };
    const Pair zero = constant(0.0f);
    const Row r1 = row(splat_lo(ab), constant(1.0f, 0.0f), zero);
    const Row r2 = row(splat_hi(ab), constant(0.0f, 1.0f), zero);
    const Row r3 = row(splat_lo(cd), zero, constant(1.0f, 0.0f));
    const Row r4 = row(splat_hi(cd), zero, constant(0.0f, 1.0f));
    StoreRows(out, r1, r2, r3, r4);
    femms();
    return out;
}

}  // namespace mx::MX_3DNOW_NS
