// SSE2 family: QuaternionRotationYawPitchRoll, MatrixRotationX, MatrixRotationY.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse2_routines.h"
#include "reference.h"

namespace mx::sse2 {

MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch, float roll) {
    return ref::QuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}

MXMATRIX* MatrixRotationX(MXMATRIX* out, float angle) {
    return ref::MatrixRotationX(out, angle);
}

MXMATRIX* MatrixRotationY(MXMATRIX* out, float angle) {
    return ref::MatrixRotationY(out, angle);
}

}  // namespace mx::sse2
