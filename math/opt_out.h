// The switch that turns the tuned routines off: a value named
// "DisableMxCpuOptimizations", read through a registry reader, so that tests
// can put a fake behind the selection. On this system the value lives in the
// environment variable of that name:
//   - decimal digits only (at least one; no sign, no spaces) that fit in
//     32 bits: a REG_DWORD of that number ("01" is 1);
//   - anything else, the empty string included: a REG_SZ of that text;
//   - unset: no value.
#pragma once

#include <cstdint>

namespace mx::platform {

inline constexpr std::uint32_t kRegSz = 1;
inline constexpr std::uint32_t kRegDword = 4;

inline constexpr char kOptOutValueName[] = "DisableMxCpuOptimizations";

// Reads the value `valueName` into `buffer`, which holds `size` bytes: 1 when
// it was read and has type `expectedType`, else 0. A REG_DWORD takes 4 bytes
// in the processor's byte order; a REG_SZ its text and a terminating NUL. A
// buffer too small for the value is a failure and receives nothing.
using RegistryReader = int (*)(std::uint32_t expectedType, const char* valueName, void* buffer,
                               std::uint32_t size);

// The value of an environment variable, or null when it is unset.
using EnvironmentLookup = const char* (*)(const char* name);

// The registry reader over `environment`.
int ReadEnvironmentValue(EnvironmentLookup environment, std::uint32_t expectedType,
                         const char* valueName, void* buffer, std::uint32_t size);

// The registry reader over this process's environment. std::getenv needs no
// lock as long as no thread changes the environment meanwhile: the library
// never does, and a program must not call setenv while another thread makes
// its first math call.
int ReadRegistryValue(std::uint32_t expectedType, const char* valueName, void* buffer,
                      std::uint32_t size);

// Whether "DisableMxCpuOptimizations" is a REG_DWORD of exactly 1. A value
// that the reader reports as not read counts as 0, whatever it wrote.
bool OptedOut(RegistryReader reader);

}  // namespace mx::platform
