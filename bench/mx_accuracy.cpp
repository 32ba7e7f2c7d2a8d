// Accuracy of the Mx routines against double-precision oracles (Eigen, GLM):
// the inputs, oracles and error bounds of tests/math/oracle_test.cpp, shared
// through tests/math/oracle_support.h, run on many more inputs than the test
// (normalisation: vector_test.cpp) and summarised as a Markdown table. Each
// row starts from its test's seed; where it draws as the test does, its first
// inputs are the test's own.
//
// Usage: mx_accuracy [inputs per row, default 100000]
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "families.h"
#include "oracle_support.h"

namespace {

using namespace mxoracle;
using mx::RoutineTable;
using mxtest::Random;

// Preloaded into outputs of routines that may return null without writing, so an untouched result
// fails its bound in Stats::Add and is not scored as a match.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// The outputs of one call beside the oracle's values and the test's bounds.
// A call that adds nothing was an input the test skips.
struct Outcome {
    // Parallel arrays with one slot per output element: the Mx result widened to double, the
    // oracle's value, and the per-element bound on |got - want|. Sixteen slots hold one 4x4
    // matrix, the largest output any row adds.
    std::array<double, 16> got{}, want{}, bound{};
    // Count of filled slots. Measure treats 0 as a skipped input, which does not count toward the
    // row's n.
    std::size_t size = 0;

