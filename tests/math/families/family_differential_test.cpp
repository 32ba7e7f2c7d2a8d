// Every family's routine of every entry against the reference routine of that
// entry, on seeded inputs of the function's own domain and on edge inputs
// where all families agree; then in place and off 16-byte alignment, where a
// routine must give bit for bit what it gives with separate, aligned objects.
//
// A new family needs no code here: only its tolerances (family_tolerances.h).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "family_domains.h"
#include "family_harness.h"
#include "family_tolerances.h"

namespace {

using namespace mxtest::family;

// Seeded inputs drawn for each entry and appended after its edge inputs, so the reference check of
// an entry runs its edges plus 300 cases.
constexpr std::size_t kRandomCases = 300;
// In place and alignment compare bit patterns; a few dozen inputs exercise
// every path (aligned or not, aliased or not) as well as hundreds would.
constexpr std::size_t kExactCases = 32;
// Each check stops starting new cases once it has added this many failures, so one broken routine
// does not flood the log.
constexpr int kMaxReports = 5;

// ---- One entry's cases, with the checks ------------------------------------------

class EntryCases {
  public:
    virtual ~EntryCases() = default;
    // The entry these cases stand for; CasesFor picks a test's cases by it.
    virtual Entry Id() const = 0;
    // Runs every case through the reference table and through family, each parameter in its own
    // aligned object, and fails where the two differ beyond t.
    virtual void AgreesWithReference(const mx::RoutineTable& family, const Tolerance& t) const = 0;
    // Checks that letting an output share one object with inputs of its type changes no bit of the
    // result.
    virtual void InPlace(const mx::RoutineTable& family) const = 0;
    // Checks that moving objects off alignment changes no bit of the result, and that the routine
    // writes nothing outside its outputs.
    virtual void OffAlignment(const mx::RoutineTable& family) const = 0;
};

// Holds one entry's argument tuples and, worked out at compile time from its signature, the sets
// of parameters that may be passed as one object.
template <Entry E>
class Cases final : public EntryCases {
    using S = SignatureOf<E>;
    using Args = typename S::Args;
    using Inputs = InputsOf<E>;
    // Pointer to the RoutineTable member holding this entry's routine; applied with .* to the
    // reference table and to any family's table alike.
    static constexpr auto kMember = EntryInfo<E>::kMember;

  public:
    Cases(const std::function<Inputs(Random&)>& generate, const std::vector<Inputs>& edges) {
        // Edge inputs come first, so the first kExactCases cases used by the bit-for-bit checks
        // start with the edge inputs.
        for (const Inputs& in : edges) cases_.push_back(S::Expand(in));
        // The seed depends only on the entry, so every run draws the same inputs for it.
        Random r(0x5EED0000u + static_cast<std::uint32_t>(E));
        for (std::size_t i = 0; i < kRandomCases; ++i) cases_.push_back(S::Expand(generate(r)));

        // Each output with each input of its type, and with all of them at once.
        S::ForEachParam([&](auto oc) {
            // The parameter index as a compile-time constant, needed because IsOutput,
            // tuple_element_t and std::get take it as a template argument.
            constexpr std::size_t O = decltype(oc)::value;
            if constexpr (S::template IsOutput<O>()) {
                std::vector<std::size_t> same;
                S::ForEachParam([&](auto ic) {
                    constexpr std::size_t I = decltype(ic)::value;
                    // An output can share its object only with a non-output pointer parameter of
                    // exactly its type; an output 0 with matching inputs 1 and 2 yields groups {0,
                    // 1}, {0, 2} and {0, 1, 2}.
                    if constexpr (S::template IsPointer<I>() && !S::template IsOutput<I>() &&
                                  std::is_same_v<std::tuple_element_t<O, Args>,
                                                 std::tuple_element_t<I, Args>>) {
                        same.push_back(I);
                    }
                });
                for (std::size_t i : same) aliasGroups_.push_back({O, i});
                // The all-at-once group is added only for two or more inputs, since with one it
                // would repeat the pair.
                if (same.size() > 1) {
                    std::vector<std::size_t> all{O};
                    all.insert(all.end(), same.begin(), same.end());
                    aliasGroups_.push_back(all);
                }
            }
        });
    }

    Entry Id() const override {
        return E;
    }

