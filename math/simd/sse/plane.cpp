// SSE family: PlaneIntersectLine.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXVECTOR3* PlaneIntersectLine(MXVECTOR3* out, const MXPLANE* p, const MXVECTOR3* v1, const MXVECTOR3* v2) {
    return ref::PlaneIntersectLine(out, p, v1, v2);
}

}  // namespace mx::sse
