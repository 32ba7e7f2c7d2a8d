// Quaternion functions: conversions from and to axis-angle, matrices and
// Euler angles; product, normalisation, inverse, logarithm and exponential;
// spherical interpolation (slerp, squad and its control points, barycentric).
#include <cmath>

#include "constants.h"
#include "narrow_to_float.h"
#include "near_one_or_zero.h"
#include "reference.h"
#include "sincos.h"

namespace {

inline double D(float f) {
    return static_cast<double>(f);
}

// Sums of products are carried in double and rounded once when stored.
inline float Dot4(const MXQUATERNION& a, const MXQUATERNION& b) {
    return mx::RoundToFloat(mx::NarrowToFloat(D(a.x) * D(b.x) + D(a.y) * D(b.y) +
                                              D(a.z) * D(b.z) + D(a.w) * D(b.w)));
}

inline double SumOfSquares(const MXQUATERNION& q) {
    return D(q.x) * D(q.x) + D(q.y) * D(q.y) + D(q.z) * D(q.z) + D(q.w) * D(q.w);
}

inline float Norm2(const MXQUATERNION& q) {
    return mx::RoundToFloat(mx::NarrowToFloat(SumOfSquares(q)));
}

// Squared four-component distance between a and s*b (s = +1 or -1).
inline double Distance2(const MXQUATERNION& a, const MXQUATERNION& b, double s) {
    const double dx = D(a.x) - s * D(b.x);
    const double dy = D(a.y) - s * D(b.y);
    const double dz = D(a.z) - s * D(b.z);
    const double dw = D(a.w) - s * D(b.w);
    return dx * dx + dy * dy + dz * dz + dw * dw;
}

inline MXQUATERNION Negated(const MXQUATERNION& q) {
    return {-q.x, -q.y, -q.z, -q.w};
}

// Element (row, column), zero-based, by member pointer.
using Field = float MXMATRIX::*;
constexpr Field kField[3][3] = {
    {&MXMATRIX::_11, &MXMATRIX::_12, &MXMATRIX::_13},
    {&MXMATRIX::_21, &MXMATRIX::_22, &MXMATRIX::_23},
    {&MXMATRIX::_31, &MXMATRIX::_32, &MXMATRIX::_33},
};

// Squad control point of the key pivot between its neighbours a and b:
// Mul(pivot, Exp(-1/4 * (Ln(Mul(Inv(pivot), a)) + Ln(Mul(Inv(pivot), b))))),
// with Mul the library's product (first argument first).
MXQUATERNION ControlPoint(const MXQUATERNION& pivot, const MXQUATERNION& a, const MXQUATERNION& b) {
    MXQUATERNION inv;
    MxQuaternionInverse(&inv, &pivot);
    MXQUATERNION la;
    MxQuaternionMultiply(&la, &inv, &a);
    MxQuaternionLn(&la, &la);
    MXQUATERNION lb;
    MxQuaternionMultiply(&lb, &inv, &b);
    MxQuaternionLn(&lb, &lb);
    MXQUATERNION e = {-0.25f * (la.x + lb.x), -0.25f * (la.y + lb.y), -0.25f * (la.z + lb.z),
                      -0.25f * (la.w + lb.w)};
    MxQuaternionExp(&e, &e);
    MXQUATERNION result;
    MxQuaternionMultiply(&result, &pivot, &e);
    return result;
}

}  // namespace

namespace mx::ref {

void QuaternionToAxisAngle(const MXQUATERNION* q, MXVECTOR3* axis, float* angle) {
    const MXQUATERNION v = *q;
    const float len2 = Norm2(v);
    if (len2 > kMinNormal) {
        if (axis != nullptr) {
            // The whole quaternion's length, not the vector part's.
            const float len = std::sqrt(len2);
            *axis = {v.x / len, v.y / len, v.z / len};
        }
        if (angle != nullptr) *angle = 2.0f * std::acos(v.w);
    } else {
        if (axis != nullptr) *axis = {1.0f, 0.0f, 0.0f};
        if (angle != nullptr) *angle = 0.0f;
    }
}

MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    float e[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) e[i][j] = m->*kField[i][j];
    }

    const float trace = RoundToFloat(NarrowToFloat(D(e[0][0]) + D(e[1][1]) + D(e[2][2])));
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 0.5f;
        const float r = 0.25f / s;
        *out = {(e[1][2] - e[2][1]) * r, (e[2][0] - e[0][2]) * r, (e[0][1] - e[1][0]) * r, s};
        return out;
    }

    // Axis of the largest diagonal term; ties keep the lower index (ties of
    // the rounded values).
    const float d[3] = {
        RoundToFloat(NarrowToFloat(D(e[0][0]) - D(e[1][1]) - D(e[2][2]))),
        RoundToFloat(NarrowToFloat(D(e[1][1]) - D(e[0][0]) - D(e[2][2]))),
        RoundToFloat(NarrowToFloat(D(e[2][2]) - (D(e[0][0]) + D(e[1][1])))),
    };
    int i = d[0] < d[1] ? 1 : 0;
    if (d[i] < d[2]) i = 2;
    const int j = (i + 1) % 3;
    const int k = (i + 2) % 3;

    // d[i] + 1 >= 1 here: the three d sum to -trace, which is not negative.
    float v[3];
    const float s = std::sqrt(d[i] + 1.0f) * 0.5f;
    const float r = 0.25f / s;
    v[i] = s;
    v[j] = (e[j][i] + e[i][j]) * r;
    v[k] = (e[k][i] + e[i][k]) * r;
    *out = {v[0], v[1], v[2], (e[j][k] - e[k][j]) * r};
    return out;
}

