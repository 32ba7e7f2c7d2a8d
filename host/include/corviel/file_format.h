// The tagged scene file: KelFileSaver writes it, KelFileLoader reads it.
//
// Layout (all integers little-endian; see docs/scene-file-format.md):
//   header: magic "KELF", uint32 version (1), uint32 payload size (bytes after the header)
//   payload: blocks, each a 4-character tag, a uint32 data size and that many data bytes.
//   A block tagged "CHAN" is a channel section: its data is itself a sequence of blocks,
//   the blocks that one channel's SaveChannel wrote.
#ifndef CORVIEL_FILE_FORMAT_H
#define CORVIEL_FILE_FORMAT_H

#include <cstddef>
#include <cstdint>
#include <span>
#include <type_traits>
#include <vector>

#include "corviel/export.h"

class Kel_Channel;
class Kel_ChannelGroup;

inline constexpr char kKelFileMagic[4] = {'K', 'E', 'L', 'F'};
inline constexpr std::uint32_t kKelFileVersion = 1;
inline constexpr std::size_t kKelFileHeaderSize = 12;
inline constexpr std::size_t kKelBlockHeaderSize = 8;
inline constexpr char kKelChannelSectionTag[5] = "CHAN";

// Builds a file image in memory. A block is written as SaveTag, SaveBlockSize, then
// SaveDataToFile calls totalling exactly the declared size. Any misuse or failure puts the
// saver in a failed state that persists: every later call returns false and writes nothing,
// and the image can no longer be completed. No operation throws.
class CORVIEL_API KelFileSaver {
  public:
    KelFileSaver();
    KelFileSaver(const KelFileSaver&) = delete;
    KelFileSaver& operator=(const KelFileSaver&) = delete;
    ~KelFileSaver();

    // Starts a block. `tag`: exactly four printable ASCII characters. Fails if the previous
    // block did not receive its declared size.
    bool SaveTag(const char* tag) noexcept;
    // Declares the data size of the block just tagged (at most 0xFFFFFFFF).
    bool SaveBlockSize(unsigned long size) noexcept;
    // Appends data to the current block; fails if it would exceed the declared size.
    bool SaveDataToFile(const void* data, unsigned long size) noexcept;

    // Opens a channel section (a "CHAN" block whose size is filled in by EndChannel).
    bool BeginChannel() noexcept;
    // Closes the innermost channel section.
    bool EndChannel() noexcept;
    // BeginChannel, channel.SaveChannel(*this), EndChannel; true when all succeeded.
    bool SaveChannelSection(Kel_Channel& channel);

    // Checks the last block is complete and no section is open; true if the image is valid.
    bool Finish() noexcept;
    // Finish, then writes the image to a temporary file beside `path`, flushes it to the
    // device and renames it over `path`. On any failure `path` is left as it was, the
    // temporary file is removed, and the saver fails with "cannot write PATH: reason".
    bool SaveToFile(const char* path);

    // Test hook standing for a full disk: a write that would grow the image beyond `limit`
    // bytes fails the saver.
    void SetByteLimit(std::size_t limit) noexcept;
    // Puts the saver in the failed state (as an I/O error would).
    void SetFailed(const char* reason) noexcept;

    bool Ok() const noexcept;
    // Why the saver failed ("" while Ok).
    const char* GetError() const noexcept;
    // The image so far (complete once Finish has returned true).
    const std::vector<unsigned char>& GetBytes() const noexcept;

  private:
    bool Fail(const char* reason) noexcept;
    // Fails with "cannot write PATH: " and the text of `error` (an errno value).
    bool CannotWrite(const char* path, int error) noexcept;
    bool Append(const void* data, std::size_t size) noexcept;
    bool CloseBlock() noexcept;
    void PutU32(std::size_t offset, std::uint32_t value) noexcept;

    enum class State { Idle, Tagged, InBlock };

    std::vector<unsigned char> bytes_;
    std::vector<std::size_t> openSections_;  // offsets of open "CHAN" block headers
    State state_;
    std::size_t blockRemaining_;
    std::size_t byteLimit_;
    bool failed_;
    char error_[512];
};