    // Every other overload ends here. It does not check size against 16, so one row's call must
    // add at most 16 elements.
    void Add(float actual, double expected, double b) {
        got[size] = actual;
        want[size] = expected;
        bound[size] = b;
        ++size;
    }
    template <typename T>
    void Add(const T& actual, const Doubles<T>& expected, const Doubles<T>& b) {
        // Elements gives the Mx value's floats in memory order, so expected and b must list the
        // oracle in that same order, for instance row-major for a matrix.
        const auto a = Elements(actual);
        for (std::size_t i = 0; i < a.size(); ++i) Add(a[i], expected[i], b[i]);
    }
    template <typename T>
    void Add(const T& actual, const Doubles<T>& expected, double b) {
        // Copies one bound to every element, for the rows whose bound is a single eps multiple for
        // the whole output.
        Doubles<T> bounds;
        bounds.fill(b);
        Add(actual, expected, bounds);
    }
    template <typename T>
    void Add(const T& actual, const Expected<T>& e) {
        // Expected carries both the oracle value and its per-element bounds, as built by the
        // oracle_support helpers and the local oracles below.
        Add(actual, e.value, e.bound);
    }
};

// One table row: what is measured, on which inputs and against which bound, plus the seed and the
// draw function that reproduce its inputs.
struct Case {
    // Printed in the first column, and matched by EntryOf against mx::kEntryNames to find each
    // family's routine.
    const char* function;
    // Printed as the inputs column. Pipes in these strings are written as \\| so they do not split
    // the Markdown cell.
    const char* inputs;
    // Printed verbatim in the bound column. The numbers used for measuring live in the run
    // function, not here.
    const char* bound;  // as the tests state it
    // Measure seeds a fresh Random with this on every call, so the reference and every family see
    // the same inputs. Rows that share a seed start from the same generator state.
    std::uint32_t seed;
    // Draws one input from the Random, calls the routine of the given table and adds its outputs
    // to the Outcome, or adds nothing to skip the input. The int is Measure's running call index,
    // and only the Vec3Project and Vec3Unproject rows use it.
    void (*run)(const RoutineTable&, Random&, int, Outcome&);
};

// ---- Shared pieces of the rows ----

void Product(MXMATRIX* (*multiply)(MXMATRIX*, const MXMATRIX*, const MXMATRIX*), bool transposed,
             Random& r, float lo, float hi, Outcome& o) {
    // Both factors come from the same generator, a first and then b. Swapping these draws would
    // change every input of the row.
    const MXMATRIX a = r.AnyMatrix(lo, hi);
    const MXMATRIX b = r.AnyMatrix(lo, hi);
    MXMATRIX out;
    multiply(&out, &a, &b);
    // In row form "a then b" is the plain product a*b.
    Eigen::Matrix4d product = RowForm(a) * RowForm(b);
    // Each entry of |A||B| is the sum of the magnitudes of the four products that form it. The
    // bound therefore scales with the terms and still means something where the product cancels to
    // near zero.
    Eigen::Matrix4d scale = RowForm(a).cwiseAbs() * RowForm(b).cwiseAbs();
    // For the transposed routine both the oracle and its bound are transposed, so they line up
    // element for element with the output.
    if (transposed) {
        product.transposeInPlace();
        scale.transposeInPlace();
    }
    // kDot4 times the magnitude sums gives the per-element bound that the row states as 3 eps
    // (|A||B|)ij.
    o.Add(out, Flat(product), Flat(Eigen::Matrix4d(kDot4 * scale)));
}

// Scalar output, so it adds one element, bounded by DeterminantBound of the same matrix in double.
void Determinant(const RoutineTable& t, const MXMATRIX& m, Outcome& o) {
    const Eigen::Matrix4d e = RowForm(m);
    o.Add(t.MatrixfDeterminant(&m), e.determinant(), DeterminantBound(e));
}

void Inverse(const RoutineTable& t, const MXMATRIX& m, Outcome& o) {
    // A null return leaves out untouched: NaN then counts against the bound.
    MXMATRIX inv;
    // Writing a float array through memcpy sets all 16 entries of inv to NaN before the call.
    std::array<float, 16> nans;
    nans.fill(kNaN);
    std::memcpy(&inv, nans.data(), sizeof inv);
    float det = 0.0f;
    // Neither the returned pointer nor det is examined. Only what the routine left in inv is
    // measured.
    t.MatrixInverse(&inv, &det, &m);
    const Eigen::Matrix4d e = RowForm(m);
    // The oracle is the double inverse of the same float matrix, and InverseBound gives a separate
    // bound for each entry.
    o.Add(inv, Flat(Eigen::Matrix4d(e.inverse())), Flat(InverseBound(e)));
}

void AxisRotation(MXMATRIX* (*build)(MXMATRIX*, float), const Eigen::Vector3d& axis, Random& r,
                  Outcome& o) {
    // Angles up to 10 rad span more than one and a half turns either way, so large arguments are
    // part of the input set.
    const float angle = r.Uniform(-10.0f, 10.0f);
    MXMATRIX out;
    build(&out, angle);
    const Eigen::Matrix4d expected =
        RowFormOfRotation(Eigen::AngleAxisd(angle, axis).toRotationMatrix());
    // The bound is 2 eps of each oracle entry's magnitude. Entries the oracle makes exactly 0 get
    // bound 0, so the routine must return exact zeros there, while the fixed 1 on the axis gets 2
    // eps.
    o.Add(out, Flat(expected), Flat(Eigen::Matrix4d(2.0 * kEps * expected.cwiseAbs())));
}

// One axis-angle input with its double oracle. The matrix and quaternion RotationAxis rows both
// build it, so they draw in the same order.
struct AxisAngle {
    MXVECTOR3 axis;
    float angle;
    Eigen::AngleAxisd oracle;
};

// The routine gets the raw float axis, and only the oracle normalises it, in double. The axis is
// drawn before the angle.
AxisAngle MakeAxisAngle(Random& r) {
    const MXVECTOR3 axis = RotationAxis(r);
    const float angle = r.Uniform(-10.0f, 10.0f);
    return {axis, angle, Eigen::AngleAxisd(angle, ToEigen(axis).normalized())};
}

// Three float angles plus the double quaternion that YawPitchRoll builds from exactly those
// floats.
struct Ypr {
    float yaw, pitch, roll;
    Eigen::Quaterniond oracle;
};

// Draws yaw, then pitch, then roll, each from [-4, 4]. Both YawPitchRoll rows rely on this order
// through the shared seed.
Ypr MakeYpr(Random& r) {
    const float yaw = r.Uniform(-4.0f, 4.0f);
    const float pitch = r.Uniform(-4.0f, 4.0f);
    const float roll = r.Uniform(-4.0f, 4.0f);
    return {yaw, pitch, roll, YawPitchRoll(yaw, pitch, roll)};
}

// make selects the kind of input: Unit for unit quaternions, or AnyQuaternion for unnormalised
// ones. Both operands come from it, q1 first.
void QuaternionProduct(const RoutineTable& t, MXQUATERNION (*make)(Random&), Random& r,
                       Outcome& o) {
    const MXQUATERNION q1 = make(r);
    const MXQUATERNION q2 = make(r);
    MXQUATERNION out;
    t.QuaternionMultiply(&out, &q1, &q2);
    // The oracle is Eigen's q2 * q1, the reverse of the argument order of the call. The bound
    // scales with |q1||q2| because each product component is a four-term sum of products of their
    // components.
    o.Add(out, Flat(Eigen::Quaterniond(ToEigen(q2) * ToEigen(q1))),
          kDot4 * ToEigen(q1).norm() * ToEigen(q2).norm());
}

// An adapter with the MXQUATERNION (*)(Random&) shape that QuaternionProduct takes.
MXQUATERNION Unit(Random& r) {
    return r.UnitQuaternion();
}

void Slerp(const RoutineTable& t, float maxTurn, Random& r, Outcome& o) {
    const MXQUATERNION q1 = r.UnitQuaternion();
    // maxTurn 0 draws an independent second quaternion. A positive maxTurn has NearbyRotation draw
    // q2 within that angle of q1.
    const MXQUATERNION q2 = maxTurn > 0.0f ? NearbyRotation(r, q1, maxTurn) : r.UnitQuaternion();
    // Skipped like the test: at a right angle the shorter arc is undecided.
    if (std::fabs(ToEigen(q1).dot(ToEigen(q2))) < 1e-5) return;
    // s is drawn only after the skip test, so a skipped pair uses up no draw for s.
    const float s = r.Uniform(0.0f, 1.0f);
    MXQUATERNION out;
    t.QuaternionSlerp(&out, &q1, &q2, s);
    // Eigen's slerp takes the shorter arc, flipping the sign of q2 when the dot product is
    // negative. One bound of 8 eps covers all four components.
    o.Add(out, Flat(ToEigen(q1).slerp(s, ToEigen(q2))), 8.0 * kEps);
}

// affine chooses the matrix kind passed to TransformMatrix: true for an affine M, false for a
// projective one whose output w the row states as lying in [0.4, 2.6].
void TransformCoord(const RoutineTable& t, bool affine, Random& r, Outcome& o) {
    const MXMATRIX m = TransformMatrix(r, affine);
    const MXVECTOR3 v = r.Vec3();
    MXVECTOR3 out;
    t.Vec3TransformCoord(&out, &v, &m);
    // ExpectedTransformCoord gives both the divided oracle and its bound from the same float m and
    // v.
    o.Add(out, ExpectedTransformCoord(m, v));
}

// vector_test.cpp holds these within 4 ulps of the exact result rounded to
// float: that distance, as a bound on the unrounded error.
template <typename V>
void Normalize(V* (*normalize)(V*, const V*), Random& r, Outcome& o) {
    // Draws a Vec4 even for two- or three-component V and copies only sizeof(V) bytes, so every V
    // uses the same draws and keeps the leading components.
    const auto four = Elements(r.Vec4());
    V in;
    std::memcpy(&in, four.data(), sizeof in);
    const auto a = Elements(in);
    // The squared length is summed in double from the float inputs, so the oracle does no float
    // rounding of its own.
    double len2 = 0.0;
    for (float x : a) len2 += static_cast<double>(x) * x;
    Doubles<V> want, bound;
    for (std::size_t k = 0; k < a.size(); ++k) {
        want[k] = a[k] / std::sqrt(len2);
        // rounded is the exact result rounded to float, and ulp is the gap to the next float above
        // it. Adding |exact - rounded| turns 4 ulps around the rounded value into a bound on the
        // distance from the exact one. Example: exact 0.6 rounds to about 0.60000002 with ulp
        // 2^-24, about 5.96e-8, so the bound is about 2.38e-7 plus 2.4e-8.
        const float rounded = std::fabs(static_cast<float>(want[k]));
        const double ulp = static_cast<double>(
            std::nextafter(rounded, std::numeric_limits<float>::infinity()) - rounded);
        bound[k] = 4.0 * ulp + std::fabs(std::fabs(want[k]) - static_cast<double>(rounded));
    }
    V out;
    normalize(&out, &in);
    o.Add(out, want, bound);
}

// ---- Oracles for the routines the tests check only against the reference ----

// A sum in double beside the sum of its terms' magnitudes, for bounds that
// scale with the terms rather than with a result that may cancel.
struct Sum {
    // value is the plain sum, and terms is the scale used by the bounds. Example: adding 3 and
    // then -3 leaves value 0 but terms 6, so a bound built from terms stays at 6 times its eps
    // factor.
    double value = 0.0, terms = 0.0;
    void Add(double t) {
        value += t;
        terms += std::fabs(t);
    }
};

// Widens the four components in x, y, z, w order.
Eigen::Vector4d ToEigen4(const MXVECTOR4& v) {
    return {v.x, v.y, v.z, v.w};
}

// Components of any Mx value in double.
template <typename T>
std::array<double, sizeof(T) / sizeof(float)> InDouble(const T& v) {
    // Works for any Mx type stored as floats only. The array length is its float count, for
    // example 4 for MXPLANE and 16 for MXMATRIX.
    const auto f = Elements(v);
    std::array<double, sizeof(T) / sizeof(float)> d{};
    for (std::size_t k = 0; k < f.size(); ++k) d[k] = f[k];
    return d;
}

// Reinterprets the bytes of a Vec4 drawn in [lo, hi] as T. T must be at most four floats, and a
// smaller T keeps the leading components.
template <typename T>
T Random4(Random& r, float lo, float hi) {
    const MXVECTOR4 v = r.Vec4(lo, hi);
    T out;
    std::memcpy(&out, &v, sizeof out);
    return out;
}

// The row vector h times m, for the first Doubles<Out>::size() columns;
// bound: 3 eps of the terms.
template <typename Out>
Expected<Out> RowTimes(const std::array<double, 4>& h, const MXMATRIX& m) {
    // RowForm gives m in the row-vector convention, so output component j is the sum over k of h_k
    // e(k, j).
    const Eigen::Matrix4d e = RowForm(m);
    Expected<Out> x;
    for (std::size_t j = 0; j < x.value.size(); ++j) {
        Sum s;
        // h holds all four components, including the fixed w, so the matrix's fourth row enters as
        // the fourth term.
        for (Eigen::Index k = 0; k < 4; ++k) s.Add(h[static_cast<std::size_t>(k)] * e(k, static_cast<Eigen::Index>(j)));
        x.value[j] = s.value;
        // kDot4 times the magnitude sum, the "3 eps of the terms" bound that the Transform rows
        // state.
        x.bound[j] = kDot4 * s.terms;
    }
    return x;
}

// h = (v, 0 or 1 in the missing places): w = 1 for points, 0 for normals.
template <typename V>
std::array<double, 4> Homogeneous(const V& v, double w) {
    const auto d = InDouble(v);
    // Places w in slot 3 and zeros in the other missing slots. For a four-component V the loop
    // overwrites slot 3 with v.w, so the w argument matters only for two- and three-component
    // inputs.
    std::array<double, 4> h{0.0, 0.0, 0.0, w};
    for (std::size_t k = 0; k < d.size(); ++k) h[k] = d[k];
    return h;
}

// Out is deduced from fn and may differ from V. RowTimes fills as many output columns as Out has
// floats.
template <typename V, typename Out>
void Transform(Out* (*fn)(Out*, const V*, const MXMATRIX*), double w, Random& r, Outcome& o) {
    // The matrix is drawn before the vector, and the vector comes from Random4 in [-10, 10].
    const MXMATRIX m = r.AnyMatrix();
    const V v = Random4<V>(r, -10.0f, 10.0f);
    Out out;
    fn(&out, &v, &m);
    // For MxVec4Transform the row passes w = 0, but Homogeneous replaces it with v.w.
    o.Add(out, RowTimes<Out>(Homogeneous(v, w), m));
}

// (x, y, 0, 1) times m, divided by its w; bound as MxVec3TransformCoord's.
void TransformCoord2(const RoutineTable& t, Random& r, Outcome& o) {
    // A projective matrix is used so that the divisor w varies from input to input.
    const MXMATRIX m = TransformMatrix(r, false);
    const MXVECTOR2 v{r.Uniform(-10.0f, 10.0f), r.Uniform(-10.0f, 10.0f)};
    const Expected<MXVECTOR4> h = RowTimes<MXVECTOR4>(Homogeneous(v, 1.0), m);
    // The oracle divides by its own w, whose rounding error is h.bound[3].
    const double w = h.value[3];
    Expected<MXVECTOR2> x;
    for (std::size_t j = 0; j < 2; ++j) {
        x.value[j] = h.value[j] / w;
        // First-order error of a quotient x/w: the numerator's error plus |x| times the error of
        // w, over |w|, plus 2 eps of |x|. Example: h.value[0] = 3 with w = 2 gives x = 1.5 and a
        // bound of (b0 + 1.5 b3) / 2 + 3 eps.
        x.bound[j] = (h.bound[j] + std::fabs(x.value[j]) * h.bound[3]) / std::fabs(w) +
                     2.0 * kEps * std::fabs(x.value[j]);
    }
    MXVECTOR2 out;
    t.Vec2TransformCoord(&out, &v, &m);
    o.Add(out, x);
}

// One ulp of the rounded value, plus the rounding itself: 4 of them bound a
// normalisation (the tests hold the reference within 4 ulps).
double FourUlps(double exact) {
    // Same construction as in Normalize. Example: exact 1.0 is already a float, its ulp above is
    // 2^-23, so the bound is 4 * 2^-23 with nothing added for rounding.
    const float rounded = std::fabs(static_cast<float>(exact));
    const double ulp = static_cast<double>(
        std::nextafter(rounded, std::numeric_limits<float>::infinity()) - rounded);
    return 4.0 * ulp + std::fabs(std::fabs(exact) - static_cast<double>(rounded));
}

// a, b, c, d divided by the length of the normal (a, b, c).
void PlaneNormalize(const RoutineTable& t, Random& r, Outcome& o) {
    // Draws the four plane coefficients from [-10, 10] through one Vec4.
    const MXPLANE p = Random4<MXPLANE>(r, -10.0f, 10.0f);
    const auto d = InDouble(p);
    // Only a, b and c enter the length, so d is divided by the normal's length rather than
    // normalised on its own.
    const double len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    Expected<MXPLANE> x;
    for (std::size_t k = 0; k < 4; ++k) {
        x.value[k] = d[k] / len;
        // Each coefficient is bounded by four ulps of its own rounded value, including d.
        x.bound[k] = FourUlps(x.value[k]);
    }
    MXPLANE out;
    t.PlaneNormalize(&out, &p);
    o.Add(out, x);
}

// Component i is (-1)^i times the determinant of the rows u, v, w without
// column i; bound: 8 eps of the six triple products.
void Cross4(const RoutineTable& t, Random& r, Outcome& o) {
    // Three 4-vectors drawn in the order u, v, w from Vec4's default range.
    const MXVECTOR4 u = r.Vec4(), v = r.Vec4(), w = r.Vec4();
    Eigen::Matrix<double, 3, 4> rows;
    rows.row(0) = ToEigen4(u);
    rows.row(1) = ToEigen4(v);
    rows.row(2) = ToEigen4(w);
    Expected<MXVECTOR4> x;
    for (Eigen::Index i = 0; i < 4; ++i) {
        Eigen::Matrix3d minor;
        // k counts the minor's columns. The loop copies, in their original order, the three
        // columns of rows other than column i. Example: i = 1 keeps columns 0, 2 and 3.
        for (Eigen::Index c = 0, k = 0; c < 4; ++c) {
            if (c != i) minor.col(k++) = rows.col(c);
        }
        const auto idx = static_cast<std::size_t>(i);
        // The sign alternates +, -, +, -, so component 1 is minus the determinant of columns 0, 2
        // and 3.
        x.value[idx] = (i % 2 == 0 ? 1.0 : -1.0) * minor.determinant();
        // AbsPermanent of the minor supplies the "six triple products" scale that the row states
        // as per(|minor|).
        x.bound[idx] = 8.0 * kEps * AbsPermanent(minor);
    }
    MXVECTOR4 out;
    t.Vec4Cross(&out, &u, &v, &w);
    o.Add(out, x);
}

// The plane through three points, its normal of unit length and pointing
// along (v2 - v1) x (v3 - v1); bound 8 eps, and 8 eps (1 + |v1|) for d, each
// times the cross product's terms over its length.
void PlaneThroughPoints(const RoutineTable& t, Random& r, Outcome& o) {
    // Three points drawn in order from Vec3's default range, which the row states as [-10, 10]^3.
    const MXVECTOR3 v1 = r.Vec3(), v2 = r.Vec3(), v3 = r.Vec3();
    const Eigen::Vector3d a = ToEigen(v1);
    const Eigen::Vector3d n = (ToEigen(v2) - a).cross(ToEigen(v3) - a);
    // Nearly collinear points leave the normal's direction ill conditioned.
    if (n.norm() < 1.0) return;
    // After the skip |n| is at least 1, so the unit normal and the division in turn stay bounded.
    const Eigen::Vector3d u = n.normalized();
    // The cross product's terms over its length: how much a rounding of the
    // differences or the products can turn the normal.
    const Eigen::Vector3d e = (ToEigen(v2) - a).cwiseAbs(), f = (ToEigen(v3) - a).cwiseAbs();
    // The six products are the magnitudes of the terms of the three cross-product components.
    // Dividing by |n| converts their rounding into an error in direction. Example: e = (1, 0, 0)
    // and f = (0, 1, 0) give n = (0, 0, 1), only e0 f1 is non-zero, and turn = 1.
    const double turn = (e(1) * f(2) + e(2) * f(1) + e(2) * f(0) + e(0) * f(2) + e(0) * f(1) +
                         e(1) * f(0)) / n.norm();
    Expected<MXPLANE> x;
    for (Eigen::Index k = 0; k < 3; ++k) {
        x.value[static_cast<std::size_t>(k)] = u(k);
        x.bound[static_cast<std::size_t>(k)] = 8.0 * kEps * turn;
    }
    // d puts v1 on the plane: u·a + d = 0.
    x.value[3] = -u.dot(a);
    // The d bound also scales with 1 plus the L1 norm of v1, because each error in u is multiplied
    // by a coordinate of a in the dot product.
    x.bound[3] = 8.0 * kEps * turn * (1.0 + a.cwiseAbs().sum());
    MXPLANE out;
    t.PlaneFromPoints(&out, &v1, &v2, &v3);
    o.Add(out, x);
}

// The point v1 + s (v2 - v1) of the plane; lines within 30 degrees of
// parallel are skipped. Bound: 4 eps of the point's terms, plus the error of s
// (4 eps of the terms of its numerator and denominator, over the denominator)
// carried along v2 - v1.
void LineThroughPlane(const RoutineTable& t, Random& r, Outcome& o) {
    // Draw order: plane coefficients in [-1, 1], then v1, then v2.
    const MXPLANE p = Random4<MXPLANE>(r, -1.0f, 1.0f);
    const MXVECTOR3 v1 = r.Vec3(), v2 = r.Vec3();
    const Eigen::Vector3d n(p.a, p.b, p.c), a = ToEigen(v1), b = ToEigen(v2);
    // With s = (n·a + d) / den, the point a + s (b - a) satisfies n·x + d = 0.
    const double den = n.dot(a) - n.dot(b);
    // |den| equals |n| |b - a| times the cosine of the angle between the normal and the line.
    // Below one half that angle exceeds 60 degrees, so the line is within 30 degrees of lying in
    // the plane, and the input is skipped with nothing added. This also excludes den = 0.
    if (std::fabs(den) < 0.5 * n.norm() * (b - a).norm()) return;
    const double s = (n.dot(a) + p.d) / den;
    const double terms = n.cwiseAbs().dot(a.cwiseAbs() + b.cwiseAbs()) + std::fabs(p.d);
    // Error of s: 4 eps of s itself, plus the rounding of the numerator and denominator, both dot
    // products whose magnitudes are in terms, divided by |den|.
    const double sError = 4.0 * kEps * (std::fabs(s) + terms * (1.0 + std::fabs(s)) / std::fabs(den));
    Expected<MXVECTOR3> x;
    for (Eigen::Index k = 0; k < 3; ++k) {
        const auto idx = static_cast<std::size_t>(k);
        // The point is computed in double. Its bound adds sError times |b - a| per component,
        // because s multiplies that difference.
        x.value[idx] = a(k) + s * (b(k) - a(k));
        x.bound[idx] = 4.0 * kEps * (std::fabs(a(k)) + std::fabs(s * (b(k) - a(k)))) +
                       sError * std::fabs(b(k) - a(k));
    }
    MXVECTOR3 out;
    // A null return is replaced by NaNs so that it counts as over the bound.
    if (t.PlaneIntersectLine(&out, &p, &v1, &v2) == nullptr) out = {kNaN, kNaN, kNaN};
    o.Add(out, x);
}

// Weighted sums of four control values, with the weights of s: Hermite
// (2s^3 - 3s^2 + 1, s^3 - 2s^2 + s, -2s^3 + 3s^2, s^3 - s^2) or Catmull-Rom
// (half of -s^3 + 2s^2 - s, 3s^3 - 5s^2 + 2, -3s^3 + 4s^2 + s, s^3 - s^2).
// Bound: 8 eps of the terms, each weight taken as the sum of its terms'
// magnitudes.
enum class Curve { kHermite, kCatmullRom };

template <typename V>
void CurvePoint(Curve curve, V* (*fn)(V*, const V*, const V*, const V*, const V*, float),
                Random& r, Outcome& o) {
    // Four control values drawn in order from [-10, 10]. Each uses one Vec4 draw whatever the size
    // of V.
    const V c[4] = {Random4<V>(r, -10.0f, 10.0f), Random4<V>(r, -10.0f, 10.0f),
                    Random4<V>(r, -10.0f, 10.0f), Random4<V>(r, -10.0f, 10.0f)};
    // s stays a float for the call and is widened to double for the oracle, so both use exactly
    // the same parameter.
    const float sf = r.Uniform(0.0f, 1.0f);
    const double s = sf, s2 = s * s, s3 = s2 * s;
    const std::array<double, 4> weight =
        curve == Curve::kHermite
            ? std::array<double, 4>{2 * s3 - 3 * s2 + 1, s3 - 2 * s2 + s, -2 * s3 + 3 * s2, s3 - s2}
            : std::array<double, 4>{0.5 * (-s3 + 2 * s2 - s), 0.5 * (3 * s3 - 5 * s2 + 2),
                                    0.5 * (-3 * s3 + 4 * s2 + s), 0.5 * (s3 - s2)};
    // A weight that cancels to near zero still carries the rounding of its
    // terms: the bound scales with their magnitudes, not with the weight's.
    const std::array<double, 4> weightTerms =
        curve == Curve::kHermite
            ? std::array<double, 4>{2 * s3 + 3 * s2 + 1, s3 + 2 * s2 + s, 2 * s3 + 3 * s2, s3 + s2}
            : std::array<double, 4>{0.5 * (s3 + 2 * s2 + s), 0.5 * (3 * s3 + 5 * s2 + 2),
                                    0.5 * (3 * s3 + 4 * s2 + s), 0.5 * (s3 + s2)};
    // Example at s = 0.5 for Hermite: weight is (0.5, 0.125, 0.5, -0.125) and weightTerms is (2,
    // 1.125, 1, 0.375). Each component's bound is 8 eps times the sum of weightTerms[i] |c_i|.
    Expected<V> x;
    for (std::size_t k = 0; k < x.value.size(); ++k) {
        Sum sum;
        double terms = 0.0;
        for (std::size_t i = 0; i < 4; ++i) {
            // Component k of control value i, in double.
            const double value = InDouble(c[i])[k];
            sum.Add(weight[i] * value);
            terms += weightTerms[i] * std::fabs(value);
        }
        x.value[k] = sum.value;
        // The bound uses terms rather than sum.terms, so cancellation inside each weight is
        // covered as well as cancellation across the control values.
        x.bound[k] = 8.0 * kEps * terms;
    }
    V out;
    fn(&out, &c[0], &c[1], &c[2], &c[3], sf);
    o.Add(out, x);
}

// v1 + f (v2 - v1) + g (v3 - v1); bound: 4 eps of the terms.
template <typename V>
void BaryCentric(V* (*fn)(V*, const V*, const V*, const V*, float, float), Random& r,
                 Outcome& o) {
    // Three values drawn in order, then f and g.
    const V v1 = Random4<V>(r, -10.0f, 10.0f), v2 = Random4<V>(r, -10.0f, 10.0f),
            v3 = Random4<V>(r, -10.0f, 10.0f);
    // f and g range beyond [0, 1], so the inputs include points outside the triangle and negative
    // weights.
    const float f = r.Uniform(-1.0f, 2.0f), g = r.Uniform(-1.0f, 2.0f);
    const auto a = InDouble(v1), b = InDouble(v2), c = InDouble(v3);
    Expected<V> x;
    for (std::size_t k = 0; k < a.size(); ++k) {
        Sum sum;
        sum.Add(a[k]);
        // The difference is taken in double, and Sum records the magnitude of each scaled
        // difference.
        sum.Add(f * (b[k] - a[k]));
        sum.Add(g * (c[k] - a[k]));
        x.value[k] = sum.value;
        // Beyond sum.terms, |f||a| and |g||a| cover the rounding of the differences b - a and c -
        // a, which can be small while a is large.
        x.bound[k] = 4.0 * kEps * (sum.terms + std::fabs(f) * std::fabs(a[k]) + std::fabs(g) * std::fabs(a[k]));
    }
    V out;
    fn(&out, &v1, &v2, &v3, f, g);
    o.Add(out, x);
}

// The conjugate over the squared norm; bound 4 eps per component.
void QuaternionInverse(const RoutineTable& t, Random& r, Outcome& o) {
    // Unnormalised components, so the division by the squared norm is part of what is measured.
    const MXQUATERNION q = AnyQuaternion(r);
    const Eigen::Quaterniond inv = ToEigen(q).inverse();
    Expected<MXQUATERNION> x;
    x.value = Flat(inv);
    // Relative bound of 4 eps of each component's own magnitude. A component the oracle makes
    // exactly 0 must come back exactly 0.
    for (std::size_t k = 0; k < 4; ++k) x.bound[k] = 4.0 * kEps * std::fabs(x.value[k]);
    MXQUATERNION out;
    t.QuaternionInverse(&out, &q);
    o.Add(out, x);
}

// With P the plane of unit normal: shadow k delta_ij - P_i L_j (k = P.L),
// reflection delta_ij - 2 P_i N_j (N = (a, b, c, 0)). Bound: 8 eps of the terms.
Eigen::Vector4d UnitPlane(const MXPLANE& p) {
    // Divides all four coefficients by the length of (a, b, c). The plane stays the same and its
    // normal has unit length.
    const Eigen::Vector4d e(p.a, p.b, p.c, p.d);
    return e / e.head<3>().norm();
}

// Draws the plane in [-1, 1] first, then the light from Vec4's default range.
void Shadow(const RoutineTable& t, Random& r, Outcome& o) {
    const MXPLANE p = Random4<MXPLANE>(r, -1.0f, 1.0f);
    const MXVECTOR4 light = r.Vec4();
    const Eigen::Vector4d u = UnitPlane(p), l = ToEigen4(light);
    // k is P·L, and kTerms is the sum of its terms' magnitudes, used on the diagonal where k
    // enters.
    const double k = u.dot(l), kTerms = u.cwiseAbs().dot(l.cwiseAbs());
    Expected<MXMATRIX> x;
    for (Eigen::Index i = 0; i < 4; ++i) {
        for (Eigen::Index j = 0; j < 4; ++j) {
            const auto idx = static_cast<std::size_t>(i * 4 + j);
            // Entry (i, j) sits at idx = 4i + j in row-major order. Off the diagonal only the
            // product u_i l_j remains.
            x.value[idx] = (i == j ? k : 0.0) - u(i) * l(j);
            x.bound[idx] = 8.0 * kEps * ((i == j ? kTerms : 0.0) + std::fabs(u(i) * l(j)));
        }
    }
    MXMATRIX out;
    t.MatrixShadow(&out, &light, &p);
    o.Add(out, x);
}

// Only the plane is drawn, in [-1, 1], and normalised by UnitPlane.
void Reflect(const RoutineTable& t, Random& r, Outcome& o) {
    const MXPLANE p = Random4<MXPLANE>(r, -1.0f, 1.0f);
    const Eigen::Vector4d u = UnitPlane(p);
    Expected<MXMATRIX> x;
    for (Eigen::Index i = 0; i < 4; ++i) {
        for (Eigen::Index j = 0; j < 4; ++j) {
            const auto idx = static_cast<std::size_t>(i * 4 + j);
            // N has no fourth component, so column 3 of the oracle is the identity column: 0 above
            // and 1 at (3, 3).
            const double n = j < 3 ? u(j) : 0.0;
            x.value[idx] = (i == j ? 1.0 : 0.0) - 2.0 * u(i) * n;
            // In column 3 the bound is 0 above the diagonal, so those entries must be exact zeros.
            // At (3, 3) it is 8 eps.
            x.bound[idx] = 8.0 * kEps * ((i == j ? 1.0 : 0.0) + 2.0 * std::fabs(u(i) * n));
        }
    }
    MXMATRIX out;
    t.MatrixReflect(&out, &p);
    o.Add(out, x);
}

// ---- The rows ----

// Bounds of a line restate oracle_test.cpp's (keep them in step); the longer
// ones come from oracle_support.h, as in the test.

const Case kRows[] = {
    {"MxMatrixMultiply", "entries in [-1, 1]", "3 eps (\\|A\\| \\|B\\|)ij", 1001,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Product(t.MatrixMultiply, false, r, -1.0f, 1.0f, o); }},
    {"MxMatrixMultiply", "entries in [-1e4, 1e4]", "3 eps (\\|A\\| \\|B\\|)ij", 1001,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Product(t.MatrixMultiply, false, r, -1e4f, 1e4f, o); }},
    {"MxMatrixMultiply", "entries in [-1e-4, 1e-4]", "3 eps (\\|A\\| \\|B\\|)ij", 1001,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Product(t.MatrixMultiply, false, r, -1e-4f, 1e-4f, o); }},
    {"MxMatrixfDeterminant", "well conditioned", "6 eps per(\\|M\\|)", 1002,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Determinant(t, r.WellConditionedMatrix(), o); }},
    {"MxMatrixfDeterminant", "affine, translation x10", "6 eps per(\\|M\\|)", 1002,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Determinant(t, AffineMatrix(r), o); }},
    {"MxMatrixfDeterminant", "entries in [-10, 10]", "6 eps per(\\|M\\|)", 1002,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Determinant(t, r.AnyMatrix(), o); }},
    {"MxMatrixInverse", "well conditioned", "InverseBound (adjugate)", 1002,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Inverse(t, r.WellConditionedMatrix(), o); }},
    {"MxMatrixInverse", "affine, translation x10", "InverseBound (adjugate)", 1002,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Inverse(t, AffineMatrix(r), o); }},
    {"MxMatrixInverse", "entries in [-10, 10]", "InverseBound (adjugate)", 1002,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Inverse(t, r.AnyMatrix(), o); }},
    {"MxMatrixRotationX", "angle in [-10, 10]", "2 eps \\|Rij\\|", 1003,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // The X, Y and Z rows share seed 1003 and AxisRotation's single draw, so all three see
         // the same angles.
         AxisRotation(t.MatrixRotationX, Eigen::Vector3d::UnitX(), r, o);
     }},
    {"MxMatrixRotationY", "angle in [-10, 10]", "2 eps \\|Rij\\|", 1003,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         AxisRotation(t.MatrixRotationY, Eigen::Vector3d::UnitY(), r, o);
     }},
    {"MxMatrixRotationZ", "angle in [-10, 10]", "2 eps \\|Rij\\|", 1003,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         AxisRotation(t.MatrixRotationZ, Eigen::Vector3d::UnitZ(), r, o);
     }},
    {"MxMatrixRotationAxis", "axis length >= 0.5, angle in [-10, 10]", "12 eps", 1004,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // This row and the QuaternionRotationAxis row share seed 1004 and MakeAxisAngle, so both
         // routines get the same sequence of axes and angles.
         const AxisAngle in = MakeAxisAngle(r);
         MXMATRIX m;
         t.MatrixRotationAxis(&m, &in.axis, in.angle);
         // The Eigen rotation is converted to row form so that it compares entry for entry with
         // the row-major output.
         o.Add(m, Flat(RowFormOfRotation(in.oracle.toRotationMatrix())), 12.0 * kEps);
     }},
    {"MxQuaternionRotationAxis", "axis length >= 0.5, angle in [-10, 10]", "4 eps", 1004,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const AxisAngle in = MakeAxisAngle(r);
         MXQUATERNION q;
         t.QuaternionRotationAxis(&q, &in.axis, in.angle);
         o.Add(q, Flat(Eigen::Quaterniond(in.oracle)), 4.0 * kEps);
     }},
    {"MxQuaternionRotationYawPitchRoll", "angles in [-4, 4]", "5 eps", 1005,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const Ypr in = MakeYpr(r);
         MXQUATERNION q;
         t.QuaternionRotationYawPitchRoll(&q, in.yaw, in.pitch, in.roll);
         o.Add(q, Flat(in.oracle), 5.0 * kEps);
     }},
    {"MxMatrixRotationYawPitchRoll", "angles in [-4, 4]", "28 eps", 1005,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const Ypr in = MakeYpr(r);
         MXMATRIX m;
         t.MatrixRotationYawPitchRoll(&m, in.yaw, in.pitch, in.roll);
         o.Add(m, Flat(RowFormOfRotation(in.oracle.toRotationMatrix())), 28.0 * kEps);
     }},
    {"MxMatrixRotationQuaternion", "unit quaternion", "4 eps", 1006,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // This row and the next share seed 1006, so both start from the same sequence of unit
         // quaternions.
         const MXQUATERNION q = r.UnitQuaternion();
         MXMATRIX m;
         t.MatrixRotationQuaternion(&m, &q);
         o.Add(m, Flat(RowFormOfRotation(ToEigen(q).toRotationMatrix())), 4.0 * kEps);
     }},
    {"MxQuaternionRotationMatrix", "float rotation of a unit quaternion", "4 eps", 1006,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const MXQUATERNION q = r.UnitQuaternion();
         // The input is the double rotation of q rounded to float by ToFloat, so the routine
         // starts from a float matrix and not from q.
         const MXMATRIX m = ToFloat(RowFormOfRotation(ToEigen(q).toRotationMatrix()));
         MXQUATERNION back;
         t.QuaternionRotationMatrix(&back, &m);
         // The oracle converts the same float matrix; q and -q are one rotation.
         Eigen::Quaterniond oracle(Eigen::Matrix3d(RowForm(m).topLeftCorner<3, 3>().transpose()));
         // Flips the oracle when it points away from the routine's result, so the q and -q
         // ambiguity is not counted as error.
         if (ToEigen(back).dot(oracle) < 0.0) oracle.coeffs() = -oracle.coeffs();
         o.Add(back, Flat(oracle), 4.0 * kEps);
     }},
    {"MxQuaternionMultiply", "unit quaternions", "3 eps \\|q1\\| \\|q2\\|", 1007,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { QuaternionProduct(t, Unit, r, o); }},
    {"MxQuaternionMultiply", "components in [-10, 10]", "3 eps \\|q1\\| \\|q2\\|", 1007,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { QuaternionProduct(t, AnyQuaternion, r, o); }},
    {"MxQuaternionSlerp", "independent unit pair, t in [0, 1]", "8 eps", 1008,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Slerp(t, 0.0f, r, o); }},
    {"MxQuaternionSlerp", "pair at most 0.05 rad apart (or negated)", "8 eps", 1008,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Slerp(t, 0.05f, r, o); }},
    {"MxQuaternionSlerp", "pair at most 2e-3 rad apart (or negated)", "8 eps", 1008,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Slerp(t, 2e-3f, r, o); }},
    {"MxQuaternionLn", "unit quaternions, w >= -0.9", "(4 + \\|θ cot θ\\|) eps \\|Ln_i\\|", 1015,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // LnInput, ExpectedLn, ExpExpected and the other input and oracle helpers of these rows
         // come from oracle_support.h.
         const MXQUATERNION q = LnInput(r);
         MXQUATERNION out;
         t.QuaternionLn(&out, &q);
         o.Add(out, ExpectedLn(q));
     }},
    {"MxQuaternionExp", "vector part in [-2, 2]^3, sin θ not near 0",
     "5 eps \\|Exp_i\\| + 2 eps \\|v_i cos θ\\|; w: 2 eps (\\|cos θ\\| + θ \\|sin θ\\|)", 1016,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const MXQUATERNION q = ExpInput(r);
         MXQUATERNION out;
         t.QuaternionExp(&out, &q);
         o.Add(out, ExpectedExp(q));
     }},
    {"MxQuaternionToAxisAngle", "components in [-1, 1]", "axis 3 eps, angle 2 eps, relative", 1017,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // A braced initialiser evaluates its four draws left to right, so the components are
         // drawn in member order.
         const MXQUATERNION q{r.Uniform(-1.0f, 1.0f), r.Uniform(-1.0f, 1.0f),
                              r.Uniform(-1.0f, 1.0f), r.Uniform(-1.0f, 1.0f)};
         AxisAngleValue out{};
         t.QuaternionToAxisAngle(&q, &out.axis, &out.angle);
         o.Add(out, ExpectedAxisAngle(q));
     }},
    {"MxPlaneFromPointNormal", "point in [-10, 10]^3, normal in [-1, 1]^3", "d: 3 eps of the terms",
     1018,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const MXVECTOR3 point = r.Vec3();
         const MXVECTOR3 normal = r.Vec3(-1.0f, 1.0f);
         MXPLANE out;
         t.PlaneFromPointNormal(&out, &point, &normal);
         o.Add(out, ExpectedPlaneFromPointNormal(point, normal));
     }},
    {"MxPlaneTransform", "P, M in [-10, 10]", "3 eps of the terms", 1019,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         const MXVECTOR4 v = r.Vec4();
         // The plane takes the Vec4's components in order as a, b, c, d.
         const MXPLANE p{v.x, v.y, v.z, v.w};
         const MXMATRIX m = r.AnyMatrix();
         MXPLANE out;
         t.PlaneTransform(&out, &p, &m);
         o.Add(out, ExpectedPlaneTransform(p, m));
     }},
    {"MxMatrixLookAtLH", "eye, at in [-10, 10]^3, up >= 30 deg off",
     "16 eps; row 4: 16 eps (1 + L1 norm of eye)", 1009,
     [](const RoutineTable&, Random& r, int, Outcome& o) {
         const LookAtInput in = MakeLookAtInput(r);
         MXMATRIX m;
         // This row and the Ortho row call the functions directly and ignore the table, so any
         // table passed by Measure gives them the same result.
         MxMatrixLookAtLH(&m, &in.eye, &in.at, &in.up);
         o.Add(m, ExpectedLookAt(in));
     }},
    {"MxMatrixOrthoLH", "w, h in [0.01, 2000], zn in [-10, 100], \\|zf - zn\\| in [0.1, 5000]",
     "2 eps \\|Mij\\|", 1010,
     [](const RoutineTable&, Random& r, int, Outcome& o) {
         const OrthoInput in = MakeOrthoInput(r);
         MXMATRIX m;
         MxMatrixOrthoLH(&m, in.w, in.h, in.zn, in.zf);
         o.Add(m, ExpectedOrtho(in));
     }},
    {"MxVec3TransformCoord", "affine M in [-3, 3], v in [-10, 10]^3",
     "3 eps of the terms over \\|w\\|, + 2 eps", 1011,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { TransformCoord(t, true, r, o); }},
    {"MxVec3TransformCoord", "projective M, w' in [0.4, 2.6]",
     "3 eps of the terms over \\|w\\|, + 2 eps", 1011,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { TransformCoord(t, false, r, o); }},
    {"MxVec3TransformNormal", "M in [-10, 10], v in [-10, 10]^3", "3 eps (\\|v\\| \\|M\\|)j", 1012,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // The matrix is drawn before the vector.
         const MXMATRIX m = r.AnyMatrix();
         const MXVECTOR3 v = r.Vec3();
         MXVECTOR3 out;
         t.Vec3TransformNormal(&out, &v, &m);
         // dmat3 of the converted matrix keeps its upper-left 3x3, so translation enters neither
         // the oracle nor the bound. The bound is kDot4 times |M| applied to |v|, element by
         // element.
         const glm::dmat3 g(ToGlm(m));
         o.Add(out, Flat(g * ToGlm(v)),
               Flat(kDot4 * (glm::dmat3(Abs(ToGlm(m))) * glm::abs(ToGlm(v)))));
     }},
    {"MxVec3Project", "point in the view volume, all 16 null combinations",
     "ExpectedProject (3 products, divide, viewport)", 1013,
     [](const RoutineTable& t, Random& r, int c, Outcome& o) {
         // The call index goes to MakeScene, so the scene depends on the call number. Skipped
         // calls still advance it.
         const Scene s = MakeScene(r, c);
         const MXVECTOR3 v = ProjectInput(r, s);
         MXVECTOR3 out;
         t.Vec3Project(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World());
         o.Add(out, ExpectedProject(s, v));
     }},
    {"MxVec3Unproject", "point of the viewport, all 16 null combinations",
     "ExpectedUnproject (inverse of the product, divide)", 1014,
     [](const RoutineTable& t, Random& r, int c, Outcome& o) {
         const Scene s = MakeScene(r, c);
         const MXVECTOR3 v = UnprojectInput(r, s);
         MXVECTOR3 out;
         t.Vec3Unproject(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World());
         o.Add(out, ExpectedUnproject(s, v));
     }},
    {"MxVec2Normalize", "components in [-10, 10]", "4 ulps (vector_test.cpp)", 11,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Normalize(t.Vec2Normalize, r, o); }},
    {"MxVec3Normalize", "components in [-10, 10]", "4 ulps (vector_test.cpp)", 12,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Normalize(t.Vec3Normalize, r, o); }},
    {"MxVec4Normalize", "components in [-10, 10]", "4 ulps (vector_test.cpp)", 13,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Normalize(t.Vec4Normalize, r, o); }},
    {"MxMatrixMultiplyTranspose", "entries in [-10, 10]", "3 eps (\\|A\\| \\|B\\|)ji", 1015,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // Same Product helper with transposed set, and entries drawn in [-10, 10].
         Product(t.MatrixMultiplyTranspose, true, r, -10.0f, 10.0f, o);
     }},
    {"MxVec2Transform", "M, v in [-10, 10]", "3 eps of the terms", 1016,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Transform(t.Vec2Transform, 1.0, r, o); }},
    {"MxVec3Transform", "M, v in [-10, 10]", "3 eps of the terms", 1016,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Transform(t.Vec3Transform, 1.0, r, o); }},
    {"MxVec4Transform", "M, v in [-10, 10]", "3 eps of the terms", 1016,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Transform(t.Vec4Transform, 0.0, r, o); }},
    {"MxVec2TransformNormal", "M, v in [-10, 10]", "3 eps of the terms", 1016,
     [](const RoutineTable& t, Random& r, int, Outcome& o) {
         // w = 0, so the translation row of m adds nothing to the oracle.
         Transform(t.Vec2TransformNormal, 0.0, r, o);
     }},
    {"MxVec2TransformCoord", "projective M, w' in [0.4, 2.6]",
     "3 eps of the terms over \\|w\\|, + 2 eps", 1011,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { TransformCoord2(t, r, o); }},
    {"MxQuaternionNormalize", "components in [-10, 10]", "4 ulps", 14,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Normalize(t.QuaternionNormalize, r, o); }},
    {"MxPlaneNormalize", "components in [-10, 10]", "4 ulps", 15,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { PlaneNormalize(t, r, o); }},
    {"MxPlaneFromPoints", "points in [-10, 10]^3, \\|cross\\| >= 1", "8 eps T/\\|N\\|; d: times (1 + \\|v1\\|)", 1017,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { PlaneThroughPoints(t, r, o); }},
    {"MxPlaneIntersectLine", "lines at least 30 deg off parallel", "rounding of s and the point", 1018,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { LineThroughPlane(t, r, o); }},
    {"MxVec4Cross", "components in [-10, 10]", "8 eps per(\\|minor\\|)", 1019,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Cross4(t, r, o); }},
    {"MxVec2Hermite", "values in [-10, 10], s in [0, 1]", "8 eps of the terms", 1020,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { CurvePoint(Curve::kHermite, t.Vec2Hermite, r, o); }},
    {"MxVec3Hermite", "values in [-10, 10], s in [0, 1]", "8 eps of the terms", 1020,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { CurvePoint(Curve::kHermite, t.Vec3Hermite, r, o); }},
    {"MxVec4Hermite", "values in [-10, 10], s in [0, 1]", "8 eps of the terms", 1020,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { CurvePoint(Curve::kHermite, t.Vec4Hermite, r, o); }},
    {"MxVec2CatmullRom", "values in [-10, 10], s in [0, 1]", "8 eps of the terms", 1021,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { CurvePoint(Curve::kCatmullRom, t.Vec2CatmullRom, r, o); }},
    {"MxVec3CatmullRom", "values in [-10, 10], s in [0, 1]", "8 eps of the terms", 1021,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { CurvePoint(Curve::kCatmullRom, t.Vec3CatmullRom, r, o); }},
    {"MxVec4CatmullRom", "values in [-10, 10], s in [0, 1]", "8 eps of the terms", 1021,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { CurvePoint(Curve::kCatmullRom, t.Vec4CatmullRom, r, o); }},
    {"MxVec2BaryCentric", "values in [-10, 10], f, g in [-1, 2]", "4 eps of the terms", 1022,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { BaryCentric(t.Vec2BaryCentric, r, o); }},
    {"MxVec3BaryCentric", "values in [-10, 10], f, g in [-1, 2]", "4 eps of the terms", 1022,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { BaryCentric(t.Vec3BaryCentric, r, o); }},
    {"MxVec4BaryCentric", "values in [-10, 10], f, g in [-1, 2]", "4 eps of the terms", 1022,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { BaryCentric(t.Vec4BaryCentric, r, o); }},
    {"MxQuaternionInverse", "components in [-10, 10]", "4 eps \\|q^-1\\|i", 1023,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { QuaternionInverse(t, r, o); }},
    {"MxMatrixShadow", "plane in [-1, 1], light in [-10, 10]", "8 eps of the terms", 1024,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Shadow(t, r, o); }},
    {"MxMatrixReflect", "plane in [-1, 1]", "8 eps of the terms", 1025,
     [](const RoutineTable& t, Random& r, int, Outcome& o) { Reflect(t, r, o); }},
};

