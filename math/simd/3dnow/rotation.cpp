// Rotation matrices and quaternions from angles, with (cos, sin) from this
// family's polynomial SinCos. Signs are flipped with sign masks and zeros
// come from unpacking against a zero pair, so a zero element stays an exact
// 0 for every angle, as in the reference.
#include <cstdint>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

constexpr std::uint32_t kSign = 0x80000000u;

// (-lo, hi) and (lo, -hi).
inline Pair NegateLo(Pair a) { return pxor(a, constant_bits(kSign, 0u)); }
inline Pair NegateHi(Pair a) { return pxor(a, constant_bits(0u, kSign)); }

// (cos, sin) of a float argument.
inline Pair CosSin(float angle) { return SinCos(splat(angle)); }

// (cos, sin) of angle/2.
inline Pair HalfCosSin(float angle) { return SinCos(pfmul(splat(angle), constant(0.5f))); }

inline void StoreRow(float* row, Pair lo, Pair hi) {
    store(row, lo);
    store(row + 2, hi);
}

}  // namespace

// Rows (1, 0, 0, 0), (0, c, s, 0), (0, -s, c, 0), (0, 0, 0, 1).
MXMATRIX* MatrixRotationX(MXMATRIX* out, float angle) {
    const Pair cs = CosSin(angle);
    const Pair zero = constant(0.0f);
    StoreRow(&out->_11, constant(1.0f, 0.0f), zero);
    StoreRow(&out->_21, punpckldq(zero, cs), punpckhdq(cs, zero));
    StoreRow(&out->_31, punpckhdq(zero, negate(cs)), punpckldq(cs, zero));
    StoreRow(&out->_41, zero, constant(0.0f, 1.0f));
    femms();
    return out;
}

// Rows (c, 0, -s, 0), (0, 1, 0, 0), (s, 0, c, 0), (0, 0, 0, 1).
MXMATRIX* MatrixRotationY(MXMATRIX* out, float angle) {
    const Pair cs = CosSin(angle);
    const Pair zero = constant(0.0f);
    StoreRow(&out->_11, punpckldq(cs, zero), punpckhdq(negate(cs), zero));
    StoreRow(&out->_21, constant(0.0f, 1.0f), zero);
    StoreRow(&out->_31, punpckhdq(cs, zero), punpckldq(cs, zero));
    StoreRow(&out->_41, zero, constant(0.0f, 1.0f));
    femms();
    return out;
}

// Rows (c, s, 0, 0), (-s, c, 0, 0), (0, 0, 1, 0), (0, 0, 0, 1).
MXMATRIX* MatrixRotationZ(MXMATRIX* out, float angle) {
    const Pair cs = CosSin(angle);
    const Pair zero = constant(0.0f);
    StoreRow(&out->_11, cs, zero);
    StoreRow(&out->_21, NegateLo(swap_halves(cs)), zero);
    StoreRow(&out->_31, zero, constant(1.0f, 0.0f));
    StoreRow(&out->_41, zero, constant(0.0f, 1.0f));
    femms();
    return out;
}

// Rz(roll)·Rx(pitch)·Ry(yaw) from the whole angles, with a = sr·sp and
// b = cr·sp:
//   (cr·cy + a·sy, sr·cp, a·cy - cr·sy, 0)
//   (b·sy - sr·cy, cr·cp, b·cy + sr·sy, 0)
//   (cp·sy, -sp, cp·cy, 0)
//   (0, 0, 0, 1)
MXMATRIX* MatrixRotationYawPitchRoll(MXMATRIX* out, float yaw, float pitch, float roll) {
    const Pair y = CosSin(yaw);    // (cy, sy)
    const Pair p = CosSin(pitch);  // (cp, sp)
    const Pair r = CosSin(roll);   // (cr, sr)
    const Pair zero = constant(0.0f);

    const Pair ba = pfmul(r, splat_hi(p));  // (b, a)
    const Pair rp = pfmul(r, splat_lo(p));  // (cr·cp, sr·cp)
    const Pair py = pfmul(splat_lo(p), y);  // (cp·cy, cp·sy)
    // (_11, _21) = (cr·cy, b·sy) + (a·sy, -sr·cy)
    const Pair first = pfadd(pfmul(punpckldq(r, ba), y), NegateHi(pfmul(punpckhdq(ba, r), swap_halves(y))));
    // (_13, _23) = (a·cy, b·cy) + (-cr·sy, sr·sy)
    const Pair third = pfadd(pfmul(swap_halves(ba), splat_lo(y)), NegateLo(pfmul(r, splat_hi(y))));

    StoreRow(&out->_11, punpckldq(first, splat_hi(rp)), punpckldq(third, zero));
    StoreRow(&out->_21, punpckhdq(first, splat_lo(rp)), punpckhdq(third, zero));
    StoreRow(&out->_31, punpckhdq(py, negate(p)), punpckldq(py, zero));
    StoreRow(&out->_41, zero, constant(0.0f, 1.0f));
    femms();
    return out;
}

