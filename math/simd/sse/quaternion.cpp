// SSE family: QuaternionMultiply, QuaternionInverse.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXQUATERNION* QuaternionMultiply(MXQUATERNION* out, const MXQUATERNION* q1, const MXQUATERNION* q2) {
    return ref::QuaternionMultiply(out, q1, q2);
}

MXQUATERNION* QuaternionInverse(MXQUATERNION* out, const MXQUATERNION* q) {
    return ref::QuaternionInverse(out, q);
}

}  // namespace mx::sse
