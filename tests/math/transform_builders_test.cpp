// Builders of scaling, translation, rotation, composite, view, projection,
// reflection and shadow matrices.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <initializer_list>
#include <numbers>

#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::FromRows;
using mxtest::Identity;
using mxtest::Near;

// A quarter turn for the axis-rotation checks. The float value is not exactly pi/2, so
// cos(kHalfPi) is not exactly 0 and those checks need a small tolerance.
constexpr float kHalfPi = std::numbers::pi_v<float> / 2.0f;

// Builds a matrix with x, y, z and w on the diagonal and zeros elsewhere. It serves as an expected
// value and, as Diag(5, 5, 5, 5), as an output filled beforehand so that any element a builder
// skips would show.
MXMATRIX Diag(float x, float y, float z, float w) {
    return FromRows({x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, w});
}

// (p, w) times m as a row vector, in double.
MXVECTOR4 Transform(const MXVECTOR3& p, const MXMATRIX& m, float w = 1.0f) {
    // Treats (p, w) as a row vector: component j sums v[i] times the element in row i, column j,
    // read row-major as e[i * 4 + j]. It works in double and rounds once per component, so the
    // reference adds less error than the float code under test. Example: with 10, 20, 30 in the
    // fourth row, p = (1, 2, 3) gives x = 1 + 10 = 11.
    const auto e = mxtest::Elements(m);
    const double v[4] = {p.x, p.y, p.z, w};
    double r[4] = {};
    for (std::size_t j = 0; j < 4; ++j) {
        for (std::size_t i = 0; i < 4; ++i) r[j] += v[i] * static_cast<double>(e[i * 4 + j]);
    }
    return {static_cast<float>(r[0]), static_cast<float>(r[1]), static_cast<float>(r[2]),
            static_cast<float>(r[3])};
}

// The point p moves to, after the division by w.
MXVECTOR3 Apply(const MXMATRIX& m, const MXVECTOR3& p) {
    // Divides by w with no guard, so w = 0 gives infinities or NaN. For affine matrices w stays
    // exactly 1 and the division changes nothing.
    const MXVECTOR4 r = Transform(p, m);
    return {r.x / r.w, r.y / r.w, r.z / r.w};
}

// Multiplies left to right as out = out * f, so Chain({a, b, c}) is a * b * c. With row vectors, a
// acts first. The same matrix is passed as output and first factor, so this relies on
// MxMatrixMultiply accepting that aliasing.
MXMATRIX Chain(std::initializer_list<MXMATRIX> factors) {
    MXMATRIX out = Identity();
    for (const MXMATRIX& f : factors) MxMatrixMultiply(&out, &out, &f);
    return out;
}

// A sign of -1 gives the inverse translation, which the composite tests use to move a centre to
// the origin before rotating or scaling.
MXMATRIX Translation(const MXVECTOR3& v, float sign = 1.0f) {
    MXMATRIX m;
    MxMatrixTranslation(&m, sign * v.x, sign * v.y, sign * v.z);
    return m;
}

MXMATRIX Rotation(const MXQUATERNION& q) {
    MXMATRIX m;
    MxMatrixRotationQuaternion(&m, &q);
    return m;
}

// Rows of the upper 3x3 part are orthonormal and keep orientation.
::testing::AssertionResult IsRotation(const MXMATRIX& m) {
    // Checks every pair of rows i, j of the upper 3x3 part: their dot product must be 1 when i
    // equals j and 0 otherwise, within 1e-6. A reflection also passes that, so the determinant
    // must be positive as well. The negated comparison also fails on a NaN determinant.
    const auto e = mxtest::Elements(m);
    for (std::size_t i = 0; i < 3; ++i) {
        for (std::size_t j = 0; j < 3; ++j) {
            double dot = 0.0;
            for (std::size_t k = 0; k < 3; ++k) {
                dot += static_cast<double>(e[i * 4 + k]) * static_cast<double>(e[j * 4 + k]);
            }
            if (std::fabs(dot - (i == j ? 1.0 : 0.0)) > 1e-6) {
                return ::testing::AssertionFailure() << "rows " << i << ", " << j << ": " << m;
            }
        }
    }
    if (!(MxMatrixfDeterminant(&m) > 0.0f)) return ::testing::AssertionFailure() << "reflects";
    return ::testing::AssertionSuccess();
}

