// An output file that cannot be written whole (--save, --svg) leaves the previous file as
// it was and no temporary beside it, and the program names the file and the reason and
// exits with an error. A full disk is stood in for by a file-size limit (no small file
// system can be mounted without privileges); the limit is set with the signal it raises
// left at its default, so the program must itself turn it into a failed write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_runner.h"

namespace hosttest {
namespace {

struct LimitedRun {
    int status = -1;  // -1: killed by a signal
    std::string err;
};

constexpr rlim_t kNoLimit = RLIM_INFINITY;

// corviel-host with `args`, its files limited to `maxFileBytes` bytes; standard
// output discarded, standard error through a pipe, which no file-size limit restricts.
LimitedRun RunLimited(const std::vector<std::string>& args, rlim_t maxFileBytes) {
    std::vector<std::string> all = HostCommand(args);
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);

    int errPipe[2];
    if (::pipe(errPipe) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        if (null < 0 || ::dup2(null, 1) < 0 || ::dup2(errPipe[1], 2) < 0) ::_exit(127);
        ::close(errPipe[0]);
        ::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{maxFileBytes, maxFileBytes};
        if (maxFileBytes != kNoLimit && ::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(errPipe[1]);
    LimitedRun r;
    char chunk[512];
    for (ssize_t got; (got = ::read(errPipe[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        r.err.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(errPipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::vector<std::string> Names(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct FailureCase {
    const char* name;
    const char* target;  // in the test's directory
    const char* reason;  // after "cannot write TARGET: "
    rlim_t maxFileBytes;
    std::function<void(const TempDir&)> prepare;
    std::function<void(const TempDir&)> unchanged;
};

TEST(FailedOutput, LeavesThePreviousFileAndNoTemporary) {
    const auto previousFile = [](const char* name) {
        return [name](const TempDir& dir) { WriteText(dir.Path(name), "previous"); };
    };
    const auto previousFileUnchanged = [](const char* name) {
        return [name](const TempDir& dir) { EXPECT_EQ(ReadText(dir.Path(name)), "previous"); };
    };
    const auto directoryInPlace = [](const TempDir& dir) {
        std::filesystem::create_directory(dir.Path("out"));
        WriteText(dir.Path("out") / "inside", "previous");
    };
    const auto directoryUnchanged = [](const TempDir& dir) {
        EXPECT_TRUE(std::filesystem::is_directory(dir.Path("out")));
        EXPECT_EQ(ReadText(dir.Path("out") / "inside"), "previous");
    };
    const FailureCase cases[] = {
        {"full disk", "out", "File too large", 64, previousFile("out"),
         previousFileUnchanged("out")},
        {"full disk before the first byte", "out", "File too large", 0, previousFile("out"),
         previousFileUnchanged("out")},
        {"a directory in the target's place", "out", "Is a directory", kNoLimit, directoryInPlace,
         directoryUnchanged},
        {"a regular file in the directory's place", "out/picture", "Not a directory", kNoLimit,
         previousFile("out"), previousFileUnchanged("out")},
        {"no such directory", "missing/out", "No such file or directory", kNoLimit,
         previousFile("out"), previousFileUnchanged("out")},
    };
    for (const char* option : {"--save", "--svg"}) {
        for (const FailureCase& c : cases) {
            // ThreadSanitizer's runtime writes a file before main and dies first.
            if (c.maxFileBytes == 0 && kThreadSanitized) continue;
            SCOPED_TRACE(std::string(option) + ": " + c.name);
            TempDir dir;
            c.prepare(dir);
            const std::vector<std::string> before = Names(dir.Dir());
            const std::string target = dir.Path(c.target).string();

            const LimitedRun r =
                RunLimited({Example("turning-cube.json"), "-q", option, target}, c.maxFileBytes);

            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("cannot write " + target + ": " + c.reason), std::string::npos)
                << r.err;
            c.unchanged(dir);
            EXPECT_EQ(Names(dir.Dir()), before);
        }
    }
}

// Without write permission on the directory no temporary can be made. Permissions do
// not bind a privileged user: then the case cannot be staged.
TEST(FailedOutput, DirectoryThatCannotBeWritten) {
    for (const char* option : {"--save", "--svg"}) {
        SCOPED_TRACE(option);
        TempDir dir;
        const std::string target = dir.Path("out").string();
        WriteText(target, "previous");
        ASSERT_EQ(::chmod(dir.Dir().c_str(), 0555), 0);
        if (std::ofstream(dir.Path("probe")).is_open()) {
            std::filesystem::remove(dir.Path("probe"));
            ::chmod(dir.Dir().c_str(), 0755);
            GTEST_SKIP() << "permissions do not apply to this user (root?): a read-only directory "
                            "cannot be staged";
        }

        const LimitedRun r =
            RunLimited({Example("turning-cube.json"), "-q", option, target}, kNoLimit);
        ::chmod(dir.Dir().c_str(), 0755);

        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_NE(r.err.find("cannot write " + target + ": Permission denied"), std::string::npos)
            << r.err;
        EXPECT_EQ(ReadText(target), "previous");
        EXPECT_EQ(Names(dir.Dir()), std::vector<std::string>{"out"});
    }
}

}  // namespace
}  // namespace hosttest
