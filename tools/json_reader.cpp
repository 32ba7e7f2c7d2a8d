#include "json_reader.h"

#include <cmath>
#include <limits>
#include <optional>
#include <nlohmann/json.hpp>
#include <unordered_set>

namespace tool {

const JsonMember* JsonValue::Find(std::string_view key) const {
    for (const JsonMember& member : members) {
        if (member.key == key) return &member;
    }
    return nullptr;
}

JsonMember* JsonValue::Find(std::string_view key) {
    for (JsonMember& member : members) {
        if (member.key == key) return &member;
    }
    return nullptr;
}

const char* JsonValue::Describe() const {
    switch (type) {
        case Type::Null: return "null";
        case Type::Boolean: return "a boolean";
        case Type::Number: return "a number";
        case Type::String: return "a string";
        case Type::Array: return "an array";
        case Type::Object: return "an object";
    }
    return "a value";
}

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// The encoding whose byte order mark begins `text`, when it is not UTF-8; else null.
// UTF-32 little-endian is tested before UTF-16, whose mark begins it.
const char* ForeignEncoding(std::string_view text) {
    using namespace std::string_view_literals;
    if (text.starts_with("\xFF\xFE\0\0"sv)) return "UTF-32 (little-endian)";
    if (text.starts_with("\0\0\xFE\xFF"sv)) return "UTF-32 (big-endian)";
    if (text.starts_with("\xFF\xFE"sv)) return "UTF-16 (little-endian)";
    if (text.starts_with("\xFE\xFF"sv)) return "UTF-16 (big-endian)";
    return nullptr;
}

// Follows the parser through the text: nlohmann's SAX events carry no positions, but they
// arrive in document order, one per token, so the start of each event's token is the first
// character after the previous token that is not white space, a comma or a colon.
class PositionTracker {
public:
    explicit PositionTracker(std::string_view text) : text_(text) {
        // The parser skips a UTF-8 byte order mark.
        if (text_.starts_with(kUtf8Mark)) offset_ = kUtf8Mark.size();
    }

    // Position of the next token, and moves past it.
    SourcePos NextToken() {
        while (offset_ < text_.size()) {
            const char c = text_[offset_];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r' && c != ',' && c != ':') break;
            Step();
        }
        const SourcePos start{line_, column_};
        if (offset_ >= text_.size()) return start;
        const char c = text_[offset_];
        if (c == '"') {
            Step();
            while (offset_ < text_.size() && text_[offset_] != '"') {
                if (text_[offset_] == '\\') Step();
                Step();
            }
            Step();
        } else if (c == '{' || c == '}' || c == '[' || c == ']') {
            Step();
        } else {
            // A number or a literal.
            while (offset_ < text_.size()) {
                const char d = text_[offset_];
                const bool part = (d >= '0' && d <= '9') || (d >= 'a' && d <= 'z') || d == '-' ||
                                  d == '+' || d == '.' || (d >= 'A' && d <= 'Z');
                if (!part) break;
                Step();
            }
        }
        return start;
    }

    // Position of the character at `offset` (counted from the start of the text).
    SourcePos At(std::size_t offset) const {
        PositionTracker scan(text_);
        scan.offset_ = 0;
        while (scan.offset_ < offset && scan.offset_ < text_.size()) scan.Step();
        return SourcePos{scan.line_, scan.column_};
    }

private:
    void Step() {
        if (offset_ >= text_.size()) return;
        const auto c = static_cast<unsigned char>(text_[offset_]);
        ++offset_;
        if (c == '\n') {
            ++line_;
            column_ = 1;
        } else if ((c & 0xC0) != 0x80) {
            // UTF-8 continuation bytes belong to the character before them.
            ++column_;
        }
    }

    std::string_view text_;
    std::size_t offset_ = 0;
    int line_ = 1;
    int column_ = 1;
};

// Builds the tree from the SAX events.
class TreeBuilder {
public:
    using json = nlohmann::json;

    TreeBuilder(std::string_view text, const std::string& file) : tracker_(text), file_(file) {}

    bool null() {
        JsonValue v = Scalar(JsonValue::Type::Null);
        return Add(std::move(v));
    }
    bool boolean(bool b) {
        JsonValue v = Scalar(JsonValue::Type::Boolean);
        v.boolean = b;
        return Add(std::move(v));
    }
    bool number_integer(json::number_integer_t n) {
        JsonValue v = Scalar(JsonValue::Type::Number);
        v.number = static_cast<double>(n);
        v.integral = true;
        v.integer = n;
        return Add(std::move(v));
    }
    bool number_unsigned(json::number_unsigned_t n) {
        JsonValue v = Scalar(JsonValue::Type::Number);
        v.number = static_cast<double>(n);
        if (n <= static_cast<json::number_unsigned_t>(std::numeric_limits<std::int64_t>::max())) {
            v.integral = true;
            v.integer = static_cast<std::int64_t>(n);
        }
        return Add(std::move(v));
    }
    bool number_float(json::number_float_t n, const json::string_t& /*text*/) {
        JsonValue v = Scalar(JsonValue::Type::Number);
        if (!std::isfinite(n)) return Error(v.pos, "number out of range");
        v.number = n;
        return Add(std::move(v));
    }
    bool string(json::string_t& s) {
        JsonValue v = Scalar(JsonValue::Type::String);
        v.text = std::move(s);
        return Add(std::move(v));
    }
    bool binary(json::binary_t& /*b*/) {
        return Error(tracker_.NextToken(), "binary values are not JSON");
    }
    bool start_object(std::size_t /*size*/) {
        return Open(JsonValue::Type::Object);
    }
    bool key(json::string_t& k) {
        Frame& frame = stack_.back();
        const SourcePos pos = tracker_.NextToken();
        if (!frame.keys.insert(k).second) return Error(pos, "duplicate key " + Quoted(k));
        frame.key = std::move(k);
        frame.keyPos = pos;
        return true;
    }
    bool end_object() {
        return Close();
    }
    bool start_array(std::size_t /*size*/) {
        return Open(JsonValue::Type::Array);
    }
    bool end_array() {
        return Close();
    }
    bool parse_error(std::size_t position, const std::string& /*lastToken*/,
                     const nlohmann::detail::exception& ex) {
        if (!failed_) {
            // position counts the characters read, the offending one included.
            syntaxErrorOffset_ = position > 0 ? position - 1 : 0;
            Error(tracker_.At(*syntaxErrorOffset_), CleanParserMessage(ex.what()));
        }
        return false;
    }

