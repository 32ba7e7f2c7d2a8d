// Every kind of bad input: a clear message naming the file and the place, a non-zero exit
// status, no crash, and no output file written or left half-written.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "mx/mx.h"
#include "program_runner.h"
#include "scene_file_patch.h"

namespace hosttest {
namespace {

namespace fs = std::filesystem;

// Writes the case's inputs into the directory and returns the program's arguments.
using Setup = std::function<std::vector<std::string>(const TempDir&)>;

struct BadInput {
    const char* name;
    Setup setup;
    int status;
    const char* message;  // a regular expression searched for in standard error
    RunLimits limits{};
};

// Google Test finds this overload by argument lookup and uses it to describe the parameter in
// failure output, so a failing case reads as, say, "MissingScene, exit status 1" rather than a
// dump of the struct's bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name << ", exit status " << c.status;
}

// The lambda captures the text by value, so each table row owns its scene after the temporary
// argument is gone. The program then gets the scene's path as its only argument.
Setup Json(std::string text) {
    return [text](const TempDir& dir) {
        WriteText(dir.Path("scene.json"), text);
        return std::vector<std::string>{dir.Path("scene.json").string()};
    };
}

// Saves `scene` (JSON) as a binary file, lets `patch` damage it, and loads that.
Setup Binary(std::string scene, std::function<void(std::vector<unsigned char>&)> patch) {
    return [scene, patch](const TempDir& dir) {
        WriteText(dir.Path("source.json"), scene);
        // The damaged file comes from the program's own --save output, so the patches below work
        // on real block layouts. EXPECT rather than ASSERT is used here because ASSERT only works
        // in functions returning void, and this lambda returns the argument list.
        const RunResult saved =
            RunHost({dir.Path("source.json").string(), "-q", "--save", dir.Path("scene.kelf").string()});
        EXPECT_EQ(saved.status, 0) << saved.err;
        std::vector<unsigned char> bytes = ReadBytes(dir.Path("scene.kelf"));
        // The patch edits the bytes in memory; the file is rewritten whole afterwards.
        patch(bytes);
        WriteBytes(dir.Path("scene.kelf"), bytes);
        // The JSON source is removed, so the directory holds only the damaged binary when the test
        // takes its listing of the directory before the run.
        fs::remove(dir.Path("source.json"));
        return std::vector<std::string>{dir.Path("scene.kelf").string()};
    };
}

// The base setup runs first, so its scene path stays the first argument and the extra arguments
// follow it. For example, {"--module-dir", "@nowhere"} becomes "--module-dir" followed by "<case
// dir>/nowhere".
Setup WithArgs(Setup base, std::vector<std::string> more) {
    return [base, more](const TempDir& dir) {
        std::vector<std::string> args = base(dir);
        for (const std::string& m : more) {
            // "@name" stands for a path in the case's directory.
            args.push_back(m.starts_with("@") ? dir.Path(m.substr(1)).string() : m);
        }
        return args;
    };
}

// Makes the directory `name` in the case's directory first.
Setup WithDirectory(std::string name, Setup base) {
    // The directory exists before the listing taken ahead of the run, so the comparison also
    // checks that the program neither removed nor replaced it.
    return [name, base](const TempDir& dir) {
        fs::create_directory(dir.Path(name));
        return base(dir);
    };
}

// A minimal valid scene. The module, output and command-line cases build on it, so only the added
// argument or environment is wrong.
const char kGood[] = R"({"channels": [{"name": "m", "kind": "matrix"}]})";
// Draws the last of its passes.
const char kDrawsPass2[] = "{\"passes\": 3, \"channels\": [{\"name\": \"m\", \"kind\": \"matrix\"}],\n \"draw\": {\"pass\": 2}}";
// a -> b -> c, so that a patched link can close a cycle.
const char kChain[] = R"({"channels": [
  {"name": "a", "kind": "operator", "children": ["b"]},
  {"name": "b", "kind": "operator", "children": ["c"]},
  {"name": "c", "kind": "matrix"}]})";

