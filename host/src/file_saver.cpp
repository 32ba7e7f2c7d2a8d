/*
 * Builds a file image in memory and then writes it to disk. The image is a fixed header (magic,
 * version, and a payload size at offset 8) followed by blocks, each an 8-byte header holding a
 * four-character tag and a 32-bit size, then that many data bytes. Callers go SaveTag, then
 * SaveBlockSize, then SaveDataToFile until the declared size is filled, and may wrap blocks in
 * nested CHAN sections with BeginChannel and EndChannel. A three-state machine enforces that
 * order, and the first error is latched so every later call returns false. SaveToFile writes the
 * finished image to a fresh temporary file beside the target and renames it over the target.
 */
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <system_error>

#include "corviel/file_format.h"
#include "corviel/kel_channel.h"
#include "le_bytes.h"
#include "tag.h"

namespace {

// The largest value a 32-bit size field holds; both the whole payload and each declared block size
// are capped at it.
constexpr std::size_t kMaxPayload = std::numeric_limits<std::uint32_t>::max();
// Sections nest no deeper than the loader accepts.
constexpr std::size_t kMaxSectionDepth = 16;

}  // namespace

// The image starts as a zeroed header, so its payload size reads zero until the first append.
KelFileSaver::KelFileSaver()
    : bytes_(kKelFileHeaderSize, 0),
      openSections_(),
      state_(State::Idle),
      blockRemaining_(0),
      byteLimit_(std::numeric_limits<std::size_t>::max()),
      failed_(false),
      error_{} {
    // The magic goes at offset 0 and the version at 4; offset 8 stays zero until Append writes the
    // payload size there.
    std::memcpy(bytes_.data(), kKelFileMagic, 4);
    corviel::PutU32(bytes_.data() + 4, kKelFileVersion);
    // BeginChannel refuses to go deeper than kMaxSectionDepth, so the stack never grows past this
    // capacity.
    openSections_.reserve(kMaxSectionDepth);
}

KelFileSaver::~KelFileSaver() = default;

// Only the first reason is kept, so GetError reports the root cause rather than the failures that
// follow from it; snprintf truncates to the buffer and terminates it.
bool KelFileSaver::Fail(const char* reason) noexcept {
    if (!failed_) {
        failed_ = true;
        std::snprintf(error_, sizeof error_, "%s", reason);
    }
    return false;
}

// The offset must leave four bytes inside bytes_; nothing here checks it.
void KelFileSaver::PutU32(std::size_t offset, std::uint32_t value) noexcept {
    corviel::PutU32(bytes_.data() + offset, value);
}

// Appends bytes and keeps the header's payload size and every open section's size current,
// so the image is well-formed whenever no block is left short.
bool KelFileSaver::Append(const void* data, std::size_t size) noexcept {
    // The payload is everything after the fixed header.
    const std::size_t payload = bytes_.size() - kKelFileHeaderSize;
    // Written as a subtraction so it cannot wrap: with 4294967290 payload bytes, appending 10
    // fails because 10 > 5.
    if (size > kMaxPayload - payload) return Fail("file larger than 4 GiB");
    // byteLimit_ caps the whole image including the header, and the check is again written without
    // any sum that could overflow.
    if (size > byteLimit_ || bytes_.size() > byteLimit_ - size) return Fail("write failed");
    // insert may reallocate, so any pointer into bytes_ taken before this call is stale
    // afterwards.
    try {
        const auto* p = static_cast<const unsigned char*>(data);
        bytes_.insert(bytes_.end(), p, p + size);
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    }
    PutU32(8, static_cast<std::uint32_t>(bytes_.size() - kKelFileHeaderSize));
    // Each open section's size covers everything after its own 8-byte header: a section at offset
    // 100 in a 158-byte image records 158 - 100 - 8 = 50.
    for (std::size_t header : openSections_) {
        PutU32(header + 4,
               static_cast<std::uint32_t>(bytes_.size() - header - kKelBlockHeaderSize));
    }
    return true;
}

