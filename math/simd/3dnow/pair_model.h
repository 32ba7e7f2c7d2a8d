// The portable model of the 3DNow! instructions: what each instruction
// gives, on any target, as the instruction set documents it. It is the
// executable definition of the 3DNow! families' behaviour:
// - Single-precision results rounded to nearest.
// - No infinities, NaNs or denormals. A result beyond the largest finite
//   magnitude saturates to it, with its sign; a result below the smallest
//   normal magnitude is flushed to zero, with its sign. Inputs read the same
//   way: a denormal is zero, and an infinity or NaN pattern (exponent 255)
//   is the largest finite magnitude with its sign.
// - The reciprocal estimate is 1/x rounded to 14 significant bits (relative
//   error at most 2^-14), the reciprocal-square-root estimate 1/sqrt(|x|)
//   rounded to 15 (at most 2^-15), signed as x. An estimate for 0 is the
//   largest finite magnitude. The processor's tables differ in the last
//   bits, not in accuracy.
// - The refinement steps keep the residual that their pair needs:
//   PFRCPIT1(b, x0) = 1 - b*x0, PFRSQIT1(x0^2, s) = (1 - s*x0^2)/2, and
//   PFRCPIT2(t, x0) = x0 + x0*t, each rounded once.
//
// A pair holds bit patterns, so that a mask survives every copy.
#pragma once

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace mx::MX_3DNOW_NS::pair {

struct Pair {
    std::uint32_t lo = 0;
    std::uint32_t hi = 0;
};

namespace model {

inline constexpr std::uint32_t kSign = 0x80000000u;
inline constexpr std::uint32_t kLargest = 0x7F7FFFFFu;   // FLT_MAX
inline constexpr std::uint32_t kSmallest = 0x00800000u;  // FLT_MIN
inline constexpr std::uint32_t kExponentAllOnes = 0x7F800000u;

// The value an operand's bits stand for.
inline double Read(std::uint32_t bits) {
    const std::uint32_t magnitude = bits & ~kSign;
    double v = 0.0;
    if (magnitude >= kExponentAllOnes) {
        v = static_cast<double>(FLT_MAX);
    } else if (magnitude >= kSmallest) {
        v = static_cast<double>(std::bit_cast<float>(magnitude));
    }
    return (bits & kSign) != 0 ? -v : v;
}

// The bits of v rounded to single precision, saturated and flushed.
inline std::uint32_t Write(double v) {
    const std::uint32_t sign = std::signbit(v) ? kSign : 0u;
    const double magnitude = std::fabs(v);
    if (magnitude > static_cast<double>(FLT_MAX)) return sign | kLargest;
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(static_cast<float>(magnitude));
    if (bits < kSmallest) return sign;
    return sign | bits;
}

// Positive bits rounded to nearest at `dropped` low mantissa bits; a carry
// into the exponent is the next power of two, and past the largest
// magnitude the estimate saturates.
inline std::uint32_t Shorten(std::uint32_t bits, int dropped) {
    const std::uint32_t half = 1u << (dropped - 1);
    const std::uint32_t rounded = (bits + half) & ~((half << 1) - 1u);
    return rounded >= kExponentAllOnes ? kLargest : rounded;
}

template <typename F>
inline Pair Each(Pair a, Pair b, F f) {
    return {Write(f(Read(a.lo), Read(b.lo))), Write(f(Read(a.hi), Read(b.hi)))};
}

inline std::uint32_t Mask(bool set) { return set ? 0xFFFFFFFFu : 0u; }

}  // namespace model

// ---- Moves ------------------------------------------------------------------

// Two floats from memory, no alignment needed (MOVQ).
inline Pair load(const float* p) {
    Pair r;
    std::memcpy(&r.lo, p, sizeof r.lo);
    std::memcpy(&r.hi, p + 1, sizeof r.hi);
    return r;
}
// (p[0], 0) (MOVD).
inline Pair load_lo(const float* p) {
    Pair r;
    std::memcpy(&r.lo, p, sizeof r.lo);
    return r;
}
inline void store(float* p, Pair a) {
    std::memcpy(p, &a.lo, sizeof a.lo);
    std::memcpy(p + 1, &a.hi, sizeof a.hi);
}
inline void store_lo(float* p, Pair a) { std::memcpy(p, &a.lo, sizeof a.lo); }
// (v, v) from a float passed by value.
inline Pair splat(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    return {bits, bits};
}
// A pair of constant bit patterns.
inline constexpr Pair constant_bits(std::uint32_t lo, std::uint32_t hi) { return {lo, hi}; }
// A pair of constant floats.
inline constexpr Pair constant(float lo, float hi) {
    return {std::bit_cast<std::uint32_t>(lo), std::bit_cast<std::uint32_t>(hi)};
}
inline constexpr Pair constant(float v) { return constant(v, v); }
// (i, 0) and the low half's bits (MOVD).
inline Pair movd_from_int(std::int32_t i) { return {static_cast<std::uint32_t>(i), 0u}; }
inline std::int32_t movd_to_int(Pair a) { return static_cast<std::int32_t>(a.lo); }

// ---- Arithmetic ---------------------------------------------------------------

inline Pair pfadd(Pair a, Pair b) {
    return model::Each(a, b, [](double x, double y) { return x + y; });
}
inline Pair pfsub(Pair a, Pair b) {
    return model::Each(a, b, [](double x, double y) { return x - y; });
}
// b - a.
inline Pair pfsubr(Pair a, Pair b) {
    return model::Each(a, b, [](double x, double y) { return y - x; });
}
inline Pair pfmul(Pair a, Pair b) {
    return model::Each(a, b, [](double x, double y) { return x * y; });
}
// (a.lo + a.hi, b.lo + b.hi).
inline Pair pfacc(Pair a, Pair b) {
    using model::Read, model::Write;
    return {Write(Read(a.lo) + Read(a.hi)), Write(Read(b.lo) + Read(b.hi))};
}
// (a.lo - a.hi, b.lo - b.hi).
inline Pair pfnacc(Pair a, Pair b) {
    using model::Read, model::Write;
    return {Write(Read(a.lo) - Read(a.hi)), Write(Read(b.lo) - Read(b.hi))};
}
// (a.lo - a.hi, b.lo + b.hi).
inline Pair pfpnacc(Pair a, Pair b) {
    using model::Read, model::Write;
    return {Write(Read(a.lo) - Read(a.hi)), Write(Read(b.lo) + Read(b.hi))};
}
inline Pair pfmax(Pair a, Pair b) {
    return model::Each(a, b, [](double x, double y) { return x > y ? x : y; });
}
inline Pair pfmin(Pair a, Pair b) {
    return model::Each(a, b, [](double x, double y) { return x < y ? x : y; });
}

// ---- Compares and masks -------------------------------------------------------

inline Pair pfcmpge(Pair a, Pair b) {
    using model::Read, model::Mask;
    return {Mask(Read(a.lo) >= Read(b.lo)), Mask(Read(a.hi) >= Read(b.hi))};
}
inline Pair pfcmpgt(Pair a, Pair b) {
    using model::Read, model::Mask;
    return {Mask(Read(a.lo) > Read(b.lo)), Mask(Read(a.hi) > Read(b.hi))};
}
inline Pair pfcmpeq(Pair a, Pair b) {
    using model::Read, model::Mask;
    return {Mask(Read(a.lo) == Read(b.lo)), Mask(Read(a.hi) == Read(b.hi))};
}
// Signed 32-bit integer compare of each half.
inline Pair pcmpgtd(Pair a, Pair b) {
    using model::Mask;
    return {Mask(static_cast<std::int32_t>(a.lo) > static_cast<std::int32_t>(b.lo)),
            Mask(static_cast<std::int32_t>(a.hi) > static_cast<std::int32_t>(b.hi))};
}
inline Pair pand(Pair a, Pair b) { return {a.lo & b.lo, a.hi & b.hi}; }
// ~a & b.
inline Pair pandn(Pair a, Pair b) { return {~a.lo & b.lo, ~a.hi & b.hi}; }
inline Pair por(Pair a, Pair b) { return {a.lo | b.lo, a.hi | b.hi}; }
inline Pair pxor(Pair a, Pair b) { return {a.lo ^ b.lo, a.hi ^ b.hi}; }
// The top bit of each of the eight bytes, low byte first.
inline int pmovmskb(Pair a) {
    int bits = 0;
    for (int byte = 0; byte < 4; ++byte) {
        bits |= static_cast<int>((a.lo >> (8 * byte + 7)) & 1u) << byte;
        bits |= static_cast<int>((a.hi >> (8 * byte + 7)) & 1u) << (byte + 4);
    }
    return bits;
}

// ---- Rearranging ----------------------------------------------------------------

// (a.lo, b.lo) and (a.hi, b.hi).
inline Pair punpckldq(Pair a, Pair b) { return {a.lo, b.lo}; }
inline Pair punpckhdq(Pair a, Pair b) { return {a.hi, b.hi}; }
// (a.hi, a.lo).
inline Pair pswapd(Pair a) { return {a.hi, a.lo}; }

// ---- Estimates and their refinement ---------------------------------------------

// Estimate of 1/a.lo in both halves.
inline Pair pfrcp(Pair a) {
    const double x = model::Read(a.lo);
    const std::uint32_t sign = a.lo & model::kSign;
    const std::uint32_t bits =
        x == 0.0 ? model::kLargest : model::Shorten(model::Write(1.0 / std::fabs(x)), 10);
    return {sign | bits, sign | bits};
}
// 1 - b * x0.
inline Pair pfrcpit1(Pair b, Pair x0) {
    return model::Each(b, x0, [](double v, double e) { return 1.0 - v * e; });
}
// x0 + x0 * t.
inline Pair pfrcpit2(Pair t, Pair x0) {
    return model::Each(t, x0, [](double r, double e) { return e + e * r; });
}
// Estimate of 1/sqrt(|a.lo|), signed as a.lo, in both halves.
inline Pair pfrsqrt(Pair a) {
    const double x = model::Read(a.lo);
    const std::uint32_t sign = a.lo & model::kSign;
    const std::uint32_t bits =
        x == 0.0 ? model::kLargest : model::Shorten(model::Write(1.0 / std::sqrt(std::fabs(x))), 9);
    return {sign | bits, sign | bits};
}
// (1 - s * x0sq) / 2.
inline Pair pfrsqit1(Pair x0sq, Pair s) {
    return model::Each(x0sq, s, [](double q, double v) { return (1.0 - v * q) * 0.5; });
}

// ---- Conversions ------------------------------------------------------------------

// Truncation toward zero, saturated to the 32-bit range.
inline Pair pf2id(Pair a) {
    auto convert = [](std::uint32_t bits) {
        const double v = std::trunc(model::Read(bits));
        if (v >= 2147483648.0) return 0x7FFFFFFFu;
        if (v < -2147483648.0) return 0x80000000u;
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
    };
    return {convert(a.lo), convert(a.hi)};
}
inline Pair pi2fd(Pair a) {
    return {model::Write(static_cast<double>(static_cast<std::int32_t>(a.lo))),
            model::Write(static_cast<double>(static_cast<std::int32_t>(a.hi)))};
}

// ---- Leaving ------------------------------------------------------------------------

// The model has no MMX state to empty.
inline void femms() {}
// The low half as a float, after FEMMS.
inline float femms_result(Pair a) {
    femms();
    return std::bit_cast<float>(a.lo);
}

}  // namespace mx::MX_3DNOW_NS::pair
