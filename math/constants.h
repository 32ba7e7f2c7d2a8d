// Thresholds and small helpers shared by the reference routines.
#pragma once

#include <cfloat>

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
// difference is taken in double, where it is exact for all but far-apart
// operands, so values right at the bound are judged correctly. The operands
// are the float values, whatever precision the caller computed them in.
inline bool NearlyEqual(float a, float b) {
    const double d = static_cast<double>(RoundToFloat(a)) - static_cast<double>(RoundToFloat(b));
    return d >= -static_cast<double>(kEpsilon) && d <= static_cast<double>(kEpsilon);
}

}  // namespace mx
