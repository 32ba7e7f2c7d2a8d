#include "families.h"

#include <array>

namespace mx {

namespace {

constexpr std::array kFamilies{
    Family{"reference", InstructionSet::kNone, &kReferenceRoutines},
#if MX_HAVE_X86_FAMILIES
    Family{"x86", InstructionSet::kX87, &kX86Routines},
    Family{"SSE", InstructionSet::kSse, &kSseRoutines},
    Family{"SSE2", InstructionSet::kSse2, &kSse2Routines},
#endif
};

}  // namespace

std::span<const Family> Families() {
    return kFamilies;
}

}  // namespace mx
