// SSE2 family: Vec3Normalize, PlaneNormalize.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse2_routines.h"
#include "reference.h"

namespace mx::sse2 {

MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return ref::Vec3Normalize(out, v);
}

MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    return ref::PlaneNormalize(out, p);
}

}  // namespace mx::sse2