// ---- Scaling and translation ----

TEST(MatrixScaling, Diagonal) {
    // _12 is set to a non-zero value first, so the test shows that scaling writes every element
    // and not only the diagonal. The builder must return its output pointer.
    MXMATRIX out = Identity();
    out._12 = 9.0f;
    EXPECT_EQ(MxMatrixScaling(&out, 2.0f, -3.0f, 0.5f), &out);
    EXPECT_TRUE(BitEqual(out, Diag(2.0f, -3.0f, 0.5f, 1.0f))) << out;
}

TEST(MatrixTranslation, FourthRowMovesPoints) {
    // Each element starts at 5, so any element the builder leaves unwritten would break the exact
    // comparison.
    MXMATRIX out = Diag(5, 5, 5, 5);
    EXPECT_EQ(MxMatrixTranslation(&out, 10.0f, 20.0f, 30.0f), &out);
    EXPECT_TRUE(BitEqual(out, FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 10, 20, 30, 1})))
        << out;
    // A tolerance of zero works because sums of small integers are exact in float.
    EXPECT_TRUE(Near(Apply(out, {1, 2, 3}), {11, 22, 33}, 0.0f));
}

// ---- Rotations ----

using AngleBuilder = MXMATRIX* (*)(MXMATRIX*, float);

