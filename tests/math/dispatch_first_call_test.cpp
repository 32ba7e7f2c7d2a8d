// First calls into the library. Each runs in a child forked from this
// process, which itself never calls the library, so that the child's call is
// the first of its process, with the state and the table as at load.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dispatch_support.h"
#include "function_table.h"
#include "mx/mx.h"
#include "selection.h"

namespace {

using mxtest::dispatch::ExpectedTable;
using mxtest::dispatch::Installed;
using mxtest::dispatch::TableHolds;

// What a child process wrote, and whether it exited with 0.
struct ChildReport {
    bool passed = false;
    std::string text;
};

// Runs `scenario` in a child process; the child sends back the text it
// returns.
template <typename Scenario>
ChildReport InChild(Scenario scenario, bool passedWhenEmpty) {
    int channel[2];
    if (pipe(channel) != 0) return {false, "pipe: errno " + std::to_string(errno)};
    const pid_t child = fork();
    if (child < 0) return {false, "fork: errno " + std::to_string(errno)};
    if (child == 0) {
        close(channel[0]);
        const std::string text = scenario();
        for (std::size_t sent = 0; sent < text.size();) {
            const ssize_t n = write(channel[1], text.data() + sent, text.size() - sent);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            sent += static_cast<std::size_t>(n);
        }
        std::_Exit(!passedWhenEmpty || text.empty() ? 0 : 1);
    }
    close(channel[1]);
    ChildReport report;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        report.text.append(buffer, static_cast<std::size_t>(n));
    }
    close(channel[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    report.passed = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (WIFSIGNALED(status)) report.text += "\nthe child died of signal " + std::to_string(WTERMSIG(status));
    return report;
}

// Runs `scenario` in a child process: it returns its failures as text,
// empty when it passed.
template <typename Scenario>
::testing::AssertionResult InFreshProcess(Scenario scenario) {
    const ChildReport report = InChild(scenario, true);
    if (report.passed) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << report.text;
}

// Collects a child's failures.
class Findings {
  public:
    void Check(const ::testing::AssertionResult& result, const std::string& what) {
        if (!result) text_ += "\n" + what + ": " + result.message();
    }
    void Check(bool ok, const std::string& what) {
        if (!ok) text_ += "\n" + what;
    }
    const std::string& Text() const {
        return text_;
    }

  private:
    std::string text_;
};

// ---- FALSE first ----------------------------------------------------------------------

int gRegistryReads = 0;

int CountingReadRegistry(std::uint32_t, const char*, void*, std::uint32_t) {
    ++gRegistryReads;
    return 0;
}
bool Only3DNowUsable(std::uint32_t feature) {
    return feature == 7;
}
std::uint32_t Extended3DNowFlags() {
    return 0x3A0;
}
constexpr mx::dispatch::SelectionPlatform kExtended3DNowSystem{CountingReadRegistry, Only3DNowUsable,
                                                               Extended3DNowFlags};

std::string FalseAsTheFirstCall() {
    Findings f;
    f.Check(TableHolds(mx::dispatch::kFirstCallStubs), "at load the stubs");
    f.Check(MxCpuOptimizations(0) == 0xFFFFu, "FALSE returns 0xFFFF");
    mx::dispatch::UsePlatform(&kExtended3DNowSystem);  // only after the first call

    // The reference routines everywhere, 55 and 56 included, and calls do not select.
    f.Check(TableHolds(mx::kReferenceRoutines), "after FALSE the reference routines");
    f.Check(mxtest::dispatch::PublicEntriesRun(mx::kReferenceRoutines, 0xF1257u),
            "calls after FALSE run the reference routines");
    f.Check(gRegistryReads == 0, "calls after FALSE made a selection");
    f.Check(TableHolds(mx::kReferenceRoutines), "after those calls still the reference routines");

    // TRUE selects.
    f.Check(MxCpuOptimizations(1) == Dispatch3DNow, "TRUE selects 3DNow!");
    f.Check(gRegistryReads == 1, "TRUE reads the opt-out once");
    f.Check(TableHolds(ExpectedTable(Installed::k3DNowExtended)), "TRUE installs the extended 3DNow! routines");
    return f.Text();
}

TEST(FirstCall, FalseLeavesTheReferenceRoutinesUntilTrueSelects) {
    EXPECT_TRUE(InFreshProcess(FalseAsTheFirstCall));
}

// ---- A first call through a stub --------------------------------------------------------

// The table a selection in `state` leaves, as this processor's own selection
// made it.
::testing::AssertionResult SelectionComplete(std::uint32_t state) {
    switch (state) {
        case DispatchPlain:
            return TableHolds(ExpectedTable(Installed::kPlain));
        case DispatchSSE:
            return TableHolds(ExpectedTable(Installed::kSse));
        case DispatchSSE2:
            return TableHolds(ExpectedTable(Installed::kSse2));
        case Dispatch3DNow:
            // Which 3DNow! table depends on the CPUID flags.
            for (Installed i : {Installed::k3DNowExtended, Installed::k3DNow, Installed::kPlain})
                if (TableHolds(ExpectedTable(i))) return ::testing::AssertionSuccess();
            return TableHolds(ExpectedTable(Installed::k3DNow));
        default:
            return ::testing::AssertionFailure() << "state " << state;
    }
}

constexpr std::uint32_t kSeeds = 32;

// Arguments on which the selected routine and the reference one differ, so
// that a stub running the wrong one shows: the seed of the first such, found
// in a child of its own (its calls make the selection); 0 when none differs.
template <mx::Entry E>
std::uint32_t TellingSeed() {
    using S = mxtest::family::SignatureOf<E>;
    constexpr auto kMember = mxtest::family::EntryInfo<E>::kMember;
    const ChildReport scout = InChild(
        [] {
            MxCpuOptimizations(1);
            const auto selected = mx::dispatch::Contents(mx::dispatch::gFunctionTable).*kMember;
            for (std::uint32_t seed = 1; seed <= kSeeds; ++seed) {
                mxtest::Random r(seed);
                const auto args = mxtest::dispatch::SeededArgs<E>(r);
                if (!mxtest::family::BitIdentical(S::Run(selected, args, mxtest::family::Separate()),
                                                  S::Run(mx::kReferenceRoutines.*kMember, args,
                                                         mxtest::family::Separate())))
                    return std::to_string(seed);
            }
            return std::string("0");
        },
        false);
    return scout.passed ? static_cast<std::uint32_t>(std::stoul(scout.text)) : 0;
}

// The first call of entry E, through its stub with this system's platform,
// gives bit for bit what the routine it selected gives for the same
// arguments. The floats passed by value are the ones to watch.
template <mx::Entry E, typename Routine>
std::string FirstCallThroughTheStub(Routine publicEntry, std::uint32_t seed) {
    using S = mxtest::family::SignatureOf<E>;
    constexpr auto kMember = mxtest::family::EntryInfo<E>::kMember;
    Findings f;
    f.Check(TableHolds(mx::dispatch::kFirstCallStubs), "at load the stubs");
    mxtest::Random r(seed);
    const auto args = mxtest::dispatch::SeededArgs<E>(r);
    const auto first = S::Run(publicEntry, args, mxtest::family::Separate());

    const std::uint32_t state = MxCpuOptimizations(1);
    f.Check(SelectionComplete(state), "the first call's selection (state " + std::to_string(state) + ")");
    const auto selected = mx::dispatch::Contents(mx::dispatch::gFunctionTable).*kMember;
    f.Check(mxtest::family::BitIdentical(first, S::Run(selected, args, mxtest::family::Separate())),
            "seed " + std::to_string(seed) + ", the first call against " +
                mxtest::dispatch::Describe<kMember>(selected));
    return f.Text();
}

TEST(FirstCall, ThroughEachStubReturnsWhatTheSelectedRoutineReturns) {
#define FIRST_CALL_OF(index, Name, Result, Params, Args)                                       \
    {                                                                                            \
        const std::uint32_t seed = TellingSeed<mx::Entry::Name>();                               \
        EXPECT_TRUE(InFreshProcess(                                                              \
            [seed] { return FirstCallThroughTheStub<mx::Entry::Name>(&Mx##Name, seed); }))       \
            << "Mx" #Name;                                                                       \
    }
    MX_FOR_EACH_ENTRY(FIRST_CALL_OF)
#undef FIRST_CALL_OF
}

}  // namespace
