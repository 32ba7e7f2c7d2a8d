/*
 * Tests the quaternion functions: product, normalisation, inverse, logarithm and exponential,
 * slerp, squad and its set-up, the barycentric blend, and conversions from a matrix, an axis and
 * angle, or yaw-pitch-roll, plus the conversion back to an axis and angle. Expected values come
 * from double-precision helpers such as AxisRotation, and from a separate Hamilton algebra (DQuat)
 * that acts as an oracle for the squad control points. CheckUnary runs table cases for the
 * one-input functions. Seeded random loops check algebraic properties. The last tests require each
 * function to give the same bits when its output aliases any of its inputs.
 */
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::kNaN;
using mxtest::Near;

constexpr float kPi = 3.14159265358979f;
// The scalar part w is the last component, so the identity is (0, 0, 0, 1).
const MXQUATERNION kIdentity = {0.0f, 0.0f, 0.0f, 1.0f};

// q and -q describe the same rotation; Neg gives the other representative.
MXQUATERNION Neg(const MXQUATERNION& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

// Rotation about the unit axis (ax, ay, az), from double-precision trig.
MXQUATERNION AxisRotation(double ax, double ay, double az, double angle) {
    // Half-angle form (n sin(angle/2), cos(angle/2)), computed in double and rounded to float
    // once. For example, an angle of 1 about (0.6, 0, 0.8) gives (0.6 sin 0.5, 0, 0.8 sin 0.5, cos
    // 0.5).
    const double s = std::sin(angle / 2);
    return {static_cast<float>(ax * s), static_cast<float>(ay * s), static_cast<float>(az * s),
            static_cast<float>(std::cos(angle / 2))};
}

MXQUATERNION ZRotation(double angle) {
    return AxisRotation(0, 0, 1, angle);
}

// Scales to unit length in double before the single rounding, so each representative is unit to
// float precision.
MXQUATERNION Normalized(double x, double y, double z, double w) {
    const double n = std::sqrt(x * x + y * y + z * z + w * w);
    return {static_cast<float>(x / n), static_cast<float>(y / n), static_cast<float>(z / n),
            static_cast<float>(w / n)};
}

::testing::AssertionResult SameRotation(const MXQUATERNION& a, const MXQUATERNION& b, float tol) {
    // Accepts either sign, for results whose hemisphere the test does not fix.
    if (Near(a, b, tol) || Near(a, Neg(b), tol)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a << " is neither " << b << " nor its negation";
}

// Double-precision Hamilton algebra, independent of the library, as an oracle
// for the squad control points.
struct DQuat {
    double x, y, z, w;
};

DQuat ToD(const MXQUATERNION& q) {
    return {q.x, q.y, q.z, q.w};
}

MXQUATERNION ToF(const DQuat& q) {
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
            static_cast<float>(q.w)};
}

// Hamilton product p*q.
DQuat Hamilton(const DQuat& p, const DQuat& q) {
    // The vector part is p.w*q.v + q.w*p.v + p.v x q.v, and the scalar part is p.w*q.w - p.v .
    // q.v.
    return {p.w * q.x + q.w * p.x + p.y * q.z - p.z * q.y,
            p.w * q.y + q.w * p.y + p.z * q.x - p.x * q.z,
            p.w * q.z + q.w * p.z + p.x * q.y - p.y * q.x,
            p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z};
}

// For a unit quaternion the conjugate is the inverse, and OracleControlPoint uses it that way.
DQuat Conjugate(const DQuat& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

// The vector part is rescaled to length atan2(|v|, w), the half angle for a unit input, and w
// becomes 0. When |v| is 0 the factor is 1, which returns the zero vector without dividing by
// zero.
DQuat UnitLog(const DQuat& q) {
    const double v = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const double k = v > 0 ? std::atan2(v, q.w) / v : 1.0;
    return {k * q.x, k * q.y, k * q.z, 0.0};
}

// Inverse of UnitLog for pure quaternions: a vector of length t maps to (v sin t / t, cos t), and
// t = 0 gives the identity.
DQuat PureExp(const DQuat& q) {
    const double t = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    const double k = t > 0 ? std::sin(t) / t : 1.0;
    return {k * q.x, k * q.y, k * q.z, std::cos(t)};
}

// The control point of the standard squad construction for key q with
// neighbours prev and next, in Hamilton order (the library's Multiply(a, b)
// is the Hamilton product b*a).
MXQUATERNION OracleControlPoint(const MXQUATERNION& prev, const MXQUATERNION& q,
                                const MXQUATERNION& next) {
    // Computes exp(-(log(prev q^-1) + log(next q^-1)) / 4) * q entirely in double, rounding once
    // at the end.
    const DQuat inv = Conjugate(ToD(q));
    const DQuat l1 = UnitLog(Hamilton(ToD(prev), inv));
    const DQuat l2 = UnitLog(Hamilton(ToD(next), inv));
    const DQuat sum = {-0.25 * (l1.x + l2.x), -0.25 * (l1.y + l2.y), -0.25 * (l1.z + l2.z), 0.0};
    return ToF(Hamilton(PureExp(sum), ToD(q)));
}

struct UnaryCase {
    MXQUATERNION in;
    MXQUATERNION expected;
    float tolerance;  // 0: bit-exact
};

// The output is prefilled with 7s, and the returned pointer must be the output. With a tolerance
// of 0 the comparison is bit-exact, so a signed zero in an expected value must match exactly.
void CheckUnary(const std::vector<UnaryCase>& cases,
                MXQUATERNION* (*fn)(MXQUATERNION*, const MXQUATERNION*)) {
    for (const UnaryCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "input " << c.in);
        MXQUATERNION out = {7.0f, 7.0f, 7.0f, 7.0f};
        EXPECT_EQ(fn(&out, &c.in), &out);
        if (c.tolerance == 0.0f) {
            EXPECT_TRUE(BitEqual(out, c.expected)) << out << " vs " << c.expected;
        } else {
            EXPECT_TRUE(Near(out, c.expected, c.tolerance));
        }
    }
}

// ---- Product ----

TEST(QuaternionMultiply, KnownProducts) {
    struct Case {
        MXQUATERNION q1, q2, expected;
    };
    // The (1,2,3,4) and (5,6,7,8) case is q2*q1: w = 8*4 - (5*1 + 6*2 + 7*3) = -6, x = 8*1 + 4*5 +
    // 6*3 - 7*2 = 32, y = 32 and z = 56.
    const Case cases[] = {
        // The Hamilton product q2*q1: i then j is j*i = -k.
        {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -1, 0}},
        {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}},
        {{1, 2, 3, 4}, {5, 6, 7, 8}, {32, 32, 56, -6}},
    };
    for (const Case& c : cases) {
        MXQUATERNION out;
        EXPECT_EQ(MxQuaternionMultiply(&out, &c.q1, &c.q2), &out);
        EXPECT_TRUE(BitEqual(out, c.expected)) << c.q1 << " * " << c.q2 << " = " << out;
    }
}

