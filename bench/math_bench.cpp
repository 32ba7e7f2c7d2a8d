// Nanoseconds per call of every public Mx function, beside the same operation
// from Eigen, GLM and cglm where those libraries have one, and beside every
// family's routine for it (the reference routine, x86, SSE, SSE2), each called
// through a pointer as the function table calls it.
//
// The processor selection is made before anything is timed, so the public
// entries run the routines chosen for this machine; each entry's benchmark is
// labelled with the family whose routine its table entry holds, the one to
// compare it with for the cost of the entry itself.
//
// Every benchmark cycles through kCount inputs made once from a fixed seed and
// hands each result to the optimiser barrier, so no call is folded or hoisted.
// Names are Operation/Library, so peers sit together in the report.
//
// Layout: an Mx matrix is stored row by row and acts on row vectors; the same
// sixteen floats read column by column (Eigen's default, GLM, cglm) are the
// equivalent matrix for column vectors. Matrices therefore change hands
// unchanged, and the Mx product A*B (A applied first) is B*A for the peers.
//
// Before the run, each peer's results for the first inputs are compared with
// Mx's, so a peer that computes something else shows up at once.

#define GLM_ENABLE_EXPERIMENTAL
#define CGLM_CLIPSPACE_INCLUDE_ALL

#include <benchmark/benchmark.h>
#include <cglm/cglm.h>

#include <Eigen/Geometry>
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_projection.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>
#include <glm/gtx/spline.hpp>
#include <glm/gtx/transform.hpp>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "families.h"
#include "function_table.h"
#include "mx/mx.h"

namespace {

// Cycle moves to the next input with a mask rather than a modulo, and that only works while kCount
// is a power of two. With 256 inputs, index 255 steps to 256 & 255 = 0. With a count such as 200,
// the mask 199 would skip every index whose bits fall outside 0b11000111.
constexpr std::size_t kCount = 256;  // inputs per benchmark; a power of two
constexpr std::size_t kMask = kCount - 1;
// kChecked must not exceed kCount, since Add runs each operation on inputs 0 to kChecked - 1.
// Difference also splits every recorded vector into exactly kChecked equal groups, one per input.
constexpr std::size_t kChecked = 16;  // inputs on which peers are compared with Mx

// One slot per input index. Every benchmark reads slot i of each ring it uses, so the i-th entries
// of different rings together form one input set.
template <class T>
using Ring = std::array<T, kCount>;
using Plane3f = Eigen::Hyperplane<float, 3>;

// ---- Inputs: the same random values in each library's own types ----

// Mx types, and the scalars that every library takes as they are.
struct MxInputs {
    Ring<MXMATRIX> m1, m2, m3;  // invertible, general fourth column (w stays >= 0.5)
    Ring<MXMATRIX> rotation;    // orthonormal: the matrix of q1
    // Four independent rings per size, so the curve functions get four distinct control points at
    // one index. The transforms read only ring 0.
    Ring<MXVECTOR2> v2[4];
    Ring<MXVECTOR3> v3[4];
    Ring<MXVECTOR4> v4[4];
    Ring<MXVECTOR3> scaling;    // components 0.5 to 2
    Ring<MXVECTOR3> window;     // viewport positions
    Ring<MXQUATERNION> q1, q2;  // independent unit quaternions
    Ring<MXQUATERNION> raw;     // not of unit length
    Ring<MXQUATERNION> pure;    // w = 0
    Ring<MXQUATERNION> key[4];  // unit keys near one another: pairwise dot > 0
    Ring<MXPLANE> plane;        // not normalised
    Ring<float> angle[3];       // -pi to pi
    // The ranges are width and height 1 to 10, zn 0.1 to 1 and zf 10 to 100, so zn is always below
    // zf for every index.
    Ring<float> width, height, zn, zf;
    Ring<float> scale;         // 0.5 to 2
    // f and g are each at most 0.5, so f + g never exceeds 1 for the barycentric functions.
    Ring<float> s, f, g;       // curve parameter 0 to 1; weights 0 to 0.5
    Ring<float> nearA, nearB;  // pairs about the FloatNearlyEqual tolerance apart
    // The width and height here match the ranges drawn for window, so window positions lie inside
    // this area.
    MXVIEWPORT viewport{0, 0, 1280, 720, 0.0f, 1.0f};
};

// Holds only the rings that Eigen benchmarks read: a single v2 and v4 ring, four v3 rings, and no
// window, pure or key rings.
struct EigenInputs {
    Ring<Eigen::Matrix4f> m1, m2, m3, rotation;
    Ring<Eigen::Vector2f> v2;
    Ring<Eigen::Vector3f> v3[4];
    Ring<Eigen::Vector4f> v4;
    Ring<Eigen::Quaternionf> q1, q2, raw;
    Ring<Plane3f> plane;
};

// GLM gets all four v2, v3, v4 and key rings because its Hermite, Catmull-Rom and squad benchmarks
// need four distinct arguments.
struct GlmInputs {
    Ring<glm::mat4> m1, m2, m3, rotation;
    Ring<glm::vec2> v2[4];
    Ring<glm::vec3> v3[4];
    Ring<glm::vec4> v4[4];
    Ring<glm::vec3> window;
    Ring<glm::vec4> plane;  // (a, b, c, d)
    Ring<glm::quat> q1, q2, raw, pure;
    Ring<glm::quat> key[4];
    // Laid out as (x, y, width, height). There is no depth range, since the ZO projections map
    // depth onto 0 to 1.
    glm::vec4 viewport{0.0f, 0.0f, 1280.0f, 720.0f};
};

// cglm's types are C arrays, which std::array cannot hold by value.
struct CglmInputs {
    // Each slot is itself a C array, so ToCglm writes into it through array-to-pointer decay. The
    // index means the same input as in the other libraries.
    mat4 m1[kCount], m2[kCount], m3[kCount], rotation[kCount];
    vec2 v2[kCount];
    vec3 v3[4][kCount];
    vec4 v4[kCount];
    vec3 window[kCount];
    versor q1[kCount], q2[kCount], raw[kCount];
    vec4 plane[kCount];
    vec4 viewport{0.0f, 0.0f, 1280.0f, 720.0f};
    // Built once by Generate. The cglm X, Y and Z rotation benchmarks rotate this matrix rather
    // than building a rotation directly.
    mat4 identity;
};

// Generate fills these globals and the benchmark lambdas reach them by name without capturing
// anything. Generate must therefore run before any Add, because Add calls each operation at
// registration.
MxInputs in;
EigenInputs eg;
GlmInputs gl;
CglmInputs cg;

// A single Mersenne Twister with a fixed seed. The standard fully specifies its output sequence,
// so every run and every machine draws the same inputs.
class Random {
  public:
    float Uniform(float lo, float hi) {
        // Keeps the top 24 of the 32 bits and scales them by 2^-24. The largest value, 2^24 - 1,
        // gives 1 - 2^-24, which float represents exactly, so unit stays below 1.
        const float unit = static_cast<float>(engine_() >> 8) * 0x1p-24f;  // [0, 1)
        return lo + (hi - lo) * unit;
    }