// Runs before every new tag, section boundary or finish, so a block can only be left once it holds
// exactly its declared size.
bool KelFileSaver::CloseBlock() noexcept {
    switch (state_) {
        case State::Idle:
            return true;
        case State::Tagged:
            return Fail("block tag without block size");
        case State::InBlock:
            if (blockRemaining_ != 0) return Fail("block given less data than its declared size");
            state_ = State::Idle;
            return true;
    }
    // Reached only for a state value outside the three enumerators.
    return Fail("bad saver state");
}

// The size half of the header is written as zero here; SaveBlockSize patches it in place.
bool KelFileSaver::SaveTag(const char* tag) noexcept {
    if (failed_ || !CloseBlock()) return false;
    if (!corviel::IsValidTag(tag)) return Fail("block tag is not four printable characters");
    const unsigned char header[kKelBlockHeaderSize] = {static_cast<unsigned char>(tag[0]),
                                                       static_cast<unsigned char>(tag[1]),
                                                       static_cast<unsigned char>(tag[2]),
                                                       static_cast<unsigned char>(tag[3]),
                                                       0,
                                                       0,
                                                       0,
                                                       0};
    // If the append fails, the state stays Idle and the saver is already latched as failed.
    if (!Append(header, sizeof header)) return false;
    state_ = State::Tagged;
    return true;
}

bool KelFileSaver::SaveBlockSize(unsigned long size) noexcept {
    if (failed_) return false;
    if (state_ != State::Tagged) return Fail("block size without a block tag");
    if (size > kMaxPayload) return Fail("block size beyond 32 bits");
    // In the Tagged state nothing has been appended since SaveTag, so the block's size field is
    // the last four bytes of the image.
    PutU32(bytes_.size() - 4, static_cast<std::uint32_t>(size));
    state_ = State::InBlock;
    // A block declared with size 0 is complete at once, and CloseBlock accepts it.
    blockRemaining_ = static_cast<std::size_t>(size);
    return true;
}

// A block's data may arrive over several calls, and each call counts down blockRemaining_.
bool KelFileSaver::SaveDataToFile(const void* data, unsigned long size) noexcept {
    if (failed_) return false;
    if (state_ != State::InBlock) return Fail("block data without a block size");
    if (size > blockRemaining_) return Fail("block data beyond its declared size");
    // A zero-length call succeeds even with null data, because it returns before the null check.
    if (size == 0) return true;
    if (data == nullptr) return Fail("null block data");
    if (!Append(data, static_cast<std::size_t>(size))) return false;
    blockRemaining_ -= static_cast<std::size_t>(size);
    return true;
}

bool KelFileSaver::BeginChannel() noexcept {
    if (failed_ || !CloseBlock()) return false;
    if (openSections_.size() >= kMaxSectionDepth) return Fail("channel sections nested too deep");
    // The offset is taken before the append, so it points at the CHAN tag; the section's size
    // field sits 4 bytes further on.
    const std::size_t header = bytes_.size();
    const unsigned char block[kKelBlockHeaderSize] = {'C', 'H', 'A', 'N', 0, 0, 0, 0};
    // The section joins the stack only after its own header is in place, so its size starts at 0,
    // which is correct for an empty section.
    if (!Append(block, sizeof block)) return false;
    openSections_.push_back(header);  // capacity reserved: cannot throw
    return true;
}

// Popping freezes the section's size at its current value, because Append updates only the
// sections still on the stack.
bool KelFileSaver::EndChannel() noexcept {
    if (failed_ || !CloseBlock()) return false;
    if (openSections_.empty()) return Fail("EndChannel without BeginChannel");
    openSections_.pop_back();
    return true;
}

bool KelFileSaver::SaveChannelSection(Kel_Channel& channel) {
    if (!BeginChannel()) return false;
    const bool saved = channel.SaveChannel(*this);
    // EndChannel is called whatever SaveChannel returned; after a failure it returns false at
    // once, because the error is latched.
    const bool closed = EndChannel();
    return saved && closed;
}

// The image is complete only when no block is short and every section has been closed.
bool KelFileSaver::Finish() noexcept {
    if (failed_ || !CloseBlock()) return false;
    if (!openSections_.empty()) return Fail("channel section left open");
    return true;
}

