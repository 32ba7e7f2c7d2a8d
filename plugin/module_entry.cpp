// The module's entry points: the type record and the operator factory.
#include "rux/module_entry.h"

#include <new>

#include "operator_records.h"
#include "rux/rux_matrix_operator.h"

namespace {

// The integers are set by static initialisation; name and GUIDs by GetType.
constinit ChannelType g_typeRecord{
    {},
    {},
    {},
    {kChannelTypeParams[0], kChannelTypeParams[1], kChannelTypeParams[2], kChannelTypeParams[3]}};

}  // namespace

extern "C" ChannelType* GetType() noexcept {
    rux::detail::FillTypeRecord(g_typeRecord);
    return &g_typeRecord;
}

extern "C" Kel_Channel* InitDLL() noexcept {
    // nothrow: an exhausted allocator gives null and constructs nothing, and no
    // exception crosses the C boundary (the constructor throws none).
    return new (std::nothrow) Rux_MatrixOperator();
}

#if defined(_WIN32)
#include <windows.h>

// The module keeps no per-thread state, so thread notifications are turned off.
BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) DisableThreadLibraryCalls(module);
    return TRUE;
}
#endif
