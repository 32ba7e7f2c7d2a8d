// Every family of math routines built for this target, on every entry,
// against the reference family, on inputs the fuzzer chooses. Two kinds of
// input per run, one entry at a time:
//  - a case from the entry's domain (its generator seeded from the input, or
//    one of its edge inputs): every family must agree with the reference
//    within its stated tolerance, as in the family tests;
//  - the input's remaining bytes laid over the arguments as they come (NaNs,
//    infinities, denormals, huge values): no routine may crash, trip a
//    sanitizer, write outside its outputs or return a pointer to anything but
//    its output or null, and each must give the same values in place and off
//    16-byte alignment as it gives with separate, aligned objects (the same
//    bits, but any NaN for a NaN). Results
//    are not compared with the reference's here: the tolerances hold only
//    where the inputs are well conditioned, which is what the domains state.
//
// Input layout: byte 0 the entry, bytes 1-4 the seed, byte 5 an edge input's
// number (a generated case if there is no such edge input), then the raw bytes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "families.h"
#include "family_domains.h"
#include "family_harness.h"
#include "family_tolerances.h"
#include "routine_table.h"

namespace {

using namespace mxtest::family;

// Bit for bit, except that a NaN matches any NaN: the sign and payload of a
// NaN made from NaN operands depend on the order of the operands, which a
// routine need not keep from one code path to another.
::testing::AssertionResult SameValues(const Outcome& actual, const Outcome& expected) {
    if (actual.returned != expected.returned) {
        return ::testing::AssertionFailure() << "returned " << ToString(actual.returned) << ", expected "
                                             << ToString(expected.returned);
    }
    if (actual.wroteElsewhere) return ::testing::AssertionFailure() << "wrote memory outside its outputs";
    for (std::size_t k = 0; k < expected.outputs.size(); ++k) {
        const std::vector<float>& a = actual.outputs[k];
        const std::vector<float>& e = expected.outputs[k];
        bool same = a.size() == e.size();
        for (std::size_t i = 0; same && i < a.size(); ++i) {
            same = (std::isnan(a[i]) && std::isnan(e[i])) || std::memcmp(&a[i], &e[i], sizeof(float)) == 0;
        }
        if (!same) {
            return ::testing::AssertionFailure() << "output " << k << " is " << Show(a) << ", expected " << Show(e);
        }
    }
    return ::testing::AssertionSuccess();
}

[[noreturn]] void Finding(const mx::Family& family, Entry entry, const std::string& what) {
    std::fprintf(stderr, "%.*s %.*s: %s\n", static_cast<int>(family.name.size()), family.name.data(),
                 static_cast<int>(mx::kEntryNames[static_cast<std::size_t>(entry)].size()),
                 mx::kEntryNames[static_cast<std::size_t>(entry)].data(), what.c_str());
    std::abort();
}

// The families that may run here, with their routine tables.
std::vector<const mx::Family*> RunnableFamilies() {
    std::vector<const mx::Family*> runnable;
    for (const mx::Family& family : mx::Families()) {
        if (ProcessorRuns(family.needs)) runnable.push_back(&family);
    }
    return runnable;
}

struct FuzzInput {
    std::uint32_t seed = 0;
    std::size_t edge = 0;
    std::span<const std::uint8_t> raw;
};

class EntryFuzz {
  public:
    virtual ~EntryFuzz() = default;
    virtual void Run(const FuzzInput& input) const = 0;
};

template <Entry E>
class EntryFuzzOf final : public EntryFuzz {
    using S = SignatureOf<E>;
    using Args = typename S::Args;
    using Inputs = InputsOf<E>;
    static constexpr auto kMember = EntryInfo<E>::kMember;

  public:
    EntryFuzzOf(std::function<Inputs(Random&)> generate, std::vector<Inputs> edges)
        : generate_(std::move(generate)), edges_(std::move(edges)) {}

    void Run(const FuzzInput& input) const override {
        InDomain(input);
        Raw(input);
    }

  private:
    void InDomain(const FuzzInput& input) const {
        Inputs inputs;
        if (input.edge < edges_.size()) {
            inputs = edges_[input.edge];
        } else {
            Random r(input.seed);
            inputs = generate_(r);
        }
        const Args args = S::Expand(inputs);
        const Outcome ref = S::Run(mx::kReferenceRoutines.*kMember, args, Separate());
        for (const mx::Family* family : Runnable()) {
            const auto routine = family->routines->*kMember;
            if (routine == nullptr) continue;
            const std::optional<Tolerance> tolerance = ToleranceFor(family->name, E);
            if (!tolerance) Finding(*family, E, "no tolerance stated");
            const auto ok = OutcomeAgrees(S::Run(routine, args, Separate()), ref, *tolerance);
            if (!ok) Finding(*family, E, "inputs " + ShowInputs(ref) + ": " + ok.message());
        }
    }