bool KelFileSaver::SaveToFile(const char* path) {
    if (path == nullptr || *path == '\0') return Fail("no file name to save to");
    if (!Finish()) return false;
    // A fresh temporary beside the target, so the rename stays on one file system; never an
    // existing file, which may be someone else's.
    std::string temp;
    int fd = -1;
    // Tries path.tmp0 through path.tmp99; with O_EXCL, an existing name fails with EEXIST and the
    // next number is tried, while any other error stops at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = std::string(path) + ".tmp" + std::to_string(attempt);
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return CannotWrite(path, errno);
    }
    // Reached only when all 100 names already exist.
    if (fd < 0) return CannotWrite(path, EEXIST);

    // Every step is checked: a short write (full disk, file-size limit), a failed flush to
    // the device or a failed close leaves a partial temporary, which must not replace the
    // previous file.
    int error = 0;
    const unsigned char* p = bytes_.data();
    std::size_t left = bytes_.size();
    // A partial write advances p and retries the rest, and EINTR retries with error still 0. A
    // write that returns 0 is treated as ENOSPC, so the loop cannot spin forever.
    while (left > 0 && error == 0) {
        const ssize_t put = ::write(fd, p, left);
        if (put > 0) {
            p += put;
            left -= static_cast<std::size_t>(put);
        } else if (put == 0) {
            error = ENOSPC;
        } else if (errno != EINTR) {
            error = errno;
        }
    }
    // The data is forced to the device before the rename makes the target name point at it.
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // The descriptor is closed even after an earlier error; a close error is kept only if nothing
    // failed before it.
    if (::close(fd) != 0 && error == 0) error = errno;
    // rename replaces the target in one step, so readers see either the old file or the complete
    // new one.
    if (error == 0 && ::rename(temp.c_str(), path) != 0) error = errno;
    if (error == 0) return true;
    ::unlink(temp.c_str());
    return CannotWrite(path, error);
}

// Builds "cannot write <path>: <reason>" with the reason taken from errno's generic message, or
// "I/O error" if that lookup throws; text keeps reason alive until snprintf.
bool KelFileSaver::CannotWrite(const char* path, int error) noexcept {
    const char* reason = "I/O error";
    std::string text;
    try {
        text = std::generic_category().message(error);
        reason = text.c_str();
    } catch (...) {
    }
    // A path too long for the message loses its beginning, never the reason.
    constexpr char kPrefix[] = "cannot write ";
    // The fixed part is the 13-character prefix, the 2-character ": " and the reason, so a
    // 25-character reason gives 40.
    const std::size_t fixed = (sizeof kPrefix - 1) + 2 + std::strlen(reason);
    // The path gets whatever the buffer leaves after the fixed part and the NUL. When the reason
    // leaves almost nothing, room drops to 3, and a long path then shows as "..." alone while the
    // reason is cut off at the end.
    const std::size_t room = fixed + 4 < sizeof error_ ? sizeof error_ - 1 - fixed : 3;
    const std::size_t length = std::strlen(path);
    const bool elided = length > room;
    // An elided path keeps its last room - 3 characters after "...": a 100-character path with
    // room 30 shows "..." plus the 27 characters from path + 73.
    const char* shown = elided ? path + (length - room + 3) : path;
    char message[sizeof error_];
    std::snprintf(message, sizeof message, "%s%s%s: %s", kPrefix, elided ? "..." : "", shown,
                  reason);
    return Fail(message);
}

// This applies only to later appends; once set below the current image size, every append that
// adds bytes fails.
void KelFileSaver::SetByteLimit(std::size_t limit) noexcept {
    byteLimit_ = limit;
}

// Lets code outside the saver, such as a channel's SaveChannel, mark the save as failed; it has no
// effect if a failure is already latched.
void KelFileSaver::SetFailed(const char* reason) noexcept {
    Fail(reason != nullptr ? reason : "failed");
}

bool KelFileSaver::Ok() const noexcept {
    return !failed_;
}

// Empty until the first failure, because error_ starts zeroed.
const char* KelFileSaver::GetError() const noexcept {
    return error_;
}

// The image as built so far; it is a complete file only after Finish has succeeded.
const std::vector<unsigned char>& KelFileSaver::GetBytes() const noexcept {
    return bytes_;
}
