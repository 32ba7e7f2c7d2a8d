// Public entries of the dispatched functions: each jumps to the routine its
// function-table entry holds, with the arguments and the result untouched.
#include <atomic>

#include "entry_list.h"
#include "function_table.h"

extern "C" {

#define MX_PUBLIC_ENTRY(index, Name, Result, Params, Args) \
    Result Mx##Name Params {                               \
        return mx::dispatch::gFunctionTable.Name.load(std::memory_order_relaxed) Args; \
    }
MX_FOR_EACH_ENTRY(MX_PUBLIC_ENTRY)
#undef MX_PUBLIC_ENTRY

}  // extern "C"