TEST(MatrixRotationAxes, QuarterTurnsAndProperties) {
    struct Case {
        const char* name;
        AngleBuilder fn;
        MXVECTOR3 axis, from, to;  // a quarter turn takes from to to
    };
    // Each row gives the direction of a positive quarter turn: x takes y to z, y takes z to x, and
    // z takes x to y.
    const Case cases[] = {
        {"x", MxMatrixRotationX, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"y", MxMatrixRotationY, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {"z", MxMatrixRotationZ, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MXMATRIX m;
        EXPECT_EQ(c.fn(&m, kHalfPi), &m);
        EXPECT_TRUE(Near(Apply(m, c.from), c.to, 1e-7f)) << m;

        // Angle 0 must give the identity exactly, since cos 0 is 1 and sin 0 is 0 with no
        // rounding.
        c.fn(&m, 0.0f);
        EXPECT_TRUE(Near(m, Identity(), 0.0f)) << m;

        // A general angle must give a proper rotation that leaves its own axis exactly fixed, and
        // the fourth row must carry no translation.
        c.fn(&m, 0.7f);
        EXPECT_TRUE(IsRotation(m));
        EXPECT_TRUE(Near(Apply(m, c.axis), c.axis, 0.0f));
        const MXVECTOR4 t = Transform({0, 0, 0}, m);
        EXPECT_TRUE(Near(t, MXVECTOR4{0, 0, 0, 1}, 0.0f)) << "no translation";
    }
}

TEST(MatrixRotationAxis, MatchesAxisRotations) {
    struct Case {
        const char* name;
        MXVECTOR3 axis;
        AngleBuilder fn;
        float sign;  // the axis points along -axis of fn
    };
    // The axis need not be unit length: (3, 0, 0) must equal the x rotation. Reversing the axis,
    // as with (0, -2, 0), reverses the turn, so it equals the y rotation by the negated angle. The
    // angles include values near pi and a negative one.
    const Case cases[] = {
        {"x", {3, 0, 0}, MxMatrixRotationX, 1.0f},
        {"-y", {0, -2, 0}, MxMatrixRotationY, -1.0f},
        {"z, not unit", {0, 0, 5}, MxMatrixRotationZ, 1.0f},
        {"z, unit", {0, 0, 1}, MxMatrixRotationZ, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const float angle : {0.7f, -2.5f, 3.0f}) {
            MXMATRIX expected, out;
            c.fn(&expected, c.sign * angle);
            const MXVECTOR3 axis = c.axis;
            EXPECT_EQ(MxMatrixRotationAxis(&out, &axis, angle), &out);
            EXPECT_TRUE(Near(out, expected, 2e-7f)) << out;
            // The function is given a copy, and the copy is compared bitwise to the case's axis,
            // so any scaling of the axis must not write back into the caller's vector.
            EXPECT_TRUE(BitEqual(axis, c.axis)) << "the caller's axis is not changed";
        }
    }
}

// For a zero axis, the test fixes the result as cos(angle) on the three diagonal entries and 1 in
// the corner. It is not the identity, and every term that carries the axis is zero.
TEST(MatrixRotationAxis, ZeroAxisGivesCosineDiagonal) {
    const MXVECTOR3 zero{0, 0, 0};
    MXMATRIX out;
    MxMatrixRotationAxis(&out, &zero, 0.7f);
    const float c = std::cos(0.7f);
    EXPECT_TRUE(Near(out, Diag(c, c, c, 1.0f), 0.0f)) << out;
}

TEST(MatrixRotationAxis, GeneralAxisIsFixedAndRotates) {
    // Axes come from [-3, 3] in each component, so they can be up to about 5.2 long; the
    // fixed-point check therefore allows 1e-5.
    mxtest::Random random(21);
    for (int trial = 0; trial < 50; ++trial) {
        const MXVECTOR3 axis = random.Vec3(-3.0f, 3.0f);
        const float angle = random.Uniform(-3.0f, 3.0f);
        MXMATRIX m;
        MxMatrixRotationAxis(&m, &axis, angle);
        EXPECT_TRUE(IsRotation(m));
        EXPECT_TRUE(Near(Apply(m, axis), axis, 1e-5f));
        // The angle: the trace of a rotation is 1 + 2 cos(angle).
        EXPECT_NEAR(m._11 + m._22 + m._33, 1.0f + 2.0f * std::cos(angle), 1e-6f);
    }
}

TEST(MatrixRotationQuaternion, KnownQuaternions) {
    // A rotation by 0.7 about a unit axis n is the quaternion (sin(0.35) * n, cos(0.35)).
    const float s = std::sin(0.35f), c = std::cos(0.35f);  // half of 0.7
    MXMATRIX rx, ry, rz;
    MxMatrixRotationX(&rx, 0.7f);
    MxMatrixRotationY(&ry, 0.7f);
    MxMatrixRotationZ(&rz, 0.7f);
    struct Case {
        const char* name;
        MXQUATERNION q;
        MXMATRIX expected;
    };
    const Case cases[] = {
        {"identity", {0, 0, 0, 1}, Identity()},
        {"about x", {s, 0, 0, c}, rx},
        {"about y", {0, s, 0, c}, ry},
        {"about z", {0, 0, s, c}, rz},
        {"negated quaternion, same rotation", {0, 0, -s, -c}, rz},
        // Used as given: 2*(1, 0, 0, 0) is not rescaled to a half turn.
        {"not normalised", {2, 0, 0, 0}, Diag(1, -7, -7, 1)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        MXMATRIX out;
        EXPECT_EQ(MxMatrixRotationQuaternion(&out, &k.q), &out);
        EXPECT_TRUE(Near(out, k.expected, 3e-7f)) << out;
    }
}

TEST(MatrixRotationYawPitchRoll, SingleAnglesAndComposition) {
    struct Case {
        const char* name;
        float yaw, pitch, roll;
        AngleBuilder fn;  // the one axis rotation it equals, if any
        float angle;
    };
    // Yaw alone must equal the y rotation, pitch alone the x rotation and roll alone the z
    // rotation. A null fn leaves the expected matrix at the identity.
    const Case cases[] = {
        {"none", 0, 0, 0, nullptr, 0},
        {"yaw", 0.3f, 0, 0, MxMatrixRotationY, 0.3f},
        {"pitch", 0, 0.4f, 0, MxMatrixRotationX, 0.4f},
        {"roll", 0, 0, -0.5f, MxMatrixRotationZ, -0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MXMATRIX expected = Identity(), out;
        if (c.fn != nullptr) c.fn(&expected, c.angle);
        EXPECT_EQ(MxMatrixRotationYawPitchRoll(&out, c.yaw, c.pitch, c.roll), &out);
        EXPECT_TRUE(Near(out, expected, 3e-7f)) << out;
    }

    // Roll about z first, then pitch about x, then yaw about y.
    mxtest::Random random(5);
    for (int trial = 0; trial < 50; ++trial) {
        const float yaw = random.Uniform(-3.0f, 3.0f);
        const float pitch = random.Uniform(-3.0f, 3.0f);
        const float roll = random.Uniform(-3.0f, 3.0f);
        MXMATRIX rz, rx, ry, out;
        MxMatrixRotationZ(&rz, roll);
        MxMatrixRotationX(&rx, pitch);
        MxMatrixRotationY(&ry, yaw);
        MxMatrixRotationYawPitchRoll(&out, yaw, pitch, roll);
        // Chain({rz, rx, ry}) is rz * rx * ry, so a row vector is rolled first and yawed last.
        // Three products in float need the looser 1e-6.
        EXPECT_TRUE(Near(out, Chain({rz, rx, ry}), 1e-6f)) << out;
    }
}

// ---- View and projection ----

TEST(MatrixLookAtLH, IdentityViews) {
    struct Case {
        const char* name;
        MXVECTOR3 up;
    };
    // An eye at the origin looking along +z must give exactly the identity. This holds even when
    // up is long or tilted towards z, so only up's direction within the plane at right angles to
    // the view counts.
    const Case cases[] = {
        {"unit up", {0, 1, 0}},
        {"long up", {0, 7, 0}},
        {"up not perpendicular", {0, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MXVECTOR3 eye{0, 0, 0}, at{0, 0, 1};
        MXMATRIX out;
        EXPECT_EQ(MxMatrixLookAtLH(&out, &eye, &at, &c.up), &out);
        EXPECT_TRUE(Near(out, Identity(), 0.0f)) << out;
    }
}

// When eye equals at, the view direction is zero. All three axes come out zero, and the fourth row
// stays 0 because it is built from dot products with those zero axes.
TEST(MatrixLookAtLH, DegenerateInputGivesZeroAxes) {
    {
        SCOPED_TRACE("eye equal to at");
        const MXVECTOR3 eye{1, 2, 3}, up{0, 1, 0};
        MXMATRIX out;
        MxMatrixLookAtLH(&out, &eye, &eye, &up);
        EXPECT_TRUE(Near(out, Diag(0, 0, 0, 1), 0.0f)) << out;
    }
    {
        SCOPED_TRACE("up along the view direction");
        // When up is parallel to the view direction, the sideways axis is zero and so is the up
        // axis derived from it. Only the z axis survives, which gives Diag(0, 0, 1, 1) with the
        // eye at the origin.
        const MXVECTOR3 eye{0, 0, 0}, at{0, 0, 2}, up{0, 0, 3};
        MXMATRIX out;
        MxMatrixLookAtLH(&out, &eye, &at, &up);
        EXPECT_TRUE(Near(out, Diag(0, 0, 1, 1), 0.0f)) << out;
    }
}

TEST(MatrixLookAtLH, MovesEyeToOriginAndLooksDownZ) {
    // Each trial checks three things: the view is a rotation plus translation, the eye lands on
    // the origin, and at lands on +z at its distance from the eye. The distance is taken in
    // double; 1e-4 allows for coordinates made by several float products.
    mxtest::Random random(9);
    for (int trial = 0; trial < 50; ++trial) {
        const MXVECTOR3 eye = random.Vec3(), at = random.Vec3();
        const MXVECTOR3 up{random.Uniform(-0.5f, 0.5f), 1.0f, random.Uniform(-0.5f, 0.5f)};
        MXMATRIX view;
        MxMatrixLookAtLH(&view, &eye, &at, &up);
        EXPECT_TRUE(IsRotation(view));
        EXPECT_TRUE(Near(Apply(view, eye), {0, 0, 0}, 1e-5f));
        const double dx = at.x - eye.x, dy = at.y - eye.y, dz = at.z - eye.z;
        const auto distance = static_cast<float>(std::sqrt(dx * dx + dy * dy + dz * dz));
        EXPECT_TRUE(Near(Apply(view, at), {0, 0, distance}, 1e-4f));
        // Up stays on the upper side of the view.
        const MXVECTOR3 above{eye.x + up.x, eye.y + up.y, eye.z + up.z};
        // The point one up-vector above the eye must not fall below the view's x axis.
        EXPECT_GE(Apply(view, above).y, 0.0f);
    }
}

TEST(MatrixOrthoLH, ValuesAndDepthRange) {
    MXMATRIX out = Identity();
    // With width 8, height 6, near 0.5 and far 100, the expected entries are 2/8, 2/6, 1/99.5 and
    // -0.5/99.5. They are rounded once from double, so one ulp is allowed for the float
    // computation.
    EXPECT_EQ(MxMatrixOrthoLH(&out, 8.0f, 6.0f, 0.5f, 100.0f), &out);
    MXMATRIX expected{};
    expected._11 = 0.25f;
    expected._22 = static_cast<float>(1.0 / 3.0);
    expected._33 = static_cast<float>(1.0 / 99.5);
    expected._43 = static_cast<float>(-0.5 / 99.5);
    expected._44 = 1.0f;
    EXPECT_TRUE(mxtest::WithinUlps(out, expected, 1)) << out;

    // The corners of the volume map onto the unit box.
    EXPECT_TRUE(Near(Apply(out, {4, 3, 0.5f}), {1, 1, 0}, 1e-6f));
    EXPECT_TRUE(Near(Apply(out, {-4, -3, 100}), {-1, -1, 1}, 1e-6f));
}

TEST(MatrixOrthoLH, UnguardedDivisions) {
    MXMATRIX out;
    // A zero width gives 2/0 = inf in _11. Equal near and far planes give 1/0 = inf and -1/0 =
    // -inf in the depth terms. 2/6 and 1/3 are the same real number, so both round to the same
    // float.
    MxMatrixOrthoLH(&out, 0.0f, 6.0f, 1.0f, 1.0f);
    EXPECT_EQ(out._11, mxtest::kInf);
    EXPECT_EQ(out._22, 1.0f / 3.0f);
    EXPECT_EQ(out._33, mxtest::kInf);
    EXPECT_EQ(out._43, -mxtest::kInf);
}

// ---- Reflection and shadow ----

TEST(MatrixReflect, KnownPlanes) {
    struct Case {
        const char* name;
        MXPLANE plane;
        MXVECTOR3 point, image;
    };
    // Planes are (a, b, c, d) with ax + by + cz + d = 0, and scaling a plane must not change the
    // result. For x + y + z = 3, the origin lies √3 from the plane along (1, 1, 1)/√3, and twice
    // that distance is (2, 2, 2).
    const Case cases[] = {
        {"y = 1, not normalised", {0, 2, 0, -2}, {0, 3, 0}, {0, -1, 0}},
        {"x = -1", {1, 0, 0, 1}, {2, 5, 7}, {-4, 5, 7}},
        {"x + y + z = 3", {2, 2, 2, -6}, {0, 0, 0}, {2, 2, 2}},
        {"point on the plane", {2, 2, 2, -6}, {1, 1, 1}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const MXPLANE plane = c.plane;
        MXMATRIX out;
        EXPECT_EQ(MxMatrixReflect(&out, &plane), &out);
        EXPECT_TRUE(Near(Apply(out, c.point), c.image, 2e-6f)) << out;
        EXPECT_TRUE(BitEqual(plane, c.plane)) << "the caller's plane is not changed";
    }

    // These entries are exact because (0, 2, 0, -2) scales exactly to (0, 1, 0, -1), giving y' =
    // -y + 2. Without that scaling, _22 would be 1 - 2*4 = -7.
    MXMATRIX out;
    const MXPLANE y1{0, 2, 0, -2};
    MxMatrixReflect(&out, &y1);
    EXPECT_EQ(out._22, -1.0f);
    EXPECT_EQ(out._42, 2.0f);
}

TEST(MatrixReflect, ZeroNormalGivesIdentity) {
    // The offset 5 has no effect: with a zero normal, the result must be the identity.
    const MXPLANE plane{0, 0, 0, 5};
    MXMATRIX out;
    MxMatrixReflect(&out, &plane);
    EXPECT_TRUE(Near(out, Identity(), 0.0f)) << out;
}

TEST(MatrixReflect, TwiceIsIdentity) {
    mxtest::Random random(13);
    for (int trial = 0; trial < 50; ++trial) {
        const MXVECTOR4 v = random.Vec4(-5.0f, 5.0f);
        const MXPLANE plane{v.x, v.y, v.z, v.w};
        MXMATRIX m;
        MxMatrixReflect(&m, &plane);
        // A reflection reverses orientation, so its determinant must be negative, and applying it
        // twice must return every point.
        EXPECT_LT(MxMatrixfDeterminant(&m), 0.0f);
        EXPECT_TRUE(Near(Chain({m, m}), Identity(), 1e-5f));
    }
}

TEST(MatrixShadow, PointLightFlattensOntoPlane) {
    const MXVECTOR4 light{0, 10, 0, 1};
    mxtest::Random random(17);
    // The plane y = 0 is given both as it is and scaled by 4, and both must give the same
    // projected points.
    for (const MXPLANE plane : {MXPLANE{0, 1, 0, 0}, MXPLANE{0, 4, 0, 0}}) {
        MXMATRIX m;
        EXPECT_EQ(MxMatrixShadow(&m, &light, &plane), &m);
        for (int trial = 0; trial < 20; ++trial) {
            const MXVECTOR3 p = random.Vec3(-5.0f, 5.0f);
            const MXVECTOR3 s = Apply(m, p);
            EXPECT_NEAR(s.y, 0.0f, 1e-5f);
            // The shadow lies on the ray from the light through the point.
            const float k = (10.0f - 0.0f) / (10.0f - p.y);
            EXPECT_TRUE(Near(s, {k * p.x, 0.0f, k * p.z}, 1e-4f)) << p;
        }
    }
}

TEST(MatrixShadow, DirectionalLightProjectsAlongDirection) {
    // w = 0: a direction; the plane y = 2 is given unnormalised.
    const MXVECTOR4 light{1, -1, 0.5f, 0};
    const MXPLANE plane{0, 3, 0, -6};
    MXMATRIX m;
    MxMatrixShadow(&m, &light, &plane);
    mxtest::Random random(19);
    for (int trial = 0; trial < 20; ++trial) {
        const MXVECTOR3 p = random.Vec3(-5.0f, 5.0f);
        const MXVECTOR3 s = Apply(m, p);
        // p + t*(x, y, z) with y = 2: t = p.y - 2.
        const float t = p.y - 2.0f;
        EXPECT_TRUE(Near(s, {p.x + t, 2.0f, p.z + 0.5f * t}, 1e-5f)) << p;
    }
}

TEST(MatrixShadow, ZeroNormalGivesZeroMatrix) {
    const MXVECTOR4 light{0, 10, 0, 1};
    const MXPLANE plane{0, 0, 0, 1};
    // The output starts as the identity, so the test shows that every element is overwritten with
    // zero. Only the matrix is compared, since Apply would divide 0 by 0.
    MXMATRIX out = Identity();
    MxMatrixShadow(&out, &light, &plane);
    EXPECT_TRUE(Near(out, MXMATRIX{}, 0.0f)) << out;
}

// ---- Composite transforms ----

TEST(MatrixTransformation, EdgeCases) {
    const MXVECTOR3 centre{1, 2, 3}, scaling{2, 3, 4};
    // All six inputs null must give the identity and overwrite every element of the filled output.
    // The arguments are scaling centre, scaling rotation, scaling, rotation centre, rotation and
    // translation, in that order.
    MXMATRIX out = Diag(5, 5, 5, 5);
    EXPECT_EQ(MxMatrixTransformation(&out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr),
              &out);
    EXPECT_TRUE(BitEqual(out, Identity())) << out;

    // Without a scaling rotation the scaling is about the origin, whatever
    // the scaling centre.
    MxMatrixTransformation(&out, &centre, nullptr, &scaling, nullptr, nullptr, nullptr);
    EXPECT_TRUE(BitEqual(out, Diag(2, 3, 4, 1))) << out;

    // Without a rotation the rotation centre plays no part.
    MxMatrixTransformation(&out, nullptr, nullptr, nullptr, &centre, nullptr, nullptr);
    EXPECT_TRUE(BitEqual(out, Identity())) << out;
}

// Every combination of given and null arguments against the product of
// explicit translation, scaling and rotation matrices.
TEST(MatrixTransformation, MatchesExplicitProduct) {
    mxtest::Random random(23);
    // Bit k of mask says whether argument k is given, in the order scaling centre, scaling
    // rotation, scaling, rotation centre, rotation, translation. The 64 masks cover every
    // combination. Values are drawn anew in each pass, and the y scaling is negative, so mirrored
    // scaling is covered too.
    for (unsigned mask = 0; mask < 64; ++mask) {
        SCOPED_TRACE(::testing::Message() << "arguments given: " << mask);
        const MXVECTOR3 sc = random.Vec3(), rc = random.Vec3(), t = random.Vec3();
        const MXVECTOR3 s{random.Uniform(0.5f, 2.0f), random.Uniform(-2.0f, -0.5f),
                          random.Uniform(0.5f, 2.0f)};
        const MXQUATERNION sr = random.UnitQuaternion(), r = random.UnitQuaternion();
        auto given = [mask](unsigned bit) { return (mask & (1u << bit)) != 0; };

        MXMATRIX expected = Identity();
        // With a scaling rotation, scaling happens in the rotated frame about the scaling centre:
        // T(-sc) * Rs⁻¹ * S * Rs * T(sc). Without scaling, the scaling rotation and its centre
        // contribute nothing.
        if (given(2)) {
            MXMATRIX scale;
            MxMatrixScaling(&scale, s.x, s.y, s.z);
            if (given(1)) {
                const MXMATRIX rs = Rotation(sr);
                MXMATRIX rsInverse;
                // The ASSERT ends the test if the inverse returns null, so no product is built
                // from an unset matrix.
                ASSERT_NE(MxMatrixInverse(&rsInverse, nullptr, &rs), nullptr);
                const MXMATRIX toOrigin = given(0) ? Translation(sc, -1.0f) : Identity();
                const MXMATRIX fromOrigin = given(0) ? Translation(sc) : Identity();
                expected = Chain({toOrigin, rsInverse, scale, rs, fromOrigin});
            } else {
                expected = scale;
            }
        }
        if (given(4)) {
            const MXMATRIX toOrigin = given(3) ? Translation(rc, -1.0f) : Identity();
            const MXMATRIX fromOrigin = given(3) ? Translation(rc) : Identity();
            // The rotation about rc comes after the scaling, and the translation comes last.
            expected = Chain({expected, toOrigin, Rotation(r), fromOrigin});
        }
        if (given(5)) expected = Chain({expected, Translation(t)});

        MXMATRIX out;
        EXPECT_EQ(MxMatrixTransformation(&out, given(0) ? &sc : nullptr, given(1) ? &sr : nullptr,
                                         given(2) ? &s : nullptr, given(3) ? &rc : nullptr,
                                         given(4) ? &r : nullptr, given(5) ? &t : nullptr),
                  &out);
        EXPECT_TRUE(Near(out, expected, 1e-5f, 1e-5f)) << out << "\nexpected " << expected;
    }
}

TEST(MatrixAffineTransformation, MatchesExplicitProduct) {
    MXMATRIX out = Identity();
    // With every pointer null, only the uniform scale is left on the diagonal.
    EXPECT_EQ(MxMatrixAffineTransformation(&out, 1.7f, nullptr, nullptr, nullptr), &out);
    EXPECT_TRUE(BitEqual(out, Diag(1.7f, 1.7f, 1.7f, 1.0f))) << out;

    mxtest::Random random(29);
    // Bit 0 gives the rotation centre, bit 1 the rotation and bit 2 the translation. The expected
    // matrix scales uniformly about the origin, then rotates about the centre if a rotation is
    // given, then translates. A centre without a rotation has no effect.
    for (unsigned mask = 0; mask < 8; ++mask) {
        SCOPED_TRACE(::testing::Message() << "arguments given: " << mask);
        const float s = random.Uniform(0.5f, 2.0f);
        const MXVECTOR3 rc = random.Vec3(), t = random.Vec3();
        const MXQUATERNION r = random.UnitQuaternion();
        auto given = [mask](unsigned bit) { return (mask & (1u << bit)) != 0; };

        MXMATRIX expected;
        MxMatrixScaling(&expected, s, s, s);
        if (given(1)) {
            const MXMATRIX toOrigin = given(0) ? Translation(rc, -1.0f) : Identity();
            const MXMATRIX fromOrigin = given(0) ? Translation(rc) : Identity();
            expected = Chain({expected, toOrigin, Rotation(r), fromOrigin});
        }
        if (given(2)) expected = Chain({expected, Translation(t)});

        MxMatrixAffineTransformation(&out, s, given(0) ? &rc : nullptr, given(1) ? &r : nullptr,
                                     given(2) ? &t : nullptr);
        EXPECT_TRUE(Near(out, expected, 1e-5f, 1e-5f)) << out << "\nexpected " << expected;
    }
}

}  // namespace
