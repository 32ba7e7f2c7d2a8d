/*
 * Serves registry-style reads from environment variables. ReadEnvironmentValue looks the name up
 * and treats text that DwordOf accepts as a REG_DWORD, anything else as a REG_SZ, copying only
 * when the expected type and buffer size fit. ReadRegistryValue binds it to getenv, and OptedOut
 * reads the opt-out DWORD through any reader.
 */
#include "opt_out.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <system_error>

namespace mx::platform {
namespace {

// The number that `text` spells in decimal digits alone, if it fits in 32
// bits. from_chars takes no sign, space or prefix for an unsigned type and
// ignores the locale.
std::optional<std::uint32_t> DwordOf(const char* text) {
    const char* const end = text + std::strlen(text);
    std::uint32_t value = 0;
    const auto [stop, error] = std::from_chars(text, end, value, 10);
    // Checking stop against end rejects trailing text, so "12x" stays a string. An empty string
    // fails with no digits, and "4294967296" fails as out of range.
    if (error != std::errc{} || stop != end) return std::nullopt;
    return value;
}

const char* ProcessEnvironment(const char* name) {
    return std::getenv(name);
}

}  // namespace

int ReadEnvironmentValue(EnvironmentLookup environment, std::uint32_t expectedType,
                         const char* valueName, void* buffer, std::uint32_t size) {
    if (valueName == nullptr || buffer == nullptr) return 0;
    const char* const text = environment(valueName);
    if (text == nullptr) return 0;
    if (const std::optional<std::uint32_t> dword = DwordOf(text)) {
        // A digit string never falls back to REG_SZ: asking for kRegSz on "1" returns 0.
        if (expectedType != kRegDword || size < sizeof *dword) return 0;
        std::memcpy(buffer, &*dword, sizeof *dword);
        return 1;
    }
    // The count includes the terminating NUL, so "ab" needs a buffer of 3 bytes.
    const std::size_t bytes = std::strlen(text) + 1;
    if (expectedType != kRegSz || size < bytes) return 0;
    std::memcpy(buffer, text, bytes);
    return 1;
}

int ReadRegistryValue(std::uint32_t expectedType, const char* valueName, void* buffer,
                      std::uint32_t size) {
    return ReadEnvironmentValue(ProcessEnvironment, expectedType, valueName, buffer, size);
}

bool OptedOut(RegistryReader reader) {
    std::uint32_t value = 0;
    if (reader(kRegDword, kOptOutValueName, &value, sizeof value) == 0) return false;
    return value == 1;
}

}  // namespace mx::platform
