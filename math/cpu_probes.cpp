#include "cpu_probes.h"

#include <array>
#include <cstring>
#include <string_view>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace mx::platform {
namespace {

constexpr std::uint32_t kHighestExtendedLeaf = 0x80000000u;
constexpr std::uint32_t kExtendedFeatureLeaf = 0x80000001u;

constexpr std::uint32_t kEdxMmx = 1u << 23;
constexpr std::uint32_t kEdxSse = 1u << 25;
constexpr std::uint32_t kEdxSse2 = 1u << 26;
constexpr std::uint32_t kEdxMmxExtensions = 1u << 22;  // leaf 0x80000001
constexpr std::uint32_t kEdx3DNowExtended = 1u << 30;  // leaf 0x80000001
constexpr std::uint32_t kEdx3DNow = 1u << 31;          // leaf 0x80000001

constexpr std::string_view kAmdVendor = "AuthenticAMD";

// The vendor string is EBX, EDX, ECX of leaf 0, each register's bytes in
// memory order.
std::array<char, 12> Vendor(const CpuidResult& leaf0) {
    std::array<char, 12> vendor{};
    std::memcpy(vendor.data(), &leaf0.ebx, 4);
    std::memcpy(vendor.data() + 4, &leaf0.edx, 4);
    std::memcpy(vendor.data() + 8, &leaf0.ecx, 4);
    return vendor;
}

#if defined(__i386__) || defined(__x86_64__)
CpuidResult RunCpuid(std::uint32_t leaf) {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    __cpuid_count(leaf, 0u, eax, ebx, ecx, edx);
    return {eax, ebx, ecx, edx};
}
#endif

}  // namespace

CpuidQuery ProcessorCpuid() {
#if defined(__x86_64__)
    return RunCpuid;
#elif defined(__i386__)
    // __get_cpuid_max first checks that EFLAGS.ID can be toggled, and returns
    // 0 without running CPUID where it cannot. A processor with CPUID whose
    // highest standard leaf is 0 also gives 0, but its leaf 0 EBX (the start
    // of the vendor string) is not 0. (Clang declares the result int.)
    unsigned vendorStart = 0;
    const auto highest = static_cast<unsigned>(__get_cpuid_max(0u, &vendorStart));
    return highest != 0 || vendorStart != 0 ? RunCpuid : nullptr;
#else
    return nullptr;
#endif
}

std::uint32_t SseProbe(CpuidQuery cpuid) {
    if (cpuid == nullptr || cpuid(0).eax == 0) return 0;
    const std::uint32_t edx = cpuid(1).edx;
    std::uint32_t bits = 0;
    if ((edx & kEdxSse) != 0) bits += kSseBit;
    if ((edx & kEdxSse2) != 0) bits += kSse2Bit;
    return bits;
}

std::uint32_t ThreeDNowProbe(CpuidQuery cpuid) {
    if (cpuid == nullptr || cpuid(kHighestExtendedLeaf).eax < kExtendedFeatureLeaf) return 0;
    return (cpuid(kExtendedFeatureLeaf).edx & kEdx3DNow) != 0 ? 1 : 0;
}

std::uint32_t CpuidFeatureFlags(CpuidQuery cpuid) {
    std::uint32_t flags = 0;
    if (cpuid == nullptr) return flags;
    const CpuidResult leaf0 = cpuid(0);
    if (leaf0.eax == 0) return flags;
    if ((cpuid(1).edx & kEdxMmx) != 0) flags |= kCpuidMmx;
    if (cpuid(kHighestExtendedLeaf).eax <= kHighestExtendedLeaf) return flags;
    const std::uint32_t edx = cpuid(kExtendedFeatureLeaf).edx;
    if ((edx & kEdx3DNow) != 0) flags |= kCpuid3DNow;
    if (std::string_view(Vendor(leaf0).data(), 12) != kAmdVendor) return flags;
    if ((edx & kEdx3DNowExtended) != 0) flags |= kCpuid3DNowExtended;
    if ((edx & kEdxMmxExtensions) != 0) flags |= kCpuidMmxExtensions;
    return flags;
}

std::uint32_t SseProbe() {
    return SseProbe(ProcessorCpuid());
}

std::uint32_t ThreeDNowProbe() {
    return ThreeDNowProbe(ProcessorCpuid());
}

std::uint32_t CpuidFeatureFlags() {
    return CpuidFeatureFlags(ProcessorCpuid());
}

}  // namespace mx::platform
