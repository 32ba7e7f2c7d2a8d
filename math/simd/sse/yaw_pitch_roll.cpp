// SSE family: QuaternionRotationYawPitchRoll.
#include "sincos_kernels.h"
#include "sse_routines.h"

namespace mx::sse {

MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float yaw, float pitch, float roll) {
    __m128 s;
    __m128 c;
    // The halved angles sit in lanes (roll, pitch, yaw, 0), so one four-lane pass yields every
    // sine and cosine the quaternion needs.
    sincos::SinCos4Lanes(sincos::HalfAngles(yaw, pitch, roll), &s, &c);
    _mm_storeu_ps(&out->x, sincos::YawPitchRollQuaternion(s, c));
    return out;
}

}  // namespace mx::sse
