// Public entries of the dispatched functions: each forwards its arguments
// unchanged to the routine that serves it.

#include "mx/mx.h"
#include "reference.h"

extern "C" {

MXMATRIX* MxMatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    return mx::ref::MatrixMultiply(out, m1, m2);
}
MXMATRIX* MxMatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2) {
    return mx::ref::MatrixMultiplyTranspose(out, m1, m2);
}
MXMATRIX* MxMatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m) {
    return mx::ref::MatrixInverse(out, determinant, m);
}
MXMATRIX* MxMatrixTranspose(MXMATRIX* out, const MXMATRIX* m) {
    return mx::ref::MatrixTranspose(out, m);
}
float MxMatrixfDeterminant(const MXMATRIX* m) {
    return mx::ref::MatrixfDeterminant(m);
}
MXMATRIX* MxMatrixReflect(MXMATRIX* out, const MXPLANE* plane) {
    return mx::ref::MatrixReflect(out, plane);
}
MXMATRIX* MxMatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane) {
    return mx::ref::MatrixShadow(out, light, plane);
}
MXMATRIX* MxMatrixScaling(MXMATRIX* out, float sx, float sy, float sz) {
    return mx::ref::MatrixScaling(out, sx, sy, sz);
}
MXMATRIX* MxMatrixTranslation(MXMATRIX* out, float x, float y, float z) {
    return mx::ref::MatrixTranslation(out, x, y, z);
}
MXMATRIX* MxMatrixRotationX(MXMATRIX* out, float angle) {
    return mx::ref::MatrixRotationX(out, angle);
}
MXMATRIX* MxMatrixRotationY(MXMATRIX* out, float angle) {
    return mx::ref::MatrixRotationY(out, angle);
}
MXMATRIX* MxMatrixRotationZ(MXMATRIX* out, float angle) {
    return mx::ref::MatrixRotationZ(out, angle);
}
MXMATRIX* MxMatrixRotationAxis(MXMATRIX* out, const MXVECTOR3* axis, float angle) {
    return mx::ref::MatrixRotationAxis(out, axis, angle);
}
MXMATRIX* MxMatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q) {
    return mx::ref::MatrixRotationQuaternion(out, q);
}
MXMATRIX* MxMatrixRotationYawPitchRoll(MXMATRIX* out, float yaw, float pitch, float roll) {
    return mx::ref::MatrixRotationYawPitchRoll(out, yaw, pitch, roll);
}
MXMATRIX* MxMatrixTransformation(MXMATRIX* out, const MXVECTOR3* scalingCenter,
                                 const MXQUATERNION* scalingRotation, const MXVECTOR3* scaling,
                                 const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation,
                                 const MXVECTOR3* translation) {
    return mx::ref::MatrixTransformation(out, scalingCenter, scalingRotation, scaling,
                                         rotationCenter, rotation, translation);
}
MXMATRIX* MxMatrixAffineTransformation(MXMATRIX* out, float scaling,
                                       const MXVECTOR3* rotationCenter,
                                       const MXQUATERNION* rotation, const MXVECTOR3* translation) {
    return mx::ref::MatrixAffineTransformation(out, scaling, rotationCenter, rotation, translation);
}
MXVECTOR2* MxVec2Normalize(MXVECTOR2* out, const MXVECTOR2* v) {
    return mx::ref::Vec2Normalize(out, v);
}
MXVECTOR3* MxVec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return mx::ref::Vec3Normalize(out, v);
}
MXVECTOR4* MxVec4Normalize(MXVECTOR4* out, const MXVECTOR4* v) {
    return mx::ref::Vec4Normalize(out, v);
}
MXVECTOR4* MxVec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    return mx::ref::Vec2Transform(out, v, m);
}
MXVECTOR4* MxVec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    return mx::ref::Vec3Transform(out, v, m);
}
MXVECTOR4* MxVec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    return mx::ref::Vec4Transform(out, v, m);
}
MXVECTOR2* MxVec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    return mx::ref::Vec2TransformCoord(out, v, m);
}
MXVECTOR3* MxVec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    return mx::ref::Vec3TransformCoord(out, v, m);
}
MXVECTOR2* MxVec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    return mx::ref::Vec2TransformNormal(out, v, m);
}
MXVECTOR3* MxVec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    return mx::ref::Vec3TransformNormal(out, v, m);
}
MXVECTOR2* MxVec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1,
                         const MXVECTOR2* v2, const MXVECTOR2* t2, float s) {
    return mx::ref::Vec2Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR3* MxVec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1,
                         const MXVECTOR3* v2, const MXVECTOR3* t2, float s) {
    return mx::ref::Vec3Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR4* MxVec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1,
                         const MXVECTOR4* v2, const MXVECTOR4* t2, float s) {
    return mx::ref::Vec4Hermite(out, v1, t1, v2, t2, s);
}
MXVECTOR2* MxVec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1,
                            const MXVECTOR2* v2, const MXVECTOR2* v3, float s) {
    return mx::ref::Vec2CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR3* MxVec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1,
                            const MXVECTOR3* v2, const MXVECTOR3* v3, float s) {
    return mx::ref::Vec3CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR4* MxVec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1,
                            const MXVECTOR4* v2, const MXVECTOR4* v3, float s) {
    return mx::ref::Vec4CatmullRom(out, v0, v1, v2, v3, s);
}
MXVECTOR2* MxVec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2,
                             const MXVECTOR2* v3, float f, float g) {
    return mx::ref::Vec2BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR3* MxVec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                             const MXVECTOR3* v3, float f, float g) {
    return mx::ref::Vec3BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR4* MxVec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2,
                             const MXVECTOR4* v3, float f, float g) {
    return mx::ref::Vec4BaryCentric(out, v1, v2, v3, f, g);
}
MXVECTOR4* MxVec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w) {
    return mx::ref::Vec4Cross(out, u, v, w);
}
MXPLANE* MxPlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    return mx::ref::PlaneNormalize(out, p);
}
MXVECTOR3* MxPlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1,
                                const MXVECTOR3* v2) {
    return mx::ref::PlaneIntersectLine(out, p, v1, v2);
}
MXPLANE* MxPlaneFromPointNormal(MXPLANE* out, const MXVECTOR3* point, const MXVECTOR3* normal) {
    return mx::ref::PlaneFromPointNormal(out, point, normal);
}
MXPLANE* MxPlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                           const MXVECTOR3* v3) {
    return mx::ref::PlaneFromPoints(out, v1, v2, v3);
}
MXPLANE* MxPlaneTransform(MXPLANE* out, const MXPLANE* p, const MXMATRIX* m) {
    return mx::ref::PlaneTransform(out, p, m);
}
void MxQuaternionToAxisAngle(const MXQUATERNION* q, MXVECTOR3* axis, float* angle) {
    mx::ref::QuaternionToAxisAngle(q, axis, angle);
}
MXQUATERNION* MxQuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m) {
    return mx::ref::QuaternionRotationMatrix(out, m);
}
MXQUATERNION* MxQuaternionRotationAxis(MXQUATERNION* out, const MXVECTOR3* axis, float angle) {
    return mx::ref::QuaternionRotationAxis(out, axis, angle);
}
MXQUATERNION* MxQuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch,
                                               float roll) {
    return mx::ref::QuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}
