// Loading the module file with the platform loader: from the build tree, and
// from a directory lacking the libraries it is linked against by name.
#include <dlfcn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "operator_scene.h"
#include "program_launcher.h"

namespace {

namespace fs = std::filesystem;

struct ProbeResult {
    int exitCode;
    std::string output;
};

// Runs the load probe on `module` in a fresh process, where none of the host
// libraries is loaded yet, so the loader has to find them itself.
ProbeResult ProbeLoad(const fs::path& module) {
    std::string command;
    for (const char* const* a = kProgramLauncher; *a != nullptr; ++a)
        command += std::string("'") + *a + "' ";
    command += std::string("'") + MATRIX_OPERATOR_LOAD_PROBE + "' '" + module.string() + "' 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

// A fresh directory holding copies of some of the module's files.
class ModuleCopy {
  public:
    explicit ModuleCopy(const std::vector<const char*>& files) {
        static int counter = 0;
        dir_ = fs::temp_directory_path() / ("matrix_operator_load_" + std::to_string(getpid()) +
                                            "_" + std::to_string(++counter));
        fs::create_directories(dir_);
        for (const char* file : files) {
            fs::copy_file(file, dir_ / fs::path(file).filename(),
                          fs::copy_options::overwrite_existing);
        }
    }
    ~ModuleCopy() {
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    fs::path Module() const {
        return dir_ / fs::path(MATRIX_OPERATOR_MODULE_PATH).filename();
    }

  private:
    fs::path dir_;
};

constexpr const char* kModule = MATRIX_OPERATOR_MODULE_PATH;
constexpr const char* kHost = CORVIEL_LIBRARY_PATH;
constexpr const char* kSibling = SIBLING_MODULE_PATH;
constexpr const char* kSiblingName = "2F605354-314D-4775-86E4-1F733550B227.so";
constexpr const char* kHostName = "Corviel.so";

TEST(ModuleFile, IsNamedAfterItsTypeGuid) {
    EXPECT_EQ(fs::path(kModule).filename().string(), "D5DE69E6-690D-4A06-ACE7-96BB143367DD.so");
    EXPECT_EQ(fs::path(kModule).parent_path(), fs::path(kSibling).parent_path());
    EXPECT_EQ(fs::path(kModule).parent_path(), fs::path(kHost).parent_path());
}

TEST(ModuleFile, LoadsFromTheBuildTreeInAFreshProcess) {
    const ProbeResult r = ProbeLoad(kModule);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "MatrixOperator\n");
}

TEST(ModuleFile, ExportsPlainEntryNames) {
    void* handle = dlopen(kModule, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr) << dlerror();
    EXPECT_NE(dlsym(handle, "GetType"), nullptr);
    EXPECT_NE(dlsym(handle, "InitDLL"), nullptr);
    dlclose(handle);
}

struct CopyCase {
    const char* name;
    std::vector<const char*> besideModule;  // what is copied next to the module
    const char* missing;                    // the library the loader must name, or null
};
void PrintTo(const CopyCase& c, std::ostream* os) {
    *os << c.name;
}

class ModuleCopyLoad : public ::testing::TestWithParam<CopyCase> {};

TEST_P(ModuleCopyLoad, FindsItsLibrariesBesideItselfOnly) {
    const CopyCase& c = GetParam();
    std::vector<const char*> files = c.besideModule;
    files.push_back(kModule);
    const ModuleCopy copy(files);
    const ProbeResult r = ProbeLoad(copy.Module());
    if (c.missing == nullptr) {
        EXPECT_EQ(r.exitCode, 0) << r.output;
        EXPECT_EQ(r.output, "MatrixOperator\n");
    } else {
        EXPECT_EQ(r.exitCode, 1) << r.output;
        // The loader's own message, naming what it could not find.
        EXPECT_NE(r.output.find(c.missing), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("cannot open shared object file"), std::string::npos) << r.output;
    }
}

INSTANTIATE_TEST_SUITE_P(Copies, ModuleCopyLoad,
                         ::testing::Values(CopyCase{"Everything", {kHost, kSibling}, nullptr},
                                           CopyCase{"SiblingMissing", {kHost}, kSiblingName},
                                           CopyCase{"HostMissing", {kSibling}, kHostName},
                                           CopyCase{"ModuleAlone", {}, kSiblingName}),
                         [](const ::testing::TestParamInfo<CopyCase>& p) {
                             return std::string(p.param.name);
                         });

}  // namespace
