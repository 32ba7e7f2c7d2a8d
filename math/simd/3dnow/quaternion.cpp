// Quaternion product, inverse, logarithm and exponential, the axis and angle
// of a quaternion, and the control points of squad, over pairs: a quaternion
// is the two pairs (x, y) and (z, w).
#include <cstdint>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
constexpr float kMinNormal = 1.17549435e-38f;  // FLT_MIN: squared lengths up to here are zero
constexpr float kSineZero = 0x1p-23f;          // sines below this in magnitude count as 0

struct Quat {
    Pair xy;
    Pair zw;
};

Quat Load(const MXQUATERNION* q) {
    return {load(&q->x), load(&q->z)};
}

void Store(MXQUATERNION* out, const Quat& q) {
    store(&out->x, q.xy);
    store(&out->z, q.zw);
}

// x^2 + y^2 + z^2 + w^2 in both halves, as (x^2 + z^2) + (y^2 + w^2).
Pair Norm2(const Quat& q) {
    return hsum(pfadd(pfmul(q.xy, q.xy), pfmul(q.zw, q.zw)));
}

// The rotation a followed by b, the Hamilton product b*a: each component
// its four products summed left to right.
Quat Multiply(const Quat& a, const Quat& b) {
    const Pair bx = splat_lo(b.xy);
    const Pair by = splat_hi(b.xy);
    const Pair bz = splat_lo(b.zw);
    const Pair bw = splat_hi(b.zw);
    const Pair yx = swap_halves(a.xy);
    const Pair wNegZ = pxor(swap_halves(a.zw), constant_bits(0u, kSignBit));  // (aw, -az)
    const Pair negYX = pxor(yx, constant_bits(kSignBit, 0u));                 // (-ay, ax)
    const Pair yNegX = pxor(yx, constant_bits(0u, kSignBit));                 // (ay, -ax)

    // x = bw ax + bx aw + by az - bz ay;  y = bw ay - bx az + by aw + bz ax
    Pair xy = pfadd(pfmul(bw, a.xy), pfmul(bx, wNegZ));
    xy = pfadd(pfadd(xy, pfmul(by, a.zw)), pfmul(bz, negYX));
    // z = bw az + bx ay - by ax + bz aw;  w = bw aw - bx ax - by ay - bz az
    Pair zw = pfadd(pfmul(bw, a.zw), pfmul(bx, yNegX));
    zw = pfadd(pfadd(zw, pfmul(by, negate(a.xy))), pfmul(bz, wNegZ));
    return {xy, zw};
}

// (-x, -y, -z, w)*r1(|q|^2), zero when |q|^2 <= FLT_MIN. The mask follows
// the product, which for 0 is not finite where 1/0 is infinite.
Quat Inverse(const Quat& q) {
    const Pair len2 = Norm2(q);
    const Pair keep = pfcmpgt(len2, constant(kMinNormal));
    const Pair r = rcp(len2);
    return {pand(keep, pfmul(negate(q.xy), r)),
            pand(keep, pfmul(pxor(q.zw, constant_bits(kSignBit, 0u)), r))};
}

// (x, y, z, 0) for w >= 1; otherwise theta = arccos w and s = sin theta, and
// (x, y, z)*(theta*r1(s)) with w = 0 unless |s| < 2^-23, which keeps (x, y, z).
Quat Ln(const Quat& q) {
    const Pair zero = constant(0.0f);
    const Pair w = splat_hi(q.zw);
    if (lo_set(pfcmpge(w, constant(1.0f)))) return {q.xy, punpckldq(q.zw, zero)};

    const Pair theta = ArcCos(w);
    const Pair s = Sin(theta);
    const Pair keep = pfcmpge(abs(s), constant(kSineZero));
    const Pair k = pfmul(theta, rcp(s));
    return {select(keep, pfmul(q.xy, k), q.xy),
            punpckldq(select(keep, pfmul(q.zw, k), q.zw), zero)};
}

// w is not read. theta = |v| as |v|^2*q1(|v|^2); (cos theta, v*(sin theta*
// q1(|v|^2))), keeping v when |sin theta| < 2^-23.
Quat Exp(const Quat& q) {
    const Pair zero = constant(0.0f);
    const Pair z0 = punpckldq(q.zw, zero);
    const Pair len2 = hsum(pfadd(pfmul(q.xy, q.xy), pfmul(z0, z0)));  // (x^2 + z^2) + y^2
    const Pair rl = rsqrt(len2);
    // 0*q1(0) is 0 with the saturated estimate; the mask keeps it so where
    // the estimate of 1/sqrt(0) is infinite.
    const Pair theta = pand(pfcmpgt(len2, zero), pfmul(len2, rl));
    const Pair cs = SinCos(theta);
    const Pair sine = splat_hi(cs);
    const Pair keep = pfcmpge(abs(sine), constant(kSineZero));
    const Pair k = pfmul(sine, rl);
    return {select(keep, pfmul(q.xy, k), q.xy), punpckldq(select(keep, pfmul(z0, k), z0), cs)};
}

