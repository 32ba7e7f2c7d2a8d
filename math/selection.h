// The processor selection behind MxCpuOptimizations, with the platform it
// asks made replaceable, so that tests can put fakes behind it and count
// what it asks.
#pragma once

#include <cstdint>

namespace mx::dispatch {

struct SelectionPlatform {
    // The registry reader: 1 when the value was read and has the expected
    // type, else 0.
    int (*readRegistry)(std::uint32_t expectedType, const char* valueName, void* buffer,
                        std::uint32_t size);
    // Whether an instruction set may be used, by feature number (6 SSE, 7
    // 3DNow!, 10 SSE2).
    bool (*featureUsable)(std::uint32_t feature);
    // The CPUID feature flags (0x20 MMX, 0x80 3DNow!, 0x100 extended 3DNow!,
    // 0x200 MMX extensions).
    std::uint32_t (*cpuidFeatureFlags)();
};

// This system's platform: the environment for the registry, CPUID and the
// operating system for the rest.
const SelectionPlatform& NativePlatform();

// Puts `platform` behind the selection, or the native one again for null.
// For tests; not to be called while another thread may be selecting.
void UsePlatform(const SelectionPlatform* platform);

}  // namespace mx::dispatch
