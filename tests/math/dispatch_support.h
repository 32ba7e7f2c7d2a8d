// Shared by the dispatch tests: the tables the selection must leave, built
// from the families' own tables through the entry list, their comparison
// entry by entry, and calls of every public entry against a routine table.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "families.h"
#include "families/family_harness.h"
#include "function_table.h"
#include "mx/mx.h"
#include "routine_table.h"
#include "seeded_inputs.h"

namespace mxtest::dispatch {

// ---- The tables a selection leaves -------------------------------------------

// The family of that name, if this target builds it.
inline const mx::RoutineTable* FamilyTable(std::string_view name) {
    for (const mx::Family& f : mx::Families())
        if (f.name == name) return f.routines;
    return nullptr;
}

// The 3DNow! families the installer writes: over the instructions where they
// are built, else over their model.
inline const mx::Family& Installed3DNowFamily(bool extended) {
    const std::string_view wanted = extended ? "extended 3DNow!" : "3DNow!";
    const mx::Family* model = nullptr;
    for (const mx::Family& f : mx::Families()) {
        if (f.name == wanted) return f;
        if (f.name == std::string(wanted) + " model") model = &f;
    }
    return *model;
}

// `base` with every routine that `family` has laid over it.
inline mx::RoutineTable Overlay(mx::RoutineTable base, const mx::RoutineTable* family) {
    if (family == nullptr) return base;
#define MXTEST_OVERLAY(index, Name, Result, Params, Args) \
    if (family->Name != nullptr) base.Name = family->Name;
    MX_FOR_EACH_ENTRY(MXTEST_OVERLAY)
#undef MXTEST_OVERLAY
    return base;
}

enum class Installed { kPlain, kSse, kSse2, k3DNow, k3DNowExtended };

inline const char* ToString(Installed installed) {
    switch (installed) {
        case Installed::kPlain:
            return "plain";
        case Installed::kSse:
            return "SSE";
        case Installed::kSse2:
            return "SSE2";
        case Installed::k3DNow:
            return "3DNow!";
        case Installed::k3DNowExtended:
            return "extended 3DNow!";
    }
    return "?";
}

inline void PrintTo(Installed installed, std::ostream* os) {
    *os << ToString(installed);
}

// What the function table holds after a selection that installed `installed`.
inline mx::RoutineTable ExpectedTable(Installed installed) {
    const mx::RoutineTable plain = Overlay(mx::kReferenceRoutines, FamilyTable("x86"));
    switch (installed) {
        case Installed::kPlain:
            return plain;
        case Installed::kSse:
            return Overlay(plain, FamilyTable("SSE"));
        case Installed::kSse2: {
            // The SSE routines but the quaternion inverse, then SSE2's own.
            mx::RoutineTable t = Overlay(plain, FamilyTable("SSE"));
            t.QuaternionInverse = mx::kReferenceRoutines.QuaternionInverse;
            return Overlay(t, FamilyTable("SSE2"));
        }
        case Installed::k3DNow:
            return Overlay(plain, Installed3DNowFamily(false).routines);
        case Installed::k3DNowExtended:
            return Overlay(Overlay(plain, Installed3DNowFamily(false).routines),
                           Installed3DNowFamily(true).routines);
    }
    return plain;
}

// Whether this processor can run what `installed` puts in the table.
inline bool ProcessorRuns(Installed installed) {
    switch (installed) {
        case Installed::kPlain:
            return mx::ProcessorHas(FamilyTable("x86") != nullptr ? mx::InstructionSet::kX87
                                                                  : mx::InstructionSet::kNone);
        case Installed::kSse:
            return mx::ProcessorHas(mx::InstructionSet::kSse);
        case Installed::kSse2:
            return mx::ProcessorHas(mx::InstructionSet::kSse2);
        case Installed::k3DNow:
            return mx::ProcessorHas(Installed3DNowFamily(false).needs);
        case Installed::k3DNowExtended:
            return mx::ProcessorHas(Installed3DNowFamily(true).needs);
    }
    return false;
}

// ---- Comparing tables ------------------------------------------------------------

// Where a routine of one entry comes from: the families that have it there,
// or the first-call stub.
template <auto Member, typename Routine>
std::string Describe(Routine routine) {
    if (routine == nullptr) return "nothing";
    if (routine == mx::dispatch::kFirstCallStubs.*Member) return "its first-call stub";
    std::string s;
    for (const mx::Family& f : mx::Families())
        if ((*f.routines).*Member == routine) s += (s.empty() ? "" : " = ") + std::string(f.name);
    return s.empty() ? "an unknown routine" : "the " + s + " routine";
}

inline ::testing::AssertionResult SameTable(const mx::RoutineTable& actual,
                                            const mx::RoutineTable& expected) {
    std::string differences;
#define MXTEST_COMPARE_ENTRY(index, Name, Result, Params, Args)                             \
    if (actual.Name != expected.Name)                                                       \
        differences += "\n  entry " #index " (Mx" #Name ") holds " +                        \
                       Describe<&mx::RoutineTable::Name>(actual.Name) + ", expected " +     \
                       Describe<&mx::RoutineTable::Name>(expected.Name);
    MX_FOR_EACH_ENTRY(MXTEST_COMPARE_ENTRY)
#undef MXTEST_COMPARE_ENTRY
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the tables differ:" << differences;
}

inline ::testing::AssertionResult TableHolds(const mx::RoutineTable& expected) {
    return SameTable(mx::dispatch::Contents(mx::dispatch::gFunctionTable), expected);
}

// ---- Every public entry against a table of routines -------------------------------

// Seeded values of each argument type. The viewport is a plausible one; every
// other object is floats alone.
template <typename T>
T Seeded(Random& r) {
    if constexpr (std::is_same_v<T, float>) {
        return r.Uniform(-2.0f, 2.0f);
    } else if constexpr (std::is_same_v<T, MXVIEWPORT>) {
        return MXVIEWPORT{8, 4, 640, 480, r.Uniform(0.0f, 0.25f), r.Uniform(0.75f, 1.0f)};
    } else {
        T v{};
        auto e = Elements(v);
        for (float& f : e) f = r.Uniform(-2.0f, 2.0f);
        std::memcpy(&v, e.data(), sizeof v);
        return v;
    }
}

template <mx::Entry E>
typename family::SignatureOf<E>::Args SeededArgs(Random& r) {
    using S = family::SignatureOf<E>;
    using Inputs = typename S::Inputs;
    // Braced initialisation draws the inputs in order.
    const Inputs inputs = [&]<std::size_t... I>(std::index_sequence<I...>) {
        return Inputs{Seeded<std::tuple_element_t<I, Inputs>>(r)...};
    }(std::make_index_sequence<std::tuple_size_v<Inputs>>{});
    return S::Expand(inputs);
}

// Each entry called through `entry` and through `routine` on the same seeded
// arguments: the same result, bit for bit, returned the same way.
template <mx::Entry E, typename Routine>
::testing::AssertionResult SameOutcome(Routine entry, Routine routine, std::uint32_t seed,
                                       int cases) {
    using S = family::SignatureOf<E>;
    Random r(seed + static_cast<std::uint32_t>(E));
    for (int c = 0; c < cases; ++c) {
        const auto args = SeededArgs<E>(r);
        const family::Outcome expected = S::Run(routine, args, family::Separate());
        const family::Outcome actual = S::Run(entry, args, family::Separate());
        if (auto same = family::BitIdentical(actual, expected); !same) {
            return ::testing::AssertionFailure()
                   << "case " << c << ", inputs " << family::ShowInputs(expected) << ": "
                   << same.message();
        }
    }
    return ::testing::AssertionSuccess();
}

// Every public entry gives what `routines` gives for its entry.
inline ::testing::AssertionResult PublicEntriesRun(const mx::RoutineTable& routines,
                                                   std::uint32_t seed, int cases = 4) {
    std::string failures;
#define MXTEST_CALL_ENTRY(index, Name, Result, Params, Args)                                   \
    if (auto same = SameOutcome<mx::Entry::Name>(&Mx##Name, routines.Name, seed, cases); !same) \
        failures += "\n  Mx" #Name ": " + std::string(same.message());
    MX_FOR_EACH_ENTRY(MXTEST_CALL_ENTRY)
#undef MXTEST_CALL_ENTRY
    if (failures.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "public entries that ran another routine:" << failures;
}

}  // namespace mxtest::dispatch