// q negated when it lies nearer -reference than reference (ties keep it).
Quat Toward(const Quat& reference, const Quat& q) {
    const Quat apart{pfsub(q.xy, reference.xy), pfsub(q.zw, reference.zw)};
    const Quat along{pfadd(q.xy, reference.xy), pfadd(q.zw, reference.zw)};
    const Pair flip = pand(pfcmpgt(Norm2(apart), Norm2(along)), constant_bits(kSignBit, kSignBit));
    return {pxor(q.xy, flip), pxor(q.zw, flip)};
}

// pivot * Exp(-1/4 (Ln(Inv(pivot) * a) + Ln(Inv(pivot) * b))), each product
// in the library's order (first argument first).
Quat ControlPoint(const Quat& pivot, const Quat& a, const Quat& b) {
    const Quat inv = Inverse(pivot);
    const Quat la = Ln(Multiply(inv, a));
    const Quat lb = Ln(Multiply(inv, b));
    const Pair quarter = constant(-0.25f);
    const Quat e{pfmul(quarter, pfadd(la.xy, lb.xy)), pfmul(quarter, pfadd(la.zw, lb.zw))};
    return Multiply(pivot, Exp(e));
}

}  // namespace

// The rotation q1 followed by q2.
MXQUATERNION* QuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1,
                                 const MXQUATERNION* q2) {
    const Quat a = Load(q1);
    const Quat b = Load(q2);
    Store(out, Multiply(a, b));
    femms();
    return out;
}

// (-x, -y, -z, w)/|q|^2; zero when |q|^2 <= FLT_MIN.
MXQUATERNION* QuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q) {
    Store(out, Inverse(Load(q)));
    femms();
    return out;
}

// q's vector part over its four-component length, and 2*arccos w; the axis
// (1, 0, 0) and the angle 0 when |q|^2 <= FLT_MIN. Null outputs are skipped.
void QuaternionToAxisAngle(const MXQUATERNION* q, MXVECTOR3* axis, float* angle) {
    const Quat v = Load(q);
    const Pair len2 = Norm2(v);
    const Pair keep = pfcmpgt(len2, constant(kMinNormal));
    if (axis != nullptr) {
        const Pair r = rsqrt(len2);
        store(&axis->x, select(keep, pfmul(v.xy, r), constant(1.0f, 0.0f)));
        store_lo(&axis->z, pand(keep, pfmul(v.zw, r)));
    }
    if (angle != nullptr) {
        store_lo(angle, pand(keep, pfmul(constant(2.0f), ArcCos(splat_hi(v.zw)))));
    }
    femms();
}

// (n*theta, 0) for q = (n sin theta, cos theta); (x, y, z, 0) for w >= 1 or
// a vanishing sine.
MXQUATERNION* QuaternionLn(MXQUATERNION* out, const MXQUATERNION* q) {
    Store(out, Ln(Load(q)));
    femms();
    return out;
}

// (v*sin|v|/|v|, cos|v|) for v = (x, y, z); w is not read. v stays when the
// sine vanishes.
MXQUATERNION* QuaternionExp(MXQUATERNION* out, const MXQUATERNION* q) {
    Store(out, Exp(Load(q)));
    femms();
    return out;
}

// Squad's control points on q1..q2: the keys aligned each to the hemisphere
// of its predecessor, then a and b from logarithms and exponentials, c = q2.
void QuaternionSquadSetup(MXQUATERNION* a, MXQUATERNION* b, MXQUATERNION* c, const MXQUATERNION* q0,
                          const MXQUATERNION* q1, const MXQUATERNION* q2, const MXQUATERNION* q3) {
    const Quat p1 = Load(q1);
    const Quat p0 = Toward(p1, Load(q0));
    const Quat p2 = Toward(p1, Load(q2));
    const Quat p3 = Toward(p2, Load(q3));
    const Quat ra = ControlPoint(p1, p0, p2);
    const Quat rb = ControlPoint(p2, p1, p3);
    Store(a, ra);
    Store(b, rb);
    Store(c, p2);
    femms();
}

}  // namespace mx::MX_3DNOW_NS
