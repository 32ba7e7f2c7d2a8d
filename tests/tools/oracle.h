// Independent reference matrices in double precision, for checking what the program prints.
// Row vectors: a point is (x, y, z, 1) times the matrix; A*B applies A first.
#ifndef CORVIEL_HOST_TESTS_ORACLE_H
#define CORVIEL_HOST_TESTS_ORACLE_H

#include <array>
#include <cmath>

namespace hosttest {

using M4 = std::array<std::array<double, 4>, 4>;
using V3 = std::array<double, 3>;

inline M4 Identity() {
    M4 m{};
    for (int i = 0; i < 4; ++i) m[i][i] = 1.0;
    return m;
}

inline M4 Mul(const M4& a, const M4& b) {
    M4 r{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            for (int k = 0; k < 4; ++k) r[i][j] += a[i][k] * b[k][j];
        }
    }
    return r;
}

inline M4 Translation(double x, double y, double z) {
    M4 m = Identity();
    m[3][0] = x;
    m[3][1] = y;
    m[3][2] = z;
    return m;
}

inline M4 Scaling(double x, double y, double z) {
    M4 m = Identity();
    m[0][0] = x;
    m[1][1] = y;
    m[2][2] = z;
    return m;
}

// Left-handed rotations about the axes, as row-vector matrices.
inline M4 RotationX(double a) {
    M4 m = Identity();
    m[1][1] = std::cos(a);
    m[1][2] = std::sin(a);
    m[2][1] = -std::sin(a);
    m[2][2] = std::cos(a);
    return m;
}

inline M4 RotationY(double a) {
    M4 m = Identity();
    m[0][0] = std::cos(a);
    m[0][2] = -std::sin(a);
    m[2][0] = std::sin(a);
    m[2][2] = std::cos(a);
    return m;
}

inline M4 RotationZ(double a) {
    M4 m = Identity();
    m[0][0] = std::cos(a);
    m[0][1] = std::sin(a);
    m[1][0] = -std::sin(a);
    m[1][1] = std::cos(a);
    return m;
}

// Roll about z first, then pitch about x, then yaw about y.
inline M4 YawPitchRoll(double yaw, double pitch, double roll) {
    return Mul(Mul(RotationZ(roll), RotationX(pitch)), RotationY(yaw));
}

inline V3 Normalized(const V3& v) {
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    return {v[0] / l, v[1] / l, v[2] / l};
}

inline V3 Cross(const V3& a, const V3& b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

inline double Dot(const V3& a, const V3& b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

// The left-handed view from `eye` towards `at` with up (0, 1, 0).
inline M4 LookAt(const V3& eye, const V3& at) {
    const V3 z = Normalized({at[0] - eye[0], at[1] - eye[1], at[2] - eye[2]});
    const V3 x = Normalized(Cross({0, 1, 0}, z));
    const V3 y = Cross(z, x);
    M4 m = Identity();
    for (int i = 0; i < 3; ++i) {
        m[i][0] = x[i];
        m[i][1] = y[i];
        m[i][2] = z[i];
    }
    m[3][0] = -Dot(x, eye);
    m[3][1] = -Dot(y, eye);
    m[3][2] = -Dot(z, eye);
    return m;
}

// Left-handed orthographic projection of a w x h volume from zn to zf.
inline M4 Ortho(double w, double h, double zn, double zf) {
    M4 m{};
    m[0][0] = 2.0 / w;
    m[1][1] = 2.0 / h;
    m[2][2] = 1.0 / (zf - zn);
    m[3][2] = -zn / (zf - zn);
    m[3][3] = 1.0;
    return m;
}

// The flattening onto the plane (a, b, c, d) (unit normal) seen from the light (x, y, z, w).
inline M4 Shadow(const std::array<double, 4>& light, const std::array<double, 4>& plane) {
    const double k = plane[0] * light[0] + plane[1] * light[1] + plane[2] * light[2] +
                     plane[3] * light[3];
    M4 m{};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) m[i][j] = (i == j ? k : 0.0) - plane[i] * light[j];
    }
    return m;
}

}  // namespace hosttest

#endif
