// Bit-exact scalar models of the x86, SSE and SSE2 routines. Each model works
// its routine's formula one operation at a time, with the routine's grouping
// and the routine's roundings, and the routine must give the very same bits on
// seeded inputs: a sum taken in another order, or a rounding added or left
// out, shows here even where it stays within any tolerance.
#include <gtest/gtest.h>

#include "families.h"

#if MX_HAVE_X86_FAMILIES

#include <xmmintrin.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <vector>

#include "family_harness.h"
#include "simd/x86/x86_routines.h"
#include "test_support.h"

namespace {

using mx::InstructionSet;
using mxtest::Random;

// ---------------------------------------------------------------------------
// Single precision, one rounding per operation.

// A float whose +, - and * are each rounded to float once. The result passes
// through a volatile float, which drops the extended precision that x87 code
// would otherwise carry on; one operation on two floats, formed in extended
// precision and then rounded to float, is the correctly rounded float, the
// same bits as SSE.
struct Single {
    float f = 0.0f;
    Single() = default;
    Single(float value) : f(value) {}  // NOLINT: implicit, so formulas read as written
};

Single operator+(Single a, Single b) {
    volatile float r = a.f + b.f;
    return r;
}
Single operator-(Single a, Single b) {
    volatile float r = a.f - b.f;
    return r;
}
Single operator*(Single a, Single b) {
    volatile float r = a.f * b.f;
    return r;
}

// Four lanes of Single, as the SSE routines hold a row or a vector; a scalar
// times Lanes is the broadcast product.
struct Lanes {
    std::array<Single, 4> l{};
    Lanes() = default;
    Lanes(Single a, Single b, Single c, Single d) : l{a, b, c, d} {}
};

Lanes operator+(const Lanes& a, const Lanes& b) {
    return {a.l[0] + b.l[0], a.l[1] + b.l[1], a.l[2] + b.l[2], a.l[3] + b.l[3]};
}
Lanes operator-(const Lanes& a, const Lanes& b) {
    return {a.l[0] - b.l[0], a.l[1] - b.l[1], a.l[2] - b.l[2], a.l[3] - b.l[3]};
}
Lanes operator*(Single s, const Lanes& v) {
    return {s * v.l[0], s * v.l[1], s * v.l[2], s * v.l[3]};
}
Lanes operator*(const Lanes& v, Single s) {
    return {v.l[0] * s, v.l[1] * s, v.l[2] * s, v.l[3] * s};
}

// A vector, plane or quaternion in the low lanes, zeros above.
template <typename T>
Lanes Load(const T& value) {
    const auto e = mxtest::Elements(value);
    Lanes v;
    for (std::size_t i = 0; i < e.size(); ++i) v.l[i] = e[i];
    return v;
}

template <typename T>
void Store(T* out, const Lanes& v) {
    std::array<float, sizeof(T) / sizeof(float)> e{};
    for (std::size_t i = 0; i < e.size(); ++i) e[i] = v.l[i].f;
    std::memcpy(out, e.data(), sizeof(T));
}

// Row i (1 to 4) of a matrix.
Lanes Row(const MXMATRIX& m, std::size_t i) {
    const auto e = mxtest::Elements(m);
    const std::size_t k = 4 * (i - 1);
    return {e[k], e[k + 1], e[k + 2], e[k + 3]};
}

// The processor's estimates, as the SSE routines get them. Only called once
// the processor has said it has SSE: this file has no SSE flags of its own.
__attribute__((target("sse"))) float RsqrtEstimate(float s) {
    return _mm_cvtss_f32(_mm_rsqrt_ss(_mm_set_ss(s)));
}
__attribute__((target("sse"))) float RcpEstimate(float d) {
    return _mm_cvtss_f32(_mm_rcp_ss(_mm_set_ss(d)));
}

// ---------------------------------------------------------------------------
// SSE models (the SSE2 family's normalisations are the same operations).
namespace sse_model {

// One Newton-Raphson step, grouped as the routines state it:
// q1 = (0.5*r0) * (3 - (s*r0)*r0), r1 = (r0 + r0) - (r0*d)*r0.
Single Q1(Single s) {
    const Single r0 = RsqrtEstimate(s.f);
    return (0.5f * r0) * (3.0f - (s * r0) * r0);
}
Single R1(Single d) {
    const Single r0 = RcpEstimate(d.f);
    return (r0 + r0) - (r0 * d) * r0;
}

MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    Store(out, (v->x * Row(*m, 1) + Row(*m, 4)) + v->y * Row(*m, 2));
    return out;
}
MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    Store(out, (v->x * Row(*m, 1) + v->y * Row(*m, 2)) + (v->z * Row(*m, 3) + Row(*m, 4)));
    return out;
}
MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    Store(out, (v->x * Row(*m, 1) + v->y * Row(*m, 2)) + (v->z * Row(*m, 3) + v->w * Row(*m, 4)));
    return out;
}
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    Store(out, v->x * Row(*m, 1) + v->y * Row(*m, 2));
    return out;
}
MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    Store(out, (v->x * Row(*m, 1) + v->y * Row(*m, 2)) + v->z * Row(*m, 3));
    return out;
}
MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const Lanes p = (v->x * Row(*m, 1) + Row(*m, 4)) + v->y * Row(*m, 2);
    Store(out, p * R1(p.l[3]));
    return out;
}
MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const Lanes p = (v->x * Row(*m, 1) + v->y * Row(*m, 2)) + (v->z * Row(*m, 3) + Row(*m, 4));
    Store(out, p * R1(p.l[3]));
    return out;
}