// A scene of the one channel "m" that draws it `n` times, on line 2; 19 is the most it may.
std::string DrawingM(int n) {
    std::string objects;
    // Entries are joined with ", ", so n = 3 gives "m", "m", "m" and n = 0 gives an empty list.
    for (int i = 0; i < n; ++i) objects += i == 0 ? "\"m\"" : ", \"m\"";
    return "{\"channels\": [{\"name\": \"m\", \"kind\": \"matrix\"}],\n \"draw\": {\"objects\": [" +
           objects + "]}}";
}

std::vector<std::string> DrawOptions(int n) {
    std::vector<std::string> args;
    // Each repetition adds the pair "--draw", "m". Twenty pairs give one more drawn object than
    // the 19 the TooManyDrawOptions message allows.
    for (int i = 0; i < n; ++i) args.insert(args.end(), {"--draw", "m"});
    return args;
}

// Each row becomes one instance of the parameterised test below. Exit status 1 marks bad files,
// modules and outputs; status 2 marks command-line mistakes.
const BadInput kCases[] = {
    // ---- Files that cannot be read ----
    {"MissingScene",
     [](const TempDir& dir) { return std::vector<std::string>{dir.Path("missing.json").string()}; },
     1, R"(cannot read .*missing\.json: No such file or directory)"},
    {"SceneIsADirectory",
     [](const TempDir& dir) {
         // The scene path names a directory that exists, so reading fails with the system's "Is a
         // directory" error rather than a missing-file error.
         fs::create_directory(dir.Path("sub"));
         return std::vector<std::string>{dir.Path("sub").string()};
     },
     1, R"(cannot read .*sub: Is a directory)"},

    // ---- Malformed JSON ----
    {"MalformedJson", Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"vector\",}\n]}"), 1,
     R"(scene\.json:2:34: syntax error while parsing object key)"},
    {"TruncatedJson", Json("{\"channels\": [\n  {\"name\": \"a\""), 1,
     R"(scene\.json:2:15: syntax error .*unexpected end of input)"},
    {"EmptyJson", Json(""), 1, R"(scene\.json:1:1: syntax error)"},
    {"DuplicateKey", Json("{\"channels\": [],\n \"channels\": []}"), 1,
     R"(scene\.json:2:2: duplicate key "channels")"},
    {"TooDeep", Json(std::string(100, '[') + std::string(100, ']')), 1,
     R"(scene\.json:1:65: nesting deeper than 64 levels)"},

    // ---- Unknown kinds, operations and keys ----
    {"UnknownChannelKind", Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"vektor\"}\n]}"), 1,
     R"(scene\.json:2:25: unknown channel kind "vektor")"},
    {"UnknownOperationName",
     Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"operator\", \"op\": \"OpLookat\"}\n]}"), 1,
     R"(scene\.json:2:43: unknown operation "OpLookat")"},
    {"OperationCodeNotAnInteger",
     Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"operator\", \"op\": 7.5}\n]}"), 1,
     R"(scene\.json:2:43: "op" must be an integer)"},
    {"UnknownKey", Json("{\"channels\": [\n  {\"name\": \"v\", \"kind\": \"vector\", \"children\": []}\n]}"),
     1, R"(scene\.json:2:35: unknown key "children" in channel "v" \(vector\))"},
    {"UnknownValueFunction",
     Json("{\"channels\": [\n  {\"name\": \"s\", \"kind\": \"scalar\", \"value\": {\"spiral\": {}}}\n]}"), 1,
     R"(scene\.json:2:45: unknown value function "spiral")"},
    {"ValueBeyondFloat",
     Json("{\"channels\": [\n  {\"name\": \"s\", \"kind\": \"scalar\", \"value\": 1e39}\n]}"), 1,
     R"(scene\.json:2:44: "value": 1e\+39 is beyond the range of a 32-bit float)"},

    // ---- Names ----
    {"MissingChannelName", Json("{\"channels\": [\n  {\"kind\": \"vector\"}\n]}"), 1,
     R"(scene\.json:2:3: a channel needs a "name")"},
    {"DuplicateChannelName",
     Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"vector\"},\n  {\"name\": \"a\", \"kind\": \"scalar\"}\n]}"),
     1, R"(scene\.json:3:12: duplicate channel name "a" \(first used at line 2, column 12\))"},
    {"SecondDeviceChannel",
     Json("{\"channels\": [\n  {\"name\": \"d\", \"kind\": \"device\"},\n  {\"name\": \"e\", \"kind\": \"device\"}\n]}"),
     1, R"(scene\.json:3:12: a scene has at most one device channel)"},

    // ---- Links ----
    {"LinkToMissingChannel",
     Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [\"b\"]}\n]}"), 1,
     R"(scene\.json:2:50: no channel named "b" \(a child of "a"\))"},
    {"DeviceSourceMissing",
     Json("{\"channels\": [\n  {\"name\": \"d\", \"kind\": \"device\", \"view\": {\"from\": \"cam\"}}\n]}"), 1,
     R"(scene\.json:2:43: no channel named "cam")"},
    {"DeviceSourceNotAMatrix",
     Json("{\"channels\": [\n  {\"name\": \"d\", \"kind\": \"device\", \"view\": {\"from\": \"v\"}},\n  {\"name\": \"v\", \"kind\": \"vector\"}\n]}"),
     1, R"(scene\.json:2:43: "v" is a vector channel; the device's view needs a matrix channel)"},
    {"LinkKindDoesNotFit",
     Json("{\"channels\": [\n  {\"name\": \"m\", \"kind\": \"matrix\"},\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [{\"channel\": \"m\", \"link\": \"vector\"}]}\n]}"),
     1, R"(scene\.json:3:62: link kind "vector" does not fit "m", a matrix channel)"},
    {"UnknownLinkKind",
     Json("{\"channels\": [\n  {\"name\": \"m\", \"kind\": \"matrix\"},\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [{\"channel\": \"m\", \"link\": \"vec\"}]}\n]}"),
     1, R"(scene\.json:3:75: unknown link kind "vec")"},
    {"LinkIndexTaken",
     Json("{\"channels\": [\n  {\"name\": \"m\", \"kind\": \"matrix\"},\n  {\"name\": \"n\", \"kind\": \"matrix\"},\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [\"m\", {\"channel\": \"n\", \"index\": 0}]}\n]}"),
     1, R"(scene\.json:4:67: index 0 under link kind "matrix" of "a" is already taken)"},
    {"IndexOnALinkByPosition",
     Json("{\"channels\": [\n  {\"name\": \"m\", \"kind\": \"matrix\"},\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [{\"channel\": \"m\", \"link\": \"position\", \"index\": 0}]}\n]}"),
     1, R"(scene\.json:3:96: a child linked by position has no "index")"},
    {"IndexOnADeviceChild",  // linked by position without saying so
     Json("{\"channels\": [\n  {\"name\": \"d\", \"kind\": \"device\"},\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [{\"channel\": \"d\", \"index\": 0}]}\n]}"),
     1, R"(scene\.json:3:76: a child linked by position has no "index")"},

    // ---- Drawing ----
    {"TooManyDrawnObjects", Json(DrawingM(20)), 1,
     R"(scene\.json:2:118: too many drawn objects \(at most 19 in a scene of 1 channel\))"},
    {"DrawnPassBeyondPasses",
     Json("{\"passes\": 2, \"channels\": [{\"name\": \"m\", \"kind\": \"matrix\"}],\n \"draw\": {\"pass\": 2}}"),
     1, R"(scene\.json:2:19: the pass to draw \(2\) is beyond the last pass \(1\))"},

    // ---- Cycles ----
    {"Cycle",
     Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [\"b\"]},\n  {\"name\": \"b\", \"kind\": \"operator\", \"children\": [\"a\"]}\n]}"),
     1, R"(scene\.json:3:50: cycle in the channel graph: "a" -> "b" -> "a")"},
    {"ChildOfItself",
     Json("{\"channels\": [\n  {\"name\": \"a\", \"kind\": \"operator\", \"children\": [\"a\"]}\n]}"), 1,
     R"(scene\.json:2:50: cycle in the channel graph: "a" -> "a")"},
    {"CycleThroughTheDevice",
     Json("{\"channels\": [\n  {\"name\": \"d\", \"kind\": \"device\", \"view\": {\"from\": \"v\"}},\n  {\"name\": \"v\", \"kind\": \"operator\", \"op\": \"OpDeviceView\"}\n]}"),
     1, R"(scene\.json:2:43: cycle in the channel graph: "v" -> "the device's view" -> "v")"},

    // ---- Damaged binary scenes ----
    {"TruncatedBinary", Binary(kChain, [](auto& b) { b.resize(b.size() - 5); }), 1,
     R"(scene\.kelf: byte 8: payload size does not match the file size \(truncated)"},
    {"BinaryCutInHeader", Binary(kChain, [](auto& b) { b.resize(6); }), 1,
     R"(scene\.kelf: byte 6: file shorter than its header)"},
    {"BinaryBadMagic", Binary(kChain, [](auto& b) { b[0] = 'X'; }), 1,
     R"(scene\.kelf: byte 0: not a scene file \(bad magic\))"},
    {"BinaryBlockSizeCorrupted",
     Binary(kChain, [](auto& b) { PutLe32(b, FindBlock(b, "LINK").offset + 4, 0x7FFFFFFF); }), 1,
     R"(scene\.kelf: byte \d+: block 'LINK' of 2147483647 bytes exceeds its enclosing range)"},
    {"BinaryDataCorrupted",
     Binary(kChain, [](auto& b) { b[FindBlock(b, "CHAN", 1).offset + 40] ^= 0x10; }), 1,
     R"(scene\.kelf: byte \d+: block 'CHAN' \(bytes \d+ to \d+\) does not match its checksum \(corrupted\))"},
    {"BinaryUnknownChannelType",
     Binary(kChain,
            [](auto& b) {
                b[FindBlock(b, "CHAN", 2).offset + 16] ^= 0xFF;  // the base block's type GUID
                // Checksums are recomputed after the edit, so the loader gets past its checksum
                // check and reaches the channel-type check; otherwise the case would report the
                // BinaryDataCorrupted message instead.
                FixChecksums(b);
            }),
     1, R"(scene\.kelf: byte \d+: channel section 2 is of an unknown channel type)"},
    {"BinaryCycle",
     Binary(kChain,
            [](auto& b) {
                PutLe32(b, FindBlock(b, "LINK", 1).offset + 8 + 4, 0);  // b's child: a
                FixChecksums(b);
            }),
     1, R"(scene\.kelf: byte \d+: cycle in the channel graph: "a" -> "b" -> "a")"},
    {"BinaryLinkKindDoesNotFit",
     Binary(kChain,
            [](auto& b) {
                b[FindBlock(b, "LINK").offset + 8 + 8] ^= 0x01;  // another link GUID
                // This resealing lets the changed link reach the engine, which must then refuse
                // it; an unsealed edit would stop at the checksum.
                FixChecksums(b);
            }),
     1, R"(scene\.kelf: byte \d+: the engine refused the link of channel 1 to channel 0)"},
    {"BinaryLinkToMissingChannel",
     Binary(kChain,
            [](auto& b) {
                // kChain has three channels, so index 9 names none of them.
                PutLe32(b, FindBlock(b, "LINK").offset + 8 + 4, 9);
                FixChecksums(b);
            }),
     1, R"(scene\.kelf: byte \d+: link between channels that do not exist)"},
    {"BinaryNamesCorrupted",
     Binary(kChain,
            [](auto& b) {
                // The header then claims five names while the file holds three, as the expected
                // message states.
                PutLe32(b, FindBlock(b, "HOST").offset + 8 + 4, 5);  // channel count
                FixChecksums(b);
            }),
     1, R"(scene\.kelf: byte \d+: the HOST block names 5 channels but the file holds 3)"},

    {"BinaryDrawnPassBeyondPasses",
     Binary(kDrawsPass2,
            [](auto& b) {
                // The block's offset and size come from the file as saved, so the patch lands in
                // the right place whatever the HOST block holds before the pass.
                const FileBlock host = FindBlock(b, "HOST");
                PutLe32(b, host.offset + 8 + host.size - 16, 7);  // the pass, before the plane size
                // kDrawsPass2 has three passes, numbered 0 to 2, so a pass of 7 lies beyond the
                // last one even though the block itself is intact.
                FixChecksums(b);
            }),
     1, R"(scene\.kelf: byte \d+: the pass to draw \(7\) is beyond the last pass \(2\))"},

    // ---- The module ----
    {"MissingModule", WithArgs(Json(kGood), {"--module-dir", "@nowhere"}), 1,
     R"(cannot load module .*nowhere/D5DE69E6-690D-4A06-ACE7-96BB143367DD\.so: No such file or directory)"},
    {"ModuleDependencyMissing", WithArgs(Json(kGood), {"--module-dir", BROKEN_MODULE_DIR}), 1,
     R"(cannot load module .*D5DE69E6-690D-4A06-ACE7-96BB143367DD\.so: libtool_test_absent_dependency\.so: cannot open shared object file)"},
    {"ModuleWithoutEntryPoints", WithArgs(Json(kGood), {"--module-dir", EMPTY_MODULE_DIR}), 1,
     R"(module .*D5DE69E6-690D-4A06-ACE7-96BB143367DD\.so does not export GetType)"},

    // ---- Outputs that cannot be written ----
    {"SaveIntoMissingDirectory", WithArgs(Json(kGood), {"-q", "--save", "@nodir/out.kelf"}), 1,
     R"(cannot write .*nodir/out\.kelf: No such file or directory)"},
    {"SaveOntoADirectory", WithDirectory("taken", WithArgs(Json(kGood), {"-q", "--save", "@taken"})),
     1, R"(cannot write .*taken: Is a directory)"},
    // The picture is written after the results: a bad path is found before they are printed.
    {"PictureIntoMissingDirectory",
     WithArgs(Json(kGood), {"--json", "--svg", "@nodir/out.svg", "--draw", "m"}), 1,
     R"(cannot write .*nodir/out\.svg: No such file or directory)"},
    {"PictureOntoADirectory",
     WithDirectory("taken", WithArgs(Json(kGood), {"--json", "--svg", "@taken", "--draw", "m"})),
     1, R"(cannot write .*taken: Is a directory)"},
    {"SaveBeyondTheDisk",
     [](const TempDir& dir) {
         // This file's known content is checked after the run, which proves a failed save leaves
         // the earlier file as it was.
         WriteText(dir.Path("old.kelf"), "the previous file");
         // A bundled example scene is used here instead of kGood, and the case's RunLimits are
         // passed through to RunHost.
         return std::vector<std::string>{Example("turning-cube.json"), "-q", "--save",
                                         dir.Path("old.kelf").string()};
     },
     1, R"(cannot write .*old\.kelf: File too large)", RunLimits{1000}},

    // ---- The command line ----
    {"UnknownOption", WithArgs(Json(kGood), {"--bogus"}), 2, R"(unknown option --bogus)"},
    {"NoScene", [](const TempDir&) { return std::vector<std::string>{}; }, 2, R"(no scene given)"},
    {"NothingToDraw", WithArgs(Json(kGood), {"--svg", "@x.svg"}), 2, R"(nothing to draw)"},
    {"DrawUnknownChannel", WithArgs(Json(kGood), {"--svg", "@x.svg", "--draw", "q"}), 2,
     R"(--draw: no channel named "q")"},
    {"DrawPassOptionBeyondPasses", WithArgs(Json(kGood), {"--draw-pass", "1"}), 2,
     R"(--draw-pass: the pass to draw \(1\) is beyond the last pass \(0\))"},
    {"PassesLeaveOutTheDrawnPass", WithArgs(Json(kDrawsPass2), {"-n", "2"}), 2,
     R"(--passes 2: the pass to draw \(2, given at .*scene\.json:2:19\) is beyond the last pass \(1\))"},
    {"TooManyDrawOptions", WithArgs(Json(kGood), DrawOptions(20)), 2,
     R"(--draw: too many drawn objects \(at most 19 in a scene of 1 channel\))"},
};