// The product with the identity must reproduce q exactly, whichever side the identity is on.
TEST(QuaternionMultiply, IdentityOnEitherSide) {
    mxtest::Random rnd(11);
    for (int i = 0; i < 20; ++i) {
        const MXVECTOR4 v = rnd.Vec4();
        const MXQUATERNION q = {v.x, v.y, v.z, v.w};
        MXQUATERNION left, right;
        MxQuaternionMultiply(&left, &kIdentity, &q);
        MxQuaternionMultiply(&right, &q, &kIdentity);
        EXPECT_TRUE(BitEqual(left, q)) << left << " vs " << q;
        EXPECT_TRUE(BitEqual(right, q)) << right << " vs " << q;
    }
}

// Z rotations with half angles 0.2 and 0.25 multiply to half angle 0.45, which is a total angle of
// 0.9.
TEST(QuaternionMultiply, AnglesAboutOneAxisAdd) {
    const MXQUATERNION a = ZRotation(0.4), b = ZRotation(0.5);
    MXQUATERNION out;
    MxQuaternionMultiply(&out, &a, &b);
    EXPECT_TRUE(Near(out, ZRotation(0.9), 1e-7f));
}

// The matrix of Multiply(q1, q2) must equal MxMatrixMultiply(m1, m2), so the two products compose
// rotations in the same order.
TEST(QuaternionMultiply, MatrixOfProductIsProductOfMatrices) {
    mxtest::Random rnd(12);
    for (int i = 0; i < 20; ++i) {
        const MXQUATERNION q1 = rnd.UnitQuaternion(), q2 = rnd.UnitQuaternion();
        MXQUATERNION q;
        MxQuaternionMultiply(&q, &q1, &q2);
        MXMATRIX m1, m2, product, expected;
        MxMatrixRotationQuaternion(&m1, &q1);
        MxMatrixRotationQuaternion(&m2, &q2);
        MxMatrixMultiply(&expected, &m1, &m2);
        MxMatrixRotationQuaternion(&product, &q);
        EXPECT_TRUE(Near(product, expected, 1e-6f)) << q1 << " * " << q2;
    }
}

// ---- Normalisation and inverse ----

TEST(QuaternionNormalize, Cases) {
    const float below1 = 1.0f - 0x1p-24f;  // squared: 1 - 2^-23 after rounding
    // (3, 0, 4, 0) has norm 5 and scales to (0.6, 0, 0.8, 0), and (1, 1, 1, 1) has norm 2. Zero,
    // tiny and NaN inputs all come out as zeros.
    CheckUnary(
        {
            {{0, 0, 0, 2}, {0, 0, 0, 1}, 0},
            {{3, 0, 4, 0}, {0.6f, 0, 0.8f, 0}, 1e-7f},
            {{1, 1, 1, 1}, {0.5f, 0.5f, 0.5f, 0.5f}, 0},
            // Unit within 2^-23: copied, not rescaled.
            {{below1, 0, 0, 0}, {below1, 0, 0, 0}, 0},
            // Squared norm exactly 2^-126 counts as zero, just above it does not.
            {{0x1p-63f, 0, 0, 0}, {0, 0, 0, 0}, 0},
            {{0x1.000002p-63f, 0, 0, 0}, {1, 0, 0, 0}, 1e-7f},
            {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},
            {{1e-20f, 0, 0, 0}, {0, 0, 0, 0}, 0},
            {{kNaN, 1, 0, 0}, {0, 0, 0, 0}, 0},
        },
        MxQuaternionNormalize);
}

