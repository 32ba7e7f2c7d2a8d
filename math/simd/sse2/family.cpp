// The SSE2 family's table of routines.
#include "families.h"
#include "sse2_routines.h"

namespace mx {

// constinit makes this table constant-initialized, so it holds these ten routines before any
// dynamic initialization runs; the designated entries must follow RoutineTable's member order, and
// unnamed members take their defaults.
constinit const RoutineTable kSse2Routines{
    .Vec3Normalize = sse2::Vec3Normalize,
    .PlaneFromPoints = sse2::PlaneFromPoints,
    .Vec4Cross = sse2::Vec4Cross,
    .PlaneNormalize = sse2::PlaneNormalize,
    .QuaternionRotationMatrix = sse2::QuaternionRotationMatrix,
    .QuaternionRotationYawPitchRoll = sse2::QuaternionRotationYawPitchRoll,
    .MatrixShadow = sse2::MatrixShadow,
    .MatrixReflect = sse2::MatrixReflect,
    .MatrixRotationX = sse2::MatrixRotationX,
    .MatrixRotationY = sse2::MatrixRotationY,
};

}  // namespace mx
