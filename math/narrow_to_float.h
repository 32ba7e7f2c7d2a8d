// Rounding a double or extended result to float with the IEEE outcome for
// every value. A plain conversion of a value beyond float's range is
// undefined in C++, and sums of products carried wider than float get there
// from finite inputs.
//
// Plain C++ with internal linkage: each file, family files included, gets its
// own copy compiled with its own flags, so no copy built with wider
// instructions can stand in for the reference routines'.
#pragma once

#include <cfloat>
#include <limits>

namespace mx {
namespace {

// Round to nearest: beyond FLT_MAX but below FLT_MAX plus half its last place
// still rounds to FLT_MAX; from there on (the tie included, FLT_MAX being odd)
// it rounds to infinity. NaN stays NaN. Values in range convert exactly as a
// cast would.
template <typename Wide>
constexpr float NarrowToFloatFrom(Wide w) {
    constexpr Wide kMax = static_cast<Wide>(FLT_MAX);
    if (w > kMax || w < -kMax) [[unlikely]] {
        constexpr Wide kRoundsToInfinity = static_cast<Wide>(0x1.ffffffp127);
        constexpr float kInf = std::numeric_limits<float>::infinity();
        const bool past = w >= kRoundsToInfinity || w <= -kRoundsToInfinity;
        const float magnitude = past ? kInf : FLT_MAX;
        return w > 0 ? magnitude : -magnitude;
    }
    return static_cast<float>(w);
}

constexpr float NarrowToFloat(long double e) {
    return NarrowToFloatFrom(e);
}

// Where double expressions are carried at extended precision (x87), they go to the
// extended overload: a double parameter would be stored and so rounded twice, first to
// double, then to float, where a cast of the expression rounds once.
#if FLT_EVAL_METHOD == 0 || FLT_EVAL_METHOD == 1
constexpr float NarrowToFloat(double d) {
    return NarrowToFloatFrom(d);
}
#endif

}  // namespace
}  // namespace mx
