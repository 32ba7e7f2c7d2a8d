// The operation codes of a matrix operator. An operator keeps its code as a
// plain 32-bit integer (that is what the scene file stores), so the numeric
// values below are fixed; any other value selects the stored matrix.
#pragma once

#include <cstdint>

namespace rux {

enum OperationType : std::int32_t {
    OpStoredMatrix = 0,
    OpMultiply = 1,
    OpInverse = 2,
    OpMovement = 3,
    OpRotation = 4,
    OpDeviceView = 5,
    OpOrthoZoom = 6,
    OpLookAt = 7,
    OpReflect = 8,
    OpShadow = 9,
    OpTranspose = 10,
    OpDeviceProjection = 11,
    OpUnassigned = 12,
    OpDeviceWorld = 13,
    OpDeviceChannelMatrix = 14,
    OpScaleDiagonal = 15,
    OpYawPitchRoll = 16,
    OpAxisAngle = 17,
    OpTranslation = 18,
    OpRowLengths = 19,
    OpTranslationToRow3 = 20,
    OpBasis = 21,
    OpIndexedMatrix = 22,
    OpDirectionFrame = 23,
};

// Highest code with an operation of its own; codes above it (and negative
// ones, compared as unsigned) yield the stored matrix.
inline constexpr std::uint32_t kLastOperationType = 23;

}  // namespace rux
