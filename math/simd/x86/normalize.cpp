// x86 family: Vec3Normalize, with a table estimate of 1/sqrt and no
// refinement, all arithmetic on the x87 stack (long double).
#include <bit>
#include <cmath>
#include <cstdint>

#include "narrow_to_float.h"
#include "rsqrt_table.h"
#include "x86_routines.h"

namespace mx::x86 {
namespace {

// A squared length within this of 1 (the float nearest 1e-5) counts as unit
// length: the input is returned as it is.
constexpr float kUnitTolerance = 9.99999975e-6f;

// 1/sqrt(s) for s with pattern b. The line picked by bits 15 to 23 is
// evaluated at the mantissa reduced to [0.5, 2), then scaled by 2^(-k/2),
// where s = m * 2^k: the exponent is halved and negated in the pattern itself.
// Both steps are exact in extended precision, so the estimate is rounded only
// when the caller stores its product. Patterns are unsigned, so a negative,
// infinite, NaN or subnormal s wraps or yields a meaningless scale but never
// overflows an integer.
inline long double Estimate(std::uint32_t b) {
    const RsqrtLine& line = kRsqrtTable[(b >> 15) & 0x1FFu];
    const float m = std::bit_cast<float>((b & 0x00FFFFFFu) | 0x3F000000u);
    const float scale = std::bit_cast<float>(((0xBEFFFFFFu - b) >> 1) & 0xFF800000u);
    const long double value =
        static_cast<long double>(m) * static_cast<long double>(line.slope) + static_cast<long double>(line.intercept);
    return value * static_cast<long double>(scale);
}

}  // namespace

long double RsqrtTableEstimate(float s) {
    return Estimate(std::bit_cast<std::uint32_t>(s));
}

MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    const long double x = static_cast<long double>(v->x);
    const long double y = static_cast<long double>(v->y);
    const long double z = static_cast<long double>(v->z);
    // Through the pattern, so that s is rounded to float whatever precision
    // the compiler would otherwise keep it in.
    const std::uint32_t b = std::bit_cast<std::uint32_t>(NarrowToFloat((x * x + y * y) + z * z));
    if (b == 0) {
        *out = {0.0f, 0.0f, 0.0f};
        return out;
    }
    // Near 1, s - 1 is exact in float.
    if (std::fabs(std::bit_cast<float>(b) - 1.0f) <= kUnitTolerance) {
        if (out != v) {
            *out = *v;
        }
        return out;
    }
    const long double r = Estimate(b);
    *out = {NarrowToFloat(x * r), NarrowToFloat(y * r), NarrowToFloat(z * r)};
    return out;
}

}  // namespace mx::x86
