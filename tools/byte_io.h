// Little-endian reading and writing of the program's own blocks in scene files.
#ifndef CORVIEL_HOST_BYTE_IO_H
#define CORVIEL_HOST_BYTE_IO_H

#include <bit>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "diagnostics.h"

namespace tool {

inline void PutU32(unsigned char* out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

inline std::uint32_t GetU32(const unsigned char* in) {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

class ByteWriter {
public:
    void U8(std::uint8_t v) {
        bytes_.push_back(v);
    }
    void U32(std::uint32_t v) {
        unsigned char b[4];
        PutU32(b, v);
        bytes_.insert(bytes_.end(), b, b + 4);
    }
    void I64(std::int64_t v) {
        U64(static_cast<std::uint64_t>(v));
    }
    void U64(std::uint64_t v) {
        U32(static_cast<std::uint32_t>(v));
        U32(static_cast<std::uint32_t>(v >> 32));
    }
    void F64(double v) {
        U64(std::bit_cast<std::uint64_t>(v));
    }
    void Text(const std::string& s) {
        U32(static_cast<std::uint32_t>(s.size()));
        bytes_.insert(bytes_.end(), s.begin(), s.end());
    }
    const std::vector<unsigned char>& Bytes() const {
        return bytes_;
    }

private:
    std::vector<unsigned char> bytes_;
};

// Reads a block's data; running past its end, or a check failing, throws ToolError naming
// the file and the byte offset in it.
class ByteReader {
public:
    ByteReader(std::span<const unsigned char> data, std::size_t fileOffset, const std::string& file)
        : data_(data), base_(fileOffset), file_(file) {}

    std::uint8_t U8() {
        Need(1);
        return data_[pos_++];
    }
    std::uint32_t U32() {
        Need(4);
        const std::uint32_t v = GetU32(data_.data() + pos_);
        pos_ += 4;
        return v;
    }
    std::uint64_t U64() {
        const std::uint64_t low = U32();
        return low | (static_cast<std::uint64_t>(U32()) << 32);
    }
    std::int64_t I64() {
        return static_cast<std::int64_t>(U64());
    }
    double F64() {
        return std::bit_cast<double>(U64());
    }
    std::string Text(std::size_t maxLength) {
        const std::size_t at = pos_;
        const std::uint32_t length = U32();
        if (length > maxLength) FailHere(at, "text of " + std::to_string(length) + " bytes");
        Need(length);
        std::string s(reinterpret_cast<const char*>(data_.data() + pos_), length);
        pos_ += length;
        return s;
    }
    // Offset in the file of the next byte.
    std::size_t Offset() const {
        return base_ + pos_;
    }
    bool AtEnd() const {
        return pos_ == data_.size();
    }
    // Bytes left to read: a count read from the data is checked against it before anything
    // is allocated for what it counts.
    std::size_t Remaining() const {
        return data_.size() - pos_;
    }
    // Throws "file: byte N: what" for the block position `at` (as from Offset()).
    [[noreturn]] void Fail(std::size_t at, const std::string& what) const {
        FailAt(BytePlace(file_, at), what);
    }

private:
    void Need(std::size_t n) const {
        if (data_.size() - pos_ < n) Fail(Offset(), "block ends too early (truncated or corrupted)");
    }
    [[noreturn]] void FailHere(std::size_t at, const std::string& what) const {
        Fail(base_ + at, what + " (corrupted)");
    }

    std::span<const unsigned char> data_;
    std::size_t pos_ = 0;
    std::size_t base_;
    const std::string& file_;
};

// CRC-32 (the common polynomial 0xEDB88320) of `data`.
std::uint32_t Crc32(std::span<const unsigned char> data);

}  // namespace tool

#endif
