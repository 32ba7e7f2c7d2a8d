// Builders of scaling, translation, rotation, composite, reflection, shadow,
// view and projection matrices.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "narrow_to_float.h"
#include "reference.h"

namespace {

// Element (row, column), zero-based. The sixteen fields are consecutive
// floats, so an element is written by index with memcpy at its byte offset.
static_assert(sizeof(MXMATRIX) == 16 * sizeof(float));

inline std::size_t Offset(int i, int j) {
    return static_cast<std::size_t>(i * 4 + j) * sizeof(float);
}

inline void Set(MXMATRIX* m, int i, int j, float v) {
    std::memcpy(reinterpret_cast<unsigned char*>(m) + Offset(i, j), &v, sizeof v);
}

inline double D(float f) {
    return static_cast<double>(f);
}

inline float F(double d) {
    return mx::NarrowToFloat(d);
}

void SetRow(MXMATRIX* m, int row, float a, float b, float c, float d) {
    Set(m, row, 0, a);
    Set(m, row, 1, b);
    Set(m, row, 2, c);
    Set(m, row, 3, d);
}

// Written element by element into the destination: a matrix built in a
// temporary and copied out would be read back in wide loads that the
// processor cannot forward from the narrow stores just made.
void SetDiagonal(MXMATRIX* m, float x, float y, float z) {
    SetRow(m, 0, x, 0.0f, 0.0f, 0.0f);
    SetRow(m, 1, 0.0f, y, 0.0f, 0.0f);
    SetRow(m, 2, 0.0f, 0.0f, z, 0.0f);
    SetRow(m, 3, 0.0f, 0.0f, 0.0f, 1.0f);
}

// Adds (v.x, v.y, v.z) times sign to the translation row.
void AddToTranslation(MXMATRIX* m, const MXVECTOR3& v, float sign) {
    m->_41 += sign * v.x;
    m->_42 += sign * v.y;
    m->_43 += sign * v.z;
}

// out = out * R(q), R(q) the rotation matrix of q; with a centre, the
// rotation is about that point instead of the origin.
void RotateAbout(MXMATRIX* out, const MXVECTOR3* centre, const MXQUATERNION* q) {
    MXMATRIX r;
    MxMatrixRotationQuaternion(&r, q);
    if (centre != nullptr) {
        AddToTranslation(out, *centre, -1.0f);
        MxMatrixMultiply(out, out, &r);
        AddToTranslation(out, *centre, 1.0f);
    } else {
        MxMatrixMultiply(out, out, &r);
    }
}

MXVECTOR3 Cross(const MXVECTOR3& a, const MXVECTOR3& b) {
    return {F(D(a.y) * D(b.z) - D(a.z) * D(b.y)), F(D(a.z) * D(b.x) - D(a.x) * D(b.z)),
            F(D(a.x) * D(b.y) - D(a.y) * D(b.x))};
}

double Dot(const MXVECTOR3& a, const MXVECTOR3& b) {
    return D(a.x) * D(b.x) + D(a.y) * D(b.y) + D(a.z) * D(b.z);
}

}  // namespace

namespace mx::ref {

MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE* plane) {
    // A zero normal normalises to the zero plane, which leaves the identity.
    MXPLANE p;
    MxPlaneNormalize(&p, plane);
    const double n[4] = {D(p.a), D(p.b), D(p.c), D(p.d)};
    // delta(i, j) - 2 n_i n_j; the fourth row uses d in place of n_4.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 3; ++j) {
            const double delta = i == j ? 1.0 : 0.0;
            Set(out, i, j, F(delta - 2.0 * n[i] * n[j]));
        }
        Set(out, i, 3, i == 3 ? 1.0f : 0.0f);
    }
    return out;
}

MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane) {
    // A zero normal normalises to the zero plane: k = 0 and the zero matrix.
    MXPLANE p;
    MxPlaneNormalize(&p, plane);
    const double pv[4] = {D(p.a), D(p.b), D(p.c), D(p.d)};
    const double l[4] = {D(light->x), D(light->y), D(light->z), D(light->w)};
    const double k = pv[0] * l[0] + pv[1] * l[1] + pv[2] * l[2] + pv[3] * l[3];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double diagonal = i == j ? k : 0.0;
            Set(out, i, j, F(diagonal - pv[i] * l[j]));
        }
    }
    return out;
}

MXMATRIX* MatrixScaling(MXMATRIX* out, float sx, float sy, float sz) {
    SetDiagonal(out, sx, sy, sz);
    return out;
}

MXMATRIX* MatrixTranslation(MXMATRIX* out, float x, float y, float z) {
    SetDiagonal(out, 1.0f, 1.0f, 1.0f);
    out->_41 = x;
    out->_42 = y;
    out->_43 = z;
    return out;
}

