// SSE2 family: PlaneFromPoints, Vec4Cross, QuaternionRotationMatrix, MatrixShadow, MatrixReflect.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse2_routines.h"
#include "reference.h"

namespace mx::sse2 {

MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3) {
    return ref::PlaneFromPoints(out, v1, v2, v3);
}

MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w) {
    return ref::Vec4Cross(out, u, v, w);
}

MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    return ref::QuaternionRotationMatrix(out, m);
}

MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane) {
    return ref::MatrixShadow(out, light, plane);
}

MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE* plane) {
    return ref::MatrixReflect(out, plane);
}

}  // namespace mx::sse2
