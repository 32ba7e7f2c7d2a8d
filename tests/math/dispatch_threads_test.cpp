// The selection under concurrent calls: threads racing their first calls
// through the stubs, and the selection switched off and on while others
// call. Each call must run a routine of its own function, and each first
// enabling must ask the platform once.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <barrier>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "dispatch_support.h"
#include "families.h"
#include "function_table.h"
#include "mx/mx.h"
#include "selection.h"

namespace {

using mxtest::dispatch::TableHolds;

// ---- A platform that counts what it is asked, from any thread ------------------------

std::atomic<int> gRegistryReads{0};
std::atomic<int> gFeatureQueries{0};
// The processor's answers, set before any thread starts.
bool gHasSse = false;
bool gHasSse2 = false;

int CountingReadRegistry(std::uint32_t, const char*, void*, std::uint32_t) {
    gRegistryReads.fetch_add(1, std::memory_order_relaxed);
    return 0;
}

// This processor's SSE and SSE2, so that the selected routines run here and
// differ from the reference ones; never 3DNow!, whose instructions it lacks.
bool CountingFeatureUsable(std::uint32_t feature) {
    gFeatureQueries.fetch_add(1, std::memory_order_relaxed);
    return (feature == 6 && gHasSse) || (feature == 10 && gHasSse2);
}

std::uint32_t NoCpuidFlags() {
    return 0;
}

constexpr mx::dispatch::SelectionPlatform kCountingPlatform{CountingReadRegistry, CountingFeatureUsable,
                                                            NoCpuidFlags};

// ---- Calls with fixed arguments ------------------------------------------------------

using Floats = std::array<float, 16>;

template <typename T>
Floats Flat(const T& v) {
    static_assert(sizeof v <= sizeof(Floats));
    Floats f{};
    std::memcpy(f.data(), &v, sizeof v);
    return f;
}

const MXVECTOR2 kV2a{0.3f, -1.7f}, kV2b{2.5f, 0.125f}, kV2c{-0.75f, 1.1f}, kV2d{1.9f, -0.4f};
const MXVECTOR3 kV3{1.3f, -2.9f, 0.7f};
const MXVECTOR4 kV4{-0.6f, 1.45f, 2.2f, -3.1f};
const MXQUATERNION kQ{0.31f, -0.52f, 0.27f, 0.74f};
const MXMATRIX kM1{1.1f, -0.2f, 0.3f, 0.05f, 0.4f, 0.9f, -0.6f, 0.1f,
                   -0.3f, 0.7f, 1.2f, -0.25f, 2.0f, -1.5f, 0.8f, 1.0f};
const MXMATRIX kM2{0.7f, 0.15f, -0.45f, 0.0f, -0.35f, 1.3f, 0.2f, 0.6f,
                   0.55f, -0.1f, 0.95f, 0.3f, -1.2f, 0.4f, 2.6f, 0.9f};

// One function called with fixed arguments, through its public entry (null)
// or through a table's routine. Only functions whose routines call no other
// public entry: their results are those of a single routine.
struct Probe {
    std::string_view name;
    Floats (*call)(const mx::RoutineTable* routines);
};

const std::array kProbes{
    Probe{"Vec3Normalize",
          [](const mx::RoutineTable* t) {
              MXVECTOR3 out;
              (t != nullptr ? t->Vec3Normalize : &MxVec3Normalize)(&out, &kV3);
              return Flat(out);
          }},
    Probe{"Vec4Normalize",
          [](const mx::RoutineTable* t) {
              MXVECTOR4 out;
              (t != nullptr ? t->Vec4Normalize : &MxVec4Normalize)(&out, &kV4);
              return Flat(out);
          }},
    Probe{"MatrixMultiply",
          [](const mx::RoutineTable* t) {
              MXMATRIX out;
              (t != nullptr ? t->MatrixMultiply : &MxMatrixMultiply)(&out, &kM1, &kM2);
              return Flat(out);
          }},
    Probe{"Vec3TransformCoord",
          [](const mx::RoutineTable* t) {
              MXVECTOR3 out;
              (t != nullptr ? t->Vec3TransformCoord : &MxVec3TransformCoord)(&out, &kV3, &kM1);
              return Flat(out);
          }},
    Probe{"MatrixRotationX",
          [](const mx::RoutineTable* t) {
              MXMATRIX out;
              (t != nullptr ? t->MatrixRotationX : &MxMatrixRotationX)(&out, 0.8314f);
              return Flat(out);
          }},
    Probe{"Vec2Hermite",
          [](const mx::RoutineTable* t) {
              MXVECTOR2 out;
              (t != nullptr ? t->Vec2Hermite : &MxVec2Hermite)(&out, &kV2a, &kV2b, &kV2c, &kV2d, 0.37f);
              return Flat(out);
          }},
    Probe{"QuaternionInverse",
          [](const mx::RoutineTable* t) {
              MXQUATERNION out;
              (t != nullptr ? t->QuaternionInverse : &MxQuaternionInverse)(&out, &kQ);
              return Flat(out);
          }},
    Probe{"QuaternionLn",
          [](const mx::RoutineTable* t) {
              MXQUATERNION out;
              (t != nullptr ? t->QuaternionLn : &MxQuaternionLn)(&out, &kQ);
              return Flat(out);
          }},
};

// Each probe's results from every routine its entry may hold in these
// tests: the reference one, the x86 one, the selected one.
using Accepted = std::array<std::vector<Floats>, kProbes.size()>;

Accepted AcceptedResults(const mx::RoutineTable& selected) {
    const mx::RoutineTable withX86 =
        mxtest::dispatch::Overlay(mx::kReferenceRoutines, mxtest::dispatch::FamilyTable("x86"));
    Accepted accepted;
    for (std::size_t p = 0; p < kProbes.size(); ++p)
        for (const mx::RoutineTable* t : {&mx::kReferenceRoutines, &withX86, &selected})
            accepted[p].push_back(kProbes[p].call(t));
    return accepted;
}

bool IsAccepted(const std::vector<Floats>& accepted, const Floats& result) {
    for (const Floats& a : accepted)
        if (std::memcmp(a.data(), result.data(), sizeof result) == 0) return true;
    return false;
}

// ---- The fixture ---------------------------------------------------------------------

class Concurrent : public ::testing::Test {
  protected:
    void SetUp() override {
        gHasSse = mx::ProcessorHas(mx::InstructionSet::kSse);
        gHasSse2 = mx::ProcessorHas(mx::InstructionSet::kSse2);
        ASSERT_EQ(MxCpuOptimizations(0), DispatchNotInitialised);
        mx::dispatch::UsePlatform(&kCountingPlatform);

        // One selection made alone: what every later one must leave.
        ResetCounts();
        state_ = MxCpuOptimizations(1);
        queriesPerSelection_ = gFeatureQueries.load();
        selected_ = mx::dispatch::Contents(mx::dispatch::gFunctionTable);
        accepted_ = AcceptedResults(selected_);
    }
    void TearDown() override {
        MxCpuOptimizations(0);
        mx::dispatch::UsePlatform(nullptr);
    }

