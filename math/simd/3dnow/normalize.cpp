// Normalisation of vectors, quaternions and planes by the refined
// reciprocal square root q1 of the squared length. The zero test is a mask,
// not a branch: a squared length at most FLT_MIN clears the products, so
// whatever q1 of zero comes to (saturated on the processor, infinite under
// an emulator) never reaches the output.
#include <cfloat>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// (z, 0) of a three-component vector, (z, w) of a four-component one.
inline Pair LoadZ(const MXVECTOR3* v) { return load_lo(&v->z); }
inline Pair LoadZ(const MXVECTOR4* v) { return load(&v->z); }
inline Pair LoadZ(const MXQUATERNION* q) { return load(&q->z); }
inline void StoreZ(MXVECTOR3* v, Pair a) { store_lo(&v->z, a); }
inline void StoreZ(MXVECTOR4* v, Pair a) { store(&v->z, a); }
inline void StoreZ(MXQUATERNION* q, Pair a) { store(&q->z, a); }

// All ones where s > FLT_MIN: the squared lengths below are sums in both
// halves, so the mask is whole.
inline Pair AboveZero(Pair s) { return pfcmpgt(s, constant(FLT_MIN)); }

// (x, y) and (z, w) or (z, 0): s = (x² + z²) + (y² + w²), halves summed last.
template <typename V>
V* Normalize(V* out, const V* v) {
    const Pair xy = load(&v->x);
    const Pair zw = LoadZ(v);
    const Pair s = hsum(pfadd(pfmul(xy, xy), pfmul(zw, zw)));
    const Pair keep = AboveZero(s);
    const Pair q = rsqrt(s);
    store(&out->x, pand(keep, pfmul(xy, q)));
    StoreZ(out, pand(keep, pfmul(zw, q)));
    femms();
    return out;
}

}  // namespace

// out = v·q1(x² + y²); zero when x² + y² <= FLT_MIN.
MXVECTOR2* Vec2Normalize(MXVECTOR2* out, const MXVECTOR2* v) {
    const Pair xy = load(&v->x);
    const Pair s = hsum(pfmul(xy, xy));
    store(&out->x, pand(AboveZero(s), pfmul(xy, rsqrt(s))));
    femms();
    return out;
}

// out = v·q1((x² + z²) + y²); zero when that is <= FLT_MIN. No unit-length
// shortcut.
MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return Normalize(out, v);
}

// out = v·q1((x² + z²) + (y² + w²)); zero when that is <= FLT_MIN.
MXVECTOR4* Vec4Normalize(MXVECTOR4* out, const MXVECTOR4* v) {
    return Normalize(out, v);
}

// As Vec4Normalize over (x, y, z, w).
MXQUATERNION* QuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q) {
    return Normalize(out, q);
}

// out = (a, b, c, d)·q1((a² + c²) + b²); all four 0 when that is <= FLT_MIN.
MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    const Pair ab = load(&p->a);
    const Pair cd = load(&p->c);
    const Pair c0 = load_lo(&p->c);
    const Pair s = hsum(pfadd(pfmul(ab, ab), pfmul(c0, c0)));
    const Pair keep = AboveZero(s);
    const Pair q = rsqrt(s);
    store(&out->a, pand(keep, pfmul(ab, q)));
    store(&out->c, pand(keep, pfmul(cd, q)));
    femms();
    return out;
}

}  // namespace mx::MX_3DNOW_NS
