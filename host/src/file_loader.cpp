/*
 * Reads a scene file held in memory: Open checks the header and validates every block and nested
 * channel section once, then the reader walks the data through a stack of section ranges, each
 * with its own cursor. GetInfoIfTag finds the next block with a tag after the current cursor and
 * moves the cursor past it; the tag-data calls then read that block. EnterChannel pushes a nested
 * section and LeaveChannel pops it. A failure clears ok_, drops the current block and returns to
 * the top level, keeping a reason and a byte offset.
 */
#include <cstdio>
#include <cstring>
#include <fstream>
#include <new>

#include "corviel/file_format.h"
#include "corviel/kel_channel.h"
#include "le_bytes.h"
#include "tag.h"

KelFileLoader::KelFileLoader() noexcept
    : owned_(),
      data_(nullptr),
      size_(0),
      sections_{},
      depth_(0),
      blockBegin_(0),
      blockSize_(0),
      hasBlock_(false),
      ok_(false),
      error_{},
      errorOffset_(0) {
    // Until something is opened, ok_ is false and every read fails with this reason.
    std::snprintf(error_, sizeof error_, "nothing opened");
}

KelFileLoader::KelFileLoader(const void* data, std::size_t size) noexcept : KelFileLoader() {
    Open(data, size);
}

KelFileLoader::~KelFileLoader() = default;

// Returning to depth 0 and dropping the current block means no later call reads through a
// half-walked state.
bool KelFileLoader::Fail(const char* reason, std::size_t offset) noexcept {
    ok_ = false;
    hasBlock_ = false;
    depth_ = 0;
    std::snprintf(error_, sizeof error_, "%s", reason);
    errorOffset_ = offset;
    return false;
}

std::uint32_t KelFileLoader::U32At(std::size_t offset) const noexcept {
    return corviel::GetU32(data_ + offset);
}

bool KelFileLoader::Open(const void* data, std::size_t size) noexcept {
    // The buffer read by OpenFile is kept when it is the one being opened; any other data is
    // borrowed, not copied, and must outlive the loader.
    if (data != static_cast<const void*>(owned_.data())) owned_.clear();
    data_ = static_cast<const unsigned char*>(data);
    // A null pointer counts as zero bytes and fails the header check below.
    size_ = data_ != nullptr ? size : 0;
    ok_ = true;
    error_[0] = '\0';
    errorOffset_ = 0;
    hasBlock_ = false;
    depth_ = 0;

    if (size_ < kKelFileHeaderSize) return Fail("file shorter than its header", size_);
    if (std::memcmp(data_, kKelFileMagic, 4) != 0) return Fail("not a scene file (bad magic)", 0);
    if (U32At(4) != kKelFileVersion) return Fail("unsupported file version", 4);
    // The payload length at offset 8 must equal the bytes after the header exactly; a truncated or
    // padded file is refused.
    if (U32At(8) != size_ - kKelFileHeaderSize) {
        return Fail("payload size does not match the file size (truncated or extended)", 8);
    }
    if (!Validate(kKelFileHeaderSize, size_, 0)) return false;
    // Only a fully valid file gets a top-level section, with its cursor at the first block after
    // the header.
    sections_[0] = Range{kKelFileHeaderSize, size_, kKelFileHeaderSize};
    return true;
}

// Every block must fit in its enclosing range, and the blocks must fill it exactly.
bool KelFileLoader::Validate(std::size_t begin, std::size_t end, int depth) noexcept {
    std::size_t pos = begin;
    while (pos < end) {
        if (end - pos < kKelBlockHeaderSize) return Fail("block header cut short", pos);
        for (int i = 0; i < 4; ++i) {
            if (!corviel::IsTagChar(data_[pos + static_cast<std::size_t>(i)])) {
                return Fail("block tag is not text", pos);
            }
        }
        const std::size_t size = U32At(pos + 4);
        // Room is what is left of the range after this block's header; the subtraction holds
        // because the check above ensured at least a full header remains.
        const std::size_t room = end - pos - kKelBlockHeaderSize;
        // Example: a block at pos with a 6-byte range left after its header but claiming 10 bytes
        // fails, reported at the size field, pos + 4.
        if (size > room) {
            char reason[96];
            std::snprintf(reason, sizeof reason,
                          "block '%.4s' of %zu bytes exceeds its enclosing range (%zu left)",
                          reinterpret_cast<const char*>(data_ + pos), size, room);
            return Fail(reason, pos + 4);
        }
        const std::size_t data = pos + kKelBlockHeaderSize;
        // Only channel sections are checked inside; other blocks are opaque payload.
        if (std::memcmp(data_ + pos, kKelChannelSectionTag, 4) == 0) {
            // The depth limit bounds this recursion, so no file can exhaust the call stack.
            if (depth >= kMaxDepth) return Fail("channel sections nested too deep", pos);
            if (!Validate(data, data + size, depth + 1)) return false;
        }
        // Blocks must fill the range exactly, so the next header starts right after this payload.
        pos = data + size;
    }
    return true;
}

