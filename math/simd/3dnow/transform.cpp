// 3DNow! transforms: a vector times a matrix, each row of the matrix taken as
// two pairs and each input component splatted across them. The sums follow
// the reference's order, every step rounded to single precision.
#include "amd3dnow_routines.h"

namespace mx::MX_3DNOW_NS {

using namespace pair;

namespace {

// A row of the matrix, or a four-component result: (c1, c2) and (c3, c4).
struct Row {
    Pair lo, hi;
};

inline Row LoadRow1(const MXMATRIX* m) { return {load(&m->_11), load(&m->_13)}; }
inline Row LoadRow2(const MXMATRIX* m) { return {load(&m->_21), load(&m->_23)}; }
inline Row LoadRow3(const MXMATRIX* m) { return {load(&m->_31), load(&m->_33)}; }
inline Row LoadRow4(const MXMATRIX* m) { return {load(&m->_41), load(&m->_43)}; }

inline Row Scaled(Pair s, Row r) { return {pfmul(s, r.lo), pfmul(s, r.hi)}; }
inline Row Sum(Row a, Row b) { return {pfadd(a.lo, b.lo), pfadd(a.hi, b.hi)}; }

// (x·R1 + y·R2) + R4: the point (x, y, 0, 1).
inline Row Point2(Pair xy, const MXMATRIX* m) {
    return Sum(Sum(Scaled(splat_lo(xy), LoadRow1(m)), Scaled(splat_hi(xy), LoadRow2(m))),
               LoadRow4(m));
}

// ((x·R1 + y·R2) + z·R3) + R4: the point (x, y, z, 1); z is the low half.
inline Row Point3(Pair xy, Pair z, const MXMATRIX* m) {
    const Row xy_part = Sum(Scaled(splat_lo(xy), LoadRow1(m)), Scaled(splat_hi(xy), LoadRow2(m)));
    return Sum(Sum(xy_part, Scaled(splat_lo(z), LoadRow3(m))), LoadRow4(m));
}

// r1(w) of the point's fourth component, in both halves.
inline Pair ReciprocalW(Row p) { return rcp(splat_hi(p.hi)); }

}  // namespace

MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const Row p = Point2(load(&v->x), m);
    store(&out->x, p.lo);
    store(&out->z, p.hi);
    femms();
    return out;
}

MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const Row p = Point3(load(&v->x), load_lo(&v->z), m);
    store(&out->x, p.lo);
    store(&out->z, p.hi);
    femms();
    return out;
}

// ((x·R1 + y·R2) + z·R3) + w·R4. v is read whole before out, which may be v.
MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    const Pair xy = load(&v->x);
    const Pair zw = load(&v->z);
    const Row xy_part = Sum(Scaled(splat_lo(xy), LoadRow1(m)), Scaled(splat_hi(xy), LoadRow2(m)));
    const Row p =
        Sum(Sum(xy_part, Scaled(splat_lo(zw), LoadRow3(m))), Scaled(splat_hi(zw), LoadRow4(m)));
    store(&out->x, p.lo);
    store(&out->z, p.hi);
    femms();
    return out;
}

// x·R1 + y·R2 over the first two columns.
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const Pair xy = load(&v->x);
    store(&out->x, pfadd(pfmul(splat_lo(xy), load(&m->_11)), pfmul(splat_hi(xy), load(&m->_21))));
    femms();
    return out;
}

// (x·R1 + y·R2) + z·R3 over the first three columns.
MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const Pair xy = load(&v->x);
    const Pair z = load_lo(&v->z);
    const Row xy_part = Sum(Scaled(splat_lo(xy), LoadRow1(m)), Scaled(splat_hi(xy), LoadRow2(m)));
    const Row p = Sum(xy_part, Scaled(splat_lo(z), LoadRow3(m)));
    store(&out->x, p.lo);
    store_lo(&out->z, p.hi);
    femms();
    return out;
}

// The point times r1(w): no shortcut for w near 1 and no guard for w = 0,
// where the reciprocal saturates.
MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const Row p = Point2(load(&v->x), m);
    store(&out->x, pfmul(p.lo, ReciprocalW(p)));
    femms();
    return out;
}

MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const Row p = Point3(load(&v->x), load_lo(&v->z), m);
    const Pair r = ReciprocalW(p);
    store(&out->x, pfmul(p.lo, r));
    store_lo(&out->z, pfmul(p.hi, r));
    femms();
    return out;
}

}  // namespace mx::MX_3DNOW_NS
