// The SSE2 family's routines, each with the signature of its public
// function (see the entry list).
#pragma once

#include "routine_table.h"

namespace mx::sse2 {

MX_DECLARE_ROUTINE(Vec3Normalize);
MX_DECLARE_ROUTINE(PlaneFromPoints);
MX_DECLARE_ROUTINE(Vec4Cross);
MX_DECLARE_ROUTINE(PlaneNormalize);
MX_DECLARE_ROUTINE(QuaternionRotationMatrix);
MX_DECLARE_ROUTINE(QuaternionRotationYawPitchRoll);
MX_DECLARE_ROUTINE(MatrixShadow);
MX_DECLARE_ROUTINE(MatrixReflect);
MX_DECLARE_ROUTINE(MatrixRotationX);
MX_DECLARE_ROUTINE(MatrixRotationY);

// Sines and cosines of four angles, with the same results as sse::SinCos4.
// All three arrays are 16-byte aligned.
void SinCos4(const float* angles, float* sines, float* cosines);
// (cos, sin, cos, sin) of one angle, the values SinCos4 gives for it; out
// needs no alignment.
void SinCosPair(float angle, float* out);

}  // namespace mx::sse2