  private:
    std::mt19937 engine_{20240611u};
};

// Works in double and rounds each component to float once. Callers keep the norm away from zero:
// UnitQuaternion rejects squared norms up to 0.01, and Near moves a unit quaternion by at most
// 0.3.
MXQUATERNION Normalised(double x, double y, double z, double w) {
    const double k = 1.0 / std::sqrt(x * x + y * y + z * z + w * w);
    return {static_cast<float>(x * k), static_cast<float>(y * k), static_cast<float>(z * k),
            static_cast<float>(w * k)};
}

MXQUATERNION UnitQuaternion(Random& r) {
    // Sampling inside the 4-ball rather than the cube makes the direction uniform. About 31% of
    // draws are accepted (pi^2/2 out of a volume of 16), so each quaternion costs roughly three
    // rounds of four draws on average.
    for (;;) {  // uniform in the unit ball, away from zero, then projected
        const double x = r.Uniform(-1, 1), y = r.Uniform(-1, 1), z = r.Uniform(-1, 1),
                     w = r.Uniform(-1, 1);
        const double n2 = x * x + y * y + z * z + w * w;
        if (n2 > 0.01 && n2 <= 1.0) return Normalised(x, y, z, w);
    }
}

// A unit quaternion within 0.3 of q, so that any two of them have a positive dot.
MXQUATERNION Near(const MXQUATERNION& q, Random& r) {
    // Each component moves by at most 0.15, so the whole displacement has length at most sqrt(4 ×
    // 0.15²) = 0.3 before normalising.
    constexpr float kStep = 0.15f;
    const double x = q.x + r.Uniform(-kStep, kStep), y = q.y + r.Uniform(-kStep, kStep),
                 z = q.z + r.Uniform(-kStep, kStep), w = q.w + r.Uniform(-kStep, kStep);
    return Normalised(x, y, z, w);
}

// Diagonally dominant, so well conditioned; the fourth column is general.
MXMATRIX GeneralMatrix(Random& r) {
    std::array<float, 16> e{};
    for (std::size_t k = 0; k < e.size(); ++k) {
        // k % 5 == 0 picks k = 0, 5, 10 and 15, the diagonal of a row-by-row 4x4. Each diagonal
        // entry is at least 2 while the other three in its row sum to at most 1.5, so the matrix
        // is strictly diagonally dominant and invertible. For (x, y, z, 1) with components in
        // -1..1, w ≥ 2 − 3 × 0.5 = 0.5.
        e[k] = k % 5 == 0 ? r.Uniform(2.0f, 3.0f) : r.Uniform(-0.5f, 0.5f);
    }
    // std::bit_cast requires equal sizes, so this compiles only while MXMATRIX is exactly sixteen
    // floats.
    return std::bit_cast<MXMATRIX>(e);
}

// The rotation of a unit quaternion, for row vectors (built here, not by the
// library under test).
MXMATRIX RotationMatrix(const MXQUATERNION& q) {
    // Example: q = (0, 0, sin θ/2, cos θ/2) gives _11 = 1 − 2sin²(θ/2) = cos θ and _12 = 2zw = sin
    // θ. The row vector (1, 0, 0) therefore turns by θ towards y.
    const float x = q.x, y = q.y, z = q.z, w = q.w;
    MXMATRIX m{};
    m._11 = 1 - 2 * (y * y + z * z), m._12 = 2 * (x * y + z * w), m._13 = 2 * (x * z - y * w);
    m._21 = 2 * (x * y - z * w), m._22 = 1 - 2 * (x * x + z * z), m._23 = 2 * (y * z + x * w);
    m._31 = 2 * (x * z + y * w), m._32 = 2 * (y * z - x * w), m._33 = 1 - 2 * (x * x + y * y);
    m._44 = 1;
    return m;
}

// ---- Conversions from the Mx types ----

std::array<float, 16> Elements(const MXMATRIX& m) {
    // Gives the sixteen floats in Mx storage order, row by row.
    return std::bit_cast<std::array<float, 16>>(m);
}

Eigen::Matrix4f ToEigen(const MXMATRIX& m) {
    const auto e = Elements(m);
    // The default column-major Map reads the row-by-row floats column by column, which gives the
    // column-vector matrix. The Map is evaluated into the returned Matrix4f, so the local array
    // may then go out of scope.
    return Eigen::Map<const Eigen::Matrix4f>(e.data());
}
Eigen::Vector2f ToEigen(const MXVECTOR2& v) {
    return {v.x, v.y};
}
Eigen::Vector3f ToEigen(const MXVECTOR3& v) {
    return {v.x, v.y, v.z};
}
Eigen::Vector4f ToEigen(const MXVECTOR4& v) {
    return {v.x, v.y, v.z, v.w};
}
// Eigen's constructor takes w first but stores its coefficients as x, y, z, w. coeffs() later
// yields the same order as the Mx fields.
Eigen::Quaternionf ToEigen(const MXQUATERNION& q) {
    return {q.w, q.x, q.y, q.z};  // w first
}
// coeffs() is (normal, offset), so (a, b, c, d) describes the same plane ax + by + cz + d = 0.
Plane3f ToEigen(const MXPLANE& p) {
    Plane3f h;
    h.coeffs() << p.a, p.b, p.c, p.d;
    return h;
}

glm::mat4 ToGlm(const MXMATRIX& m) {
    const auto e = Elements(m);
    // make_mat4 also reads column by column, giving the column-vector form.
    return glm::make_mat4(e.data());
}
glm::vec2 ToGlm(const MXVECTOR2& v) {
    return {v.x, v.y};
}
glm::vec3 ToGlm(const MXVECTOR3& v) {
    return {v.x, v.y, v.z};
}
glm::vec4 ToGlm(const MXVECTOR4& v) {
    return {v.x, v.y, v.z, v.w};
}
glm::quat ToGlm(const MXQUATERNION& q) {
    return {q.w, q.x, q.y, q.z};  // w first
}

void ToCglm(const MXMATRIX& m, mat4 out) {
    // Copies the 64 bytes as they are. cglm's column-major mat4 then holds the column-vector form,
    // as for Eigen and GLM.
    std::memcpy(out, &m, sizeof(mat4));
}
void ToCglm(const MXVECTOR2& v, vec2 out) {
    out[0] = v.x;
    out[1] = v.y;
}
void ToCglm(const MXVECTOR3& v, vec3 out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
void ToCglm(const MXVECTOR4& v, vec4 out) {
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
    out[3] = v.w;
}
void ToCglm(const MXQUATERNION& q, versor out) {
    // glm_quat_init takes x, y, z, w in that order, unlike the Eigen and GLM constructors above.
    glm_quat_init(out, q.x, q.y, q.z, q.w);
}
void ToCglm(const MXPLANE& p, vec4 out) {
    out[0] = p.a;
    out[1] = p.b;
    out[2] = p.c;
    out[3] = p.d;
}

void Generate() {
    // A fresh engine on every call, so calling Generate again reproduces exactly the same inputs.
    Random r;
    constexpr float kPi = std::numbers::pi_v<float>;
    // The draws for index i are interleaved across all rings. Adding, removing or reordering any
    // Uniform call shifts every later value, including all later indices.
    for (std::size_t i = 0; i < kCount; ++i) {
        in.m1[i] = GeneralMatrix(r);
        in.m2[i] = GeneralMatrix(r);
        in.m3[i] = GeneralMatrix(r);
        for (auto& v : in.v2) v[i] = {r.Uniform(-1, 1), r.Uniform(-1, 1)};
        for (auto& v : in.v3) v[i] = {r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1)};
        for (auto& v : in.v4) {
            v[i] = {r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1)};
        }
        in.scaling[i] = {r.Uniform(0.5f, 2), r.Uniform(0.5f, 2), r.Uniform(0.5f, 2)};
        // x and y lie within the 1280x720 viewport and z is a depth between 0 and 1.
        in.window[i] = {r.Uniform(0, 1280), r.Uniform(0, 720), r.Uniform(0, 1)};
        in.q1[i] = UnitQuaternion(r);
        in.q2[i] = UnitQuaternion(r);
        // The rotation comes from this index's q1, so the correct answer for
        // QuaternionRotationMatrix is known: q1 or −q1.
        in.rotation[i] = RotationMatrix(in.q1[i]);
        in.raw[i] = {r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1)};
        in.pure[i] = {r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1), 0};
        // One random centre per index, with the four keys scattered round it. The centre itself is
        // not stored.
        const MXQUATERNION centre = UnitQuaternion(r);
        for (auto& k : in.key) k[i] = Near(centre, r);
        in.plane[i] = {r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-1, 1), r.Uniform(-2, 2)};
        for (auto& a : in.angle) a[i] = r.Uniform(-kPi, kPi);
        in.width[i] = r.Uniform(1, 10);
        in.height[i] = r.Uniform(1, 10);
        in.zn[i] = r.Uniform(0.1f, 1);
        in.zf[i] = r.Uniform(10, 100);
        in.scale[i] = r.Uniform(0.5f, 2);
        in.s[i] = r.Uniform(0, 1);
        in.f[i] = r.Uniform(0, 0.5f);
        in.g[i] = r.Uniform(0, 0.5f);
        in.nearA[i] = r.Uniform(-2, 2);
        // 2^-22 is about 2.4e-7, so nearA and nearB differ by at most that.
        in.nearB[i] = in.nearA[i] + r.Uniform(-0x1p-22f, 0x1p-22f);
    }
    // Runs after every Mx value exists. Eigen and cglm convert only ring 0 of v2 and v4, the only
    // ones their benchmarks read.
    for (std::size_t i = 0; i < kCount; ++i) {
        eg.m1[i] = ToEigen(in.m1[i]);
        eg.m2[i] = ToEigen(in.m2[i]);
        eg.m3[i] = ToEigen(in.m3[i]);
        eg.rotation[i] = ToEigen(in.rotation[i]);
        eg.v2[i] = ToEigen(in.v2[0][i]);
        for (std::size_t k = 0; k < 4; ++k) eg.v3[k][i] = ToEigen(in.v3[k][i]);
        eg.v4[i] = ToEigen(in.v4[0][i]);
        eg.q1[i] = ToEigen(in.q1[i]);
        eg.q2[i] = ToEigen(in.q2[i]);
        eg.raw[i] = ToEigen(in.raw[i]);
        eg.plane[i] = ToEigen(in.plane[i]);

        gl.m1[i] = ToGlm(in.m1[i]);
        gl.m2[i] = ToGlm(in.m2[i]);
        gl.m3[i] = ToGlm(in.m3[i]);
        gl.rotation[i] = ToGlm(in.rotation[i]);
        for (std::size_t k = 0; k < 4; ++k) {
            gl.v2[k][i] = ToGlm(in.v2[k][i]);
            gl.v3[k][i] = ToGlm(in.v3[k][i]);
            gl.v4[k][i] = ToGlm(in.v4[k][i]);
            gl.key[k][i] = ToGlm(in.key[k][i]);
        }
        gl.window[i] = ToGlm(in.window[i]);
        gl.q1[i] = ToGlm(in.q1[i]);
        gl.q2[i] = ToGlm(in.q2[i]);
        gl.raw[i] = ToGlm(in.raw[i]);
        gl.pure[i] = ToGlm(in.pure[i]);
        // GLM has no plane type, so the plane is a plain vec4 (a, b, c, d).
        gl.plane[i] = {in.plane[i].a, in.plane[i].b, in.plane[i].c, in.plane[i].d};

        ToCglm(in.m1[i], cg.m1[i]);
        ToCglm(in.m2[i], cg.m2[i]);
        ToCglm(in.m3[i], cg.m3[i]);
        ToCglm(in.rotation[i], cg.rotation[i]);
        ToCglm(in.v2[0][i], cg.v2[i]);
        for (std::size_t k = 0; k < 4; ++k) ToCglm(in.v3[k][i], cg.v3[k][i]);
        ToCglm(in.v4[0][i], cg.v4[i]);
        ToCglm(in.window[i], cg.window[i]);
        ToCglm(in.q1[i], cg.q1[i]);
        ToCglm(in.q2[i], cg.q2[i]);
        ToCglm(in.raw[i], cg.raw[i]);
        ToCglm(in.plane[i], cg.plane[i]);
    }
    // The identity that the cglm single-axis rotation benchmarks rotate.
    glm_mat4_identity(cg.identity);
}

// ---- Running and cross-checking ----

// cglm's SIMD routines need 16-byte alignment, which its array typedefs carry
// but lose as template arguments; so its outputs are wrapped in structs.
struct CgMat4 {
    mat4 m;
};
struct CgVec2 {
    vec2 v;
};
struct CgVec3 {
    vec3 v;
};
struct CgVec4 {
    vec4 v;
};

// How a peer's results relate to Mx's.
enum class Compare {
    kValues,    // the same numbers, up to rounding
    kUpToSign,  // q or -q (the same rotation), a plane or its flipped twin
    kNo,        // a different definition (noted at the registration)
};

// One per registered benchmark, in registration order. values holds kChecked consecutive groups of
// equal width, one group per input.
struct Recorded {
    std::string name;
    Compare compare;
    std::vector<float> values;  // the results for the first kChecked inputs
};
// Filled by Add and read by ReportPeerAgreement. Each entry is matched to its group's
// "<Operation>/Mx" entry by name.
std::vector<Recorded> recorded;

