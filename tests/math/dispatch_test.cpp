// The processor selection over a described system: what it asks the opt-out
// and the processor, which state it reports, and what it leaves in each entry
// of the function table, compared with the families' own tables.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "dispatch_support.h"
#include "families.h"
#include "function_table.h"
#include "mx/mx.h"
#include "selection.h"

namespace {

using mxtest::dispatch::ExpectedTable;
using mxtest::dispatch::Installed;
using mxtest::dispatch::TableHolds;

// Registry value types that the fake read tells apart: a read reports success only when the type
// asked matches the kind stored in `OptOut`.
constexpr std::uint32_t kRegSz = 1;
constexpr std::uint32_t kRegDword = 4;

// CPUID feature flags.
constexpr std::uint32_t kMmx = 0x20;
// With kMmx these make up the flags the 3DNow! installer reads; the cases below combine them, for
// example 0xA0 is MMX with 3DNow! and 0x3A0 adds both extension flags.
constexpr std::uint32_t k3DNow = 0x80;
constexpr std::uint32_t k3DNowExtended = 0x100;
constexpr std::uint32_t kMmxExtensions = 0x200;

// Feature numbers of the processor feature test.
constexpr std::uint32_t kSseFeature = 6;
// FakeFeatureUsable answers only these three numbers and any other with false.
constexpr std::uint32_t k3DNowFeature = 7;
constexpr std::uint32_t kSse2Feature = 10;

// ---- A described system -----------------------------------------------------------

// "DisableMxCpuOptimizations" as the registry holds it.
struct OptOut {
    // Chooses how FakeReadRegistry answers: absent fails without writing; kDword and kString
    // succeed only for the matching type.
    enum Kind {
        kAbsent,
        kDword,
        kString,       // the text "1"
        kUnreadDword,  // a failed read that still left `dword` in the buffer
    } kind = kAbsent;
    // Copied into the buffer for kDword and kUnreadDword; the other kinds ignore it.
    std::uint32_t dword = 0;
};

// The feature answers and the CPUID flags are independent, so a case can describe a processor that
// passes the 3DNow! feature test yet lacks the MMX flag.
struct Processor {
    bool threeDNow = false;
    bool sse2 = false;
    bool sse = false;
    std::uint32_t cpuidFlags = 0;
};

// What the selection asked.
struct Asked {
    // Counts every read; type, name and size keep the arguments of the last read only.
    int registryReads = 0;
    std::uint32_t type = 0;
    std::string name;
    std::uint32_t size = 0;
    std::vector<std::uint32_t> features;  // in the order asked
    // Counts calls of the CPUID flags read.
    int cpuidReads = 0;
};

// One fixture owns this; the fake platform functions reach it through gSystem.
struct FakeSystem {
    OptOut optOut;
    Processor processor;
    Asked asked;
};

// Set in SetUp and cleared in TearDown; the fakes dereference it unchecked, so they must run only
// while a test holds a system.
FakeSystem* gSystem = nullptr;

// Records the arguments before answering, so a read counts even when the value is absent; returns
// 1 for success and 0 for failure.
int FakeReadRegistry(std::uint32_t type, const char* name, void* buffer, std::uint32_t size) {
    Asked& asked = gSystem->asked;
    ++asked.registryReads;
    asked.type = type;
    asked.name = name;
    asked.size = size;
    const OptOut& value = gSystem->optOut;
    switch (value.kind) {
        case OptOut::kAbsent:
            return 0;
        case OptOut::kDword:
            // A buffer too small for a DWORD fails without being written.
            if (size < sizeof value.dword) return 0;
            std::memcpy(buffer, &value.dword, sizeof value.dword);
            // The bytes are written whatever the type, but only a DWORD read reports success.
            return type == kRegDword ? 1 : 0;
        case OptOut::kString:
            // Two bytes: the digit and its terminator.
            if (size < 2) return 0;
            std::memcpy(buffer, "1", 2);
            return type == kRegSz ? 1 : 0;
        // Leaves the value in the buffer yet reports failure, so a selection that read the buffer
        // regardless would wrongly opt out; opt_out_unread_1 expects SSE2 still installed.
        case OptOut::kUnreadDword:
            if (size >= sizeof value.dword) std::memcpy(buffer, &value.dword, sizeof value.dword);
            return 0;
    }
    return 0;
}

// Appends each feature number before answering, so the order of the questions can be compared with
// the case.
bool FakeFeatureUsable(std::uint32_t feature) {
    gSystem->asked.features.push_back(feature);
    const Processor& p = gSystem->processor;
    switch (feature) {
        case kSseFeature:
            return p.sse;
        case k3DNowFeature:
            return p.threeDNow;
        case kSse2Feature:
            return p.sse2;
        default:
            return false;
    }
}

std::uint32_t FakeCpuidFeatureFlags() {
    ++gSystem->asked.cpuidReads;
    return gSystem->processor.cpuidFlags;
}

// The three functions the selection calls in place of the native ones while UsePlatform holds
// this.
constexpr mx::dispatch::SelectionPlatform kFakePlatform{FakeReadRegistry, FakeFeatureUsable,
                                                        FakeCpuidFeatureFlags};

// Each test starts with no selection made and the fake system behind the
// selection, and leaves the native one and no selection behind.
class Selection : public ::testing::Test {
  protected:
    // MxCpuOptimizations(0) clears any selection and reports DispatchNotInitialised; asserting
    // that stops a test that would start with a selection in force. gSystem is set before the fake
    // platform can call through it.
    void SetUp() override {
        ASSERT_EQ(MxCpuOptimizations(0), DispatchNotInitialised);
        gSystem = &system_;
        mx::dispatch::UsePlatform(&kFakePlatform);
    }
    // Undoes SetUp in reverse order, clearing the selection first.
    void TearDown() override {
        MxCpuOptimizations(0);
        mx::dispatch::UsePlatform(nullptr);
        gSystem = nullptr;
    }

