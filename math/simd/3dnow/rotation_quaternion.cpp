// The rotation matrix of a quaternion, used as given (not normalised):
//   (1 - yy - zz, xy + zw, xz - yw, 0)
//   (xy - zw, 1 - xx - zz, yz + xw, 0)
//   (xz + yw, yz - xw, 1 - xx - yy, 0)
//   (0, 0, 0, 1)
// where uv stands for (2u)·v, rounded once. The 3DNow! and the
// extended-3DNow! routines share one body over two sets of the same three
// operations; the plain set builds them from unpacks and sign masks, and
// since a + (-b) rounds as a - b, both give the same bits.
#include <cstdint>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

constexpr std::uint32_t kSign = 0x80000000u;

struct PlainOps {
    static Pair swap(Pair a) { return swap_halves(a); }
    // (a.lo - a.hi, b.lo - b.hi)
    static Pair nacc(Pair a, Pair b) { return pfsub(punpckldq(a, b), punpckhdq(a, b)); }
    // (a.lo - a.hi, b.lo + b.hi)
    static Pair pnacc(Pair a, Pair b) {
        return pfadd(punpckldq(a, b), pxor(punpckhdq(a, b), constant_bits(kSign, 0u)));
    }
};

struct ExtendedOps {
    static Pair swap(Pair a) { return pswapd(a); }
    static Pair nacc(Pair a, Pair b) { return pfnacc(a, b); }
    static Pair pnacc(Pair a, Pair b) { return pfpnacc(a, b); }
};

template <typename Ops>
MXMATRIX* RotationOf(MXMATRIX* out, const MXQUATERNION* q) {
    const Pair xy = load(&q->x);
    const Pair zw = load(&q->z);
    const Pair zero = constant(0.0f);

    const Pair xy2 = pfadd(xy, xy);                                    // (2x, 2y)
    const Pair zw2 = pfadd(zw, zw);                                    // (2z, 2w)
    const Pair squares = pfmul(xy2, xy);                               // (xx, yy)
    const Pair zz = pfmul(zw2, zw);                                    // (zz, ww)
    const Pair xzyw = pfmul(xy2, zw);                                  // (xz, yw)
    const Pair yzxw = Ops::swap(pfmul(xy2, Ops::swap(zw)));            // (yz, xw)
    const Pair xyzw = pfmul(punpckldq(xy2, zw2), punpckhdq(xy, zw));   // (xy, zw)

    const Pair r21r12 = Ops::pnacc(xyzw, xyzw);  // (xy - zw, xy + zw)
    const Pair r13r31 = Ops::pnacc(xzyw, xzyw);  // (xz - yw, xz + yw)
    const Pair r32r23 = Ops::pnacc(yzxw, yzxw);  // (yz - xw, yz + xw)

    const Pair ones = pfsubr(squares, constant(1.0f));  // (1 - xx, 1 - yy)
    // ((1 - yy) - zz, (1 - xx) - zz) and ((1 - xx) - yy, same)
    const Pair r11r22 = Ops::nacc(punpckldq(Ops::swap(ones), zz), punpckldq(ones, zz));
    const Pair xxyy = punpckldq(ones, Ops::swap(squares));
    const Pair r33 = Ops::nacc(xxyy, xxyy);

    store(&out->_11, punpckldq(r11r22, Ops::swap(r21r12)));
    store(&out->_13, punpckldq(r13r31, zero));
    store(&out->_21, punpckldq(r21r12, Ops::swap(r11r22)));
    store(&out->_23, punpckhdq(r32r23, zero));
    store(&out->_31, punpckhdq(r13r31, Ops::swap(r32r23)));
    store(&out->_33, punpckldq(r33, zero));
    store(&out->_41, zero);
    store(&out->_43, constant(0.0f, 1.0f));
    femms();
    return out;
}

}  // namespace

// The rotation matrix of q as given, worked in pairs; no branch.
MXMATRIX* MatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q) {
    return RotationOf<PlainOps>(out, q);
}

namespace extended {

// As the 3DNow! routine, bit for bit, with PSWAPD, PFNACC and PFPNACC.
MXMATRIX* MatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q) {
    return RotationOf<ExtendedOps>(out, q);
}

}  // namespace extended

}  // namespace mx::MX_3DNOW_NS