template <class T>
requires std::is_trivially_copyable_v<T>
void Append(std::vector<float>& to, const T& value) {
    // Rejects at compile time any output that is not made of whole floats. A bool goes to its own
    // non-template overload, which wins the tie for an exact match.
    static_assert(sizeof(T) % sizeof(float) == 0);
    std::array<float, sizeof(T) / sizeof(float)> f;
    std::memcpy(f.data(), &value, sizeof(T));
    to.insert(to.end(), f.begin(), f.end());
}
template <class D>
void Append(std::vector<float>& to, const Eigen::DenseBase<D>& value) {
    // Copies size() floats from data() in storage order, which is column-major by default. For 4x4
    // results this lines up float for float with the Mx row-by-row layout.
    const auto& d = value.derived();
    to.insert(to.end(), d.data(), d.data() + d.size());
}
// coeffs() is x, y, z, w, so a quaternion records four floats in that order.
void Append(std::vector<float>& to, const Eigen::Quaternionf& q) {
    Append(to, q.coeffs());
}
void Append(std::vector<float>& to, const Plane3f& p) {
    Append(to, p.coeffs());
}
// A bool becomes 1 or 0, so a disagreement with Mx shows as a difference of 1.
void Append(std::vector<float>& to, bool b) {
    to.push_back(b ? 1.0f : 0.0f);
}

// The output type of an operation `void(std::size_t input, Out& out)`.
template <class Op>
struct OutputOf : OutputOf<decltype(&Op::operator())> {};
// Matches only a const, non-generic call operator taking (std::size_t, Out&). A mutable or generic
// lambda has no matching specialisation and fails to compile.
template <class Op, class Out>
struct OutputOf<void (Op::*)(std::size_t, Out&) const> {
    using type = Out;
};

template <class Out, class Op>
void Cycle(benchmark::State& state, Op op, const std::string& label) {
    // Created once and reused across all iterations; each call overwrites it from the current
    // input.
    Out out{};
    std::size_t i = 0;
    for (auto _ : state) {
        op(i, out);
        // Together these make the compiler assume the output is read and memory changed. The store
        // cannot be dropped and the next call cannot be hoisted out of the loop.
        benchmark::DoNotOptimize(&out);
        benchmark::ClobberMemory();
        i = (i + 1) & kMask;
    }
    // Set once after timing, so it adds nothing to the measured loop.
    if (!label.empty()) state.SetLabel(label);
}

// Registers `name` ("Operation/Library") and records its first results.
template <class Op>
void Add(const std::string& name, Op op, Compare compare = Compare::kValues,
         const std::string& label = {}) {
    using Out = typename OutputOf<Op>::type;
    // The results are gathered at registration, before any timing, from inputs 0 to kChecked − 1
    // with a fresh output each time.
    Recorded r{name, compare, {}};
    for (std::size_t i = 0; i < kChecked; ++i) {
        Out out{};
        op(i, out);
        Append(r.values, out);
    }
    recorded.push_back(std::move(r));
    // The registered lambda holds its own copies of op and label, so nothing here has to outlive
    // this call.
    benchmark::RegisterBenchmark(name.c_str(), [op, label](benchmark::State& state) {
        Cycle<Out>(state, op, label);
    });
}

// The output type of a call `void(Routine fn, std::size_t input, Out& out)`.
template <class Call>
struct CallOutputOf : CallOutputOf<decltype(&Call::operator())> {};
template <class Call, class Routine, class Out>
struct CallOutputOf<void (Call::*)(Routine, std::size_t, Out&) const> {
    using type = Out;
};

// The family whose routine the function table holds for an entry.
template <class Routine>
std::string InstalledFamily(Routine mx::RoutineTable::*member) {
    // Reads the pointer now in the function table. main makes the processor selection before
    // registering, so this is the chosen routine.
    const Routine installed = mx::dispatch::Contents(mx::dispatch::gFunctionTable).*member;
    for (const mx::Family& family : mx::Families()) {
        // The first family in Families() whose routine equals the installed pointer names it.
        // "unknown" results when no family's pointer matches.
        if (family.routines->*member == installed) return std::string(family.name);
    }
    return "unknown";
}

// Registers a dispatched function: its public entry, as a user calls it, as
// "Operation/Mx" labelled with the family its table entry holds, and every
// family's routine for it, called through a pointer as the function table
// calls it, as "Operation/Mx-<family>". `call` makes one call of the routine
// it is given.
template <class Routine, class Call>
void AddMx(const char* operation, Routine entry, Routine mx::RoutineTable::*member, Call call) {
    using Out = typename CallOutputOf<Call>::type;
    // The public entry is called directly, as a user would call it. Its label names the family
    // that the table entry points to.
    const std::string op = operation;
    Add(op + "/Mx", [entry, call](std::size_t i, Out& o) { call(entry, i, o); }, Compare::kValues,
        InstalledFamily(member));
    for (const mx::Family& family : mx::Families()) {
        const Routine routine = family.routines->*member;
        // A family with no routine for this entry, or one needing features the processor lacks,
        // gets no benchmark. The set of family rows therefore varies from machine to machine.
        if (routine == nullptr || !mx::ProcessorHas(family.needs)) continue;
        // ReportPeerAgreement skips only the exact "/Mx" name, so each of these family routines is
        // also checked against the public entry.
        Add(op + "/Mx-" + std::string(family.name), [routine, call](std::size_t i, Out& o) {
            Routine fn = routine;
            benchmark::DoNotOptimize(fn);  // a call through the pointer, never inlined
            call(fn, i, o);
        });
    }
}

// Largest difference of peer from mx, relative where the value exceeds 1.
float Difference(const Recorded& mx, const Recorded& peer) {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    // A peer whose output has a different width counts as infinitely far, so it is always
    // reported.
    if (peer.values.size() != mx.values.size()) return kInf;
    // The number of floats one call produced, for example 16 for a matrix or 4 for a quaternion.
    const std::size_t width = mx.values.size() / kChecked;
    float worst = 0;
    for (std::size_t k = 0; k < kChecked; ++k) {
        float same = 0, flipped = 0;
        for (std::size_t j = k * width; j < (k + 1) * width; ++j) {
            const float m = mx.values[j], p = peer.values[j];
            // Absolute error below 1, relative above. For example, m = 50 and p = 50.004 give
            // 0.004/50 = 8e-5, within tolerance, while m = 0.2 and p = 0.2002 give 2e-4, outside
            // it.
            const float scale = std::max(1.0f, std::fabs(m));
            const float d1 = std::fabs(p - m) / scale, d2 = std::fabs(p + m) / scale;
            // std::max returns its first argument when the second is NaN, so NaN is turned into
            // infinity here. Without this, a NaN result would pass unnoticed.
            same = std::max(same, std::isnan(d1) ? kInf : d1);
            flipped = std::max(flipped, std::isnan(d2) ? kInf : d2);
        }
        // For kUpToSign the sign is chosen per input, not per component: the whole group is
        // compared with +m and with −m, and the nearer of the two counts.
        worst =
            std::max(worst, peer.compare == Compare::kUpToSign ? std::min(same, flipped) : same);
    }
    return worst;
}

void ReportPeerAgreement() {
    constexpr float kTolerance = 1e-4f;
    int agree = 0, differ = 0, skipped = 0;
    for (const Recorded& peer : recorded) {
        // The operation name, the text before the first '/'.
        const std::string group = peer.name.substr(0, peer.name.find('/'));
        if (peer.name == group + "/Mx") continue;
        const auto mx = std::find_if(recorded.begin(), recorded.end(),
                                     [&](const Recorded& r) { return r.name == group + "/Mx"; });
        // Peers marked kNo, and groups with no Mx entry, are counted as skipped and never
        // compared.
        if (peer.compare == Compare::kNo || mx == recorded.end()) {
            ++skipped;
            continue;
        }
        // Every entry except "/Mx" itself is compared, including the "/Mx-<family>" routines.
        const float d = Difference(*mx, peer);
        if (d <= kTolerance) {
            ++agree;
        } else {
            ++differ;
            // Written to stderr, so the benchmark report itself is left unchanged.
            std::fprintf(stderr, "peer check: %s differs from Mx by %g\n", peer.name.c_str(), d);
        }
    }
    std::fprintf(stderr,
                 "peer check on %zu inputs: %d peers agree with Mx within %g, %d differ, "
                 "%d have another definition (not compared)\n",
                 kChecked, agree, static_cast<double>(kTolerance), differ, skipped);
}

// ---- Matrix functions ----

