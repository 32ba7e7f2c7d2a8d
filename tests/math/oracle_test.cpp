// Cross-checks of the Mx routines against two independent libraries, Eigen and
// GLM, on seeded random inputs. The conversions between our row-vector
// conventions and theirs, the inputs and the longer oracles are in
// oracle_support.h, shared with the accuracy report (bench/mx_accuracy.cpp).
//
// Every oracle runs in double precision on exactly the float inputs that the
// routine receives, so the difference is the routine's own rounding error.
// Bounds are written in eps = 2^-23 (one ulp of 1.0f; the unit roundoff is
// eps/2), and each states where it comes from. A wrong convention, sign or
// term gives errors of the order of the values themselves, far outside them.
#include <array>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

#include "oracle_support.h"
#include "test_support.h"

namespace {

using namespace mxoracle;

constexpr int kCases = 500;

// ---- Comparison against a double-precision oracle ----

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
                      MatrixKind{"affine", AffineMatrix}),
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
        const MXVECTOR3 axis = RotationAxis(rng);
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
        const Eigen::Quaterniond oracle = YawPitchRoll(yaw, pitch, roll);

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
                      QuaternionKind{"general", AnyQuaternion}),
    ParamName);

struct SlerpPair {
    const char* name;
    // Second quaternion from the first.
    MXQUATERNION (*partner)(mxtest::Random&, const MXQUATERNION&);
};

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
        const LookAtInput in = MakeLookAtInput(rng);
        MXMATRIX out;
        ASSERT_EQ(MxMatrixLookAtLH(&out, &in.eye, &in.at, &in.up), &out);
        const Expected<MXMATRIX> want = ExpectedLookAt(in);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
            << "case " << c << ", eye " << in.eye << ", at " << in.at << ", up " << in.up;
    }
}

TEST(OrthoOracle, MatchesGlmOrthoLHZeroToOne) {
    mxtest::Random rng(1010);
    for (int c = 0; c < kCases; ++c) {
        const OrthoInput in = MakeOrthoInput(rng);
        MXMATRIX out;
        ASSERT_EQ(MxMatrixOrthoLH(&out, in.w, in.h, in.zn, in.zf), &out);
        const Expected<MXMATRIX> want = ExpectedOrtho(in);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
            << "case " << c << ", w " << in.w << ", h " << in.h << ", zn " << in.zn << ", zf "
            << in.zf;
    }
}

// ---- Point and direction transforms ----

TEST(TransformCoordOracle, MatchesGlmHomogeneousDivide) {
    mxtest::Random rng(1011);
    for (int c = 0; c < kCases; ++c) {
        const MXMATRIX m = TransformMatrix(rng, c % 2 == 0);
        const MXVECTOR3 v = rng.Vec3();
        MXVECTOR3 out;
        ASSERT_EQ(MxVec3TransformCoord(&out, &v, &m), &out);
        const Expected<MXVECTOR3> want = ExpectedTransformCoord(m, v);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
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

TEST(ProjectOracle, MatchesGlmProjectZO) {
    mxtest::Random rng(1013);
    for (int c = 0; c < kCases; ++c) {
        const Scene s = MakeScene(rng, c);
        const MXVECTOR3 v = ProjectInput(rng, s);
        MXVECTOR3 out;
        ASSERT_EQ(MxVec3Project(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World()), &out);
        const Expected<MXVECTOR3> want = ExpectedProject(s, v);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
            << "case " << c << ", v " << v << "\nworld " << s.hasWorld << ", view " << s.hasView
            << ", projection " << s.hasProjection << ", viewport " << s.hasViewport;
    }
}

TEST(UnprojectOracle, MatchesGlmUnProjectZO) {
    mxtest::Random rng(1014);
    for (int c = 0; c < kCases; ++c) {
        const Scene s = MakeScene(rng, c);
        const MXVECTOR3 v = UnprojectInput(rng, s);
        MXVECTOR3 out;
        ASSERT_EQ(MxVec3Unproject(&out, &v, s.Viewport(), s.Projection(), s.View(), s.World()),
                  &out);
        const Expected<MXVECTOR3> want = ExpectedUnproject(s, v);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
            << "case " << c << ", v " << v << "\nworld " << s.hasWorld << ", view " << s.hasView
            << ", projection " << s.hasProjection << ", viewport " << s.hasViewport;
    }
}

// ---- Quaternion logarithm, exponential and axis-angle ----

TEST(QuaternionLnOracle, VectorPartTimesAngleOverSine) {
    mxtest::Random rng(1015);
    for (int c = 0; c < kCases; ++c) {
        const MXQUATERNION q = LnInput(rng);
        MXQUATERNION out;
        ASSERT_EQ(MxQuaternionLn(&out, &q), &out);
        const Expected<MXQUATERNION> want = ExpectedLn(q);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound)) << "case " << c << ", q " << q;
    }
}

TEST(QuaternionExpOracle, SineAndCosineOfTheVectorLength) {
    mxtest::Random rng(1016);
    for (int c = 0; c < kCases; ++c) {
        const MXQUATERNION q = ExpInput(rng);
        MXQUATERNION out;
        ASSERT_EQ(MxQuaternionExp(&out, &q), &out);
        const Expected<MXQUATERNION> want = ExpectedExp(q);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound)) << "case " << c << ", q " << q;
    }
}

TEST(QuaternionToAxisAngleOracle, AxisOverWholeNormAndTwiceArcCosine) {
    mxtest::Random rng(1017);
    for (int c = 0; c < kCases; ++c) {
        const MXQUATERNION q{rng.Uniform(-1.0f, 1.0f), rng.Uniform(-1.0f, 1.0f),
                             rng.Uniform(-1.0f, 1.0f), rng.Uniform(-1.0f, 1.0f)};
        AxisAngleValue out{};
        MxQuaternionToAxisAngle(&q, &out.axis, &out.angle);
        const Expected<AxisAngleValue> want = ExpectedAxisAngle(q);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound)) << "case " << c << ", q " << q;
    }
}

// ---- Planes from a point and a normal, and through a matrix ----

TEST(PlaneFromPointNormalOracle, NormalKeptAndDistanceFromThePoint) {
    mxtest::Random rng(1018);
    for (int c = 0; c < kCases; ++c) {
        const MXVECTOR3 point = rng.Vec3();
        const MXVECTOR3 normal = rng.Vec3(-1.0f, 1.0f);
        MXPLANE out;
        ASSERT_EQ(MxPlaneFromPointNormal(&out, &point, &normal), &out);
        const Expected<MXPLANE> want = ExpectedPlaneFromPointNormal(point, normal);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
            << "case " << c << ", point " << point << ", normal " << normal;
    }
}

TEST(PlaneTransformOracle, RowFourVectorTimesMatrix) {
    mxtest::Random rng(1019);
    for (int c = 0; c < kCases; ++c) {
        const MXVECTOR4 v = rng.Vec4();
        const MXPLANE p{v.x, v.y, v.z, v.w};
        const MXMATRIX m = rng.AnyMatrix();
        MXPLANE out;
        ASSERT_EQ(MxPlaneTransform(&out, &p, &m), &out);
        const Expected<MXPLANE> want = ExpectedPlaneTransform(p, m);
        ASSERT_TRUE(WithinBounds(out, want.value, want.bound))
            << "case " << c << ", p " << p << "\nM = " << m;
    }
}

}  // namespace
