// Rounding a double result to float with the IEEE outcome for every value. A
// plain conversion of a value beyond float's range is undefined in C++, and
// the sums of squares and reciprocals computed in double here can get there.
#pragma once

#include <cfloat>
#include <limits>

namespace rux::detail {

// Where double expressions are carried at extended precision (x87), the value is taken
// as it is carried: a double parameter would be stored and so rounded twice.
#if FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1
using CarriedDouble = double;
#else
using CarriedDouble = long double;
#endif

// Round to nearest: beyond FLT_MAX but below FLT_MAX plus half its last place
// still rounds to FLT_MAX; from there on (the tie included, FLT_MAX being odd)
// it rounds to infinity. NaN stays NaN. Values in range convert exactly as a
// cast would.
constexpr float NarrowToFloat(CarriedDouble d) {
    constexpr CarriedDouble kMax = static_cast<CarriedDouble>(FLT_MAX);
    if (d > kMax || d < -kMax) [[unlikely]] {
        constexpr CarriedDouble kRoundsToInfinity = static_cast<CarriedDouble>(0x1.ffffffp127);
        constexpr float kInf = std::numeric_limits<float>::infinity();
        const bool past = d >= kRoundsToInfinity || d <= -kRoundsToInfinity;
        const float magnitude = past ? kInf : FLT_MAX;
        return d > 0 ? magnitude : -magnitude;
    }
    return static_cast<float>(d);
}

}  // namespace rux::detail