void AddMatrixBenchmarks() {
    // The Mx product m1·m2 applies m1 first. The peers form m2·m1 in column form, which yields the
    // same sixteen floats.
    AddMx("MatrixMultiply", MxMatrixMultiply, &mx::RoutineTable::MatrixMultiply,
          [](mx::routine::MatrixMultiply fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.m1[i], &in.m2[i]); });
    Add("MatrixMultiply/Eigen",
        [](std::size_t i, Eigen::Matrix4f& o) { o.noalias() = eg.m2[i] * eg.m1[i]; });
    Add("MatrixMultiply/GLM", [](std::size_t i, glm::mat4& o) { o = gl.m2[i] * gl.m1[i]; });
    Add("MatrixMultiply/cglm",
        [](std::size_t i, CgMat4& o) { glm_mat4_mul(cg.m2[i], cg.m1[i], o.m); });

    AddMx("MatrixMultiplyTranspose", MxMatrixMultiplyTranspose, &mx::RoutineTable::MatrixMultiplyTranspose,
          [](mx::routine::MatrixMultiplyTranspose fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.m1[i], &in.m2[i]); });
    // The transpose of the column-form product, which matches the Mx result when read float for
    // float.
    Add("MatrixMultiplyTranspose/Eigen",
        [](std::size_t i, Eigen::Matrix4f& o) { o.noalias() = (eg.m2[i] * eg.m1[i]).transpose(); });
    Add("MatrixMultiplyTranspose/GLM",
        [](std::size_t i, glm::mat4& o) { o = glm::transpose(gl.m2[i] * gl.m1[i]); });
    Add("MatrixMultiplyTranspose/cglm", [](std::size_t i, CgMat4& o) {
        glm_mat4_mul(cg.m2[i], cg.m1[i], o.m);
        glm_mat4_transpose(o.m);
    });

    // Only the output matrix is recorded and compared.
    AddMx("MatrixInverse", MxMatrixInverse, &mx::RoutineTable::MatrixInverse,
          [](mx::routine::MatrixInverse fn, std::size_t i, MXMATRIX& o) { fn(&o, nullptr, &in.m1[i]); });
    Add("MatrixInverse/Eigen", [](std::size_t i, Eigen::Matrix4f& o) { o = eg.m1[i].inverse(); });
    Add("MatrixInverse/GLM", [](std::size_t i, glm::mat4& o) { o = glm::inverse(gl.m1[i]); });
    Add("MatrixInverse/cglm", [](std::size_t i, CgMat4& o) { glm_mat4_inv(cg.m1[i], o.m); });

    AddMx("MatrixTranspose", MxMatrixTranspose, &mx::RoutineTable::MatrixTranspose,
          [](mx::routine::MatrixTranspose fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.m1[i]); });
    Add("MatrixTranspose/Eigen",
        [](std::size_t i, Eigen::Matrix4f& o) { o = eg.m1[i].transpose(); });
    Add("MatrixTranspose/GLM", [](std::size_t i, glm::mat4& o) { o = glm::transpose(gl.m1[i]); });
    Add("MatrixTranspose/cglm",
        [](std::size_t i, CgMat4& o) { glm_mat4_transpose_to(cg.m1[i], o.m); });

    // A matrix and its transpose have the same determinant, so the row or column reading of the
    // layout does not matter here.
    AddMx("MatrixfDeterminant", MxMatrixfDeterminant, &mx::RoutineTable::MatrixfDeterminant,
          [](mx::routine::MatrixfDeterminant fn, std::size_t i, float& o) { o = fn(&in.m1[i]); });
    // A single float is recorded per input.
    Add("MatrixfDeterminant/Eigen", [](std::size_t i, float& o) { o = eg.m1[i].determinant(); });
    Add("MatrixfDeterminant/GLM", [](std::size_t i, float& o) { o = glm::determinant(gl.m1[i]); });
    Add("MatrixfDeterminant/cglm", [](std::size_t i, float& o) { o = glm_mat4_det(cg.m1[i]); });

    // Eigen has no view or projection builders.
    Add("MatrixLookAtLH/Mx", [](std::size_t i, MXMATRIX& o) {
        // Rings 0, 1 and 2 of v3 serve as the three vectors, in the same order for every library.
        MxMatrixLookAtLH(&o, &in.v3[0][i], &in.v3[1][i], &in.v3[2][i]);
    });
    Add("MatrixLookAtLH/GLM", [](std::size_t i, glm::mat4& o) {
        o = glm::lookAtLH(gl.v3[0][i], gl.v3[1][i], gl.v3[2][i]);
    });
    Add("MatrixLookAtLH/cglm", [](std::size_t i, CgMat4& o) {
        glm_lookat_lh(cg.v3[0][i], cg.v3[1][i], cg.v3[2][i], o.m);
    });

    Add("MatrixOrthoLH/Mx", [](std::size_t i, MXMATRIX& o) {
        MxMatrixOrthoLH(&o, in.width[i], in.height[i], in.zn[i], in.zf[i]);
    });
    Add("MatrixOrthoLH/GLM", [](std::size_t i, glm::mat4& o) {  // a box from its sides
        // The peers take the sides of the box. For example, width 4 gives left −2 and right 2.
        const float x = 0.5f * in.width[i], y = 0.5f * in.height[i];
        o = glm::orthoLH_ZO(-x, x, -y, y, in.zn[i], in.zf[i]);
    });
    Add("MatrixOrthoLH/cglm", [](std::size_t i, CgMat4& o) {
        const float x = 0.5f * in.width[i], y = 0.5f * in.height[i];
        glm_ortho_lh_zo(-x, x, -y, y, in.zn[i], in.zf[i], o.m);
    });

    // None of the peers builds reflections or planar shadows.
    AddMx("MatrixReflect", MxMatrixReflect, &mx::RoutineTable::MatrixReflect,
          [](mx::routine::MatrixReflect fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.plane[i]); });
    // Like MatrixReflect, it has only Mx rows, so its group is compared only between the public
    // entry and the family routines.
    AddMx("MatrixShadow", MxMatrixShadow, &mx::RoutineTable::MatrixShadow,
          [](mx::routine::MatrixShadow fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.v4[0][i], &in.plane[i]); });
}

void AddTransformBuilderBenchmarks() {
    AddMx("MatrixScaling", MxMatrixScaling, &mx::RoutineTable::MatrixScaling,
          [](mx::routine::MatrixScaling fn, std::size_t i, MXMATRIX& o) {
        fn(&o, in.scaling[i].x, in.scaling[i].y, in.scaling[i].z);
    });
    // The fourth diagonal entry is 1, so the 4x4 diagonal matrix scales only x, y and z.
    Add("MatrixScaling/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        o = Eigen::Vector4f(in.scaling[i].x, in.scaling[i].y, in.scaling[i].z, 1.0f).asDiagonal();
    });
    Add("MatrixScaling/GLM", [](std::size_t i, glm::mat4& o) {
        o = glm::scale(glm::vec3(in.scaling[i].x, in.scaling[i].y, in.scaling[i].z));
    });
    Add("MatrixScaling/cglm", [](std::size_t i, CgMat4& o) {
        vec3 v{in.scaling[i].x, in.scaling[i].y, in.scaling[i].z};
        glm_scale_make(o.m, v);
    });

    AddMx("MatrixTranslation", MxMatrixTranslation, &mx::RoutineTable::MatrixTranslation,
          [](mx::routine::MatrixTranslation fn, std::size_t i, MXMATRIX& o) {
        fn(&o, in.v3[0][i].x, in.v3[0][i].y, in.v3[0][i].z);
    });
    // Affine3f wraps the translation, and matrix() returns the full 4x4.
    Add("MatrixTranslation/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        o = Eigen::Affine3f(Eigen::Translation3f(in.v3[0][i].x, in.v3[0][i].y, in.v3[0][i].z))
                .matrix();
    });
    Add("MatrixTranslation/GLM", [](std::size_t i, glm::mat4& o) {
        o = glm::translate(glm::vec3(in.v3[0][i].x, in.v3[0][i].y, in.v3[0][i].z));
    });
    Add("MatrixTranslation/cglm", [](std::size_t i, CgMat4& o) {
        vec3 v{in.v3[0][i].x, in.v3[0][i].y, in.v3[0][i].z};
        glm_translate_make(o.m, v);
    });

    // Eigen: a general axis-angle rotation about a unit axis; cglm: rotates
    // the identity (one extra 4x4 product).
    AddMx("MatrixRotationX", MxMatrixRotationX, &mx::RoutineTable::MatrixRotationX,
          [](mx::routine::MatrixRotationX fn, std::size_t i, MXMATRIX& o) { fn(&o, in.angle[0][i]); });
    Add("MatrixRotationX/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        // Starts from the identity so that the fourth row and column stay (0, 0, 0, 1) once the
        // 3x3 block is written.
        o.setIdentity();
        o.topLeftCorner<3, 3>() =
            Eigen::AngleAxisf(in.angle[0][i], Eigen::Vector3f::UnitX()).toRotationMatrix();
    });
    Add("MatrixRotationX/GLM",
        [](std::size_t i, glm::mat4& o) { o = glm::eulerAngleX(in.angle[0][i]); });
    // Rotating the stored identity includes the 4x4 product in the timed work.
    Add("MatrixRotationX/cglm",
        [](std::size_t i, CgMat4& o) { glm_rotate_x(cg.identity, in.angle[0][i], o.m); });

    AddMx("MatrixRotationY", MxMatrixRotationY, &mx::RoutineTable::MatrixRotationY,
          [](mx::routine::MatrixRotationY fn, std::size_t i, MXMATRIX& o) { fn(&o, in.angle[0][i]); });
    Add("MatrixRotationY/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        o.setIdentity();
        o.topLeftCorner<3, 3>() =
            Eigen::AngleAxisf(in.angle[0][i], Eigen::Vector3f::UnitY()).toRotationMatrix();
    });
    Add("MatrixRotationY/GLM",
        [](std::size_t i, glm::mat4& o) { o = glm::eulerAngleY(in.angle[0][i]); });
    Add("MatrixRotationY/cglm",
        [](std::size_t i, CgMat4& o) { glm_rotate_y(cg.identity, in.angle[0][i], o.m); });

    AddMx("MatrixRotationZ", MxMatrixRotationZ, &mx::RoutineTable::MatrixRotationZ,
          [](mx::routine::MatrixRotationZ fn, std::size_t i, MXMATRIX& o) { fn(&o, in.angle[0][i]); });
    Add("MatrixRotationZ/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        o.setIdentity();
        o.topLeftCorner<3, 3>() =
            Eigen::AngleAxisf(in.angle[0][i], Eigen::Vector3f::UnitZ()).toRotationMatrix();
    });
    Add("MatrixRotationZ/GLM",
        [](std::size_t i, glm::mat4& o) { o = glm::eulerAngleZ(in.angle[0][i]); });
    Add("MatrixRotationZ/cglm",
        [](std::size_t i, CgMat4& o) { glm_rotate_z(cg.identity, in.angle[0][i], o.m); });

    // Every one normalises the axis; GLM's rotate also multiplies by the identity.
    AddMx("MatrixRotationAxis", MxMatrixRotationAxis, &mx::RoutineTable::MatrixRotationAxis,
          [](mx::routine::MatrixRotationAxis fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.v3[0][i], in.angle[0][i]); });
    Add("MatrixRotationAxis/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        // The axis is normalised explicitly inside the timed work.
        o.setIdentity();
        o.topLeftCorner<3, 3>() =
            Eigen::AngleAxisf(in.angle[0][i], eg.v3[0][i].normalized()).toRotationMatrix();
    });
    Add("MatrixRotationAxis/GLM",
        [](std::size_t i, glm::mat4& o) { o = glm::rotate(in.angle[0][i], gl.v3[0][i]); });
    Add("MatrixRotationAxis/cglm",
        [](std::size_t i, CgMat4& o) { glm_rotate_make(o.m, in.angle[0][i], cg.v3[0][i]); });

    AddMx("MatrixRotationQuaternion", MxMatrixRotationQuaternion, &mx::RoutineTable::MatrixRotationQuaternion,
          [](mx::routine::MatrixRotationQuaternion fn, std::size_t i, MXMATRIX& o) { fn(&o, &in.q1[i]); });
    Add("MatrixRotationQuaternion/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        o.setIdentity();
        // The quaternion is already unit length, so its 3x3 matrix is a pure rotation.
        o.topLeftCorner<3, 3>() = eg.q1[i].toRotationMatrix();
    });
    Add("MatrixRotationQuaternion/GLM",
        [](std::size_t i, glm::mat4& o) { o = glm::mat4_cast(gl.q1[i]); });
    Add("MatrixRotationQuaternion/cglm",
        [](std::size_t i, CgMat4& o) { glm_quat_mat4(cg.q1[i], o.m); });

    // Roll about z, then pitch about x, then yaw about y. Eigen: the product of
    // three axis-angle rotations, as a quaternion, then its matrix.
    AddMx("MatrixRotationYawPitchRoll", MxMatrixRotationYawPitchRoll, &mx::RoutineTable::MatrixRotationYawPitchRoll,
          [](mx::routine::MatrixRotationYawPitchRoll fn, std::size_t i, MXMATRIX& o) {
        // angle[0] is yaw (about y), angle[1] is pitch (about x) and angle[2] is roll (about z).
        fn(&o, in.angle[0][i], in.angle[1][i], in.angle[2][i]);
    });
    Add("MatrixRotationYawPitchRoll/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        o.setIdentity();
        // With column vectors the rightmost factor acts first, so Z, then X, then Y gives roll,
        // then pitch, then yaw.
        o.topLeftCorner<3, 3>() = (Eigen::AngleAxisf(in.angle[0][i], Eigen::Vector3f::UnitY()) *
                                   Eigen::AngleAxisf(in.angle[1][i], Eigen::Vector3f::UnitX()) *
                                   Eigen::AngleAxisf(in.angle[2][i], Eigen::Vector3f::UnitZ()))
                                      .toRotationMatrix();
    });
    Add("MatrixRotationYawPitchRoll/GLM", [](std::size_t i, glm::mat4& o) {
        o = glm::yawPitchRoll(in.angle[0][i], in.angle[1][i], in.angle[2][i]);
    });
    Add("MatrixRotationYawPitchRoll/cglm", [](std::size_t i, CgMat4& o) {
        // glm_euler_yxz reads the angles by axis: x holds pitch, y holds yaw and z holds roll, so
        // the order differs from Mx's arguments.
        vec3 xyz{in.angle[1][i], in.angle[0][i], in.angle[2][i]};
        glm_euler_yxz(xyz, o.m);
    });

    // No peer has the scaling-centre and scaling-rotation composite.
    AddMx("MatrixTransformation", MxMatrixTransformation, &mx::RoutineTable::MatrixTransformation,
          [](mx::routine::MatrixTransformation fn, std::size_t i, MXMATRIX& o) {
        // With no peer rows, the group is compared only between the public entry and the family
        // routines.
        fn(&o, &in.v3[0][i], &in.q2[i], &in.scaling[i], &in.v3[1][i], &in.q1[i],
                               &in.v3[2][i]);
    });

    // Scaling, rotation about a centre, translation; peers compose it from
    // their own transform steps.
    AddMx("MatrixAffineTransformation", MxMatrixAffineTransformation, &mx::RoutineTable::MatrixAffineTransformation,
          [](mx::routine::MatrixAffineTransformation fn, std::size_t i, MXMATRIX& o) {
        // The arguments are the scale, the centre v3[0], the rotation q1 and the translation
        // v3[1].
        fn(&o, in.scale[i], &in.v3[0][i], &in.q1[i], &in.v3[1][i]);
    });
    Add("MatrixAffineTransformation/Eigen", [](std::size_t i, Eigen::Matrix4f& o) {
        // With column vectors the scaling acts first, then rotation about the centre, then the
        // shift. T(t + c)·R·T(−c) equals T(t)·T(c)·R·T(−c).
        o = (Eigen::Translation3f(eg.v3[1][i] + eg.v3[0][i]) * eg.q1[i] *
             Eigen::Translation3f(-eg.v3[0][i]) * Eigen::Scaling(in.scale[i]))
                .matrix();
    });
    Add("MatrixAffineTransformation/GLM", [](std::size_t i, glm::mat4& o) {
        o = glm::translate(gl.v3[1][i] + gl.v3[0][i]) * glm::mat4_cast(gl.q1[i]);
        // translate(o, −c) and scale multiply on the right, giving T(t + c)·R·T(−c)·S.
        o = glm::scale(glm::translate(o, -gl.v3[0][i]), glm::vec3(in.scale[i]));
    });
    Add("MatrixAffineTransformation/cglm", [](std::size_t i, CgMat4& o) {
        // T(t), then a rotation about pivot c and a uniform scale, applied on the right. The
        // result has the same form as the Eigen and GLM products.
        glm_translate_make(o.m, cg.v3[1][i]);
        glm_quat_rotate_at(o.m, cg.q1[i], cg.v3[0][i]);
        glm_scale_uni(o.m, in.scale[i]);
    });
}

