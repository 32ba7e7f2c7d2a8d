// The channel graph's cycle report: a cycle through many channels still gives a short
// message, naming where it starts, where it closes and how long it is.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "diagnostics.h"
#include "scene_graph.h"

namespace hosttest {
namespace {

// The message for a ring of `length` channels c0 -> c1 -> ... -> c<length-1> -> c0.
std::string CycleMessage(std::size_t length) {
    tool::SceneGraph graph(length);
    for (std::size_t i = 0; i < length; ++i) {
        graph.SetName(i, "c" + std::to_string(i));
        graph.AddEdge(i, (i + 1) % length, "scene.kelf: byte " + std::to_string(100 + i));
    }
    try {
        graph.DependencyOrder();
    } catch (const tool::ToolError& e) {
        return e.what();
    }
    return "no cycle reported";
}

struct CycleCase {
    std::size_t length;
    const char* message;
};

void PrintTo(const CycleCase& c, std::ostream* out) {
    *out << "a cycle of " << c.length;
}

class CycleReport : public testing::TestWithParam<CycleCase> {};

TEST_P(CycleReport, NamesTheFirstChannelsTheLastAndTheLength) {
    EXPECT_EQ(CycleMessage(GetParam().length), GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, CycleReport,
    testing::Values(
        CycleCase{1, R"(scene.kelf: byte 100: cycle in the channel graph: "c0" -> "c0")"},
        CycleCase{5, R"(scene.kelf: byte 104: cycle in the channel graph: "c0" -> "c1" -> "c2" -> "c3" -> "c4" -> "c0")"},
        CycleCase{6, R"(scene.kelf: byte 105: cycle in the channel graph: "c0" -> "c1" -> "c2" -> ... -> "c5" -> "c0" (6 links; 2 names not shown))"},
        CycleCase{100000, R"(scene.kelf: byte 100099: cycle in the channel graph: "c0" -> "c1" -> "c2" -> ... -> "c99999" -> "c0" (100000 links; 99996 names not shown))"}),
    [](const testing::TestParamInfo<CycleCase>& param) {
        return "Of" + std::to_string(param.param.length);
    });

}  // namespace
}  // namespace hosttest