MXQUATERNION* MxQuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1,
                                   const MXQUATERNION* q2) {
    return mx::ref::QuaternionMultiply(out, q1, q2);
}
MXQUATERNION* MxQuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q) {
    return mx::ref::QuaternionNormalize(out, q);
}
MXQUATERNION* MxQuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q) {
    return mx::ref::QuaternionInverse(out, q);
}
MXQUATERNION* MxQuaternionLn(MXQUATERNION* out, const MXQUATERNION* q) {
    return mx::ref::QuaternionLn(out, q);
}
MXQUATERNION* MxQuaternionExp(MXQUATERNION* out, const MXQUATERNION* q) {
    return mx::ref::QuaternionExp(out, q);
}
MXQUATERNION* MxQuaternionSlerp(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2,
                                float t) {
    return mx::ref::QuaternionSlerp(out, q1, q2, t);
}
MXQUATERNION* MxQuaternionSquad(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* a,
                                const MXQUATERNION* b, const MXQUATERNION* c, float t) {
    return mx::ref::QuaternionSquad(out, q1, a, b, c, t);
}
void MxQuaternionSquadSetup(MXQUATERNION* a, MXQUATERNION* b, MXQUATERNION* c,
                            const MXQUATERNION* q0, const MXQUATERNION* q1, const MXQUATERNION* q2,
                            const MXQUATERNION* q3) {
    mx::ref::QuaternionSquadSetup(a, b, c, q0, q1, q2, q3);
}
MXQUATERNION* MxQuaternionBaryCentric(MXQUATERNION* out, const MXQUATERNION* q1,
                                      const MXQUATERNION* q2, const MXQUATERNION* q3, float f,
                                      float g) {
    return mx::ref::QuaternionBaryCentric(out, q1, q2, q3, f, g);
}
MXVECTOR3* MxVec3Project(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                         const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    return mx::ref::Vec3Project(out, v, viewport, projection, view, world);
}
MXVECTOR3* MxVec3Unproject(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                           const MXMATRIX* projection, const MXMATRIX* view,
                           const MXMATRIX* world) {
    return mx::ref::Vec3Unproject(out, v, viewport, projection, view, world);
}

}  // extern "C"
