// Thresholds and small helpers shared by the reference routines.
#pragma once

#include <cfloat>
#include <cmath>

namespace mx {

// f rounded to float. Where float arithmetic runs at a wider precision (x87:
// FLT_EVAL_METHOD 2) a float expression, argument or variable may still hold
// its 80-bit value, casts and assignments notwithstanding; a store to memory
// rounds it. Used wherever a threshold must see the rounded value.
inline float RoundToFloat(float f) {
#if FLT_EVAL_METHOD != 0
    volatile float stored = f;
    return stored;
#else
    return f;
#endif
}

// The 32-bit float epsilon: tolerance of FloatNearlyEqual and the near-parallel
// limit of slerp.
inline constexpr float kEpsilon = 0x1p-23f;
// The smallest normal float: a squared length not above it counts as zero in
// the normalisations and in MxQuaternionToAxisAngle.
inline constexpr float kMinNormal = 0x1p-126f;
// A squared norm not above it counts as zero in MxQuaternionInverse.
inline constexpr float kInverseMinNorm = 0x1p-63f;

// |a - b| <= 2^-23, both bounds inclusive; false when either is NaN. The
// operands are the float values, whatever precision the caller computed them
// in. Their difference in double is exact unless they lie far apart; and as
// the bound is a double, rounding can move a difference onto it but never
// past it. Only a difference of exactly 2^-23 needs a second look.
inline bool NearlyEqual(float a, float b) {
    const double x = static_cast<double>(RoundToFloat(a));
    const double y = static_cast<double>(RoundToFloat(b));
    const double d = x - y;
    const double m = std::fabs(d);
    const double bound = static_cast<double>(kEpsilon);
    if (m != bound) [[likely]] return m < bound;  // false for NaN
    // a - b may have been rounded onto the bound, as 2^-23 - (-2^-149) is. The
    // operand of larger magnitude then lies between 2^-25 and 2, so its
    // difference from d is exact in double (and at x87 precision); the last
    // subtraction only has to get the sign of the remainder (a - b) - d right.
    const double rest = std::fabs(x) >= std::fabs(y) ? (x - d) - y : x - (d + y);
    return d > 0.0 ? rest <= 0.0 : rest >= 0.0;
}

}  // namespace mx
