// Hand-made hostile scene files: what the module reads from an operator's section is what
// the program evaluates by, a count that outruns its block is refused before anything is
// allocated for it, and a channel name that is not UTF-8 never reaches the outputs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <nlohmann/json.hpp>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "program_runner.h"
#include "scene_file_patch.h"

namespace hosttest {
namespace {

using nlohmann::json;

constexpr std::size_t kHeaderPayloadSize = 8;  // offset of the file header's payload size

// Saves the JSON `scene` as a binary scene file and returns its bytes.
std::vector<unsigned char> Saved(const TempDir& dir, const std::string& scene) {
    WriteText(dir.Path("source.json"), scene);
    const RunResult r =
        RunHost({dir.Path("source.json").string(), "-q", "--save", dir.Path("saved.kelf").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    return ReadBytes(dir.Path("saved.kelf"));
}

std::uint32_t Le32(const std::vector<unsigned char>& file, std::size_t offset) {
    return static_cast<std::uint32_t>(file[offset] | (file[offset + 1] << 8) |
                                      (file[offset + 2] << 16)) |
           (static_cast<std::uint32_t>(file[offset + 3]) << 24);
}

// Offset of the first occurrence of `bytes` in `file` at or after `from`.
std::size_t Find(const std::vector<unsigned char>& file, const std::string& bytes,
                 std::size_t from = 0) {
    const auto it = std::search(file.begin() + static_cast<long>(from), file.end(), bytes.begin(),
                                bytes.end());
    if (it == file.end()) throw std::runtime_error("not in the file: " + bytes);
    return static_cast<std::size_t>(it - file.begin());
}

// Inserts `data` at `at`, inside the top-level block `enclosing` (and a nested block whose
// header is at `nested`, when given), growing their sizes and the file's payload size.
void Insert(std::vector<unsigned char>& file, const FileBlock& enclosing, std::size_t at,
            const std::vector<unsigned char>& data, std::size_t nested = 0) {
    const auto grow = [&](std::size_t sizeAt) {
        PutLe32(file, sizeAt, static_cast<unsigned>(Le32(file, sizeAt) + data.size()));
    };
    grow(kHeaderPayloadSize);
    grow(enclosing.offset + 4);
    if (nested != 0) grow(nested + 4);
    file.insert(file.begin() + static_cast<long>(at), data.begin(), data.end());
}

std::vector<unsigned char> Block(const std::string& tag, const std::vector<unsigned char>& data) {
    std::vector<unsigned char> block(tag.begin(), tag.end());
    block.resize(8);
    PutLe32(block, 4, static_cast<unsigned>(data.size()));
    block.insert(block.end(), data.begin(), data.end());
    return block;
}

// ---- An operator section with two MAOT blocks ----

// The operator reads the device's view, which comes from a channel written after it: it must
// still be evaluated after that channel, or it reads the view of the pass before.
const char kViewFromChannel[] = R"({"passes": 3, "channels": [
  {"name": "d", "kind": "device", "view": {"from": "cam"}},
  {"name": "v", "kind": "operator", "op": "OpDeviceView"},
  {"name": "cam", "kind": "matrix",
   "value": {"translation": [0, 0, {"ramp": {"from": 10, "step": 1}}]}}]})";

TEST(HostileBinary, OperatorCodeIsTheOneTheModuleReads) {
    TempDir dir;
    std::vector<unsigned char> file = Saved(dir, kViewFromChannel);
    // [MAOT 7, BASE, MAOT 5]: the module reads its code after its base data, so 5 counts.
    const FileBlock section = FindBlock(file, "CHAN", 1);
    ASSERT_EQ(Le32(file, Find(file, "MAOT", section.offset) + 8), 5u);
    Insert(file, section, section.offset + 8, Block("MAOT", {7, 0, 0, 0}));
    FixChecksums(file);
    WriteBytes(dir.Path("scene.kelf"), file);

    const RunResult source = RunHost({dir.Path("source.json").string(), "--json"});
    const RunResult loaded = RunHost({dir.Path("scene.kelf").string(), "--json", "--roundtrip"});
    ASSERT_EQ(source.status, 0) << source.err;
    ASSERT_EQ(loaded.status, 0) << loaded.err;
    const json expected = json::parse(source.out);
    const json doc = json::parse(loaded.out);

    EXPECT_EQ(doc.at("operators").at(0).at("code"), 5);
    EXPECT_EQ(doc.at("operators").at(0).at("op"), "OpDeviceView");
    // Evaluated after the view's channel: the view of its own pass.
    EXPECT_EQ(doc.at("passes").dump(), expected.at("passes").dump());
    EXPECT_TRUE(doc.at("roundtrip").at("identical").get<bool>()) << loaded.out;
}

// ---- A count that outruns its block ----

TEST(HostileBinary, TableCountBeyondTheBlockIsRefusedBeforeAllocating) {
    // An animated table that claims 2^20 matrices, as many as its channel holds, in a
    // HOST block with room for one: 2^20 matrix functions would take some 670 MB.
    constexpr std::uint32_t kClaimed = 1u << 20;
    TempDir dir;
    std::vector<unsigned char> file = Saved(dir, R"({"channels": [{"name": "t",
        "kind": "indexed-matrix", "matrices": [{"translation": [{"ramp": {"step": 1}}, 0, 0]}]}]})");
    const FileBlock section = FindBlock(file, "CHAN");
    const std::size_t table = Find(file, "CIDX", section.offset);
    ASSERT_EQ(Le32(file, table + 4), 64u);
    Insert(file, section, table + 8 + 64, std::vector<unsigned char>((kClaimed - 1) * 64), table);

    const FileBlock host = FindBlock(file, "HOST");
    // version, channel count, name "t" (length and byte), animated flag, then the count
    const std::size_t countAt = host.offset + 8 + 4 + 4 + 4 + 1 + 1;
    ASSERT_EQ(Le32(file, countAt), 1u);
    PutLe32(file, countAt, kClaimed);
    FixChecksums(file);
    WriteBytes(dir.Path("scene.kelf"), file);

    RunLimits limits;
    // The scene's own table, the file image and the program take well under this.
    if (!kSanitized) limits.maxAddressSpaceBytes = std::size_t{512} << 20;
    const RunResult r = RunHost({dir.Path("scene.kelf").string()}, limits);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(std::regex_search(
        r.err, std::regex("scene\\.kelf: byte " + std::to_string(countAt) +
                          ": animated table of 1048576 matrices, but the block ends before them")))
        << r.err;
    EXPECT_TRUE(r.out.empty());
}