// Accumulator for one row and one routine table: the largest and summed relative error in eps, the
// largest ratio to the bound, and the counts of all elements and of those over the bound.
struct Stats {
    double maxErr = 0.0, sumErr = 0.0, maxRatio = 0.0;
    long long elements = 0, over = 0;

    void Add(const Outcome& o) {
        for (std::size_t i = 0; i < o.size; ++i) {
            const double diff = std::fabs(o.got[i] - o.want[i]);
            // The error is taken relative to max(1, |exact|) and expressed in eps, so it is
            // absolute below magnitude 1 and relative above. Example: want 0.5 with diff 2^-24
            // gives err 0.5. Want 8 with diff 2^-20 gives 2^-20 / 8 / 2^-23 = 1.
            const double err = diff / std::fmax(1.0, std::fabs(o.want[i])) / kEps;
            // An exact match counts as ratio 0 even where the bound is 0, which avoids 0/0. A
            // non-zero diff over a zero bound gives infinity.
            const double ratio = diff == 0.0 ? 0.0 : diff / o.bound[i];
            // NaN counts as over the bound and as an infinite error.
            if (!(diff <= o.bound[i])) ++over;
            // Once a NaN has set HUGE_VAL, fmax keeps it for the rest of the row.
            maxErr = std::isnan(err) ? HUGE_VAL : std::fmax(maxErr, err);
            maxRatio = std::isnan(ratio) ? HUGE_VAL : std::fmax(maxRatio, ratio);
            // main divides this by elements to print the mean.
            sumErr += err;
            ++elements;
        }
    }
};

