// Saving to the host's scene file and loading back: the reloaded scene evaluates to the
// same matrices bit for bit, and the file is the engine's own, MAOT blocks included.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cctype>
#include <nlohmann/json.hpp>
#include <string>

#include "corviel/corviel.h"
#include "program_runner.h"

namespace hosttest {
namespace {

using nlohmann::json;

class RoundTrip : public testing::TestWithParam<const char*> {};

TEST_P(RoundTrip, ReloadedSceneIsBitIdentical) {
    const RunResult r = RunHost({Example(GetParam()), "--roundtrip", "--json"});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);
    const json& trip = doc.at("roundtrip");
    EXPECT_TRUE(trip.at("identical").get<bool>());
    EXPECT_EQ(trip.at("differing"), 0);
    EXPECT_EQ(trip.at("matrices").get<std::size_t>(),
              doc.at("passes").size() * doc.at("operators").size());
    EXPECT_GT(trip.at("bytes").get<int>(), 0);
}

TEST_P(RoundTrip, SavedFileRunsLikeItsSource) {
    TempDir dir;
    const std::string saved = dir.Path("scene.kelf").string();
    const RunResult first = RunHost({Example(GetParam()), "--json", "--save", saved});
    ASSERT_EQ(first.status, 0) << first.err;
    const RunResult second = RunHost({saved, "--json"});
    ASSERT_EQ(second.status, 0) << second.err;
    // The printed text itself: every float in its shortest exact form.
    EXPECT_EQ(json::parse(first.out).at("passes").dump(), json::parse(second.out).at("passes").dump());
    EXPECT_EQ(json::parse(first.out).at("operators"), json::parse(second.out).at("operators"));

    // And a round trip from the binary file, through the file it saves again.
    const std::string again = dir.Path("again.kelf").string();
    const RunResult third = RunHost({saved, "--roundtrip", "--save", again});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_NE(third.out.find("all bit-identical"), std::string::npos) << third.out;
    EXPECT_EQ(ReadBytes(saved), ReadBytes(again));
}

// An example's file name as a test name: "turning-cube.json" as "TurningCube".
std::string ExampleName(const testing::TestParamInfo<const char*>& example) {
    std::string name;
    bool wordStart = true;
    for (const char* c = example.param; *c != '\0' && *c != '.'; ++c) {
        if (*c == '-') {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
        wordStart = false;
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Examples, RoundTrip,
                         testing::Values("turning-cube.json", "all-operations.json"), ExampleName);

// The module loaded in this process, as an engine would load it.
struct Module {
    Module() {
        handle = ::dlopen(MATRIX_OPERATOR_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (handle == nullptr) return;
        getType = reinterpret_cast<ChannelType* (*)()>(::dlsym(handle, "GetType"));
        initDll = reinterpret_cast<Kel_Channel* (*)()>(::dlsym(handle, "InitDLL"));
    }
    ~Module() {
        if (handle != nullptr) ::dlclose(handle);
    }
    void* handle = nullptr;
    ChannelType* (*getType)() = nullptr;
    Kel_Channel* (*initDll)() = nullptr;
};

TEST(SceneFile, IsTheEnginesSceneWithTheModulesOwnBlocks) {
    TempDir dir;
    const std::string saved = dir.Path("ops.kelf").string();
    const RunResult r = RunHost({Example("all-operations.json"), "--json", "--save", saved});
    ASSERT_EQ(r.status, 0) << r.err;
    const json doc = json::parse(r.out);

    const Module module;
    ASSERT_NE(module.getType, nullptr) << ::dlerror();
    {
        Kel_Engine engine;
        ASSERT_TRUE(Rux_MatrixChannel::RegisterType(engine));
        ASSERT_TRUE(engine.RegisterChannelType(*module.getType(), module.initDll));
        ASSERT_TRUE(engine.LoadSceneFromFile(saved.c_str()));
        int operators = 0;
        for (int i = 0; i < engine.GetChannelCount(); ++i) {
            operators += engine.GetChannelAt(i)->GetChannelType().typeGuid == kGuidMatrixOperator;
        }
        EXPECT_EQ(operators, static_cast<int>(doc.at("operators").size()));
    }

    // Each operator's section holds its code in a 4-byte MAOT block, in the scene's order.
    const std::vector<unsigned char> bytes = ReadBytes(saved);
    KelFileLoader loader(bytes.data(), bytes.size());
    ASSERT_TRUE(loader.Ok()) << loader.GetError();
    std::size_t next = 0;
    while (loader.EnterChannel()) {
        ASSERT_TRUE(loader.GetInfoIfTag("BASE"));
        GUID type{};
        ASSERT_GE(loader.GetTagDataSize(), sizeof type);
        std::memcpy(&type, loader.GetTagData().data(), sizeof type);  // little-endian host
        if (type == kGuidMatrixOperator) {
            std::int32_t code = 0;
            ASSERT_TRUE(loader.GetInfoIfTag("MAOT"));
            ASSERT_TRUE(loader.CopyTagDataToPointer(&code));
            ASSERT_LT(next, doc.at("operators").size());
            EXPECT_EQ(code, doc["operators"][next]["code"].get<int>());
            ++next;
        }
        loader.LeaveChannel();
    }
    EXPECT_EQ(next, doc.at("operators").size());
}

}  // namespace
}  // namespace hosttest