    bool Failed() const {
        return failed_;
    }
    // Where the parser found the text malformed, if it did.
    std::optional<std::size_t> SyntaxErrorOffset() const {
        return syntaxErrorOffset_;
    }
    // Position of the character at `offset`.
    SourcePos At(std::size_t offset) const {
        return tracker_.At(offset);
    }
    const std::string& Message() const {
        return message_;
    }
    JsonValue TakeRoot() {
        return std::move(root_);
    }

private:
    struct Frame {
        JsonValue value;
        std::string key;
        SourcePos keyPos;
        std::unordered_set<std::string> keys;
    };

    JsonValue Scalar(JsonValue::Type type) {
        JsonValue v;
        v.type = type;
        v.pos = tracker_.NextToken();
        return v;
    }

    bool Open(JsonValue::Type type) {
        Frame frame;
        frame.value.type = type;
        frame.value.pos = tracker_.NextToken();
        if (static_cast<int>(stack_.size()) >= kMaxJsonDepth) {
            return Error(frame.value.pos, "nesting deeper than " + std::to_string(kMaxJsonDepth) +
                                              " levels");
        }
        stack_.push_back(std::move(frame));
        return true;
    }

    bool Close() {
        tracker_.NextToken();
        JsonValue done = std::move(stack_.back().value);
        stack_.pop_back();
        return Add(std::move(done));
    }

    bool Add(JsonValue v) {
        if (stack_.empty()) {
            root_ = std::move(v);
            return true;
        }
        Frame& frame = stack_.back();
        if (frame.value.type == JsonValue::Type::Array) {
            frame.value.items.push_back(std::move(v));
        } else {
            frame.value.members.push_back(
                JsonMember{std::move(frame.key), frame.keyPos, std::move(v)});
        }
        return true;
    }

    bool Error(SourcePos pos, const std::string& what) {
        failed_ = true;
        message_ = TextPlace(file_, pos) + ": " + what;
        return false;
    }

    // nlohmann's text is "[json.exception.parse_error.101] parse error at line 1, column 2:
    // syntax error while parsing value - ..."; the position is given separately here.
    static std::string CleanParserMessage(const std::string& what) {
        const std::size_t column = what.find("column ");
        if (column != std::string::npos) {
            const std::size_t colon = what.find(": ", column);
            if (colon != std::string::npos) return what.substr(colon + 2);
        }
        const std::size_t bracket = what.find("] ");
        return bracket == std::string::npos ? what : what.substr(bracket + 2);
    }

    PositionTracker tracker_;
    const std::string& file_;
    std::vector<Frame> stack_;
    JsonValue root_;
    bool failed_ = false;
    std::optional<std::size_t> syntaxErrorOffset_;
    std::string message_;
};

}  // namespace

JsonValue ParseJson(std::string_view text, const std::string& file) {
    if (const char* encoding = ForeignEncoding(text)) {
        Fail(file + ": the file is " + encoding + "; save it as UTF-8");
    }
    TreeBuilder builder(text, file);
    const bool ok = nlohmann::json::sax_parse(text.begin(), text.end(), &builder,
                                              nlohmann::json::input_format_t::json,
                                              /*strict=*/true, /*ignore_comments=*/false);
    // The parser takes a NUL byte for the end of the text: it succeeds if the text before it
    // is whole, ignoring the rest, or fails there as if the text ended. Either way the NUL
    // is the fault; a fault before it is reported as it is.
    const std::size_t nul = text.find('\0');
    if (nul != std::string_view::npos &&
        (!builder.Failed() || builder.SyntaxErrorOffset().value_or(0) >= nul)) {
        throw ToolError(TextPlace(file, builder.At(nul)) +
                        ": a NUL byte, which JSON text never holds (not even in a string)");
    }
    if (!ok || builder.Failed()) {
        if (builder.Failed()) throw ToolError(builder.Message());
        throw ToolError(file + ": malformed JSON");
    }
    return builder.TakeRoot();
}

bool MayBeJsonText(std::string_view text) {
    if (ForeignEncoding(text) != nullptr) return true;
    if (text.starts_with(kUtf8Mark)) text.remove_prefix(kUtf8Mark.size());
    const std::size_t first = text.find_first_not_of(" \t\n\r");
    if (first == std::string_view::npos) return true;
    const char c = text[first];
    return c == '{' || c == '[' || c == '"' || c == '-' || (c >= '0' && c <= '9') || c == 't' ||
           c == 'f' || c == 'n';
}

}  // namespace tool
