// --stats: its one line on standard error, and the math routines it reports
// as the environment allows them.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <ostream>
#include <regex>
#include <string>

#include "program_runner.h"

namespace hosttest {
namespace {

struct Stats {
    std::map<std::string, std::string> fields;
};

// The fields of the stats line in `err`, or nothing when there is no such line.
std::optional<Stats> ParseStats(const std::string& err) {
    const std::regex line(R"((?:^|\n)stats: ([^\n]*)\n)");
    std::smatch m;
    if (!std::regex_search(err, m, line)) return std::nullopt;
    Stats stats;
    const std::string body = m[1].str();
    const std::regex field(R"(([a-z_]+)=(\S+))");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), field); it != std::sregex_iterator();
         ++it) {
        stats.fields[(*it)[1].str()] = (*it)[2].str();
    }
    return stats;
}

constexpr const char* kOptOut = "DisableMxCpuOptimizations";

Stats RunStats(const Environment& environment) {
    const RunResult r = RunHost({Example("turning-cube.json"), "-q", "--passes", "2", "--stats"}, {},
                                environment);
    EXPECT_EQ(r.status, 0) << r.err;
    const std::optional<Stats> stats = ParseStats(r.err);
    EXPECT_TRUE(stats.has_value()) << r.err;
    return stats.value_or(Stats{});
}

TEST(Stats, OneLineWithEveryField) {
    const Stats stats = RunStats({kOptOut});
    for (const char* name : {"file_bytes", "channels", "operators", "read_ms", "module_ms", "load_ms",
                             "prepare_ms", "passes", "pass_ms", "peak_rss_kib", "math_routines",
                             "dispatch_state"}) {
        EXPECT_EQ(stats.fields.count(name), 1u) << name;
    }
    EXPECT_EQ(stats.fields.at("passes"), "2");
    EXPECT_EQ(stats.fields.at("operators"), "8");
}

// The name and the state reported side by side must be one of the pairs.
TEST(Stats, MathRoutinesNameTheirDispatchState) {
    const Stats stats = RunStats({kOptOut});
    const std::map<std::string, std::string> stateOf{
        {"plain", "0"}, {"3DNow!", "1"}, {"SSE2", "2"}, {"SSE", "3"}};
    const auto routines = stats.fields.find("math_routines");
    ASSERT_NE(routines, stats.fields.end());
    ASSERT_EQ(stateOf.count(routines->second), 1u) << routines->second;
    EXPECT_EQ(stats.fields.at("dispatch_state"), stateOf.at(routines->second));
}

// Only the value 1 keeps the tuned routines out; any other leaves the choice
// that an unset variable gives. The program runs on the real processor even
// where this test runs under an emulator, so the unset case is the measure.
struct OptOutCase {
    const char* name;
    const char* value;
    bool disables;
};

void PrintTo(const OptOutCase& c, std::ostream* os) {
    *os << c.name;
}

const OptOutCase kOptOutCases[] = {
    {"One", "1", true},
    {"Zero", "0", false},
    {"Two", "2", false},
    {"NotANumber", "yes", false},
};

class StatsOptOut : public ::testing::TestWithParam<OptOutCase> {};

TEST_P(StatsOptOut, OnlyOneKeepsThePlainRoutines) {
    const OptOutCase& c = GetParam();
    const Stats unset = RunStats({kOptOut});
    const Stats set = RunStats({std::string(kOptOut) + "=" + c.value});
    ASSERT_EQ(set.fields.count("math_routines"), 1u);
    if (c.disables) {
        EXPECT_EQ(set.fields.at("math_routines"), "plain");
        EXPECT_EQ(set.fields.at("dispatch_state"), "0");
    } else {
        EXPECT_EQ(set.fields.at("math_routines"), unset.fields.at("math_routines"));
    }
}

INSTANTIATE_TEST_SUITE_P(Values, StatsOptOut, ::testing::ValuesIn(kOptOutCases),
                         [](const ::testing::TestParamInfo<OptOutCase>& optOut) {
                             return std::string(optOut.param.name);
                         });

}  // namespace
}  // namespace hosttest
