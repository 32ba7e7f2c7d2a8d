// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

MXPLANE* PlaneNormalize(MXPLANE* out, const MXPLANE*) {
    return out;
}
MXVECTOR3* PlaneIntersectLine(MXVECTOR3* out, const MXPLANE*, const MXVECTOR3*, const MXVECTOR3*) {
    return out;
}
MXPLANE* PlaneFromPointNormal(MXPLANE* out, const MXVECTOR3*, const MXVECTOR3*) {
    return out;
}
MXPLANE* PlaneFromPoints(MXPLANE* out, const MXVECTOR3*, const MXVECTOR3*, const MXVECTOR3*) {
    return out;
}
MXPLANE* PlaneTransform(MXPLANE* out, const MXPLANE*, const MXMATRIX*) {
    return out;
}

}  // namespace mx::ref
