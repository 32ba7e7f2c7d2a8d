// Vector normalisation, transformation by a matrix, and the 4D cross product.
#include <array>
#include <cstddef>
#include <cmath>

#include "constants.h"
#include "narrow_to_float.h"
#include "near_one_or_zero.h"
#include "reference.h"

namespace mx::ref {

namespace {

// Sums of products are carried in double and rounded once when stored.
inline double D(float f) {
    return static_cast<double>(f);
}
inline float F(double d) {
    return NarrowToFloat(d);
}

// The components of each vector type, so one normalisation serves all three.
template <typename V>
struct Components;
template <>
struct Components<MXVECTOR2> {
    static constexpr std::array<float MXVECTOR2::*, 2> kAll{&MXVECTOR2::x, &MXVECTOR2::y};
};
template <>
struct Components<MXVECTOR3> {
    static constexpr std::array<float MXVECTOR3::*, 3> kAll{&MXVECTOR3::x, &MXVECTOR3::y,
                                                            &MXVECTOR3::z};
};
template <>
struct Components<MXVECTOR4> {
    static constexpr std::array<float MXVECTOR4::*, 4> kAll{&MXVECTOR4::x, &MXVECTOR4::y,
                                                            &MXVECTOR4::z, &MXVECTOR4::w};
};

template <typename V>
V* Normalize(V* out, const V* v) {
    // Started from the first square rather than from 0: one addition less.
    constexpr auto kAll = Components<V>::kAll;
    double sum = D(v->*kAll[0]) * D(v->*kAll[0]);
    for (std::size_t i = 1; i < kAll.size(); ++i) sum += D(v->*kAll[i]) * D(v->*kAll[i]);
    const float len2 = RoundToFloat(NarrowToFloat(sum));

    // Already of unit length within tolerance: returned as it is, not rescaled.
    if (NearlyOne(len2)) {
        if (out != v) *out = *v;
        return out;
    }
    // Not above the smallest normal float, or NaN: no direction to keep.
    if (!(len2 > kMinNormal)) {
        *out = V{};
        return out;
    }
    // Component by component into out (each reads only its own input, so out
    // may be v): a vector built aside and copied would be read back in a wide
    // load that cannot be forwarded from the narrow stores just made.
    const float r = 1.0f / std::sqrt(len2);
    for (auto c : Components<V>::kAll) out->*c = r * v->*c;
    return out;
}

// Homogeneous result of the row vector (x, y, z, w) times m.
MXVECTOR4 RowTimesMatrix(double x, double y, double z, double w, const MXMATRIX& m) {
    return {F(x * D(m._11) + y * D(m._21) + z * D(m._31) + w * D(m._41)),
            F(x * D(m._12) + y * D(m._22) + z * D(m._32) + w * D(m._42)),
            F(x * D(m._13) + y * D(m._23) + z * D(m._33) + w * D(m._43)),
            F(x * D(m._14) + y * D(m._24) + z * D(m._34) + w * D(m._44))};
}

}  // namespace

MXVECTOR2* Vec2Normalize(MXVECTOR2* out, const MXVECTOR2* v) {
    return Normalize(out, v);
}
MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return Normalize(out, v);
}
MXVECTOR4* Vec4Normalize(MXVECTOR4* out, const MXVECTOR4* v) {
    return Normalize(out, v);
}

// A point in the plane is (x, y, 0, 1).
MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    *out = RowTimesMatrix(D(v->x), D(v->y), 0.0, 1.0, *m);
    return out;
}

MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    *out = RowTimesMatrix(D(v->x), D(v->y), D(v->z), 1.0, *m);
    return out;
}

MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    *out = RowTimesMatrix(D(v->x), D(v->y), D(v->z), D(v->w), *m);
    return out;
}

// The division by w is skipped when w is 1 within tolerance, and not guarded
// against w = 0 (infinities, or NaN for a zero component). The components are
// stored, rounded, before they are scaled by 1/w.
MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const MXVECTOR4 h = RowTimesMatrix(D(v->x), D(v->y), 0.0, 1.0, *m);
    *out = {h.x, h.y};
    const float w = RoundToFloat(h.w);
    if (!NearlyOne(w)) {
        const float r = 1.0f / w;
        out->x *= r;
        out->y *= r;
    }
    return out;
}

MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const MXVECTOR4 h = RowTimesMatrix(D(v->x), D(v->y), D(v->z), 1.0, *m);
    *out = {h.x, h.y, h.z};
    const float w = RoundToFloat(h.w);
    if (!NearlyOne(w)) {
        const float r = 1.0f / w;
        out->x *= r;
        out->y *= r;
        out->z *= r;
    }
    return out;
}

// Directions use the upper 2x2 / 3x3 part only; the result keeps its length.
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const double x = D(v->x), y = D(v->y);
    *out = {F(x * D(m->_11) + y * D(m->_21)), F(x * D(m->_12) + y * D(m->_22))};
    return out;
}

MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const double x = D(v->x), y = D(v->y), z = D(v->z);
    *out = {F(x * D(m->_11) + y * D(m->_21) + z * D(m->_31)),
            F(x * D(m->_12) + y * D(m->_22) + z * D(m->_32)),
            F(x * D(m->_13) + y * D(m->_23) + z * D(m->_33))};
    return out;
}

MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w) {
    // Every input is read before out, which may be any of them, is written.
    const double ux = D(u->x), uy = D(u->y), uz = D(u->z), uw = D(u->w);
    const double vx = D(v->x), vy = D(v->y), vz = D(v->z), vw = D(v->w);
    const double wx = D(w->x), wy = D(w->y), wz = D(w->z), ww = D(w->w);
    // The 2x2 minors of v and w.
    const double a = vx * wy - vy * wx;
    const double b = vx * wz - vz * wx;
    const double c = vx * ww - vw * wx;
    const double d = vy * wz - vz * wy;
    const double e = vy * ww - vw * wy;
    const double f = vz * ww - vw * wz;
    *out = {F(uy * f - uz * e + uw * d), F(-ux * f + uz * c - uw * b), F(ux * e - uy * c + uw * a),
            F(-ux * d + uy * b - uz * a)};
    return out;
}

}  // namespace mx::ref