// ---- Channel names that are not UTF-8 ----

struct BadName {
    const char* name;
    std::string bytes;  // replaces the 8-byte name "abcdefgh"
    std::size_t badAt;  // the first byte of the ill-formed sequence in it
};

const BadName kBadNames[] = {
    {"OverlongSlash", std::string("\xC0\xAF" "abcdef"), 0},
    {"OverlongThreeBytes", std::string("ab\xE0\x80\xAF" "cde"), 2},
    {"OverlongFourBytes", std::string("abcd\xF0\x8F\xBF\xBF"), 4},
    {"Surrogate", std::string("a\xED\xA0\x80" "bcde"), 1},
    {"BeyondU10FFFF", std::string("\xF4\x90\x80\x80" "abcd"), 0},
    {"TruncatedAtTheEnd", std::string("abcdef\xE2\x82"), 6},
    {"TruncatedBeforeAscii", std::string("ab\xE2\x82" "cdef"), 2},
    {"StrayContinuation", std::string("abc\x80" "defg"), 3},
    {"ByteFF", std::string("abcdefg\xFF"), 7},
};

void PrintTo(const BadName& c, std::ostream* out) {
    *out << c.name;
}

class BadNameTest : public testing::TestWithParam<BadName> {};

TEST_P(BadNameTest, RefusedWithItsOffset) {
    const BadName& c = GetParam();
    ASSERT_EQ(c.bytes.size(), 8u);
    TempDir dir;
    std::vector<unsigned char> file = Saved(
        dir, R"({"channels": [{"name": "m", "kind": "matrix"}, {"name": "abcdefgh", "kind": "matrix"}]})");
    const std::size_t name = Find(file, "abcdefgh", FindBlock(file, "HOST").offset);
    std::copy(c.bytes.begin(), c.bytes.end(), file.begin() + static_cast<long>(name));
    FixChecksums(file);
    WriteBytes(dir.Path("scene.kelf"), file);

    const RunResult r = RunHost({dir.Path("scene.kelf").string(), "--json", "--svg",
                                 dir.Path("out.svg").string(), "--draw", "m"});
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(std::regex_search(r.err, std::regex("scene\\.kelf: byte " +
                                                    std::to_string(name + c.badAt) +
                                                    ": a channel name must be valid UTF-8")))
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_FALSE(std::filesystem::exists(dir.Path("out.svg")));
}

INSTANTIATE_TEST_SUITE_P(IllFormed, BadNameTest, testing::ValuesIn(kBadNames),
                         [](const testing::TestParamInfo<BadName>& param) {
                             return std::string(param.param.name);
                         });

TEST(HostileBinary, NamesInUtf8OfEveryLengthLoad) {
    // Two-, three- and four-byte characters at the edges of their ranges.
    const std::string name = "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80"
                             "\xF4\x8F\xBF\xBF";
    TempDir dir;
    std::vector<unsigned char> file = Saved(
        dir, R"({"channels": [{"name": "abcdefghijklmnopqrstu", "kind": "operator"}]})");
    ASSERT_EQ(name.size(), 21u);
    const std::size_t at = Find(file, "abcdefghijklmnopqrstu", FindBlock(file, "HOST").offset);
    std::copy(name.begin(), name.end(), file.begin() + static_cast<long>(at));
    FixChecksums(file);
    WriteBytes(dir.Path("scene.kelf"), file);

    const RunResult r = RunHost({dir.Path("scene.kelf").string(), "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(json::parse(r.out).at("operators").at(0).at("name"), name) << r.out;
}

}  // namespace
}  // namespace hosttest
