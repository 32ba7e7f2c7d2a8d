// The reference family: every entry's reference routine.
#include "families.h"
#include "reference.h"

namespace mx {

constinit const RoutineTable kReferenceRoutines{
#define MX_REFERENCE_ROUTINE(index, Name, Result, Params, Args) ref::Name,
    MX_FOR_EACH_ENTRY(MX_REFERENCE_ROUTINE)
#undef MX_REFERENCE_ROUTINE
};

}  // namespace mx
