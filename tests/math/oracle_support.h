// Double-precision oracles for the Mx routines, shared by the oracle tests
// (oracle_test.cpp) and the accuracy report (bench/mx_accuracy.cpp):
// conversions, the error scales the bounds are built from, the seeded inputs,
// and the oracles whose bounds take more than a line, each saying where its
// bound comes from.
//
// Conventions: Eigen and GLM transform column vectors, we transform row
// vectors. A matrix M of ours (p' = p*M) is therefore the transpose of the
// column-vector matrix C that does the same (p' = C*p), and "A then B", our
// A*B, is their B*A. GLM stores C column by column, so glm::dmat4 g[i][j]
// (column i, row j) is our M[i][j]. Eigen builds quaternions as (w, x, y, z),
// ours are (x, y, z, w).
#pragma once

#include <Eigen/Dense>
#include <Eigen/Geometry>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <glm/ext/matrix_clip_space.hpp>
#include <glm/ext/matrix_projection.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "mx/mx.h"
#include "seeded_inputs.h"

namespace mxoracle {

using mxtest::Elements;

// One ulp of 1.0f; the unit roundoff is kEps/2.
constexpr double kEps = 0x1p-23;

// The elements of an Mx value in double, in memory order.
template <typename T>
using Doubles = std::array<double, sizeof(T) / sizeof(float)>;

// An oracle's value and, per element, how far the routine may be from it.
template <typename T>
struct Expected {
    Doubles<T> value, bound;
};

// ---- Conversions ----

// Our matrix as a double matrix with the same (row, column) indexing: the
// row-vector form. Its transpose is the column-vector form Eigen works in.
inline Eigen::Matrix4d RowForm(const MXMATRIX& m) {
    const auto e = Elements(m);
    Eigen::Matrix4d r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) r(i, j) = e[static_cast<std::size_t>(4 * i + j)];
    return r;
}

inline Doubles<MXMATRIX> Flat(const Eigen::Matrix4d& rowForm) {
    Doubles<MXMATRIX> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[static_cast<std::size_t>(4 * i + j)] = rowForm(i, j);
    return out;
}

// Our matrix for the column-vector rotation r: its transpose, bordered.
inline Eigen::Matrix4d RowFormOfRotation(const Eigen::Matrix3d& r) {
    Eigen::Matrix4d m = Eigen::Matrix4d::Identity();
    m.topLeftCorner<3, 3>() = r.transpose();
    return m;
}

inline MXMATRIX ToFloat(const Eigen::Matrix4d& rowForm) {
    std::array<float, 16> e{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e[static_cast<std::size_t>(4 * i + j)] = static_cast<float>(rowForm(i, j));
    return mxtest::FromRows(e);
}

inline glm::dmat4 ToGlm(const MXMATRIX& m) {
    const auto e = Elements(m);
    glm::dmat4 g;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) g[i][j] = e[static_cast<std::size_t>(4 * i + j)];
    return g;
}

inline Doubles<MXMATRIX> Flat(const glm::dmat4& g) {
    Doubles<MXMATRIX> out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) out[static_cast<std::size_t>(4 * i + j)] = g[i][j];
    return out;
}

inline glm::dmat4 Abs(const glm::dmat4& g) {
    glm::dmat4 a;
    for (int i = 0; i < 4; ++i) a[i] = glm::abs(g[i]);
    return a;
}

inline MXMATRIX ToFloat(const glm::dmat4& g) {
    std::array<float, 16> e{};
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e[static_cast<std::size_t>(4 * i + j)] = static_cast<float>(g[i][j]);
    return mxtest::FromRows(e);
}

inline Eigen::Quaterniond ToEigen(const MXQUATERNION& q) {
    return Eigen::Quaterniond(q.w, q.x, q.y, q.z);
}

