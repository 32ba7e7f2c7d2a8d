// The x86 family's table of routines.
#include "families.h"
#include "x86_routines.h"

namespace mx {

// Constant-initialized like kSse2Routines; the eight entries, in RoutineTable's member order,
// include the Vec3Normalize that uses the unrefined table estimate of 1/sqrt.
constinit const RoutineTable kX86Routines{
    .Vec2Transform = x86::Vec2Transform,
    .Vec3Transform = x86::Vec3Transform,
    .Vec4Transform = x86::Vec4Transform,
    .MatrixMultiply = x86::MatrixMultiply,
    .MatrixMultiplyTranspose = x86::MatrixMultiplyTranspose,
    .Vec2TransformNormal = x86::Vec2TransformNormal,
    .Vec3TransformNormal = x86::Vec3TransformNormal,
    .Vec3Normalize = x86::Vec3Normalize,
};

}  // namespace mx
