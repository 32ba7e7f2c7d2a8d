// Matrix products, transpose, inverse and determinant.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "constants.h"
#include "narrow_to_float.h"
#include "reference.h"

namespace {

// Element (row, column), zero-based. The sixteen fields are consecutive
// floats, so an element is read or written by index with memcpy at its byte
// offset.
static_assert(sizeof(MXMATRIX) == 16 * sizeof(float));

inline std::size_t Offset(int i, int j) {
    return static_cast<std::size_t>(i * 4 + j) * sizeof(float);
}

inline float Get(const MXMATRIX* m, int i, int j) {
    float v;
    std::memcpy(&v, reinterpret_cast<const unsigned char*>(m) + Offset(i, j), sizeof v);
    return v;
}

inline void Set(MXMATRIX* m, int i, int j, float v) {
    std::memcpy(reinterpret_cast<unsigned char*>(m) + Offset(i, j), &v, sizeof v);
}

inline std::uint32_t Word(const MXMATRIX* m, int i, int j) {
    std::uint32_t w;
    std::memcpy(&w, reinterpret_cast<const unsigned char*>(m) + Offset(i, j), sizeof w);
    return w;
}

// A row of four bit patterns in one copy.
inline void StoreWordRow(MXMATRIX* m, int i, std::uint32_t a, std::uint32_t b, std::uint32_t c,
                         std::uint32_t d) {
    const std::uint32_t row[4] = {a, b, c, d};
    std::memcpy(reinterpret_cast<unsigned char*>(m) + Offset(i, 0), row, sizeof row);
}

inline double D(float f) {
    return static_cast<double>(f);
}

// out = a*b, or its transpose. Each element is the sum of its four products
// in double, added in the order k = 1, 2, 3, 4, and rounded once. Both inputs
// are read whole before the first element is stored, so out may be a or b:
// no temporary matrix and no copy, which would be read back in wide loads
// that cannot be forwarded from the narrow stores just made. The products of
// two floats are exact in double, so converting each input once changes no
// result.
template <bool kTransposed>
MXMATRIX* ProductInto(MXMATRIX* out, const MXMATRIX* a, const MXMATRIX* b) {
    double ad[4][4], bd[4][4];
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            ad[i][j] = D(Get(a, i, j));
            bd[i][j] = D(Get(b, i, j));
        }
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            const double e =
                ad[i][0] * bd[0][j] + ad[i][1] * bd[1][j] + ad[i][2] * bd[2][j] + ad[i][3] * bd[3][j];
            if constexpr (kTransposed) {
                Set(out, j, i, mx::NarrowToFloat(e));
            } else {
                Set(out, i, j, mx::NarrowToFloat(e));
            }
        }
    }
    return out;
}

}  // namespace

namespace mx::ref {

MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    return ProductInto<false>(out, m1, m2);
}

MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    return ProductInto<true>(out, m1, m2);
}

