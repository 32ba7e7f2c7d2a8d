// x86 family: Vec3Normalize.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "x86_routines.h"
#include "reference.h"

namespace mx::x86 {

MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3* v) {
    return ref::Vec3Normalize(out, v);
}

}  // namespace mx::x86
