/*
 * Builds the place strings that prefix every message and throws the program's errors. TextPlace
 * and BytePlace format a place. FilePlace stores a place compactly and calls them only when In
 * asks for text. FailAt and Fail throw ToolError, which RunHost reports with exit 1.
 */
#include "diagnostics.h"

#include <cstdio>
#include <cstring>

namespace tool {

std::string TextPlace(const std::string& file, SourcePos pos) {
    return file + ":" + std::to_string(pos.line) + ":" + std::to_string(pos.column);
}

std::string BytePlace(const std::string& file, std::size_t offset) {
    return file + ": byte " + std::to_string(offset);
}

FilePlace FilePlace::InText(SourcePos pos) {
    FilePlace p;
    p.kind_ = Kind::Text;
    // The line shares the 64-bit field used for byte offsets and is narrowed back to int in In.
    p.lineOrOffset_ = static_cast<std::uint64_t>(pos.line);
    p.column_ = static_cast<std::uint32_t>(pos.column);
    return p;
}

FilePlace FilePlace::AtByte(std::size_t offset) {
    FilePlace p;
    p.kind_ = Kind::Byte;
    p.lineOrOffset_ = offset;
    return p;
}

std::string FilePlace::In(const std::string& file) const {
    switch (kind_) {
        case Kind::Text:
            return TextPlace(file, SourcePos{static_cast<int>(lineOrOffset_), static_cast<int>(column_)});
        case Kind::Byte: return BytePlace(file, static_cast<std::size_t>(lineOrOffset_));
        case Kind::File: break;
    }
    // Kind::File, the default, yields the file name alone.
    return file;
}

void FailAt(const std::string& place, const std::string& what) {
    throw ToolError(place + ": " + what);
}

void Fail(const std::string& what) {
    throw ToolError(what);
}

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string Quoted(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Quote and backslash get a backslash, control bytes become \xNN, and bytes from 0x80 up
        // pass through unchanged. So a"b followed by a newline becomes "a\"b\x0A".
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20 || u == 0x7F) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02X", u);
            out += buffer;
        } else {
            out += c;
        }
    }
    out += '"';
    return out;
}

}  // namespace tool