    // Describes the system and then selects; the opt-out defaults to absent, and the state
    // returned is passed back unchecked.
    std::uint32_t Select(const Processor& processor, const OptOut& optOut = {}) {
        system_.processor = processor;
        system_.optOut = optOut;
        return MxCpuOptimizations(1);
    }

    FakeSystem system_;
};

// ---- The selection, case by case ----------------------------------------------------

struct SelectionCase {
    // Used as the test name suffix, so each must be unique and valid there.
    const char* name;
    OptOut optOut;
    Processor processor;
    // What MxCpuOptimizations(1) returns; `installed` is what the table must then hold, and
    // featuresAsked the feature numbers in the order asked.
    std::uint32_t state;
    Installed installed;
    std::vector<std::uint32_t> featuresAsked;
};

// Lets GoogleTest print a failing parameter by its name rather than its bytes.
void PrintTo(const SelectionCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr Processor kNoSimd{};
constexpr Processor kSseOnly{.sse = true};
constexpr Processor kSse2AndSse{.sse2 = true, .sse = true};
constexpr Processor kEverything{
    .threeDNow = true, .sse2 = true, .sse = true, .cpuidFlags = kMmx | k3DNow | k3DNowExtended | kMmxExtensions};

// Passes only the 3DNow! feature test, so the CPUID flags alone decide what the installer writes.
Processor ThreeDNow(std::uint32_t cpuidFlags) {
    return {.threeDNow = true, .cpuidFlags = cpuidFlags};
}

// Asking stops at the first yes in the order 3DNow!, SSE2, SSE, so SSE is asked only when both
// others are refused.
const std::vector<std::uint32_t> kAsksAll{k3DNowFeature, kSse2Feature, kSseFeature};
const std::vector<std::uint32_t> kAsksUpToSse2{k3DNowFeature, kSse2Feature};
const std::vector<std::uint32_t> kAsks3DNow{k3DNowFeature};

// Traced: 0x1A0 has MMX, 3DNow! and extended 3DNow! but no MMX extensions, so only the plain
// 3DNow! routines go in; 0x380 has 3DNow! and both extensions but no MMX, so nothing goes in, yet
// the state is still Dispatch3DNow.
const SelectionCase kSelectionCases[] = {
    // The preference: 3DNow! over SSE2 over SSE.
    {"no_SIMD", {}, kNoSimd, DispatchPlain, Installed::kPlain, kAsksAll},
    {"SSE", {}, kSseOnly, DispatchSSE, Installed::kSse, kAsksAll},
    {"SSE2_without_SSE", {}, {.sse2 = true}, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"SSE2_and_SSE", {}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"3DNow_and_SSE", {}, {.threeDNow = true, .sse = true, .cpuidFlags = kMmx | k3DNow},
     Dispatch3DNow, Installed::k3DNow, kAsks3DNow},
    {"everything", {}, kEverything, Dispatch3DNow, Installed::k3DNowExtended, kAsks3DNow},

    // The 3DNow! installer's reading of the CPUID feature flags.
    {"flags_A0", {}, ThreeDNow(0xA0), Dispatch3DNow, Installed::k3DNow, kAsks3DNow},
    {"flags_3A0", {}, ThreeDNow(0x3A0), Dispatch3DNow, Installed::k3DNowExtended, kAsks3DNow},
    {"flags_1A0_no_MMX_extensions", {}, ThreeDNow(0x1A0), Dispatch3DNow, Installed::k3DNow, kAsks3DNow},
    {"flags_2A0_no_extended_3DNow", {}, ThreeDNow(0x2A0), Dispatch3DNow, Installed::k3DNow, kAsks3DNow},
    {"flags_FFFFFFFF", {}, ThreeDNow(0xFFFFFFFF), Dispatch3DNow, Installed::k3DNowExtended, kAsks3DNow},
    // Without MMX or 3DNow! the installer writes nothing, yet the state is 1.
    {"flags_80_no_MMX", {}, ThreeDNow(0x80), Dispatch3DNow, Installed::kPlain, kAsks3DNow},
    {"flags_20_no_3DNow", {}, ThreeDNow(0x20), Dispatch3DNow, Installed::kPlain, kAsks3DNow},
    {"flags_380_extensions_without_MMX", {}, ThreeDNow(0x380), Dispatch3DNow, Installed::kPlain, kAsks3DNow},
    {"flags_0", {}, ThreeDNow(0), Dispatch3DNow, Installed::kPlain, kAsks3DNow},

    // The opt-out: only a DWORD of exactly 1 disables, and then nothing is asked.
    {"opt_out_DWORD_1", {OptOut::kDword, 1}, kEverything, DispatchPlain, Installed::kPlain, {}},
    {"opt_out_DWORD_0", {OptOut::kDword, 0}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"opt_out_DWORD_2", {OptOut::kDword, 2}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"opt_out_DWORD_101", {OptOut::kDword, 0x101}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"opt_out_string_1", {OptOut::kString}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"opt_out_unread_1", {OptOut::kUnreadDword, 1}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
    {"opt_out_absent", {OptOut::kAbsent}, kSse2AndSse, DispatchSSE2, Installed::kSse2, kAsksUpToSse2},
};

class SelectionCases : public Selection, public ::testing::WithParamInterface<SelectionCase> {};

TEST_P(SelectionCases, ReportsItsStateAndInstallsEachEntry) {
    const SelectionCase& c = GetParam();
    const Asked& asked = system_.asked;
    // Labels every failure below with the family expected.
    SCOPED_TRACE(ToString(c.installed));

    EXPECT_EQ(Select(c.processor, c.optOut), c.state);
    // Exactly one read, whatever the case: a DWORD of four bytes under that name.
    EXPECT_EQ(asked.registryReads, 1);
    EXPECT_EQ(asked.type, kRegDword);
    EXPECT_EQ(asked.name, "DisableMxCpuOptimizations");
    EXPECT_EQ(asked.size, 4u);
    EXPECT_EQ(asked.features, c.featuresAsked);
    // The CPUID flags are read once, and only when 3DNow! was chosen.
    EXPECT_EQ(asked.cpuidReads, c.state == Dispatch3DNow ? 1 : 0);
    EXPECT_TRUE(TableHolds(ExpectedTable(c.installed)));

    // A selection in force: TRUE returns it and asks nothing.
    const Asked first = asked;
    // With a selection in force, TRUE returns the same state without another read, feature
    // question or CPUID read.
    EXPECT_EQ(MxCpuOptimizations(1), c.state);
    EXPECT_EQ(asked.registryReads, first.registryReads);
    EXPECT_EQ(asked.features, first.features);
    EXPECT_EQ(asked.cpuidReads, first.cpuidReads);
    EXPECT_TRUE(TableHolds(ExpectedTable(c.installed)));
}

INSTANTIATE_TEST_SUITE_P(Systems, SelectionCases, ::testing::ValuesIn(kSelectionCases),
                         [](const auto& p) { return std::string(p.param.name); });

// ---- The table's layout, by entry number and name -------------------------------------

// Checked apart from the families' tables, so that a family table missing
// or gaining an entry shows.
TEST_F(Selection, PlainTableHasTheX86RoutinesInEntries0To7Only) {
    // Each entry must differ from the reference exactly when the x86 family is built and its
    // number is below 8: with it, entry 3 differs and entry 8 matches; without it, all match.
    ASSERT_EQ(Select(kNoSimd), DispatchPlain);
    const bool x87 = mxtest::dispatch::FamilyTable("x86") != nullptr;
    const mx::RoutineTable table = mx::dispatch::Contents(mx::dispatch::gFunctionTable);
#define CHECK_PLAIN_ENTRY(index, Name, Result, Params, Args)                                        \
    EXPECT_EQ(table.Name != mx::kReferenceRoutines.Name, x87 && (index) < 8) << "entry " << (index) \
                                                                             << " Mx" #Name;
    MX_FOR_EACH_ENTRY(CHECK_PLAIN_ENTRY)
#undef CHECK_PLAIN_ENTRY
}

#if MX_HAVE_X86_FAMILIES
// SSE2 drops SSE's quaternion inverse back to the reference and replaces rotations X and Y but not
// Z, while SSE's Vec4Normalize stays beneath it.
TEST_F(Selection, Sse2LeavesTheQuaternionInverseAndRotationZToTheReference) {
    ASSERT_EQ(Select(kSse2AndSse), DispatchSSE2);
    const mx::RoutineTable sse2 = mx::dispatch::Contents(mx::dispatch::gFunctionTable);
    EXPECT_EQ(sse2.QuaternionInverse, mx::kReferenceRoutines.QuaternionInverse);
    EXPECT_EQ(sse2.MatrixRotationX, mx::kSse2Routines.MatrixRotationX);
    EXPECT_EQ(sse2.MatrixRotationY, mx::kSse2Routines.MatrixRotationY);
    EXPECT_NE(sse2.MatrixRotationX, mx::kReferenceRoutines.MatrixRotationX);
    EXPECT_NE(sse2.MatrixRotationY, mx::kReferenceRoutines.MatrixRotationY);
    EXPECT_EQ(sse2.MatrixRotationZ, mx::kReferenceRoutines.MatrixRotationZ);
    EXPECT_EQ(sse2.Vec3Normalize, mx::kSse2Routines.Vec3Normalize);
    EXPECT_EQ(sse2.Vec4Normalize, mx::kSseRoutines.Vec4Normalize);

    // TRUE with a selection in force would return it unchanged, so the selection is cleared before
    // describing the SSE-only system.
    ASSERT_EQ(MxCpuOptimizations(0), DispatchNotInitialised);
    ASSERT_EQ(Select(kSseOnly), DispatchSSE);
    const mx::RoutineTable sse = mx::dispatch::Contents(mx::dispatch::gFunctionTable);
    EXPECT_EQ(sse.QuaternionInverse, mx::kSseRoutines.QuaternionInverse);
    EXPECT_NE(sse.QuaternionInverse, mx::kReferenceRoutines.QuaternionInverse);
    EXPECT_EQ(sse.MatrixRotationX, mx::kReferenceRoutines.MatrixRotationX);
    EXPECT_EQ(sse.MatrixRotationZ, mx::kReferenceRoutines.MatrixRotationZ);
}
#endif

// ---- Switching off and on again -------------------------------------------------------

TEST_F(Selection, FalseLeavesTheReferenceRoutinesAndOnlyTrueSelectsAgain) {
    ASSERT_EQ(Select(kEverything), Dispatch3DNow);

    EXPECT_EQ(MxCpuOptimizations(0), DispatchNotInitialised);
    // A second FALSE returns the same value, 0xFFFF.
    EXPECT_EQ(MxCpuOptimizations(0), 0xFFFFu);
    EXPECT_TRUE(TableHolds(mx::kReferenceRoutines));  // no stubs put back, 55 and 56 included
    EXPECT_EQ(system_.asked.registryReads, 1);

    // Calls now run the reference routines and select nothing.
    EXPECT_TRUE(mxtest::dispatch::PublicEntriesRun(mx::kReferenceRoutines, 0xD15Au));
    // Running the entries made no registry read, so no call selected anything.
    EXPECT_EQ(system_.asked.registryReads, 1);
    EXPECT_TRUE(TableHolds(mx::kReferenceRoutines));

    // TRUE repeats the whole detection, on the system as it is now.
    system_.processor = kSse2AndSse;
    // Features are cleared so the comparison below sees only this selection's questions;
    // registryReads is left to count 2.
    system_.asked.features.clear();
    EXPECT_EQ(MxCpuOptimizations(1), DispatchSSE2);
    EXPECT_EQ(system_.asked.registryReads, 2);
    EXPECT_EQ(system_.asked.features, kAsksUpToSse2);
    EXPECT_TRUE(TableHolds(ExpectedTable(Installed::kSse2)));
}

// ---- The public entries ---------------------------------------------------------------

class PublicEntries : public Selection, public ::testing::WithParamInterface<Installed> {};

// The fake platform only steers the selection; PublicEntriesRun really executes the routines, so
// families this processor cannot run are skipped.
TEST_P(PublicEntries, RunTheRoutinesTheTableHolds) {
    const Installed installed = GetParam();
    if (!mxtest::dispatch::ProcessorRuns(installed))
        GTEST_SKIP() << "this processor cannot run the " << ToString(installed) << " routines";
    // A described system that makes the selection install `installed`; the 3DNow! flags match
    // flags_A0 and flags_3A0.
    const Processor processor = [&] {
        switch (installed) {
            case Installed::kSse:
                return kSseOnly;
            case Installed::kSse2:
                return kSse2AndSse;
            case Installed::k3DNow:
                return ThreeDNow(kMmx | k3DNow);
            case Installed::k3DNowExtended:
                return ThreeDNow(kMmx | k3DNow | k3DNowExtended | kMmxExtensions);
            case Installed::kPlain:
                break;
        }
        return kNoSimd;
    }();
    Select(processor);
    const mx::RoutineTable expected = ExpectedTable(installed);
    // Stops before any routine runs if the table is not the one expected.
    ASSERT_TRUE(TableHolds(expected));
    EXPECT_TRUE(mxtest::dispatch::PublicEntriesRun(expected, 0xE27u));
}

// TestName turns ToString's text, with its spaces and "!", into a test name suffix.
INSTANTIATE_TEST_SUITE_P(Families, PublicEntries,
                         ::testing::Values(Installed::kPlain, Installed::kSse, Installed::kSse2,
                                           Installed::k3DNow, Installed::k3DNowExtended),
                         [](const auto& p) {
                             return mxtest::family::TestName(ToString(p.param));
                         });

}  // namespace
