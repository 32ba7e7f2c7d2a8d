// The function table at load, and the first-call stubs it holds: each makes
// the selection, then calls whatever its entry holds with its own arguments.
// A stub that finds its entry still holding itself (another thread's
// selection under way) runs the reference routine, which computes the same
// function, rather than wait.
#include "families.h"
#include "function_table.h"
#include "mx/mx.h"

namespace mx::dispatch {

namespace stub {
#define MX_FIRST_CALL_STUB(index, Name, Result, Params, Args)                   \
    Result Name Params {                                                      \
        MxCpuOptimizations(1);                                                \
        routine::Name selected = gFunctionTable.Name.load(std::memory_order_relaxed); \
        if (selected == &Name) selected = kReferenceRoutines.Name;            \
        return selected Args;                                                 \
    }
MX_FOR_EACH_ENTRY(MX_FIRST_CALL_STUB)
#undef MX_FIRST_CALL_STUB
}  // namespace stub

constinit const RoutineTable kFirstCallStubs{
#define MX_STUB_ROUTINE(index, Name, Result, Params, Args) stub::Name,
    MX_FOR_EACH_ENTRY(MX_STUB_ROUTINE)
#undef MX_STUB_ROUTINE
};

constinit FunctionTable gFunctionTable{
#define MX_STUB_ENTRY(index, Name, Result, Params, Args) .Name{stub::Name},
    MX_FOR_EACH_ENTRY(MX_STUB_ENTRY)
#undef MX_STUB_ENTRY
};

}  // namespace mx::dispatch