TEST(QuaternionInverse, Cases) {
    const float below1 = 1.0f - 0x1p-24f;
    // Expected as the conjugate over the squared norm. For (1,2,3,4) that norm is 1 + 4 + 9 + 16 =
    // 30, giving (-1, -2, -3, 4)/30. For (0,0,0,2) it gives negated zeros and w = 2/4 = 0.5. The
    // 1e-9 case has a squared norm of 1e-18, which is above the cut-off, so it is inverted to
    // -1e9.
    CheckUnary(
        {
            {{0, 0, 0, 2}, {-0.0f, -0.0f, -0.0f, 0.5f}, 0},
            {{1e-9f, 0, 0, 0}, {-1e9f, 0, 0, 0}, 1e3f},
            // Squared norm 9e-20, below 2^-63.
            {{3e-10f, 0, 0, 0}, {0, 0, 0, 0}, 0},
            // Exactly 2^-63 counts as zero; 3 * 2^-64 does not.
            {{0x1p-32f, 0x1p-32f, 0, 0}, {0, 0, 0, 0}, 0},
            {{0x1p-32f, 0x1p-32f, 0x1p-32f, 0},
             {-0x1p32f / 3, -0x1p32f / 3, -0x1p32f / 3, 0},
             1e3f},
            {{1, 2, 3, 4}, {-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f}, 1e-8f},
            // Unit within 2^-23: the exact conjugate, no division.
            {{below1, 0, 0, 0}, {-below1, -0.0f, -0.0f, 0}, 0},
            {{0, 0, 0, 0}, {0, 0, 0, 0}, 0},
            {{1, kNaN, 0, 0}, {0, 0, 0, 0}, 0},
        },
        MxQuaternionInverse);
}

// Components drawn from [-3, 3] are not of unit length, so the division by the squared norm is
// exercised.
TEST(QuaternionInverse, ProductWithInverseIsIdentity) {
    mxtest::Random rnd(21);
    for (int i = 0; i < 20; ++i) {
        const MXVECTOR4 v = rnd.Vec4(-3.0f, 3.0f);
        const MXQUATERNION q = {v.x, v.y, v.z, v.w};
        MXQUATERNION inv, p;
        MxQuaternionInverse(&inv, &q);
        MxQuaternionMultiply(&p, &q, &inv);
        EXPECT_TRUE(Near(p, kIdentity, 1e-6f)) << q;
    }
}

// ---- Logarithm and exponential ----

TEST(QuaternionLn, Cases) {
    const MXQUATERNION q = AxisRotation(0.6, 0.0, 0.8, 1.0);  // (n sin 0.5, cos 0.5)
    // For q the logarithm is the unit axis times the half angle, (0.6, 0, 0.8) * 0.5 = (0.3, 0,
    // 0.4). For the pure unit (0, 0, 1, 0) the half angle is acos 0 = pi/2. A NaN w also gives the
    // copied vector part.
    CheckUnary(
        {
            {{0, 0, 0, 1}, {0, 0, 0, 0}, 0},
            // w of 1 or more: the vector part is copied.
            {{0.1f, 0.2f, 0.3f, 1.5f}, {0.1f, 0.2f, 0.3f, 0}, 0},
            {q, {0.3f, 0, 0.4f, 0}, 5e-7f},
            {{0, 0, 1, 0}, {0, 0, kPi / 2, 0}, 1e-7f},
            // w = -1: the sine vanishes, the vector part is copied.
            {{0, 0, 0, -1}, {0, 0, 0, 0}, 0},
            {{1e-4f, 0, 0, -1}, {1e-4f, 0, 0, 0}, 0},
            {{0.5f, 0.25f, 0, kNaN}, {0.5f, 0.25f, 0, 0}, 0},
            // No real arc cosine below -1.
            {{0.5f, 0, 0, -1.5f}, {kNaN, kNaN, kNaN, 0}, 1e-7f},
        },
        MxQuaternionLn);
}

TEST(QuaternionExp, Cases) {
    // (0.3, 0, 0.4) has length 0.5, so it maps to (axis sin 0.5, cos 0.5), the rotation by 1 about
    // (0.6, 0, 0.8), inverting the Ln case. A pure scalar maps to the identity.
    CheckUnary(
        {
            {{0, 0, 0, 5}, {0, 0, 0, 1}, 0},
            {{0.3f, 0, 0.4f, 0}, AxisRotation(0.6, 0.0, 0.8, 1.0), 1e-7f},
            // w is not read.
            {{0.3f, 0, 0.4f, kNaN}, AxisRotation(0.6, 0.0, 0.8, 1.0), 1e-7f},
            // The sine of pi (as a float) is within 2^-23 of zero: vector
            // part copied next to w = cos(pi).
            {{kPi, 0, 0, 0}, {kPi, 0, 0, -1}, 0},
            // Below the epsilon the vector part is copied as well.
            {{1e-8f, 0, 0, 0}, {1e-8f, 0, 0, 1}, 0},
        },
        MxQuaternionExp);
}

// Ln must produce an exactly zero w, and Exp must bring the unit input back within 2e-6.
TEST(QuaternionLnExp, ExpOfLnGivesUnitQuaternionBack) {
    mxtest::Random rnd(31);
    for (int i = 0; i < 200; ++i) {
        const MXQUATERNION q = rnd.UnitQuaternion();
        MXQUATERNION l, e;
        MxQuaternionLn(&l, &q);
        MxQuaternionExp(&e, &l);
        EXPECT_EQ(l.w, 0.0f);
        EXPECT_TRUE(Near(e, q, 2e-6f)) << q;
    }
}

// ---- Slerp ----

TEST(QuaternionSlerp, EndPoints) {
    // At t = 0 slerp must return q1; at t = 1 it must return whichever of q2 and -q2 is nearer q1.
    mxtest::Random rnd(41);
    for (int i = 0; i < 50; ++i) {
        const MXQUATERNION q1 = rnd.UnitQuaternion(), q2 = rnd.UnitQuaternion();
        const float dot = q1.x * q2.x + q1.y * q2.y + q1.z * q2.z + q1.w * q2.w;
        MXQUATERNION at0, at1;
        EXPECT_EQ(MxQuaternionSlerp(&at0, &q1, &q2, 0.0f), &at0);
        MxQuaternionSlerp(&at1, &q1, &q2, 1.0f);
        EXPECT_TRUE(Near(at0, q1, 1e-6f));
        // The shorter arc: a negative dot product ends at -q2.
        EXPECT_TRUE(Near(at1, dot < 0.0f ? Neg(q2) : q2, 1e-6f)) << "dot " << dot;
    }
}