// ---- Vector functions ----

void AddVectorBenchmarks() {
    AddMx("Vec2Normalize", MxVec2Normalize, &mx::RoutineTable::Vec2Normalize,
          [](mx::routine::Vec2Normalize fn, std::size_t i, MXVECTOR2& o) { fn(&o, &in.v2[0][i]); });
    // Eigen reads its single v2 ring, built from ring 0.
    Add("Vec2Normalize/Eigen",
        [](std::size_t i, Eigen::Vector2f& o) { o = eg.v2[i].normalized(); });
    Add("Vec2Normalize/GLM", [](std::size_t i, glm::vec2& o) { o = glm::normalize(gl.v2[0][i]); });
    Add("Vec2Normalize/cglm",
        [](std::size_t i, CgVec2& o) { glm_vec2_normalize_to(cg.v2[i], o.v); });

    AddMx("Vec3Normalize", MxVec3Normalize, &mx::RoutineTable::Vec3Normalize,
          [](mx::routine::Vec3Normalize fn, std::size_t i, MXVECTOR3& o) { fn(&o, &in.v3[0][i]); });
    Add("Vec3Normalize/Eigen",
        [](std::size_t i, Eigen::Vector3f& o) { o = eg.v3[0][i].normalized(); });
    Add("Vec3Normalize/GLM", [](std::size_t i, glm::vec3& o) { o = glm::normalize(gl.v3[0][i]); });
    Add("Vec3Normalize/cglm",
        [](std::size_t i, CgVec3& o) { glm_vec3_normalize_to(cg.v3[0][i], o.v); });

    AddMx("Vec4Normalize", MxVec4Normalize, &mx::RoutineTable::Vec4Normalize,
          [](mx::routine::Vec4Normalize fn, std::size_t i, MXVECTOR4& o) { fn(&o, &in.v4[0][i]); });
    Add("Vec4Normalize/Eigen",
        [](std::size_t i, Eigen::Vector4f& o) { o = eg.v4[i].normalized(); });
    Add("Vec4Normalize/GLM", [](std::size_t i, glm::vec4& o) { o = glm::normalize(gl.v4[0][i]); });
    Add("Vec4Normalize/cglm",
        [](std::size_t i, CgVec4& o) { glm_vec4_normalize_to(cg.v4[i], o.v); });

    // The peers have no two-component transforms by a 4x4 matrix: they widen
    // the vector to (x, y, 0, 1), or (x, y, 0) for directions, themselves.
    AddMx("Vec2Transform", MxVec2Transform, &mx::RoutineTable::Vec2Transform,
          [](mx::routine::Vec2Transform fn, std::size_t i, MXVECTOR4& o) { fn(&o, &in.v2[0][i], &in.m1[i]); });
    Add("Vec2Transform/Eigen", [](std::size_t i, Eigen::Vector4f& o) {
        // The column-form matrix times a column vector gives the same four floats as the Mx row
        // vector times the row-form matrix.
        o.noalias() = eg.m1[i] * Eigen::Vector4f(eg.v2[i].x(), eg.v2[i].y(), 0.0f, 1.0f);
    });
    Add("Vec2Transform/GLM",
        [](std::size_t i, glm::vec4& o) { o = gl.m1[i] * glm::vec4(gl.v2[0][i], 0.0f, 1.0f); });
    Add("Vec2Transform/cglm", [](std::size_t i, CgVec4& o) {
        vec4 p{cg.v2[i][0], cg.v2[i][1], 0.0f, 1.0f};
        // p lives on the stack, and the widening is part of the timed work.
        glm_mat4_mulv(cg.m1[i], p, o.v);
    });

    AddMx("Vec3Transform", MxVec3Transform, &mx::RoutineTable::Vec3Transform,
          [](mx::routine::Vec3Transform fn, std::size_t i, MXVECTOR4& o) { fn(&o, &in.v3[0][i], &in.m1[i]); });
    Add("Vec3Transform/Eigen", [](std::size_t i, Eigen::Vector4f& o) {
        // homogeneous() appends 1, giving (x, y, z, 1).
        o.noalias() = eg.m1[i] * eg.v3[0][i].homogeneous();
    });
    Add("Vec3Transform/GLM",
        [](std::size_t i, glm::vec4& o) { o = gl.m1[i] * glm::vec4(gl.v3[0][i], 1.0f); });
    Add("Vec3Transform/cglm", [](std::size_t i, CgVec4& o) {
        vec4 p;
        glm_vec4(cg.v3[0][i], 1.0f, p);
        glm_mat4_mulv(cg.m1[i], p, o.v);
    });

    AddMx("Vec4Transform", MxVec4Transform, &mx::RoutineTable::Vec4Transform,
          [](mx::routine::Vec4Transform fn, std::size_t i, MXVECTOR4& o) { fn(&o, &in.v4[0][i], &in.m1[i]); });
    Add("Vec4Transform/Eigen",
        [](std::size_t i, Eigen::Vector4f& o) { o.noalias() = eg.m1[i] * eg.v4[i]; });
    Add("Vec4Transform/GLM", [](std::size_t i, glm::vec4& o) { o = gl.m1[i] * gl.v4[0][i]; });
    Add("Vec4Transform/cglm",
        [](std::size_t i, CgVec4& o) { glm_mat4_mulv(cg.m1[i], cg.v4[i], o.v); });

    AddMx("Vec2TransformCoord", MxVec2TransformCoord, &mx::RoutineTable::Vec2TransformCoord,
          [](mx::routine::Vec2TransformCoord fn, std::size_t i, MXVECTOR2& o) { fn(&o, &in.v2[0][i], &in.m1[i]); });
    Add("Vec2TransformCoord/Eigen", [](std::size_t i, Eigen::Vector2f& o) {
        const Eigen::Vector4f p =
            eg.m1[i] * Eigen::Vector4f(eg.v2[i].x(), eg.v2[i].y(), 0.0f, 1.0f);
        // For (x, y, 0, 1) the generator gives w ≥ 2 − 2 × 0.5 = 1, so the divisor never drops
        // below 1.
        o = p.head<2>() / p.w();
    });
    Add("Vec2TransformCoord/GLM", [](std::size_t i, glm::vec2& o) {
        const glm::vec4 p = gl.m1[i] * glm::vec4(gl.v2[0][i], 0.0f, 1.0f);
        o = glm::vec2(p) / p.w;
    });
    Add("Vec2TransformCoord/cglm", [](std::size_t i, CgVec2& o) {
        vec4 p{cg.v2[i][0], cg.v2[i][1], 0.0f, 1.0f};
        glm_mat4_mulv(cg.m1[i], p, p);
        // Only the first two components of p are scaled, after a single reciprocal.
        glm_vec2_scale(p, 1.0f / p[3], o.v);
    });

    // The inputs give w away from 1, so Mx divides as the peers always do.
    AddMx("Vec3TransformCoord", MxVec3TransformCoord, &mx::RoutineTable::Vec3TransformCoord,
          [](mx::routine::Vec3TransformCoord fn, std::size_t i, MXVECTOR3& o) { fn(&o, &in.v3[0][i], &in.m1[i]); });
    Add("Vec3TransformCoord/Eigen", [](std::size_t i, Eigen::Vector3f& o) {
        // hnormalized() divides the first three components by the fourth, which the generator
        // keeps at 0.5 or more.
        o = (eg.m1[i] * eg.v3[0][i].homogeneous()).hnormalized();
    });
    Add("Vec3TransformCoord/GLM", [](std::size_t i, glm::vec3& o) {
        const glm::vec4 p = gl.m1[i] * glm::vec4(gl.v3[0][i], 1.0f);
        o = glm::vec3(p) / p.w;
    });
    Add("Vec3TransformCoord/cglm", [](std::size_t i, CgVec3& o) {
        vec4 p;
        glm_vec4(cg.v3[0][i], 1.0f, p);
        glm_mat4_mulv(cg.m1[i], p, p);
        glm_vec3_scale(p, 1.0f / p[3], o.v);
    });

    AddMx("Vec2TransformNormal", MxVec2TransformNormal, &mx::RoutineTable::Vec2TransformNormal,
          [](mx::routine::Vec2TransformNormal fn, std::size_t i, MXVECTOR2& o) { fn(&o, &in.v2[0][i], &in.m1[i]); });
    Add("Vec2TransformNormal/Eigen", [](std::size_t i, Eigen::Vector2f& o) {
        // The top-left 2x2 of the column form is the transpose of the Mx block, matching the
        // row-vector product.
        o.noalias() = eg.m1[i].topLeftCorner<2, 2>() * eg.v2[i];
    });
    Add("Vec2TransformNormal/GLM",
        [](std::size_t i, glm::vec2& o) { o = glm::mat2(gl.m1[i]) * gl.v2[0][i]; });
    Add("Vec2TransformNormal/cglm", [](std::size_t i, CgVec2& o) {
        vec3 d{cg.v2[i][0], cg.v2[i][1], 0.0f}, r;
        // A w of 0 drops the translation, as a direction transform should.
        glm_mat4_mulv3(cg.m1[i], d, 0.0f, r);
        glm_vec2(r, o.v);
    });

    AddMx("Vec3TransformNormal", MxVec3TransformNormal, &mx::RoutineTable::Vec3TransformNormal,
          [](mx::routine::Vec3TransformNormal fn, std::size_t i, MXVECTOR3& o) { fn(&o, &in.v3[0][i], &in.m1[i]); });
    Add("Vec3TransformNormal/Eigen", [](std::size_t i, Eigen::Vector3f& o) {
        // The upper 3x3 block alone, so the fourth column and row take no part.
        o.noalias() = eg.m1[i].topLeftCorner<3, 3>() * eg.v3[0][i];
    });
    Add("Vec3TransformNormal/GLM",
        [](std::size_t i, glm::vec3& o) { o = glm::mat3(gl.m1[i]) * gl.v3[0][i]; });
    // The 0 in w makes cglm ignore the matrix's translation.
    Add("Vec3TransformNormal/cglm",
        [](std::size_t i, CgVec3& o) { glm_mat4_mulv3(cg.m1[i], cg.v3[0][i], 0.0f, o.v); });

    // No peer has a four-dimensional cross product.
    AddMx("Vec4Cross", MxVec4Cross, &mx::RoutineTable::Vec4Cross,
          [](mx::routine::Vec4Cross fn, std::size_t i, MXVECTOR4& o) {
        fn(&o, &in.v4[0][i], &in.v4[1][i], &in.v4[2][i]);
    });
}