MXMATRIX* MatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    const double m11 = D(m->_11), m12 = D(m->_12), m13 = D(m->_13), m14 = D(m->_14);
    const double m21 = D(m->_21), m22 = D(m->_22), m23 = D(m->_23), m24 = D(m->_24);
    const double m31 = D(m->_31), m32 = D(m->_32), m33 = D(m->_33), m34 = D(m->_34);
    const double m41 = D(m->_41), m42 = D(m->_42), m43 = D(m->_43), m44 = D(m->_44);

    // 2x2 sub-determinants of rows 1-2 (a) and rows 3-4 (b); the digits name
    // the two columns.
    const double a12 = m11 * m22 - m12 * m21, a13 = m11 * m23 - m13 * m21;
    const double a14 = m11 * m24 - m14 * m21, a23 = m12 * m23 - m13 * m22;
    const double a24 = m12 * m24 - m14 * m22, a34 = m13 * m24 - m14 * m23;
    const double b12 = m31 * m42 - m32 * m41, b13 = m31 * m43 - m33 * m41;
    const double b14 = m31 * m44 - m34 * m41, b23 = m32 * m43 - m33 * m42;
    const double b24 = m32 * m44 - m34 * m42, b34 = m33 * m44 - m34 * m43;

    // Adjugate: A[i][j] is the cofactor of M[j][i], each rounded to float.
    float adj[4][4];
    adj[0][0] = NarrowToFloat(m22 * b34 - m23 * b24 + m24 * b23);
    adj[1][0] = NarrowToFloat(-(m21 * b34 - m23 * b14 + m24 * b13));
    adj[2][0] = NarrowToFloat(m21 * b24 - m22 * b14 + m24 * b12);
    adj[3][0] = NarrowToFloat(-(m21 * b23 - m22 * b13 + m23 * b12));
    adj[0][1] = NarrowToFloat(-(m12 * b34 - m13 * b24 + m14 * b23));
    adj[1][1] = NarrowToFloat(m11 * b34 - m13 * b14 + m14 * b13);
    adj[2][1] = NarrowToFloat(-(m11 * b24 - m12 * b14 + m14 * b12));
    adj[3][1] = NarrowToFloat(m11 * b23 - m12 * b13 + m13 * b12);
    adj[0][2] = NarrowToFloat(m42 * a34 - m43 * a24 + m44 * a23);
    adj[1][2] = NarrowToFloat(-(m41 * a34 - m43 * a14 + m44 * a13));
    adj[2][2] = NarrowToFloat(m41 * a24 - m42 * a14 + m44 * a12);
    adj[3][2] = NarrowToFloat(-(m41 * a23 - m42 * a13 + m43 * a12));
    adj[0][3] = NarrowToFloat(-(m32 * a34 - m33 * a24 + m34 * a23));
    adj[1][3] = NarrowToFloat(m31 * a34 - m33 * a14 + m34 * a13);
    adj[2][3] = NarrowToFloat(-(m31 * a24 - m32 * a14 + m34 * a12));
    adj[3][3] = NarrowToFloat(m31 * a23 - m32 * a13 + m33 * a12);

    // Expansion along the first column.
    const double det =
        m11 * D(adj[0][0]) + m21 * D(adj[0][1]) + m31 * D(adj[0][2]) + m41 * D(adj[0][3]);

    // The caller learns the determinant even when there is no inverse.
    if (determinant != nullptr) *determinant = NarrowToFloat(det);

    // Rounded first: an 80-bit reciprocal can be finite where the float is not.
    const float r = RoundToFloat(NarrowToFloat(1.0 / det));
    if (!std::isfinite(r)) return nullptr;

    // Every element of m has been read: out may be m.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) Set(out, i, j, r * adj[i][j]);
    }
    return out;
}

MXMATRIX* MatrixTranspose(MXMATRIX* out, const MXMATRIX* m) {
    // Moved as bit patterns, so that every value, NaN payloads included,
    // arrives unchanged on any processor. All sixteen are read before the
    // first row is written, so out may be m; the diagonal then goes back
    // where it was. Each row is stored whole.
    const std::uint32_t m11 = Word(m, 0, 0), m12 = Word(m, 0, 1), m13 = Word(m, 0, 2);
    const std::uint32_t m14 = Word(m, 0, 3), m21 = Word(m, 1, 0), m22 = Word(m, 1, 1);
    const std::uint32_t m23 = Word(m, 1, 2), m24 = Word(m, 1, 3), m31 = Word(m, 2, 0);
    const std::uint32_t m32 = Word(m, 2, 1), m33 = Word(m, 2, 2), m34 = Word(m, 2, 3);
    const std::uint32_t m41 = Word(m, 3, 0), m42 = Word(m, 3, 1), m43 = Word(m, 3, 2);
    const std::uint32_t m44 = Word(m, 3, 3);
    StoreWordRow(out, 0, m11, m21, m31, m41);
    StoreWordRow(out, 1, m12, m22, m32, m42);
    StoreWordRow(out, 2, m13, m23, m33, m43);
    StoreWordRow(out, 3, m14, m24, m34, m44);
    return out;
}

float MatrixfDeterminant(const MXMATRIX* m) {
    const double m11 = D(m->_11), m12 = D(m->_12), m13 = D(m->_13), m14 = D(m->_14);
    const double m21 = D(m->_21), m22 = D(m->_22), m23 = D(m->_23), m24 = D(m->_24);

    // 2x2 sub-determinants of rows 3 and 4; the digits name the two columns.
    const double s12 = D(m->_31) * D(m->_42) - D(m->_32) * D(m->_41);
    const double s13 = D(m->_31) * D(m->_43) - D(m->_33) * D(m->_41);
    const double s14 = D(m->_31) * D(m->_44) - D(m->_34) * D(m->_41);
    const double s23 = D(m->_32) * D(m->_43) - D(m->_33) * D(m->_42);
    const double s24 = D(m->_32) * D(m->_44) - D(m->_34) * D(m->_42);
    const double s34 = D(m->_33) * D(m->_44) - D(m->_34) * D(m->_43);

    // Expansion along the first row.
    const double c1 = m22 * s34 - m23 * s24 + m24 * s23;
    const double c2 = m21 * s34 - m23 * s14 + m24 * s13;
    const double c3 = m21 * s24 - m22 * s14 + m24 * s12;
    const double c4 = m21 * s23 - m22 * s13 + m23 * s12;
    return NarrowToFloat(m11 * c1 - m12 * c2 + m13 * c3 - m14 * c4);
}

}  // namespace mx::ref
