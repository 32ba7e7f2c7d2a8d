// Loading the MatrixOperator module as the engine does: by its file name (its type GUID and
// the platform's suffix) from a module directory, through the platform's loader.
#ifndef CORVIEL_HOST_MODULE_LOADER_H
#define CORVIEL_HOST_MODULE_LOADER_H

#include <string>

#include "corviel/channel_type.h"
#include "corviel/guid.h"
#include "corviel/kel_channel.h"

namespace tool {

// The module's two exported functions, with C linkage and plain names.
using GetTypeFunction = ChannelType* (*)();
using InitDllFunction = Kel_Channel* (*)();

class LoadedModule {
public:
    // Loads "<directory>/<GUID><suffix>", finds GetType and InitDLL and checks that the type
    // record names `typeGuid` and a matrix channel interface. ToolError naming the file and
    // the loader's message (which names a missing dependency) on failure.
    LoadedModule(const std::string& directory, const GUID& typeGuid);
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;
    // Unloads: every channel the module made must be gone by then.
    ~LoadedModule();

    GetTypeFunction GetType() const {
        return getType_;
    }
    InitDllFunction InitDll() const {
        return initDll_;
    }
    const std::string& Path() const {
        return path_;
    }

private:
    std::string path_;
    void* handle_;
    GetTypeFunction getType_;
    InitDllFunction initDll_;
};

// The file name of the module of type `typeGuid`: "D5DE69E6-690D-4A06-ACE7-96BB143367DD.so".
std::string ModuleFileName(const GUID& typeGuid);

// The directory of the running program (from /proc/self/exe; "." if it cannot be read).
std::string ProgramDirectory();

// The environment variable CORVIEL_MODULE_DIR if it is set; else, relative to the running
// program, where an installation puts the modules (bin/../lib/corviel/modules) if that
// directory exists, and otherwise where the build puts them (build/tools/../modules).
std::string DefaultModuleDirectory();

}  // namespace tool

#endif