// ---- Curves: GLM alone has Hermite and Catmull-Rom; no peer has barycentric ----

void AddCurveBenchmarks() {
    AddMx("Vec2Hermite", MxVec2Hermite, &mx::RoutineTable::Vec2Hermite,
          [](mx::routine::Vec2Hermite fn, std::size_t i, MXVECTOR2& o) {
        // The four v2 rings fill the four arguments in ring order, and GLM gets the same order
        // below.
        fn(&o, &in.v2[0][i], &in.v2[1][i], &in.v2[2][i], &in.v2[3][i], in.s[i]);
    });
    Add("Vec2Hermite/GLM", [](std::size_t i, glm::vec2& o) {
        o = glm::hermite(gl.v2[0][i], gl.v2[1][i], gl.v2[2][i], gl.v2[3][i], in.s[i]);
    });
    AddMx("Vec3Hermite", MxVec3Hermite, &mx::RoutineTable::Vec3Hermite,
          [](mx::routine::Vec3Hermite fn, std::size_t i, MXVECTOR3& o) {
        fn(&o, &in.v3[0][i], &in.v3[1][i], &in.v3[2][i], &in.v3[3][i], in.s[i]);
    });
    Add("Vec3Hermite/GLM", [](std::size_t i, glm::vec3& o) {
        o = glm::hermite(gl.v3[0][i], gl.v3[1][i], gl.v3[2][i], gl.v3[3][i], in.s[i]);
    });
    AddMx("Vec4Hermite", MxVec4Hermite, &mx::RoutineTable::Vec4Hermite,
          [](mx::routine::Vec4Hermite fn, std::size_t i, MXVECTOR4& o) {
        fn(&o, &in.v4[0][i], &in.v4[1][i], &in.v4[2][i], &in.v4[3][i], in.s[i]);
    });
    Add("Vec4Hermite/GLM", [](std::size_t i, glm::vec4& o) {
        o = glm::hermite(gl.v4[0][i], gl.v4[1][i], gl.v4[2][i], gl.v4[3][i], in.s[i]);
    });

    // The same four rings, in the same order, as for Hermite.
    AddMx("Vec2CatmullRom", MxVec2CatmullRom, &mx::RoutineTable::Vec2CatmullRom,
          [](mx::routine::Vec2CatmullRom fn, std::size_t i, MXVECTOR2& o) {
        fn(&o, &in.v2[0][i], &in.v2[1][i], &in.v2[2][i], &in.v2[3][i], in.s[i]);
    });
    Add("Vec2CatmullRom/GLM", [](std::size_t i, glm::vec2& o) {
        o = glm::catmullRom(gl.v2[0][i], gl.v2[1][i], gl.v2[2][i], gl.v2[3][i], in.s[i]);
    });
    AddMx("Vec3CatmullRom", MxVec3CatmullRom, &mx::RoutineTable::Vec3CatmullRom,
          [](mx::routine::Vec3CatmullRom fn, std::size_t i, MXVECTOR3& o) {
        fn(&o, &in.v3[0][i], &in.v3[1][i], &in.v3[2][i], &in.v3[3][i], in.s[i]);
    });
    Add("Vec3CatmullRom/GLM", [](std::size_t i, glm::vec3& o) {
        o = glm::catmullRom(gl.v3[0][i], gl.v3[1][i], gl.v3[2][i], gl.v3[3][i], in.s[i]);
    });
    AddMx("Vec4CatmullRom", MxVec4CatmullRom, &mx::RoutineTable::Vec4CatmullRom,
          [](mx::routine::Vec4CatmullRom fn, std::size_t i, MXVECTOR4& o) {
        fn(&o, &in.v4[0][i], &in.v4[1][i], &in.v4[2][i], &in.v4[3][i], in.s[i]);
    });
    Add("Vec4CatmullRom/GLM", [](std::size_t i, glm::vec4& o) {
        o = glm::catmullRom(gl.v4[0][i], gl.v4[1][i], gl.v4[2][i], gl.v4[3][i], in.s[i]);
    });

    AddMx("Vec2BaryCentric", MxVec2BaryCentric, &mx::RoutineTable::Vec2BaryCentric,
          [](mx::routine::Vec2BaryCentric fn, std::size_t i, MXVECTOR2& o) {
        // f and g drawn from 0 to 0.5 keep f + g at or below 1.
        fn(&o, &in.v2[0][i], &in.v2[1][i], &in.v2[2][i], in.f[i], in.g[i]);
    });
    AddMx("Vec3BaryCentric", MxVec3BaryCentric, &mx::RoutineTable::Vec3BaryCentric,
          [](mx::routine::Vec3BaryCentric fn, std::size_t i, MXVECTOR3& o) {
        fn(&o, &in.v3[0][i], &in.v3[1][i], &in.v3[2][i], in.f[i], in.g[i]);
    });
    AddMx("Vec4BaryCentric", MxVec4BaryCentric, &mx::RoutineTable::Vec4BaryCentric,
          [](mx::routine::Vec4BaryCentric fn, std::size_t i, MXVECTOR4& o) {
        // No peer row exists, so only the family routines are checked against the public entry.
        fn(&o, &in.v4[0][i], &in.v4[1][i], &in.v4[2][i], in.f[i], in.g[i]);
    });
}

// ---- Plane functions: Eigen's Hyperplane and cglm's plane normalisation ----

