// The one list of the dispatched functions, in function-table order.
//
// This is the only place where the order of the table is written. Everything
// indexed by entry (the reference routines, every family's table of routines,
// the public entries) is generated from it, so an entry cannot be added,
// dropped or moved in one place and not in another.
//
// MX_FOR_EACH_ENTRY(X) expands X(index, Name, Result, (parameters), (arguments))
// once per entry, in table order. Name is the function's name without the Mx
// prefix; the public entry is Mx##Name. The index is stated so that a reader
// can find an entry by number; routine_table.h checks it against the position.
#pragma once

#include "mx/mx.h"

// clang-format off
#define MX_FOR_EACH_ENTRY(X)                                                                      \
    X(0, Vec2Transform, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m), (out, v, m)) \
    X(1, Vec3Transform, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m), (out, v, m)) \
    X(2, Vec4Transform, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m), (out, v, m)) \
    X(3, MatrixMultiply, MXMATRIX*, (MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2), (out, m1, m2)) \
    X(4, MatrixMultiplyTranspose, MXMATRIX*, (MXMATRIX* out, const MXMATRIX* m1, const MXMATRIX* m2), (out, m1, m2)) \
    X(5, Vec2TransformNormal, MXVECTOR2*, (MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m), (out, v, m)) \
    X(6, Vec3TransformNormal, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m), (out, v, m)) \
    X(7, Vec3Normalize, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v), (out, v)) \
    X(8, Vec4Normalize, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR4* v), (out, v)) \
    X(9, Vec2TransformCoord, MXVECTOR2*, (MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m), (out, v, m)) \
    X(10, Vec3TransformCoord, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m), (out, v, m)) \
    X(11, MatrixfDeterminant, float, (const MXMATRIX* m), (m)) \
    X(12, PlaneFromPointNormal, MXPLANE*, (MXPLANE* out, const MXVECTOR3* point, const MXVECTOR3* normal), (out, point, normal)) \
    X(13, PlaneFromPoints, MXPLANE*, (MXPLANE* out, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3), (out, v1, v2, v3)) \
    X(14, Vec3Project, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport, const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world), (out, v, viewport, projection, view, world)) \
    X(15, Vec3Unproject, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport, const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world), (out, v, viewport, projection, view, world)) \
    X(16, Vec4Cross, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR4* u, const MXVECTOR4* v, const MXVECTOR4* w), (out, u, v, w)) \
    X(17, Vec2Hermite, MXVECTOR2*, (MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1, const MXVECTOR2* v2, const MXVECTOR2* t2, float s), (out, v1, t1, v2, t2, s)) \
    X(18, MatrixInverse, MXMATRIX*, (MXMATRIX* out, float* determinant, const MXMATRIX* m), (out, determinant, m)) \
    X(19, QuaternionMultiply, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2), (out, q1, q2)) \
    X(20, QuaternionNormalize, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q), (out, q)) \
    X(21, PlaneNormalize, MXPLANE*, (MXPLANE* out, const MXPLANE* p), (out, p)) \
    X(22, PlaneIntersectLine, MXVECTOR3*, (MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1, const MXVECTOR3* v2), (out, p, v1, v2)) \
    X(23, QuaternionToAxisAngle, void, (const MXQUATERNION* q, MXVECTOR3* axis, float* angle), (q, axis, angle)) \
    X(24, QuaternionRotationMatrix, MXQUATERNION*, (MXQUATERNION* out, const MXMATRIX* m), (out, m)) \
    X(25, QuaternionRotationYawPitchRoll, MXQUATERNION*, (MXQUATERNION* out, float yaw, float pitch, float roll), (out, yaw, pitch, roll)) \
    X(26, MatrixTranslation, MXMATRIX*, (MXMATRIX* out, float x, float y, float z), (out, x, y, z)) \
    X(27, MatrixShadow, MXMATRIX*, (MXMATRIX* out, const MXVECTOR4* light, const MXPLANE* plane), (out, light, plane)) \
    X(28, MatrixReflect, MXMATRIX*, (MXMATRIX* out, const MXPLANE* plane), (out, plane)) \
    X(29, QuaternionRotationAxis, MXQUATERNION*, (MXQUATERNION* out, const MXVECTOR3* axis, float angle), (out, axis, angle)) \
    X(30, MatrixRotationX, MXMATRIX*, (MXMATRIX* out, float angle), (out, angle)) \
    X(31, MatrixRotationY, MXMATRIX*, (MXMATRIX* out, float angle), (out, angle)) \
    X(32, MatrixRotationZ, MXMATRIX*, (MXMATRIX* out, float angle), (out, angle)) \
    X(33, MatrixScaling, MXMATRIX*, (MXMATRIX* out, float sx, float sy, float sz), (out, sx, sy, sz)) \
    X(34, PlaneTransform, MXPLANE*, (MXPLANE* out, const MXPLANE* p, const MXMATRIX* m), (out, p, m)) \
    X(35, QuaternionSlerp, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2, float t), (out, q1, q2, t)) \
    X(36, QuaternionBaryCentric, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2, const MXQUATERNION* q3, float f, float g), (out, q1, q2, q3, f, g)) \
    X(37, MatrixTranspose, MXMATRIX*, (MXMATRIX* out, const MXMATRIX* m), (out, m)) \
    X(38, MatrixRotationQuaternion, MXMATRIX*, (MXMATRIX* out, const MXQUATERNION* q), (out, q)) \
    X(39, MatrixTransformation, MXMATRIX*, (MXMATRIX* out, const MXVECTOR3* scalingCenter, const MXQUATERNION* scalingRotation, const MXVECTOR3* scaling, const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation, const MXVECTOR3* translation), (out, scalingCenter, scalingRotation, scaling, rotationCenter, rotation, translation)) \
    X(40, MatrixRotationYawPitchRoll, MXMATRIX*, (MXMATRIX* out, float yaw, float pitch, float roll), (out, yaw, pitch, roll)) \
    X(41, MatrixAffineTransformation, MXMATRIX*, (MXMATRIX* out, float scaling, const MXVECTOR3* rotationCenter, const MXQUATERNION* rotation, const MXVECTOR3* translation), (out, scaling, rotationCenter, rotation, translation)) \
    X(42, MatrixRotationAxis, MXMATRIX*, (MXMATRIX* out, const MXVECTOR3* axis, float angle), (out, axis, angle)) \
    X(43, QuaternionSquad, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* a, const MXQUATERNION* b, const MXQUATERNION* c, float t), (out, q1, a, b, c, t)) \
    X(44, QuaternionInverse, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q), (out, q)) \
    X(45, QuaternionSquadSetup, void, (MXQUATERNION* a, MXQUATERNION* b, MXQUATERNION* c, const MXQUATERNION* q0, const MXQUATERNION* q1, const MXQUATERNION* q2, const MXQUATERNION* q3), (a, b, c, q0, q1, q2, q3)) \
    X(46, Vec2Normalize, MXVECTOR2*, (MXVECTOR2* out, const MXVECTOR2* v), (out, v)) \
    X(47, Vec2CatmullRom, MXVECTOR2*, (MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1, const MXVECTOR2* v2, const MXVECTOR2* v3, float s), (out, v0, v1, v2, v3, s)) \
    X(48, Vec2BaryCentric, MXVECTOR2*, (MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2, const MXVECTOR2* v3, float f, float g), (out, v1, v2, v3, f, g)) \
    X(49, Vec3Hermite, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1, const MXVECTOR3* v2, const MXVECTOR3* t2, float s), (out, v1, t1, v2, t2, s)) \
    X(50, Vec3CatmullRom, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3, float s), (out, v0, v1, v2, v3, s)) \
    X(51, Vec3BaryCentric, MXVECTOR3*, (MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3, float f, float g), (out, v1, v2, v3, f, g)) \
    X(52, Vec4Hermite, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1, const MXVECTOR4* v2, const MXVECTOR4* t2, float s), (out, v1, t1, v2, t2, s)) \
    X(53, Vec4CatmullRom, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1, const MXVECTOR4* v2, const MXVECTOR4* v3, float s), (out, v0, v1, v2, v3, s)) \
    X(54, Vec4BaryCentric, MXVECTOR4*, (MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2, const MXVECTOR4* v3, float f, float g), (out, v1, v2, v3, f, g)) \
    X(55, QuaternionLn, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q), (out, q)) \
    X(56, QuaternionExp, MXQUATERNION*, (MXQUATERNION* out, const MXQUATERNION* q), (out, q))
// clang-format on