// Each path under the directory is listed, with its size for regular files. Comparing the lists
// taken before and after catches files that were added, removed or resized, but not a rewrite of
// equal size; hence the separate content check on old.kelf.
std::set<std::string> Listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::recursive_directory_iterator(dir)) {
        names.insert(entry.path().string() + (entry.is_regular_file()
                                                  ? ":" + std::to_string(entry.file_size())
                                                  : ""));
    }
    return names;
}

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, ReportsThePlaceAndWritesNothing) {
    const BadInput& c = GetParam();
    TempDir dir;
    // Setup runs before the listing, so the case's own inputs count as already present and only
    // the program's leftovers show up as differences.
    const std::vector<std::string> args = c.setup(dir);
    const std::set<std::string> before = Listing(dir.Dir());

    // Most cases use the default limits; only SaveBeyondTheDisk passes its own.
    const RunResult r = RunHost(args, c.limits);

    EXPECT_EQ(r.status, c.status) << r.err;
    // regex_search matches anywhere in standard error, so the full temporary path before a file
    // name does not have to match.
    EXPECT_TRUE(std::regex_search(r.err, std::regex(c.message))) << r.err;
    EXPECT_TRUE(r.err.starts_with("corviel-host: ")) << r.err;
    // Standard output must stay empty even for --json cases such as PictureIntoMissingDirectory,
    // so no partial results are printed before the failure.
    EXPECT_TRUE(r.out.empty()) << r.out;
    // No output appeared, none was left half-written, no temporary file stayed behind, and
    // a file that was there before is untouched.
    EXPECT_EQ(Listing(dir.Dir()), before);
    // Only SaveBeyondTheDisk creates this file; every other case skips this check.
    if (fs::exists(dir.Path("old.kelf"))) {
        EXPECT_EQ(ReadText(dir.Path("old.kelf")), "the previous file");
    }
}