TEST(QuaternionSlerp, Cases) {
    struct Case {
        MXQUATERNION q1, q2;
        float t;
        MXQUATERNION expected;
    };
    // At the midpoint of two orthogonal unit quaternions each weight is sin(pi/4)/sin(pi/2) =
    // sqrt(1/2).
    const float h = std::sqrt(0.5f);
    // From the identity to a z rotation by 1, t scales the angle. In the opposite-hemisphere case
    // -q2 is the rotation by 1, so halfway from 0.2 gives 0.6. The non-unit case at t = 0.25 gives
    // (1,2,3,4) + 0.25*((2,2,2,2) - (1,2,3,4)) = (1.25, 2, 2.75, 3.5).
    const Case cases[] = {
        {kIdentity, ZRotation(1.0), 0.5f, ZRotation(0.5)},
        {kIdentity, ZRotation(1.0), 0.25f, ZRotation(0.25)},
        // Extrapolation beyond the end.
        {kIdentity, ZRotation(1.0), 2.0f, ZRotation(2.0)},
        // Opposite hemisphere: interpolates towards -q2.
        {ZRotation(0.2), Neg(ZRotation(1.0)), 0.5f, ZRotation(0.6)},
        // A dot product of exactly zero keeps the sign of q2.
        {{1, 0, 0, 0}, {0, 1, 0, 0}, 1.0f, {0, 1, 0, 0}},
        {{1, 0, 0, 0}, {0, 1, 0, 0}, 0.5f, {h, h, 0, 0}},
        // Not unit length: the dot product exceeds 1, plain linear blend.
        {{1, 2, 3, 4}, {2, 2, 2, 2}, 0.25f, {1.25f, 2, 2.75f, 3.5f}},
        {{1, 2, 3, 4}, {2, 2, 2, 2}, 0.5f, {1.5f, 2, 2.5f, 3}},
        {{1, 2, 3, 4}, {2, 2, 2, 2}, 1.5f, {2.5f, 2, 1.5f, 1}},
    };
    for (const Case& c : cases) {
        MXQUATERNION out;
        MxQuaternionSlerp(&out, &c.q1, &c.q2, c.t);
        EXPECT_TRUE(Near(out, c.expected, 1e-6f)) << c.q1 << ", " << c.q2 << ", t " << c.t;
    }
}

// Equal keys have a dot of 1, and the result must be q for every t, including negative t and
// extrapolation.
TEST(QuaternionSlerp, SameQuaternionForAnyT) {
    mxtest::Random rnd(42);
    for (int i = 0; i < 20; ++i) {
        const MXQUATERNION q = rnd.UnitQuaternion();
        for (float t : {0.0f, 0.3f, 1.0f, 2.5f, -1.0f}) {
            MXQUATERNION out;
            MxQuaternionSlerp(&out, &q, &q, t);
            EXPECT_TRUE(Near(out, q, 1e-6f)) << q << ", t " << t;
        }
    }
}

// Near-parallel limit: 1 - c of exactly 2^-23 blends linearly, 2^-22 does
// not. A far extrapolation makes the two weightings tell apart.
TEST(QuaternionSlerp, NearParallelLimit) {
    const MXQUATERNION q1 = {1, 0, 0, 0};
    const float t = 1000.0f;
    MXQUATERNION out;

    const MXQUATERNION linear = {1.0f - 0x1p-23f, 1, 0, 0};  // q1.q2 = 1 - 2^-23
    MxQuaternionSlerp(&out, &q1, &linear, t);
    // The linear blend gives y = 0 + t*(1 - 0) = 1000 exactly.
    EXPECT_EQ(out.y, t);

    const MXQUATERNION spherical = {1.0f - 0x1p-22f, 1, 0, 0};
    MxQuaternionSlerp(&out, &q1, &spherical, t);
    // The spherical weight for q2 is sin(t*theta)/sin(theta), computed in double. It falls below
    // 950 at t = 1000, which separates it from the linear result.
    const double theta = std::acos(1.0 - 0x1p-22);
    const double k1 = std::sin(t * theta) / std::sin(theta);
    EXPECT_NEAR(out.y, k1, 1e-4 * k1);
    EXPECT_LT(out.y, 950.0f);
}

// ---- Squad ----

TEST(QuaternionSquad, EndPointsAndDegenerateControls) {
    // At t = 0 squad must return q1, and at t = 1 it must return c, up to sign.
    mxtest::Random rnd(51);
    for (int i = 0; i < 20; ++i) {
        const MXQUATERNION q1 = rnd.UnitQuaternion(), a = rnd.UnitQuaternion(),
                           b = rnd.UnitQuaternion(), c = rnd.UnitQuaternion();
        MXQUATERNION out;
        EXPECT_EQ(MxQuaternionSquad(&out, &q1, &a, &b, &c, 0.0f), &out);
        EXPECT_TRUE(Near(out, q1, 1e-6f));
        MxQuaternionSquad(&out, &q1, &a, &b, &c, 1.0f);
        EXPECT_TRUE(SameRotation(out, c, 1e-6f));

        // Controls on the end points: squad is the slerp between them.
        for (float t : {0.25f, 0.5f, 0.8f}) {
            MXQUATERNION expected;
            MxQuaternionSlerp(&expected, &q1, &c, t);
            MxQuaternionSquad(&out, &q1, &q1, &c, &c, t);
            EXPECT_TRUE(Near(out, expected, 1e-6f)) << "t " << t;
        }
    }
}

