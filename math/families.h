// The families of routines: the reference family, complete, and the families
// tuned for an instruction set, each built only for the targets that have it.
// A tuned routine may run only once the processor has said it has the
// family's instruction set.
#pragma once

#include <span>
#include <string_view>

#include "routine_table.h"

// The x86, SSE and SSE2 families exist on 32- and 64-bit x86 targets.
#if defined(__i386__) || defined(__x86_64__)
#define MX_HAVE_X86_FAMILIES 1
#else
#define MX_HAVE_X86_FAMILIES 0
#endif

namespace mx {

// What a processor must offer before a family's routines may run.
enum class InstructionSet {
    kNone,  // portable code
    kX87,   // the x87 floating-point unit
    kSse,
    kSse2,
    k3DNow,          // MMX and 3DNow!
    k3DNowExtended,  // also extended 3DNow! and the MMX extensions
};

struct Family {
    std::string_view name;
    InstructionSet needs;
    const RoutineTable* routines;
};

// The reference routines: the portable implementation of every entry.
extern const RoutineTable kReferenceRoutines;

#if MX_HAVE_X86_FAMILIES
// x87 routines for entries 0 to 7.
extern const RoutineTable kX86Routines;
// The SSE installer's 33 routines.
extern const RoutineTable kSseRoutines;
// The SSE2 family's 10 routines of its own; its installer adds 24 of the SSE
// family's.
extern const RoutineTable kSse2Routines;
#endif

// The 3DNow! families over the portable model of the instructions, built for
// every target: the 57 routines, and the 5 extended-3DNow! routines laid over
// them when the processor has the extensions. Where the compiler has the
// 3DNow! intrinsics, the families over the instructions themselves are built
// as well (mx::amd3dnow) and listed by Families().
namespace amd3dnow_model {
extern const RoutineTable kRoutines;
extern const RoutineTable kExtendedRoutines;
}  // namespace amd3dnow_model
#if defined(MX_HAVE_3DNOW_FAMILIES)  // the library's own sources know whether they exist
namespace amd3dnow {
extern const RoutineTable kRoutines;
extern const RoutineTable kExtendedRoutines;
}  // namespace amd3dnow
#endif

// Every family built for this target, the reference family first.
std::span<const Family> Families();

// Whether this processor offers an instruction set, so that a family that
// needs it may run: for tests and benchmarks, which call the families
// directly.
bool ProcessorHas(InstructionSet set);

}  // namespace mx
