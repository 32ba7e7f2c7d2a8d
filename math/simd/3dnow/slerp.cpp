// Spherical interpolation of quaternions: slerp, and squad and the
// barycentric blend built on this family's slerp.
#include <cfloat>
#include <cstdint>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

constexpr std::uint32_t kSignBit = 0x80000000u;
// Above this cosine (the float nearest 0.99999) the sines carry too few
// bits: the weights are linear.
constexpr float kLinearAbove = 0.999989986f;

// w1*q1 + w2*q2 along the shorter arc, for t in both halves; the MMX state
// is left to the caller.
void Slerp(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2, Pair t) {
    const Pair a0 = load(&q1->x);
    const Pair a1 = load(&q1->z);
    const Pair b0 = load(&q2->x);
    const Pair b1 = load(&q2->z);
    const Pair one = constant(1.0f);

    Pair c = hsum(pfadd(pfmul(a0, b0), pfmul(a1, b1)));
    const Pair flip = pand(pfcmpge(constant(0.0f), c), constant_bits(kSignBit, kSignBit));
    c = pxor(c, flip);

    Pair w1 = pfsub(one, t);
    Pair w2 = t;
    if (!lo_set(pfcmpgt(c, constant(kLinearAbove)))) {
        const Pair invSine = rsqrt(pfsub(one, pfmul(c, c)));
        const Pair theta = ArcTan2(punpckldq(c, rcp(invSine)));
        w1 = pfmul(Sin(pfmul(w1, theta)), invSine);
        w2 = pfmul(Sin(pfmul(t, theta)), invSine);
    }
    w2 = pxor(w2, flip);

    store(&out->x, pfadd(pfmul(w1, a0), pfmul(w2, b0)));
    store(&out->z, pfadd(pfmul(w1, a1), pfmul(w2, b1)));
}

}  // namespace

// w1*q1 + w2*q2 along the shorter arc (the second weight negated when
// q1.q2 <= 0), with spherical weights, or 1 - t and t for nearly parallel
// quaternions.
MXQUATERNION* QuaternionSlerp(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2,
                              float t) {
    Slerp(out, q1, q2, splat(t));
    femms();
    return out;
}

// Slerp(Slerp(q1, c, t), Slerp(a, b, t), 2(t - t^2)).
MXQUATERNION* QuaternionSquad(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* a,
                              const MXQUATERNION* b, const MXQUATERNION* c, float t) {
    const Pair tt = splat(t);
    MXQUATERNION outer;
    MXQUATERNION inner;
    Slerp(&outer, q1, c, tt);
    Slerp(&inner, a, b, tt);
    Slerp(out, &outer, &inner, pfmul(constant(2.0f), pfsub(tt, pfmul(tt, tt))));
    femms();
    return out;
}

// Slerp(Slerp(q1, q2, f + g), Slerp(q1, q3, f + g), g/(f + g)), with no
// guard for f + g near 0.
MXQUATERNION* QuaternionBaryCentric(MXQUATERNION* out, const MXQUATERNION* q1,
                                    const MXQUATERNION* q2, const MXQUATERNION* q3, float f,
                                    float g) {
    const Pair u = pfadd(splat(f), splat(g));
    MXQUATERNION toQ2;
    MXQUATERNION toQ3;
    Slerp(&toQ2, q1, q2, u);
    Slerp(&toQ3, q1, q3, u);

    // g*r1(f + g). For f + g = 0 the processor's reciprocal is the largest
    // magnitude, signed; where the estimate of 1/0 is infinite its
    // refinement is NaN, so that value is put in place.
    const Pair saturated = por(constant(FLT_MAX), pand(u, constant_bits(kSignBit, kSignBit)));
    const Pair r = select(pfcmpeq(u, constant(0.0f)), saturated, rcp(u));
    Slerp(out, &toQ2, &toQ3, pfmul(splat(g), r));
    femms();
    return out;
}

}  // namespace mx::MX_3DNOW_NS