void AddPlaneBenchmarks() {
    AddMx("PlaneNormalize", MxPlaneNormalize, &mx::RoutineTable::PlaneNormalize,
          [](mx::routine::PlaneNormalize fn, std::size_t i, MXPLANE& o) { fn(&o, &in.plane[i]); });
    // Copying the input and normalising in place are both timed.
    Add("PlaneNormalize/Eigen", [](std::size_t i, Plane3f& o) {
        o = eg.plane[i];
        o.normalize();
    });
    // The copy into o.v is part of the timed work, as with Eigen.
    Add("PlaneNormalize/cglm", [](std::size_t i, CgVec4& o) {
        glm_vec4_copy(cg.plane[i], o.v);
        glm_plane_normalize(o.v);
    });

    // Eigen: the line through two points (its direction normalised), met
    // with the plane.
    AddMx("PlaneIntersectLine", MxPlaneIntersectLine, &mx::RoutineTable::PlaneIntersectLine,
          [](mx::routine::PlaneIntersectLine fn, std::size_t i, MXVECTOR3& o) {
        fn(&o, &in.plane[i], &in.v3[0][i], &in.v3[1][i]);
    });
    Add("PlaneIntersectLine/Eigen", [](std::size_t i, Eigen::Vector3f& o) {
        // Through() normalises the direction, which moves the line's parameter but not the point
        // where it meets the plane.
        o = Eigen::ParametrizedLine<float, 3>::Through(eg.v3[0][i], eg.v3[1][i])
                .intersectionPoint(eg.plane[i]);
    });

    AddMx("PlaneFromPointNormal", MxPlaneFromPointNormal, &mx::RoutineTable::PlaneFromPointNormal,
          [](mx::routine::PlaneFromPointNormal fn, std::size_t i, MXPLANE& o) { fn(&o, &in.v3[0][i], &in.v3[1][i]); });
    // Eigen's Hyperplane constructor takes the normal first and the point second, so the two rings
    // are swapped.
    Add("PlaneFromPointNormal/Eigen",
        [](std::size_t i, Plane3f& o) { o = Plane3f(eg.v3[1][i], eg.v3[0][i]); });

    // Eigen's normal points the other way.
    AddMx("PlaneFromPoints", MxPlaneFromPoints, &mx::RoutineTable::PlaneFromPoints,
          [](mx::routine::PlaneFromPoints fn, std::size_t i, MXPLANE& o) {
        fn(&o, &in.v3[0][i], &in.v3[1][i], &in.v3[2][i]);
    });
    Add(
        "PlaneFromPoints/Eigen",
        [](std::size_t i, Plane3f& o) {
            // The inputs are random points, and every library is handed the same three.
            o = Plane3f::Through(eg.v3[0][i], eg.v3[1][i], eg.v3[2][i]);
        },
        Compare::kUpToSign);

    // The peers' plane transforms apply the inverse transpose; the plain
    // product with the matrix is their four-vector transform.
    AddMx("PlaneTransform", MxPlaneTransform, &mx::RoutineTable::PlaneTransform,
          [](mx::routine::PlaneTransform fn, std::size_t i, MXPLANE& o) { fn(&o, &in.plane[i], &in.m1[i]); });
    // coeffs() supplies the plane as the 4-vector (a, b, c, d).
    Add("PlaneTransform/Eigen",
        [](std::size_t i, Eigen::Vector4f& o) { o.noalias() = eg.m1[i] * eg.plane[i].coeffs(); });
    Add("PlaneTransform/GLM", [](std::size_t i, glm::vec4& o) { o = gl.m1[i] * gl.plane[i]; });
    Add("PlaneTransform/cglm",
        [](std::size_t i, CgVec4& o) { glm_mat4_mulv(cg.m1[i], cg.plane[i], o.v); });
}

// ---- Quaternion functions ----

struct MxAxisAngle {
    // Gathers both outputs into one trivially copyable Out, so Add records them as four floats.
    MXVECTOR3 axis;
    float angle;
};
struct MxSquadControls {
    // Three control quaternions, twelve floats in all, matching the width of GlmSquadControls.
    MXQUATERNION a, b, c;
};
struct GlmSquadControls {
    // The GLM counterpart, recorded as twelve floats so its width matches the Mx entry.
    glm::quat a, b, c;
};

