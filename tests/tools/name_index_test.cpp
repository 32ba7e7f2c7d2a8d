// The name index: every name added is found at its position, however far the table grew and
// however the probes collided on the way; a name not added is not found; a name taken is
// refused and leaves the index as it was.
#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "name_index.h"

namespace hosttest {
namespace {

struct IndexCase {
    std::size_t count;
    bool reserved;  // room made before the first name, or grown name by name
};

void PrintTo(const IndexCase& c, std::ostream* out) {
    *out << c.count << (c.reserved ? " reserved" : " grown");
}

class NameIndexOf : public testing::TestWithParam<IndexCase> {};

TEST_P(NameIndexOf, FindsEveryNameAtItsPositionAndRefusesTakenNames) {
    const std::size_t count = GetParam().count;
    std::vector<std::string> names;
    // Names that differ in one character, in the middle: the hash alone tells them apart.
    for (std::size_t i = 0; i < count; ++i) names.push_back("channel-" + std::to_string(i) + "-x");
    const auto nameOf = [&names](std::size_t i) -> std::string_view { return names[i]; };

    tool::NameIndex index;
    if (GetParam().reserved) index.Reserve(count);
    for (std::size_t i = 0; i < count; ++i) ASSERT_TRUE(index.Add(i, nameOf)) << names[i];

    for (std::size_t i = 0; i < count; ++i) EXPECT_EQ(index.Find(names[i], nameOf), i);
    EXPECT_EQ(index.Find("channel-", nameOf), tool::NameIndex::kNone);
    EXPECT_EQ(index.Find("channel-" + std::to_string(count) + "-x", nameOf),
              tool::NameIndex::kNone);
    EXPECT_EQ(index.Find("", nameOf), tool::NameIndex::kNone);

    // Another entry under a name taken, first or last: refused, and the first stays.
    for (const std::size_t taken : {std::size_t{0}, count - 1}) {
        names.push_back(names[taken]);
        EXPECT_FALSE(index.Add(names.size() - 1, nameOf));
        EXPECT_EQ(index.Find(names[taken], nameOf), taken);
        names.pop_back();
    }

    index.Clear();
    EXPECT_EQ(index.Find(names[0], nameOf), tool::NameIndex::kNone);
    EXPECT_TRUE(index.Add(0, nameOf));
    EXPECT_EQ(index.Find(names[0], nameOf), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, NameIndexOf,
    testing::Values(IndexCase{1, false}, IndexCase{8, false}, IndexCase{9, false},
                    IndexCase{100000, false}, IndexCase{100000, true}),
    [](const testing::TestParamInfo<IndexCase>& param) {
        return std::to_string(param.param.count) + (param.param.reserved ? "Reserved" : "Grown");
    });

}  // namespace
}  // namespace hosttest