inline Doubles<MXQUATERNION> Flat(const Eigen::Quaterniond& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

inline MXQUATERNION ToFloat(const Eigen::Quaterniond& q) {
    return {static_cast<float>(q.x()), static_cast<float>(q.y()), static_cast<float>(q.z()),
            static_cast<float>(q.w())};
}

inline glm::dvec3 ToGlm(const MXVECTOR3& v) {
    return {v.x, v.y, v.z};
}

inline Eigen::Vector3d ToEigen(const MXVECTOR3& v) {
    return {v.x, v.y, v.z};
}

inline Doubles<MXVECTOR3> Flat(const glm::dvec3& v) {
    return {v.x, v.y, v.z};
}

inline MXVECTOR3 ToFloat(const glm::dvec3& v) {
    return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

inline double Norm(const MXVECTOR3& v) {
    return ToEigen(v).norm();
}

// ---- Error scales ----

inline Eigen::MatrixXd Minor(const Eigen::MatrixXd& a, Eigen::Index row, Eigen::Index col) {
    const Eigen::Index n = a.rows() - 1;
    Eigen::MatrixXd m(n, n);
    for (Eigen::Index i = 0; i < n; ++i)
        for (Eigen::Index j = 0; j < n; ++j) m(i, j) = a(i < row ? i : i + 1, j < col ? j : j + 1);
    return m;
}

// Permanent of |a|: the sum of the magnitudes of the n! terms of det(a). Every
// cofactor expansion rounds relative to partial sums of these terms, so its
// error is a small multiple of eps times this value.
inline double AbsPermanent(const Eigen::MatrixXd& a) {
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
inline double DeterminantBound(const Eigen::Matrix4d& m) {
    return 6.0 * kEps * AbsPermanent(m);
}

// Inverse by the adjugate: X[i][j] = A[i][j]/det. A[i][j], a 3x3 cofactor
// rounded to float, is within 3 eps of its permanent; det, from rounded
// cofactors, within 5 eps of the 4x4 permanent (4 and 6 with headroom);
// 1/det and the scaling add 1 eps relative. The ratios permanent/|det| are
// the condition of this formula: the bound grows as the matrix nears
// singularity.
inline Eigen::Matrix4d InverseBound(const Eigen::Matrix4d& m) {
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

// ---- Inputs and oracles ----

// Well conditioned, affine, with a translation ten times the linear part.
inline MXMATRIX AffineMatrix(mxtest::Random& r) {
    MXMATRIX m = r.WellConditionedMatrix();
    m._14 = m._24 = m._34 = 0.0f;
    m._44 = 1.0f;
    m._41 *= 10.0f;
    m._42 *= 10.0f;
    m._43 *= 10.0f;
    return m;
}

// An axis at least 0.5 long, so normalising it amplifies nothing.
inline MXVECTOR3 RotationAxis(mxtest::Random& rng) {
    MXVECTOR3 axis;
    do axis = rng.Vec3();
    while (Norm(axis) < 0.5);
    return axis;
}

inline MXQUATERNION AnyQuaternion(mxtest::Random& r) {
    const MXVECTOR4 v = r.Vec4();
    return {v.x, v.y, v.z, v.w};
}

// On column vectors the rightmost factor acts first: roll about z, then
// pitch about x, then yaw about y.
inline Eigen::Quaterniond YawPitchRoll(double yaw, double pitch, double roll) {
    return Eigen::Quaterniond(Eigen::AngleAxisd(yaw, Eigen::Vector3d::UnitY())) *
           Eigen::Quaterniond(Eigen::AngleAxisd(pitch, Eigen::Vector3d::UnitX())) *
           Eigen::Quaterniond(Eigen::AngleAxisd(roll, Eigen::Vector3d::UnitZ()));
}

// q turned by a small random rotation, flipped to -q at random.
inline MXQUATERNION NearbyRotation(mxtest::Random& rng, const MXQUATERNION& q, float maxAngle) {
    MXVECTOR3 axis;
    do axis = rng.Vec3(-1.0f, 1.0f);
    while (Norm(axis) < 0.1);
    const Eigen::AngleAxisd turn(rng.Uniform(0.0f, maxAngle), ToEigen(axis).normalized());
    Eigen::Quaterniond p = ToEigen(q) * Eigen::Quaterniond(turn);
    p.normalize();
    if (rng.Uniform(0.0f, 1.0f) < 0.5f) p.coeffs() = -p.coeffs();
    return ToFloat(p);
}

struct LookAtInput {
    MXVECTOR3 eye, at, up;
};

// at at least 1 away from eye; up neither unit nor perpendicular, but at
// least 30 degrees away from the view direction, so the cross product loses
// at most a factor 2.
inline LookAtInput MakeLookAtInput(mxtest::Random& rng) {
    LookAtInput in;
    in.eye = rng.Vec3();
    const MXVECTOR3& eye = in.eye;
    do in.at = rng.Vec3();
    while (Norm({in.at.x - eye.x, in.at.y - eye.y, in.at.z - eye.z}) < 1.0);
    const Eigen::Vector3d forward = (ToEigen(in.at) - ToEigen(eye)).normalized();
    do in.up = rng.Vec3(-3.0f, 3.0f);
    while (Norm(in.up) < 0.3 || ToEigen(in.up).cross(forward).norm() < 0.5 * Norm(in.up));
    return in;
}

inline Expected<MXMATRIX> ExpectedLookAt(const LookAtInput& in) {
    Expected<MXMATRIX> e;
    e.value = Flat(glm::lookAtLH(ToGlm(in.eye), ToGlm(in.at), ToGlm(in.up)));
    // Axes: the difference and its normalisation (~3 eps relative), the
    // cross product with up (amplified at most 2x by the angle), its
    // normalisation, and a second cross product: about 16 eps for entries
    // below 1. The fourth row, -dot(axis, eye), carries that relative to
    // |eye|, plus the dot's own rounding.
    e.bound.fill(16.0 * kEps);
    const double eyeSum = std::fabs(in.eye.x) + std::fabs(in.eye.y) + std::fabs(in.eye.z);
    for (std::size_t j = 12; j < 15; ++j) e.bound[j] = 16.0 * kEps * (1.0 + eyeSum);
    return e;
}

struct OrthoInput {
    float w, h, zn, zf;
};

inline OrthoInput MakeOrthoInput(mxtest::Random& rng) {
    const float w = rng.Uniform(0.01f, 2000.0f);
    const float h = rng.Uniform(0.01f, 2000.0f);
    const float zn = rng.Uniform(-10.0f, 100.0f);
    const float sign = rng.Uniform(0.0f, 1.0f) < 0.5f ? 1.0f : -1.0f;
    const float zf = zn + sign * rng.Uniform(0.1f, 5000.0f);
    return {w, h, zn, zf};
}

inline Expected<MXMATRIX> ExpectedOrtho(const OrthoInput& in) {
    const double hw = 0.5 * in.w;
    const double hh = 0.5 * in.h;
    Expected<MXMATRIX> e;
    e.value = Flat(glm::orthoLH_ZO(-hw, hw, -hh, hh, double{in.zn}, double{in.zf}));
    // 2/w, 2/h: one rounding; 1/(zf - zn): two; -zn*q: three, of half an eps
    // each, relative to the entry.
    for (std::size_t j = 0; j < e.bound.size(); ++j)
        e.bound[j] = 2.0 * kEps * std::fabs(e.value[j]);
    return e;
}

// A random matrix whose w column keeps w' in [0.4, 2.6] for points in
// [-10, 10]^3; affine (w' = 1, no division) when requested.
inline MXMATRIX TransformMatrix(mxtest::Random& rng, bool affine) {
    MXMATRIX m = rng.AnyMatrix(-3.0f, 3.0f);
    m._14 = affine ? 0.0f : rng.Uniform(-0.02f, 0.02f);
    m._24 = affine ? 0.0f : rng.Uniform(-0.02f, 0.02f);
    m._34 = affine ? 0.0f : rng.Uniform(-0.02f, 0.02f);
    m._44 = affine ? 1.0f : rng.Uniform(1.0f, 2.0f);
    return m;
}

inline Expected<MXVECTOR3> ExpectedTransformCoord(const MXMATRIX& m, const MXVECTOR3& v) {
    const glm::dmat4 g = ToGlm(m);
    const glm::dvec4 p = g * glm::dvec4(ToGlm(v), 1.0);
    const glm::dvec4 scale = Abs(g) * glm::abs(glm::dvec4(ToGlm(v), 1.0));
    const glm::dvec3 expected = glm::dvec3(p) / p.w;
    // Numerator and w are sums of four products (kDot4 of their term
    // magnitudes); the quotient adds both relative errors over |w|, then the
    // reciprocal and product (or the skipped division when w is within 2^-23
    // of 1): 2 eps of the result.
    Expected<MXVECTOR3> e{Flat(expected), {}};
    for (int j = 0; j < 3; ++j)
        e.bound[static_cast<std::size_t>(j)] =
            (kDot4 * scale[j] + std::fabs(expected[j]) * kDot4 * scale.w) / std::fabs(p.w) +
            2.0 * kEps * std::fabs(expected[j]);
    return e;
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
inline Scene MakeScene(mxtest::Random& rng, int c) {
    Scene s{};
    s.hasWorld = (c & 1) != 0;
    s.hasView = (c & 2) != 0;
    s.hasProjection = (c & 4) != 0;
    s.hasViewport = (c & 8) != 0;

    // One draw per statement: the order in which a call's arguments are
    // evaluated is unspecified, and the inputs would depend on the compiler.
    const MXQUATERNION q = rng.UnitQuaternion();
    const MXVECTOR3 offset = rng.Vec3(-5.0f, 5.0f);
    const MXVECTOR3 scale = rng.Vec3(0.5f, 2.0f);
    const glm::dmat4 world = glm::translate(glm::dmat4(1.0), ToGlm(offset)) *
                             glm::mat4_cast(glm::dquat(q.w, q.x, q.y, q.z)) *
                             glm::scale(glm::dmat4(1.0), ToGlm(scale));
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
        const double fovy = rng.Uniform(0.5f, 1.5f);
        const double aspect = rng.Uniform(1.0f, 2.0f);
        s.projection = ToFloat(glm::perspectiveLH_ZO(fovy, aspect, zn, zf));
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
inline glm::dvec3 GlmWindowToOurs(const Scene& s, glm::dvec3 g) {
    if (!s.hasViewport) return g;
    g.y = 2.0 * s.viewport.Y + double(s.viewport.Height) - g.y;
    g.z = double{s.viewport.MinZ} + g.z * s.DepthRange();
    return g;
}

inline glm::dvec3 OursToGlmWindow(const Scene& s, glm::dvec3 v) {
    if (!s.hasViewport) return v;
    v.y = 2.0 * s.viewport.Y + double(s.viewport.Height) - v.y;
    v.z = (v.z - double{s.viewport.MinZ}) / s.DepthRange();
    return v;
}

// A point inside the view volume: a random normalised-device point taken back
// to object space.
inline MXVECTOR3 ProjectInput(mxtest::Random& rng, const Scene& s) {
    const glm::dmat4 clipFromObject = s.Proj() * s.Model();
    const double x = rng.Uniform(-1.0f, 1.0f);
    const double y = rng.Uniform(-1.0f, 1.0f);
    const double z = rng.Uniform(0.05f, 0.95f);
    const glm::dvec4 target(x, y, z, 1.0);
    const glm::dvec4 h = glm::inverse(clipFromObject) * target;
    return ToFloat(glm::dvec3(h) / h.w);
}

inline Expected<MXVECTOR3> ExpectedProject(const Scene& s, const MXVECTOR3& v) {
    const glm::dvec3 expected =
        GlmWindowToOurs(s, glm::projectZO(ToGlm(v), s.Model(), s.Proj(), s.GlmViewport()));

    // Error of the homogeneous point: the two products forming the combined
    // matrix and the transform, kDot4 each relative to the product of the
    // magnitudes, 3*kDot4. The divide adds the relative error of w, then the
    // viewport map scales x, y and z and rounds a few times more.
    const Eigen::RowVector4d p(v.x, v.y, v.z, 1.0);
    const Eigen::RowVector4d hc = p * s.Combined();
    const Eigen::RowVector4d err = 3.0 * kDot4 * (p.cwiseAbs() * s.CombinedScale());
    const std::array<double, 3> mapScale = {s.hasViewport ? 0.5 * s.viewport.Width : 1.0,
                                            s.hasViewport ? 0.5 * s.viewport.Height : 1.0,
                                            s.hasViewport ? s.DepthRange() : 1.0};
    Expected<MXVECTOR3> e{Flat(expected), {}};
    for (int j = 0; j < 3; ++j) {
        const double ndc = hc(j) / hc(3);
        const double ndcErr =
            (err(j) + std::fabs(ndc) * err(3)) / std::fabs(hc(3)) + 2.0 * kEps * std::fabs(ndc);
        e.bound[static_cast<std::size_t>(j)] =
            ndcErr * mapScale[static_cast<std::size_t>(j)] +
            2.0 * kEps * (std::fabs(expected[j]) + (s.hasViewport ? 1.0 : 0.0));
    }
    return e;
}

// A point of the viewport (or of the normalised-device cube without one),
// away from the near and far planes.
inline MXVECTOR3 UnprojectInput(mxtest::Random& rng, const Scene& s) {
    if (s.hasViewport) {
        const MXVIEWPORT& vp = s.viewport;
        return {static_cast<float>(vp.X) + rng.Uniform(0.0f, 1.0f) * static_cast<float>(vp.Width),
                static_cast<float>(vp.Y) + rng.Uniform(0.0f, 1.0f) * static_cast<float>(vp.Height),
                vp.MinZ + rng.Uniform(0.05f, 0.95f) * (vp.MaxZ - vp.MinZ)};
    }
    return {rng.Uniform(-1.0f, 1.0f), rng.Uniform(-1.0f, 1.0f), rng.Uniform(0.05f, 0.95f)};
}

inline Expected<MXVECTOR3> ExpectedUnproject(const Scene& s, const MXVECTOR3& v) {
    const glm::dvec3 expected =
        glm::unProjectZO(OursToGlmWindow(s, ToGlm(v)), s.Model(), s.Proj(), s.GlmViewport());

    // The normalised-device point n (a few roundings relative to |n| + 1
    // when a viewport is mapped back) times the inverse X of the combined
    // matrix C. X carries the adjugate's own error (InverseBound) and, to
    // first order, |X|*dC*|X| from C's rounding dC = 2*kDot4*scale; the
    // transform adds kDot4, the divide by w its relative error.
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
    Expected<MXVECTOR3> e{Flat(expected), {}};
    for (int j = 0; j < 3; ++j)
        e.bound[static_cast<std::size_t>(j)] =
            (hErr(j) + std::fabs(expected[j]) * hErr(3)) / std::fabs(h(3)) +
            2.0 * kEps * std::fabs(expected[j]);
    return e;
}

// ---- Logarithm, exponential and axis-angle of a quaternion; plane builders ----

// Unit quaternions (n sin θ, cos θ) with w >= -0.9: towards w = -1 the sine
// that the logarithm divides by vanishes and its result grows without bound.
inline MXQUATERNION LnInput(mxtest::Random& r) {
    for (;;) {
        const MXQUATERNION q = r.UnitQuaternion();
        if (q.w >= -0.9f) return q;
    }
}

// Ln of a unit quaternion is (n θ, 0): the vector part times θ / sin θ, with
// θ = arccos w. The routine rounds θ (its arc cosine good to an ulp, eps
// relative) and then its sine, which θ's error reaches magnified by |θ cot θ|
// (up to 5.6 for w >= -0.9); with the sine's own ulp, the division and the
// product, each element is within (4 + |θ cot θ|) eps of its own magnitude.
// Where the routine copies the vector part instead (w = 1, or a sine within
// 2^-23 of zero), θ / sin θ differs from 1 by θ²/6, below 2^-46.
inline Expected<MXQUATERNION> ExpectedLn(const MXQUATERNION& q) {
    const double theta = std::acos(static_cast<double>(q.w));
    const double scale = theta > 0.0 ? theta / std::sin(theta) : 1.0;
    const double spread = theta > 0.0 ? std::fabs(theta / std::tan(theta)) : 1.0;
    const auto v = Elements(q);
    Expected<MXQUATERNION> e;
    for (std::size_t i = 0; i < 3; ++i) {
        e.value[i] = scale * v[i];
        e.bound[i] = (4.0 + spread) * kEps * std::fabs(e.value[i]);
    }
    e.value[3] = 0.0;
    e.bound[3] = 0.0;
    return e;
}

// Vector parts in [-2, 2]^3, angles θ = |v| up to 3.5, beyond π; w, which the
// exponential does not read, arbitrary. Where sin θ comes within 2^-23 of
// zero the routine copies the vector part instead of scaling it by
// sin θ / θ: those inputs (θ within 1e-5 of π) are drawn again.
inline MXQUATERNION ExpInput(mxtest::Random& r) {
    for (;;) {
        const MXQUATERNION q{r.Uniform(-2.0f, 2.0f), r.Uniform(-2.0f, 2.0f),
                             r.Uniform(-2.0f, 2.0f), r.Uniform(-10.0f, 10.0f)};
        const double theta = std::sqrt(static_cast<double>(q.x) * q.x +
                                       static_cast<double>(q.y) * q.y +
                                       static_cast<double>(q.z) * q.z);
        if (std::fabs(std::sin(theta)) > 1e-5) return q;
    }
}

// Exp (v, w) = (v sin θ / θ, cos θ) with θ = |v|. The routine rounds θ (2 eps
// with its sum of squares and square root) before its sine and cosine: the
// cosine then moves by θ |sin θ| times that, the vector part by |v_i cos θ|
// times it. With the functions' own ulp, the division and the product: w
// within 2 eps (|cos θ| + θ |sin θ|), the vector part within
// 5 eps |out_i| + 2 eps |v_i cos θ|.
inline Expected<MXQUATERNION> ExpectedExp(const MXQUATERNION& q) {
    const auto v = Elements(q);
    const double theta =
        std::sqrt(static_cast<double>(v[0]) * v[0] + static_cast<double>(v[1]) * v[1] +
                  static_cast<double>(v[2]) * v[2]);
    const double scale = theta > 0.0 ? std::sin(theta) / theta : 1.0;
    const double c = std::cos(theta);
    Expected<MXQUATERNION> e;
    for (std::size_t i = 0; i < 3; ++i) {
        e.value[i] = scale * v[i];
        e.bound[i] = 5.0 * kEps * std::fabs(e.value[i]) + 2.0 * kEps * std::fabs(v[i] * c);
    }
    e.value[3] = c;
    e.bound[3] = 2.0 * kEps * (std::fabs(c) + theta * std::fabs(std::sin(theta)));
    return e;
}

// The axis and the angle of a quaternion, as one value: x, y, z of the axis,
// then the angle.
struct AxisAngleValue {
    MXVECTOR3 axis;
    float angle;
};

// Axis (x, y, z) / |q|, over all four components; angle 2 arccos w. The axis
// takes the rounded squared norm, its square root and the division: 3 eps of
// each element. The angle is the arc cosine's ulp, doubled exactly, and the
// rounding: 2 eps of the angle.
inline Expected<AxisAngleValue> ExpectedAxisAngle(const MXQUATERNION& q) {
    const Eigen::Vector4d v(q.x, q.y, q.z, q.w);
    const double n = v.norm();
    Expected<AxisAngleValue> e;
    for (std::size_t i = 0; i < 3; ++i) {
        e.value[i] = v[static_cast<Eigen::Index>(i)] / n;
        e.bound[i] = 3.0 * kEps * std::fabs(e.value[i]);
    }
    e.value[3] = 2.0 * std::acos(static_cast<double>(q.w));
    e.bound[3] = 2.0 * kEps * e.value[3];
    return e;
}

// The plane as a row four-vector times M: sums of four products, within kDot4
// of their terms.
inline Expected<MXPLANE> ExpectedPlaneTransform(const MXPLANE& p, const MXMATRIX& m) {
    const Eigen::RowVector4d row(p.a, p.b, p.c, p.d);
    const Eigen::RowVector4d value = row * RowForm(m);
    const Eigen::RowVector4d scale = row.cwiseAbs() * RowForm(m).cwiseAbs();
    Expected<MXPLANE> e;
    for (std::size_t j = 0; j < 4; ++j) {
        e.value[j] = value[static_cast<Eigen::Index>(j)];
        e.bound[j] = kDot4 * scale[static_cast<Eigen::Index>(j)];
    }
    return e;
}

// The normal as it is, and d = -dot(point, normal): a sum of three products,
// within kDot4 of its terms.
inline Expected<MXPLANE> ExpectedPlaneFromPointNormal(const MXVECTOR3& point,
                                                      const MXVECTOR3& normal) {
    const Eigen::Vector3d p = ToEigen(point), n = ToEigen(normal);
    Expected<MXPLANE> e;
    e.value = {n.x(), n.y(), n.z(), -p.dot(n)};
    e.bound = {0.0, 0.0, 0.0, kDot4 * p.cwiseAbs().dot(n.cwiseAbs())};
    return e;
}

}  // namespace mxoracle
