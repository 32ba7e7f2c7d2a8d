// SSE family: Vec2Transform, Vec3Transform, Vec4Transform, Vec2TransformNormal, Vec3TransformNormal, Vec2TransformCoord, Vec3TransformCoord.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXVECTOR4* Vec2Transform(MXVECTOR4* out, const MXVECTOR2* v, const MXMATRIX* m) {
    return ref::Vec2Transform(out, v, m);
}

MXVECTOR4* Vec3Transform(MXVECTOR4* out, const MXVECTOR3* v, const MXMATRIX* m) {
    return ref::Vec3Transform(out, v, m);
}

MXVECTOR4* Vec4Transform(MXVECTOR4* out, const MXVECTOR4* v, const MXMATRIX* m) {
    return ref::Vec4Transform(out, v, m);
}

MXVECTOR2* Vec2TransformNormal(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    return ref::Vec2TransformNormal(out, v, m);
}

MXVECTOR3* Vec3TransformNormal(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    return ref::Vec3TransformNormal(out, v, m);
}

MXVECTOR2* Vec2TransformCoord(MXVECTOR2* out, const MXVECTOR2* v, const MXMATRIX* m) {
    return ref::Vec2TransformCoord(out, v, m);
}

MXVECTOR3* Vec3TransformCoord(MXVECTOR3* out, const MXVECTOR3* v, const MXMATRIX* m) {
    return ref::Vec3TransformCoord(out, v, m);
}

}  // namespace mx::sse
