// The composite transforms, built step by step as the reference builds them
// and worked in pairs. Every matrix in the chain is affine (fourth column
// (0, 0, 0, 1)), so a product keeps three terms per element, summed as
// (p1 + p2) + p3: the fourth term of this family's matrix product is an
// exact zero here. The rotation matrices come from this family's
// MatrixRotationQuaternion, or from its extended form for the extended
// routine, which is all that tells the two apart.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// Rows 1 to 3 and the translation row: lo[i] = (m_i1, m_i2), hi[i] =
// (m_i3, unused). The fourth column is written when the matrix is stored.
struct Affine {
    Pair lo[4];
    Pair hi[4];
};

using RotationRoutine = MXMATRIX* (*)(MXMATRIX*, const MXQUATERNION*);

Affine Diagonal(Pair xy, Pair z0) {
    const Pair zero = constant(0.0f);
    return {{punpckldq(xy, zero), punpckhdq(zero, xy), zero, zero}, {zero, zero, z0, zero}};
}

Affine Linear(const MXMATRIX& m) {
    const Pair zero = constant(0.0f);
    return {{load(&m._11), load(&m._21), load(&m._31), zero}, {load(&m._13), load(&m._23), load(&m._33), zero}};
}

// The linear part transposed, no translation.
Affine Transposed(const Affine& m) {
    const Pair zero = constant(0.0f);
    return {{punpckldq(m.lo[0], m.lo[1]), punpckhdq(m.lo[0], m.lo[1]), punpckldq(m.hi[0], m.hi[1]), zero},
            {punpckldq(m.lo[2], zero), punpckhdq(m.lo[2], zero), punpckldq(m.hi[2], zero), zero}};
}

// m·b, b without translation.
Affine Times(const Affine& m, const Affine& b) {
    Affine r;
    for (int i = 0; i < 4; ++i) {
        const Pair u = splat_lo(m.lo[i]);
        const Pair v = splat_hi(m.lo[i]);
        const Pair w = splat_lo(m.hi[i]);
        r.lo[i] = pfadd(pfadd(pfmul(u, b.lo[0]), pfmul(v, b.lo[1])), pfmul(w, b.lo[2]));
        r.hi[i] = pfadd(pfadd(pfmul(u, b.hi[0]), pfmul(v, b.hi[1])), pfmul(w, b.hi[2]));
    }
    return r;
}

// m·diag(x, y, z, 1).
Affine ScaledColumns(const Affine& m, Pair xy, Pair z0) {
    Affine r;
    for (int i = 0; i < 4; ++i) {
        r.lo[i] = pfmul(m.lo[i], xy);
        r.hi[i] = pfmul(m.hi[i], z0);
    }
    return r;
}

void AddToTranslation(Affine& m, const MXVECTOR3& v) {
    m.lo[3] = pfadd(m.lo[3], load(&v.x));
    m.hi[3] = pfadd(m.hi[3], load_lo(&v.z));
}

void SubtractFromTranslation(Affine& m, const MXVECTOR3& v) {
    m.lo[3] = pfsub(m.lo[3], load(&v.x));
    m.hi[3] = pfsub(m.hi[3], load_lo(&v.z));
}

void Store(MXMATRIX* out, const Affine& m) {
    const Pair zero = constant(0.0f);
    float* rows[4] = {&out->_11, &out->_21, &out->_31, &out->_41};
    for (int i = 0; i < 4; ++i) {
        store(rows[i], m.lo[i]);
        store(rows[i] + 2, punpckldq(m.hi[i], i == 3 ? constant(1.0f) : zero));
    }
}

// m·R(q), about the centre when there is one.
Affine Rotated(Affine m, const MXVECTOR3* centre, const MXMATRIX& r) {
    if (centre != nullptr) SubtractFromTranslation(m, *centre);
    m = Times(m, Linear(r));
    if (centre != nullptr) AddToTranslation(m, *centre);
    return m;
}