MXQUATERNION* QuaternionRotationAxis(MXQUATERNION* out, const MXVECTOR3* axis, float angle) {
    const SineCosine h = SinCos(angle * 0.5f);
    MXVECTOR3 n;
    MxVec3Normalize(&n, axis);
    *out = {n.x * h.sin, n.y * h.sin, n.z * h.sin, h.cos};
    return out;
}

MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch,
                                             float roll) {
    const float hy = yaw * 0.5f;
    const float hp = pitch * 0.5f;
    const float hr = roll * 0.5f;
    const double cy = D(std::cos(hy)), sy = D(std::sin(hy));
    const double cp = D(std::cos(hp)), sp = D(std::sin(hp));
    const double cr = D(std::cos(hr)), sr = D(std::sin(hr));
    *out = {NarrowToFloat(cr * cy * sp + sr * sy * cp),
            NarrowToFloat(cr * sy * cp - sr * cy * sp),
            NarrowToFloat(sr * cy * cp - cr * sy * sp),
            NarrowToFloat(cr * cy * cp + sr * sy * sp)};
    return out;
}

MXQUATERNION* QuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1,
                                 const MXQUATERNION* q2) {
    // Both inputs are read in full first: out may be either of them.
    const double ax = D(q1->x), ay = D(q1->y), az = D(q1->z), aw = D(q1->w);
    const double bx = D(q2->x), by = D(q2->y), bz = D(q2->z), bw = D(q2->w);
    *out = {NarrowToFloat(bw * ax + bx * aw + by * az - bz * ay),
            NarrowToFloat(bw * ay - bx * az + by * aw + bz * ax),
            NarrowToFloat(bw * az + bx * ay - by * ax + bz * aw),
            NarrowToFloat(bw * aw - bx * ax - by * ay - bz * az)};
    return out;
}

MXQUATERNION* QuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q) {
    const MXQUATERNION v = *q;
    const float len2 = Norm2(v);
    if (NearlyOne(len2)) {
        *out = v;
    } else if (len2 > kMinNormal) {
        const float r = 1.0f / std::sqrt(len2);
        *out = {v.x * r, v.y * r, v.z * r, v.w * r};
    } else {
        // Zero, tiny or NaN.
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
    }
    return out;
}

MXQUATERNION* QuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q) {
    const MXQUATERNION v = *q;
    const float len2 = Norm2(v);
    if (!(len2 > kInverseMinNorm)) {
        *out = {0.0f, 0.0f, 0.0f, 0.0f};
        return out;
    }
    if (NearlyOne(len2)) {
        *out = {-v.x, -v.y, -v.z, v.w};
        return out;
    }
    const float r = 1.0f / len2;
    *out = {-v.x * r, -v.y * r, -v.z * r, v.w * r};
    return out;
}

MXQUATERNION* QuaternionLn(MXQUATERNION* out, const MXQUATERNION* q) {
    const MXQUATERNION v = *q;
    if (v.w < 1.0f) {
        const float theta = std::acos(v.w);
        const float s = std::sin(theta);
        if (!NearlyZero(s)) {
            const float k = theta / s;
            *out = {k * v.x, k * v.y, k * v.z, 0.0f};
            return out;
        }
    }
    // w of 1 or more, NaN, or a vanishing sine (w near -1).
    *out = {v.x, v.y, v.z, 0.0f};
    return out;
}