// With all four keys equal the log terms vanish, so both control points come out as q and c is q
// bit for bit.
TEST(QuaternionSquadSetup, EqualKeysGiveThatKey) {
    mxtest::Random rnd(52);
    for (int i = 0; i < 20; ++i) {
        const MXQUATERNION q = rnd.UnitQuaternion();
        MXQUATERNION a, b, c;
        MxQuaternionSquadSetup(&a, &b, &c, &q, &q, &q, &q);
        EXPECT_TRUE(Near(a, q, 1e-6f)) << q;
        EXPECT_TRUE(Near(b, q, 1e-6f)) << q;
        EXPECT_TRUE(BitEqual(c, q)) << q;
    }
}

// Keys along a smooth path, so that no sign alignment is involved.
struct Keys {
    MXQUATERNION q[4];
};

// Each key is the previous one times a rotation of 0.2 to 0.8 radians about a random unit axis.
// The half angle is then at most 0.4, so neighbouring keys have a positive dot of at least cos
// 0.4.
Keys PathKeys(mxtest::Random& rnd) {
    Keys k;
    MXQUATERNION q = rnd.UnitQuaternion();
    for (MXQUATERNION& key : k.q) {
        key = q;
        const MXVECTOR3 n = rnd.Vec3(-1.0f, 1.0f);
        const double len =
            std::sqrt(static_cast<double>(n.x) * n.x + static_cast<double>(n.y) * n.y +
                      static_cast<double>(n.z) * n.z);
        const MXQUATERNION step =
            AxisRotation(n.x / len, n.y / len, n.z / len, rnd.Uniform(0.2f, 0.8f));
        MxQuaternionMultiply(&q, &q, &step);
    }
    return k;
}

// a is checked as the control for q1 with neighbours q0 and q2, b as the control for q2 with
// neighbours q1 and q3, and c must be q2 unchanged.
TEST(QuaternionSquadSetup, MatchesIndependentConstruction) {
    mxtest::Random rnd(53);
    for (int i = 0; i < 20; ++i) {
        const Keys k = PathKeys(rnd);
        MXQUATERNION a, b, c;
        MxQuaternionSquadSetup(&a, &b, &c, &k.q[0], &k.q[1], &k.q[2], &k.q[3]);
        EXPECT_TRUE(Near(a, OracleControlPoint(k.q[0], k.q[1], k.q[2]), 2e-6f));
        EXPECT_TRUE(Near(b, OracleControlPoint(k.q[1], k.q[2], k.q[3]), 2e-6f));
        EXPECT_TRUE(BitEqual(c, k.q[2]));

        // The curve from the set-up starts at q1 and ends at q2.
        MXQUATERNION out;
        // Squad over [q1, q2] with the set-up's controls must meet both keys at its ends.
        MxQuaternionSquad(&out, &k.q[1], &a, &b, &c, 0.0f);
        EXPECT_TRUE(Near(out, k.q[1], 1e-6f));
        MxQuaternionSquad(&out, &k.q[1], &a, &b, &c, 1.0f);
        EXPECT_TRUE(Near(out, k.q[2], 1e-6f));
    }
}

// Keys q0, q2, q3 are brought onto the hemisphere of their predecessor (q3
// after q2 is aligned); q1 is never negated.
TEST(QuaternionSquadSetup, SignAlignment) {
    mxtest::Random rnd(54);
    for (int i = 0; i < 10; ++i) {
        const Keys k = PathKeys(rnd);
        MXQUATERNION a, b, c;
        MxQuaternionSquadSetup(&a, &b, &c, &k.q[0], &k.q[1], &k.q[2], &k.q[3]);

        // flips runs from 1 to 7, and each bit negates one of q0, q2 or q3. All outputs must match
        // the unflipped run bit for bit.
        for (int flips = 1; flips < 8; ++flips) {
            const MXQUATERNION q0 = (flips & 1) ? Neg(k.q[0]) : k.q[0];
            const MXQUATERNION q2 = (flips & 2) ? Neg(k.q[2]) : k.q[2];
            const MXQUATERNION q3 = (flips & 4) ? Neg(k.q[3]) : k.q[3];
            MXQUATERNION fa, fb, fc;
            MxQuaternionSquadSetup(&fa, &fb, &fc, &q0, &k.q[1], &q2, &q3);
            EXPECT_TRUE(BitEqual(fa, a)) << "flips " << flips;
            EXPECT_TRUE(BitEqual(fb, b)) << "flips " << flips;
            EXPECT_TRUE(BitEqual(fc, c)) << "flips " << flips;
        }

        // Negating q1 instead must negate all three outputs exactly.
        const MXQUATERNION q1 = Neg(k.q[1]);
        MXQUATERNION na, nb, nc;
        MxQuaternionSquadSetup(&na, &nb, &nc, &k.q[0], &q1, &k.q[2], &k.q[3]);
        EXPECT_TRUE(BitEqual(na, Neg(a)));
        EXPECT_TRUE(BitEqual(nb, Neg(b)));
        EXPECT_TRUE(BitEqual(nc, Neg(c)));
    }
}

