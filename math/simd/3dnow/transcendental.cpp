// The polynomial sine-cosine, sine, arccosine and two-argument arctangent
// behind the 3DNow! routines. They take and give pairs and leave the MMX
// state to their callers.
#include <cstdint>

#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

constexpr std::uint32_t kAbsMask = 0x7FFFFFFFu;
constexpr std::uint32_t kSignBit = 0x80000000u;

// Bits of 8192*pi: from here on the reduction below loses every bit.
constexpr std::int32_t kSinCosLimitBits = 0x46C90FDB;  // 25735.9277f
// Bits of 1.0f.
constexpr std::int32_t kOneBits = 0x3F800000;

// A mask of the low half's bits in both halves: all ones when `set`.
Pair MaskOf(bool set) {
    const Pair m = movd_from_int(set ? -1 : 0);
    return splat_lo(m);
}

// (a, b) sign masks from two bits.
Pair SignsOf(std::uint32_t lo, std::uint32_t hi) {
    return punpckldq(movd_from_int(static_cast<std::int32_t>(lo << 31)),
                     movd_from_int(static_cast<std::int32_t>(hi << 31)));
}

// The bits of x.lo without its sign, as an integer.
std::int32_t MagnitudeBits(Pair x) {
    return movd_to_int(pand(x, constant_bits(kAbsMask, kAbsMask)));
}

// Whether the low half's sign bit is set.
bool Negative(Pair x) {
    return (static_cast<std::uint32_t>(movd_to_int(x)) & kSignBit) != 0;
}

// u + ((u*z)*P(z))*r1(Q(z)) for the polynomials of the arcsine and the
// arctangent, z = u^2; p and q are P(z) and Q(z).
Pair RationalTail(Pair u, Pair z, Pair p, Pair q) {
    const Pair t = pfmul(pfmul(pfmul(u, z), p), rcp(q));
    return pfadd(u, t);
}

// x * r1(d), or 0 where d is 0: the processor's saturated reciprocal makes
// 0 * r1(0) zero, and the mask keeps it so where 1/0 is infinite.
Pair TimesReciprocalOrZero(Pair x, Pair d) {
    const Pair product = pfmul(x, rcp(d));
    return pand(pfcmpgt(d, constant(0.0f)), product);
}

}  // namespace

Pair SinCos(Pair angle) {
    const std::int32_t magnitudeBits = MagnitudeBits(angle);
    if (magnitudeBits >= kSinCosLimitBits) return constant(1.0f, 0.0f);

    const Pair x = splat_lo(abs(angle));
    const Pair j = pf2id(pfmul(x, constant(1.27323949f)));  // |x| * 4/pi, truncated
    const auto octant = static_cast<std::uint32_t>(movd_to_int(j));
    const Pair jf = pi2fd(splat_lo(j));

    // |x| - j*pi/4 with pi/4 in two parts; measured from the octant's far
    // end when j is odd.
    Pair r = pfsub(pfsub(x, pfmul(jf, constant(0.78515625f))), pfmul(jf, constant(2.41913396e-4f)));
    r = select(MaskOf((octant & 1u) != 0), pfsub(constant(0.785398185f), r), r);

    // Cosine in the low half, sine's factor in the high half:
    // c = 1 - z/2 (1 - z/12 (1 - z/30 (1 - z/56))), s = r (1 - z/6 (1 - z/20 (1 - z/42))).
    const Pair z = pfmul(r, r);
    const Pair one = constant(1.0f);
    Pair t = pfadd(pfmul(z, constant(-1.0f / 56.0f, -1.0f / 42.0f)), one);
    t = pfadd(pfmul(pfmul(z, constant(-1.0f / 30.0f, -1.0f / 20.0f)), t), one);
    t = pfadd(pfmul(pfmul(z, constant(-1.0f / 12.0f, -1.0f / 6.0f)), t), one);
    const Pair last = pfmul(punpckldq(pfmul(z, constant(-0.5f)), r), t);  // (-z/2 * t.lo, r * t.hi)
    const Pair cosine = pfadd(last, one);
    Pair cs = punpckldq(cosine, splat_hi(last));  // (c, s)

    const std::uint32_t bit0 = octant & 1u;
    const std::uint32_t bit1 = (octant >> 1) & 1u;
    const std::uint32_t bit2 = (octant >> 2) & 1u;
    const std::uint32_t sign = Negative(angle) ? 1u : 0u;
    cs = select(MaskOf(bit0 != bit1), swap_halves(cs), cs);
    return pxor(cs, SignsOf(bit1 ^ bit2, bit2 ^ sign));
}

Pair Sin(Pair angle) {
    return splat_hi(SinCos(angle));
}

Pair ArcCos(Pair x) {
    if (MagnitudeBits(x) > kOneBits) return constant_bits(0x7FFFFFFFu, 0x7FFFFFFFu);

    const Pair ax = splat_lo(abs(x));
    const bool small = !lo_set(pfcmpge(ax, constant(0.575f)));
    Pair u = ax;
    if (!small) {
        // sqrt((1 - |x|)/2) as w * q1(w); w = 0 (|x| = 1) gives 0.
        const Pair w = pfsub(constant(0.5f), pfmul(constant(0.5f), ax));
        u = pand(pfcmpgt(w, constant(0.0f)), pfmul(w, rsqrt(w)));
    }
    const Pair z = pfmul(u, u);
    const Pair p = pfsub(constant(0.915201485f), pfmul(constant(0.501162291f), z));
    const Pair q = pfadd(pfmul(pfsub(z, constant(5.47865438f)), z), constant(5.49123049f));
    const Pair asin = RationalTail(u, z, p, q);

    const bool negative = Negative(x) && !lo_set(pfcmpeq(x, constant(0.0f)));
    if (small) {
        const Pair halfPi = constant(1.57079637f);
        return negative ? pfadd(halfPi, asin) : pfsub(halfPi, asin);
    }
    const Pair twice = pfadd(asin, asin);
    return negative ? pfsub(constant(3.14159274f), twice) : twice;
}

Pair ArcTan2(Pair xy) {
    const Pair a = abs(xy);                 // (|x|, |y|)
    const Pair swapped = swap_halves(a);    // (|y|, |x|)
    const Pair largest = pfmax(a, swapped);
    const Pair t = splat_lo(TimesReciprocalOrZero(pfmin(a, swapped), largest));

    const Pair z = pfmul(t, t);
    const Pair p = pfsub(pfmul(pfsub(pfmul(constant(-0.823362947f), z), constant(5.67486715f)), z),
                         constant(6.5655551f));
    const Pair q = pfadd(
        pfmul(pfadd(pfmul(pfadd(z, constant(11.3353882f)), z), constant(28.8424683f)), z),
        constant(19.6966705f));
    const Pair atan = RationalTail(t, z, p, q);

    const bool steep = lo_set(pfcmpgt(swapped, a));  // |y| > |x|
    const bool xNegative = Negative(xy) && !lo_set(pfcmpeq(xy, constant(0.0f)));
    Pair angle;
    if (steep) {
        const Pair halfPi = constant(1.57079637f);
        angle = xNegative ? pfadd(halfPi, atan) : pfsub(halfPi, atan);
    } else {
        angle = xNegative ? pfsub(constant(3.14159274f), atan) : atan;
    }
    // The sign of y.
    const Pair ySign = pand(splat_hi(xy), constant_bits(kSignBit, kSignBit));
    return por(pand(angle, constant_bits(kAbsMask, kAbsMask)), ySign);
}

}  // namespace mx::MX_3DNOW_NS
