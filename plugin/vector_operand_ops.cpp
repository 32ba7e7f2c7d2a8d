/*
 * Builds the matrices for the operation codes that CalculateMatrix hands off. Each one takes the
 * operator channel and, where it has one, the stored matrix. It finds its operands by link GUID
 * and index, or in Translation by position. When a needed operand is missing it returns the stored
 * matrix unchanged. Reflect and Shadow have no stored fallback and use the plane y = 0 instead.
 */
#include "vector_operand_ops.h"

#include "operands.h"
#include "operator_numeric.h"

namespace rux::detail {
namespace {

// The up direction for LookAt, and the axis that DirectionFrame crosses with its direction.
constexpr MXVECTOR3 kUp{0.0f, 1.0f, 0.0f};
// The plane y = 0, used when no matrix gives one.
constexpr MXPLANE kDefaultPlane{0.0f, 1.0f, 0.0f, 0.0f};
// Shadows are cast by a point light.
constexpr float kLightW = 1.0f;

// These helpers write only the first three columns of a row, so the fourth column (_14, _24, _34,
// _44) keeps whatever the matrix already held.
void SetRow1(MXMATRIX& m, const MXVECTOR3& v) {
    m._11 = v.x;
    m._12 = v.y;
    m._13 = v.z;
}
void SetRow2(MXMATRIX& m, const MXVECTOR3& v) {
    m._21 = v.x;
    m._22 = v.y;
    m._23 = v.z;
}
void SetRow3(MXMATRIX& m, const MXVECTOR3& v) {
    m._31 = v.x;
    m._32 = v.y;
    m._33 = v.z;
}
void SetRow4(MXMATRIX& m, const MXVECTOR3& v) {
    m._41 = v.x;
    m._42 = v.y;
    m._43 = v.z;
}

}  // namespace

// Eye and target are vector operands 0 and 1; if either is missing, the result is the stored
// matrix and not a view.
MXMATRIX LookAt(const Kel_Channel& op, const MXMATRIX& stored) {
    Kel_VectorChannel* const eyeOperand = VectorOperand(op, 0);
    Kel_VectorChannel* const targetOperand = VectorOperand(op, 1);
    if (eyeOperand == nullptr || targetOperand == nullptr) return stored;
    const MXVECTOR3 eye = eyeOperand->GetVector();
    const MXVECTOR3 target = targetOperand->GetVector();
    MXMATRIX view;
    MxMatrixLookAtLH(&view, &eye, &target, &kUp);
    return view;
}

// A missing plane operand still gives a reflection, across y = 0, so this never returns the stored
// matrix.
MXMATRIX Reflect(const Kel_Channel& op) {
    Rux_MatrixChannel* const planeOperand = MatrixOperand(op, 0);
    const MXPLANE plane =
        planeOperand != nullptr ? PlaneOfMatrix(planeOperand->GetMatrix()) : kDefaultPlane;
    MXMATRIX reflection;
    MxMatrixReflect(&reflection, &plane);
    return reflection;
}

// The plane and the light are both index 0 but are looked up under different link GUIDs, so they
// do not conflict; with no light operand the point light sits at the origin.
MXMATRIX Shadow(const Kel_Channel& op) {
    Rux_MatrixChannel* const planeOperand = MatrixOperand(op, 0);
    Kel_VectorChannel* const lightOperand = VectorOperand(op, 0);
    MXVECTOR4 light{0.0f, 0.0f, 0.0f, kLightW};
    if (lightOperand != nullptr) {
        const MXVECTOR3 v = lightOperand->GetVector();
        light = MXVECTOR4{v.x, v.y, v.z, kLightW};
    }
    const MXPLANE plane =
        planeOperand != nullptr ? PlaneOfMatrix(planeOperand->GetMatrix()) : kDefaultPlane;
    MXMATRIX shadow;
    MxMatrixShadow(&shadow, &light, &plane);
    return shadow;
}

// Transposes in place in the local copy, so the operand's own matrix is not changed.
MXMATRIX Transpose(const Kel_Channel& op, const MXMATRIX& stored) {
    Rux_MatrixChannel* const operand = MatrixOperand(op, 0);
    if (operand == nullptr) return stored;
    MXMATRIX m = operand->GetMatrix();
    MxMatrixTranspose(&m, &m);
    return m;
}

// Only the diagonal is replaced; every other element, including the translation, comes from the
// stored matrix.
MXMATRIX ScaleDiagonal(const Kel_Channel& op, const MXMATRIX& stored) {
    Kel_VectorChannel* const operand = VectorOperand(op, 0);
    if (operand == nullptr) return stored;
    const MXVECTOR3 v = operand->GetVector();
    MXMATRIX r = stored;
    r._11 = v.x;
    r._22 = v.y;
    r._33 = v.z;
    return r;
}

// The vector's x, y and z are passed as yaw, pitch and roll, in that order.
MXMATRIX YawPitchRoll(const Kel_Channel& op, const MXMATRIX& stored) {
    Kel_VectorChannel* const operand = VectorOperand(op, 0);
    if (operand == nullptr) return stored;
    const MXVECTOR3 v = operand->GetVector();
    MXMATRIX rotation;
    MxMatrixRotationYawPitchRoll(&rotation, v.x, v.y, v.z);
    return rotation;
}

MXMATRIX AxisAngle(const Kel_Channel& op, const MXMATRIX& stored) {
    Kel_VectorChannel* const axisOperand = VectorOperand(op, 0);
    Kel_ScalarChannel* const angleOperand = ScalarOperand(op, 0);
    if (axisOperand == nullptr || angleOperand == nullptr) return stored;
    const MXVECTOR3 axis = axisOperand->GetVector();
    const float angle = angleOperand->GetScalar();
    MXMATRIX rotation;
    MxMatrixRotationAxis(&rotation, &axis, angle);
    return rotation;
}

MXMATRIX Translation(const Kel_Channel& op, const MXMATRIX& stored) {
    // By position, not by link; a child of another kind has no vector to give.
    Kel_VectorChannel* const operand = VectorChildAtZero(op);
    if (operand == nullptr) return stored;
    MXMATRIX r = stored;
    SetRow4(r, operand->GetVector());
    return r;
}

// For example, an operand whose first row is (3, 4, 0) sets _11 to 5; elements off the diagonal
// stay as stored.
MXMATRIX RowLengths(const Kel_Channel& op, const MXMATRIX& stored) {
    Rux_MatrixChannel* const operand = MatrixOperand(op, 0);
    if (operand == nullptr) return stored;
    const MXMATRIX m = operand->GetMatrix();
    MXMATRIX r = stored;
    r._11 = RowLength(m._11, m._12, m._13);
    r._22 = RowLength(m._21, m._22, m._23);
    r._33 = RowLength(m._31, m._32, m._33);
    return r;
}

// For an operand translation of (2, 5, 7), row 3 becomes (-2, 5, operand's _33) and row 4 becomes
// (0, 0, 0, 1).
MXMATRIX TranslationToRow3(const Kel_Channel& op, const MXMATRIX& stored) {
    Rux_MatrixChannel* const operand = MatrixOperand(op, 0);
    if (operand == nullptr) return stored;
    MXMATRIX r = operand->GetMatrix();
    r._31 = -r._41;
    r._32 = r._42;
    r._41 = 0.0f;
    r._42 = 0.0f;
    r._43 = 0.0f;
    r._44 = 1.0f;
    return r;
}

// Operand 0 is the position (row 4), and operands 1 to 3 become rows 1 to 3.
MXMATRIX Basis(const Kel_Channel& op, const MXMATRIX& stored) {
    // Chained: each operand is looked up only once the one before was read,
    // and the first missing one drops the partly built matrix.
    MXMATRIX r = stored;
    Kel_VectorChannel* const position = VectorOperand(op, 0);
    if (position == nullptr) return stored;
    SetRow4(r, position->GetVector());
    Kel_VectorChannel* const row1 = VectorOperand(op, 1);
    if (row1 == nullptr) return stored;
    SetRow1(r, row1->GetVector());
    Kel_VectorChannel* const row2 = VectorOperand(op, 2);
    if (row2 == nullptr) return stored;
    SetRow2(r, row2->GetVector());
    Kel_VectorChannel* const row3 = VectorOperand(op, 3);
    if (row3 == nullptr) return stored;
    SetRow3(r, row3->GetVector());
    return r;
}

// The scalar is truncated toward zero, so 3.7 picks entry 3 and -2.9 picks entry -2; what an index
// out of range gives is up to the table channel.
MXMATRIX IndexedMatrix(const Kel_Channel& op, const MXMATRIX& stored) {
    Kel_ScalarChannel* const indexOperand = ScalarOperand(op, 0);
    Kel_IndexedMatrixChannel* const table = IndexedMatrixOperand(op, 0);
    if (indexOperand == nullptr || table == nullptr) return stored;
    const std::int32_t index = ScalarToIndex(indexOperand->GetScalar());
    return table->GetMatrixForIndex(index);
}

// Row 4 is the position, row 3 the normalised direction, and rows 1 and 2 complete the frame.
MXMATRIX DirectionFrame(const Kel_Channel& op, const MXMATRIX& stored) {
    // Chained, as Basis.
    Kel_VectorChannel* const position = VectorOperand(op, 0);
    if (position == nullptr) return stored;
    MXMATRIX r = stored;
    SetRow4(r, position->GetVector());
    Kel_VectorChannel* const direction = VectorOperand(op, 1);
    if (direction == nullptr) return stored;
    MXVECTOR3 d = direction->GetVector();
    MxVec3Normalize(&d, &d);
    // Only x and z are tested, so a direction straight down gets the same fixed frame as straight
    // up, with row 3 still +y.
    if (IsNearVertical(d)) {
        // Along the y axis d x up vanishes; use fixed axes instead, the first
        // row completing them to a right-handed frame (row1 x row2 = row3).
        SetRow1(r, MXVECTOR3{0.0f, 0.0f, 1.0f});
        SetRow2(r, MXVECTOR3{1.0f, 0.0f, 0.0f});
        SetRow3(r, MXVECTOR3{0.0f, 1.0f, 0.0f});
        return r;
    }
    SetRow3(r, d);
    // w = d x up, u = d x w: rows w, u, d with w x u = d.
    MXVECTOR3 w{0.0f - d.z, 0.0f, d.x - 0.0f};
    MxVec3Normalize(&w, &w);
    SetRow1(r, w);
    MXVECTOR3 u{d.y * w.z - d.z * w.y, d.z * w.x - d.x * w.z, d.x * w.y - d.y * w.x};
    MxVec3Normalize(&u, &u);
    SetRow2(r, u);
    return r;
}

}  // namespace rux::detail
