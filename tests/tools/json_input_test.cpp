// JSON scenes at the edges: many children numbered by the reader.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
}  // namespace hosttest
