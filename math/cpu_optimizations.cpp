// MxCpuOptimizations: the selection of the routines behind the dispatched
// functions, made once, on the first call of any of them or on an explicit
// call with TRUE.
//
// Concurrent first calls: a compare-and-swap of the state lets exactly one
// caller run the selection; the others find the state no longer
// DispatchNotInitialised and return at once (their stubs then run the
// reference routine if their entry is not yet written). Every entry always
// holds a routine of its own function, so a reset (FALSE) or a new selection
// while other threads call leaves each caller running the right function.
#include <atomic>
#include <cstdint>

#include "families.h"
#include "function_table.h"
#include "mx/mx.h"
#include "opt_out.h"
#include "processor_features.h"
#include "selection.h"

namespace mx::dispatch {

namespace {

using platform::kFeature3DNow, platform::kOptOutValueName, platform::kRegDword;
constexpr std::uint32_t kFeatureSse = platform::kFeatureXmmi;
constexpr std::uint32_t kFeatureSse2 = platform::kFeatureXmmi64;

std::atomic<std::uint32_t> gState{DispatchNotInitialised};
std::atomic<const SelectionPlatform*> gPlatform{nullptr};  // null: the native one

const SelectionPlatform& Platform() {
    const SelectionPlatform* p = gPlatform.load(std::memory_order_acquire);
    return p != nullptr ? *p : NativePlatform();
}

// The first enabling, once the state has left DispatchNotInitialised.
std::uint32_t Select() {
    const SelectionPlatform& platform = Platform();
    Install(gFunctionTable, kReferenceRoutines);
    InstallX86(gFunctionTable);

    std::uint32_t optOut = 0;
    if (platform.readRegistry(kRegDword, kOptOutValueName, &optOut, sizeof optOut) == 0) optOut = 0;
    if (optOut == 1) return DispatchPlain;

    if (platform.featureUsable(kFeature3DNow)) {
        Install3DNow(gFunctionTable, platform.cpuidFeatureFlags());
        return Dispatch3DNow;
    }
    if (platform.featureUsable(kFeatureSse2)) {
        InstallSse2(gFunctionTable);
        return DispatchSSE2;
    }
    if (platform.featureUsable(kFeatureSse)) {
        InstallSse(gFunctionTable);
        return DispatchSSE;
    }
    return DispatchPlain;
}

}  // namespace

void UsePlatform(const SelectionPlatform* platform) {
    gPlatform.store(platform, std::memory_order_release);
}

}  // namespace mx::dispatch

extern "C" uint32_t MxCpuOptimizations(int enable) {
    using namespace mx::dispatch;
    if (enable == 0) {
        gState.store(DispatchNotInitialised);
        Install(gFunctionTable, mx::kReferenceRoutines);
        return DispatchNotInitialised;
    }
    std::uint32_t state = DispatchNotInitialised;
    if (!gState.compare_exchange_strong(state, DispatchPlain)) return state;
    state = Select();
    gState.store(state);
    return state;
}