    static void ResetCounts() {
        gRegistryReads.store(0);
        gFeatureQueries.store(0);
    }

    // The table as at load: no selection made, every entry its stub.
    static void Rearm() {
        MxCpuOptimizations(0);
        mx::dispatch::Install(mx::dispatch::gFunctionTable, mx::dispatch::kFirstCallStubs);
        ResetCounts();
    }

    std::uint32_t state_ = DispatchNotInitialised;
    int queriesPerSelection_ = 0;
    mx::RoutineTable selected_;
    Accepted accepted_;
};

// Per-thread failures, read once the threads have joined.
using Failures = std::vector<std::string>;

std::string Report(const std::vector<Failures>& failures) {
    std::string s;
    for (const Failures& f : failures)
        for (const std::string& line : f) s += "\n  " + line;
    return s;
}

// A call through the public entry, checked against its accepted results.
void CallAndCheck(const Accepted& accepted, std::size_t probe, const std::string& when,
                  Failures& failures) {
    const Floats result = kProbes[probe].call(nullptr);
    if (!IsAccepted(accepted[probe], result))
        failures.push_back(when + ": Mx" + std::string(kProbes[probe].name) +
                           " gave a result of no routine of its own");
}

TEST_F(Concurrent, RacingFirstCallsSelectOnceAndEachRunsItsOwnFunction) {
    constexpr int kThreads = 16;
    constexpr int kRounds = 200;
    std::barrier sync(kThreads + 1);
    std::vector<Failures> failures(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            const std::size_t probe = static_cast<std::size_t>(t) % kProbes.size();
            for (int round = 0; round < kRounds; ++round) {
                sync.arrive_and_wait();  // the stubs are in place
                const std::string when = "round " + std::to_string(round) + ", thread " + std::to_string(t);
                CallAndCheck(accepted_, probe, when + ", first call", failures[static_cast<std::size_t>(t)]);
                CallAndCheck(accepted_, probe, when + ", second call", failures[static_cast<std::size_t>(t)]);
                sync.arrive_and_wait();
            }
        });
    }
    for (int round = 0; round < kRounds; ++round) {
        // No ASSERT in here: the threads wait for every round.
        Rearm();
        EXPECT_TRUE(TableHolds(mx::dispatch::kFirstCallStubs)) << "round " << round;
        sync.arrive_and_wait();  // go
        sync.arrive_and_wait();  // every thread has made its calls
        EXPECT_EQ(gRegistryReads.load(), 1) << "round " << round;
        EXPECT_EQ(gFeatureQueries.load(), queriesPerSelection_) << "round " << round;
        EXPECT_TRUE(TableHolds(selected_)) << "round " << round;
        EXPECT_EQ(MxCpuOptimizations(1), state_) << "round " << round;
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(Report(failures), "");
}

TEST_F(Concurrent, SwitchingOffAndOnWhileOthersCallKeepsEachCallerOnItsOwnFunction) {
    constexpr int kCallers = 7;
    constexpr int kSwitches = 300;
    std::atomic<bool> stop{false};
    std::barrier started(kCallers + 1);
    std::vector<Failures> failures(kCallers);
    std::vector<std::thread> callers;
    for (int t = 0; t < kCallers; ++t) {
        callers.emplace_back([&, t] {
            Failures& mine = failures[static_cast<std::size_t>(t)];
            started.arrive_and_wait();
            for (std::size_t n = 0; !stop.load(std::memory_order_relaxed) && mine.size() < 10; ++n)
                CallAndCheck(accepted_, (n + static_cast<std::size_t>(t)) % kProbes.size(),
                             "caller " + std::to_string(t), mine);
        });
    }
    ResetCounts();
    started.arrive_and_wait();
    for (int s = 0; s < kSwitches; ++s) {
        EXPECT_EQ(MxCpuOptimizations(0), DispatchNotInitialised);
        EXPECT_EQ(MxCpuOptimizations(1), state_);
    }
    stop.store(true);
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(Report(failures), "");
    EXPECT_EQ(gRegistryReads.load(), kSwitches);
    EXPECT_TRUE(TableHolds(selected_));
}

}  // namespace