std::array<Lanes, 4> Product(const MXMATRIX& a, const MXMATRIX& b) {
    std::array<Lanes, 4> rows;
    for (std::size_t i = 0; i < 4; ++i) {
        const Lanes ai = Row(a, i + 1);
        rows[i] = ((ai.l[0] * Row(b, 1) + ai.l[1] * Row(b, 2)) + ai.l[2] * Row(b, 3)) +
                  ai.l[3] * Row(b, 4);
    }
    return rows;
}
MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    const auto rows = Product(*m1, *m2);
    std::array<float, 16> e{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) e[4 * i + j] = rows[i].l[j].f;
    *out = mxtest::FromRows(e);
    return out;
}
MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    const auto rows = Product(*m1, *m2);
    std::array<float, 16> e{};
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j) e[4 * j + i] = rows[i].l[j].f;
    *out = mxtest::FromRows(e);
    return out;
}

// Curve weights, all four at once: ((s*B1 + B0) + s²*B2) + s³*B3, with
// s² = s*s and s³ = s²*s.
Lanes Weights(Single s, const Lanes& b0, const Lanes& b1, const Lanes& b2, const Lanes& b3) {
    const Single s2 = s * s;
    const Single s3 = s2 * s;
    return ((s * b1 + b0) + s2 * b2) + s3 * b3;
}
Lanes Blend(const Lanes& w, const Lanes& p0, const Lanes& p1, const Lanes& p2, const Lanes& p3) {
    return ((w.l[0] * p0 + w.l[1] * p1) + w.l[2] * p2) + w.l[3] * p3;
}

template <typename V>
V* Hermite(V* out, const V* v1, const V* t1, const V* v2, const V* t2, float s) {
    const Lanes w = Weights(s, {1, 0, 0, 0}, {0, 1, 0, 0}, {-3, -2, 3, -1}, {2, 1, -2, 1});
    Store(out, Blend(w, Load(*v1), Load(*t1), Load(*v2), Load(*t2)));
    return out;
}
template <typename V>
V* CatmullRom(V* out, const V* v0, const V* v1, const V* v2, const V* v3, float s) {
    const Lanes w = Weights(s, {0, 1, 0, 0}, {-0.5f, 0, 0.5f, 0}, {1, -2.5f, 2, -0.5f},
                            {-0.5f, 1.5f, -1.5f, 0.5f});
    Store(out, Blend(w, Load(*v0), Load(*v1), Load(*v2), Load(*v3)));
    return out;
}
template <typename V>
V* BaryCentric(V* out, const V* v1, const V* v2, const V* v3, float f, float g) {
    const Lanes p1 = Load(*v1);
    Store(out, (p1 + f * (Load(*v2) - p1)) + g * (Load(*v3) - p1));
    return out;
}

// s = (x² + y²) + z², the plane's d left out; below 2^-46 all lanes are zero
// (a NaN s is not below), otherwise all lanes times q1(s).
template <typename T>
T* Normalize3(T* out, const T* v) {
    const Lanes e = Load(*v);
    const Single s = (e.l[0] * e.l[0] + e.l[1] * e.l[1]) + e.l[2] * e.l[2];
    Store(out, s.f < 0x1p-46f ? Lanes{} : e * Q1(s));
    return out;
}
// No zero test: zero gives NaN.
template <typename T>
T* Normalize4(T* out, const T* v) {
    const Lanes e = Load(*v);
    const Single s = (e.l[0] * e.l[0] + e.l[1] * e.l[1]) + (e.l[2] * e.l[2] + e.l[3] * e.l[3]);
    Store(out, e * Q1(s));
    return out;
}

}  // namespace sse_model

