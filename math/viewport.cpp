// Projection of points to the viewport and back.
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "narrow_to_float.h"
#include "reference.h"

namespace mx::ref {

namespace {

// world * view * projection of the matrices that are given, applied in that
// order. A single given matrix is used as it is; with none, the identity is
// written to temp. Returns the combined matrix: temp or the given one.
const MXMATRIX* Combine(MXMATRIX* temp, const MXMATRIX* projection, const MXMATRIX* view,
                        const MXMATRIX* world) {
    const MXMATRIX* combined = nullptr;
    for (const MXMATRIX* m : {world, view, projection}) {
        if (m == nullptr) continue;
        if (combined == nullptr) {
            combined = m;
        } else {
            MxMatrixMultiply(temp, combined, m);
            combined = temp;
        }
    }
    if (combined == nullptr) {
        *temp = MXMATRIX{};
        temp->_11 = temp->_22 = temp->_33 = temp->_44 = 1.0f;
        combined = temp;
    }
    return combined;
}

inline double D(float f) {
    return static_cast<double>(f);
}
inline float F(double d) {
    return NarrowToFloat(d);
}

// The pixel fields are unsigned and converted as such; double holds every
// 32-bit value exactly, so the mapping sees the true pixel position.
inline double Pixels(std::uint32_t field) {
    return static_cast<double>(field);
}

}  // namespace

MXVECTOR3* Vec3Project(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                       const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    MXMATRIX temp;
    MxVec3TransformCoord(out, v, Combine(&temp, projection, view, world));
    if (viewport != nullptr) {
        // y turned over: +1 maps to the top row Y. A zero size is not guarded.
        const double x = D(out->x), y = D(out->y), z = D(out->z);
        const double minZ = D(viewport->MinZ);
        out->x = F(Pixels(viewport->X) + (x + 1.0) * Pixels(viewport->Width) * 0.5);
        out->y = F(Pixels(viewport->Y) + (1.0 - y) * Pixels(viewport->Height) * 0.5);
        out->z = F(minZ + z * (D(viewport->MaxZ) - minZ));
    }
    return out;
}

MXVECTOR3* Vec3Unproject(MXVECTOR3* out, const MXVECTOR3* v, const MXVIEWPORT* viewport,
                         const MXMATRIX* projection, const MXMATRIX* view, const MXMATRIX* world) {
    MXMATRIX temp;
    const MXMATRIX* m = Combine(&temp, projection, view, world);
    if (projection != nullptr || view != nullptr || world != nullptr) {
        // Inverting into temp is fine when m is temp: the inverse may be in place.
        if (MxMatrixInverse(&temp, nullptr, m) == nullptr) {
            // No inverse, so no point maps back to v.
            const float nan = std::numeric_limits<float>::quiet_NaN();
            *out = {nan, nan, nan};
            return out;
        }
        m = &temp;
    }
    if (viewport == nullptr) {
        MxVec3TransformCoord(out, v, m);
        return out;
    }
    // Zero Width, Height or depth range divide without a guard.
    const double minZ = D(viewport->MinZ);
    const MXVECTOR3 ndc{
        F((D(v->x) - Pixels(viewport->X)) / Pixels(viewport->Width) * 2.0 - 1.0),
        F(-((D(v->y) - Pixels(viewport->Y)) / Pixels(viewport->Height) * 2.0 - 1.0)),
        F((D(v->z) - minZ) / (D(viewport->MaxZ) - minZ))};
    MxVec3TransformCoord(out, &ndc, m);
    return out;
}

}  // namespace mx::ref
