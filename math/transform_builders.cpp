// Builders of scaling, translation, rotation, composite, reflection, shadow,
// view and projection matrices.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "matrix_rows.h"
#include "narrow_to_float.h"
#include "reference.h"
#include "sincos.h"

namespace {

using mx::StoreRow;

inline double D(float f) {
    return static_cast<double>(f);
}

inline float F(double d) {
    return mx::NarrowToFloat(d);
}

void SetDiagonal(MXMATRIX* m, float x, float y, float z) {
    StoreRow(m, 0, x, 0.0f, 0.0f, 0.0f);
    StoreRow(m, 1, 0.0f, y, 0.0f, 0.0f);
    StoreRow(m, 2, 0.0f, 0.0f, z, 0.0f);
    StoreRow(m, 3, 0.0f, 0.0f, 0.0f, 1.0f);
}

inline void Set(MXMATRIX* m, int i, int j, float v) {
    std::memcpy(
        reinterpret_cast<unsigned char*>(m) + static_cast<std::size_t>(i * 4 + j) * sizeof v, &v,
        sizeof v);
}

// Adds (v.x, v.y, v.z) times sign to the translation row. The row is stored
// whole, as the product before it wrote it and the product after it reads it.
void AddToTranslation(MXMATRIX* m, const MXVECTOR3& v, float sign) {
    StoreRow(m, 3, m->_41 + sign * v.x, m->_42 + sign * v.y, m->_43 + sign * v.z, m->_44);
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

// The rotation matrix of (x, y, z, w), each element rounded by narrow.
template <class Narrow>
inline void StoreQuaternionRotation(MXMATRIX* m, double x, double y, double z, double w,
                                    Narrow narrow) {
    const double xx = 2.0 * x * x, yy = 2.0 * y * y, zz = 2.0 * z * z;
    const double xy = 2.0 * x * y, xz = 2.0 * x * z, yz = 2.0 * y * z;
    const double xw = 2.0 * x * w, yw = 2.0 * y * w, zw = 2.0 * z * w;
    StoreRow(m, 0, narrow(1.0 - yy - zz), narrow(xy + zw), narrow(xz - yw), 0.0f);
    StoreRow(m, 1, narrow(xy - zw), narrow(1.0 - xx - zz), narrow(yz + xw), 0.0f);
    StoreRow(m, 2, narrow(xz + yw), narrow(yz - xw), narrow(1.0 - xx - yy), 0.0f);
    StoreRow(m, 3, 0.0f, 0.0f, 0.0f, 1.0f);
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
    StoreRow(out, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    StoreRow(out, 1, 0.0f, 1.0f, 0.0f, 0.0f);
    StoreRow(out, 2, 0.0f, 0.0f, 1.0f, 0.0f);
    StoreRow(out, 3, x, y, z, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationX(MXMATRIX* out, float angle) {
    const auto [s, c] = SinCos(angle);
    StoreRow(out, 0, 1.0f, 0.0f, 0.0f, 0.0f);
    StoreRow(out, 1, 0.0f, c, s, 0.0f);
    StoreRow(out, 2, 0.0f, -s, c, 0.0f);
    StoreRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationY(MXMATRIX* out, float angle) {
    const auto [s, c] = SinCos(angle);
    StoreRow(out, 0, c, 0.0f, -s, 0.0f);
    StoreRow(out, 1, 0.0f, 1.0f, 0.0f, 0.0f);
    StoreRow(out, 2, s, 0.0f, c, 0.0f);
    StoreRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationZ(MXMATRIX* out, float angle) {
    const auto [s, c] = SinCos(angle);
    StoreRow(out, 0, c, s, 0.0f, 0.0f);
    StoreRow(out, 1, -s, c, 0.0f, 0.0f);
    StoreRow(out, 2, 0.0f, 0.0f, 1.0f, 0.0f);
    StoreRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationAxis(MXMATRIX* out, const MXVECTOR3* axis, float angle) {
    // A zero axis normalises to zero and leaves diag(c, c, c, 1).
    MXVECTOR3 n;
    MxVec3Normalize(&n, axis);
    const auto [sf, cf] = SinCos(angle);
    const float tf = 1.0f - cf;
    const double x = D(n.x), y = D(n.y), z = D(n.z);
    const double c = D(cf), s = D(sf), t = D(tf);
    const double tx = t * x, ty = t * y, tz = t * z;
    const double sx = s * x, sy = s * y, sz = s * z;
    // n has unit length, is zero or NaN, and c, s, t lie in [-2, 2]: every
    // element lies far within float's range, so a plain conversion rounds it.
    StoreRow(out, 0, static_cast<float>(tx * x + c), static_cast<float>(tx * y + sz),
             static_cast<float>(tx * z - sy), 0.0f);
    StoreRow(out, 1, static_cast<float>(tx * y - sz), static_cast<float>(ty * y + c),
             static_cast<float>(ty * z + sx), 0.0f);
    StoreRow(out, 2, static_cast<float>(tx * z + sy), static_cast<float>(ty * z - sx),
             static_cast<float>(tz * z + c), 0.0f);
    StoreRow(out, 3, 0.0f, 0.0f, 0.0f, 1.0f);
    return out;
}

MXMATRIX* MatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q) {
    // Used as given: a quaternion that is not of unit length also scales.
    const double x = D(q->x), y = D(q->y), z = D(q->z), w = D(q->w);
    // No element exceeds 1 plus twice the squared norm in magnitude: with the
    // norm below 2^124 all nine lie within float's range and a plain
    // conversion rounds them, one test for all. Beyond (or NaN), each is
    // narrowed on its own.
    const double norm2 = (x * x + y * y) + (z * z + w * w);
    if (norm2 < 0x1p124) [[likely]] {
        StoreQuaternionRotation(out, x, y, z, w, [](double e) { return static_cast<float>(e); });
    } else {
        StoreQuaternionRotation(out, x, y, z, w, [](double e) { return F(e); });
    }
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

namespace {

// The view matrix from the normalised viewing direction z (unit or zero),
// the up vector and the eye, each element rounded by narrow.
template <class Narrow>
void StoreLookAt(MXMATRIX* out, const MXVECTOR3& z, const MXVECTOR3& up, const MXVECTOR3& eye,
                 Narrow narrow) {
    const double zx = D(z.x), zy = D(z.y), zz = D(z.z);
    const double ux = D(up.x), uy = D(up.y), uz = D(up.z);
    const MXVECTOR3 side = {narrow(uy * zz - uz * zy), narrow(uz * zx - ux * zz),
                            narrow(ux * zy - uy * zx)};
    MXVECTOR3 x;
    MxVec3Normalize(&x, &side);
    // y = z cross x, of two vectors of unit length or zero: no element can
    // leave float's range.
    const double xx = D(x.x), xy = D(x.y), xz = D(x.z);
    const float yx = static_cast<float>(zy * xz - zz * xy);
    const float yy = static_cast<float>(zz * xx - zx * xz);
    const float yz = static_cast<float>(zx * xy - zy * xx);
    const double ex = D(eye.x), ey = D(eye.y), ez = D(eye.z);
    StoreRow(out, 0, x.x, yx, z.x, 0.0f);
    StoreRow(out, 1, x.y, yy, z.y, 0.0f);
    StoreRow(out, 2, x.z, yz, z.z, 0.0f);
    StoreRow(out, 3, narrow(-(xx * ex + xy * ey + xz * ez)),
             narrow(-(D(yx) * ex + D(yy) * ey + D(yz) * ez)),
             narrow(-(zx * ex + zy * ey + zz * ez)), 1.0f);
}

}  // namespace

// Entered directly, not through the function table.
extern "C" MXMATRIX* MxMatrixLookAtLH(MXMATRIX* out, const MXVECTOR3* eye, const MXVECTOR3* at,
                                      const MXVECTOR3* up) {
    // Degenerate input gives zero axes, not NaN: MxVec3Normalize maps a zero
    // vector to zero.
    const MXVECTOR3 view = {at->x - eye->x, at->y - eye->y, at->z - eye->z};
    MXVECTOR3 z;
    MxVec3Normalize(&z, &view);
    // The axes have unit length or are zero, so with up and eye below 2^100
    // in length no cross product or dot product can leave float's range and
    // plain conversions round them: one test for all six.
    const double u2 = D(up->x) * D(up->x) + D(up->y) * D(up->y) + D(up->z) * D(up->z);
    const double e2 = D(eye->x) * D(eye->x) + D(eye->y) * D(eye->y) + D(eye->z) * D(eye->z);
    if (u2 + e2 < 0x1p200) [[likely]] {
        StoreLookAt(out, z, *up, *eye, [](double e) { return static_cast<float>(e); });
    } else {
        StoreLookAt(out, z, *up, *eye, [](double e) { return F(e); });
    }
    return out;
}

extern "C" MXMATRIX* MxMatrixOrthoLH(MXMATRIX* out, float w, float h, float zn, float zf) {
    // No tests: a zero width, height or depth range gives infinities. 2/w
    // and 2/h in float are rounded once, and overflow to infinity as they
    // should; the depth difference is exact in double.
    const double q = 1.0 / (D(zf) - D(zn));
    StoreRow(out, 0, 2.0f / w, 0.0f, 0.0f, 0.0f);
    StoreRow(out, 1, 0.0f, 2.0f / h, 0.0f, 0.0f);
    StoreRow(out, 2, 0.0f, 0.0f, F(q), 0.0f);
    StoreRow(out, 3, 0.0f, 0.0f, F(-D(zn) * q), 1.0f);
    return out;
}
