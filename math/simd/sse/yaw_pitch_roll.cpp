// SSE family: QuaternionRotationYawPitchRoll.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch, float roll) {
    return ref::QuaternionRotationYawPitchRoll(out, yaw, pitch, roll);
}

}  // namespace mx::sse
