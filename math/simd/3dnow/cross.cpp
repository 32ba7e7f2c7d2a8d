// The four-dimensional cross product, in pairs.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// (a.hi, a.lo): PSWAPD is an extension, so unpacked.
inline Pair Swap(Pair a) { return punpckldq(splat_hi(a), a); }

// Sign flips of one half: a product with a negated factor is the negated
// product, so (u - v) can be summed as (u + (-v)) with the same rounding.
inline Pair NegateLo(Pair a) { return pxor(a, constant_bits(0x80000000u, 0u)); }
inline Pair NegateHi(Pair a) { return pxor(a, constant_bits(0u, 0x80000000u)); }

}  // namespace

// With the minors of V and W, a = vx·wy - vy·wx, b = vx·wz - vz·wx,
// c = vx·ww - vw·wx, d = vy·wz - vz·wy, e = vy·ww - vw·wy, f = vz·ww - vw·wz:
// out = ((uy·f - uz·e) + uw·d, (-ux·f + uz·c) - uw·b,
//        (ux·e - uy·c) + uw·a, (-ux·d + uy·b) - uz·a).
MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w) {
    const Pair uxy = load(&u->x);
    const Pair uzw = load(&u->z);
    const Pair vxy = load(&v->x);
    const Pair vzw = load(&v->z);
    const Pair wxy = load(&w->x);
    const Pair wzw = load(&w->z);

    // (vx·wy, vy·wx) and (vz·ww, vw·wz) give (a, f).
    const Pair p1 = pfmul(vxy, Swap(wxy));
    const Pair p2 = pfmul(vzw, Swap(wzw));
    const Pair af = pfsub(punpckldq(p1, p2), punpckhdq(p1, p2));
    const Pair bc = pfsub(pfmul(splat_lo(vxy), wzw), pfmul(vzw, splat_lo(wxy)));
    const Pair de = pfsub(pfmul(splat_hi(vxy), wzw), pfmul(vzw, splat_hi(wxy)));

    const Pair ux = splat_lo(uxy), uy = splat_hi(uxy), uz = splat_lo(uzw), uw = splat_hi(uzw);
    // (uy·f, -ux·f) + (-uz·e, uz·c) + (uw·d, -uw·b)
    const Pair xy = pfadd(pfadd(pfmul(NegateHi(Swap(uxy)), splat_hi(af)),
                                pfmul(NegateLo(uz), punpckhdq(de, bc))),
                          pfmul(NegateHi(uw), punpckldq(de, bc)));
    // (ux·e, -ux·d) + (-uy·c, uy·b) + (uw·a, -uz·a)
    const Pair zw = pfadd(pfadd(pfmul(NegateHi(ux), Swap(de)), pfmul(NegateLo(uy), Swap(bc))),
                          pfmul(NegateHi(Swap(uzw)), splat_lo(af)));
    store(&out->x, xy);
    store(&out->z, zw);
    femms();
    return out;
}

}  // namespace mx::MX_3DNOW_NS