// Reads a file image. Open validates the whole structure (header, payload size, every block
// and section fitting exactly in its enclosing range); a truncated or corrupted image fails
// there with an error and its byte offset, and every later call then returns false.
// Channel sections nest at most 16 deep.
//
// Reading works in a current section (the payload, or an entered channel section) with a
// cursor. GetInfoIfTag finds the next block with a tag at or after the cursor; it becomes the
// current block and the cursor moves past it. Nothing ever reads outside the current block:
// a copy takes the destination's size and is refused unless the block has exactly that size.
class CORVIEL_API KelFileLoader {
  public:
    // Nothing opened: every read fails.
    KelFileLoader() noexcept;
    // Open(data, size).
    KelFileLoader(const void* data, std::size_t size) noexcept;
    KelFileLoader(const KelFileLoader&) = delete;
    KelFileLoader& operator=(const KelFileLoader&) = delete;
    ~KelFileLoader();

    // Borrows `data` (must outlive the loader's use) and validates it.
    bool Open(const void* data, std::size_t size) noexcept;
    // Reads the whole file into a buffer the loader owns, then validates it.
    bool OpenFile(const char* path);

    // Makes the next block tagged `tag` (four characters) in the current section the current
    // block. False, with no current block and the cursor unchanged, if there is none.
    bool GetInfoIfTag(const char* tag) noexcept;
    // Data size of the current block, 0 when there is none.
    unsigned long GetTagDataSize() const noexcept;
    // Copies the current block's data into `dest` only if its size is exactly `destSize`;
    // otherwise (or with no current block) false and `dest` untouched.
    bool CopyTagDataToPointer(void* dest, unsigned long destSize) noexcept;
    // The same with the destination's own size: CopyTagDataToPointer(&value).
    template <class T>
    requires(!std::is_void_v<T> && std::is_trivially_copyable_v<T> &&
             !std::is_const_v<T>) bool CopyTagDataToPointer(T* dest) noexcept {
        return CopyTagDataToPointer(static_cast<void*>(dest), sizeof(T));
    }
    // The current block's data (empty when there is none).
    std::span<const unsigned char> GetTagData() const noexcept;

    // Enters the next channel section at or after the cursor; false if there is none.
    bool EnterChannel() noexcept;
    // Returns to the enclosing section, cursor after the section left; false at the top.
    bool LeaveChannel() noexcept;
    // Moves the cursor back to the start of the current section.
    void RewindSection() noexcept;
    // Whether the cursor is at the end of the current section.
    bool AtSectionEnd() const noexcept;
    // EnterChannel, channel.LoadChannel(*this, group), LeaveChannel; true when all succeeded.
    bool LoadChannelSection(Kel_Channel& channel, Kel_ChannelGroup* group);

    bool Ok() const noexcept;
    // Why opening failed ("" while Ok), and the byte offset in the image where it was found.
    const char* GetError() const noexcept;
    std::size_t GetErrorOffset() const noexcept;

  private:
    struct Range {
        std::size_t begin;
        std::size_t end;
        std::size_t cursor;
    };

    bool Fail(const char* reason, std::size_t offset) noexcept;
    bool Validate(std::size_t begin, std::size_t end, int depth) noexcept;
    bool FindBlock(const char* tag, std::size_t* header) const noexcept;
    std::uint32_t U32At(std::size_t offset) const noexcept;

    // Deepest nesting of channel sections accepted.
    static constexpr int kMaxDepth = 16;

    std::vector<unsigned char> owned_;
    const unsigned char* data_;
    std::size_t size_;
    Range sections_[kMaxDepth + 1];  // [0] the payload; [depth_] the current section
    int depth_;
    std::size_t blockBegin_;  // current block's data
    std::size_t blockSize_;
    bool hasBlock_;
    bool ok_;
    char error_[128];
    std::size_t errorOffset_;
};

#endif
