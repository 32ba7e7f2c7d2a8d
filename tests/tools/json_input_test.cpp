// JSON scenes at the edges: many children numbered by the reader, files that are not UTF-8
// or hold a NUL byte, and the memory a scene of many channels takes.
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdlib>
#include <iostream>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "cli.h"
#include "program_runner.h"
#include "scene_json.h"

namespace hosttest {
namespace {

// An unnumbered child takes the lowest index still free under its link kind. With this many
// children, a search for it that starts again from 0 for each child would take many minutes.
TEST(JsonInput, ManyUnnumberedChildrenTakeTheLowestFreeIndices) {
    constexpr int kUnnumbered = 200000;
    std::string text = R"({"channels": [
  {"name": "m", "kind": "matrix"},
  {"name": "v", "kind": "vector"},
  {"name": "op", "kind": "operator", "children": [
    {"channel": "m", "index": 0}, {"channel": "m", "index": 2}, {"channel": "m", "index": 5},
    "v")";
    for (int i = 0; i < kUnnumbered; ++i) text += ", \"m\"";
    text += ", \"v\"]}]}";

    const tool::SceneDescription scene = tool::ReadSceneJson(text, "children.json");
    ASSERT_EQ(scene.channels.size(), 3u);
    const std::vector<tool::LinkDescription>& children = scene.channels[2].children;
    ASSERT_EQ(children.size(), static_cast<std::size_t>(4 + kUnnumbered + 1));
    // The numbered ones keep their indices; the vector kind counts on its own.
    EXPECT_EQ(children[0].index, 0);
    EXPECT_EQ(children[1].index, 2);
    EXPECT_EQ(children[2].index, 5);
    EXPECT_EQ(children[3].index, 0);
    EXPECT_EQ(children[3].kind, tool::LinkKind::Vector);
    // The unnumbered matrices fill the gaps first: 1, 3, 4, 6, 7, ...
    const int expected[] = {1, 3, 4, 6, 7, 8};
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(children[4 + i].index, expected[i]) << "unnumbered child " << i;
    }
    EXPECT_EQ(children[4 + kUnnumbered - 1].index, kUnnumbered + 2);
    EXPECT_EQ(children.back().index, 1);
    EXPECT_EQ(children.back().kind, tool::LinkKind::Vector);
}

// `ascii` in UTF-16 or UTF-32 of the given byte order, after that encoding's byte order mark.
std::string Encoded(const std::string& ascii, int width, bool bigEndian) {
    std::string out;
    auto put = [&](unsigned code) {
        for (int i = 0; i < width; ++i) {
            const int shift = 8 * (bigEndian ? width - 1 - i : i);
            out += static_cast<char>((code >> shift) & 0xFF);
        }
    };
    put(0xFEFF);
    for (const char c : ascii) put(static_cast<unsigned char>(c));
    return out;
}

std::string WithNul(const std::string& before, const std::string& after) {
    return before + std::string(1, '\0') + after;
}

const std::string kScene = "{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"matrix\"}\n]}";

struct TextCase {
    const char* name;
    std::string text;
    int status;
    const char* message;  // a regular expression searched for in standard error
};

void PrintTo(const TextCase& c, std::ostream* os) {
    *os << c.name << ", " << c.text.size() << " bytes, exit status " << c.status;
}

const TextCase kTextCases[] = {
    // Other encodings are named, with the file, rather than taken for a damaged binary file.
    {"Utf16LittleEndian", Encoded(kScene, 2, false), 1,
     R"(^corviel-host: \S*scene\.json: the file is UTF-16 \(little-endian\); save it as UTF-8\n$)"},
    {"Utf16BigEndian", Encoded(kScene, 2, true), 1,
     R"(scene\.json: the file is UTF-16 \(big-endian\); save it as UTF-8)"},
    {"Utf32LittleEndian", Encoded(kScene, 4, false), 1,
     R"(scene\.json: the file is UTF-32 \(little-endian\); save it as UTF-8)"},
    {"Utf32BigEndian", Encoded(kScene, 4, true), 1,
     R"(scene\.json: the file is UTF-32 \(big-endian\); save it as UTF-8)"},
    // A NUL byte is a JSON fault at its place, wherever it is.
    {"NulInString", WithNul("{\"channels\": [\n  {\"name\": \"a", "b\", \"kind\": \"matrix\"}\n]}"),
     1, R"(scene\.json:2:14: a NUL byte)"},
    {"NulBetweenTokens", WithNul("{\"channels\": [\n  {\"name\": \"a\",", " \"kind\": \"matrix\"}\n]}"),
     1, R"(scene\.json:2:16: a NUL byte)"},
    // The text before it is a whole scene: what follows is not ignored.
    {"NulAfterTheScene", WithNul(kScene, "{}"), 1, R"(scene\.json:3:3: a NUL byte)"},
    // A fault before the NUL is reported first.
    {"FaultBeforeTheNul", WithNul("{\"channels\": [\n  {\"name\": \"a\",, ", "}]}"), 1,
     R"(scene\.json:2:16: syntax error)"},
    // A UTF-8 byte order mark is allowed.
    {"Utf8ByteOrderMark", "\xEF\xBB\xBF" + kScene, 0, R"(^$)"},
};

class TextEncodingTest : public testing::TestWithParam<TextCase> {};

TEST_P(TextEncodingTest, IsReportedAsJson) {
    const TextCase& c = GetParam();
    TempDir dir;
    WriteText(dir.Path("scene.json"), c.text);
    const RunResult r = RunHost({dir.Path("scene.json").string(), "-q"});
    EXPECT_EQ(r.status, c.status) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.message))) << r.err;
    EXPECT_EQ(r.err.find("bad magic"), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(Cases, TextEncodingTest, testing::ValuesIn(kTextCases),
                         [](const auto& c) { return std::string(c.param.name); });

// Runs the program on `scene` in this process (a death test's child) with at most `bytes`
// of address space, and exits with its status.
[[noreturn]] void RunUnderAddressLimit(const std::string& scene, rlim_t bytes) {
    const rlimit limit{bytes, bytes};
    ::setrlimit(RLIMIT_AS, &limit);
    std::vector<std::string> args{"corviel-host", scene, "-n", "1", "-q", "--module-dir",
                                  CORVIEL_MODULE_DIR};
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream out;
    std::_Exit(tool::RunHost(static_cast<int>(argv.size()), argv.data(), out, std::cerr));
}

// Each channel costs what its kind needs: a scene of 200,000 channels without values, read
// and built, fits in 1 GiB of address space (at about 9 KB a channel it would take 1.8 GB).
TEST(JsonInput, ManyChannelsFitAModestAddressSpace) {
    if (kSanitized) GTEST_SKIP() << "a sanitizer maps far more address space than the limit";
    constexpr int kChannels = 200000;
    constexpr rlim_t kAddressSpace = rlim_t{1} << 30;
    TempDir dir;
    std::string text = "{\"channels\": [\n";
    for (int i = 0; i < kChannels; ++i) {
        text += (i == 0 ? "" : ",\n");
        text += "{\"name\": \"c" + std::to_string(i) + "\", \"kind\": \"matrix\"}";
    }
    text += "]}\n";
    const std::string path = dir.Path("channels.json").string();
    WriteText(path, text);
    text = {};

    EXPECT_EXIT(RunUnderAddressLimit(path, kAddressSpace), testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace hosttest
