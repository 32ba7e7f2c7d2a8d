/*
 * Fills the dispatch function table from routine families and reads it back as a plain
 * RoutineTable. Install stores only a family's non-null routines, so successive installs layer,
 * with a later family overriding an earlier one where both have a routine. The x86 and SSE
 * installers do nothing unless the x86 families are built, and the 3DNow! installer also gates on
 * CPUID flags.
 */
#include "function_table.h"

#include "cpu_probes.h"
#include "families.h"

namespace mx {

namespace dispatch {

namespace {

// The 3DNow! routines the installer writes: over the instructions where they
// are built, over their model elsewhere.
#if MX_HAVE_3DNOW_FAMILIES
const RoutineTable& k3DNowInstalled = amd3dnow::kRoutines;
const RoutineTable& k3DNowExtendedInstalled = amd3dnow::kExtendedRoutines;
#else
const RoutineTable& k3DNowInstalled = amd3dnow_model::kRoutines;
const RoutineTable& k3DNowExtendedInstalled = amd3dnow_model::kExtendedRoutines;
#endif

}  // namespace

void Install(FunctionTable& table, const RoutineTable& family) {
#define MX_INSTALL_ENTRY(index, Name, Result, Params, Args) \
    if (family.Name != nullptr) table.Name.store(family.Name, std::memory_order_relaxed);
    MX_FOR_EACH_ENTRY(MX_INSTALL_ENTRY)
#undef MX_INSTALL_ENTRY
}

RoutineTable Contents(const FunctionTable& table) {
    RoutineTable contents;
#define MX_ENTRY_CONTENTS(index, Name, Result, Params, Args) \
    contents.Name = table.Name.load(std::memory_order_relaxed);
    MX_FOR_EACH_ENTRY(MX_ENTRY_CONTENTS)
#undef MX_ENTRY_CONTENTS
    return contents;
}

void InstallX86([[maybe_unused]] FunctionTable& table) {
#if MX_HAVE_X86_FAMILIES
    Install(table, kX86Routines);
#endif
}

void InstallSse([[maybe_unused]] FunctionTable& table) {
#if MX_HAVE_X86_FAMILIES
    Install(table, kSseRoutines);
#endif
}

void InstallSse2([[maybe_unused]] FunctionTable& table) {
#if MX_HAVE_X86_FAMILIES
    // SSE's routines but the quaternion inverse, which stays on the
    // reference routine, then the SSE2 family's own.
    RoutineTable shared = kSseRoutines;
    // A null routine is skipped by Install, so this entry keeps whatever the table already held.
    shared.QuaternionInverse = nullptr;
    Install(table, shared);
    // Installed second, so SSE2's routines override the SSE ones wherever both families have one.
    Install(table, kSse2Routines);
#endif
}

void Install3DNow(FunctionTable& table, std::uint32_t cpuidFlags) {
    using platform::kCpuidMmx, platform::kCpuid3DNow, platform::kCpuid3DNowExtended,
        platform::kCpuidMmxExtensions;
    // Without both the MMX and 3DNow! bits nothing is installed, not even the extended set.
    if ((cpuidFlags & kCpuidMmx) == 0 || (cpuidFlags & kCpuid3DNow) == 0) return;
    Install(table, k3DNowInstalled);
    // The extended routines need both bits, and they overwrite the base 3DNow! entries installed
    // just before.
    if ((cpuidFlags & kCpuid3DNowExtended) != 0 && (cpuidFlags & kCpuidMmxExtensions) != 0)
        Install(table, k3DNowExtendedInstalled);
}

}  // namespace dispatch
}  // namespace mx
