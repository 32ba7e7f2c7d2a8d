// The SSE family's table of routines.
#include "families.h"
#include "sse_routines.h"

namespace mx {

// constinit makes this table a constant-initialised static, so it is filled before any dynamic
// initialiser runs and can be read during static start-up. Designated initialisers must follow
// RoutineTable's member order, so an entry moved out of that order fails to compile. Each slot
// holds the sse routine of the same name, including the curve routines defined alongside it.
constinit const RoutineTable kSseRoutines{
    .Vec2Transform = sse::Vec2Transform,
    .Vec3Transform = sse::Vec3Transform,
    .Vec4Transform = sse::Vec4Transform,
    .MatrixMultiply = sse::MatrixMultiply,
    .MatrixMultiplyTranspose = sse::MatrixMultiplyTranspose,
    .Vec2TransformNormal = sse::Vec2TransformNormal,
    .Vec3TransformNormal = sse::Vec3TransformNormal,
    .Vec3Normalize = sse::Vec3Normalize,
    .Vec4Normalize = sse::Vec4Normalize,
    .Vec2TransformCoord = sse::Vec2TransformCoord,
    .Vec3TransformCoord = sse::Vec3TransformCoord,
    .MatrixfDeterminant = sse::MatrixfDeterminant,
    .PlaneFromPoints = sse::PlaneFromPoints,
    .Vec4Cross = sse::Vec4Cross,
    .Vec2Hermite = sse::Vec2Hermite,
    .MatrixInverse = sse::MatrixInverse,
    .QuaternionMultiply = sse::QuaternionMultiply,
    .QuaternionNormalize = sse::QuaternionNormalize,
    .PlaneNormalize = sse::PlaneNormalize,
    .PlaneIntersectLine = sse::PlaneIntersectLine,
    .QuaternionRotationMatrix = sse::QuaternionRotationMatrix,
    .QuaternionRotationYawPitchRoll = sse::QuaternionRotationYawPitchRoll,
    .MatrixShadow = sse::MatrixShadow,
    .MatrixReflect = sse::MatrixReflect,
    .QuaternionInverse = sse::QuaternionInverse,
    .Vec2CatmullRom = sse::Vec2CatmullRom,
    .Vec2BaryCentric = sse::Vec2BaryCentric,
    .Vec3Hermite = sse::Vec3Hermite,
    .Vec3CatmullRom = sse::Vec3CatmullRom,
    .Vec3BaryCentric = sse::Vec3BaryCentric,
    .Vec4Hermite = sse::Vec4Hermite,
    .Vec4CatmullRom = sse::Vec4CatmullRom,
    .Vec4BaryCentric = sse::Vec4BaryCentric,
};

}  // namespace mx
