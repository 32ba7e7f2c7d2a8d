// Runs corviel-host as a separate process and collects what it printed.
#ifndef CORVIEL_HOST_TESTS_PROGRAM_RUNNER_H
#define CORVIEL_HOST_TESTS_PROGRAM_RUNNER_H

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace hosttest {

// Which sanitizer this build runs under. Both reserve far more address space
// than an address-space limit leaves; ThreadSanitizer's runtime also writes a
// file of its own before main.
#if defined(__has_feature)
#define HOSTTEST_HAS_FEATURE(name) __has_feature(name)
#else
#define HOSTTEST_HAS_FEATURE(name) 0
#endif
#if defined(__SANITIZE_THREAD__) || HOSTTEST_HAS_FEATURE(thread_sanitizer)
inline constexpr bool kThreadSanitized = true;
#else
inline constexpr bool kThreadSanitized = false;
#endif
#if defined(__SANITIZE_ADDRESS__) || HOSTTEST_HAS_FEATURE(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = kThreadSanitized;
#endif
#undef HOSTTEST_HAS_FEATURE

struct RunResult {
    int status = -1;  // exit status; -1 when the program did not exit normally (a crash)
    std::string out;
    std::string err;
};

struct RunLimits {
    // When nonzero, the largest file the program may write (writes beyond fail with EFBIG).
    std::size_t maxFileBytes = 0;
    // When nonzero, the most address space the program may map: an allocation beyond it
    // fails (std::bad_alloc) where it would otherwise succeed. Not under a sanitizer, which
    // maps far more than any such limit.
    std::size_t maxAddressSpaceBytes = 0;
};

// Changes to this process's environment for the program: "NAME=VALUE" sets a
// variable, a bare "NAME" removes it.
using Environment = std::vector<std::string>;

// The command line that starts the program with `args`: the launcher, where
// the build machine needs one to run it, then the program.
std::vector<std::string> HostCommand(const std::vector<std::string>& args);

// Runs the program with `args` (no shell involved).
RunResult RunHost(const std::vector<std::string>& args, const RunLimits& limits = {},
                  const Environment& environment = {});

// A fresh directory, removed with its content at the end of the test.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();
    std::filesystem::path Path(const std::string& name) const {
        return dir_ / name;
    }
    const std::filesystem::path& Dir() const {
        return dir_;
    }

private:
    std::filesystem::path dir_;
};

std::string ReadText(const std::filesystem::path& path);
std::vector<unsigned char> ReadBytes(const std::filesystem::path& path);
void WriteText(const std::filesystem::path& path, const std::string& text);
void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes);

// The bundled example scene `name` (in examples/).
std::string Example(const std::string& name);

}  // namespace hosttest

#endif
