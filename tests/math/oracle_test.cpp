// Cross-checks of the Mx routines against two independent libraries, Eigen and
// GLM, on seeded random inputs.
//
// Conventions: Eigen and GLM transform column vectors, we transform row
// vectors. A matrix M of ours (p' = p*M) is therefore the transpose of the
// column-vector matrix C that does the same (p' = C*p), and "A then B", our
// A*B, is their B*A. GLM stores C column by column, so glm::dmat4 g[i][j]
// (column i, row j) is our M[i][j]. Eigen builds quaternions as (w, x, y, z),
// ours are (x, y, z, w).
//
// Every oracle runs in double precision on exactly the float inputs that the
// routine receives, so the difference is the routine's own rounding error.
// Bounds are written in eps = 2^-23 (one ulp of 1.0f; the unit roundoff is
// eps/2), and each states where it comes from. A wrong convention, sign or
// term gives errors of the order of the values themselves, far outside them.
#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <array>
#include <cmath>
#include <cstdint>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_projection.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "test_support.h"

namespace {

constexpr double kEps = 0x1p-23;
constexpr int kCases = 500;

using mxtest::Elements;

// ---- Comparison against a double-precision oracle ----

template <typename T>
using Doubles = std::array<double, sizeof(T) / sizeof(float)>;

// Each element of actual within bound[i] of expected[i]; NaN never passes.
template <typename T>
::testing::AssertionResult WithinBounds(const T& actual, const Doubles<T>& expected,
                                        const Doubles<T>& bound) {
    const auto a = Elements(actual);
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double diff = std::fabs(static_cast<double>(a[i]) - expected[i]);
        if (!(diff <= bound[i])) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a[i] << " vs oracle " << expected[i] << " (diff "
                   << diff << " = " << diff / kEps << " eps, bound " << bound[i] / kEps << " eps)";
        }
    }
    return ::testing::AssertionSuccess();
}

template <typename T>
::testing::AssertionResult WithinBounds(const T& actual, const Doubles<T>& expected, double bound) {
    Doubles<T> b;
    b.fill(bound);
    return WithinBounds(actual, expected, b);
}

// Test names from the "name" field of a table row.
struct ParamNameFn {
    template <typename P>
    std::string operator()(const ::testing::TestParamInfo<P>& row) const {
        return row.param.name;
    }
};
constexpr ParamNameFn ParamName{};

// gtest prints a failing table row by its name rather than its bytes.
template <typename P>
requires requires(const P& row) {
    row.name;
}
std::ostream& operator<<(std::ostream& os, const P& row) {
    return os << row.name;
}

// ---- Conversions ----

// Our matrix as a double matrix with the same (row, column) indexing: the
// row-vector form. Its transpose is the column-vector form Eigen works in.
Eigen::Matrix4d RowForm(const MXMATRIX& m) {
    const auto e = Elements(m);
    Eigen::Matrix4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r(i, j) = e[static_cast<std::size_t>(4 * i + j)];
    return r;
}

Doubles<MXMATRIX> Flat(const Eigen::Matrix4d& rowForm) {
    Doubles<MXMATRIX> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[static_cast<std::size_t>(4 * i + j)] = rowForm(i, j);
    return out;
}

// Our matrix for the column-vector rotation r: its transpose, bordered.
Eigen::Matrix4d RowFormOfRotation(const Eigen::Matrix3d& r) {
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m.topLeftCorner<3, 3>() = r.transpose();
    return m;
}

MXMATRIX ToFloat(const Eigen::Matrix4d& rowForm) {
    std::array<float, 16> e{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e[static_cast<std::size_t>(4 * i + j)] = static_cast<float>(rowForm(i, j));
    return mxtest::FromRows(e);
}

glm::dmat4 ToGlm(const MXMATRIX& m) {
    const auto e = Elements(m);
    glm::dmat4 g;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) g[i][j] = e[static_cast<std::size_t>(4 * i + j)];
    return g;
}

Doubles<MXMATRIX> Flat(const glm::dmat4& g) {
    Doubles<MXMATRIX> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[static_cast<std::size_t>(4 * i + j)] = g[i][j];
    return out;
}

glm::dmat4 Abs(const glm::dmat4& g) {
    glm::dmat4 a;
    for (int i = 0; i < 4; ++i) a[i] = glm::abs(g[i]);
    return a;
}