    void AgreesWithReference(const mx::RoutineTable& family, const Tolerance& t) const override {
        int reports = 0;
        for (std::size_t c = 0; c < cases_.size() && reports < kMaxReports; ++c) {
            // Both runs get the same arguments in separate objects, so any difference comes from
            // the routine itself.
            const Outcome ref = S::Run(mx::kReferenceRoutines.*kMember, cases_[c], Separate());
            const Outcome got = S::Run(family.*kMember, cases_[c], Separate());
            const auto ok = OutcomeAgrees(got, ref, t);
            if (!ok) {
                ++reports;
                ADD_FAILURE() << "case " << c << ", inputs " << ShowInputs(got) << ": " << ok.message();
            }
        }
    }

    void InPlace(const mx::RoutineTable& family) const override {
        int reports = 0;
        for (const auto& group : aliasGroups_) {
            for (std::size_t c = 0; c < kExactCases && c < cases_.size() && reports < kMaxReports; ++c) {
                Args args = cases_[c];
                // One shared object holds one value, so every parameter of the group, the output
                // included, first takes the value of the first input group[1]; for {0, 1, 2},
                // args[2] and args[0] become args[1].
                for (std::size_t k = 1; k < group.size(); ++k) CopyValue(args, group[1], group[k]);
                CopyValue(args, group[1], group[0]);
                Placement shared = Separate();
                // Every parameter of the group is pointed at the object of group[0], the output;
                // parameters outside the group keep their own.
                for (std::size_t p : group) shared.slot[p] = group[0];
                // The separate run gets the same equalised arguments, so only the sharing differs
                // between the two outcomes.
                const Outcome apart = S::Run(family.*kMember, args, Separate());
                const Outcome aliased = S::Run(family.*kMember, args, shared);
                const auto ok = BitIdentical(aliased, apart);
                if (!ok) {
                    ++reports;
                    ADD_FAILURE() << "parameters " << ShowGroup(group) << " as one object, case " << c
                                  << ", inputs " << ShowInputs(apart) << ": " << ok.message();
                }
            }
        }
    }

    void OffAlignment(const mx::RoutineTable& family) const override {
        std::vector<std::pair<std::string, Placement>> placements;
        // Every object moved by the same amount; offset 0 is the aligned baseline itself.
        for (std::size_t offset : {4u, 8u, 12u}) {
            placements.emplace_back("every object at offset " + std::to_string(offset), Separate(offset));
        }
        // Mixed: each object at a different offset, every offset for each.
        for (std::size_t k = 0; k < 4; ++k) {
            Placement p = Separate();
            // For k = 1, slots 0, 1, 2, 3, 4 get offsets 4, 8, 12, 0, 4; over k = 0 to 3 each slot
            // takes each of 0, 4, 8 and 12 once.
            for (std::size_t s = 0; s < kMaxParams; ++s) p.offset[s] = 4 * ((s + k) % 4);
            placements.emplace_back("object i at offset 4*((i+" + std::to_string(k) + ") mod 4)", p);
        }
        int reports = 0;
        for (std::size_t c = 0; c < kExactCases && c < cases_.size() && reports < kMaxReports; ++c) {
            // The aligned run is the baseline for every placement and also tells whether the
            // routine wrote outside its outputs.
            const Outcome aligned = S::Run(family.*kMember, cases_[c], Separate());
            if (aligned.wroteElsewhere) {
                ++reports;
                ADD_FAILURE() << "case " << c << ": wrote memory outside its outputs";
            }
            for (const auto& [name, where] : placements) {
                const auto ok = BitIdentical(S::Run(family.*kMember, cases_[c], where), aligned);
                if (!ok) {
                    ++reports;
                    ADD_FAILURE() << name << ", case " << c << ", inputs " << ShowInputs(aligned) << ": "
                                  << ok.message();
                }
            }
        }
    }

  private:
    // args[to] = args[from], for two parameters of one type.
    static void CopyValue(Args& args, std::size_t from, std::size_t to) {
        // std::get needs compile-time indices, so every pair of parameter indices is visited and
        // only same-typed pairs compile an assignment; the runtime test then picks the pair asked
        // for, and a pair of differing types copies nothing.
        S::ForEachParam([&](auto fc) {
            constexpr std::size_t F = decltype(fc)::value;
            S::ForEachParam([&](auto tc) {
                constexpr std::size_t T = decltype(tc)::value;
                if constexpr (std::is_same_v<std::tuple_element_t<F, Args>, std::tuple_element_t<T, Args>>) {
                    if (F == from && T == to) std::get<T>(args) = std::get<F>(args);
                }
            });
        });
    }