void AddQuaternionBenchmarks() {
    // Mx's axis is the vector part over |q| (not a unit vector); the peers
    // return a unit axis (Eigen also keeps the angle within 0 to pi).
    AddMx("QuaternionToAxisAngle", MxQuaternionToAxisAngle, &mx::RoutineTable::QuaternionToAxisAngle,
          [](mx::routine::QuaternionToAxisAngle fn, std::size_t i, MxAxisAngle& o) {
        // The quaternion is read and the axis and angle are written into o's two fields.
        fn(&in.q1[i], &o.axis, &o.angle);
    });
    Add(
        "QuaternionToAxisAngle/Eigen",
        [](std::size_t i, Eigen::Vector4f& o) {
            const Eigen::AngleAxisf aa(eg.q1[i]);
            // The axis fills the first three components and the angle the fourth, as in the GLM
            // and cglm rows.
            o << aa.axis(), aa.angle();
        },
        Compare::kNo);
    Add(
        "QuaternionToAxisAngle/GLM",
        [](std::size_t i, glm::vec4& o) {
            o = glm::vec4(glm::axis(gl.q1[i]), glm::angle(gl.q1[i]));
        },
        Compare::kNo);
    Add(
        "QuaternionToAxisAngle/cglm",
        [](std::size_t i, CgVec4& o) {
            glm_quat_axis(cg.q1[i], o.v);
            // The angle goes in the fourth slot, after glm_quat_axis has written the axis into the
            // first three.
            o.v[3] = glm_quat_angle(cg.q1[i]);
        },
        Compare::kNo);

    AddMx("QuaternionRotationMatrix", MxQuaternionRotationMatrix, &mx::RoutineTable::QuaternionRotationMatrix,
          [](mx::routine::QuaternionRotationMatrix fn, std::size_t i, MXQUATERNION& o) { fn(&o, &in.rotation[i]); });
    Add(
        "QuaternionRotationMatrix/Eigen",
        [](std::size_t i, Eigen::Quaternionf& o) {
            // The 3x3 block of a matrix built from q1, so every peer should recover q1 or −q1.
            o = Eigen::Quaternionf(eg.rotation[i].topLeftCorner<3, 3>());
        },
        Compare::kUpToSign);
    Add(
        "QuaternionRotationMatrix/GLM",
        [](std::size_t i, glm::quat& o) { o = glm::quat_cast(gl.rotation[i]); },
        Compare::kUpToSign);
    Add(
        "QuaternionRotationMatrix/cglm",
        [](std::size_t i, CgVec4& o) { glm_mat4_quat(cg.rotation[i], o.v); }, Compare::kUpToSign);

    AddMx("QuaternionRotationAxis", MxQuaternionRotationAxis, &mx::RoutineTable::QuaternionRotationAxis,
          [](mx::routine::QuaternionRotationAxis fn, std::size_t i, MXQUATERNION& o) {
        // The axis is not normalised on input. The Eigen and GLM rows normalise it themselves.
        fn(&o, &in.v3[0][i], in.angle[0][i]);
    });
    Add("QuaternionRotationAxis/Eigen", [](std::size_t i, Eigen::Quaternionf& o) {
        o = Eigen::AngleAxisf(in.angle[0][i], eg.v3[0][i].normalized());
    });
    Add("QuaternionRotationAxis/GLM", [](std::size_t i, glm::quat& o) {
        o = glm::angleAxis(in.angle[0][i], glm::normalize(gl.v3[0][i]));
    });
    Add("QuaternionRotationAxis/cglm",
        [](std::size_t i, CgVec4& o) { glm_quatv(o.v, in.angle[0][i], cg.v3[0][i]); });

    // The peers compose three axis-angle quaternions (yaw * pitch * roll).
    AddMx("QuaternionRotationYawPitchRoll", MxQuaternionRotationYawPitchRoll, &mx::RoutineTable::QuaternionRotationYawPitchRoll,
          [](mx::routine::QuaternionRotationYawPitchRoll fn, std::size_t i, MXQUATERNION& o) {
        fn(&o, in.angle[0][i], in.angle[1][i], in.angle[2][i]);
    });
    Add("QuaternionRotationYawPitchRoll/Eigen", [](std::size_t i, Eigen::Quaternionf& o) {
        // Multiplying the AngleAxis terms gives a quaternion. Yaw, then pitch, then roll from left
        // to right, as for the matrix.
        o = Eigen::AngleAxisf(in.angle[0][i], Eigen::Vector3f::UnitY()) *
            Eigen::AngleAxisf(in.angle[1][i], Eigen::Vector3f::UnitX()) *
            Eigen::AngleAxisf(in.angle[2][i], Eigen::Vector3f::UnitZ());
    });
    Add("QuaternionRotationYawPitchRoll/GLM", [](std::size_t i, glm::quat& o) {
        o = glm::angleAxis(in.angle[0][i], glm::vec3(0, 1, 0)) *
            glm::angleAxis(in.angle[1][i], glm::vec3(1, 0, 0)) *
            glm::angleAxis(in.angle[2][i], glm::vec3(0, 0, 1));
    });
    Add("QuaternionRotationYawPitchRoll/cglm", [](std::size_t i, CgVec4& o) {
        versor yaw, pitch, roll, yawPitch;
        // Each call builds a unit quaternion for the given angle about a unit axis.
        glm_quat(yaw, in.angle[0][i], 0, 1, 0);
        glm_quat(pitch, in.angle[1][i], 1, 0, 0);
        glm_quat(roll, in.angle[2][i], 0, 0, 1);
        glm_quat_mul(yaw, pitch, yawPitch);
        // (yaw·pitch)·roll, the same order as the Eigen and GLM products.
        glm_quat_mul(yawPitch, roll, o.v);
    });

    // Mx's Multiply(q1, q2) is the Hamilton product q2*q1.
    AddMx("QuaternionMultiply", MxQuaternionMultiply, &mx::RoutineTable::QuaternionMultiply,
          [](mx::routine::QuaternionMultiply fn, std::size_t i, MXQUATERNION& o) { fn(&o, &in.q1[i], &in.q2[i]); });
    Add("QuaternionMultiply/Eigen",
        [](std::size_t i, Eigen::Quaternionf& o) { o = eg.q2[i] * eg.q1[i]; });
    Add("QuaternionMultiply/GLM", [](std::size_t i, glm::quat& o) { o = gl.q2[i] * gl.q1[i]; });
    Add("QuaternionMultiply/cglm",
        [](std::size_t i, CgVec4& o) { glm_quat_mul(cg.q2[i], cg.q1[i], o.v); });

    AddMx("QuaternionNormalize", MxQuaternionNormalize, &mx::RoutineTable::QuaternionNormalize,
          [](mx::routine::QuaternionNormalize fn, std::size_t i, MXQUATERNION& o) { fn(&o, &in.raw[i]); });
    // The raw inputs are not unit length, so the division by the norm is really exercised.
    Add("QuaternionNormalize/Eigen",
        [](std::size_t i, Eigen::Quaternionf& o) { o = eg.raw[i].normalized(); });
    Add("QuaternionNormalize/GLM",
        [](std::size_t i, glm::quat& o) { o = glm::normalize(gl.raw[i]); });
    Add("QuaternionNormalize/cglm",
        [](std::size_t i, CgVec4& o) { glm_quat_normalize_to(cg.raw[i], o.v); });

    AddMx("QuaternionInverse", MxQuaternionInverse, &mx::RoutineTable::QuaternionInverse,
          [](mx::routine::QuaternionInverse fn, std::size_t i, MXQUATERNION& o) { fn(&o, &in.raw[i]); });
    // Inverting a non-unit quaternion means dividing the conjugate by the squared norm, which the
    // raw inputs make non-trivial.
    Add("QuaternionInverse/Eigen",
        [](std::size_t i, Eigen::Quaternionf& o) { o = eg.raw[i].inverse(); });
    Add("QuaternionInverse/GLM", [](std::size_t i, glm::quat& o) { o = glm::inverse(gl.raw[i]); });
    Add("QuaternionInverse/cglm", [](std::size_t i, CgVec4& o) { glm_quat_inv(cg.raw[i], o.v); });

    // GLM's logarithm of a unit quaternion has w = log|q| = 0, as Mx's; its
    // exponential reads only the vector part, as Mx's (the inputs have w = 0).
    AddMx("QuaternionLn", MxQuaternionLn, &mx::RoutineTable::QuaternionLn,
          [](mx::routine::QuaternionLn fn, std::size_t i, MXQUATERNION& o) { fn(&o, &in.q1[i]); });
    // q1 is unit length, so log|q| = 0 and the w components agree.
    Add("QuaternionLn/GLM", [](std::size_t i, glm::quat& o) { o = glm::log(gl.q1[i]); });
    AddMx("QuaternionExp", MxQuaternionExp, &mx::RoutineTable::QuaternionExp,
          [](mx::routine::QuaternionExp fn, std::size_t i, MXQUATERNION& o) { fn(&o, &in.pure[i]); });
    // pure has w = 0, so the exponential depends on the vector part alone.
    Add("QuaternionExp/GLM", [](std::size_t i, glm::quat& o) { o = glm::exp(gl.pure[i]); });

    // cglm turns the first quaternion round instead of the second: -result.
    AddMx("QuaternionSlerp", MxQuaternionSlerp, &mx::RoutineTable::QuaternionSlerp,
          [](mx::routine::QuaternionSlerp fn, std::size_t i, MXQUATERNION& o) {
        // s runs from 0 to 1, covering both ends of the arc.
        fn(&o, &in.q1[i], &in.q2[i], in.s[i]);
    });
    Add(
        "QuaternionSlerp/Eigen",
        [](std::size_t i, Eigen::Quaternionf& o) { o = eg.q1[i].slerp(in.s[i], eg.q2[i]); },
        Compare::kUpToSign);
    Add(
        "QuaternionSlerp/GLM",
        [](std::size_t i, glm::quat& o) { o = glm::slerp(gl.q1[i], gl.q2[i], in.s[i]); },
        Compare::kUpToSign);
    Add(
        "QuaternionSlerp/cglm",
        [](std::size_t i, CgVec4& o) { glm_quat_slerp(cg.q1[i], cg.q2[i], in.s[i], o.v); },
        Compare::kUpToSign);

    // GLM's squad and control points skip the shorter-arc sign choices, which
    // the keys (pairwise dot > 0) never need.
    AddMx("QuaternionSquad", MxQuaternionSquad, &mx::RoutineTable::QuaternionSquad,
          [](mx::routine::QuaternionSquad fn, std::size_t i, MXQUATERNION& o) {
        // key[0] through key[3] fill the four quaternion arguments in order.
        fn(&o, &in.key[0][i], &in.key[1][i], &in.key[2][i], &in.key[3][i], in.s[i]);
    });
    Add("QuaternionSquad/GLM", [](std::size_t i, glm::quat& o) {
        // GLM takes the two end keys first and the two controls after, so key[3] moves to second
        // place.
        o = glm::squad(gl.key[0][i], gl.key[3][i], gl.key[1][i], gl.key[2][i], in.s[i]);
    });
    AddMx("QuaternionSquadSetup", MxQuaternionSquadSetup, &mx::RoutineTable::QuaternionSquadSetup,
          [](mx::routine::QuaternionSquadSetup fn, std::size_t i, MxSquadControls& o) {
        fn(&o.a, &o.b, &o.c, &in.key[0][i], &in.key[1][i], &in.key[2][i],
                               &in.key[3][i]);
    });
    Add("QuaternionSquadSetup/GLM", [](std::size_t i, GlmSquadControls& o) {
        // intermediate(previous, current, next) builds the controls around key[1] and key[2]. The
        // third output is key[2] unchanged.
        o.a = glm::intermediate(gl.key[0][i], gl.key[1][i], gl.key[2][i]);
        o.b = glm::intermediate(gl.key[1][i], gl.key[2][i], gl.key[3][i]);
        o.c = gl.key[2][i];
    });

    AddMx("QuaternionBaryCentric", MxQuaternionBaryCentric, &mx::RoutineTable::QuaternionBaryCentric,
          [](mx::routine::QuaternionBaryCentric fn, std::size_t i, MXQUATERNION& o) {
        // f and g are each at most 0.5, as for the vector barycentrics.
        fn(&o, &in.key[0][i], &in.key[1][i], &in.key[2][i], in.f[i], in.g[i]);
    });
}

// ---- Viewport projection ----
// GLM and cglm map y upwards and depth onto 0..1 rather than MinZ..MaxZ, and
// take world*view premultiplied (GLM) or the whole product (cglm): the work
// here includes forming it, as Mx does.

void AddViewportBenchmarks() {
    AddMx("Vec3Project", MxVec3Project, &mx::RoutineTable::Vec3Project,
          [](mx::routine::Vec3Project fn, std::size_t i, MXVECTOR3& o) {
        // m1 acts first, then m2, then m3.
        fn(&o, &in.v3[0][i], &in.viewport, &in.m3[i], &in.m2[i], &in.m1[i]);
    });
    Add(
        "Vec3Project/GLM",
        [](std::size_t i, glm::vec3& o) {
            // m2·m1 in column form applies m1 and then m2. m3 is passed separately as the
            // projection.
            o = glm::projectZO(gl.v3[0][i], gl.m2[i] * gl.m1[i], gl.m3[i], gl.viewport);
        },
        Compare::kNo);
    Add(
        "Vec3Project/cglm",
        [](std::size_t i, CgVec3& o) {
            mat4 viewProjection, combined;
            glm_mat4_mul(cg.m3[i], cg.m2[i], viewProjection);
            // m3·m2·m1 in column form, formed inside the timed work.
            glm_mat4_mul(viewProjection, cg.m1[i], combined);
            glm_project_zo(cg.v3[0][i], combined, cg.viewport, o.v);
        },
        Compare::kNo);

    AddMx("Vec3Unproject", MxVec3Unproject, &mx::RoutineTable::Vec3Unproject,
          [](mx::routine::Vec3Unproject fn, std::size_t i, MXVECTOR3& o) {
        fn(&o, &in.window[i], &in.viewport, &in.m3[i], &in.m2[i], &in.m1[i]);
    });
    Add(
        "Vec3Unproject/GLM",
        [](std::size_t i, glm::vec3& o) {
            o = glm::unProjectZO(gl.window[i], gl.m2[i] * gl.m1[i], gl.m3[i], gl.viewport);
        },
        Compare::kNo);
    Add(
        "Vec3Unproject/cglm",
        [](std::size_t i, CgVec3& o) {
            mat4 viewProjection, combined, inverse;
            glm_mat4_mul(cg.m3[i], cg.m2[i], viewProjection);
            glm_mat4_mul(viewProjection, cg.m1[i], combined);
            // glm_unprojecti_zo takes the inverse already formed, so the inversion is timed here.
            glm_mat4_inv(combined, inverse);
            glm_unprojecti_zo(cg.window[i], inverse, cg.viewport, o.v);
        },
        Compare::kNo);
}

void AddFloatCompareBenchmark() {
    // The bool is recorded as 1 or 0. The group has no peers and no family rows.
    Add("FloatNearlyEqual/Mx",
        [](std::size_t i, bool& o) { o = FloatNearlyEqual(in.nearA[i], in.nearB[i]); });
}

}  // namespace

int main(int argc, char** argv) {
    // Removes the benchmark library's own flags from argc and argv.
    benchmark::Initialize(&argc, argv);
    // Any argument left over ends the program before inputs are generated.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // The selection first: the public entries' benchmarks time the chosen
    // routines, never the first-call stubs.
    const std::uint32_t state = MxCpuOptimizations(1);
    // The returned state is stored in the report's context as a decimal string.
    benchmark::AddCustomContext("mx_dispatch_state", std::to_string(state));
    // Must come before the Add functions, since each registration runs its operation on the first
    // inputs.
    Generate();
    AddMatrixBenchmarks();
    AddTransformBuilderBenchmarks();
    AddVectorBenchmarks();
    AddCurveBenchmarks();
    AddPlaneBenchmarks();
    AddQuaternionBenchmarks();
    AddViewportBenchmarks();
    AddFloatCompareBenchmark();
    // Runs after every registration, when all results are recorded, and before any timing starts.
    ReportPeerAgreement();
    // Runs the registered benchmarks, filtered by any flags left in argv.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
