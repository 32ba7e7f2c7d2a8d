// A save that fails part-way leaves the previous file as it was, no temporary file
// beside it, and says why: a full disk (a file-size limit stands in for it, as no small
// file system can be mounted without privileges), a place that cannot be written, and a
// rename that fails.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "host_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// An image of about 64 KiB: written in more than one piece under a small size limit.
void FillLarge(KelFileSaver& s) {
    const Bytes data(65536, 0x5A);
    ASSERT_TRUE(s.SaveTag("DATA") && s.SaveBlockSize(data.size()) &&
                s.SaveDataToFile(data.data(), data.size()));
}

struct Outcome {
    bool saved = true;
    std::string error;
};

// The save in a child process whose files may not grow beyond `maxFileBytes`. A write
// beyond the limit then fails with EFBIG (SIGXFSZ ignored, as a program that wants the
// error does).
Outcome SaveUnderSizeLimit(const std::string& path, rlim_t maxFileBytes) {
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return {true, "pipe failed"};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeEnds[0]);
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{maxFileBytes, maxFileBytes};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        KelFileSaver s;
        FillLarge(s);
        const bool saved = s.SaveToFile(path.c_str());
        const std::string error = s.GetError();
        [[maybe_unused]] const ssize_t put = ::write(pipeEnds[1], error.data(), error.size());
        ::_exit(saved ? 0 : 1);
    }
    ::close(pipeEnds[1]);
    Outcome o;
    char chunk[256];
    for (ssize_t got; (got = ::read(pipeEnds[0], chunk, sizeof chunk)) != 0;) {
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) break;
        o.error.append(chunk, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    o.saved = !(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    return o;
}

Outcome SaveHere(const std::string& path) {
    KelFileSaver s;
    FillLarge(s);
    Outcome o;
    o.saved = s.SaveToFile(path.c_str());
    o.error = s.GetError();
    return o;
}

struct FailureCase {
    const char* name;
    const char* target;  // relative to the test's directory
    const char* reason;  // in the error, after the target's name
    // Prepares the directory; the save; what must still be there afterwards.
    std::function<void(const hosttest::TempDir&)> prepare;
    std::function<Outcome(const std::string&)> save;
    std::function<void(const hosttest::TempDir&)> unchanged;
};

const Bytes kPrevious = {'p', 'r', 'e', 'v', 'i', 'o', 'u', 's'};

TEST(FailedSave, LeavesThePreviousFileAndNoTemporary) {
    const auto previousFile = [](const char* name) {
        return [name](const hosttest::TempDir& dir) { WriteFile(dir.File(name), kPrevious); };
    };
    const auto previousFileUnchanged = [](const char* name) {
        return [name](const hosttest::TempDir& dir) {
            EXPECT_EQ(ReadFile(dir.File(name)), kPrevious);
        };
    };
    const FailureCase cases[] = {
        {"full disk", "scene.kel", "File too large", previousFile("scene.kel"),
         [](const std::string& path) { return SaveUnderSizeLimit(path, 4096); },
         previousFileUnchanged("scene.kel")},
        {"full disk before the first byte", "scene.kel", "File too large",
         previousFile("scene.kel"),
         [](const std::string& path) { return SaveUnderSizeLimit(path, 0); },
         previousFileUnchanged("scene.kel")},
        {"directory in the target's place: the rename fails", "scene.kel", "Is a directory",
         [](const hosttest::TempDir& dir) {
             std::filesystem::create_directory(dir.File("scene.kel"));
             WriteFile(dir.File("scene.kel") + "/inside", kPrevious);
         },
         SaveHere,
         [](const hosttest::TempDir& dir) {
             EXPECT_TRUE(std::filesystem::is_directory(dir.File("scene.kel")));
             EXPECT_EQ(ReadFile(dir.File("scene.kel") + "/inside"), kPrevious);
         }},
        {"a regular file in the directory's place", "file/scene.kel", "Not a directory",
         previousFile("file"), SaveHere, previousFileUnchanged("file")},
        {"no such directory", "missing/scene.kel", "No such file or directory",
         previousFile("scene.kel"), SaveHere, previousFileUnchanged("scene.kel")},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        hosttest::TempDir dir;
        c.prepare(dir);
        const std::vector<std::string> before = dir.Names();
        const std::string target = dir.File(c.target);

        const Outcome o = c.save(target);

        EXPECT_FALSE(o.saved);
        EXPECT_EQ(o.error, "cannot write " + target + ": " + c.reason);
        c.unchanged(dir);
        EXPECT_EQ(dir.Names(), before);
    }
}

// Without write permission on the directory no temporary can be made. Permissions do
// not bind a privileged user: then the case cannot be staged.
TEST(FailedSave, DirectoryThatCannotBeWritten) {
    hosttest::TempDir dir;
    const std::string target = dir.File("scene.kel");
    WriteFile(target, kPrevious);
    const std::filesystem::path root = std::filesystem::path(target).parent_path();
    ASSERT_EQ(::chmod(root.c_str(), 0555), 0);
    const std::string probe = dir.File("probe");
    const bool permissionsBind = !std::ofstream(probe).is_open();
    if (!permissionsBind) {
        std::filesystem::remove(probe);
        ::chmod(root.c_str(), 0755);
        GTEST_SKIP() << "permissions do not apply to this user (root?): a read-only directory "
                        "cannot be staged";
    }

    const Outcome o = SaveHere(target);
    ::chmod(root.c_str(), 0755);

    EXPECT_FALSE(o.saved);
    EXPECT_EQ(o.error, "cannot write " + target + ": Permission denied");
    EXPECT_EQ(ReadFile(target), kPrevious);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"scene.kel"});
}

}  // namespace
