/*
 * Starts the host program as a child process, with standard output and standard error sent to
 * files in a temporary directory, optional resource limits and an edited environment. It then
 * waits for the child and returns the exit status and both captured texts. HostCommand builds the
 * argument list that RunHost passes to execve, with any launcher entries in front. TempDir owns
 * the capture directory and deletes it when destroyed, after ReadText has read the files. The
 * other helpers read and write whole files in binary mode and build the paths of bundled examples.
 */
#include "program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "program_launcher.h"

namespace hosttest {

std::vector<std::string> HostCommand(const std::vector<std::string>& args) {
    std::vector<std::string> all;
    // kProgramLauncher ends with a null pointer. When it holds nothing else, the program path
    // becomes argv[0], which execve runs directly.
    for (const char* const* a = kProgramLauncher; *a != nullptr; ++a) all.emplace_back(*a);
    all.emplace_back(CORVIEL_HOST_PROGRAM);
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

RunResult RunHost(const std::vector<std::string>& args, const RunLimits& limits,
                  const Environment& environment) {
    TempDir capture;
    const std::string outPath = capture.Path("stdout").string();
    const std::string errPath = capture.Path("stderr").string();

    std::vector<std::string> all = HostCommand(args);
    std::vector<char*> argv;
    // argv points into the strings of `all`, so `all` must stay alive and unresized until execve.
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    // This process's environment with the changes made; built before the
    // fork, which leaves the child only async-signal-safe calls.
    const auto nameOf = [](std::string_view entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        // An inherited entry is dropped when any change names the same variable, whether the
        // change sets it or removes it. For example, the change "LANG" drops "LANG=C" and adds
        // nothing back.
        const bool changed = std::any_of(environment.begin(), environment.end(), [&](const std::string& v) {
            return nameOf(v) == nameOf(*e);
        });
        if (!changed) variables.emplace_back(*e);
    }
    for (const std::string& v : environment) {
        // Only changes that contain '=' are appended, so a bare NAME acts only as a removal.
        if (v.find('=') != std::string::npos) variables.push_back(v);
    }
    std::vector<char*> envp;
    for (std::string& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);

    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // If the redirection fails, the child exits 127 before the program starts, so the captured
        // files may be empty or missing.
        if (out < 0 || err < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0) ::_exit(127);
        if (limits.maxFileBytes != 0) {
            // Beyond the limit a write then fails with EFBIG instead of killing the process.
            ::signal(SIGXFSZ, SIG_IGN);
            // Soft and hard limits are equal, so the program cannot raise its own limit again.
            const rlimit limit{limits.maxFileBytes, limits.maxFileBytes};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        if (limits.maxAddressSpaceBytes != 0) {
            const rlimit limit{limits.maxAddressSpaceBytes, limits.maxAddressSpaceBytes};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    int status = 0;
    // Every failed wait is retried, such as one interrupted by a signal.
    while (::waitpid(child, &status, 0) < 0) {
    }
    RunResult result;
    // A child killed by a signal reports -1 rather than a signal number.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    // Both files are read before `capture` goes out of scope and removes them.
    result.out = ReadText(outPath);
    result.err = ReadText(errPath);
    return result;
}

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "corviel-host-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in `pattern` in place, which is why the string is passed as
    // mutable data.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing when removal fails.
    std::filesystem::remove_all(dir_, ignored);
}

std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened yields an empty string, because the failed stream gives no
    // characters.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<unsigned char> ReadBytes(const std::filesystem::path& path) {
    const std::string text = ReadText(path);
    return std::vector<unsigned char>(text.begin(), text.end());
}

void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

void WriteBytes(const std::filesystem::path& path, const std::vector<unsigned char>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::string Example(const std::string& name) {
    return std::string(CORVIEL_EXAMPLES_DIR) + "/" + name;
}

}  // namespace hosttest
