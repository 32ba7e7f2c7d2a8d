// JSON text to a tree whose every value and key knows its line and column.
#ifndef CORVIEL_HOST_JSON_READER_H
#define CORVIEL_HOST_JSON_READER_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics.h"

namespace tool {

struct JsonMember;

// One JSON value with the position of its first character.
struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };

    Type type = Type::Null;
    SourcePos pos;
    bool boolean = false;
    double number = 0.0;
    // Whether the number was written as an integer that fits `integer`.
    bool integral = false;
    std::int64_t integer = 0;
    std::string text;
    std::vector<JsonValue> items;     // arrays
    std::vector<JsonMember> members;  // objects, in the order written; keys are unique

    // The member named `key`, or null.
    const JsonMember* Find(std::string_view key) const;
    JsonMember* Find(std::string_view key);
    // "a number", "an object", ... for messages.
    const char* Describe() const;
};

struct JsonMember {
    std::string key;
    SourcePos keyPos;
    JsonValue value;
};

// Deepest nesting of arrays and objects accepted.
inline constexpr int kMaxJsonDepth = 64;

// Parses `text` (the whole of file `file`, for messages). Malformed JSON (a NUL byte
// included), a duplicate key, a number beyond the range of a double, or nesting deeper than
// kMaxJsonDepth throws ToolError "file:line:column: what". Text that starts with the byte
// order mark of UTF-16 or UTF-32 throws ToolError "file: the file is UTF-16 (little-endian);
// save it as UTF-8".
JsonValue ParseJson(std::string_view text, const std::string& file);

// Whether `text` may be meant as JSON: it is empty or white space, or its first character
// (after a UTF-8 byte order mark and white space) can begin a JSON value, or it starts with
// the byte order mark of another Unicode encoding (which ParseJson names).
bool MayBeJsonText(std::string_view text);

}  // namespace tool

#endif
