// The channel graph: its order follows each node's edges in the order they were added, however
// the edges of different nodes were interleaved; its cycle report, for a cycle through many
// channels too, is a short message naming where it starts, where it closes and how long it is.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "diagnostics.h"
#include "scene_graph.h"

namespace hosttest {
namespace {

// The message for a ring of `length` channels c0 -> c1 -> ... -> c<length-1> -> c0.
std::string CycleMessage(std::size_t length) {
    const std::string file = "scene.kelf";
    tool::SceneGraph graph(
        length, [](std::size_t i) { return "c" + std::to_string(i); }, &file);
    for (std::size_t i = 0; i < length; ++i) {
        graph.AddEdge(i, (i + 1) % length, tool::FilePlace::AtByte(100 + i));
    }
    try {
        graph.DependencyOrder();
    } catch (const tool::ToolError& e) {
        return e.what();
    }
    return "no cycle reported";
}

struct OrderCase {
    const char* what;
    std::vector<std::pair<std::size_t, std::size_t>> edges;  // from, to; in the order added
    std::vector<std::size_t> order;
};

void PrintTo(const OrderCase& c, std::ostream* out) {
    *out << c.what;
}

class DependencyOrder : public testing::TestWithParam<OrderCase> {};

TEST_P(DependencyOrder, FollowsEachNodesEdgesInTheOrderAdded) {
    tool::SceneGraph graph(
        4, [](std::size_t i) { return "c" + std::to_string(i); }, nullptr);
    for (const auto& [from, to] : GetParam().edges) graph.AddEdge(from, to);
    EXPECT_EQ(graph.DependencyOrder(), GetParam().order);
}

// Four channels, nodes 0 to 3; nodes 4 to 8 are the device's states, in the order of
// DeviceState.
INSTANTIATE_TEST_SUITE_P(
    Graphs, DependencyOrder,
    testing::Values(
        OrderCase{"NoEdges", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        OrderCase{"InterleavedEdges", {{0, 2}, {3, 1}, {0, 1}}, {2, 1, 0, 3, 4, 5, 6, 7, 8}},
        OrderCase{"LastNodeFirst", {{0, 3}, {1, 3}, {3, 2}}, {2, 3, 0, 1, 4, 5, 6, 7, 8}},
        OrderCase{"ThroughADeviceState", {{0, 5}, {5, 3}, {1, 0}}, {3, 5, 0, 1, 2, 4, 6, 7, 8}}),
    [](const testing::TestParamInfo<OrderCase>& param) { return param.param.what; });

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