template <RotationRoutine Rotation>
MXMATRIX* Transformation(MXMATRIX* out, const MXVECTOR3* scalingCenter, const MXQUATERNION* scalingRotation,
                         const MXVECTOR3* scaling, const MXVECTOR3* rotationCenter,
                         const MXQUATERNION* rotation, const MXVECTOR3* translation) {
    // The rotations first: each ends by emptying the MMX state.
    MXMATRIX rs;
    MXMATRIX r;
    const bool rotatedScaling = scaling != nullptr && scalingRotation != nullptr;
    if (rotatedScaling) Rotation(&rs, scalingRotation);
    if (rotation != nullptr) Rotation(&r, rotation);

    Affine m;
    if (scaling == nullptr) {
        m = Diagonal(constant(1.0f), constant(1.0f, 0.0f));
    } else {
        const Pair sxy = load(&scaling->x);
        const Pair sz0 = load_lo(&scaling->z);
        if (!rotatedScaling) {
            // About the origin: the scaling centre plays no part.
            m = Diagonal(sxy, sz0);
        } else {
            // Rs^T serves as the inverse of Rs.
            const Affine rotationOfScaling = Linear(rs);
            const Affine inverse = Transposed(rotationOfScaling);
            if (scalingCenter != nullptr) {
                m = Diagonal(constant(1.0f), constant(1.0f, 0.0f));
                SubtractFromTranslation(m, *scalingCenter);
                m = Times(m, inverse);
            } else {
                m = inverse;
            }
            m = Times(ScaledColumns(m, sxy, sz0), rotationOfScaling);
            if (scalingCenter != nullptr) AddToTranslation(m, *scalingCenter);
        }
    }
    if (rotation != nullptr) m = Rotated(m, rotationCenter, r);
    if (translation != nullptr) AddToTranslation(m, *translation);
    Store(out, m);
    femms();
    return out;
}

}  // namespace

// T(-sc)·Rs^T·S·Rs·T(sc)·T(-rc)·R·T(rc)·T(t), each step taken only for the
// arguments given, as the reference takes them.
MXMATRIX* MatrixTransformation(MXMATRIX* out, const MXVECTOR3* scalingCenter,
                               const MXQUATERNION* scalingRotation, const MXVECTOR3* scaling,
                               const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation,
                               const MXVECTOR3* translation) {
    return Transformation<MatrixRotationQuaternion>(out, scalingCenter, scalingRotation, scaling,
                                                    rotationCenter, rotation, translation);
}

// diag(s, s, s, 1)·T(-rc)·R·T(rc)·T(t), each step taken only for the
// arguments given.
MXMATRIX* MatrixAffineTransformation(MXMATRIX* out, float scaling, const MXVECTOR3* rotationCenter,
                                     const MXQUATERNION* rotation, const MXVECTOR3* translation) {
    MXMATRIX r;
    if (rotation != nullptr) MatrixRotationQuaternion(&r, rotation);
    const Pair s = splat(scaling);
    Affine m = Diagonal(s, punpckldq(s, constant(0.0f)));
    if (rotation != nullptr) m = Rotated(m, rotationCenter, r);
    if (translation != nullptr) AddToTranslation(m, *translation);
    Store(out, m);
    femms();
    return out;
}

namespace extended {

// As the 3DNow! routine, bit for bit, with the extended rotation matrix.
MXMATRIX* MatrixTransformation(MXMATRIX* out, const MXVECTOR3* scalingCenter,
                               const MXQUATERNION* scalingRotation, const MXVECTOR3* scaling,
                               const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation,
                               const MXVECTOR3* translation) {
    return Transformation<extended::MatrixRotationQuaternion>(out, scalingCenter, scalingRotation, scaling,
                                                    rotationCenter, rotation, translation);
}

}  // namespace extended

}  // namespace mx::MX_3DNOW_NS
