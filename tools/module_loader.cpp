/*
 * Finds the module file and opens it through the platform's dynamic loader. ModuleFileName builds
 * the file name from the type GUID and the build's suffix. DefaultModuleDirectory picks a
 * directory from the environment or from places relative to the running program. LoadedModule's
 * constructor checks that the file exists, opens it with every symbol bound at once, and looks up
 * the two entry points. It then checks the type record the module reports, and unloads the module
 * again on any failed check before reporting through Fail.
 */
#include "module_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "diagnostics.h"

#if !defined(CORVIEL_HOST_INSTALLED_MODULE_DIR) || !defined(CORVIEL_HOST_BUILT_MODULE_DIR)
#error "the module directories relative to the program must be defined"
#endif
#ifndef CORVIEL_HOST_MODULE_SUFFIX
#define CORVIEL_HOST_MODULE_SUFFIX ".so"
#endif

namespace tool {

namespace {

// dlerror returns the text of the last loader failure and clears it, or null when none is pending;
// the fallback keeps the message from being empty.
std::string LoaderMessage() {
    const char* text = ::dlerror();
    return text != nullptr ? std::string(text) : std::string("unknown loader error");
}

}  // namespace

std::string ModuleFileName(const GUID& typeGuid) {
    char text[kGuidTextSize];
    GuidToString(typeGuid, text);
    return std::string(text) + CORVIEL_HOST_MODULE_SUFFIX;
}

// readlink does not add a terminator, so the length it returns is what gets used. A result that
// fills the whole buffer may be cut short, so it is treated like a failure, and "." is returned.
std::string ProgramDirectory() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return ".";
    return std::filesystem::path(std::string(path, static_cast<std::size_t>(length)))
        .parent_path()
        .string();
}

// An empty variable counts as unset. is_directory with an error_code does not throw: any error
// counts as "not a directory", and the build directory is then returned without being checked.
std::string DefaultModuleDirectory() {
    const char* fromEnvironment = std::getenv("CORVIEL_MODULE_DIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0') return fromEnvironment;
    const std::filesystem::path program = ProgramDirectory();
    const std::filesystem::path installed =
        (program / CORVIEL_HOST_INSTALLED_MODULE_DIR).lexically_normal();
    std::error_code error;
    if (std::filesystem::is_directory(installed, error)) return installed.string();
    return (program / CORVIEL_HOST_BUILT_MODULE_DIR).lexically_normal().string();
}

LoadedModule::LoadedModule(const std::string& directory, const GUID& typeGuid)
    : path_(directory + "/" + ModuleFileName(typeGuid)),
      handle_(nullptr),
      getType_(nullptr),
      initDll_(nullptr) {
    // stat comes first so that a missing file gets the errno text and the hint about --module-dir,
    // rather than the loader's own wording.
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        Fail("cannot load module " + path_ + ": " + ErrnoText(errno) +
             " (give the module directory with --module-dir)");
    }
    ::dlerror();
    // The dlerror call just above clears any stale message, so LoaderMessage reports this dlopen's
    // failure. RTLD_NOW resolves every symbol now, so a missing dependency fails here. RTLD_LOCAL
    // keeps the module's symbols out of the resolution of later loads.
    handle_ = ::dlopen(path_.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) Fail("cannot load module " + path_ + ": " + LoaderMessage());

    // POSIX guarantees that a function's address survives the trip through void*.
    void* getType = ::dlsym(handle_, "GetType");
    void* initDll = ::dlsym(handle_, "InitDLL");
    // The handle is closed by hand on each failure path, because the destructor does not run for
    // an object whose constructor throws.
    if (getType == nullptr || initDll == nullptr) {
        ::dlclose(handle_);
        Fail("module " + path_ + " does not export " +
             (getType == nullptr ? "GetType" : "InitDLL"));
    }
    getType_ = reinterpret_cast<GetTypeFunction>(getType);
    initDll_ = reinterpret_cast<InitDllFunction>(initDll);

    // This is the first call into module code. Both GUIDs are compared only through operator==,
    // and a null record is rejected before either comparison.
    const ChannelType* type = getType_();
    if (type == nullptr || !(type->typeGuid == typeGuid) ||
        !(type->interfaceGuid == kGuidMatrixChannel)) {
        ::dlclose(handle_);
        Fail("module " + path_ +
             " does not describe itself as a matrix channel of the type its file name gives");
    }
}

LoadedModule::~LoadedModule() {
    ::dlclose(handle_);
}

}  // namespace tool
