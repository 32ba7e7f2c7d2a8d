// Hermite, Catmull-Rom and barycentric interpolation. The weights are formed
// two at a time, each in the order of its polynomial, and every output pair
// sums its weighted inputs left to right. A vector is worked as (x, y) and
// (z, w) or (z, 0).
#include <type_traits>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

inline Pair LoadZ(const MXVECTOR3* v) { return load_lo(&v->z); }
inline Pair LoadZ(const MXVECTOR4* v) { return load(&v->z); }
inline void StoreZ(MXVECTOR3* v, Pair a) { store_lo(&v->z, a); }
inline void StoreZ(MXVECTOR4* v, Pair a) { store(&v->z, a); }

// Applies `blend` to the (x, y) pairs of the four inputs and, for three and
// four components, to the (z, w) pairs; every input is read before out is
// written.
template <typename V, typename Blend>
V* Apply(V* out, const V* p0, const V* p1, const V* p2, const V* p3, Blend blend) {
    const Pair xy = blend(load(&p0->x), load(&p1->x), load(&p2->x), load(&p3->x));
    if constexpr (std::is_same_v<V, MXVECTOR2>) {
        store(&out->x, xy);
    } else {
        const Pair zw = blend(LoadZ(p0), LoadZ(p1), LoadZ(p2), LoadZ(p3));
        store(&out->x, xy);
        StoreZ(out, zw);
    }
    femms();
    return out;
}

// h1 = (2s³ - 3s²) + 1, h2 = (s³ - 2s²) + s, h3 = -2s³ + 3s², h4 = s³ - s²;
// out = ((h1·V1 + h2·T1) + h3·V2) + h4·T2.
template <typename V>
V* Hermite(V* out, const V* v1, const V* t1, const V* v2, const V* t2, float s) {
    const Pair s1 = splat(s);
    const Pair s2 = pfmul(s1, s1);
    const Pair s3 = pfmul(s2, s1);
    const Pair h12 = pfadd(pfsub(pfmul(constant(2.0f, 1.0f), s3), pfmul(constant(3.0f, 2.0f), s2)),
                           punpckldq(constant(1.0f), s1));
    const Pair h34 = pfsub(pfmul(constant(-2.0f, 1.0f), s3), pfmul(constant(-3.0f, 1.0f), s2));
    const Pair h1 = splat_lo(h12), h2 = splat_hi(h12), h3 = splat_lo(h34), h4 = splat_hi(h34);
    return Apply(out, v1, t1, v2, t2, [&](Pair a, Pair b, Pair c, Pair d) {
        return pfadd(pfadd(pfadd(pfmul(h1, a), pfmul(h2, b)), pfmul(h3, c)), pfmul(h4, d));
    });
}

// w0 = (-s³ + 2s²) - s, w1 = (3s³ - 5s²) + 2, w2 = (-3s³ + 4s²) + s,
// w3 = s³ - s²; out = 0.5·(((w0·V0 + w1·V1) + w2·V2) + w3·V3).
template <typename V>
V* CatmullRom(V* out, const V* v0, const V* v1, const V* v2, const V* v3, float s) {
    const Pair s1 = splat(s);
    const Pair s2 = pfmul(s1, s1);
    const Pair s3 = pfmul(s2, s1);
    // Subtracting s is adding -s; the last weight takes 0.
    const Pair w01 = pfadd(pfadd(pfmul(constant(-1.0f, 3.0f), s3), pfmul(constant(2.0f, -5.0f), s2)),
                           punpckldq(negate(s1), constant(2.0f)));
    const Pair w23 = pfadd(pfadd(pfmul(constant(-3.0f, 1.0f), s3), pfmul(constant(4.0f, -1.0f), s2)),
                           punpckldq(s1, constant(0.0f)));
    const Pair w0 = splat_lo(w01), w1 = splat_hi(w01), w2 = splat_lo(w23), w3 = splat_hi(w23);
    const Pair half = constant(0.5f);
    return Apply(out, v0, v1, v2, v3, [&](Pair a, Pair b, Pair c, Pair d) {
        return pfmul(half, pfadd(pfadd(pfadd(pfmul(w0, a), pfmul(w1, b)), pfmul(w2, c)), pfmul(w3, d)));
    });
}

// out = (V1 + f·(V2 - V1)) + g·(V3 - V1).
template <typename V>
V* BaryCentric(V* out, const V* v1, const V* v2, const V* v3, float f, float g) {
    const Pair fs = splat(f);
    const Pair gs = splat(g);
    // The fourth input slot is unused.
    return Apply(out, v1, v2, v3, v3, [&](Pair a, Pair b, Pair c, Pair) {
        return pfadd(pfadd(a, pfmul(fs, pfsub(b, a))), pfmul(gs, pfsub(c, a)));
    });
}

}  // namespace

MXVECTOR2* Vec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1,
                       const MXVECTOR2* v2, const MXVECTOR2* t2, float s) {
    return Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR3* Vec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1,
                       const MXVECTOR3* v2, const MXVECTOR3* t2, float s) {
    return Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR4* Vec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1,
                       const MXVECTOR4* v2, const MXVECTOR4* t2, float s) {
    return Hermite(out, v1, t1, v2, t2, s);
}

MXVECTOR2* Vec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1,
                          const MXVECTOR2* v2, const MXVECTOR2* v3, float s) {
    return CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR3* Vec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1,
                          const MXVECTOR3* v2, const MXVECTOR3* v3, float s) {
    return CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR4* Vec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1,
                          const MXVECTOR4* v2, const MXVECTOR4* v3, float s) {
    return CatmullRom(out, v0, v1, v2, v3, s);
}

MXVECTOR2* Vec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2,
                           const MXVECTOR2* v3, float f, float g) {
    return BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR3* Vec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                           const MXVECTOR3* v3, float f, float g) {
    return BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR4* Vec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2,
                           const MXVECTOR4* v3, float f, float g) {
    return BaryCentric(out, v1, v2, v3, f, g);
}

}  // namespace mx::MX_3DNOW_NS