// ---------------------------------------------------------------------------
// x86 models: x87 extended precision (long double) throughout, each result
// rounded to float once, where it is stored.
namespace x86_model {

using Ext = long double;

Ext X(float f) {
    return static_cast<Ext>(f);
}
// Rounded to float through memory: GCC may keep a cast's result in an x87
// register at full precision.
float Stored(Ext e) {
    volatile float f = static_cast<float>(e);
    return f;
}
// Element (i, j) of a matrix, numbered from 1.
Ext At(const MXMATRIX& m, std::size_t i, std::size_t j) {
    return X(mxtest::Elements(m)[4 * (i - 1) + (j - 1)]);
}

MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    std::array<float, 4> r{};
    for (std::size_t j = 1; j <= 4; ++j)
        r[j - 1] = Stored((X(v->x) * At(*m, 1, j) + X(v->y) * At(*m, 2, j)) + At(*m, 4, j));
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}
MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    std::array<float, 4> r{};
    for (std::size_t j = 1; j <= 4; ++j)
        r[j - 1] =
            Stored(((X(v->x) * At(*m, 1, j) + X(v->y) * At(*m, 2, j)) + X(v->z) * At(*m, 3, j)) +
                   At(*m, 4, j));
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}
MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    std::array<float, 4> r{};
    for (std::size_t j = 1; j <= 4; ++j)
        r[j - 1] =
            Stored(((X(v->x) * At(*m, 1, j) + X(v->y) * At(*m, 2, j)) + X(v->z) * At(*m, 3, j)) +
                   X(v->w) * At(*m, 4, j));
    *out = {r[0], r[1], r[2], r[3]};
    return out;
}
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    std::array<float, 2> r{};
    for (std::size_t j = 1; j <= 2; ++j)
        r[j - 1] = Stored(X(v->x) * At(*m, 1, j) + X(v->y) * At(*m, 2, j));
    *out = {r[0], r[1]};
    return out;
}
MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    std::array<float, 3> r{};
    for (std::size_t j = 1; j <= 3; ++j)
        r[j - 1] =
            Stored((X(v->x) * At(*m, 1, j) + X(v->y) * At(*m, 2, j)) + X(v->z) * At(*m, 3, j));
    *out = {r[0], r[1], r[2]};
    return out;
}

// Element (i, j) of a*b: (p1 + p3) + (p2 + p4), pk = a_ik * b_kj.
float ProductElement(const MXMATRIX& a, const MXMATRIX& b, std::size_t i, std::size_t j) {
    const Ext p1 = At(a, i, 1) * At(b, 1, j), p2 = At(a, i, 2) * At(b, 2, j);
    const Ext p3 = At(a, i, 3) * At(b, 3, j), p4 = At(a, i, 4) * At(b, 4, j);
    return Stored((p1 + p3) + (p2 + p4));
}
template <bool kTransposed>
MXMATRIX* Product(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    std::array<float, 16> e{};
    for (std::size_t i = 1; i <= 4; ++i)
        for (std::size_t j = 1; j <= 4; ++j)
            e[kTransposed ? 4 * (j - 1) + (i - 1) : 4 * (i - 1) + (j - 1)] =
                ProductElement(*m1, *m2, i, j);
    *out = mxtest::FromRows(e);
    return out;
}

// The squared length is rounded to float; only +0 gives zeros; within 1e-5 of
// 1 the input is copied; otherwise each component times the table estimate,
// the product formed in extended precision with the estimate unrounded.
MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    const Ext x = X(v->x), y = X(v->y), z = X(v->z);
    const float s = Stored((x * x + y * y) + z * z);
    if (std::bit_cast<std::uint32_t>(s) == 0) {
        *out = {0.0f, 0.0f, 0.0f};
    } else if (std::fabs((Single(s) - 1.0f).f) <= 9.99999975e-6f) {
        *out = *v;
    } else {
        const Ext r = mx::x86::RsqrtTableEstimate(s);
        *out = {Stored(x * r), Stored(y * r), Stored(z * r)};
    }
    return out;
}

}  // namespace x86_model

