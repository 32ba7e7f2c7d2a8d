// The quaternion of a rotation matrix, 3DNow! and extended 3DNow!: the two
// differ only in how the comparisons reach an integer.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// Which component leads: x, y, z, or w when the trace is positive.
enum Lead { kLeadX, kLeadY, kLeadZ, kLeadW };

// T > 0 first; then x unless m22 > m11, and z only if m33 beats that one.
// Ties keep the earlier axis.
Lead LeadOf(bool tracePositive, bool m22OverM11, bool m33OverM11, bool m33OverM22) {
    if (tracePositive) return kLeadW;
    const bool y = m22OverM11;
    if (y ? m33OverM22 : m33OverM11) return kLeadZ;
    return y ? kLeadY : kLeadX;
}

// The upper 3x3 of m as pairs, and what the choice of the lead compares.
struct Upper {
    Pair r1a, r1b, r2a, r2b, r3a, r3b;  // (m11, m12), (m13, m14), ... (m33, m34)
    Pair diag;                          // (m11, m22)
    Pair m33Trace;                      // (m33, T), T = (m11 + m22) + m33
    Pair gtOfM11;                       // (m22 > m11, m33 > m11)
    Pair gtOfM22AndZero;                // (m33 > m22, T > 0)
};

Upper ReadUpper(const MXMATRIX* m) {
    Upper u;
    u.r1a = load(&m->_11);
    u.r1b = load(&m->_13);
    u.r2a = load(&m->_21);
    u.r2b = load(&m->_23);
    u.r3a = load(&m->_31);
    u.r3b = load(&m->_33);
    u.diag = punpckldq(u.r1a, splat_hi(u.r2a));
    const Pair trace = pfadd(hsum(u.diag), u.r3b);
    u.m33Trace = punpckldq(u.r3b, trace);
    const Pair m22Zero = punpckhdq(u.diag, constant(0.0f));
    u.gtOfM11 = pfcmpgt(punpckldq(splat_hi(u.diag), u.r3b), splat_lo(u.diag));
    u.gtOfM22AndZero = pfcmpgt(u.m33Trace, m22Zero);
    return u;
}

// With the lead chosen: its component is 0.5*arg*q1(arg) and the others are
// sums or differences of the off-diagonal pairs times f = 0.5*q1(arg), where
// arg is T + 1 or ((1 + m_ii) - m_jj) - m_kk.
void WriteQuaternion(MXQUATERNION* out, const Upper& u, Lead lead) {
    const Pair zero = constant(0.0f);
    const Pair one = constant(1.0f);
    // (arg_x, arg_y) and (arg_z, arg_w); the w lane subtracts zeros.
    const Pair next = punpckldq(splat_hi(u.diag), u.r3b);  // (m22, m33)
    const Pair last = punpckldq(u.r3b, u.diag);            // (m33, m11)
    const Pair argsXY = pfsub(pfsub(pfadd(one, u.diag), next), last);
    const Pair argsZW =
        pfsub(pfsub(pfadd(one, u.m33Trace), punpckldq(u.diag, zero)), punpckhdq(u.diag, zero));

    const Pair args = lead == kLeadX || lead == kLeadY ? argsXY : argsZW;
    const Pair arg = lead == kLeadX || lead == kLeadZ ? splat_lo(args) : splat_hi(args);
    const Pair f = pfmul(constant(0.5f), rsqrt(arg));
    const Pair q = pfmul(arg, f);

    // (m23, m31) and (m32, m13): (m23 - m32, m31 - m13) and the sums.
    const Pair u1 = punpckldq(u.r2b, u.r3a);
    const Pair v1 = punpckldq(splat_hi(u.r3a), u.r1b);
    const Pair dxy = pfmul(pfsub(u1, v1), f);    // (Dx, Dy)*f
    const Pair syzxz = pfmul(pfadd(u1, v1), f);  // (Syz, Sxz)*f
    // m12 against m21: (Dz, Sxy)*f.
    const Pair m12 = splat_hi(u.r1a);
    const Pair m21 = splat_lo(u.r2a);
    const Pair dzsxy = pfmul(punpckldq(pfsub(m12, m21), pfadd(m12, m21)), f);

    Pair xy = dxy;  // (Dx f, Dy f, Dz f, q)
    Pair zw = punpckldq(dzsxy, q);
    switch (lead) {
        case kLeadX:  // (q, Sxy f, Sxz f, Dx f)
            xy = punpckldq(q, splat_hi(dzsxy));
            zw = punpckldq(splat_hi(syzxz), dxy);
            break;
        case kLeadY:  // (Sxy f, q, Syz f, Dy f)
            xy = punpckldq(splat_hi(dzsxy), q);
            zw = punpckldq(syzxz, splat_hi(dxy));
            break;
        case kLeadZ:  // (Sxz f, Syz f, q, Dz f)
            xy = swap_halves(syzxz);
            zw = punpckldq(q, dzsxy);
            break;
        case kLeadW:
            break;
    }
    store(&out->x, xy);
    store(&out->z, zw);
}

}  // namespace

// The quaternion of the rotation in the upper 3x3 of m (taken as orthonormal).
MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    const Upper u = ReadUpper(m);
    const bool m22OverM11 = lo_set(u.gtOfM11);
    const bool m33OverM11 = lo_set(splat_hi(u.gtOfM11));
    const bool m33OverM22 = lo_set(u.gtOfM22AndZero);
    const bool tracePositive = lo_set(splat_hi(u.gtOfM22AndZero));
    WriteQuaternion(out, u, LeadOf(tracePositive, m22OverM11, m33OverM11, m33OverM22));
    femms();
    return out;
}

namespace extended {

// As the 3DNow! routine, the comparisons read with PMOVMSKB.
MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    const Upper u = ReadUpper(m);
    // One bit per byte: bits 0-3 and 4-7 the two halves of the first mask,
    // bits 8-11 and 12-15 those of the second.
    const int bits = pmovmskb(u.gtOfM11) | (pmovmskb(u.gtOfM22AndZero) << 8);
    WriteQuaternion(out, u,
                    LeadOf((bits & 0x8000) != 0, (bits & 0x0001) != 0, (bits & 0x0010) != 0,
                           (bits & 0x0100) != 0));
    femms();
    return out;
}

}  // namespace extended

}  // namespace mx::MX_3DNOW_NS
