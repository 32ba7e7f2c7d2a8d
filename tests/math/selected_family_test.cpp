// The family the selection gives the processor these tests run on, with the
// native platform behind it: CPUID, the kernel and the environment.
//
// CI runs these on emulated processors, each with MX_EXPECTED_DISPATCH_STATE
// set to the state that processor must get. The emulator runs SSE2
// instructions even on a model that lacks them, so a wrong choice shows here
// and nowhere else, not as a crash.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

#include "mx/mx.h"

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

constexpr const char* kExpectedStateVariable = "MX_EXPECTED_DISPATCH_STATE";
constexpr const char* kOptOutVariable = "DisableMxCpuOptimizations";

// The state a run's environment expects, or nothing for a value that is not
// a decimal number.
std::optional<std::uint32_t> ParseState(std::string_view text) {
    if (text.empty() || text.size() > 5) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint32_t>(c - '0');
    }
    return value;
}

// The state this processor must get, read from CPUID here rather than through
// the library's probes: 3DNow! before SSE2 before SSE. Every kernel these
// tests run on saves the SSE state, so CPUID alone decides.
std::uint32_t StateFromCpuid() {
#if defined(__i386__) || defined(__x86_64__)
    unsigned a = 0, b = 0, c = 0, d = 0;
    // __get_cpuid checks the highest leaf first, and on 32-bit x86 whether
    // the processor has CPUID at all.
    if (__get_cpuid(0x80000001u, &a, &b, &c, &d) != 0 && (d & (1u << 31)) != 0) {
        return Dispatch3DNow;
    }
    if (__get_cpuid(1u, &a, &b, &c, &d) != 0) {
        if ((d & (1u << 26)) != 0) return DispatchSSE2;
        if ((d & (1u << 25)) != 0) return DispatchSSE;
    }
#endif
    return DispatchPlain;
}

const char* StateName(std::uint32_t state) {
    switch (state) {
    case DispatchPlain: return "plain (0)";
    case Dispatch3DNow: return "3DNow! (1)";
    case DispatchSSE2: return "SSE2 (2)";
    case DispatchSSE: return "SSE (3)";
    case DispatchNotInitialised: return "not initialised (0xFFFF)";
    default: return "unknown";
    }
}

// The ways a selection comes about; each must reach the same state on the
// same processor. Under ctest each test is a process of its own; where one
// process runs them all, the first case makes the selection.
struct Way {
    const char* name;
    std::uint32_t (*select)();
};

void PrintTo(const Way& way, std::ostream* os) {
    *os << way.name;
}

const Way kWays[] = {
    // The first call of a function runs the selection through its stub; a
    // float argument by value goes on the stack on 32-bit x86.
    {"FirstCallOfAFunction",
     [] {
         MXMATRIX m;
         MxMatrixRotationX(&m, 0.5f);
         return MxCpuOptimizations(1);
     }},
    {"ExplicitCall", [] { return MxCpuOptimizations(1); }},
    // FALSE forgets the selection; TRUE detects again from the start.
    {"AfterAReset",
     [] {
         MxCpuOptimizations(1);
         MxCpuOptimizations(0);
         return MxCpuOptimizations(1);
     }},
};

class SelectedFamily : public ::testing::TestWithParam<Way> {};

TEST_P(SelectedFamily, IsTheOneExpectedForThisProcessor) {
    const char* expectedText = std::getenv(kExpectedStateVariable);
    if (expectedText == nullptr) {
        GTEST_SKIP() << kExpectedStateVariable
                     << " is not set: it names the state that the processor under test must "
                        "get (CI sets it for each emulated processor)";
    }
    const std::optional<std::uint32_t> expected = ParseState(expectedText);
    ASSERT_TRUE(expected.has_value())
        << kExpectedStateVariable << "=\"" << expectedText << "\" is not a state number";

    const std::uint32_t state = GetParam().select();
    EXPECT_EQ(state, *expected) << "got " << StateName(state) << ", expected "
                                << StateName(*expected);
}

TEST_P(SelectedFamily, AgreesWithCpuid) {
    if (std::getenv(kOptOutVariable) != nullptr) {
        GTEST_SKIP() << kOptOutVariable << " is set; this test checks the choice without it";
    }
    const std::uint32_t state = GetParam().select();
    const std::uint32_t fromCpuid = StateFromCpuid();
    EXPECT_EQ(state, fromCpuid) << "got " << StateName(state) << ", CPUID says "
                                << StateName(fromCpuid);
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2.
    EXPECT_TRUE(state == DispatchSSE2 || state == Dispatch3DNow) << StateName(state);
#elif !defined(__i386__)
    EXPECT_EQ(state, DispatchPlain) << "no x86 family exists on this target";
#endif
}

INSTANTIATE_TEST_SUITE_P(Ways, SelectedFamily, ::testing::ValuesIn(kWays),
                         [](const ::testing::TestParamInfo<Way>& way) {
                             return std::string(way.param.name);
                         });

}  // namespace
