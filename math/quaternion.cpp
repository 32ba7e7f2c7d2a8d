// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

void QuaternionToAxisAngle(const MXQUATERNION*, MXVECTOR3*, float*) {}
MXQUATERNION* QuaternionRotationMatrix(MXQUATERNION* out, const MXMATRIX*) {
    return out;
}
MXQUATERNION* QuaternionRotationAxis(MXQUATERNION* out, const MXVECTOR3*, float) {
    return out;
}
MXQUATERNION* QuaternionRotationYawPitchRoll(MXQUATERNION* out, float, float, float) {
    return out;
}
MXQUATERNION* QuaternionMultiply(MXQUATERNION* out, const MXQUATERNION*, const MXQUATERNION*) {
    return out;
}
MXQUATERNION* QuaternionNormalize(MXQUATERNION* out, const MXQUATERNION*) {
    return out;
}
MXQUATERNION* QuaternionInverse(MXQUATERNION* out, const MXQUATERNION*) {
    return out;
}
MXQUATERNION* QuaternionLn(MXQUATERNION* out, const MXQUATERNION*) {
    return out;
}
MXQUATERNION* QuaternionExp(MXQUATERNION* out, const MXQUATERNION*) {
    return out;
}
MXQUATERNION* QuaternionSlerp(MXQUATERNION* out, const MXQUATERNION*, const MXQUATERNION*, float) {
    return out;
}
MXQUATERNION* QuaternionSquad(MXQUATERNION* out, const MXQUATERNION*, const MXQUATERNION*,
                              const MXQUATERNION*, const MXQUATERNION*, float) {
    return out;
}
void QuaternionSquadSetup(MXQUATERNION*, MXQUATERNION*, MXQUATERNION*, const MXQUATERNION*,
                          const MXQUATERNION*, const MXQUATERNION*, const MXQUATERNION*) {}
MXQUATERNION* QuaternionBaryCentric(MXQUATERNION* out, const MXQUATERNION*, const MXQUATERNION*,
                                    const MXQUATERNION*, float, float) {
    return out;
}

}  // namespace mx::ref
