// Loads a module file with the platform loader in a fresh process (one that
// has none of the host libraries loaded yet) and reports the outcome:
//   exit 0, prints the type name from GetType   - loaded
//   exit 1, prints the loader's message         - the load failed
//   exit 2, prints the missing entry point      - loaded, entry missing
#include <dlfcn.h>

#include <cstdio>

#include "rux/module_entry.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <module file>\n", argv[0]);
        return 3;
    }
    void* module = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
        std::printf("%s\n", dlerror());
        return 1;
    }
    void* getType = dlsym(module, rux::kGetTypeSymbol);
    void* initDll = dlsym(module, rux::kInitDllSymbol);
    if (getType == nullptr || initDll == nullptr) {
        std::printf("missing entry point: %s\n", getType == nullptr ? "GetType" : "InitDLL");
        return 2;
    }
    const ChannelType* record = reinterpret_cast<rux::GetTypeFunction>(getType)();
    std::printf("%.79s\n", record->name);
    return 0;
}
