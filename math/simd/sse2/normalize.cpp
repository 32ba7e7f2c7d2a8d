// SSE2 family: Vec3Normalize and PlaneNormalize. The SSE family's kernels,
// compiled here with this family's flags and its own copy of the constants;
// results are those of the SSE routines, bit for bit.
#include "../sse/normalize_kernels.h"
#include "sse2_routines.h"

namespace mx::sse2 {

MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return sse_kernels::Vec3Normalize(out, v);
}

MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE* p) {
    return sse_kernels::PlaneNormalize(out, p);
}

}  // namespace mx::sse2
