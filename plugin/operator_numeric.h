// Small numeric steps of the operations whose rounding is fixed: the
// precision of each intermediate and the order of each sum matter here, so
// they are spelled out once instead of inline in the operations.
#pragma once

#include <cmath>
#include <cstdint>

#include "mx/mx.h"
#include "narrow_to_float.h"

namespace rux::detail {

// Integer part of a scalar as an index: truncation toward zero through a
// 64-bit integer, keeping the low 32 bits (so large values wrap). NaN and
// magnitudes of 2^63 or more, which a 64-bit integer cannot hold, give 0.
inline std::int32_t ScalarToIndex(float s) {
    constexpr double kTwoPow63 = 9223372036854775808.0;
    const double v = static_cast<double>(s);
    if (!(std::fabs(v) < kTwoPow63)) return 0;  // also catches NaN
    const auto wide = static_cast<std::int64_t>(v);
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(wide)));
}

// The zero test of a rotation row: an element counts as zero unless it
// compares less or greater than 0.0, so NaN counts as zero too.
inline bool CountsAsZero(float x) {
    return !(x < 0.0f || x > 0.0f);
}

// 1 / (factor*f - (-factor)*f) with f = 5 / zoom, carried in double and
// rounded once to float: the width or height of the zoomed ortho volume.
inline float OrthoExtent(float zoom, float factor) {
    const double f = 5.0 / static_cast<double>(zoom);
    const double k = static_cast<double>(factor);
    return NarrowToFloat(1.0 / (k * f - (-k) * f));
}

// Length of (x, y, z), squares summed z first, in double, rounded once.
inline float RowLength(float x, float y, float z) {
    const double dx = static_cast<double>(x);
    const double dy = static_cast<double>(y);
    const double dz = static_cast<double>(z);
    return NarrowToFloat(std::sqrt(dz * dz + dy * dy + dx * dx));
}

// True when the direction is within 0.0001 of the y axis in x and z (strict
// bounds, compared in double; NaN is never near vertical).
inline bool IsNearVertical(const MXVECTOR3& d) {
    constexpr double kBound = 0.0001;
    const double x = static_cast<double>(d.x);
    const double z = static_cast<double>(d.z);
    return x > -kBound && x < kBound && z > -kBound && z < kBound;
}

// The plane through a matrix's translation point with its third row as the
// (unnormalised) normal.
inline MXPLANE PlaneOfMatrix(const MXMATRIX& m) {
    return MXPLANE{m._31, m._32, m._33, -(m._43 * m._33 + m._42 * m._32 + m._41 * m._31)};
}

}  // namespace rux::detail
