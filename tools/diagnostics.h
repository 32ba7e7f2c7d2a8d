// Errors the program reports: every one names the file and the place in it.
#ifndef CORVIEL_HOST_DIAGNOSTICS_H
#define CORVIEL_HOST_DIAGNOSTICS_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tool {

// Line and column (both from 1; columns count characters, not bytes) in a text file.
struct SourcePos {
    int line = 0;
    int column = 0;
};

// An input, module or output problem: the message is complete ("file:line:column: what").
class ToolError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A bad command line (reported with a pointer to --help).
class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A place in a scene's file, held in 16 bytes however long the file's name, for records kept
// by the million: a line and column of a JSON scene, or a byte offset in a scene file. Its
// text is made, with the file's name, only for a message.
class FilePlace {
public:
    FilePlace() = default;  // the file as a whole
    static FilePlace InText(SourcePos pos);
    static FilePlace AtByte(std::size_t offset);
    // "file:line:column", "file: byte N", or the file alone.
    std::string In(const std::string& file) const;

private:
    enum class Kind : std::uint8_t { File, Text, Byte };
    Kind kind_ = Kind::File;
    std::uint32_t column_ = 0;
    std::uint64_t lineOrOffset_ = 0;
};

// "file:line:column"
std::string TextPlace(const std::string& file, SourcePos pos);
// "file: byte N"
std::string BytePlace(const std::string& file, std::size_t offset);

// Throws ToolError("place: what").
[[noreturn]] void FailAt(const std::string& place, const std::string& what);
// Throws ToolError(what).
[[noreturn]] void Fail(const std::string& what);

// The system's text for an errno value.
std::string ErrnoText(int error);
// `text` in double quotes, control characters escaped, for messages.
std::string Quoted(std::string_view text);

}  // namespace tool

#endif