// Whether this processor can run a family's routines.
bool Runs(const mx::Family& family) {
    // family.needs lists what the processor must support, and mx::ProcessorHas checks it on the
    // machine running the program.
    return mx::ProcessorHas(family.needs);
}

// Entry number of a dispatched function, or kEntryCount for a plain one.
std::size_t EntryOf(const char* function) {
    // Linear search over the dispatch entries. It stops at kEntryCount when no name matches.
    std::size_t e = 0;
    while (e < mx::kEntryCount && mx::kEntryNames[e] != function) ++e;
    return e;
}

// Re-seeding on every call gives the reference table and each family's table identical input
// sequences for the row.
Stats Measure(const Case& row, const RoutineTable& table, long n) {
    Random rng(row.seed);
    Stats stats;
    // done counts only inputs that produced outputs, while c counts every call, skipped or not.
    // The loop ends when done reaches n.
    for (long done = 0, c = 0; done < n; ++c) {
        Outcome o;
        row.run(table, rng, static_cast<int>(c), o);
        if (o.size == 0) continue;
        stats.Add(o);
        ++done;
    }
    return stats;
}

}  // namespace

int main(int argc, char** argv) {
    long n = 100000;
    if (argc == 2) {
        char* end = nullptr;
        n = std::strtol(argv[1], &end, 10);
        // An empty or partly numeric argument sets n to 0, which the check below rejects. Example:
        // "12x" leaves end at 'x' and is rejected, while "5000" gives n = 5000.
        if (end == argv[1] || *end != '\0') n = 0;
    }
    // Rejects more than one argument, counts below 1 and counts above 1e8, and exits with status
    // 2.
    if (argc > 2 || n <= 0 || n > 100000000) {
        std::fprintf(stderr, "usage: %s [inputs per row, 1 to 1e8; default 100000]\n", argv[0]);
        return 2;
    }

    // Index 0 holds the reference family. The loops below skip it with subspan(1), because the
    // reference is measured through mx::kReferenceRoutines.
    const auto families = mx::Families();  // the reference family first
    std::printf("Mx accuracy against double-precision oracles, %ld inputs per row.\n\n", n);
    std::printf(
        "err: |Mx - exact| / max(1, |exact|) per output element, in eps = 2^-23; the mean is\n"
        "over all elements of all inputs. bound: the tests' per-element bound on |Mx - exact|\n"
        "for the reference routines (oracle_test.cpp unless noted); err/bound is the largest\n"
        "ratio to it (1 = at the bound), over the number of elements beyond it. per(|M|) is the\n"
        "permanent of |M|, the sum of the magnitudes of the terms of det(M). The columns after\n"
        "the bound give, for each family's routine on the same inputs, the largest err and\n"
        "(in brackets) the largest err/bound: a family's single-precision sums, estimates and\n"
        "polynomials are held to wider tolerances than the bound of the reference routines.\n"
        "A blank is a function the family has no routine for, a dash a family this processor\n"
        "cannot run.\n\n");
    std::printf("| function | inputs | max err | mean err | max err/bound | over | bound |");
    for (const mx::Family& family : families.subspan(1)) {
        // The name is printed with an explicit length, so it needs no terminator.
        std::printf(" %.*s |", static_cast<int>(family.name.size()), family.name.data());
    }
    // Markdown alignment row: the numeric columns are right-aligned, with one more column per
    // non-reference family.
    std::printf("\n|---|---|---:|---:|---:|---:|---|");
    for (std::size_t k = 1; k < families.size(); ++k) std::printf("---:|");
    std::printf("\n");
    for (const Case& row : kRows) {
        // The reference routines are measured first and fill the fixed columns.
        const Stats stats = Measure(row, mx::kReferenceRoutines, n);
        std::printf("| %s | %s | %.3g | %.3g | %.3f | %lld | %s |", row.function, row.inputs,
                    stats.maxErr, stats.sumErr / static_cast<double>(stats.elements),
                    stats.maxRatio, stats.over, row.bound);
        // Looked up once per row and reused for every family column.
        const std::size_t entry = EntryOf(row.function);
        for (const mx::Family& family : families.subspan(1)) {
            // A blank cell when the function is not a dispatched entry or the family has no
            // routine for it. These cells are checked before whether the processor can run the
            // family.
            if (entry == mx::kEntryCount || !mx::PresentEntries(*family.routines)[entry]) {
                std::printf(" |");
            } else if (!Runs(family)) {
                std::printf(" - |");
            } else {
                // The re-seeded run measures the family on the same inputs as the reference
                // columns. Only the largest err and err/bound are printed for it.
                const Stats f = Measure(row, *family.routines, n);
                std::printf(" %.3g (%.2f) |", f.maxErr, f.maxRatio);
            }
        }
        std::printf("\n");
    }
    return 0;
}
