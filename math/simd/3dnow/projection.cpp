// 3DNow! and extended-3DNow! projection to the viewport and back, built on
// this family's product, inverse and coordinate transform.
#include <cstdint>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

inline void StoreIdentity(MXMATRIX* m) {
    const Pair zero = constant(0.0f);
    const Pair one_zero = constant(1.0f, 0.0f);
    const Pair zero_one = constant(0.0f, 1.0f);
    store(&m->_11, one_zero);
    store(&m->_13, zero);
    store(&m->_21, zero_one);
    store(&m->_23, zero);
    store(&m->_31, zero);
    store(&m->_33, one_zero);
    store(&m->_41, zero);
    store(&m->_43, zero_one);
}

inline void CopyMatrix(MXMATRIX* out, const MXMATRIX* m) {
    const Pair e[8] = {load(&m->_11), load(&m->_13), load(&m->_21), load(&m->_23),
                       load(&m->_31), load(&m->_33), load(&m->_41), load(&m->_43)};
    store(&out->_11, e[0]);
    store(&out->_13, e[1]);
    store(&out->_21, e[2]);
    store(&out->_23, e[3]);
    store(&out->_31, e[4]);
    store(&out->_33, e[5]);
    store(&out->_41, e[6]);
    store(&out->_43, e[7]);
}

// world·view·projection of the matrices that are given, in that order, the
// products formed in temp; a single given matrix is used as it is, and with
// none the identity is written to temp. Returns the combined matrix.
const MXMATRIX* Combine(MXMATRIX* temp, const MXMATRIX* projection, const MXMATRIX* view,
                        const MXMATRIX* world) {
    const MXMATRIX* combined = nullptr;
    for (const MXMATRIX* m : {world, view, projection}) {
        if (m == nullptr) continue;
        if (combined == nullptr) {
            combined = m;
        } else {
            MatrixMultiply(temp, combined, m);
            combined = temp;
        }
    }
    if (combined == nullptr) {
        StoreIdentity(temp);
        combined = temp;
    }
    return combined;
}

// Two unsigned 32-bit fields as floats, each rounded once: the high and the
// low 16 bits convert exactly, and PI2FD, which reads the high part as
// signed, is put right by 2^32 where its top bit is set.
inline Pair UnsignedToFloat(Pair u) {
    const Pair high = pand(u, constant_bits(0xFFFF0000u, 0xFFFF0000u));
    const Pair low = pand(u, constant_bits(0x0000FFFFu, 0x0000FFFFu));
    const Pair wrapped = pcmpgtd(constant_bits(0u, 0u), high);
    const Pair high_value = pfadd(pi2fd(high), pand(wrapped, constant(4294967296.0f)));
    return pfadd(high_value, pi2fd(low));
}

// (X, Y) and (Width, Height) as floats; the pixel fields are loaded as bits.
inline Pair Origin(const MXVIEWPORT* viewport) {
    return UnsignedToFloat(load(reinterpret_cast<const float*>(&viewport->X)));
}
inline Pair Size(const MXVIEWPORT* viewport) {
    return UnsignedToFloat(load(reinterpret_cast<const float*>(&viewport->Width)));
}

// The sign bit of the high half: flips y.
inline Pair FlipY(Pair xy) { return pxor(xy, constant_bits(0u, 0x80000000u)); }

// With temp holding the combined matrix inverted by `inverse` (the identity
// when no matrix is given), the viewport mapping undone and the point carried
// back. The inverse's result is not examined: for a singular matrix temp
// keeps the combined matrix, which a lone given matrix is first copied into.
template <routine::MatrixInverse inverse>
MXVECTOR3* Unproject(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                     const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    MXMATRIX temp;
    const MXMATRIX* combined = Combine(&temp, projection, view, world);
    if (projection != nullptr || view != nullptr || world != nullptr) {
        if (combined != &temp) CopyMatrix(&temp, combined);
        inverse(&temp, nullptr, &temp);
    }
    if (viewport == nullptr) {
        Vec3TransformCoord(out, v, &temp);
    } else {
        // Zero Width, Height or depth range: the saturated reciprocal.
        const Pair size = Size(viewport);
        const Pair depth = load(&viewport->MinZ);  // (MinZ, MaxZ)
        const Pair reciprocal_size = punpckldq(rcp(size), rcp(splat_hi(size)));
        const Pair range = pfsub(splat_hi(depth), depth);
        // ((v − origin)·r1(size))·2 − 1, y negated; (v.z − MinZ)·r1(range).
        const Pair xy = pfsub(pfmul(pfmul(pfsub(load(&v->x), Origin(viewport)), reciprocal_size),
                                    constant(2.0f)),
                              constant(1.0f));
        MXVECTOR3 ndc;
        store(&ndc.x, FlipY(xy));
        store_lo(&ndc.z, pfmul(pfsub(load_lo(&v->z), depth), rcp(range)));
        Vec3TransformCoord(out, &ndc, &temp);
    }
    femms();
    return out;
}

}  // namespace

// The point through the combined matrix, then, with a viewport,
// (X + (x + 1)·Width·0.5, Y + (1 − y)·Height·0.5, MinZ + z·(MaxZ − MinZ)).
MXVECTOR3* Vec3Project(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                       const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    MXMATRIX temp;
    Vec3TransformCoord(out, v, Combine(&temp, projection, view, world));
    if (viewport != nullptr) {
        const Pair depth = load(&viewport->MinZ);  // (MinZ, MaxZ)
        const Pair range = pfsub(splat_hi(depth), depth);
        // (x + 1, 1 − y): y negated, then 1 added.
        const Pair shifted = pfadd(FlipY(load(&out->x)), constant(1.0f));
        const Pair xy =
            pfadd(Origin(viewport), pfmul(pfmul(shifted, Size(viewport)), constant(0.5f)));
        const Pair z = pfadd(depth, pfmul(load_lo(&out->z), range));
        store(&out->x, xy);
        store_lo(&out->z, z);
    }
    femms();
    return out;
}

// The combined matrix inverted by this family's inverse, then the viewport
// mapping undone with r1 of Width, Height and MaxZ − MinZ.
MXVECTOR3* Vec3Unproject(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                         const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    return Unproject<MatrixInverse>(out, v, viewport, projection, view, world);
}

namespace extended {

// As the 3DNow! routine, with the extended-3DNow! inverse.
MXVECTOR3* Vec3Unproject(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                         const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    return Unproject<extended::MatrixInverse>(out, v, viewport, projection, view, world);
}

}  // namespace extended

}  // namespace mx::MX_3DNOW_NS
