// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE*) {
    return out;
}
MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4*, const MXPLANE*) {
    return out;
}
MXMATRIX* MatrixScaling(MXMATRIX* out, float, float, float) {
    return out;
}
MXMATRIX* MatrixTranslation(MXMATRIX* out, float, float, float) {
    return out;
}
MXMATRIX* MatrixRotationX(MXMATRIX* out, float) {
    return out;
}
MXMATRIX* MatrixRotationY(MXMATRIX* out, float) {
    return out;
}
MXMATRIX* MatrixRotationZ(MXMATRIX* out, float) {
    return out;
}
MXMATRIX* MatrixRotationAxis(MXMATRIX* out, const MXVECTOR3*, float) {
    return out;
}
MXMATRIX* MatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION*) {
    return out;
}
MXMATRIX* MatrixRotationYawPitchRoll(MXMATRIX* out, float, float, float) {
    return out;
}
MXMATRIX* MatrixTransformation(MXMATRIX* out, const MXVECTOR3*, const MXQUATERNION*,
                               const MXVECTOR3*, const MXVECTOR3*, const MXQUATERNION*,
                               const MXVECTOR3*) {
    return out;
}
MXMATRIX* MatrixAffineTransformation(MXMATRIX* out, float, const MXVECTOR3*, const MXQUATERNION*,
                                     const MXVECTOR3*) {
    return out;
}

}  // namespace mx::ref

extern "C" MXMATRIX* MxMatrixLookAtLH(MXMATRIX* out, const MXVECTOR3*, const MXVECTOR3*,
                                      const MXVECTOR3*) {
    return out;
}
extern "C" MXMATRIX* MxMatrixOrthoLH(MXMATRIX* out, float, float, float, float) {
    return out;
}