    // Joins parameter indices for failure messages, {0, 1, 2} giving "0, 1, 2".
    static std::string ShowGroup(const std::vector<std::size_t>& group) {
        std::string s;
        for (std::size_t p : group) s += (s.empty() ? "" : ", ") + std::to_string(p);
        return s;
    }

    // Argument tuples expanded by S::Expand from each input tuple: edge inputs first, then the
    // seeded ones.
    std::vector<Args> cases_;
    // Each group lists an output's index first, then the inputs that share its object.
    std::vector<std::vector<std::size_t>> aliasGroups_;
};

using CaseList = std::vector<std::unique_ptr<EntryCases>>;

// Turns each entry's domain into its cases.
struct CaseListSink {
    CaseList& list;
    template <Entry E>
    void Add(const std::function<InputsOf<E>(Random&)>& generate, const std::vector<InputsOf<E>>& edges = {}) {
        // The Cases constructor runs the generator at once, so every seeded input is drawn here.
        list.push_back(std::make_unique<Cases<E>>(generate, edges));
    }
};


// Each entry's domain: a generator of seeded inputs, then edge inputs.
const CaseList& AllCases() {
    // Built on first use and kept for the whole run, so every test of an entry reads the same
    // cases.
    static const CaseList list = [] {
        CaseList l;
        CaseListSink sink{l};
        StateDomains(sink);
        return l;
    }();
    return list;
}

// Linear search by Id; nullptr when StateDomains added no cases for the entry, which SetUp turns
// into a failure.
const EntryCases* CasesFor(Entry entry) {
    for (const auto& c : AllCases())
        if (c->Id() == entry) return c.get();
    return nullptr;
}

// ---- The parameterised tests: one per family and entry ----------------------

struct FamilyEntry {
    std::size_t family;
    Entry entry;
};

// Lets gtest print a parameter as the family name followed by the entry name.
void PrintTo(const FamilyEntry& p, std::ostream* os) {
    *os << mx::Families()[p.family].name << " " << mx::kEntryNames[static_cast<std::size_t>(p.entry)];
}

// One parameter per entry present in a family's table; absent entries get no test at all.
std::vector<FamilyEntry> AllFamilyEntries() {
    std::vector<FamilyEntry> all;
    const auto families = mx::Families();
    for (std::size_t f = 0; f < families.size(); ++f) {
        const auto present = mx::PresentEntries(*families[f].routines);
        for (std::size_t e = 0; e < mx::kEntryCount; ++e)
            if (present[e]) all.push_back({f, static_cast<Entry>(e)});
    }
    return all;
}

class FamilyRoutine : public ::testing::TestWithParam<FamilyEntry> {
  protected:
    void SetUp() override {
        // Skipped before the cases are looked up, so routines of a family this processor cannot
        // run are never called.
        if (!ProcessorRuns(Family().needs)) {
            GTEST_SKIP() << "this processor lacks the instruction set of the " << Family().name << " family";
        }
        cases_ = CasesFor(GetParam().entry);
        ASSERT_NE(cases_, nullptr) << "no input domain stated for " << ShortName(GetParam().entry);
    }
    const mx::Family& Family() const {
        return mx::Families()[GetParam().family];
    }
    const EntryCases* cases_ = nullptr;
};

TEST_P(FamilyRoutine, AgreesWithTheReference) {
    // A missing tolerance fails the test rather than skipping it, so every present entry of every
    // family needs one.
    const auto tolerance = ToleranceFor(Family().name, GetParam().entry);
    ASSERT_TRUE(tolerance.has_value()) << "no tolerance stated for the " << Family().name << " family's "
                                       << ShortName(GetParam().entry);
    cases_->AgreesWithReference(*Family().routines, *tolerance);
}

TEST_P(FamilyRoutine, GivesTheSameBitsInPlace) {
    cases_->InPlace(*Family().routines);
}

TEST_P(FamilyRoutine, GivesTheSameBitsOffAlignment) {
    cases_->OffAlignment(*Family().routines);
}

// Test names join the family name, as TestName gives it, and the entry's short name with an
// underscore.
INSTANTIATE_TEST_SUITE_P(Families, FamilyRoutine, ::testing::ValuesIn(AllFamilyEntries()),
                         [](const ::testing::TestParamInfo<FamilyEntry>& p) {
                             return TestName(mx::Families()[p.param.family].name) + "_" +
                                    std::string(ShortName(p.param.entry));
                         });

}  // namespace
