// The pair operations as the 3DNow! instructions themselves, through GCC's
// intrinsics. Only this family's files are compiled with
// -m3dnowa, and its routines run only on a processor that reports 3DNow!
// (and, for the extended routines, extended 3DNow! and the MMX extensions).
#pragma once

#include <mm3dnow.h>

#include <bit>
#include <cstdint>
#include <cstring>

namespace mx::MX_3DNOW_NS::pair {

using Pair = __m64;

// ---- Moves ------------------------------------------------------------------

inline Pair load(const float* p) {
    // Copies two floats from p into one 64-bit pair with memcpy, so p needs no 8-byte alignment;
    // p[0] becomes the low half.
    Pair r;
    std::memcpy(&r, p, sizeof r);
    return r;
}
inline Pair load_lo(const float* p) {
    std::int32_t bits;
    // The float is read as raw bits, so MOVD places it unchanged in the low half and clears the
    // high half; (z, 0) pairs elsewhere depend on that zero.
    std::memcpy(&bits, p, sizeof bits);
    return _m_from_int(bits);
}
inline void store(float* p, Pair a) { std::memcpy(p, &a, sizeof a); }
inline void store_lo(float* p, Pair a) {
    // Only the low half is written; the high half is dropped.
    const std::int32_t bits = _m_to_int(a);
    std::memcpy(p, &bits, sizeof bits);
}
inline Pair splat(float v) {
    // The float's bits go into the low half, and unpacking the pair with itself copies them to the
    // high half: splat(2.0f) gives (2, 2).
    const Pair lo = _m_from_int(std::bit_cast<std::int32_t>(v));
    return _m_punpckldq(lo, lo);
}
inline Pair constant_bits(std::uint32_t lo, std::uint32_t hi) {
    // _mm_set_pi32 takes the high half first, so the arguments are swapped here: constant(1.0f,
    // 0.0f) yields the pair (1, 0).
    return _mm_set_pi32(static_cast<int>(hi), static_cast<int>(lo));
}
inline Pair constant(float lo, float hi) {
    return constant_bits(std::bit_cast<std::uint32_t>(lo), std::bit_cast<std::uint32_t>(hi));
}
inline Pair constant(float v) { return constant(v, v); }
inline Pair movd_from_int(std::int32_t i) { return _m_from_int(i); }
inline std::int32_t movd_to_int(Pair a) { return _m_to_int(a); }

// ---- Arithmetic ---------------------------------------------------------------

inline Pair pfadd(Pair a, Pair b) { return _m_pfadd(a, b); }
inline Pair pfsub(Pair a, Pair b) { return _m_pfsub(a, b); }
// The reversed subtract, b - a in each half.
inline Pair pfsubr(Pair a, Pair b) { return _m_pfsubr(a, b); }
inline Pair pfmul(Pair a, Pair b) { return _m_pfmul(a, b); }
// Horizontal: (a.lo + a.hi, b.lo + b.hi); pfnacc and pfpnacc subtract the halves instead.
inline Pair pfacc(Pair a, Pair b) { return _m_pfacc(a, b); }
inline Pair pfnacc(Pair a, Pair b) { return _m_pfnacc(a, b); }
inline Pair pfpnacc(Pair a, Pair b) { return _m_pfpnacc(a, b); }
inline Pair pfmax(Pair a, Pair b) { return _m_pfmax(a, b); }
inline Pair pfmin(Pair a, Pair b) { return _m_pfmin(a, b); }

// ---- Compares and masks -------------------------------------------------------

inline Pair pfcmpge(Pair a, Pair b) { return _m_pfcmpge(a, b); }
inline Pair pfcmpgt(Pair a, Pair b) { return _m_pfcmpgt(a, b); }
inline Pair pfcmpeq(Pair a, Pair b) { return _m_pfcmpeq(a, b); }
inline Pair pcmpgtd(Pair a, Pair b) { return _m_pcmpgtd(a, b); }
inline Pair pand(Pair a, Pair b) { return _m_pand(a, b); }
// The first operand is the one complemented: (~a) & b.
inline Pair pandn(Pair a, Pair b) { return _m_pandn(a, b); }
inline Pair por(Pair a, Pair b) { return _m_por(a, b); }
inline Pair pxor(Pair a, Pair b) { return _m_pxor(a, b); }
// GCC offers PMOVMSKB with the MMX extensions of -m3dnowa; its
// <xmmintrin.h> wrapper would ask for SSE.
inline int pmovmskb(Pair a) { return __builtin_ia32_pmovmskb(reinterpret_cast<__v8qi>(a)); }

// ---- Rearranging ----------------------------------------------------------------

inline Pair punpckldq(Pair a, Pair b) { return _m_punpckldq(a, b); }
inline Pair punpckhdq(Pair a, Pair b) { return _m_punpckhdq(a, b); }
inline Pair pswapd(Pair a) { return _m_pswapd(a); }

// ---- Estimates and their refinement ---------------------------------------------

inline Pair pfrcp(Pair a) { return _m_pfrcp(a); }
inline Pair pfrcpit1(Pair b, Pair x0) { return _m_pfrcpit1(b, x0); }
inline Pair pfrcpit2(Pair t, Pair x0) { return _m_pfrcpit2(t, x0); }
inline Pair pfrsqrt(Pair a) { return _m_pfrsqrt(a); }
inline Pair pfrsqit1(Pair x0sq, Pair s) { return _m_pfrsqit1(x0sq, s); }

// ---- Conversions ------------------------------------------------------------------

inline Pair pf2id(Pair a) { return _m_pf2id(a); }
inline Pair pi2fd(Pair a) { return _m_pi2fd(a); }

// ---- Leaving ------------------------------------------------------------------------

inline void femms() { _m_femms(); }
// The bits are read before femms, which leaves the MMX register contents undefined; the low half
// is returned.
inline float femms_result(Pair a) {
    const std::int32_t bits = _m_to_int(a);
    _m_femms();
    return std::bit_cast<float>(bits);
}

}  // namespace mx::MX_3DNOW_NS::pair