    void Raw(const FuzzInput& input) const {
        Inputs inputs;
        std::size_t used = 0;
        // Every input object's bytes as they come; what the input lacks is 0.
        std::apply(
            [&](auto&... in) {
                auto fill = [&](auto& object) {
                    unsigned char bytes[sizeof object] = {};
                    const std::size_t n = std::min(sizeof object, input.raw.size() - std::min(used, input.raw.size()));
                    if (n != 0) std::memcpy(bytes, input.raw.data() + used, n);
                    std::memcpy(&object, bytes, sizeof object);
                    used += sizeof object;
                };
                (fill(in), ...);
            },
            inputs);
        const Args args = S::Expand(inputs);
        for (const mx::Family* family : Runnable()) {
            const auto routine = family->routines->*kMember;
            if (routine == nullptr) continue;
            const Outcome aligned = S::Run(routine, args, Separate());
            if (aligned.wroteElsewhere) Finding(*family, E, "wrote memory outside its outputs");
            // Null or the output, as the reference may: which one can rightly
            // differ at a threshold (a determinant rounded to 0 or not).
            if (aligned.returned == Returned::kOtherPointer) {
                Finding(*family, E, "returned a pointer to neither its output nor null");
            }
            for (std::size_t offset : {4u, 8u, 12u}) {
                const auto ok = SameValues(S::Run(routine, args, Separate(offset)), aligned);
                if (!ok) {
                    Finding(*family, E, "objects at offset " + std::to_string(offset) + ", inputs " +
                                            ShowInputs(aligned) + ": " + ok.message());
                }
            }
            InPlace(*family, routine, args);
        }
    }

    // Each output as one object with each input of its type (given the
    // input's value first), against the same call on separate objects.
    static void InPlace(const mx::Family& family, typename S::Fn routine, const Args& args) {
        S::ForEachParam([&](auto oc) {
            constexpr std::size_t O = decltype(oc)::value;
            if constexpr (S::template IsOutput<O>()) {
                S::ForEachParam([&](auto ic) {
                    constexpr std::size_t I = decltype(ic)::value;
                    if constexpr (S::template IsPointer<I>() && !S::template IsOutput<I>() &&
                                  std::is_same_v<std::tuple_element_t<O, Args>, std::tuple_element_t<I, Args>>) {
                        Args same = args;
                        std::get<O>(same) = std::get<I>(same);
                        Placement shared = Separate();
                        shared.slot[I] = O;
                        const Outcome apart = S::Run(routine, same, Separate());
                        const auto ok = SameValues(S::Run(routine, same, shared), apart);
                        if (!ok) {
                            Finding(family, E, "parameters " + std::to_string(O) + " and " + std::to_string(I) +
                                                   " as one object, inputs " + ShowInputs(apart) + ": " +
                                                   ok.message());
                        }
                    }
                });
            }
        });
    }

    static const std::vector<const mx::Family*>& Runnable() {
        static const std::vector<const mx::Family*> families = RunnableFamilies();
        return families;
    }

    std::function<Inputs(Random&)> generate_;
    std::vector<Inputs> edges_;
};

struct FuzzListSink {
    std::vector<std::unique_ptr<EntryFuzz>> list;
    template <Entry E>
    void Add(const std::function<InputsOf<E>(Random&)>& generate, const std::vector<InputsOf<E>>& edges = {}) {
        list.push_back(std::make_unique<EntryFuzzOf<E>>(generate, edges));
    }
};

const std::vector<std::unique_ptr<EntryFuzz>>& AllEntries() {
    static const std::vector<std::unique_ptr<EntryFuzz>> list = [] {
        FuzzListSink sink;
        StateDomains(sink);
        if (sink.list.size() != mx::kEntryCount) {
            std::fprintf(stderr, "%zu entries have a domain, not %zu\n", sink.list.size(), mx::kEntryCount);
            std::abort();
        }
        return std::move(sink.list);
    }();
    return list;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The reference routines call other functions through the public entries:
    // those must run the reference routines too, whatever this processor
    // would be given, or the oracle would not be the reference.
    if (MxCpuOptimizations(0) != DispatchNotInitialised) {
        std::fprintf(stderr, "the public entries were set up before the fuzzer started\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint8_t head[6] = {};
    std::memcpy(head, data, std::min(size, sizeof head));
    FuzzInput input;
    input.seed = static_cast<std::uint32_t>(head[1] | (head[2] << 8) | (head[3] << 16)) |
                 (static_cast<std::uint32_t>(head[4]) << 24);
    input.edge = head[5];
    if (size > sizeof head) input.raw = std::span(data + sizeof head, size - sizeof head);
    AllEntries()[head[0] % mx::kEntryCount]->Run(input);
    return 0;
}
