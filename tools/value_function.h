// Values that are constants or simple functions of the render pass number.
#ifndef CORVIEL_HOST_VALUE_FUNCTION_H
#define CORVIEL_HOST_VALUE_FUNCTION_H

#include <array>
#include <cstdint>

namespace tool {

// Stored as a byte in scene files: the numbers are fixed.
enum class ValueKind : std::uint8_t {
    Constant = 0,  // p[0]
    Ramp = 1,      // p[0] + p[1] * pass
    Sine = 2,      // p[3] + p[0] * sin(2 pi pass / p[1] + p[2])
    Cosine = 3,    // p[3] + p[0] * cos(2 pi pass / p[1] + p[2])
};
inline constexpr int kValueKindCount = 4;

struct ValueFunction {
    ValueKind kind = ValueKind::Constant;
    // Constant: value. Ramp: from, step. Sine and cosine: amplitude, period (in passes,
    // never 0), phase (radians), offset.
    std::array<double, 4> p{};

    static ValueFunction Constant(double value) {
        ValueFunction f;
        f.p[0] = value;
        return f;
    }
    bool IsConstant() const {
        return kind == ValueKind::Constant;
    }
    // The value at render pass `pass`, computed in double and rounded once to float.
    float At(std::uint64_t pass) const;
};

using Vector3Function = std::array<ValueFunction, 3>;
using MatrixFunction = std::array<ValueFunction, 16>;  // row by row, _11 first

// The identity, as constants.
MatrixFunction IdentityFunction();

// Rounds to float; beyond the float range gives the infinity of that sign, NaN stays NaN.
// (A plain conversion of an out-of-range double is undefined.)
float ToFloat(double value);

// Whether a double converts to float without overflow.
bool FitsFloat(double value);

}  // namespace tool

#endif
