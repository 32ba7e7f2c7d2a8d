// SSE family: MatrixMultiply, MatrixMultiplyTranspose, MatrixfDeterminant, MatrixInverse.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    return ref::MatrixMultiply(out, m1, m2);
}

MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    return ref::MatrixMultiplyTranspose(out, m1, m2);
}

float MatrixfDeterminant(const MXMATRIX* m) {
    return ref::MatrixfDeterminant(m);
}

MXMATRIX* MatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    return ref::MatrixInverse(out, determinant, m);
}

}  // namespace mx::sse