// The identity and (1, 0, 0, 0) have a dot of exactly 0, and c must keep q2's sign, so a zero dot
// is not treated as the opposite hemisphere.
TEST(QuaternionSquadSetup, OrthogonalKeyKeepsItsSign) {
    const MXQUATERNION q1 = kIdentity, q2 = {1, 0, 0, 0};
    MXQUATERNION a, b, c;
    MxQuaternionSquadSetup(&a, &b, &c, &q1, &q1, &q2, &q2);
    EXPECT_TRUE(BitEqual(c, q2)) << c;
}

// ---- Barycentric ----

TEST(QuaternionBaryCentric, Cases) {
    mxtest::Random rnd(61);
    const MXQUATERNION q1 = rnd.UnitQuaternion(), q2 = rnd.UnitQuaternion(),
                       q3 = rnd.UnitQuaternion();
    struct Case {
        float f, g;
        MXQUATERNION expected;
        float tolerance;  // 0: bit-exact
    };
    // f weights q2 and g weights q3. f = 1 must give q2 and g = 1 must give q3, up to sign, while
    // sums of 0 and 1e-8 must return q1 bit for bit.
    const Case cases[] = {
        // Weights summing to (nearly) zero give q1 itself.
        {0.3f, -0.3f, q1, 0},    {1e-8f, 0.0f, q1, 0},    {0.0f, 0.0f, q1, 0},
        {1.0f, 0.0f, q2, 1e-6f}, {0.0f, 1.0f, q3, 1e-6f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "f " << c.f << ", g " << c.g);
        MXQUATERNION out;
        EXPECT_EQ(MxQuaternionBaryCentric(&out, &q1, &q2, &q3, c.f, c.g), &out);
        if (c.tolerance == 0.0f) {
            EXPECT_TRUE(BitEqual(out, c.expected)) << out;
        } else {
            EXPECT_TRUE(SameRotation(out, c.expected, c.tolerance));
        }
    }
}

// About one axis the blend is linear in angle: 0.25*0.6 + 0.5*1.2 = 0.75 radians.
TEST(QuaternionBaryCentric, AnglesAboutOneAxisBlendLinearly) {
    const MXQUATERNION q1 = ZRotation(0.0), q2 = ZRotation(0.6), q3 = ZRotation(1.2);
    MXQUATERNION out;
    MxQuaternionBaryCentric(&out, &q1, &q2, &q3, 0.25f, 0.5f);
    EXPECT_TRUE(Near(out, ZRotation(0.25 * 0.6 + 0.5 * 1.2), 1e-6f));
}

// ---- Conversions ----

TEST(QuaternionRotationMatrix, Cases) {
    struct Case {
        const char* name;
        MXMATRIX m;
        MXQUATERNION expected;
    };
    const float h = std::sqrt(0.5f);
    // The z-rotation rows use cos 1.6 = c^2 - s^2 and sin 1.6 = 2sc, so the expected quaternion
    // (0, 0, s, c) has half angle 0.8.
    const float c = std::cos(0.8f), s = std::sin(0.8f);
    // In the x branch of the tie x-y case, x = sqrt(1 + 0 - 0 + 1)/2 = h, and y = (m12 + m21)/(4x)
    // = 1.5/(4h), which equals sh.
    const float sh = 0.25f / h * 1.5f;  // an off-diagonal pair summing to 1.5
    // Trace 0, x branch: x = sqrt(1)/2 = 0.5, y = (1 + 0.5)/(4*0.5) = 0.75, z = (0 + 1)/2 = 0.5,
    // and w = (m23 - m32)/2 = (1 - 0)/2 = 0.5.
    const Case cases[] = {
        {"identity", mxtest::Identity(), {0, 0, 0, 1}},
        {"diag(1,-1,-1,1)",
         mxtest::FromRows({1, 0, 0, 0, 0, -1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}),
         {1, 0, 0, 0}},
        {"diag(-1,1,-1,1)",
         mxtest::FromRows({-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}),
         {0, 1, 0, 0}},
        {"diag(-1,-1,1,1)",
         mxtest::FromRows({-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}),
         {0, 0, 1, 0}},
        {"z rotation by 1.6",
         mxtest::FromRows({c * c - s * s, 2 * s * c, 0, 0, -2 * s * c, c * c - s * s, 0, 0, 0, 0, 1,
                           0, 0, 0, 0, 1}),
         {0, 0, s, c}},
        // The remaining matrices are not orthonormal, so that the branch and
        // axis taken show in the result.
        // Trace exactly 0 is not positive: the largest-diagonal branch.
        {"trace 0",
         mxtest::FromRows({0, 1, 0, 0, 0.5f, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1}),
         {0.5f, 0.75f, 0.5f, 0.5f}},
        // Tie of d1 and d2: the lower axis, x.
        {"tie x-y",
         mxtest::FromRows({0, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1}),
         {h, sh, 0, 0}},
        // Tie of d2 and d3: y.
        {"tie y-z",
         mxtest::FromRows({-1, 0, 0, 0, 0, 0, 1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 1}),
         {0, h, sh, 0}},
        // Tie of d1 and d3: x.
        {"tie x-z",
         mxtest::FromRows({0, 0, 1, 0, 0, -1, 0, 0, 0.5f, 0, 0, 0, 0, 0, 0, 1}),
         {h, 0, sh, 0}},
    };
    for (const Case& k : cases) {
        MXQUATERNION out;
        EXPECT_EQ(MxQuaternionRotationMatrix(&out, &k.m), &out);
        EXPECT_TRUE(Near(out, k.expected, 1e-6f)) << k.name << ": " << out;
    }
}

