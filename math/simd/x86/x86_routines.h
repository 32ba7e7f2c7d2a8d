// The x86 family's routines, each with the signature of its public
// function (see the entry list).
#pragma once

#include "routine_table.h"

namespace mx::x86 {

MX_DECLARE_ROUTINE(Vec2Transform);
MX_DECLARE_ROUTINE(Vec3Transform);
MX_DECLARE_ROUTINE(Vec4Transform);
MX_DECLARE_ROUTINE(MatrixMultiply);
MX_DECLARE_ROUTINE(MatrixMultiplyTranspose);
MX_DECLARE_ROUTINE(Vec2TransformNormal);
MX_DECLARE_ROUTINE(Vec3TransformNormal);
MX_DECLARE_ROUTINE(Vec3Normalize);

// The estimate of 1/sqrt(s) that Vec3Normalize multiplies by: the reciprocal-
// square-root table's line for s, scaled by s's exponent, unrounded. Meant for
// normal s > 0; any other pattern gives some value without harm.
long double RsqrtTableEstimate(float s);

}  // namespace mx::x86
