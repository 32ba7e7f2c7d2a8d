// Calls any family's routine of any entry generically, from the routine's
// signature alone: outputs are non-const pointers, inputs const pointers or
// floats by value. Every object is placed in one byte buffer, at a chosen
// slot and offset, so that tests can alias outputs with inputs and move
// arguments off 16-byte alignment without undefined behaviour.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "families.h"
#include "mx/mx.h"
#include "routine_table.h"

namespace mxtest::family {

// ---- Families the processor can run --------------------------------------

// A family whose instruction set the processor lacks is skipped (and says
// so) rather than run.
inline bool ProcessorRuns(mx::InstructionSet needs) {
    return mx::ProcessorHas(needs);
}

// gtest parameter names allow letters, digits and '_' only.
inline std::string TestName(std::string_view text) {
    std::string name;
    for (char c : text) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        name += ok ? c : '_';
    }
    return name;
}

inline std::string_view ShortName(mx::Entry entry) {
    return mx::kEntryNames[static_cast<std::size_t>(entry)].substr(2);  // without "Mx"
}

inline const mx::Family& ReferenceFamily() {
    return mx::Families().front();
}

// ---- Entries by number -----------------------------------------------------

template <mx::Entry E>
struct EntryInfo;
#define MXTEST_ENTRY_INFO(index, Name, Result, Params, Args)     \
    template <>                                                 \
    struct EntryInfo<mx::Entry::Name> {                         \
        using Routine = mx::routine::Name;                      \
        static constexpr auto kMember = &mx::RoutineTable::Name; \
    };
MX_FOR_EACH_ENTRY(MXTEST_ENTRY_INFO)
#undef MXTEST_ENTRY_INFO

// ---- Parameters by kind ----------------------------------------------------

template <typename P>
struct Param {  // a float by value
    using Value = float;
    static constexpr bool kPointer = false;
    static constexpr bool kOutput = false;
};
template <typename T>
struct Param<T*> {  // an output
    using Value = T;
    static constexpr bool kPointer = true;
    static constexpr bool kOutput = true;
};
template <typename T>
struct Param<const T*> {  // an input object
    using Value = T;
    static constexpr bool kPointer = true;
    static constexpr bool kOutput = false;
};

// Objects made only of floats (every Mx type but the viewport, and float).
template <typename T>
inline constexpr bool kFloatsOnly = !std::is_same_v<T, MXVIEWPORT>;

template <typename T>
std::vector<float> FloatsOf(const T& v) {
    std::vector<float> out(sizeof(T) / sizeof(float));
    std::memcpy(out.data(), &v, sizeof(T));
    return out;
}

inline constexpr std::size_t kMaxParams = 8;
inline constexpr std::size_t kSlotBytes = 96;  // the largest object, 64 bytes, at offset up to 12, and a gap
inline constexpr unsigned char kFill = 0xA5;    // bytes of untouched memory and of unset outputs

// Where each pointer argument lives: parameter i points into slot[i], at
// offset[slot[i]] bytes past the slot's 16-byte-aligned start. Parameters
// that share a slot are the same object.
struct Placement {
    std::array<std::size_t, kMaxParams> slot{};
    std::array<std::size_t, kMaxParams> offset{};
};

// Every parameter in a slot of its own, all at one offset.
inline Placement Separate(std::size_t offset = 0) {
    Placement p;
    for (std::size_t i = 0; i < kMaxParams; ++i) {
        p.slot[i] = i;
        p.offset[i] = offset;
    }
    return p;
}

enum class Returned { kFirstOutput, kNull, kOtherPointer, kNoPointer };

inline const char* ToString(Returned r) {
    switch (r) {
        case Returned::kFirstOutput:
            return "the first output";
        case Returned::kNull:
            return "null";
        case Returned::kOtherPointer:
            return "some other pointer";
        case Returned::kNoPointer:
            return "no pointer";
    }
    return "?";
}

// What one call did, flattened to floats.
struct Outcome {
    Returned returned = Returned::kNoPointer;
    // The outputs in parameter order, then a float result if there is one.
    std::vector<std::vector<float>> outputs;
    // Each output's contents before the call (a float result: empty).
    std::vector<std::vector<float>> before;
    // Every float-only input object, in parameter order.
    std::vector<std::vector<float>> inputs;
    // The floats passed by value, in parameter order.
    std::vector<float> scalars;
    // Bytes outside the outputs that the call changed.
    bool wroteElsewhere = false;
};

inline bool BitEqual(const std::vector<float>& a, const std::vector<float>& b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0);
}

inline std::string Show(const std::vector<float>& v) {
    std::string s = "(";
    for (std::size_t i = 0; i < v.size(); ++i) {
        if (i != 0) s += ", ";
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.9g", static_cast<double>(v[i]));
        s += buf;
    }
    return s + ")";
}

