// A MXMATRIX as 16 little-endian floats, row by row.
#ifndef CORVIEL_SRC_MATRIX_BYTES_H
#define CORVIEL_SRC_MATRIX_BYTES_H

#include <mx/mx.h>

#include <cstddef>

#include "le_bytes.h"

namespace corviel {

// Sixteen 4-byte floats, 64 bytes in all.
inline constexpr std::size_t kMatrixBytes = 16 * 4;

inline void PutMatrix(unsigned char* out, const MXMATRIX& m) noexcept {
    // Row-major order, starting with _11 through _14.
    const float v[16] = {m._11, m._12, m._13, m._14, m._21, m._22, m._23, m._24,
                         m._31, m._32, m._33, m._34, m._41, m._42, m._43, m._44};
    // Each float is stored bitwise as a little-endian 32-bit value at offset 4 * i, so out must
    // hold 64 bytes.
    for (int i = 0; i < 16; ++i) PutF32(out + 4 * i, v[i]);
}

inline MXMATRIX GetMatrix(const unsigned char* in) noexcept {
    float v[16];
    for (int i = 0; i < 16; ++i) v[i] = GetF32(in + 4 * i);
    // This reads the floats back in the same row order, so GetMatrix of PutMatrix gives back the
    // same bits.
    return MXMATRIX{v[0], v[1], v[2],  v[3],  v[4],  v[5],  v[6],  v[7],
                    v[8], v[9], v[10], v[11], v[12], v[13], v[14], v[15]};
}

}  // namespace corviel

#endif
