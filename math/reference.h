// Reference routines: the portable implementation of every function that the
// public entries dispatch to. Routines that need another dispatched function
// call it through its public entry, so that a tuned routine, once installed
// in front of a reference one, serves every caller.
#pragma once

#include "mx/mx.h"

namespace mx::ref {

MXMATRIX* MatrixMultiply(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2);
MXMATRIX* MatrixMultiplyTranspose(MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2);
MXMATRIX* MatrixInverse(MXMATRIX* out, float* determinant, const MXMATRIX* m);
MXMATRIX* MatrixTranspose(MXMATRIX* out, const MXMATRIX* m);
float MatrixfDeterminant(const MXMATRIX* m);
MXMATRIX* MatrixReflect(MXMATRIX* out, const MXPLANE* plane);
MXMATRIX* MatrixShadow(MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane);
MXMATRIX* MatrixScaling(MXMATRIX* out, float sx, float sy, float sz);
MXMATRIX* MatrixTranslation(MXMATRIX* out, float x, float y, float z);
MXMATRIX* MatrixRotationX(MXMATRIX* out, float angle);
MXMATRIX* MatrixRotationY(MXMATRIX* out, float angle);
MXMATRIX* MatrixRotationZ(MXMATRIX* out, float angle);
MXMATRIX* MatrixRotationAxis(MXMATRIX* out, const MXVECTOR3* axis, float angle);
MXMATRIX* MatrixRotationQuaternion(MXMATRIX* out, const MXQUATERNION* q);
MXMATRIX* MatrixRotationYawPitchRoll(MXMATRIX* out, float yaw, float pitch, float roll);
MXMATRIX* MatrixTransformation(MXMATRIX* out, const MXVECTOR3* scalingCenter,
                               const MXQUATERNION* scalingRotation, const MXVECTOR3* scaling,
                               const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation,
                               const MXVECTOR3* translation);
MXMATRIX* MatrixAffineTransformation(MXMATRIX* out, float scaling, const MXVECTOR3* rotationCenter,
                                     const MXQUATERNION* rotation, const MXVECTOR3* translation);
MXVECTOR2* Vec2Normalize(MXVECTOR2* out, const MXVECTOR2* v);
MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v);
MXVECTOR4* Vec4Normalize(MXVECTOR4* out, const MXVECTOR4* v);
MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m);
MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m);
MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m);
MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m);
MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m);
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m);
MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m);
MXVECTOR2* Vec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1,
                       const MXVECTOR2* v2, const MXVECTOR2* t2, float s);
MXVECTOR3* Vec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1,
                       const MXVECTOR3* v2, const MXVECTOR3* t2, float s);
MXVECTOR4* Vec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1,
                       const MXVECTOR4* v2, const MXVECTOR4* t2, float s);
MXVECTOR2* Vec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1,
                          const MXVECTOR2* v2, const MXVECTOR2* v3, float s);
MXVECTOR3* Vec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1,
                          const MXVECTOR3* v2, const MXVECTOR3* v3, float s);
MXVECTOR4* Vec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1,
                          const MXVECTOR4* v2, const MXVECTOR4* v3, float s);
MXVECTOR2* Vec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2,
                           const MXVECTOR2* v3, float f, float g);
MXVECTOR3* Vec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                           const MXVECTOR3* v3, float f, float g);
MXVECTOR4* Vec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2,
                           const MXVECTOR4* v3, float f, float g);
MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w);
MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p);
MXVECTOR3* PlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1,
                              const MXVECTOR3* v2);
MXPLANE* PlaneFromPointNormal(MXPLANE* out, const MXVECTOR3* point, const MXVECTOR3* normal);
MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2,
                         const MXVECTOR3* v3);
MXPLANE* PlaneTransform(MXPLANE* out, const MXPLANE* p, const MXMATRIX* m);
void QuaternionToAxisAngle(const MXQUATERNION* q, MXVECTOR3* axis, float* angle);
MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX* m);
MXQUATERNION* QuaternionRotationAxis(MXQUATERNION* out, const MXVECTOR3* axis, float angle);
MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch, float roll);
MXQUATERNION* QuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2);
MXQUATERNION* QuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q);
MXQUATERNION* QuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q);
MXQUATERNION* QuaternionLn(MXQUATERNION* out, const MXQUATERNION* q);
MXQUATERNION* QuaternionExp(MXQUATERNION* out, const MXQUATERNION* q);
MXQUATERNION* QuaternionSlerp(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2,
                              float t);
MXQUATERNION* QuaternionSquad(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* a,
                              const MXQUATERNION* b, const MXQUATERNION* c, float t);
void QuaternionSquadSetup(MXQUATERNION* a, MXQUATERNION* b, MXQUATERNION* c, const MXQUATERNION* q0,
                          const MXQUATERNION* q1, const MXQUATERNION* q2, const MXQUATERNION* q3);
MXQUATERNION* QuaternionBaryCentric(MXQUATERNION* out, const MXQUATERNION* q1,
                                    const MXQUATERNION* q2, const MXQUATERNION* q3, float f,
                                    float g);
MXVECTOR3* Vec3Project(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                       const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world);
MXVECTOR3* Vec3Unproject(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                         const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world);

}  // namespace mx::ref
