// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX*, const MXMATRIX*) {
    return out;
}
MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX*, const MXMATRIX*) {
    return out;
}
MXMATRIX* MatrixInverse(MXMATRIX* out, float*, const MXMATRIX*) {
    return out;
}
MXMATRIX* MatrixTranspose(MXMATRIX* out, const MXMATRIX*) {
    return out;
}
float MatrixfDeterminant(const MXMATRIX*) {
    return 0.0f;
}

}  // namespace mx::ref