inline std::string ShowInputs(const Outcome& o) {
    std::string s;
    for (const auto& in : o.inputs) s += Show(in) + " ";
    if (!o.scalars.empty()) s += Show(o.scalars);
    return s;
}

inline ::testing::AssertionResult BitIdentical(const Outcome& actual, const Outcome& expected) {
    if (actual.returned != expected.returned) {
        return ::testing::AssertionFailure() << "returned " << ToString(actual.returned)
                                             << ", expected " << ToString(expected.returned);
    }
    if (actual.wroteElsewhere) {
        return ::testing::AssertionFailure() << "wrote memory outside its outputs";
    }
    for (std::size_t k = 0; k < expected.outputs.size(); ++k) {
        if (!BitEqual(actual.outputs[k], expected.outputs[k])) {
            return ::testing::AssertionFailure()
                   << "output " << k << " is " << Show(actual.outputs[k]) << ", expected "
                   << Show(expected.outputs[k]);
        }
    }
    return ::testing::AssertionSuccess();
}

// The routine type of an entry, taken apart.
template <typename Fn>
struct Signature;
template <typename R, typename... P>
struct Signature<R (*)(P...)> {
    using Fn = R (*)(P...);
    using Result = R;
    using Params = std::tuple<P...>;
    static constexpr std::size_t kArity = sizeof...(P);
    static_assert(kArity <= kMaxParams);
    // Every argument's value: what an input holds, what an output starts as.
    using Args = std::tuple<typename Param<P>::Value...>;
    // The inputs alone, in order: what a test states.
    using Inputs = decltype(std::tuple_cat(
        std::conditional_t<Param<P>::kOutput, std::tuple<>,
                           std::tuple<typename Param<P>::Value>>{}...));

    template <std::size_t I>
    using P_ = std::tuple_element_t<I, Params>;

    template <std::size_t I>
    static constexpr bool IsPointer() {
        return Param<P_<I>>::kPointer;
    }
    template <std::size_t I>
    static constexpr bool IsOutput() {
        return Param<P_<I>>::kOutput;
    }
    // Position of parameter I among the inputs.
    template <std::size_t I>
    static constexpr std::size_t InputIndex() {
        constexpr std::array<bool, sizeof...(P)> outputs{Param<P>::kOutput...};
        std::size_t n = 0;
        for (std::size_t i = 0; i < I; ++i) n += outputs[i] ? 0 : 1;
        return n;
    }

    template <typename F>
    static void ForEachParam(F&& f) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (f(std::integral_constant<std::size_t, I>{}), ...);
        }(std::index_sequence_for<P...>{});
    }

    // The full argument list: outputs start as kFill bytes.
    static Args Expand(const Inputs& inputs) {
        Args args;
        ForEachParam([&](auto ic) {
            constexpr std::size_t I = decltype(ic)::value;
            if constexpr (IsOutput<I>()) {
                std::memset(&std::get<I>(args), kFill, sizeof(std::get<I>(args)));
            } else {
                std::get<I>(args) = std::get<InputIndex<I>()>(inputs);
            }
        });
        return args;
    }

    static Outcome Run(Fn routine, const Args& args, const Placement& where) {
        alignas(16) std::array<unsigned char, kMaxParams * kSlotBytes> memory;
        memory.fill(kFill);
        auto address = [&](std::size_t i) {
            return memory.data() + where.slot[i] * kSlotBytes + where.offset[where.slot[i]];
        };
        Outcome outcome;
        ForEachParam([&](auto ic) {
            constexpr std::size_t I = decltype(ic)::value;
            if constexpr (IsPointer<I>()) {
                const auto& value = std::get<I>(args);
                std::memcpy(address(I), &value, sizeof value);
            }
        });
        // Outputs' starting contents: what their slots hold, aliased inputs included.
        ForEachParam([&](auto ic) {
            constexpr std::size_t I = decltype(ic)::value;
            using T = std::tuple_element_t<I, Args>;
            if constexpr (IsOutput<I>()) {
                T value;
                std::memcpy(&value, address(I), sizeof value);
                outcome.before.push_back(FloatsOf(value));
            } else if constexpr (IsPointer<I>() && kFloatsOnly<T>) {
                outcome.inputs.push_back(FloatsOf(std::get<I>(args)));
            } else if constexpr (!IsPointer<I>()) {
                outcome.scalars.push_back(std::get<I>(args));
            }
        });
        const auto untouched = memory;

        auto argument = [&](auto ic) -> P_<decltype(ic)::value> {
            constexpr std::size_t I = decltype(ic)::value;
            if constexpr (IsPointer<I>()) {
                // The bytes hold an object of this type: copied in above.
                return reinterpret_cast<P_<I>>(address(I));
            } else {
                return std::get<I>(args);
            }
        };
        auto call = [&]<std::size_t... I>(std::index_sequence<I...>) {
            return routine(argument(std::integral_constant<std::size_t, I>{})...);
        };
        std::size_t firstOutput = kMaxParams;
        ForEachParam([&](auto ic) {
            constexpr std::size_t I = decltype(ic)::value;
            if (IsOutput<I>() && firstOutput == kMaxParams) firstOutput = I;
        });
        std::vector<float> result;
        if constexpr (std::is_void_v<R>) {
            call(std::index_sequence_for<P...>{});
        } else if constexpr (std::is_pointer_v<R>) {
            const void* r = call(std::index_sequence_for<P...>{});
            outcome.returned = r == nullptr                                             ? Returned::kNull
                               : firstOutput < kMaxParams && r == address(firstOutput) ? Returned::kFirstOutput
                                                                                         : Returned::kOtherPointer;
        } else {
            result.push_back(call(std::index_sequence_for<P...>{}));
        }

        std::vector<bool> isOutput(memory.size(), false);
        ForEachParam([&](auto ic) {
            constexpr std::size_t I = decltype(ic)::value;
            using T = std::tuple_element_t<I, Args>;
            if constexpr (IsOutput<I>()) {
                T value;
                std::memcpy(&value, address(I), sizeof value);
                outcome.outputs.push_back(FloatsOf(value));
                const auto start = static_cast<std::size_t>(address(I) - memory.data());
                std::fill_n(isOutput.begin() + static_cast<std::ptrdiff_t>(start), sizeof(T), true);
            }
        });
        if (!result.empty()) {
            outcome.outputs.push_back(result);
            outcome.before.emplace_back();
        }
        for (std::size_t b = 0; b < memory.size(); ++b) {
            if (!isOutput[b] && memory[b] != untouched[b]) outcome.wroteElsewhere = true;
        }
        return outcome;
    }
};