TEST(QuaternionRotationMatrix, RoundTripThroughMatrix) {
    // One representative per branch: w, x, y or z the largest component.
    std::vector<MXQUATERNION> qs = {
        Normalized(0.1, 0.2, 0.3, 0.9),   Normalized(0.9, 0.3, -0.2, 0.1),
        Normalized(0.3, 0.9, 0.2, -0.1),  Normalized(-0.2, 0.3, 0.9, 0.1),
        Normalized(0.9, -0.3, 0.2, -0.1), Normalized(0.1, 0.2, -0.9, -0.3),
    };
    mxtest::Random rnd(71);
    for (int i = 0; i < 100; ++i) qs.push_back(rnd.UnitQuaternion());
    // Converting to a matrix and back must give the same rotation, up to sign.
    for (const MXQUATERNION& q : qs) {
        MXMATRIX m;
        MxMatrixRotationQuaternion(&m, &q);
        MXQUATERNION out;
        MxQuaternionRotationMatrix(&out, &m);
        EXPECT_TRUE(SameRotation(out, q, 2e-6f));
    }
}

TEST(QuaternionRotationAxis, Cases) {
    struct Case {
        MXVECTOR3 axis;
        float angle;
        MXQUATERNION expected;
    };
    // The axis is normalised first, so (0, 0, 2) acts as (0, 0, 1) and (3, 0, -4) as (0.6, 0,
    // -0.8). A zero axis leaves the vector part zero, with w = cos(angle/2).
    const Case cases[] = {
        {{0, 0, 0}, 1.0f, {0, 0, 0, std::cos(0.5f)}},
        {{0, 0, 2}, 1.0f, ZRotation(1.0)},
        {{1, 0, 0}, kPi, {1, 0, 0, 0}},
        {{3, 0, -4}, -2.0f, AxisRotation(0.6, 0.0, -0.8, -2.0)},
    };
    for (const Case& c : cases) {
        const MXVECTOR3 axis = c.axis;
        MXQUATERNION out;
        EXPECT_EQ(MxQuaternionRotationAxis(&out, &axis, c.angle), &out);
        EXPECT_TRUE(Near(out, c.expected, 2e-7f)) << c.axis << ", " << c.angle << ": " << out;
        EXPECT_TRUE(BitEqual(axis, c.axis));  // normalised in a copy
    }
}

// The expected value multiplies the roll about z, then the pitch about x, then the yaw about y, in
// Multiply's order. Each angle on its own must give the plain axis rotation.
TEST(QuaternionRotationYawPitchRoll, RollThenPitchThenYaw) {
    const MXVECTOR3 x = {1, 0, 0}, y = {0, 1, 0}, z = {0, 0, 1};
    mxtest::Random rnd(81);
    for (int i = 0; i < 50; ++i) {
        const float yaw = rnd.Uniform(-4, 4), pitch = rnd.Uniform(-4, 4), roll = rnd.Uniform(-4, 4);
        MXQUATERNION rz, rx, ry, expected, out;
        MxQuaternionRotationAxis(&rz, &z, roll);
        MxQuaternionRotationAxis(&rx, &x, pitch);
        MxQuaternionRotationAxis(&ry, &y, yaw);
        MxQuaternionMultiply(&expected, &rz, &rx);
        MxQuaternionMultiply(&expected, &expected, &ry);
        EXPECT_EQ(MxQuaternionRotationYawPitchRoll(&out, yaw, pitch, roll), &out);
        EXPECT_TRUE(Near(out, expected, 1e-6f)) << yaw << ", " << pitch << ", " << roll;
    }
    MXQUATERNION out;
    MxQuaternionRotationYawPitchRoll(&out, 0.7f, 0, 0);
    EXPECT_TRUE(Near(out, AxisRotation(0, 1, 0, 0.7), 1e-7f));
    MxQuaternionRotationYawPitchRoll(&out, 0, 0.7f, 0);
    EXPECT_TRUE(Near(out, AxisRotation(1, 0, 0, 0.7), 1e-7f));
    MxQuaternionRotationYawPitchRoll(&out, 0, 0, 0.7f);
    EXPECT_TRUE(Near(out, AxisRotation(0, 0, 1, 0.7), 1e-7f));
}

TEST(QuaternionToAxisAngle, Cases) {
    struct Case {
        MXQUATERNION q;
        MXVECTOR3 axis;
        float angle;
    };
    // The squared length of (1, 2, 2, 0.5) is 1 + 4 + 4 + 0.25 = 9.25, so each vector component is
    // scaled by 1/sqrt(9.25).
    const float r = 1.0f / std::sqrt(9.25f);
    const Case cases[] = {
        {{0, 0, 0, 0}, {1, 0, 0}, 0},
        {{0, 0, 0, 1}, {0, 0, 0}, 0},
        // Divided by the length of the whole quaternion; w taken as it is.
        {{1, 2, 2, 0.5f}, {r, 2 * r, 2 * r}, 2 * std::acos(0.5f)},
        {AxisRotation(0.6, 0.0, 0.8, 1.0), {0.6f * std::sin(0.5f), 0, 0.8f * std::sin(0.5f)}, 1},
        {{0, 1, 0, 0}, {0, 1, 0}, kPi},
        // Squared norm exactly 2^-126 counts as zero; just above it does not.
        {{0x1p-63f, 0, 0, 0}, {1, 0, 0}, 0},
        {{0x1.000002p-63f, 0, 0, 0}, {1, 0, 0}, kPi},
        // w outside [-1, 1] has no arc cosine.
        {{0, 0, 0, 2}, {0, 0, 0}, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "q " << c.q);
        // Both outputs are prefilled with 7 so that every case shows both were written.
        MXVECTOR3 axis = {7, 7, 7};
        float angle = 7;
        MxQuaternionToAxisAngle(&c.q, &axis, &angle);
        EXPECT_TRUE(Near(axis, c.axis, 1e-6f)) << axis;
        if (std::isnan(c.angle)) {
            EXPECT_TRUE(std::isnan(angle)) << angle;
        } else {
            EXPECT_NEAR(angle, c.angle, 1e-6f);
        }
    }
}

