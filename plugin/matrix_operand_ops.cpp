// The operations with a virtual operation of their own (codes 1, 2, 3, 4 and
// 6): the only ones that check the kind of a child before reading it.
#include "corviel/guid.h"
#include "mx/mx.h"
#include "operands.h"
#include "operator_numeric.h"
#include "rux/rux_matrix_operator.h"

namespace {

// Volume of the zoomed orthographic projection: f = 5 / zoom, and the width
// and height are 1 / (2 * factor * f).
constexpr float kDefaultZoom = 1.0f;
constexpr float kWidthFactor = 0.1611f;
constexpr float kHeightFactor = 0.21543333f;
constexpr float kOrthoNear = 200.0f;
constexpr float kOrthoFar = 10000.0f;

// A row of a rotation, normalised; a zero row has no direction and stays
// as it is (an element counts as zero when it is neither less nor greater).
MXVECTOR3 UnitRow(float x, float y, float z) {
    using rux::detail::CountsAsZero;
    MXVECTOR3 v{x, y, z};
    if (!(CountsAsZero(x) && CountsAsZero(y) && CountsAsZero(z))) MxVec3Normalize(&v, &v);
    return v;
}

// A's matrix times B's, B read first. Its own function, so that the product is
// formed in the caller's result rather than copied there.
MXMATRIX Product(Rux_MatrixChannel& a, Rux_MatrixChannel& b) {
    const MXMATRIX mb = b.GetMatrix();
    const MXMATRIX ma = a.GetMatrix();
    MXMATRIX product;
    MxMatrixMultiply(&product, &ma, &mb);
    return product;
}

}  // namespace

MXMATRIX Rux_MatrixOperator::GetMatrixMultiply() {
    using namespace rux::detail;
    Rux_MatrixChannel* const a = MatrixOperand(*this, 0);
    Rux_MatrixChannel* const b = MatrixOperand(*this, 1);
    if (a != nullptr && b != nullptr && PassesKindCheck(*a, kGuidMatrixChannel) &&
        PassesKindCheck(*b, kGuidMatrixChannel)) {
        return Product(*a, *b);
    }
    // One operand (or a failed kind check): the first present one as it is.
    if (a != nullptr) return a->GetMatrix();
    if (b != nullptr) return b->GetMatrix();
    return stored_;
}

MXMATRIX Rux_MatrixOperator::GetMatrixInverse() {
    Rux_MatrixChannel* const c = rux::detail::MatrixChildAtZero(*this);
    if (c == nullptr) return stored_;
    const MXMATRIX m = c->GetMatrix();
    MXMATRIX inverse;
    if (MxMatrixInverse(&inverse, nullptr, &m) == nullptr) return stored_;
    return inverse;
}

MXMATRIX Rux_MatrixOperator::GetMatrixMovement() {
    Rux_MatrixChannel* const c = rux::detail::MatrixChildAtZero(*this);
    if (c == nullptr) return stored_;
    const MXMATRIX m = c->GetMatrix();
    MXMATRIX r = stored_;
    r._41 = m._41;
    r._42 = m._42;
    r._43 = m._43;
    return r;
}

MXMATRIX Rux_MatrixOperator::GetMatrixRotation() {
    Rux_MatrixChannel* const c = rux::detail::MatrixChildAtZero(*this);
    if (c == nullptr) return stored_;
    const MXMATRIX m = c->GetMatrix();
    MXMATRIX r = stored_;
    const MXVECTOR3 x = UnitRow(m._11, m._12, m._13);
    r._11 = x.x;
    r._12 = x.y;
    r._13 = x.z;
    const MXVECTOR3 y = UnitRow(m._21, m._22, m._23);
    r._21 = y.x;
    r._22 = y.y;
    r._23 = y.z;
    const MXVECTOR3 z = UnitRow(m._31, m._32, m._33);
    r._31 = z.x;
    r._32 = z.y;
    r._33 = z.z;
    r._44 = 1.0f;
    return r;
}

MXMATRIX Rux_MatrixOperator::GetOrthoLHWithZoom() {
    float zoom = kDefaultZoom;
    if (Kel_ScalarChannel* const c = rux::detail::ScalarChildAtZero(*this)) zoom = c->GetScalar();
    const float height = rux::detail::OrthoExtent(zoom, kHeightFactor);
    const float width = rux::detail::OrthoExtent(zoom, kWidthFactor);
    MXMATRIX projection;
    MxMatrixOrthoLH(&projection, width, height, kOrthoNear, kOrthoFar);
    return projection;
}
