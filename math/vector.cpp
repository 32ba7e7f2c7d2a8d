// Placeholder definitions, replaced by the real routines.
#include "reference.h"

namespace mx::ref {

MXVECTOR2* Vec2Normalize(MXVECTOR2* out, const MXVECTOR2*) {
    return out;
}
MXVECTOR3* Vec3Normalize(MXVECTOR3* out, const MXVECTOR3*) {
    return out;
}
MXVECTOR4* Vec4Normalize(MXVECTOR4* out, const MXVECTOR4*) {
    return out;
}
MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2*, const MXMATRIX*) {
    return out;
}
MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3*, const MXMATRIX*) {
    return out;
}
MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4*, const MXMATRIX*) {
    return out;
}
MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2*, const MXMATRIX*) {
    return out;
}
MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3*, const MXMATRIX*) {
    return out;
}
MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2*, const MXMATRIX*) {
    return out;
}
MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3*, const MXMATRIX*) {
    return out;
}
MXVECTOR4* Vec4Cross(MXVECTOR4* out, const MXVECTOR4*, const MXVECTOR4*, const MXVECTOR4*) {
    return out;
}

}  // namespace mx::ref
