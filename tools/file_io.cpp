#include "file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "diagnostics.h"

namespace tool {

namespace {

// Closes a descriptor when leaving a scope.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const {
        return fd_;
    }
    // Closes now; false (errno set) if closing failed.
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0;
    }

private:
    int fd_;
};

[[noreturn]] void CannotRead(const std::string& path, int error) {
    Fail("cannot read " + path + ": " + ErrnoText(error));
}

[[noreturn]] void CannotWrite(const std::string& path, int error) {
    Fail("cannot write " + path + ": " + ErrnoText(error));
}

}  // namespace

std::vector<unsigned char> ReadWholeFile(const std::string& path) {
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.Get() < 0) CannotRead(path, errno);
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0) CannotRead(path, errno);
    if (S_ISDIR(info.st_mode)) CannotRead(path, EISDIR);

    std::vector<unsigned char> bytes;
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    unsigned char chunk[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), chunk, sizeof chunk);
        if (got < 0) {
            if (errno == EINTR) continue;
            CannotRead(path, errno);
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}

void WriteFileAtomically(const std::string& path, std::span<const unsigned char> data) {
    if (path.empty()) CannotWrite(path, ENOENT);
    // The temporary lives in the target's directory so that the rename cannot cross
    // file systems.
    std::string temp = path + ".XXXXXX";
    Descriptor fd(::mkstemp(temp.data()));
    if (fd.Get() < 0) CannotWrite(path, errno);

    auto abandon = [&](int error) {
        ::unlink(temp.c_str());
        CannotWrite(path, error);
    };
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t put = ::write(fd.Get(), data.data() + done, data.size() - done);
        if (put < 0) {
            if (errno == EINTR) continue;
            abandon(errno);
        }
        // Nothing written and no error: no room, and retrying would spin.
        if (put == 0) abandon(ENOSPC);
        done += static_cast<std::size_t>(put);
    }
    // A new file is readable by others as an ordinary created file would be.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(fd.Get(), 0666 & ~mask) != 0) abandon(errno);
    if (::fsync(fd.Get()) != 0) abandon(errno);
    if (!fd.Close()) abandon(errno);
    if (::rename(temp.c_str(), path.c_str()) != 0) abandon(errno);
}

void CheckWritable(const std::string& path) {
    if (path.empty()) CannotWrite(path, ENOENT);
    struct stat info {};
    // The rename would fail on it, after the temporary file had been written.
    if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) CannotWrite(path, EISDIR);
    std::string temp = path + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) CannotWrite(path, errno);
    ::close(fd);
    ::unlink(temp.c_str());
}

}  // namespace tool