// The axis normalised by this family's Vec3Normalize (a zero axis gives
// diag(c, c, c, 1)), t = 1 - c, and rows
//   (t·x·x + c, t·x·y + s·z, t·x·z - s·y, 0)
//   (t·x·y - s·z, t·y·y + c, t·y·z + s·x, 0)
//   (t·x·z + s·y, t·y·z - s·x, t·z·z + c, 0)
//   (0, 0, 0, 1)
// with each t·u·v taken as (t·u)·v.
MXMATRIX* MatrixRotationAxis(MXMATRIX* out, const MXVECTOR3* axis, float angle) {
    MXVECTOR3 n;
    Vec3Normalize(&n, axis);
    const Pair cs = CosSin(angle);
    const Pair zero = constant(0.0f);
    const Pair xy = load(&n.x);
    const Pair yz = load(&n.y);
    const Pair z0 = load_lo(&n.z);

    const Pair c = splat_lo(cs);
    const Pair s = splat_hi(cs);
    const Pair t = pfsubr(c, constant(1.0f));
    const Pair txy = pfmul(t, xy);                     // (t·x, t·y)
    const Pair a = pfmul(splat_lo(txy), xy);           // (t·x·x, t·x·y)
    const Pair b = pfmul(txy, splat_lo(z0));           // (t·x·z, t·y·z)
    const Pair diag = pfadd(pfmul(pfmul(t, yz), yz), c);  // (t·y·y + c, t·z·z + c)
    const Pair sxy = pfmul(s, xy);                     // (s·x, s·y)
    const Pair sz = pfmul(s, z0);                      // (s·z, 0)

    const Pair row1 = pfadd(a, punpckldq(cs, sz));                 // (t·x·x + c, t·x·y + s·z)
    const Pair row2 = punpckldq(pfsub(splat_hi(a), sz), diag);     // (t·x·y - s·z, t·y·y + c)
    const Pair sy_sx = swap_halves(sxy);
    const Pair third = pfadd(b, NegateLo(sy_sx));  // (t·x·z - s·y, t·y·z + s·x)
    const Pair row3 = pfadd(b, NegateHi(sy_sx));   // (t·x·z + s·y, t·y·z - s·x)

    StoreRow(&out->_11, row1, punpckldq(third, zero));
    StoreRow(&out->_21, row2, punpckhdq(third, zero));
    StoreRow(&out->_31, row3, punpckhdq(diag, zero));
    StoreRow(&out->_41, zero, constant(0.0f, 1.0f));
    femms();
    return out;
}

// (n·sin h, cos h), n the axis normalised by this family's Vec3Normalize,
// h = angle/2; a zero axis gives (0, 0, 0, cos h).
MXQUATERNION* QuaternionRotationAxis(MXQUATERNION* out, const MXVECTOR3* axis, float angle) {
    MXVECTOR3 n;
    Vec3Normalize(&n, axis);
    const Pair cs = HalfCosSin(angle);
    const Pair s = splat_hi(cs);
    store(&out->x, pfmul(load(&n.x), s));
    store(&out->z, punpckldq(pfmul(load_lo(&n.z), s), cs));
    femms();
    return out;
}

// From the half angles' (cos, sin):
//   x = cr·cy·sp + sr·sy·cp    y = cr·sy·cp - sr·cy·sp
//   z = sr·cy·cp - cr·sy·sp    w = cr·cy·cp + sr·sy·sp
// the products taken left to right.
MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch, float roll) {
    const Pair y = HalfCosSin(yaw);    // (cy, sy)
    const Pair p = HalfCosSin(pitch);  // (cp, sp)
    const Pair r = HalfCosSin(roll);   // (cr, sr)

    const Pair rcy = pfmul(r, splat_lo(y));  // (cr·cy, sr·cy)
    const Pair rsy = pfmul(r, splat_hi(y));  // (cr·sy, sr·sy)
    // (x, y) = (cr·cy·sp, cr·sy·cp) + (sr·sy·cp, -sr·cy·sp)
    const Pair xy = pfadd(pfmul(punpckldq(rcy, rsy), swap_halves(p)), NegateHi(pfmul(punpckhdq(rsy, rcy), p)));
    // (z, w) = (sr·cy·cp, cr·cy·cp) + (-cr·sy·sp, sr·sy·sp)
    const Pair zw = pfadd(pfmul(swap_halves(rcy), splat_lo(p)), NegateLo(pfmul(rsy, splat_hi(p))));
    store(&out->x, xy);
    store(&out->z, zw);
    femms();
    return out;
}

}  // namespace mx::MX_3DNOW_NS