INSTANTIATE_TEST_SUITE_P(AllClasses, BadInputTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadInput>& param) {
                             // Each row's name becomes the test name's suffix, so names in kCases
                             // must be unique and made of letters, digits and underscores, as
                             // Google Test requires.
                             return std::string(param.param.name);
                         });

TEST(BadInput, HelpExplainsEveryOption) {
    const RunResult r = RunHost({"--help"});
    EXPECT_EQ(r.status, 0);
    // Each option has to appear somewhere in the help text on standard output; the order and
    // wording are not checked.
    for (const char* option : {"--passes", "--json", "--select", "--quiet", "--save", "--roundtrip",
                               "--svg", "--draw", "--draw-pass", "--mesh", "--size", "--module-dir",
                               "--stats", "--help", "--version"}) {
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    }
    EXPECT_TRUE(r.err.empty());
}

// The program's version is the library's, the one the project sets.
TEST(BadInput, VersionIsTheLibrarysAndNeedsNoScene) {
    const RunResult r = RunHost({"--version"});
    EXPECT_EQ(r.status, 0);
    // The output must be exactly the program name, a space, the library's version macro and one
    // newline.
    EXPECT_EQ(r.out, std::string("corviel-host ") + MX_VERSION_STRING + "\n");
    EXPECT_TRUE(r.err.empty());
    // --version takes no value, so attaching one is a usage error with status 2.
    EXPECT_EQ(RunHost({"--version=1"}).status, 2);
}

}  // namespace
}  // namespace hosttest
