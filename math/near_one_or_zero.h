// NearlyEqual against the constants 1 and 0, as plain range tests. The float
// neighbours of 1 are 2^-24 apart below it and 2^-23 above, so the floats
// within 2^-23 of 1 are exactly those of [1 - 2^-23, 1 + 2^-23]; those within
// 2^-23 of 0, those of [-2^-23, 2^-23]. Both tests are false for NaN.
#pragma once

#include "constants.h"

namespace mx {

inline bool NearlyOne(float a) {
    const float x = RoundToFloat(a);
    return x >= 1.0f - kEpsilon && x <= 1.0f + kEpsilon;
}

inline bool NearlyZero(float a) {
    const float x = RoundToFloat(a);
    return x >= -kEpsilon && x <= kEpsilon;
}

}  // namespace mx
