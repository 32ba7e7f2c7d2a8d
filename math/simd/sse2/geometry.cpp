// SSE2 family: PlaneFromPoints, Vec4Cross, QuaternionRotationMatrix, MatrixShadow, MatrixReflect.
// The same operations as the SSE family's, compiled here with this family's
// flags and constants.
#include "simd/sse/geometry_kernels.h"
#include "sse2_routines.h"

namespace mx::sse2 {

MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3) {
    return geometry::PlaneFromPoints(out, v1, v2, v3);
}

MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w) {
    return geometry::Vec4Cross(out, u, v, w);
}

MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    return geometry::QuaternionRotationMatrix(out, m);
}

MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane) {
    return geometry::MatrixShadow(out, light, plane);
}

MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE* plane) {
    return geometry::MatrixReflect(out, plane);
}

}  // namespace mx::sse2
