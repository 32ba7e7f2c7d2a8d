// Public entries of the dispatched functions: each forwards its arguments
// unchanged to the routine that serves it.

#include "entry_list.h"
#include "reference.h"

extern "C" {

#define MX_PUBLIC_ENTRY(index, Name, Result, Params, Args) \
    Result Mx##Name Params {                               \
        return mx::ref::Name Args;                         \
    }
MX_FOR_EACH_ENTRY(MX_PUBLIC_ENTRY)
#undef MX_PUBLIC_ENTRY

}  // extern "C"