// ---------------------------------------------------------------------------
// Seeded inputs.

enum class Draw {
    kMixed,    // values over a dozen binades, and values whose products cancel
    kLengths,  // vectors whose squared lengths span the float range
};

// sign * [1, 2) * 2^e, e in [-6, 6]: terms of different sizes, so that the
// order of a sum shows in its last bits.
float MixedValue(Random& rnd) {
    const float sign = rnd.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    const int e = static_cast<int>(std::floor(rnd.Uniform(-6.0f, 7.0f)));
    return sign * std::ldexp(rnd.Uniform(1.0f, 2.0f), e);
}

// sign * {1, 1.5} * 2^{-36, 0, 36}: large products that cancel exactly and
// small ones more than 64 bits below them, so that the grouping of a sum shows
// even in x87 extended precision.
float SparseValue(Random& rnd) {
    const float sign = rnd.Uniform(0.0f, 1.0f) < 0.5f ? -1.0f : 1.0f;
    const float mantissa = rnd.Uniform(0.0f, 1.0f) < 0.5f ? 1.0f : 1.5f;
    const int e = 36 * (static_cast<int>(std::floor(rnd.Uniform(0.0f, 3.0f))) - 1);
    return sign * std::ldexp(mantissa, e);
}

// Inputs at the edges of the normalisations' tests: zero, signed zeros, unit
// vectors, the unit-length window of the x86 routine, the 2^-46 bound of the
// SSE routines (x = 2^-23 and the float below it), squared lengths that are
// subnormal, that underflow to zero and that overflow.
constexpr std::array<std::array<float, 4>, 13> kLengthEdges{{
    {0.0f, 0.0f, 0.0f, 0.0f},
    {-0.0f, 0.0f, -0.0f, -0.0f},
    {1.0f, 0.0f, 0.0f, 0.0f},
    {0.0f, -1.0f, 0.0f, 0.0f},
    {2.0f, 0.0f, 0.0f, 0.0f},
    {1.0f + 4e-6f, 0.0f, 0.0f, 0.0f},
    {0.0f, 0.0f, 1.0f - 6e-6f, 0.0f},
    {1e-8f, 0.0f, 0.0f, 0.0f},
    {0x1p-23f, 0.0f, 0.0f, 0.0f},
    {std::bit_cast<float>(0x33FFFFFFu), 0.0f, 0.0f, 0.0f},
    {1e-20f, -1e-21f, 0.0f, 0.0f},
    {1e-23f, 0.0f, 1e-24f, 0.0f},
    {2e19f, 0.0f, 0.0f, 1.0f},
}};

// Lengths: the edges first; then every fourth input within about 2e-5 of unit
// length, straddling the x86 routine's window; the rest mixed components
// scaled together by 2^k, k in [-66, 36], so squared lengths run from
// subnormal to 2^86.
template <std::size_t N>
std::array<float, N> LengthElements(Random& rnd, int trial) {
    std::array<float, N> e{};
    if (trial < static_cast<int>(kLengthEdges.size())) {
        for (std::size_t i = 0; i < N; ++i) e[i] = kLengthEdges[static_cast<std::size_t>(trial)][i];
        return e;
    }
    for (auto& x : e) x = MixedValue(rnd);
    if (trial % 4 == 0) {
        double s = 0.0;
        for (float x : e) s += static_cast<double>(x) * static_cast<double>(x);
        const double scale = (1.0 + static_cast<double>(rnd.Uniform(-1e-5f, 1e-5f))) / std::sqrt(s);
        for (auto& x : e) x = static_cast<float>(static_cast<double>(x) * scale);
        return e;
    }
    const int k = static_cast<int>(std::floor(rnd.Uniform(-66.0f, 37.0f)));
    for (auto& x : e) x = std::ldexp(x, k);
    return e;
}

// Scalars (curve parameters and weights) are always mixed: the cube of a
// sparse one would overflow.
template <typename T>
void Fill(T& value, Random& rnd, Draw draw, int trial) {
    if constexpr (std::is_same_v<T, float>) {
        value = MixedValue(rnd);
    } else {
        constexpr std::size_t n = sizeof(T) / sizeof(float);
        std::array<float, n> e{};
        if (draw == Draw::kLengths) {
            e = LengthElements<n>(rnd, trial);
        } else if (trial % 2 == 0) {
            for (auto& x : e) x = MixedValue(rnd);
        } else {
            for (auto& x : e) x = SparseValue(rnd);
        }
        std::memcpy(&value, e.data(), sizeof(T));
    }
}

