// SSE family: Vec2Hermite, Vec3Hermite, Vec4Hermite, Vec2CatmullRom, Vec3CatmullRom, Vec4CatmullRom, Vec2BaryCentric, Vec3BaryCentric, Vec4BaryCentric.
// PLACEHOLDER: forwards to the reference routine until the family's own
// routine is written.
#include "sse_routines.h"
#include "reference.h"

namespace mx::sse {

MXVECTOR2* Vec2Hermite(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* t1, const MXVECTOR2* v2, const MXVECTOR2* t2, float s) {
    return ref::Vec2Hermite(out, v1, t1, v2, t2, s);
}

MXVECTOR3* Vec3Hermite(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* t1, const MXVECTOR3* v2, const MXVECTOR3* t2, float s) {
    return ref::Vec3Hermite(out, v1, t1, v2, t2, s);
}

MXVECTOR4* Vec4Hermite(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* t1, const MXVECTOR4* v2, const MXVECTOR4* t2, float s) {
    return ref::Vec4Hermite(out, v1, t1, v2, t2, s);
}

MXVECTOR2* Vec2CatmullRom(MXVECTOR2* out, const MXVECTOR2* v0, const MXVECTOR2* v1, const MXVECTOR2* v2, const MXVECTOR2* v3, float s) {
    return ref::Vec2CatmullRom(out, v0, v1, v2, v3, s);
}

MXVECTOR3* Vec3CatmullRom(MXVECTOR3* out, const MXVECTOR3* v0, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3, float s) {
    return ref::Vec3CatmullRom(out, v0, v1, v2, v3, s);
}

MXVECTOR4* Vec4CatmullRom(MXVECTOR4* out, const MXVECTOR4* v0, const MXVECTOR4* v1, const MXVECTOR4* v2, const MXVECTOR4* v3, float s) {
    return ref::Vec4CatmullRom(out, v0, v1, v2, v3, s);
}

MXVECTOR2* Vec2BaryCentric(MXVECTOR2* out, const MXVECTOR2* v1, const MXVECTOR2* v2, const MXVECTOR2* v3, float f, float g) {
    return ref::Vec2BaryCentric(out, v1, v2, v3, f, g);
}

MXVECTOR3* Vec3BaryCentric(MXVECTOR3* out, const MXVECTOR3* v1, const MXVECTOR3* v2, const MXVECTOR3* v3, float f, float g) {
    return ref::Vec3BaryCentric(out, v1, v2, v3, f, g);
}

MXVECTOR4* Vec4BaryCentric(MXVECTOR4* out, const MXVECTOR4* v1, const MXVECTOR4* v2, const MXVECTOR4* v3, float f, float g) {
    return ref::Vec4BaryCentric(out, v1, v2, v3, f, g);
}

}  // namespace mx::sse