MXQUATERNION* QuaternionExp(MXQUATERNION* out, const MXQUATERNION* q) {
    const MXQUATERNION v = *q;  // w is not used
    const float theta =
        NarrowToFloat(std::sqrt(D(v.x) * D(v.x) + D(v.y) * D(v.y) + D(v.z) * D(v.z)));
    const SineCosine t = SinCos(theta);
    MXQUATERNION r = {v.x, v.y, v.z, t.cos};
    if (!NearlyZero(t.sin)) {
        const float k = t.sin / theta;
        r.x = k * v.x;
        r.y = k * v.y;
        r.z = k * v.z;
    }
    *out = r;
    return out;
}

MXQUATERNION* QuaternionSlerp(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2,
                              float t) {
    const MXQUATERNION a = *q1;
    const MXQUATERNION b = *q2;
    const float dot = Dot4(a, b);
    // Along the shorter arc; an orthogonal pair keeps the sign.
    const float sign = dot < 0.0f ? -1.0f : 1.0f;
    const float c = sign * dot;
    float k0;
    float k1;
    if (1.0f - c > kEpsilon) {
        // c*c is exact in double, so the sine keeps its accuracy for small
        // angles, where 1 - c*c would lose most of its bits in float. The
        // angle is the arc cosine of the float c, which the arc tangent of
        // (s, c) gives as well, at several times the cost.
        const double s = std::sqrt(1.0 - D(c) * D(c));
        const float theta = std::acos(c);
        // One sine and cosine give both weights, with sin(theta) = s and
        // cos(theta) = c. With u the distance from t to the nearer end (t or
        // 1 - t), the far end's weight is sin(u theta) / s and the near end's
        //   sin((1 - u) theta) / s = cos(u theta) - c sin(u theta) / s,
        // the larger of the two, so the difference loses nothing. At t = 0 and
        // t = 1 the weights are exactly 1 and 0.
        const bool nearFirst = t < 0.5f;
        const float u = nearFirst ? t : 1.0f - t;
        const SineCosine part = SinCos(u * theta);
        const float far = part.sin / static_cast<float>(s);
        const float near = part.cos - c * far;
        k0 = nearFirst ? near : far;
        k1 = nearFirst ? far : near;
    } else {
        // Parallel within the float epsilon (or longer than unit length):
        // the sines carry no information, blend linearly.
        k0 = 1.0f - t;
        k1 = t;
    }
    k1 = sign * k1;
    *out = {k0 * a.x + k1 * b.x, k0 * a.y + k1 * b.y, k0 * a.z + k1 * b.z, k0 * a.w + k1 * b.w};
    return out;
}

MXQUATERNION* QuaternionSquad(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* a,
                              const MXQUATERNION* b, const MXQUATERNION* c, float t) {
    MXQUATERNION outer;
    MXQUATERNION inner;
    MxQuaternionSlerp(&outer, q1, c, t);
    MxQuaternionSlerp(&inner, a, b, t);
    return MxQuaternionSlerp(out, &outer, &inner, 2.0f * t * (1.0f - t));
}

void QuaternionSquadSetup(MXQUATERNION* a, MXQUATERNION* b, MXQUATERNION* c, const MXQUATERNION* q0,
                          const MXQUATERNION* q1, const MXQUATERNION* q2, const MXQUATERNION* q3) {
    // Copies first: the outputs may be any of the inputs.
    MXQUATERNION p0 = *q0;
    const MXQUATERNION p1 = *q1;
    MXQUATERNION p2 = *q2;
    MXQUATERNION p3 = *q3;

    // Each key onto the hemisphere of its predecessor; p1 stays as given and
    // p3 follows the already aligned p2.
    if (Distance2(p0, p1, 1.0) > Distance2(p0, p1, -1.0)) p0 = Negated(p0);
    if (Distance2(p1, p2, 1.0) > Distance2(p1, p2, -1.0)) p2 = Negated(p2);
    if (Distance2(p2, p3, 1.0) > Distance2(p2, p3, -1.0)) p3 = Negated(p3);

    const MXQUATERNION ra = ControlPoint(p1, p0, p2);
    const MXQUATERNION rb = ControlPoint(p2, p1, p3);
    *a = ra;
    *b = rb;
    *c = p2;
}

MXQUATERNION* QuaternionBaryCentric(MXQUATERNION* out, const MXQUATERNION* q1,
                                    const MXQUATERNION* q2, const MXQUATERNION* q3, float f,
                                    float g) {
    const float s = RoundToFloat(f + g);
    if (NearlyZero(s)) {
        *out = *q1;
        return out;
    }
    MXQUATERNION toQ2;
    MXQUATERNION toQ3;
    MxQuaternionSlerp(&toQ2, q1, q2, s);
    MxQuaternionSlerp(&toQ3, q1, q3, s);
    return MxQuaternionSlerp(out, &toQ2, &toQ3, g / s);
}

}  // namespace mx::ref
