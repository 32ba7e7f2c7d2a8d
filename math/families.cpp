/*
 * Builds the constant list of routine families and answers whether this processor can run a
 * family's instruction set. Each Family pairs a name and a required InstructionSet with its
 * RoutineTable. Families() exposes the list as a span. ProcessorHas checks the requirement through
 * compiler CPU builtins and the CPUID extended leaf.
 */
#include "families.h"

#include <array>

#if MX_HAVE_X86_FAMILIES
#include <cpuid.h>
#endif

namespace mx {

namespace {

// The reference family comes first. The x86 and native 3DNow! entries exist only when their macros
// are set, while both model families are built for every target.
constexpr std::array kFamilies{
    Family{"reference", InstructionSet::kNone, &kReferenceRoutines},
#if MX_HAVE_X86_FAMILIES
    Family{"x86", InstructionSet::kX87, &kX86Routines},
    Family{"SSE", InstructionSet::kSse, &kSseRoutines},
    Family{"SSE2", InstructionSet::kSse2, &kSse2Routines},
#endif
    Family{"3DNow! model", InstructionSet::kNone, &amd3dnow_model::kRoutines},
    Family{"extended 3DNow! model", InstructionSet::kNone, &amd3dnow_model::kExtendedRoutines},
#if MX_HAVE_3DNOW_FAMILIES
    Family{"3DNow!", InstructionSet::k3DNow, &amd3dnow::kRoutines},
    Family{"extended 3DNow!", InstructionSet::k3DNowExtended, &amd3dnow::kExtendedRoutines},
#endif
};

}  // namespace

std::span<const Family> Families() {
    return kFamilies;
}

#if MX_HAVE_X86_FAMILIES
namespace {

// EDX of CPUID leaf 0x80000001, or 0 where the processor has no such leaf.
unsigned ExtendedFeatures() {
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // If the highest extended leaf is below 0x80000001, zero is returned, so every extended bit
    // reads as absent.
    if (__get_cpuid(0x80000000u, &eax, &ebx, &ecx, &edx) == 0 || eax < 0x80000001u) return 0;
    __get_cpuid(0x80000001u, &eax, &ebx, &ecx, &edx);
    return edx;
}

}  // namespace
#endif

bool ProcessorHas(InstructionSet set) {
    switch (set) {
        case InstructionSet::kNone:
            // Portable families can always run.
            return true;
#if MX_HAVE_X86_FAMILIES
        case InstructionSet::kX87:
            return true;
        case InstructionSet::kSse:
            return __builtin_cpu_supports("sse");
        case InstructionSet::kSse2:
            return __builtin_cpu_supports("sse2");
        case InstructionSet::k3DNow:  // MMX and 3DNow!
            // Leaf 0x80000001 EDX bit 31 is the 3DNow! bit, also used in cpu_probes.cpp.
            return __builtin_cpu_supports("mmx") && (ExtendedFeatures() & (1u << 31)) != 0;
        case InstructionSet::k3DNowExtended:  // also extended 3DNow! and the MMX extensions
            // This also requires EDX bits 30 (extended 3DNow!) and 22 (MMX extensions) from the
            // same leaf.
            return ProcessorHas(InstructionSet::k3DNow) && (ExtendedFeatures() & (1u << 30)) != 0 &&
                   (ExtendedFeatures() & (1u << 22)) != 0;
#endif
        default:
            // This catches every set unknown to this target, including x87 and SSE on targets that
            // are not x86.
            return false;
    }
}

}  // namespace mx
