#include "processor_features.h"

#if defined(__i386__) && defined(__linux__)
#include <fcntl.h>
#include <sys/auxv.h>
#include <unistd.h>
#endif

namespace mx::platform {
namespace {

constexpr std::uint32_t kEdxSse = 1u << 25;
constexpr std::uint32_t kEdxSse2 = 1u << 26;

// The first build of 4.10 that saves the SSE state (the low 16 bits of the
// build number count).
constexpr std::uint32_t kFirstSimdBuild = 1373;

bool OsSavesSimdStateOn95Family(const OsVersion& version) {
    if (version.majorVersion != 4) return version.majorVersion > 4;
    return version.minorVersion >= 10 && (version.buildNumber & 0xFFFFu) >= kFirstSimdBuild;
}

bool Leaf1EdxHas(CpuidQuery cpuid, std::uint32_t bit) {
    return cpuid(0).eax != 0 && (cpuid(1).edx & bit) != 0;
}

#if defined(__i386__) && defined(__linux__)
// AT_HWCAP as the kernel wrote it into the auxiliary vector, or 0 when that
// cannot be read. getauxval(AT_HWCAP) will not do: on x86 glibc answers it
// with bits of its own, for its library search paths, not the kernel's.
// Read with plain system calls: the selection allocates nothing.
std::uint32_t KernelHwcap() {
    const int fd = ::open("/proc/self/auxv", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    std::uint32_t hwcap = 0;
    unsigned long entry[2] = {};  // type, value: the process's word size
    while (::read(fd, entry, sizeof entry) == static_cast<ssize_t>(sizeof entry) && entry[0] != AT_NULL) {
        if (entry[0] == AT_HWCAP) {
            hwcap = static_cast<std::uint32_t>(entry[1]);
            break;
        }
    }
    ::close(fd);
    return hwcap;
}
#endif

}  // namespace

bool FeatureUsable(std::uint32_t feature, const FeatureQueries& queries) {
    OsVersion version{};
    const std::uint32_t platform = queries.version(&version) ? version.platformId : 0;
    switch (platform) {
        case kPlatformWin32Windows:
            switch (feature) {
                case kFeatureXmmi:
                    return OsSavesSimdStateOn95Family(version) &&
                           (queries.sseProbe() & kSseBit) != 0;
                case kFeature3DNow:
                    return queries.threeDNowProbe() != 0;
                case kFeatureXmmi64:
                    return OsSavesSimdStateOn95Family(version) &&
                           (queries.sseProbe() & kSse2Bit) != 0;
                default:
                    return false;
            }
        case kPlatformWin32Nt:
            if (feature == kFeatureXmmi64) return (queries.sseProbe() & kSse2Bit) != 0;
            return queries.featurePresent(feature);
        default:
            return false;
    }
}

bool QueryOsVersion(OsVersion* version) {
    if (version == nullptr) return false;
    *version = OsVersion{kPlatformWin32Nt, 5, 1, 2600};
    return true;
}

bool OsFeaturePresent(std::uint32_t feature, CpuidQuery cpuid, std::uint32_t osLeaf1Edx) {
    if (cpuid == nullptr) return false;
    switch (feature) {
        case kFeatureXmmi:
            return (osLeaf1Edx & kEdxSse) != 0 && Leaf1EdxHas(cpuid, kEdxSse);
        case kFeatureXmmi64:
            return (osLeaf1Edx & kEdxSse2) != 0 && Leaf1EdxHas(cpuid, kEdxSse2);
        case kFeature3DNow:
            return ThreeDNowProbe(cpuid) != 0;
        default:
            return false;
    }
}

std::uint32_t OsLeaf1Edx() {
#if defined(__x86_64__)
    return ~std::uint32_t{0};
#elif defined(__i386__) && defined(__linux__)
    return KernelHwcap();
#else
    return 0;
#endif
}

bool OsFeaturePresent(std::uint32_t feature) {
    return OsFeaturePresent(feature, ProcessorCpuid(), OsLeaf1Edx());
}

bool ProcessorFeatureUsable(std::uint32_t feature) {
    static constexpr FeatureQueries kQueries{QueryOsVersion, OsFeaturePresent, SseProbe,
                                             ThreeDNowProbe};
    return FeatureUsable(feature, kQueries);
}

}  // namespace mx::platform
