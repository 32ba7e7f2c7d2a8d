// The operations on pairs of floats that the 3DNow! and extended-3DNow!
// routines are written in, one function per instruction, named after it.
//
// The routines are compiled twice, each time into a namespace of its own
// (MX_3DNOW_NS): once over the portable model of the instructions
// (pair_model.h), which every target builds, and, where the compiler has the
// 3DNow! intrinsics, once over the instructions themselves (pair_real.h).
//
// Rules for code written over pairs, so that it runs on the processor:
// - Every float is worked on in pairs. No scalar float arithmetic,
//   comparison or conversion: on 32-bit x86 that is x87 code, and x87 code
//   between MMX instructions and FEMMS reads the MMX registers as a full
//   floating-point stack.
// - Branch only on integers: movd of a mask or of a pf2id result.
// - Floats passed by value come in through splat(); a float result leaves
//   through femms_result(), which empties the MMX state first.
// - Call femms() before returning from every routine.
//
// Operand order follows the instructions: the first argument is the
// destination register, the second the source; pfrcpit1(b, x0), for one,
// is PFRCPIT1 with b in the destination and the estimate x0 as source.
#pragma once

#ifndef MX_3DNOW_NS
#error "MX_3DNOW_NS names the namespace of this build of the 3DNow! routines"
#endif

#if MX_3DNOW_REAL
#include "pair_real.h"
#else
#include "pair_model.h"
#endif

namespace mx::MX_3DNOW_NS::pair {

// ---- Built from the instructions, the same for both builds -----------------

// (lo, lo) and (hi, hi).
inline Pair splat_lo(Pair a) { return punpckldq(a, a); }
inline Pair splat_hi(Pair a) { return punpckhdq(a, a); }

// (hi, lo), with the plain 3DNow! instructions (PSWAPD is an extension).
inline Pair swap_halves(Pair a) { return punpckldq(punpckhdq(a, a), a); }

// (lo + hi) in both halves.
inline Pair hsum(Pair a) { return pfacc(a, a); }

// r1(b.lo) in both halves: the estimate refined by PFRCPIT1 and PFRCPIT2,
// full single precision.
inline Pair rcp(Pair b) {
    const Pair x0 = pfrcp(b);
    return pfrcpit2(pfrcpit1(splat_lo(b), x0), x0);
}

// q1(s.lo) = r0 * (3 - s * r0^2) / 2 in both halves, r0 the PFRSQRT
// estimate, refined by PFRSQIT1 and PFRCPIT2: full single precision.
inline Pair rsqrt(Pair s) {
    const Pair r0 = pfrsqrt(s);
    return pfrcpit2(pfrsqit1(pfmul(r0, r0), splat_lo(s)), r0);
}

// Whether the low half of a mask is set.
inline bool lo_set(Pair mask) { return movd_to_int(mask) != 0; }

// mask ? a : b, per half.
inline Pair select(Pair mask, Pair a, Pair b) { return por(pand(mask, a), pandn(mask, b)); }

// -a, by flipping the sign bits.
inline Pair negate(Pair a) { return pxor(a, constant_bits(0x80000000u, 0x80000000u)); }

// |a|, by clearing the sign bits.
inline Pair abs(Pair a) { return pand(a, constant_bits(0x7FFFFFFFu, 0x7FFFFFFFu)); }

}  // namespace mx::MX_3DNOW_NS::pair
