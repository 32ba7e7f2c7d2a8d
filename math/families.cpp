#include "families.h"

#include <array>

namespace mx {

#if MX_HAVE_3DNOW_FAMILIES
namespace amd3dnow {
extern const RoutineTable kRoutines;
extern const RoutineTable kExtendedRoutines;
}  // namespace amd3dnow
#endif

namespace {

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

}  // namespace mx
