// The operation codes of the MatrixOperator module, by name, as the program knows them.
// (A host sets a code through the operator's MAOT block; it needs no module header.)
#ifndef CORVIEL_HOST_OP_CODES_H
#define CORVIEL_HOST_OP_CODES_H

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tool {

inline constexpr int kOperationCount = 24;

// What the device channel and its render device hold; an operator may read one, and the
// program may feed each from a channel's matrix every pass.
enum class DeviceState : std::uint8_t { View = 0, Projection = 1, World = 2, Camera = 3, Matrix = 4 };
inline constexpr int kDeviceStateCount = 5;

// "OpLookAt" for 7; null outside 0 to 23.
const char* OperationName(std::int32_t code);
// The code named `name` ("OpLookAt"), or none.
std::optional<std::int32_t> OperationFromName(std::string_view name);
// "OpLookAt" or, outside 0 to 23, "code 99".
std::string OperationLabel(std::int32_t code);
// The device state the operation reads (codes 5, 11, 13 and 14), or none.
std::optional<DeviceState> DeviceStateReadBy(std::int32_t code);

// "view", "projection", "world", "camera", "matrix": also the JSON keys.
const char* DeviceStateName(DeviceState state);

// Codes whose planes and lights the picture shows.
inline constexpr std::int32_t kOpReflect = 8;
inline constexpr std::int32_t kOpShadow = 9;
// A new operator's code.
inline constexpr std::int32_t kOpMultiply = 1;

}  // namespace tool

#endif