bool KelFileLoader::OpenFile(const char* path) {
    owned_.clear();
    data_ = nullptr;
    size_ = 0;
    if (path == nullptr) return Fail("no file name", 0);
    std::ifstream in(path, std::ios::binary);
    if (!in) return Fail("cannot open file", 0);
    try {
        char chunk[4096];
        // The last read can fail on a short chunk while gcount is still above zero, so the final
        // partial chunk is kept.
        while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
            const auto* p = reinterpret_cast<const unsigned char*>(chunk);
            owned_.insert(owned_.end(), p, p + in.gcount());
        }
    } catch (const std::bad_alloc&) {
        owned_.clear();
        return Fail("out of memory", 0);
    }
    // bad() marks a real read error; end-of-file alone only sets eof and fail.
    if (in.bad()) return Fail("read error", owned_.size());
    return Open(owned_.data(), owned_.size());
}

bool KelFileLoader::FindBlock(const char* tag, std::size_t* header) const noexcept {
    const Range& section = sections_[depth_];
    std::size_t pos = section.cursor;
    // The structure was validated at Open; the bounds are checked again all the same.
    while (pos < section.end && section.end - pos >= kKelBlockHeaderSize) {
        const std::size_t size = U32At(pos + 4);
        // A size running past the section ends the search as not found.
        if (size > section.end - pos - kKelBlockHeaderSize) return false;
        if (std::memcmp(data_ + pos, tag, 4) == 0) {
            *header = pos;
            return true;
        }
        // Blocks with other tags are skipped; blocks before the cursor stay out of reach until
        // RewindSection.
        pos += kKelBlockHeaderSize + size;
    }
    return false;
}

bool KelFileLoader::GetInfoIfTag(const char* tag) noexcept {
    hasBlock_ = false;
    // Each call first drops the previous block, so a failed search leaves no stale data readable.
    if (!ok_ || !corviel::IsValidTag(tag)) return false;
    std::size_t header = 0;
    if (!FindBlock(tag, &header)) return false;
    blockBegin_ = header + kKelBlockHeaderSize;
    blockSize_ = U32At(header + 4);
    hasBlock_ = true;
    // The cursor moves past the found block, so asking for the same tag again yields the next such
    // block.
    sections_[depth_].cursor = blockBegin_ + blockSize_;
    return true;
}

unsigned long KelFileLoader::GetTagDataSize() const noexcept {
    return hasBlock_ ? static_cast<unsigned long>(blockSize_) : 0;
}

bool KelFileLoader::CopyTagDataToPointer(void* dest, unsigned long destSize) noexcept {
    // The destination size must equal the block size exactly; an empty block copies nothing and
    // succeeds.
    if (!ok_ || !hasBlock_ || dest == nullptr || destSize != blockSize_) return false;
    if (blockSize_ > 0) std::memcpy(dest, data_ + blockBegin_, blockSize_);
    return true;
}

std::span<const unsigned char> KelFileLoader::GetTagData() const noexcept {
    if (!ok_ || !hasBlock_) return {};
    // The span points into the loaded data and lasts as long as that data and this loader's
    // buffer.
    return {data_ + blockBegin_, blockSize_};
}

// Clears the current block, as every cursor-moving call does.
bool KelFileLoader::EnterChannel() noexcept {
    hasBlock_ = false;
    if (!ok_ || depth_ >= kMaxDepth) return false;
    std::size_t header = 0;
    if (!FindBlock(kKelChannelSectionTag, &header)) return false;
    const std::size_t begin = header + kKelBlockHeaderSize;
    const std::size_t end = begin + U32At(header + 4);
    // The parent cursor moves past the section before entering, so after LeaveChannel the next
    // search starts behind it.
    sections_[depth_].cursor = end;
    ++depth_;
    sections_[depth_] = Range{begin, end, begin};
    return true;
}

bool KelFileLoader::LeaveChannel() noexcept {
    hasBlock_ = false;
    // Fails at the top level, since there is no section to leave.
    if (!ok_ || depth_ == 0) return false;
    --depth_;
    return true;
}

// Only the current section's cursor moves; enclosing sections keep theirs.
void KelFileLoader::RewindSection() noexcept {
    hasBlock_ = false;
    sections_[depth_].cursor = sections_[depth_].begin;
}

bool KelFileLoader::AtSectionEnd() const noexcept {
    // A failed loader counts as at the end, so loops over sections stop.
    return !ok_ || sections_[depth_].cursor >= sections_[depth_].end;
}

bool KelFileLoader::LoadChannelSection(Kel_Channel& channel, Kel_ChannelGroup* group) {
    if (!EnterChannel()) return false;
    const int entered = depth_;
    const bool loaded = channel.LoadChannel(*this, group);
    // Whatever sections the channel entered or left, return to where it started.
    if (ok_) depth_ = entered;
    const bool left = LeaveChannel();
    // Succeeds only if the channel loaded, the section was left and no read failed along the way.
    return loaded && left && ok_;
}

bool KelFileLoader::Ok() const noexcept {
    return ok_;
}

const char* KelFileLoader::GetError() const noexcept {
    return error_;
}

std::size_t KelFileLoader::GetErrorOffset() const noexcept {
    return errorOffset_;
}
