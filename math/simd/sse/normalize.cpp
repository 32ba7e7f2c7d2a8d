// SSE family: Vec3Normalize, Vec4Normalize, QuaternionNormalize, PlaneNormalize.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return ref::Vec3Normalize(out, v);
}

MXVECTOR4* Vec4Normalize(MXVECTOR4* out, const MXVECTOR4* v) {
    return ref::Vec4Normalize(out, v);
}

MXQUATERNION* QuaternionNormalize(MXQUATERNION* out, const MXQUATERNION* q) {
    return ref::QuaternionNormalize(out, q);
}

MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    return ref::PlaneNormalize(out, p);
}

}  // namespace mx::sse