// How far a family's result may lie from the reference's, element by
// element: within `ulps` units in the last place, or within the sum of the
// bounds below. NaN matches only NaN.
struct Tolerance {
    std::uint32_t ulps = 0;
    double relative = 0;  // times |the reference element|
    double ofOutput = 0;  // times the largest |element| of the same reference output
    double ofInputs = 0;  // times the largest |element| of the input objects
    double absolute = 0;
};

inline std::uint32_t UlpsApart(float a, float b) {
    auto key = [](float f) {
        std::uint32_t u;
        std::memcpy(&u, &f, sizeof u);
        return (u & 0x80000000u) ? static_cast<std::int64_t>(0x80000000u) - (u & 0x7FFFFFFFu)
                                 : static_cast<std::int64_t>(0x80000000u) + u;
    };
    const std::int64_t d = key(a) - key(b);
    return static_cast<std::uint32_t>(std::min<std::int64_t>(d < 0 ? -d : d, 0xFFFFFFFF));
}

inline double LargestMagnitude(const std::vector<std::vector<float>>& objects) {
    double m = 0;
    for (const auto& o : objects)
        for (float f : o)
            if (std::isfinite(f)) m = std::max(m, std::fabs(static_cast<double>(f)));
    return m;
}

// `actual` against `expected` (one output), scales taken from `expected`
// and from the inputs' largest element.
inline ::testing::AssertionResult Within(const std::vector<float>& actual,
                                         const std::vector<float>& expected, const Tolerance& t,
                                         double inputScale) {
    if (actual.size() != expected.size()) return ::testing::AssertionFailure() << "size differs";
    const double outputScale = LargestMagnitude({expected});
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const float a = actual[i];
        const float e = expected[i];
        if (std::isnan(a) && std::isnan(e)) continue;
        if (std::isnan(a) || std::isnan(e)) {
            return ::testing::AssertionFailure() << "element " << i << " is " << a << ", expected " << e;
        }
        if (a == e || UlpsApart(a, e) <= t.ulps) continue;
        const double bound = t.relative * std::fabs(static_cast<double>(e)) + t.ofOutput * outputScale +
                             t.ofInputs * inputScale + t.absolute;
        const double diff = std::fabs(static_cast<double>(a) - static_cast<double>(e));
        if (!(diff <= bound)) {
            return ::testing::AssertionFailure()
                   << "element " << i << " is " << Show(actual) << "[" << i << "], expected "
                   << Show(expected) << "[" << i << "]: " << diff << " apart (" << UlpsApart(a, e)
                   << " ulps), allowed " << bound;
        }
    }
    return ::testing::AssertionSuccess();
}

template <mx::Entry E>
using SignatureOf = Signature<typename EntryInfo<E>::Routine>;
template <mx::Entry E>
using InputsOf = typename SignatureOf<E>::Inputs;

// Matrices for the tables of cases.
inline MXMATRIX Diagonal(float a, float b, float c, float d) {
    MXMATRIX m{};
    m._11 = a;
    m._22 = b;
    m._33 = c;
    m._44 = d;
    return m;
}

inline MXMATRIX Translation(float x, float y, float z) {
    MXMATRIX m = Diagonal(1, 1, 1, 1);
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

}  // namespace mxtest::family
