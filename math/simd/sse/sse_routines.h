// The SSE family's routines, each with the signature of its public
// function (see the entry list).
#pragma once

#include "routine_table.h"

namespace mx::sse {

MX_DECLARE_ROUTINE(Vec2Transform);
MX_DECLARE_ROUTINE(Vec3Transform);
MX_DECLARE_ROUTINE(Vec4Transform);
MX_DECLARE_ROUTINE(MatrixMultiply);
MX_DECLARE_ROUTINE(MatrixMultiplyTranspose);
MX_DECLARE_ROUTINE(Vec2TransformNormal);
MX_DECLARE_ROUTINE(Vec3TransformNormal);
MX_DECLARE_ROUTINE(Vec3Normalize);
MX_DECLARE_ROUTINE(Vec4Normalize);
MX_DECLARE_ROUTINE(Vec2TransformCoord);
MX_DECLARE_ROUTINE(Vec3TransformCoord);
MX_DECLARE_ROUTINE(MatrixfDeterminant);
MX_DECLARE_ROUTINE(PlaneFromPoints);
MX_DECLARE_ROUTINE(Vec4Cross);
MX_DECLARE_ROUTINE(Vec2Hermite);
MX_DECLARE_ROUTINE(MatrixInverse);
MX_DECLARE_ROUTINE(QuaternionMultiply);
MX_DECLARE_ROUTINE(QuaternionNormalize);
MX_DECLARE_ROUTINE(PlaneNormalize);
MX_DECLARE_ROUTINE(PlaneIntersectLine);
MX_DECLARE_ROUTINE(QuaternionRotationMatrix);
MX_DECLARE_ROUTINE(QuaternionRotationYawPitchRoll);
MX_DECLARE_ROUTINE(MatrixShadow);
MX_DECLARE_ROUTINE(MatrixReflect);
MX_DECLARE_ROUTINE(QuaternionInverse);
MX_DECLARE_ROUTINE(Vec2CatmullRom);
MX_DECLARE_ROUTINE(Vec2BaryCentric);
MX_DECLARE_ROUTINE(Vec3Hermite);
MX_DECLARE_ROUTINE(Vec3CatmullRom);
MX_DECLARE_ROUTINE(Vec3BaryCentric);
MX_DECLARE_ROUTINE(Vec4Hermite);
MX_DECLARE_ROUTINE(Vec4CatmullRom);
MX_DECLARE_ROUTINE(Vec4BaryCentric);

// Sines and cosines of four angles. All three arrays are 16-byte aligned.
void SinCos4(const float* angles, float* sines, float* cosines);

}  // namespace mx::sse