// Inputs are held by value and passed as the routines take them.
template <typename T>
const T* Pass(const T& value) {
    return &value;
}
float Pass(float value) {
    return value;
}

// ---------------------------------------------------------------------------
// The check: a routine against its model on seeded inputs.

constexpr int kTrials = 400;
constexpr std::uint32_t kSeed = 0x5CA1AB1Eu;

// Equal bits, element by element; a NaN matches any NaN, since the payload of
// a NaN that arises from 0*inf is not what is under test.
template <typename T>
::testing::AssertionResult SameBits(const T& got, const T& want) {
    const auto g = mxtest::Elements(got);
    const auto w = mxtest::Elements(want);
    for (std::size_t i = 0; i < g.size(); ++i) {
        if (std::bit_cast<std::uint32_t>(g[i]) == std::bit_cast<std::uint32_t>(w[i])) continue;
        if (std::isnan(g[i]) && std::isnan(w[i])) continue;
        std::ostringstream what;
        what << "element " << i << ": routine " << std::hexfloat << g[i] << ", model " << w[i]
             << std::defaultfloat << " (" << mxtest::UlpDistance(g[i], w[i]) << " ulps)";
        return ::testing::AssertionFailure() << what.str();
    }
    return ::testing::AssertionSuccess();
}

template <typename Out, typename... In>
using Routine = Out* (*)(Out*, In...);

