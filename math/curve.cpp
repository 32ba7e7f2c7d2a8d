// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

MXVECTOR2* Vec2Hermite(MXVECTOR2* out, const MXVECTOR2*, const MXVECTOR2*, const MXVECTOR2*,
                       const MXVECTOR2*, float) {
    return out;
}
MXVECTOR3* Vec3Hermite(MXVECTOR3* out, const MXVECTOR3*, const MXVECTOR3*, const MXVECTOR3*,
                       const MXVECTOR3*, float) {
    return out;
}
MXVECTOR4* Vec4Hermite(MXVECTOR4* out, const MXVECTOR4*, const MXVECTOR4*, const MXVECTOR4*,
                       const MXVECTOR4*, float) {
    return out;
}
MXVECTOR2* Vec2CatmullRom(MXVECTOR2* out, const MXVECTOR2*, const MXVECTOR2*, const MXVECTOR2*,
                          const MXVECTOR2*, float) {
    return out;
}
MXVECTOR3* Vec3CatmullRom(MXVECTOR3* out, const MXVECTOR3*, const MXVECTOR3*, const MXVECTOR3*,
                          const MXVECTOR3*, float) {
    return out;
}
MXVECTOR4* Vec4CatmullRom(MXVECTOR4* out, const MXVECTOR4*, const MXVECTOR4*, const MXVECTOR4*,
                          const MXVECTOR4*, float) {
    return out;
}
MXVECTOR2* Vec2BaryCentric(MXVECTOR2* out, const MXVECTOR2*, const MXVECTOR2*, const MXVECTOR2*,
                           float, float) {
    return out;
}
MXVECTOR3* Vec3BaryCentric(MXVECTOR3* out, const MXVECTOR3*, const MXVECTOR3*, const MXVECTOR3*,
                           float, float) {
    return out;
}
MXVECTOR4* Vec4BaryCentric(MXVECTOR4* out, const MXVECTOR4*, const MXVECTOR4*, const MXVECTOR4*,
                           float, float) {
    return out;
}

}  // namespace mx::ref
