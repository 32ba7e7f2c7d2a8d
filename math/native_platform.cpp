// The selection's platform on this system: the environment in place of the
// registry, CPUID and the operating system for the processor feature test.
#include "cpu_probes.h"
#include "opt_out.h"
#include "processor_features.h"
#include "selection.h"

namespace mx::dispatch {

namespace {

std::uint32_t FeatureFlags() {
    return platform::CpuidFeatureFlags();
}

bool FeatureUsable(std::uint32_t feature) {
    return platform::ProcessorFeatureUsable(feature);
}

constexpr SelectionPlatform kNative{platform::ReadRegistryValue, FeatureUsable, FeatureFlags};

}  // namespace

const SelectionPlatform& NativePlatform() {
    return kNative;
}

}  // namespace mx::dispatch
