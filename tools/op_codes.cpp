/*
 * Maps operation codes to their names and back through one table indexed by code. It also maps the
 * four codes that read the device to the state each one reads.
 */
#include "op_codes.h"

namespace tool {

namespace {

// The entry at index n is the name of code n, so reordering the entries changes the name of every
// code after the change.
constexpr const char* kNames[kOperationCount] = {
    "OpStoredMatrix",       "OpMultiply",      "OpInverse",      "OpMovement",
    "OpRotation",           "OpDeviceView",    "OpOrthoZoom",    "OpLookAt",
    "OpReflect",            "OpShadow",        "OpTranspose",    "OpDeviceProjection",
    "OpUnassigned",         "OpDeviceWorld",   "OpDeviceChannelMatrix",
    "OpScaleDiagonal",      "OpYawPitchRoll",  "OpAxisAngle",    "OpTranslation",
    "OpRowLengths",         "OpTranslationToRow3", "OpBasis",    "OpIndexedMatrix",
    "OpDirectionFrame",
};

}  // namespace

const char* OperationName(std::int32_t code) {
    if (code < 0 || code >= kOperationCount) return nullptr;
    return kNames[code];
}

// The search is linear over all 24 names with an exact, case-sensitive match; "oplookat" gives no
// code.
std::optional<std::int32_t> OperationFromName(std::string_view name) {
    for (std::int32_t code = 0; code < kOperationCount; ++code) {
        if (name == kNames[code]) return code;
    }
    return std::nullopt;
}

// Codes outside the table still get a label: 99 gives "code 99" and -1 gives "code -1".
std::string OperationLabel(std::int32_t code) {
    const char* name = OperationName(code);
    return name != nullptr ? std::string(name) : "code " + std::to_string(code);
}

// Camera is read by none of these codes; it can only be fed by the program.
std::optional<DeviceState> DeviceStateReadBy(std::int32_t code) {
    switch (code) {
        case 5: return DeviceState::View;
        case 11: return DeviceState::Projection;
        case 13: return DeviceState::World;
        case 14: return DeviceState::Matrix;
        default: return std::nullopt;
    }
}

// The final return is reached only for a value outside the enumerators.
const char* DeviceStateName(DeviceState state) {
    switch (state) {
        case DeviceState::View: return "view";
        case DeviceState::Projection: return "projection";
        case DeviceState::World: return "world";
        case DeviceState::Camera: return "camera";
        case DeviceState::Matrix: return "matrix";
    }
    return "?";
}

}  // namespace tool
