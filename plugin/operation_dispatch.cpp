// CalculateMatrix: selects the operation by the operation type and runs it.
#include "corviel/render_device.h"
#include "rux/operation_type.h"
#include "rux/rux_matrix_operator.h"
#include "vector_operand_ops.h"

namespace {

// A transform the render device currently holds; `fallback` when the device
// is gone or reports a failure.
MXMATRIX DeviceTransform(Kel_DeviceChannel* channel, TRANSFORMSTATETYPE state,
                         const MXMATRIX& fallback) {
    IRenderDevice* const device = channel != nullptr ? channel->GetDevice() : nullptr;
    if (device == nullptr) return fallback;
    MXMATRIX transform = fallback;
    if (FAILED(device->GetTransform(state, &transform))) return fallback;
    return transform;
}

}  // namespace

MXMATRIX Rux_MatrixOperator::CalculateMatrix() {
    using namespace rux;
    // The product, the code of every new operator, before the table of codes.
    if (operationType_ == OpMultiply) return GetMatrixMultiply();
    // Compared unsigned: negative codes fall beyond the last one too.
    const auto code = static_cast<std::uint32_t>(operationType_);
    if (code > kLastOperationType) return stored_;
    switch (static_cast<OperationType>(operationType_)) {
        case OpStoredMatrix:
        case OpUnassigned:
            return stored_;
        case OpMultiply:
            return GetMatrixMultiply();
        case OpInverse:
            return GetMatrixInverse();
        case OpMovement:
            return GetMatrixMovement();
        case OpRotation:
            return GetMatrixRotation();
        case OpOrthoZoom:
            return GetOrthoLHWithZoom();
        // The device codes ask Valid3DDevice first (a derived class may
        // replace it), then still guard the device channel they use.
        case OpDeviceView:
            if (!Valid3DDevice()) return stored_;
            return DeviceTransform(deviceChannel_, TS_VIEW, stored_);
        case OpDeviceProjection:
            if (!Valid3DDevice()) return stored_;
            return DeviceTransform(deviceChannel_, TS_PROJECTION, stored_);
        case OpDeviceWorld:
            if (!Valid3DDevice()) return stored_;
            return DeviceTransform(deviceChannel_, TS_WORLD, stored_);
        case OpDeviceChannelMatrix:
            if (!Valid3DDevice() || deviceChannel_ == nullptr) return stored_;
            return deviceChannel_->GetMatrix();
        case OpLookAt:
            return detail::LookAt(*this, stored_);
        case OpReflect:
            return detail::Reflect(*this);
        case OpShadow:
            return detail::Shadow(*this);
        case OpTranspose:
            return detail::Transpose(*this, stored_);
        case OpScaleDiagonal:
            return detail::ScaleDiagonal(*this, stored_);
        case OpYawPitchRoll:
            return detail::YawPitchRoll(*this, stored_);
        case OpAxisAngle:
            return detail::AxisAngle(*this, stored_);
        case OpTranslation:
            return detail::Translation(*this, stored_);
        case OpRowLengths:
            return detail::RowLengths(*this, stored_);
        case OpTranslationToRow3:
            return detail::TranslationToRow3(*this, stored_);
        case OpBasis:
            return detail::Basis(*this, stored_);
        case OpIndexedMatrix:
            return detail::IndexedMatrix(*this, stored_);
        case OpDirectionFrame:
            return detail::DirectionFrame(*this, stored_);
    }
    return stored_;
}
