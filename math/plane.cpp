// Plane construction, normalisation, transformation and line intersection.
#include <cfloat>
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

inline double Dot(double x, double y, double z, const MXVECTOR3& v) {
    return x * D(v.x) + y * D(v.y) + z * D(v.z);
}

// Sums kept in variables are held in std::double_t, the type in which double
// arithmetic is carried: on x87 an extended sum stored as double would be
// rounded twice on its way to float.
using Wide = std::double_t;

inline bool FitsFloat(Wide d) {
    return std::fabs(d) <= static_cast<Wide>(FLT_MAX);
}

// sum = w * row, or sum += w * row, the row's four elements at once.
inline void SetRow(float (&sum)[4], float w, const float (&row)[4]) {
    for (int j = 0; j < 4; ++j) sum[j] = w * row[j];
}
inline void AddRow(float (&sum)[4], float w, const float (&row)[4]) {
    for (int j = 0; j < 4; ++j) sum[j] += w * row[j];
}

}  // namespace

// Only the normal (a, b, c) sets the scale, which applies to d as well.
MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    const float len2 = RoundToFloat(F(D(p->a) * D(p->a) + D(p->b) * D(p->b) + D(p->c) * D(p->c)));
    if (NearlyOne(len2)) {
        if (out != p) *out = *p;
        return out;
    }
    // Not above the smallest normal float, or NaN: no plane left, d cleared too.
    if (!(len2 > kMinNormal)) {
        *out = MXPLANE{};
        return out;
    }
    const float r = 1.0f / std::sqrt(len2);
    out->a = r * p->a;
    out->b = r * p->b;
    out->c = r * p->c;
    out->d = r * p->d;
    return out;
}

// The line is unbounded, and the plane need not be normalised. A NaN anywhere
// gets past the parallel test and is caught by the finiteness test of t.
MXVECTOR3* PlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1,
                              const MXVECTOR3* v2) {
    const MXVECTOR3 a = *v1;
    const MXVECTOR3 b = *v2;
    const double d1 = Dot(D(p->a), D(p->b), D(p->c), a);
    const double d2 = Dot(D(p->a), D(p->b), D(p->c), b);
    const double den = d1 - d2;
    if (den == 0.0) return nullptr;  // parallel to the plane, or v1 == v2
    const float t = RoundToFloat(F((d1 + D(p->d)) / den));
    if (!std::isfinite(t)) return nullptr;
    const double dt = D(t);
    *out = {F(D(a.x) + dt * (D(b.x) - D(a.x))), F(D(a.y) + dt * (D(b.y) - D(a.y))),
            F(D(a.z) + dt * (D(b.z) - D(a.z)))};
    return out;
}

MXPLANE* PlaneFromPointNormal(MXPLANE* out, const MXVECTOR3* point, const MXVECTOR3* normal) {
    const MXVECTOR3 n = *normal;
    const Wide d = -(static_cast<Wide>(n.x) * static_cast<Wide>(point->x) +
                     static_cast<Wide>(n.y) * static_cast<Wide>(point->y) +
                     static_cast<Wide>(n.z) * static_cast<Wide>(point->z));
    *out = {n.x, n.y, n.z, FitsFloat(d) ? static_cast<float>(d) : NarrowToFloat(d)};
    return out;
}

MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                         const MXVECTOR3* v3) {
    const MXVECTOR3 p = *v1;
    // cross(v1 - v2, v1 - v3), which equals cross(v2 - v1, v3 - v1).
    const double ex = D(p.x) - D(v2->x), ey = D(p.y) - D(v2->y), ez = D(p.z) - D(v2->z);
    const double fx = D(p.x) - D(v3->x), fy = D(p.y) - D(v3->y), fz = D(p.z) - D(v3->z);
    MXVECTOR3 n{F(ey * fz - ez * fy), F(ez * fx - ex * fz), F(ex * fy - ey * fx)};
    // Through the public entry, so a tuned normalisation serves here too.
    // Collinear or coincident points leave a zero normal and the zero plane.
    MxVec3Normalize(&n, &n);
    *out = {n.x, n.y, n.z, F(-Dot(D(n.x), D(n.y), D(n.z), p))};
    return out;
}

// The plane as a row four-vector times m; nothing is normalised. Carried in
// float, as the tuned four-vector transforms are: converting sixteen elements
// to double and back costs several times the arithmetic. Written as the sum of
// m's rows scaled by a, b, c and d, all four columns at once, so that the
// compiler can keep them side by side in one vector register.
MXPLANE* PlaneTransform(MXPLANE* out, const MXPLANE* p, const MXMATRIX* m) {
    const float r1[4] = {m->_11, m->_12, m->_13, m->_14};
    const float r2[4] = {m->_21, m->_22, m->_23, m->_24};
    const float r3[4] = {m->_31, m->_32, m->_33, m->_34};
    const float r4[4] = {m->_41, m->_42, m->_43, m->_44};
    float sum[4];
    SetRow(sum, p->a, r1);
    AddRow(sum, p->b, r2);
    AddRow(sum, p->c, r3);
    AddRow(sum, p->d, r4);
    *out = {sum[0], sum[1], sum[2], sum[3]};
    return out;
}

}  // namespace mx::ref
