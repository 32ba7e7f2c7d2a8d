// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

MXVECTOR3* Vec3Project(MXVECTOR3* out, const MXVECTOR3*, const MXVIEWPORT*, const MXMATRIX*,
                       const MXMATRIX*, const MXMATRIX*) {
    return out;
}
MXVECTOR3* Vec3Unproject(MXVECTOR3* out, const MXVECTOR3*, const MXVIEWPORT*, const MXMATRIX*,
                         const MXMATRIX*, const MXMATRIX*) {
    return out;
}

}  // namespace mx::ref