MXMATRIX* MatrixRotationX(MXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetRow(out, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    SetRow(out, 1, 0.0f, c, s, 0.0f);
    SetRow(out, 2, 0.0f, -s, c, 0.0f);
    SetRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationY(MXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetRow(out, 0, c, 0.0f, -s, 0.0f);
    SetRow(out, 1, 0.0f, 1.0f, 0.0f, 0.0f);
    SetRow(out, 2, s, 0.0f, c, 0.0f);
    SetRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationZ(MXMATRIX* out, float angle) {
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    SetRow(out, 0, c, s, 0.0f, 0.0f);
    SetRow(out, 1, -s, c, 0.0f, 0.0f);
    SetRow(out, 2, 0.0f, 0.0f, 1.0f, 0.0f);
    SetRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationAxis(MXMATRIX* out, const MXVECTOR3* axis, float angle) {
    // A zero axis normalises to zero and leaves diag(c, c, c, 1).
    MXVECTOR3 n = *axis;
    MxVec3Normalize(&n, &n);
    const double x = D(n.x), y = D(n.y), z = D(n.z);
    const float cf = std::cos(angle);
    const double c = D(cf);
    const double s = D(std::sin(angle));
    const double t = D(1.0f - cf);
    SetRow(out, 0, F(t * x * x + c), F(t * x * y + s * z), F(t * x * z - s * y), 0.0f);
    SetRow(out, 1, F(t * x * y - s * z), F(t * y * y + c), F(t * y * z + s * x), 0.0f);
    SetRow(out, 2, F(t * x * z + s * y), F(t * y * z - s * x), F(t * z * z + c), 0.0f);
    SetRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q) {
    // Used as given: a quaternion that is not of unit length also scales.
    const double x = D(q->x), y = D(q->y), z = D(q->z), w = D(q->w);
    const double xx = 2.0 * x * x, yy = 2.0 * y * y, zz = 2.0 * z * z;
    const double xy = 2.0 * x * y, xz = 2.0 * x * z, yz = 2.0 * y * z;
    const double xw = 2.0 * x * w, yw = 2.0 * y * w, zw = 2.0 * z * w;
    SetRow(out, 0, F(1.0 - yy - zz), F(xy + zw), F(xz - yw), 0.0f);
    SetRow(out, 1, F(xy - zw), F(1.0 - xx - zz), F(yz + xw), 0.0f);
    SetRow(out, 2, F(xz + yw), F(yz - xw), F(1.0 - xx - yy), 0.0f);
    SetRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationYawPitchRoll(MXMATRIX* out, float yaw, float pitch, float roll) {
    MXQUATERNION q;
    MxQuaternionRotationYawPitchRoll(&q, yaw, pitch, roll);
    return MxMatrixRotationQuaternion(out, &q);
}

MXMATRIX* MatrixTransformation(MXMATRIX* out, const MXVECTOR3* scalingCenter,
                               const MXQUATERNION* scalingRotation, const MXVECTOR3* scaling,
                               const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation,
                               const MXVECTOR3* translation) {
    if (scaling == nullptr) {
        SetDiagonal(out, 1.0f, 1.0f, 1.0f);
    } else if (scalingRotation == nullptr) {
        // Without a scaling rotation the scaling is about the origin; the
        // scaling centre is not used.
        SetDiagonal(out, scaling->x, scaling->y, scaling->z);
    } else {
        // The transpose of the rotation serves as its inverse.
        MXMATRIX s;
        SetDiagonal(&s, scaling->x, scaling->y, scaling->z);
        MXMATRIX rs;
        MxMatrixRotationQuaternion(&rs, scalingRotation);
        if (scalingCenter != nullptr) {
            SetDiagonal(out, 1.0f, 1.0f, 1.0f);
            AddToTranslation(out, *scalingCenter, -1.0f);
            MXMATRIX rsInverse;
            MxMatrixTranspose(&rsInverse, &rs);
            MxMatrixMultiply(out, out, &rsInverse);
            MxMatrixMultiply(out, out, &s);
            MxMatrixMultiply(out, out, &rs);
            AddToTranslation(out, *scalingCenter, 1.0f);
        } else {
            MxMatrixTranspose(out, &rs);
            MxMatrixMultiply(out, out, &s);
            MxMatrixMultiply(out, out, &rs);
        }
    }
    if (rotation != nullptr) RotateAbout(out, rotationCenter, rotation);
    if (translation != nullptr) AddToTranslation(out, *translation, 1.0f);
    return out;
}

MXMATRIX* MatrixAffineTransformation(MXMATRIX* out, float scaling, const MXVECTOR3* rotationCenter,
                                     const MXQUATERNION* rotation, const MXVECTOR3* translation) {
    SetDiagonal(out, scaling, scaling, scaling);
    if (rotation != nullptr) RotateAbout(out, rotationCenter, rotation);
    if (translation != nullptr) AddToTranslation(out, *translation, 1.0f);
    return out;
}

}  // namespace mx::ref

// Entered directly, not through the function table.
extern "C" MXMATRIX* MxMatrixLookAtLH(MXMATRIX* out, const MXVECTOR3* eye, const MXVECTOR3* at,
                                      const MXVECTOR3* up) {
    // Degenerate input gives zero axes, not NaN: MxVec3Normalize maps a zero
    // vector to zero.
    MXVECTOR3 zaxis = {at->x - eye->x, at->y - eye->y, at->z - eye->z};
    MxVec3Normalize(&zaxis, &zaxis);
    MXVECTOR3 xaxis = Cross(*up, zaxis);
    MxVec3Normalize(&xaxis, &xaxis);
    const MXVECTOR3 yaxis = Cross(zaxis, xaxis);
    SetRow(out, 0, xaxis.x, yaxis.x, zaxis.x, 0.0f);
    SetRow(out, 1, xaxis.y, yaxis.y, zaxis.y, 0.0f);
    SetRow(out, 2, xaxis.z, yaxis.z, zaxis.z, 0.0f);
    SetRow(out, 3, F(-Dot(xaxis, *eye)), F(-Dot(yaxis, *eye)), F(-Dot(zaxis, *eye)), 1.0f);
    return out;
}

extern "C" MXMATRIX* MxMatrixOrthoLH(MXMATRIX* out, float w, float h, float zn, float zf) {
    // No tests: a zero width, height or depth range gives infinities.
    const double q = 1.0 / (D(zf) - D(zn));
    SetDiagonal(out, F(2.0 / D(w)), F(2.0 / D(h)), F(q));
    out->_43 = F(-D(zn) * q);
    return out;
}