MXMATRIX ToFloat(const glm::dmat4& g) {
    std::array<float, 16> e{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e[static_cast<std::size_t>(4 * i + j)] = static_cast<float>(g[i][j]);
    return mxtest::FromRows(e);
}

Eigen::Quaterniond ToEigen(const MXQUATERNION& q) {
    return Eigen::Quaterniond(q.w, q.x, q.y, q.z);
}

Doubles<MXQUATERNION> Flat(const Eigen::Quaterniond& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

MXQUATERNION ToFloat(const Eigen::Quaterniond& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

glm::dvec3 ToGlm(const MXVECTOR3& v) {
    return {v.x, v.y, v.z};
}

Eigen::Vector3d ToEigen(const MXVECTOR3& v) {
    return {v.x, v.y, v.z};
}

Doubles<MXVECTOR3> Flat(const glm::dvec3& v) {
    return {v.x, v.y, v.z};
}

MXVECTOR3 ToFloat(const glm::dvec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

double Norm(const MXVECTOR3& v) {
    return ToEigen(v).norm();
}

// ---- Error scales ----

Eigen::MatrixXd Minor(const Eigen::MatrixXd& a, Eigen::Index row, Eigen::Index col) {
    const Eigen::Index n = a.rows() - 1;
    Eigen::MatrixXd m(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) m(i, j) = a(i < row ? i : i + 1, j < col ? j : j + 1);
    return m;
}

// Permanent of |a|: the sum of the magnitudes of the n! terms of det(a). Every
// cofactor expansion rounds relative to partial sums of these terms, so its
// error is a small multiple of eps times this value.
double AbsPermanent(const Eigen::MatrixXd& a) {
    if (a.rows() == 1) return std::fabs(a(0, 0));
    double sum = 0.0;
    for (Eigen::Index j = 0; j < a.cols(); ++j)
        sum += std::fabs(a(0, j)) * AbsPermanent(Minor(a, 0, j));
    return sum;
}

// Determinant by cofactors: 2x2 minors (a product each, one difference),
// 3x3 (times an element, a sum of three), 4x4 (times an element, a sum of
// four): at most nine nested roundings of half an eps, each relative to the
// permanent, so 4.5 eps; the bound keeps a little headroom for the store.
double DeterminantBound(const Eigen::Matrix4d& m) {
    return 6.0 * kEps * AbsPermanent(m);
}

// Inverse by the adjugate: X[i][j] = A[i][j]/det. A[i][j], a 3x3 cofactor
// rounded to float, is within 3 eps of its permanent; det, from rounded
// cofactors, within 5 eps of the 4x4 permanent (4 and 6 with headroom);
// 1/det and the scaling add 1 eps relative. The ratios permanent/|det| are
// the condition of this formula: the bound grows as the matrix nears
// singularity.
Eigen::Matrix4d InverseBound(const Eigen::Matrix4d& m) {
    const Eigen::Matrix4d x = m.inverse();
    const double det = std::fabs(m.determinant());
    const double perm = AbsPermanent(m);
    Eigen::Matrix4d b;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            b(i, j) = (4.0 * kEps * AbsPermanent(Minor(m, j, i)) +
                       6.0 * kEps * std::fabs(x(i, j)) * perm) /
                          det +
                      1.0 * kEps * std::fabs(x(i, j));
    return b;
}

// A sum of four float products carries at most 4 roundings of half an eps,
// relative to the sum of the magnitudes of its terms (2 eps); one more for the
// store and the double oracle's own error gives 3 eps.
constexpr double kDot4 = 3.0 * kEps;

// ---- Matrix product, determinant and inverse ----

struct MatrixRange {
    const char* name;
    float lo, hi;
};

class ProductOracle : public ::testing::TestWithParam<MatrixRange> {};

TEST_P(ProductOracle, AppliesTheFirstMatrixFirst) {
    mxtest::Random rng(1001);
    const MatrixRange& range = GetParam();
    for (int c = 0; c < kCases; ++c) {
        const MXMATRIX a = rng.AnyMatrix(range.lo, range.hi);
        const MXMATRIX b = rng.AnyMatrix(range.lo, range.hi);
        MXMATRIX out;
        ASSERT_EQ(MxMatrixMultiply(&out, &a, &b), &out);
        // A then B on column vectors is B^T * A^T; ours is its transpose.
        const Eigen::Matrix4d ca = RowForm(a).transpose();
        const Eigen::Matrix4d cb = RowForm(b).transpose();
        const Eigen::Matrix4d expected = (cb * ca).transpose();
        const Eigen::Matrix4d scale = RowForm(a).cwiseAbs() * RowForm(b).cwiseAbs();
        ASSERT_TRUE(WithinBounds(out, Flat(expected), Flat(Eigen::Matrix4d(kDot4 * scale))))
            << "case " << c << "\nA = " << a << "\nB = " << b;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, ProductOracle,
                         ::testing::Values(MatrixRange{"unit", -1.0f, 1.0f},
                                           MatrixRange{"large", -1e4f, 1e4f},
                                           MatrixRange{"small", -1e-4f, 1e-4f}),
                         ParamName);

struct MatrixKind {
    const char* name;
    MXMATRIX (*make)(mxtest::Random&);
};

class InverseOracle : public ::testing::TestWithParam<MatrixKind> {};

TEST_P(InverseOracle, DeterminantAndInverseMatchEigen) {
    mxtest::Random rng(1002);
    for (int c = 0; c < kCases; ++c) {
        const MXMATRIX m = GetParam().make(rng);
        const Eigen::Matrix4d e = RowForm(m);
        const double det = e.determinant();
        const double detBound = DeterminantBound(e);

        EXPECT_NEAR(MxMatrixfDeterminant(&m), det, detBound) << "case " << c << "\nM = " << m;

        MXMATRIX inv;
        float detOut = 0.0f;
        ASSERT_EQ(MxMatrixInverse(&inv, &detOut, &m), &inv) << "case " << c << "\nM = " << m;
        EXPECT_NEAR(detOut, det, detBound) << "case " << c << "\nM = " << m;
        ASSERT_TRUE(WithinBounds(inv, Flat(Eigen::Matrix4d(e.inverse())), Flat(InverseBound(e))))
            << "case " << c << "\nM = " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InverseOracle,
    ::testing::Values(MatrixKind{"well_conditioned",
                                 [](mxtest::Random& r) { return r.WellConditionedMatrix(); }},
                      MatrixKind{"general", [](mxtest::Random& r) { return r.AnyMatrix(); }},
                      MatrixKind{"affine",
                                 [](mxtest::Random& r) {
                                     MXMATRIX m = r.WellConditionedMatrix();
                                     m._14 = m._24 = m._34 = 0.0f;
                                     m._44 = 1.0f;
                                     m._41 *= 10.0f;
                                     m._42 *= 10.0f;
                                     m._43 *= 10.0f;
                                     return m;
                                 }}),
    ParamName);

// ---- Rotation builders ----

struct AxisRotation {
    const char* name;
    MXMATRIX* (*build)(MXMATRIX*, float);
    std::array<double, 3> axis;
};

class AxisRotationOracle : public ::testing::TestWithParam<AxisRotation> {};

TEST_P(AxisRotationOracle, MatchesEigenAngleAxis) {
    mxtest::Random rng(1003);
    const AxisRotation& p = GetParam();
    const Eigen::Vector3d axis(p.axis[0], p.axis[1], p.axis[2]);
    for (int c = 0; c < kCases; ++c) {
        const float angle = rng.Uniform(-10.0f, 10.0f);
        MXMATRIX out;
        ASSERT_EQ(p.build(&out, angle), &out);
        const Eigen::Matrix4d expected =
            RowFormOfRotation(Eigen::AngleAxisd(angle, axis).toRotationMatrix());
        // The entries are 0, 1 and the float sine and cosine of a float angle,
        // each within an ulp of the exact value: 2 ulps of each entry.
        ASSERT_TRUE(WithinBounds(out, Flat(expected),
                                 Flat(Eigen::Matrix4d(2.0 * kEps * expected.cwiseAbs()))))
            << "case " << c << ", angle " << angle;
    }
}

INSTANTIATE_TEST_SUITE_P(Axes, AxisRotationOracle,
                         ::testing::Values(AxisRotation{"x", MxMatrixRotationX, {1, 0, 0}},
                                           AxisRotation{"y", MxMatrixRotationY, {0, 1, 0}},
                                           AxisRotation{"z", MxMatrixRotationZ, {0, 0, 1}}),
                         ParamName);

TEST(AxisAngleOracle, MatrixAndQuaternionMatchEigen) {
    mxtest::Random rng(1004);
    for (int c = 0; c < kCases; ++c) {
        MXVECTOR3 axis;
        do axis = rng.Vec3();
        while (Norm(axis) < 0.5);
        const float angle = rng.Uniform(-10.0f, 10.0f);
        const Eigen::AngleAxisd oracle(angle, ToEigen(axis).normalized());

        MXMATRIX m;
        ASSERT_EQ(MxMatrixRotationAxis(&m, &axis, angle), &m);
        // Float normalisation (~2.5 eps relative per component), t = 1 - cos
        // (~2 eps absolute), then t*x*y + s*z with a few roundings of terms
        // below 1 in magnitude: adding the worst cases gives about 12 eps.
        ASSERT_TRUE(
            WithinBounds(m, Flat(RowFormOfRotation(oracle.toRotationMatrix())), 12.0 * kEps))
            << "case " << c << ", axis " << axis << ", angle " << angle;

        MXQUATERNION q;
        ASSERT_EQ(MxQuaternionRotationAxis(&q, &axis, angle), &q);
        // n*sin(angle/2), cos(angle/2): normalisation, one sine, one product.
        ASSERT_TRUE(WithinBounds(q, Flat(Eigen::Quaterniond(oracle)), 4.0 * kEps))
            << "case " << c << ", axis " << axis << ", angle " << angle;
    }
}

TEST(YawPitchRollOracle, RollThenPitchThenYaw) {
    mxtest::Random rng(1005);
    for (int c = 0; c < kCases; ++c) {
        const float yaw = rng.Uniform(-4.0f, 4.0f);
        const float pitch = rng.Uniform(-4.0f, 4.0f);
        const float roll = rng.Uniform(-4.0f, 4.0f);
        // On column vectors the rightmost factor acts first: roll about z,
        // then pitch about x, then yaw about y.
        const Eigen::Quaterniond oracle =
            Eigen::Quaterniond(Eigen::AngleAxisd(yaw, Eigen::Vector3d::UnitY())) *
            Eigen::Quaterniond(Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitX())) *
            Eigen::Quaterniond(Eigen::AngleAxisd(roll, Eigen::Vector3d::UnitZ()));

        MXQUATERNION q;
        ASSERT_EQ(MxQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll), &q);
        // Each component is a sum of two products of three float sines and
        // cosines (each within an ulp): about 4 eps, as the terms sum below 1.
        ASSERT_TRUE(WithinBounds(q, Flat(oracle), 5.0 * kEps))
            << "case " << c << ", ypr " << yaw << " " << pitch << " " << roll;

        MXMATRIX m;
        ASSERT_EQ(MxMatrixRotationYawPitchRoll(&m, yaw, pitch, roll), &m);
        // The matrix is quadratic in that quaternion: an error d in each
        // component moves an entry by up to 4*(|a| + |b|)*d <= 5.7 d, i.e.
        // about 25 eps in the worst case, plus ~3 eps of its own rounding.
        ASSERT_TRUE(
            WithinBounds(m, Flat(RowFormOfRotation(oracle.toRotationMatrix())), 28.0 * kEps))
            << "case " << c << ", ypr " << yaw << " " << pitch << " " << roll;
    }
}

// ---- Quaternions ----

TEST(QuaternionMatrixOracle, ConversionsBothWaysMatchEigen) {
    mxtest::Random rng(1006);
    // Half turns and ties between diagonal entries, where the conversion from
    // a matrix has to pick its pivot; then random rotations.
    std::vector<MXQUATERNION> cases = {
        {1, 0, 0, 0},
        {0, 1, 0, 0},
        {0, 0, 1, 0},
        {0.70710678f, 0.70710678f, 0, 0},
        {0, 0.70710678f, 0.70710678f, 0},
        {0.5f, 0.5f, 0.5f, 0.5f},
        {0.5f, -0.5f, 0.5f, -0.5f},
    };
    for (int c = 0; c < kCases; ++c) cases.push_back(rng.UnitQuaternion());

    for (std::size_t c = 0; c < cases.size(); ++c) {
        const MXQUATERNION& q = cases[c];
        const Eigen::Matrix3d rotation = ToEigen(q).toRotationMatrix();

        MXMATRIX m;
        ASSERT_EQ(MxMatrixRotationQuaternion(&m, &q), &m);
        // 1 - 2(y^2 + z^2), 2(xy + zw) and so on: two or three products of
        // components below 1 and two sums: at most 4 eps.
        ASSERT_TRUE(WithinBounds(m, Flat(RowFormOfRotation(rotation)), 4.0 * kEps))
            << "case " << c << ", q " << q;

        // Back from the float rounding of the exact rotation; the oracle
        // converts the same float matrix, q and -q being the same rotation.
        const MXMATRIX r = ToFloat(RowFormOfRotation(rotation));
        MXQUATERNION back;
        ASSERT_EQ(MxQuaternionRotationMatrix(&back, &r), &back);
        Eigen::Quaterniond oracle(Eigen::Matrix3d(RowForm(r).topLeftCorner<3, 3>().transpose()));
        const Eigen::Quaterniond ours = ToEigen(back);
        if (ours.dot(oracle) < 0.0) oracle.coeffs() = -oracle.coeffs();
        // s = sqrt(trace-like sum + 1)/2 is at least 1/2 on every branch, so
        // nothing is amplified: the sum, the root, 0.25/s and one difference
        // times r, about 4 eps.
        ASSERT_TRUE(WithinBounds(back, Flat(oracle), 4.0 * kEps)) << "case " << c << ", q " << q;
    }
}

struct QuaternionKind {
    const char* name;
    MXQUATERNION (*make)(mxtest::Random&);
};

class QuaternionProductOracle : public ::testing::TestWithParam<QuaternionKind> {};

TEST_P(QuaternionProductOracle, FirstRotationFirst) {
    mxtest::Random rng(1007);
    for (int c = 0; c < kCases; ++c) {
        const MXQUATERNION q1 = GetParam().make(rng);
        const MXQUATERNION q2 = GetParam().make(rng);
        MXQUATERNION out;
        ASSERT_EQ(MxQuaternionMultiply(&out, &q1, &q2), &out);
        // q1 then q2 is the Hamilton product q2*q1 (its matrix on column
        // vectors is R2*R1).
        const Eigen::Quaterniond expected = ToEigen(q2) * ToEigen(q1);
        // Each component is a sum of four products whose magnitudes add up to
        // at most |q1|*|q2| (Cauchy-Schwarz).
        const double bound = kDot4 * ToEigen(q1).norm() * ToEigen(q2).norm();
        ASSERT_TRUE(WithinBounds(out, Flat(expected), bound))
            << "case " << c << ", q1 " << q1 << ", q2 " << q2;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, QuaternionProductOracle,
    ::testing::Values(QuaternionKind{"unit", [](mxtest::Random& r) { return r.UnitQuaternion(); }},
                      QuaternionKind{"general",
                                     [](mxtest::Random& r) {
                                         const MXVECTOR4 v = r.Vec4();
                                         return MXQUATERNION{v.x, v.y, v.z, v.w};
                                     }}),
    ParamName);

struct SlerpPair {
    const char* name;
    // Second quaternion from the first.
    MXQUATERNION (*partner)(mxtest::Random&, const MXQUATERNION&);
};

// q turned by a small random rotation, flipped to -q at random.
MXQUATERNION NearbyRotation(mxtest::Random& rng, const MXQUATERNION& q, float maxAngle) {
    MXVECTOR3 axis;
    do axis = rng.Vec3(-1.0f, 1.0f);
    while (Norm(axis) < 0.1);
    const Eigen::AngleAxisd turn(rng.Uniform(0.0f, maxAngle), ToEigen(axis).normalized());
    Eigen::Quaterniond p = ToEigen(q) * Eigen::Quaterniond(turn);
    p.normalize();
    if (rng.Uniform(0.0f, 1.0f) < 0.5f) p.coeffs() = -p.coeffs();
    return ToFloat(p);
}

class SlerpOracle : public ::testing::TestWithParam<SlerpPair> {};

TEST_P(SlerpOracle, ShorterArcMatchesEigen) {
    mxtest::Random rng(1008);
    int tested = 0;
    while (tested < kCases) {
        const MXQUATERNION q1 = rng.UnitQuaternion();
        const MXQUATERNION q2 = GetParam().partner(rng, q1);
        // At a right angle the shorter arc is undecided, and a float dot may
        // round to the other sign than the exact one.
        if (std::fabs(ToEigen(q1).dot(ToEigen(q2))) < 1e-5) continue;
        ++tested;
        const float t = rng.Uniform(0.0f, 1.0f);
        MXQUATERNION out;
        ASSERT_EQ(MxQuaternionSlerp(&out, &q1, &q2, t), &out);
        const Eigen::Quaterniond expected = ToEigen(q1).slerp(t, ToEigen(q2));
        // The float dot (~2 eps) perturbs the angle by d/sin(angle), but the
        // weights move with the angle only in proportion to sin(angle), so
        // the result stays within a few eps; then two float sines, the
        // reciprocal and the weighted sum. Near-parallel pairs fall back to
        // the linear blend, which differs from the slerp by under angle^2/8,
        // below 0.25 eps at the cut-off.
        ASSERT_TRUE(WithinBounds(out, Flat(expected), 8.0 * kEps))
            << "t " << t << ", q1 " << q1 << ", q2 " << q2;
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, SlerpOracle,
                         ::testing::Values(SlerpPair{"independent",
                                                     [](mxtest::Random& r, const MXQUATERNION&) {
                                                         return r.UnitQuaternion();
                                                     }},
                                           SlerpPair{"close",
                                                     [](mxtest::Random& r, const MXQUATERNION& q) {
                                                         return NearbyRotation(r, q, 0.05f);
                                                     }},
                                           SlerpPair{"very_close",
                                                     [](mxtest::Random& r, const MXQUATERNION& q) {
                                                         return NearbyRotation(r, q, 2e-3f);
                                                     }}),
                         ParamName);

// ---- View and projection ----

TEST(LookAtOracle, MatchesGlmLookAtLH) {
    mxtest::Random rng(1009);
    for (int c = 0; c < kCases; ++c) {
        const MXVECTOR3 eye = rng.Vec3();
        MXVECTOR3 at;
        do at = rng.Vec3();
        while (Norm({at.x - eye.x, at.y - eye.y, at.z - eye.z}) < 1.0);
        const Eigen::Vector3d forward = (ToEigen(at) - ToEigen(eye)).normalized();
        // up neither unit nor perpendicular, but at least 30 degrees away from
        // the view direction, so the cross product loses at most a factor 2.
        MXVECTOR3 up;
        do up = rng.Vec3(-3.0f, 3.0f);
        while (Norm(up) < 0.3 || ToEigen(up).cross(forward).norm() < 0.5 * Norm(up));

        MXMATRIX out;
        ASSERT_EQ(MxMatrixLookAtLH(&out, &eye, &at, &up), &out);
        const Doubles<MXMATRIX> expected = Flat(glm::lookAtLH(ToGlm(eye), ToGlm(at), ToGlm(up)));
        // Axes: the difference and its normalisation (~3 eps relative), the
        // cross product with up (amplified at most 2x by the angle), its
        // normalisation, and a second cross product: about 16 eps for entries
        // below 1. The fourth row, -dot(axis, eye), carries that relative to
        // |eye|, plus the dot's own rounding.
        Doubles<MXMATRIX> bound;
        bound.fill(16.0 * kEps);
        const double eyeSum = std::fabs(eye.x) + std::fabs(eye.y) + std::fabs(eye.z);
        for (std::size_t j = 12; j < 15; ++j) bound[j] = 16.0 * kEps * (1.0 + eyeSum);
        ASSERT_TRUE(WithinBounds(out, expected, bound))
            << "case " << c << ", eye " << eye << ", at " << at << ", up " << up;
    }
}

TEST(OrthoOracle, MatchesGlmOrthoLHZeroToOne) {
    mxtest::Random rng(1010);
    for (int c = 0; c < kCases; ++c) {
        const float w = rng.Uniform(0.01f, 2000.0f);
        const float h = rng.Uniform(0.01f, 2000.0f);
        const float zn = rng.Uniform(-10.0f, 100.0f);
        const float zf =
            zn + (rng.Uniform(0.0f, 1.0f) < 0.5f ? 1.0f : -1.0f) * rng.Uniform(0.1f, 5000.0f);
        MXMATRIX out;
        ASSERT_EQ(MxMatrixOrthoLH(&out, w, h, zn, zf), &out);
        const double hw = 0.5 * w;
        const double hh = 0.5 * h;
        const Doubles<MXMATRIX> expected =
            Flat(glm::orthoLH_ZO(-hw, hw, -hh, hh, double{zn}, double{zf}));
        // 2/w, 2/h: one rounding; 1/(zf - zn): two; -zn*q: three, of half
        // an eps each, relative to the entry.
        Doubles<MXMATRIX> bound;
        for (std::size_t j = 0; j < bound.size(); ++j)
            bound[j] = 2.0 * kEps * std::fabs(expected[j]);
        ASSERT_TRUE(WithinBounds(out, expected, bound))
            << "case " << c << ", w " << w << ", h " << h << ", zn " << zn << ", zf " << zf;
    }
}

// ---- Point and direction transforms ----

// A random matrix whose w column keeps w' in [0.4, 2.6] for points in
// [-10, 10]^3; affine (w' = 1, no division) when requested.
MXMATRIX TransformMatrix(mxtest::Random& rng, bool affine) {
    MXMATRIX m = rng.AnyMatrix(-3.0f, 3.0f);
    m._14 = affine ? 0.0f : rng.Uniform(-0.02f, 0.02f);
    m._24 = affine ? 0.0f : rng.Uniform(-0.02f, 0.02f);
    m._34 = affine ? 0.0f : rng.Uniform(-0.02f, 0.02f);
    m._44 = affine ? 1.0f : rng.Uniform(1.0f, 2.0f);
    return m;
}

TEST(TransformCoordOracle, MatchesGlmHomogeneousDivide) {
    mxtest::Random rng(1011);
    for (int c = 0; c < kCases; ++c) {
        const MXMATRIX m = TransformMatrix(rng, c % 2 == 0);
        const MXVECTOR3 v = rng.Vec3();
        MXVECTOR3 out;
        ASSERT_EQ(MxVec3TransformCoord(&out, &v, &m), &out);

        const glm::dmat4 g = ToGlm(m);
        const glm::dvec4 p = g * glm::dvec4(ToGlm(v), 1.0);
        const glm::dvec4 scale = Abs(g) * glm::abs(glm::dvec4(ToGlm(v), 1.0));
        const glm::dvec3 expected = glm::dvec3(p) / p.w;
        // Numerator and w are sums of four products (kDot4 of their term
        // magnitudes); the quotient adds both relative errors over |w|, then
        // the reciprocal and product (or the skipped division when w is
        // within 2^-23 of 1): 2 eps of the result.
        Doubles<MXVECTOR3> bound;
        for (int j = 0; j < 3; ++j)
            bound[static_cast<std::size_t>(j)] =
                (kDot4 * scale[j] + std::fabs(expected[j]) * kDot4 * scale.w) / std::fabs(p.w) +
                2.0 * kEps * std::fabs(expected[j]);
        ASSERT_TRUE(WithinBounds(out, Flat(expected), bound))
            << "case " << c << ", v " << v << "\nM = " << m;
    }
}

TEST(TransformNormalOracle, MatchesGlmUpper3x3) {
    mxtest::Random rng(1012);
    for (int c = 0; c < kCases; ++c) {
        const MXMATRIX m = rng.AnyMatrix();
        const MXVECTOR3 v = rng.Vec3();
        MXVECTOR3 out;
        ASSERT_EQ(MxVec3TransformNormal(&out, &v, &m), &out);
        // A direction ignores the translation row and the w column.
        const glm::dmat3 g(ToGlm(m));
        const glm::dvec3 expected = g * ToGlm(v);
        const glm::dvec3 scale = glm::dmat3(Abs(ToGlm(m))) * glm::abs(ToGlm(v));
        // Sums of three products: within kDot4 of their term magnitudes.
        ASSERT_TRUE(WithinBounds(out, Flat(expected), Flat(kDot4 * scale)))
            << "case " << c << ", v " << v << "\nM = " << m;
    }
}

// ---- Viewport projection ----

// World, view and projection matrices (rounded to float) and a viewport, each
// present or left out. Both the routine and the oracle see the float values.
struct Scene {
    MXMATRIX world, view, projection;
    MXVIEWPORT viewport;
    bool hasWorld, hasView, hasProjection, hasViewport;

    const MXMATRIX* World() const {
        return hasWorld ? &world : nullptr;
    }
    const MXMATRIX* View() const {
        return hasView ? &view : nullptr;
    }
    const MXMATRIX* Projection() const {
        return hasProjection ? &projection : nullptr;
    }
    const MXVIEWPORT* Viewport() const {
        return hasViewport ? &viewport : nullptr;
    }

    // GLM's model (view*world on column vectors) and projection; a missing
    // matrix is the identity.
    glm::dmat4 Model() const {
        return (hasView ? ToGlm(view) : glm::dmat4(1.0)) *
               (hasWorld ? ToGlm(world) : glm::dmat4(1.0));
    }
    glm::dmat4 Proj() const {
        return hasProjection ? ToGlm(projection) : glm::dmat4(1.0);
    }
    // GLM's viewport; without one, (-1, -1, 2, 2) maps x and y to themselves.
    glm::dvec4 GlmViewport() const {
        if (!hasViewport) return {-1.0, -1.0, 2.0, 2.0};
        return {double(viewport.X), double(viewport.Y), double(viewport.Width),
                double(viewport.Height)};
    }
    double DepthRange() const {
        return double{viewport.MaxZ} - double{viewport.MinZ};
    }

    // Our combined matrix world*view*projection in row form, and the product
    // of the magnitudes of its factors, which bounds its rounding error.
    Eigen::Matrix4d Combined() const {
        return Factor(hasWorld, world) * Factor(hasView, view) * Factor(hasProjection, projection);
    }
    Eigen::Matrix4d CombinedScale() const {
        return Factor(hasWorld, world).cwiseAbs() * Factor(hasView, view).cwiseAbs() *
               Factor(hasProjection, projection).cwiseAbs();
    }

  private:
    static Eigen::Matrix4d Factor(bool present, const MXMATRIX& m) {
        return present ? RowForm(m) : Eigen::Matrix4d::Identity();
    }
};

// Case c leaves out the matrices and the viewport by the bits of c, so every
// combination occurs. A perspective or an orthographic projection, a view
// from 5 to 20 units away and a scaled, rotated and moved world.
Scene MakeScene(mxtest::Random& rng, int c) {
    Scene s{};
    s.hasWorld = (c & 1) != 0;
    s.hasView = (c & 2) != 0;
    s.hasProjection = (c & 4) != 0;
    s.hasViewport = (c & 8) != 0;

    const MXQUATERNION q = rng.UnitQuaternion();
    const glm::dmat4 world = glm::translate(glm::dmat4(1.0), ToGlm(rng.Vec3(-5.0f, 5.0f))) *
                             glm::mat4_cast(glm::dquat(q.w, q.x, q.y, q.z)) *
                             glm::scale(glm::dmat4(1.0), ToGlm(rng.Vec3(0.5f, 2.0f)));
    s.world = ToFloat(world);

    glm::dvec3 eye, at;
    const glm::dvec3 up(0.0, 1.0, 0.0);
    do {
        MXVECTOR3 dir;
        do dir = rng.Vec3(-1.0f, 1.0f);
        while (Norm(dir) < 0.2);
        at = ToGlm(rng.Vec3(-1.0f, 1.0f));
        eye = at + glm::normalize(ToGlm(dir)) * double{rng.Uniform(5.0f, 20.0f)};
    } while (glm::length(glm::cross(glm::normalize(at - eye), up)) < 0.5);
    s.view = ToFloat(glm::lookAtLH(eye, at, up));

    const double zn = rng.Uniform(0.1f, 1.0f);
    const double zf = rng.Uniform(30.0f, 200.0f);
    if (rng.Uniform(0.0f, 1.0f) < 0.5f) {
        s.projection = ToFloat(glm::perspectiveLH_ZO(double{rng.Uniform(0.5f, 1.5f)},
                                                     double{rng.Uniform(1.0f, 2.0f)}, zn, zf));
    } else {
        const double hw = rng.Uniform(2.0f, 20.0f);
        const double hh = rng.Uniform(2.0f, 20.0f);
        s.projection = ToFloat(glm::orthoLH_ZO(-hw, hw, -hh, hh, zn, zf));
    }

    s.viewport.X = static_cast<std::uint32_t>(rng.Uniform(0.0f, 100.0f));
    s.viewport.Y = static_cast<std::uint32_t>(rng.Uniform(0.0f, 100.0f));
    s.viewport.Width = static_cast<std::uint32_t>(rng.Uniform(320.0f, 1920.0f));
    s.viewport.Height = static_cast<std::uint32_t>(rng.Uniform(240.0f, 1080.0f));
    s.viewport.MinZ = rng.Uniform(0.0f, 0.25f);
    s.viewport.MaxZ = rng.Uniform(0.75f, 1.0f);
    return s;
}

// Ours flips y (+1 at the top row Y) and maps depth onto MinZ..MaxZ; GLM's
// window y grows upwards and its ZO depth is the normalised depth itself.
glm::dvec3 GlmWindowToOurs(const Scene& s, glm::dvec3 g) {
    if (!s.hasViewport) return g;
    g.y = 2.0 * s.viewport.Y + double(s.viewport.Height) - g.y;
    g.z = double{s.viewport.MinZ} + g.z * s.DepthRange();
    return g;
}

glm::dvec3 OursToGlmWindow(const Scene& s, glm::dvec3 v) {
    if (!s.hasViewport) return v;
    v.y = 2.0 * s.viewport.Y + double(s.viewport.Height) - v.y;
    v.z = (v.z - double{s.viewport.MinZ}) / s.DepthRange();
    return v;
}

TEST(ProjectOracle, MatchesGlmProjectZO) {
    mxtest::Random rng(1013);
    for (int c = 0; c < kCases; ++c) {
        const Scene s = MakeScene(rng, c);
        // A point inside the view volume: a random normalised-device point
        // taken back to object space.
        const glm::dmat4 clipFromObject = s.Proj() * s.Model();
        const glm::dvec4 target(rng.Uniform(-1.0f, 1.0f), rng.Uniform(-1.0f, 1.0f),
                                rng.Uniform(0.05f, 0.95f), 1.0);
        const glm::dvec4 h = glm::inverse(clipFromObject) * target;
        const MXVECTOR3 v = ToFloat(glm::dvec3(h) / h.w);

        MXVECTOR3 out;
        ASSERT_EQ(MxVec3Project(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World()), &out);
        const glm::dvec3 expected =
            GlmWindowToOurs(s, glm::projectZO(ToGlm(v), s.Model(), s.Proj(), s.GlmViewport()));

        // Error of the homogeneous point: the two products forming the
        // combined matrix and the transform, kDot4 each relative to the
        // product of the magnitudes, 3*kDot4. The divide adds the relative
        // error of w, then the viewport map scales x, y and z and rounds a
        // few times more.
        const Eigen::RowVector4d p(v.x, v.y, v.z, 1.0);
        const Eigen::RowVector4d hc = p * s.Combined();
        const Eigen::RowVector4d err = 3.0 * kDot4 * (p.cwiseAbs() * s.CombinedScale());
        const std::array<double, 3> mapScale = {s.hasViewport ? 0.5 * s.viewport.Width : 1.0,
                                                s.hasViewport ? 0.5 * s.viewport.Height : 1.0,
                                                s.hasViewport ? s.DepthRange() : 1.0};
        Doubles<MXVECTOR3> bound;
        for (int j = 0; j < 3; ++j) {
            const double ndc = hc(j) / hc(3);
            const double ndcErr =
                (err(j) + std::fabs(ndc) * err(3)) / std::fabs(hc(3)) + 2.0 * kEps * std::fabs(ndc);
            bound[static_cast<std::size_t>(j)] =
                ndcErr * mapScale[static_cast<std::size_t>(j)] +
                2.0 * kEps * (std::fabs(expected[j]) + (s.hasViewport ? 1.0 : 0.0));
        }
        ASSERT_TRUE(WithinBounds(out, Flat(expected), bound))
            << "case " << c << ", v " << v << "\nworld " << s.hasWorld << ", view " << s.hasView
            << ", projection " << s.hasProjection << ", viewport " << s.hasViewport;
    }
}

TEST(UnprojectOracle, MatchesGlmUnProjectZO) {
    mxtest::Random rng(1014);
    for (int c = 0; c < kCases; ++c) {
        const Scene s = MakeScene(rng, c);
        MXVECTOR3 v;
        if (s.hasViewport) {
            const MXVIEWPORT& vp = s.viewport;
            v = {static_cast<float>(vp.X) + rng.Uniform(0.0f, 1.0f) * static_cast<float>(vp.Width),
                 static_cast<float>(vp.Y) + rng.Uniform(0.0f, 1.0f) * static_cast<float>(vp.Height),
                 vp.MinZ + rng.Uniform(0.05f, 0.95f) * (vp.MaxZ - vp.MinZ)};
        } else {
            v = {rng.Uniform(-1.0f, 1.0f), rng.Uniform(-1.0f, 1.0f), rng.Uniform(0.05f, 0.95f)};
        }

        MXVECTOR3 out;
        ASSERT_EQ(MxVec3Unproject(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World()),
                  &out);
        const glm::dvec3 expected =
            glm::unProjectZO(OursToGlmWindow(s, ToGlm(v)), s.Model(), s.Proj(), s.GlmViewport());

        // The normalised-device point n (a few roundings relative to |n| + 1
        // when a viewport is mapped back) times the inverse X of the combined
        // matrix C. X carries the adjugate's own error (InverseBound) and,
        // to first order, |X|*dC*|X| from C's rounding dC = 2*kDot4*scale;
        // the transform adds kDot4, the divide by w its relative error.
        const Eigen::Matrix4d combined = s.Combined();
        const Eigen::Matrix4d inverse = combined.inverse();
        const Eigen::Matrix4d inverseErr =
            InverseBound(combined) +
            inverse.cwiseAbs() * (2.0 * kDot4 * s.CombinedScale()) * inverse.cwiseAbs();
        Eigen::RowVector4d n(v.x, v.y, v.z, 1.0);
        Eigen::RowVector4d nErr = Eigen::RowVector4d::Zero();
        if (s.hasViewport) {
            const MXVIEWPORT& vp = s.viewport;
            n(0) = (v.x - double(vp.X)) / vp.Width * 2.0 - 1.0;
            n(1) = 1.0 - (v.y - double(vp.Y)) / vp.Height * 2.0;
            n(2) = (v.z - double{vp.MinZ}) / s.DepthRange();
            for (int j = 0; j < 3; ++j) nErr(j) = 3.0 * kEps * (std::fabs(n(j)) + 1.0);
        }
        const Eigen::RowVector4d h = n * inverse;
        const Eigen::RowVector4d hErr = n.cwiseAbs() * inverseErr + nErr * inverse.cwiseAbs() +
                                        kDot4 * (n.cwiseAbs() * inverse.cwiseAbs());
        Doubles<MXVECTOR3> bound;
        for (int j = 0; j < 3; ++j)
            bound[static_cast<std::size_t>(j)] =
                (hErr(j) + std::fabs(expected[j]) * hErr(3)) / std::fabs(h(3)) +
                2.0 * kEps * std::fabs(expected[j]);
        ASSERT_TRUE(WithinBounds(out, Flat(expected), bound))
            << "case " << c << ", v " << v << "\nworld " << s.hasWorld << ", view " << s.hasView
            << ", projection " << s.hasProjection << ", viewport " << s.hasViewport;
    }
}

}  // namespace
