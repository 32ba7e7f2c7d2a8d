// x86 family: Vec2Transform, Vec3Transform, Vec4Transform, Vec2TransformNormal,
// Vec3TransformNormal, MatrixMultiply, MatrixMultiplyTranspose. Sums are kept
// unrounded on the x87 stack (long double) in a fixed grouping and rounded to
// float only where they are stored.
#include <cstddef>
#include <cstring>

#include "narrow_to_float.h"
#include "x86_routines.h"

namespace mx::x86 {
namespace {

using Ext = long double;

constexpr Ext X(float f) {
    return static_cast<Ext>(f);
}

constexpr float F(Ext e) {
    return NarrowToFloat(e);
}

// Element (i, j), zero-based. The sixteen fields are consecutive floats, so an
// element is read or written by index with memcpy at its byte offset.
static_assert(sizeof(MXMATRIX) == 16 * sizeof(float));

inline Ext At(const MXMATRIX* m, std::size_t i, std::size_t j) {
    float f;
    std::memcpy(&f, reinterpret_cast<const unsigned char*>(m) + (i * 4 + j) * sizeof(float), sizeof f);
    return X(f);
}

inline void Put(MXMATRIX* m, std::size_t i, std::size_t j, Ext e) {
    const float f = F(e);
    std::memcpy(reinterpret_cast<unsigned char*>(m) + (i * 4 + j) * sizeof(float), &f, sizeof f);
}

// One element of a product: (p1 + p3) + (p2 + p4), pk = a_k * b_k.
inline Ext Element(Ext a1, Ext a2, Ext a3, Ext a4, Ext b1, Ext b2, Ext b3, Ext b4) {
    return (a1 * b1 + a3 * b3) + (a2 * b2 + a4 * b4);
}

// Element (i, j) of a product stored into out, in place or transposed.
template <bool kTransposed>
inline void Store(MXMATRIX* out, std::size_t i, std::size_t j, Ext e) {
    if constexpr (kTransposed) {
        Put(out, j, i, e);
    } else {
        Put(out, i, j, e);
    }
}

// out = a * b, or its transpose, row by row: row i of a is held while row i of
// the product is stored, each element as soon as it is formed, so out may be
// a but not b.
template <bool kTransposed>
void ProductRowByRow(MXMATRIX* out, const MXMATRIX* a, const MXMATRIX* b) {
    for (std::size_t i = 0; i < 4; ++i) {
        const Ext a1 = At(a, i, 0), a2 = At(a, i, 1), a3 = At(a, i, 2), a4 = At(a, i, 3);
        Store<kTransposed>(out, i, 0, Element(a1, a2, a3, a4, At(b, 0, 0), At(b, 1, 0), At(b, 2, 0), At(b, 3, 0)));
        Store<kTransposed>(out, i, 1, Element(a1, a2, a3, a4, At(b, 0, 1), At(b, 1, 1), At(b, 2, 1), At(b, 3, 1)));
        Store<kTransposed>(out, i, 2, Element(a1, a2, a3, a4, At(b, 0, 2), At(b, 1, 2), At(b, 2, 2), At(b, 3, 2)));
        Store<kTransposed>(out, i, 3, Element(a1, a2, a3, a4, At(b, 0, 3), At(b, 1, 3), At(b, 2, 3), At(b, 3, 3)));
    }
}

// out = a * b column by column: column j of b is held while column j of the
// product is stored, so out may be b but not a.
void ProductColumnByColumn(MXMATRIX* out, const MXMATRIX* a, const MXMATRIX* b) {
    for (std::size_t j = 0; j < 4; ++j) {
        const Ext b1 = At(b, 0, j), b2 = At(b, 1, j), b3 = At(b, 2, j), b4 = At(b, 3, j);
        Put(out, 0, j, Element(At(a, 0, 0), At(a, 0, 1), At(a, 0, 2), At(a, 0, 3), b1, b2, b3, b4));
        Put(out, 1, j, Element(At(a, 1, 0), At(a, 1, 1), At(a, 1, 2), At(a, 1, 3), b1, b2, b3, b4));
        Put(out, 2, j, Element(At(a, 2, 0), At(a, 2, 1), At(a, 2, 2), At(a, 2, 3), b1, b2, b3, b4));
        Put(out, 3, j, Element(At(a, 3, 0), At(a, 3, 1), At(a, 3, 2), At(a, 3, 3), b1, b2, b3, b4));
    }
}

}  // namespace

// A point in the plane is (x, y, 0, 1).
MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const Ext x = X(v->x), y = X(v->y);
    *out = {F((x * X(m->_11) + y * X(m->_21)) + X(m->_41)), F((x * X(m->_12) + y * X(m->_22)) + X(m->_42)),
            F((x * X(m->_13) + y * X(m->_23)) + X(m->_43)), F((x * X(m->_14) + y * X(m->_24)) + X(m->_44))};
    return out;
}

MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const Ext x = X(v->x), y = X(v->y), z = X(v->z);
    *out = {F(((x * X(m->_11) + y * X(m->_21)) + z * X(m->_31)) + X(m->_41)),
            F(((x * X(m->_12) + y * X(m->_22)) + z * X(m->_32)) + X(m->_42)),
            F(((x * X(m->_13) + y * X(m->_23)) + z * X(m->_33)) + X(m->_43)),
            F(((x * X(m->_14) + y * X(m->_24)) + z * X(m->_34)) + X(m->_44))};
    return out;
}

// out may be v: all four components are formed before any is stored.
MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    const Ext x = X(v->x), y = X(v->y), z = X(v->z), w = X(v->w);
    *out = {F(((x * X(m->_11) + y * X(m->_21)) + z * X(m->_31)) + w * X(m->_41)),
            F(((x * X(m->_12) + y * X(m->_22)) + z * X(m->_32)) + w * X(m->_42)),
            F(((x * X(m->_13) + y * X(m->_23)) + z * X(m->_33)) + w * X(m->_43)),
            F(((x * X(m->_14) + y * X(m->_24)) + z * X(m->_34)) + w * X(m->_44))};
    return out;
}

// A direction in the plane is (x, y, 0, 0).
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    const Ext x = X(v->x), y = X(v->y);
    *out = {F(x * X(m->_11) + y * X(m->_21)), F(x * X(m->_12) + y * X(m->_22))};
    return out;
}

MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    const Ext x = X(v->x), y = X(v->y), z = X(v->z);
    *out = {F((x * X(m->_11) + y * X(m->_21)) + z * X(m->_31)),
            F((x * X(m->_12) + y * X(m->_22)) + z * X(m->_32)),
            F((x * X(m->_13) + y * X(m->_23)) + z * X(m->_33))};
    return out;
}

// Aliasing is met by the order of the loops rather than by a copy, except when
// out is both operands.
MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    if (out == m2) {
        if (out != m1) {
            ProductColumnByColumn(out, m1, m2);
            return out;
        }
        const MXMATRIX b = *m2;
        ProductRowByRow<false>(out, m1, &b);
        return out;
    }
    ProductRowByRow<false>(out, m1, m2);
    return out;
}

// Stored transposed, so writing in place would overwrite elements still to be
// read whichever operand out is: then the product goes through a private
// matrix.
MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    if (out == m1 || out == m2) {
        MXMATRIX product;
        ProductRowByRow<true>(&product, m1, m2);
        *out = product;
        return out;
    }
    ProductRowByRow<true>(out, m1, m2);
    return out;
}

}  // namespace mx::x86
