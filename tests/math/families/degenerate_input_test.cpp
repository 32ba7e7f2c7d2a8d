// Degenerate and borderline inputs, where the families' guards differ: one
// row per situation, with the outcome each family must give. A family without
// a routine of its own in the row's entry keeps the reference routine there,
// and is held to the reference's outcome.
//
// A new family needs no code here: only its outcome in each row whose entry
// it has a routine for.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "family_harness.h"
#include "seeded_inputs.h"

namespace {

using namespace mxtest::family;
using mx::Entry;
using V2 = MXVECTOR2;
using V3 = MXVECTOR3;
using V4 = MXVECTOR4;
using Q = MXQUATERNION;
using P = MXPLANE;
using M = MXMATRIX;

// ---- Outcomes ------------------------------------------------------------------

struct Expectation {
    std::string what;
    std::function<::testing::AssertionResult(const Outcome&)> holds;
};

::testing::AssertionResult ReturnedItsOutput(const Outcome& o) {
    if (o.returned == Returned::kFirstOutput || o.returned == Returned::kNoPointer)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "returned " << ToString(o.returned);
}

// Every element of every output is +0 or -0.
Expectation Zero() {
    return {"all zero", [](const Outcome& o) {
                if (auto r = ReturnedItsOutput(o); !r) return r;
                for (const auto& out : o.outputs)
                    for (float f : out)
                        if (f != 0.0f) return ::testing::AssertionFailure() << "gave " << Show(out);
                return ::testing::AssertionSuccess();
            }};
}

Expectation AllNaN() {
    return {"NaN in every component", [](const Outcome& o) {
                if (auto r = ReturnedItsOutput(o); !r) return r;
                for (const auto& out : o.outputs)
                    for (float f : out)
                        if (!std::isnan(f)) return ::testing::AssertionFailure() << "gave " << Show(out);
                return ::testing::AssertionSuccess();
            }};
}

// The first output within `t` of `expected`.
Expectation Values(std::vector<float> expected, Tolerance t) {
    return {"about " + Show(expected), [expected, t](const Outcome& o) {
                if (auto r = ReturnedItsOutput(o); !r) return r;
                return Within(o.outputs.front(), expected, t, LargestMagnitude(o.inputs));
            }};
}

// The first output a bit-for-bit copy of the first input.
Expectation Unchanged() {
    return {"the input unchanged", [](const Outcome& o) {
                if (auto r = ReturnedItsOutput(o); !r) return r;
                if (BitEqual(o.outputs.front(), o.inputs.front())) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << "gave " << Show(o.outputs.front());
            }};
}

// Every component of the first output an infinity or NaN.
Expectation NotFinite() {
    return {"infinities or NaN", [](const Outcome& o) {
                if (auto r = ReturnedItsOutput(o); !r) return r;
                for (float f : o.outputs.front())
                    if (std::isfinite(f)) return ::testing::AssertionFailure() << "gave " << Show(o.outputs.front());
                return ::testing::AssertionSuccess();
            }};
}

// Null, every output as it was before the call.
Expectation NullUntouched() {
    return {"null, outputs untouched", [](const Outcome& o) {
                if (o.returned != Returned::kNull)
                    return ::testing::AssertionFailure() << "returned " << ToString(o.returned);
                for (std::size_t k = 0; k < o.outputs.size(); ++k)
                    if (!BitEqual(o.outputs[k], o.before[k]))
                        return ::testing::AssertionFailure() << "output " << k << " became " << Show(o.outputs[k]);
                return ::testing::AssertionSuccess();
            }};
}

// MxMatrixInverse: null, the matrix untouched, the determinant written.
Expectation NullWithDeterminant(float det) {
    return {"null, output untouched, determinant written", [det](const Outcome& o) {
                if (o.returned != Returned::kNull)
                    return ::testing::AssertionFailure() << "returned " << ToString(o.returned);
                if (!BitEqual(o.outputs[0], o.before[0]))
                    return ::testing::AssertionFailure() << "the output became " << Show(o.outputs[0]);
                if (o.outputs[1] != std::vector<float>{det})
                    return ::testing::AssertionFailure() << "the determinant is " << Show(o.outputs[1]);
                return ::testing::AssertionSuccess();
            }};
}

Expectation Custom(std::string what, std::function<bool(const std::vector<float>&)> firstOutputOk) {
    return {what, [firstOutputOk](const Outcome& o) {
                if (auto r = ReturnedItsOutput(o); !r) return r;
                if (firstOutputOk(o.outputs.front())) return ::testing::AssertionSuccess();
                return ::testing::AssertionFailure() << "gave " << Show(o.outputs.front());
            }};
}

// ---- Rows -------------------------------------------------------------------------

struct Row {
    std::string situation;
    Entry entry;
    // Runs the routine of this family, or the reference routine where the
    // family has none.
    std::function<Outcome(const mx::RoutineTable&)> run;
    std::function<bool(const mx::RoutineTable&)> hasRoutine;
    std::vector<std::pair<std::string_view, Expectation>> expected;  // by family name
};

template <Entry E>
Row MakeRow(std::string situation, InputsOf<E> inputs,
            std::vector<std::pair<std::string_view, Expectation>> expected) {
    using S = SignatureOf<E>;
    constexpr auto kMember = EntryInfo<E>::kMember;
    return {std::string(ShortName(E)) + " " + situation, E,
            [inputs](const mx::RoutineTable& family) {
                auto routine = family.*kMember != nullptr ? family.*kMember : mx::kReferenceRoutines.*kMember;
                return S::Run(routine, S::Expand(inputs), Separate());
            },
            [](const mx::RoutineTable& family) { return family.*kMember != nullptr; }, std::move(expected)};
}


// The 3DNow! families over the model of the instructions; over the
// instructions themselves they run only under an emulator that neither
// saturates nor flushes, where these rows do not apply.
constexpr std::string_view k3DNow = "3DNow! model";
constexpr std::string_view kExtended3DNow = "extended 3DNow! model";

constexpr Tolerance kRounding{.ulps = 2};
constexpr Tolerance kTable{.relative = 1.5e-6};  // the table's stated error
constexpr Tolerance kRefined{.relative = 0x1p-20};
// One refined reciprocal (about 2^-22) and the product's rounding.
constexpr Tolerance kOneReciprocal{.relative = 0x1p-21};

// Slerp's operands: from the identity towards (s, 0, 0, c), a rotation about
// x whose dot product with the identity is exactly c.
constexpr Q kIdentityQuaternion{0, 0, 0, 1};
constexpr Q kSlerpFrom{0.5f, -0.5f, 0.5f, 0.5f};
Q Negated(const Q& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}
std::vector<float> Floats(const Q& q) {
    return {q.x, q.y, q.z, q.w};
}
Q WithDot(float c) {
    const double s = std::sqrt(1.0 - static_cast<double>(c) * static_cast<double>(c));
    return {static_cast<float>(s), 0, 0, c};
}
// (1 - t)*identity + t*q, each product and the sum rounded to float.
std::vector<float> LinearSlerp(const Q& q, float t) {
    const float w1 = 1.0f - t;
    const float x = t * q.x;
    const float w = w1 + t * q.w;
    return {x, 0, 0, w};
}
// Linear and spherical weights differ by about t(1 - t^2) theta^2 / 6 of the
// output: below 2e-6 for these angles (theta^2 = 2(1 - c) at most 2e-5).
constexpr Tolerance kSlerpNearLinear{.absolute = 2e-6};
// The 3DNow! polynomial sine: within 4e-7 of sin x.
constexpr Tolerance kPolynomialSine{.absolute = 1e-6};

const std::vector<Row>& Rows() {
    static const std::vector<Row> rows{
        // Normalisation: the zero tests differ (reference: squared length at
        // most 2^-126; x86: exactly 0; SSE: below 2^-46), and so do the
        // unit-length shortcuts (reference 2^-23, x86 1e-5, SSE none).
        MakeRow<Entry::Vec3Normalize>("of the zero vector", {V3{0, 0, 0}},
                                      {{"reference", Zero()},
                                       {"x86", Zero()},
                                       {"SSE", Zero()},
                                       {"SSE2", Zero()},
                                       {k3DNow, Zero()}}),
        MakeRow<Entry::Vec3Normalize>("of (1e-8, 0, 0), squared length 1e-16 below 2^-46", {V3{1e-8f, 0, 0}},
                                      {{"reference", Values({1, 0, 0}, kRounding)},
                                       {"x86", Values({1, 0, 0}, kTable)},
                                       {"SSE", Zero()},
                                       {"SSE2", Zero()},
                                       // 1e-16 is far above FLT_MIN.
                                       {k3DNow, Values({1, 0, 0}, kRefined)}}),
        MakeRow<Entry::Vec3Normalize>(
            "of (1e-20, 0, 0), squared length a subnormal 1e-40", {V3{1e-20f, 0, 0}},
            {{"reference", Zero()},
             // Not zero: only an exact 0 is; the table then scales a
             // subnormal as if it were normal, so only the direction is sure.
             {"x86", Custom("along +x, finite, not zero",
                            [](const std::vector<float>& v) {
                                return std::isfinite(v[0]) && v[0] > 0 && v[1] == 0 && v[2] == 0;
                            })},
             {"SSE", Zero()},
             {"SSE2", Zero()},
             // The squares are flushed to zero.
             {k3DNow, Zero()}}),
        MakeRow<Entry::Vec3Normalize>("of (1 + 4e-6, 0, 0), squared length within 1e-5 of 1",
                                      {V3{1.0f + 4e-6f, 0, 0}},
                                      {{"reference", Values({1, 0, 0}, kRounding)},
                                       {"x86", Unchanged()},
                                       {"SSE", Values({1, 0, 0}, kRefined)},
                                       {"SSE2", Values({1, 0, 0}, kRefined)},
                                       {k3DNow, Values({1, 0, 0}, kRefined)}}),
        MakeRow<Entry::Vec3Normalize>("of (2, 0, 0)", {V3{2, 0, 0}},
                                      {{"reference", Values({1, 0, 0}, {})},
                                       {"x86", Values({1, 0, 0}, kTable)},
                                       {"SSE", Values({1, 0, 0}, kRefined)},
                                       {"SSE2", Values({1, 0, 0}, kRefined)},
                                       {k3DNow, Values({1, 0, 0}, kRefined)}}),
        MakeRow<Entry::Vec2Normalize>("of the zero vector", {V2{0, 0}}, {{"reference", Zero()}, {k3DNow, Zero()}}),
        MakeRow<Entry::Vec2Normalize>("of (1e-20, 1e-20), squares flushed to zero", {V2{1e-20f, 1e-20f}},
                                      {{"reference", Zero()}, {k3DNow, Zero()}}),
        MakeRow<Entry::Vec4Normalize>("of the zero vector", {V4{0, 0, 0, 0}},
                                      {{"reference", Zero()}, {"SSE", AllNaN()}, {k3DNow, Zero()}}),
        MakeRow<Entry::QuaternionNormalize>("of the zero quaternion", {Q{0, 0, 0, 0}},
                                            {{"reference", Zero()}, {"SSE", AllNaN()}, {k3DNow, Zero()}}),
        MakeRow<Entry::PlaneNormalize>("of a zero normal", {P{0, 0, 0, 5}},
                                       {{"reference", Zero()}, {"SSE", Zero()}, {"SSE2", Zero()}, {k3DNow, Zero()}}),
        MakeRow<Entry::PlaneNormalize>("of the normal (1e-8, 0, 0), squared length 1e-16 below 2^-46",
                                       {P{1e-8f, 0, 0, 5}},
                                       {{"reference", Values({1, 0, 0, 5e8f}, kRounding)},
                                        {"SSE", Zero()},
                                        {"SSE2", Zero()},
                                        {k3DNow, Values({1, 0, 0, 5e8f}, kRefined)}}),
        MakeRow<Entry::PlaneFromPoints>("of collinear points", {V3{0, 0, 0}, V3{1, 1, 1}, V3{2, 2, 2}},
                                        {{"reference", Zero()}, {"SSE", AllNaN()}, {"SSE2", AllNaN()}, {k3DNow, Zero()}}),
        MakeRow<Entry::PlaneFromPoints>("of one point three times", {V3{1, 2, 3}, V3{1, 2, 3}, V3{1, 2, 3}},
                                        {{"reference", Zero()}, {"SSE", AllNaN()}, {"SSE2", AllNaN()}, {k3DNow, Zero()}}),
        MakeRow<Entry::MatrixReflect>(
            "in a plane with a zero normal", {P{0, 0, 0, 1}},
            {{"reference", Values({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {})},
             // The fourth column is d's lane or a constant: only the
             // normal's columns are sure to carry the NaN.
             {"SSE", Custom("NaN in the first three columns", [](const std::vector<float>& m) {
                  for (std::size_t i = 0; i < 16; ++i)
                      if (i % 4 != 3 && !std::isnan(m[i])) return false;
                  return true;
              })},
             {"SSE2", Custom("NaN in the first three columns", [](const std::vector<float>& m) {
                  for (std::size_t i = 0; i < 16; ++i)
                      if (i % 4 != 3 && !std::isnan(m[i])) return false;
                  return true;
              })},
             // The normalised plane is the zero plane: nothing is reflected.
             {k3DNow, Values({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {})}}),
        MakeRow<Entry::MatrixShadow>("on a plane with a zero normal", {V4{1, 2, 3, 1}, P{0, 0, 0, 1}},
                                     {{"reference", Zero()}, {"SSE", Zero()}, {"SSE2", Zero()}, {k3DNow, Zero()}}),
        MakeRow<Entry::QuaternionInverse>("of the zero quaternion", {Q{0, 0, 0, 0}},
                                          {{"reference", Zero()}, {"SSE", AllNaN()}, {k3DNow, Zero()}}),
        MakeRow<Entry::MatrixInverse>("of the zero matrix", {M{}},
                                      {{"reference", NullWithDeterminant(0.0f)},
                                       {"SSE", NullUntouched()},
                                       {k3DNow, NullWithDeterminant(0.0f)},
                                       {kExtended3DNow, NullWithDeterminant(0.0f)}}),
        MakeRow<Entry::MatrixInverse>(
            "of a matrix with two equal rows",
            {mxtest::FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 5, 2, 3, 0, 1, 1})},
            {{"reference", NullWithDeterminant(0.0f)},
                                       {"SSE", NullUntouched()},
                                       {k3DNow, NullWithDeterminant(0.0f)},
                                       {kExtended3DNow, NullWithDeterminant(0.0f)}}),
        MakeRow<Entry::PlaneIntersectLine>("with a line parallel to the plane",
                                           {P{0, 1, 0, -1}, V3{0, 0, 0}, V3{1, 0, 0}},
                                           {{"reference", NullUntouched()}, {"SSE", NullUntouched()}, {k3DNow, NullUntouched()}}),
        MakeRow<Entry::PlaneIntersectLine>("with a line through one point twice",
                                           {P{0, 1, 0, -1}, V3{0, 3, 0}, V3{0, 3, 0}},
                                           {{"reference", NullUntouched()}, {"SSE", NullUntouched()}, {k3DNow, NullUntouched()}}),
        // No guard for w = 0 anywhere; 3DNow! saturates the reciprocal and
        // the products.
        MakeRow<Entry::Vec2TransformCoord>("with w = 0", {V2{1, 2}, Diagonal(1, 1, 1, 0)},
                                           {{"reference", NotFinite()},
                                            {"SSE", NotFinite()},
                                            {k3DNow, Values({FLT_MAX, FLT_MAX}, {})}}),
        MakeRow<Entry::Vec3TransformCoord>("with w = 0", {V3{1, 2, 3}, Diagonal(1, 1, 1, 0)},
                                           {{"reference", NotFinite()},
                                            {"SSE", NotFinite()},
                                            {k3DNow, Values({FLT_MAX, FLT_MAX, FLT_MAX}, {})}}),
        // The reference skips the division for w = 1; SSE always multiplies
        // by a refined reciprocal, which must be as good for 1 as for any w.
        MakeRow<Entry::Vec2TransformCoord>("with w = 1", {V2{1, 2}, Translation(10, 20, 30)},
                                           {{"reference", Values({11, 22}, {})},
                                            {"SSE", Values({11, 22}, kOneReciprocal)},
                                            {k3DNow, Values({11, 22}, kOneReciprocal)}}),
        MakeRow<Entry::Vec2TransformCoord>("with w = 3", {V2{3, 6}, Diagonal(1, 1, 1, 3)},
                                           {{"reference", Values({1, 2}, kRounding)},
                                            {"SSE", Values({1, 2}, kOneReciprocal)},
                                            {k3DNow, Values({1, 2}, kOneReciprocal)}}),
        MakeRow<Entry::Vec3TransformCoord>("with w = 1", {V3{1, 2, 3}, Translation(10, 20, 30)},
                                           {{"reference", Values({11, 22, 33}, {})},
                                            {"SSE", Values({11, 22, 33}, kOneReciprocal)},
                                            {k3DNow, Values({11, 22, 33}, kOneReciprocal)}}),
        MakeRow<Entry::Vec3TransformCoord>("with w = 2", {V3{1, 2, 3}, Diagonal(1, 1, 1, 2)},
                                           {{"reference", Values({0.5f, 1, 1.5f}, {})},
                                            {"SSE", Values({0.5f, 1, 1.5f}, kOneReciprocal)},
                                            {k3DNow, Values({0.5f, 1, 1.5f}, kOneReciprocal)}}),
        MakeRow<Entry::Vec3TransformCoord>("with w = 3", {V3{3, 6, 9}, Diagonal(1, 1, 1, 3)},
                                           {{"reference", Values({1, 2, 3}, kRounding)},
                                            {"SSE", Values({1, 2, 3}, kOneReciprocal)},
                                            {k3DNow, Values({1, 2, 3}, kOneReciprocal)}}),
        // Results that the reference leaves infinite: the 3DNow! arithmetic
        // saturates.
        MakeRow<Entry::PlaneTransform>("overflowing", {P{1e30f, -1e30f, 1e30f, 1e30f}, Diagonal(1e30f, 1e30f, 1e30f, 1e30f)},
                                       {{"reference", NotFinite()}, {k3DNow, Values({FLT_MAX, -FLT_MAX, FLT_MAX, FLT_MAX}, {})}}),
        // Slerp: the reference switches to linear weights only when 1 - |c|
        // is within 2^-23; 3DNow! when c (made positive) exceeds 0.99999.
        // A dot product of exactly 0: the reference keeps the second
        // operand's sign, 3DNow! counts 0 as negative and flips it.
        MakeRow<Entry::QuaternionSlerp>("of perpendicular rotations at t = 1",
                                        {kIdentityQuaternion, Q{0, 1, 0, 0}, 1.0f},
                                        {{"reference", Values({0, 1, 0, 0}, kRounding)},
                                         {k3DNow, Values({0, -1, 0, 0}, kPolynomialSine)}}),
        MakeRow<Entry::QuaternionSlerp>("of q and -q at t = 0.3", {kSlerpFrom, Negated(kSlerpFrom), 0.3f},
                                        {{"reference", Values(Floats(kSlerpFrom), kRounding)},
                                         {k3DNow, Values(Floats(kSlerpFrom), kRounding)}}),
        MakeRow<Entry::QuaternionSlerp>("of q and -q at t = 0.9", {kSlerpFrom, Negated(kSlerpFrom), 0.9f},
                                        {{"reference", Values(Floats(kSlerpFrom), kRounding)},
                                         {k3DNow, Values(Floats(kSlerpFrom), kRounding)}}),
        MakeRow<Entry::QuaternionSlerp>(
            "with a dot product of 1 - 5e-6, at t = 0.25", {kIdentityQuaternion, WithDot(1.0f - 5e-6f), 0.25f},
            {{"reference", Values(LinearSlerp(WithDot(1.0f - 5e-6f), 0.25f), kSlerpNearLinear)},
             {k3DNow, Values(LinearSlerp(WithDot(1.0f - 5e-6f), 0.25f), {})}}),
        MakeRow<Entry::QuaternionSlerp>(
            "with a dot product of 0.999989986 itself, at t = 0.25",
            {kIdentityQuaternion, WithDot(0.999989986f), 0.25f},
            {{"reference", Values(LinearSlerp(WithDot(0.999989986f), 0.25f), kSlerpNearLinear)},
             {k3DNow, Custom("spherical weights, not the linear ones", [](const std::vector<float>& q) {
                  const auto linear = LinearSlerp(WithDot(0.999989986f), 0.25f);
                  return !BitEqual(q, linear) && Within(q, linear, kSlerpNearLinear, 1.0);
              })}}),
    };
    return rows;
}

// ---- One test per family ------------------------------------------------------------

// A family by its place in the list of families, printed by its name.
struct FamilyAt {
    std::size_t index;
};

void PrintTo(const FamilyAt& f, std::ostream* os) {
    *os << "the " << mx::Families()[f.index].name << " family";
}

std::vector<FamilyAt> AllFamilies() {
    std::vector<FamilyAt> all;
    for (std::size_t f = 0; f < mx::Families().size(); ++f) all.push_back({f});
    return all;
}

class DegenerateInput : public ::testing::TestWithParam<FamilyAt> {};

TEST_P(DegenerateInput, GivesTheStatedOutcome) {
    const mx::Family& family = mx::Families()[GetParam().index];
    if (!ProcessorRuns(family.needs)) {
        GTEST_SKIP() << "this processor lacks the instruction set of the " << family.name << " family";
    }
    if (family.needs == mx::InstructionSet::k3DNow || family.needs == mx::InstructionSet::k3DNowExtended) {
        // These rows state what the processor's saturating, flushing
        // arithmetic gives; the model family shows it on every machine.
        GTEST_SKIP() << "the " << family.name << " family's edge behaviours are those of its model";
    }
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.situation);
        // Without a routine of its own, the family keeps the reference's.
        const std::string_view holder = row.hasRoutine(*family.routines) ? family.name : "reference";
        const Expectation* expected = nullptr;
        for (const auto& [name, e] : row.expected)
            if (name == holder) expected = &e;
        if (expected == nullptr) {
            ADD_FAILURE() << "no outcome stated for the " << holder << " family";
            continue;
        }
        const Outcome got = row.run(*family.routines);
        EXPECT_FALSE(got.wroteElsewhere) << "wrote memory outside its outputs";
        EXPECT_TRUE(expected->holds(got)) << "expected " << expected->what;
    }
}

INSTANTIATE_TEST_SUITE_P(Families, DegenerateInput, ::testing::ValuesIn(AllFamilies()),
                         [](const ::testing::TestParamInfo<FamilyAt>& p) {
                             return TestName(mx::Families()[p.param.index].name);
                         });

}  // namespace