template <typename Out, typename... In>
::testing::AssertionResult MatchesModel(Routine<Out, In...> routine, Routine<Out, In...> model,
                                        Draw draw) {
    Random rnd(kSeed);
    for (int trial = 0; trial < kTrials; ++trial) {
        std::tuple<std::remove_cv_t<std::remove_pointer_t<In>>...> inputs;
        std::apply([&](auto&... in) { (Fill(in, rnd, draw, trial), ...); }, inputs);
        // The same bytes in both outputs beforehand, so that an element
        // written by one and not the other shows.
        Out got;
        Out want;
        std::memset(&got, 0xA5, sizeof got);
        std::memset(&want, 0xA5, sizeof want);
        std::apply(
            [&](const auto&... in) {
                routine(&got, Pass(in)...);
                model(&want, Pass(in)...);
            },
            inputs);
        if (auto same = SameBits(got, want); !same) {
            std::ostringstream args;
            args << std::setprecision(9);
            std::apply([&](const auto&... in) { ((args << ' ' << in), ...); }, inputs);
            return same << "\n  trial " << trial << " (seed " << kSeed << "), inputs:" << args.str()
                        << "\n  routine " << got << "\n  model   " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

// ---------------------------------------------------------------------------
// The table: family, entry, model.

struct FamilyRef {
    const char* name;
    const mx::RoutineTable* table;
    InstructionSet needs;
};

struct ModelRow {
    std::string name;  // family_entry
    InstructionSet needs;
    std::function<::testing::AssertionResult()> check;
};

void PrintTo(const ModelRow& row, std::ostream* os) {
    *os << row.name;
}

template <typename Member>
struct MemberOf;
template <typename T>
struct MemberOf<T mx::RoutineTable::*> {
    using type = T;
};

// The routine is looked up when the row runs: the tables are constants of
// another file, not to be read during static initialisation.
template <auto kMember>
ModelRow MakeRow(const FamilyRef& family, const char* entry,
                 typename MemberOf<decltype(kMember)>::type model, Draw draw) {
    const mx::RoutineTable* table = family.table;
    return {std::string(family.name) + "_" + entry, family.needs,
            [table, model, draw]() -> ::testing::AssertionResult {
                const auto routine = table->*kMember;
                if (routine == nullptr)
                    return ::testing::AssertionFailure() << "no routine in the table";
                return MatchesModel(routine, model, draw);
            }};
}

#define MX_MODEL_ROW(family, Entry, model, draw) \
    MakeRow<&mx::RoutineTable::Entry>(family, #Entry, model, Draw::draw)

std::vector<ModelRow> Rows() {
    const FamilyRef x86{"x86", &mx::kX86Routines, InstructionSet::kX87};
    const FamilyRef sse{"SSE", &mx::kSseRoutines, InstructionSet::kSse};
    const FamilyRef sse2{"SSE2", &mx::kSse2Routines, InstructionSet::kSse2};
    namespace s = sse_model;
    namespace x = x86_model;
    return {
        MX_MODEL_ROW(x86, Vec2Transform, x::Vec2Transform, kMixed),
        MX_MODEL_ROW(x86, Vec3Transform, x::Vec3Transform, kMixed),
        MX_MODEL_ROW(x86, Vec4Transform, x::Vec4Transform, kMixed),
        MX_MODEL_ROW(x86, Vec2TransformNormal, x::Vec2TransformNormal, kMixed),
        MX_MODEL_ROW(x86, Vec3TransformNormal, x::Vec3TransformNormal, kMixed),
        MX_MODEL_ROW(x86, MatrixMultiply, x::Product<false>, kMixed),
        MX_MODEL_ROW(x86, MatrixMultiplyTranspose, x::Product<true>, kMixed),
        MX_MODEL_ROW(x86, Vec3Normalize, x::Vec3Normalize, kLengths),

        MX_MODEL_ROW(sse, Vec2Transform, s::Vec2Transform, kMixed),
        MX_MODEL_ROW(sse, Vec3Transform, s::Vec3Transform, kMixed),
        MX_MODEL_ROW(sse, Vec4Transform, s::Vec4Transform, kMixed),
        MX_MODEL_ROW(sse, Vec2TransformNormal, s::Vec2TransformNormal, kMixed),
        MX_MODEL_ROW(sse, Vec3TransformNormal, s::Vec3TransformNormal, kMixed),
        MX_MODEL_ROW(sse, Vec2TransformCoord, s::Vec2TransformCoord, kMixed),
        MX_MODEL_ROW(sse, Vec3TransformCoord, s::Vec3TransformCoord, kMixed),
        MX_MODEL_ROW(sse, MatrixMultiply, s::MatrixMultiply, kMixed),
        MX_MODEL_ROW(sse, MatrixMultiplyTranspose, s::MatrixMultiplyTranspose, kMixed),
        MX_MODEL_ROW(sse, Vec2Hermite, s::Hermite<MXVECTOR2>, kMixed),
        MX_MODEL_ROW(sse, Vec3Hermite, s::Hermite<MXVECTOR3>, kMixed),
        MX_MODEL_ROW(sse, Vec4Hermite, s::Hermite<MXVECTOR4>, kMixed),
        MX_MODEL_ROW(sse, Vec2CatmullRom, s::CatmullRom<MXVECTOR2>, kMixed),
        MX_MODEL_ROW(sse, Vec3CatmullRom, s::CatmullRom<MXVECTOR3>, kMixed),
        MX_MODEL_ROW(sse, Vec4CatmullRom, s::CatmullRom<MXVECTOR4>, kMixed),
        MX_MODEL_ROW(sse, Vec2BaryCentric, s::BaryCentric<MXVECTOR2>, kMixed),
        MX_MODEL_ROW(sse, Vec3BaryCentric, s::BaryCentric<MXVECTOR3>, kMixed),
        MX_MODEL_ROW(sse, Vec4BaryCentric, s::BaryCentric<MXVECTOR4>, kMixed),
        MX_MODEL_ROW(sse, Vec3Normalize, s::Normalize3<MXVECTOR3>, kLengths),
        MX_MODEL_ROW(sse, Vec4Normalize, s::Normalize4<MXVECTOR4>, kLengths),
        MX_MODEL_ROW(sse, QuaternionNormalize, s::Normalize4<MXQUATERNION>, kLengths),
        MX_MODEL_ROW(sse, PlaneNormalize, s::Normalize3<MXPLANE>, kLengths),

        MX_MODEL_ROW(sse2, Vec3Normalize, s::Normalize3<MXVECTOR3>, kLengths),
        MX_MODEL_ROW(sse2, PlaneNormalize, s::Normalize3<MXPLANE>, kLengths),
    };
}

#undef MX_MODEL_ROW

class ScalarModelTest : public ::testing::TestWithParam<ModelRow> {};

TEST_P(ScalarModelTest, RoutineGivesTheModelsBits) {
    const ModelRow& row = GetParam();
    if (!mxtest::family::ProcessorRuns(row.needs))
        GTEST_SKIP() << "the processor lacks the family's instruction set";
    EXPECT_TRUE(row.check());
}

INSTANTIATE_TEST_SUITE_P(Families, ScalarModelTest, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<ModelRow>& row_info) {
                             return row_info.param.name;
                         });

}  // namespace

#endif  // MX_HAVE_X86_FAMILIES