// A null axis or angle must be skipped without changing the other output: each single-output call
// must match the call that fills both.
TEST(QuaternionToAxisAngle, NullOutputsAreSkipped) {
    for (const MXQUATERNION& q : {MXQUATERNION{1, 2, 2, 0.5f}, MXQUATERNION{0, 0, 0, 0}}) {
        MxQuaternionToAxisAngle(&q, nullptr, nullptr);
        MXVECTOR3 axis, bothAxis;
        float angle, bothAngle;
        MxQuaternionToAxisAngle(&q, &bothAxis, &bothAngle);
        MxQuaternionToAxisAngle(&q, &axis, nullptr);
        MxQuaternionToAxisAngle(&q, nullptr, &angle);
        EXPECT_TRUE(BitEqual(axis, bothAxis));
        EXPECT_EQ(angle, bothAngle);
    }
}

// ---- In-place use ----

// Every function with a quaternion output and quaternion inputs, called with
// the output on each input in turn, must give what it gives into a separate
// output.
TEST(QuaternionInPlace, OutputOnEachInput) {
    using Call = std::function<void(MXQUATERNION*, const MXQUATERNION*, const MXQUATERNION*,
                                    const MXQUATERNION*, const MXQUATERNION*)>;
    struct Case {
        const char* name;
        // The number of leading arguments the function reads; only those positions are tried as
        // the output.
        int inputs;
        Call call;
    };
    const Case cases[] = {
        {"Multiply", 2, [](auto o, auto a, auto b, auto, auto) { MxQuaternionMultiply(o, a, b); }},
        {"Normalize", 1, [](auto o, auto a, auto, auto, auto) { MxQuaternionNormalize(o, a); }},
        {"Inverse", 1, [](auto o, auto a, auto, auto, auto) { MxQuaternionInverse(o, a); }},
        {"Ln", 1, [](auto o, auto a, auto, auto, auto) { MxQuaternionLn(o, a); }},
        {"Exp", 1, [](auto o, auto a, auto, auto, auto) { MxQuaternionExp(o, a); }},
        {"Slerp", 2, [](auto o, auto a, auto b, auto, auto) { MxQuaternionSlerp(o, a, b, 0.3f); }},
        {"Squad", 4,
         [](auto o, auto a, auto b, auto c, auto d) { MxQuaternionSquad(o, a, b, c, d, 0.3f); }},
        {"BaryCentric", 3,
         [](auto o, auto a, auto b, auto c, auto) {
             MxQuaternionBaryCentric(o, a, b, c, 0.3f, 0.4f);
         }},
    };
    // Not of unit length, so that Normalize and Inverse divide.
    const std::array<MXQUATERNION, 4> inputs = {{
        {0.3f, -0.5f, 0.4f, 0.6f},
        {0.1f, 0.7f, -0.2f, 0.65f},
        {-0.4f, 0.2f, 0.5f, 0.7f},
        {0.5f, 0.5f, -0.5f, 0.5f},
    }};
    // expected comes from a separate output. Each aliased run then starts from a fresh copy of the
    // inputs and must match it bit for bit.
    for (const Case& c : cases) {
        MXQUATERNION expected;
        c.call(&expected, &inputs[0], &inputs[1], &inputs[2], &inputs[3]);
        for (int k = 0; k < c.inputs; ++k) {
            std::array<MXQUATERNION, 4> in = inputs;
            // The copy is needed because the aliased call overwrites one of the inputs.
            c.call(&in[static_cast<std::size_t>(k)], &in[0], &in[1], &in[2], &in[3]);
            EXPECT_TRUE(BitEqual(in[static_cast<std::size_t>(k)], expected))
                << c.name << " with the output on input " << k;
        }
    }
}

TEST(QuaternionInPlace, SquadSetupOutputsOnInputs) {
    mxtest::Random rnd(91);
    const Keys k = PathKeys(rnd);
    MXQUATERNION ea, eb, ec;
    MxQuaternionSquadSetup(&ea, &eb, &ec, &k.q[0], &k.q[1], &k.q[2], &k.q[3]);
    // Which input each of a, b, c is written over.
    const std::array<int, 3> placements[] = {{0, 1, 2}, {3, 2, 1}, {1, 3, 0}, {2, 0, 3}};
    // Each placement writes a, b and c over three distinct keys, and the results must still match
    // the separate-output run bit for bit.
    for (const auto& p : placements) {
        Keys in = k;
        MXQUATERNION* a = &in.q[p[0]];
        MXQUATERNION* b = &in.q[p[1]];
        MXQUATERNION* c = &in.q[p[2]];
        MxQuaternionSquadSetup(a, b, c, &in.q[0], &in.q[1], &in.q[2], &in.q[3]);
        EXPECT_TRUE(BitEqual(*a, ea)) << p[0] << p[1] << p[2];
        EXPECT_TRUE(BitEqual(*b, eb)) << p[0] << p[1] << p[2];
        EXPECT_TRUE(BitEqual(*c, ec)) << p[0] << p[1] << p[2];
    }
}

}  // namespace
