// What CPUID says about the processor's instruction sets, for the selection
// of a family. Each probe reads the registers through a CpuidQuery, so that
// tests can describe a processor that this machine is not; the overloads
// without one ask the processor that runs them.
#pragma once

#include <cstdint>

namespace mx::platform {

struct CpuidResult {
    std::uint32_t eax, ebx, ecx, edx;
};

// The registers that CPUID gives for `leaf` (sub-leaf 0). A null query stands
// for a processor without the CPUID instruction.
using CpuidQuery = CpuidResult (*)(std::uint32_t leaf);

// This processor's CPUID; null where there is none: a 32-bit x86 processor
// that lacks the instruction, or a target that is not x86.
CpuidQuery ProcessorCpuid();

// The SSE probe's bits.
inline constexpr std::uint32_t kSseBit = 4;
inline constexpr std::uint32_t kSse2Bit = 8;

// The CPUID feature flags' bits.
inline constexpr std::uint32_t kCpuidMmx = 0x20;
inline constexpr std::uint32_t kCpuid3DNow = 0x80;
inline constexpr std::uint32_t kCpuid3DNowExtended = 0x100;  // AMD processors only
inline constexpr std::uint32_t kCpuidMmxExtensions = 0x200;  // AMD processors only

// kSseBit and kSse2Bit from leaf 1 EDX bits 25 and 26; 0 when the highest
// standard leaf is 0 or there is no CPUID.
std::uint32_t SseProbe(CpuidQuery cpuid);
std::uint32_t SseProbe();

// 1 when the processor has leaf 0x80000001 and its EDX bit 31 (3DNow!) is
// set, else 0.
std::uint32_t ThreeDNowProbe(CpuidQuery cpuid);
std::uint32_t ThreeDNowProbe();

// kCpuidMmx from leaf 1, kCpuid3DNow from leaf 0x80000001 and, on a processor
// whose vendor is "AuthenticAMD", kCpuid3DNowExtended and kCpuidMmxExtensions
// from the same leaf; each leaf is read only where the processor reports it.
std::uint32_t CpuidFeatureFlags(CpuidQuery cpuid);
std::uint32_t CpuidFeatureFlags();

}  // namespace mx::platform
