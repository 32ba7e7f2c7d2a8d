/*
 * Evaluates the pass-driven value functions in double and rounds each result once to float,
 * saturating to infinity on overflow.
 */
#include "value_function.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace tool {

float ValueFunction::At(std::uint64_t pass) const {
    const auto n = static_cast<double>(pass);
    switch (kind) {
        case ValueKind::Constant: return ToFloat(p[0]);
        case ValueKind::Ramp: return ToFloat(p[0] + p[1] * n);
        case ValueKind::Sine:
            // Example: pass 5, period 20, phase 0 gives sin(pi/2) = 1, so the value is offset plus
            // amplitude.
            return ToFloat(p[3] + p[0] * std::sin(2.0 * std::numbers::pi * n / p[1] + p[2]));
        case ValueKind::Cosine:
            return ToFloat(p[3] + p[0] * std::cos(2.0 * std::numbers::pi * n / p[1] + p[2]));
    }
    // Reached only for a kind byte outside the four enumerators.
    return 0.0f;
}

MatrixFunction IdentityFunction() {
    MatrixFunction m{};
    // i*5 picks indices 0, 5, 10, 15, the diagonal in row-by-row order.
    for (int i = 0; i < 4; ++i) m[static_cast<std::size_t>(i * 5)] = ValueFunction::Constant(1.0);
    return m;
}

bool FitsFloat(double value) {
    // Written as a negated comparison so NaN counts as fitting.
    return !(std::fabs(value) > static_cast<double>(std::numeric_limits<float>::max()));
}

float ToFloat(double value) {
    if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
    if (!FitsFloat(value)) {
        return value > 0 ? std::numeric_limits<float>::infinity()
                         : -std::numeric_limits<float>::infinity();
    }
    return static_cast<float>(value);
}

}  // namespace tool
