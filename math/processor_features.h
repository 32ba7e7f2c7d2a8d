// Whether an instruction set may be used: the processor must have it and the
// operating system must save its state on task switches. The decision is the
// one made on Windows, from the version of the system and its
// IsProcessorFeaturePresent, written over injected queries; this system
// answers those queries itself (QueryOsVersion, OsFeaturePresent).
#pragma once

#include <cstdint>

#include "cpu_probes.h"

namespace mx::platform {

// Feature numbers, as IsProcessorFeaturePresent takes them.
inline constexpr std::uint32_t kFeatureXmmi = 6;     // SSE
inline constexpr std::uint32_t kFeature3DNow = 7;    // 3DNow!
inline constexpr std::uint32_t kFeatureXmmi64 = 10;  // SSE2

// Platform ids of the version query.
inline constexpr std::uint32_t kPlatformWin32Windows = 1;  // the Windows 95 family
inline constexpr std::uint32_t kPlatformWin32Nt = 2;       // the NT family

struct OsVersion {
    std::uint32_t platformId, majorVersion, minorVersion, buildNumber;
};

// Fills `version`; false when the query failed.
using VersionQuery = bool (*)(OsVersion* version);
// Whether the system reports a feature usable, by feature number.
using FeaturePresentQuery = bool (*)(std::uint32_t feature);
// A CPUID probe (SseProbe or ThreeDNowProbe).
using ProbeQuery = std::uint32_t (*)();

struct FeatureQueries {
    VersionQuery version;
    FeaturePresentQuery featurePresent;
    ProbeQuery sseProbe;
    ProbeQuery threeDNowProbe;
};

// Whether `feature` may be used. The version is queried on every call; a
// failed query leaves no feature usable. The 95 family is trusted with SSE
// state from 4.10 build 1373 on (or any later major version) and decides
// with the SSE probe; 3DNow! needs nothing from it, the probe alone decides.
// The NT family decides SSE2 with the SSE probe alone and leaves every other
// feature to featurePresent. No other platform has any feature.
bool FeatureUsable(std::uint32_t feature, const FeatureQueries& queries);

// This system's version query: it answers for the NT family, since, as there,
// the system itself says which features it supports. The version (5.1, build
// 2600) is arbitrary; nothing reads it on that family.
bool QueryOsVersion(OsVersion* version);

// This system's IsProcessorFeaturePresent over a processor (`cpuid`) and the
// bits of CPUID leaf 1 EDX for whose state the operating system provides
// (`osLeaf1Edx`): SSE from leaf 1 EDX bit 25 and SSE2 from bit 26, each only
// with the same bit in osLeaf1Edx; 3DNow! from leaf 0x80000001 EDX bit 31
// (its registers are the x87 ones, which every system saves); any other
// feature is absent.
bool OsFeaturePresent(std::uint32_t feature, CpuidQuery cpuid, std::uint32_t osLeaf1Edx);

// The leaf 1 EDX bits for whose state this system provides: all of them on
// x86-64, where the ABI has SSE and SSE2; on 32-bit x86 Linux the kernel's
// copy of leaf 1 EDX, AT_HWCAP, from which it clears what it does not support
// (read from /proc/self/auxv: none when that cannot be read); none elsewhere.
std::uint32_t OsLeaf1Edx();

// OsFeaturePresent over this processor and this system.
bool OsFeaturePresent(std::uint32_t feature);

// FeatureUsable with this system's queries and this processor's probes.
bool ProcessorFeatureUsable(std::uint32_t feature);

}  // namespace mx::platform
