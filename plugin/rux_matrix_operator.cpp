// The operator object: construction and copying, the evaluation cache, the
// operation type setting and the device channel it borrows.
#include "rux/rux_matrix_operator.h"

#include "corviel/engine.h"
#include "corviel/guid.h"
#include "corviel/kel_list.h"
#include "operands.h"
#include "operator_records.h"
#include "rux/operation_type.h"

namespace {

constexpr MXMATRIX kIdentity{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f,
                             0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};

// The engine's device channel, looked up once per operator. The engine
// indexes channels by type and interface GUID; the kind test makes sure
// what it found really is a device channel before it is kept.
Kel_DeviceChannel* FindDeviceChannel(const Kel_Engine* engine) noexcept {
    if (engine == nullptr) return nullptr;
    return rux::detail::AsKind<Kel_DeviceChannel>(engine->FindChannel(kGuidDeviceChannel, 0));
}

}  // namespace

Rux_MatrixOperator::Rux_MatrixOperator() noexcept
    : Rux_MatrixChannel(),
      operationType_(rux::OpMultiply),
      stored_(kIdentity),
      deviceChannel_(nullptr),
      // Returned whenever the render-count check answers false, so it must be
      // a defined matrix before the first evaluation too.
      cached_(kIdentity) {
    SetChannelName("MatrixOperator");
    SetChildCreationCount(1);
    SetChildCreateType(rux::detail::MakeOperandCreation(), 0);
    deviceChannel_ = FindDeviceChannel(GetEngine());
}

Rux_MatrixOperator::Rux_MatrixOperator(const Rux_MatrixOperator& other) = default;

Rux_MatrixOperator& Rux_MatrixOperator::operator=(const Rux_MatrixOperator& other) = default;

Rux_MatrixOperator::~Rux_MatrixOperator() = default;

void Rux_MatrixOperator::CallChannel() {
    static_cast<void>(GetMatrix());
}

MXMATRIX Rux_MatrixOperator::GetMatrix() {
    // One named result on every path, so it is built in the caller's place and
    // the new value is copied only into the cache and the target.
    MXMATRIX m;
    if (CheckRenderCount()) {
        m = CalculateMatrix();
        cached_ = m;
        if (MXMATRIX* target = GetTargetMatrix()) *target = m;
    } else {
        m = cached_;
    }
    return m;
}

void Rux_MatrixOperator::SetOperationType(int type) {
    operationType_ = type;
}

int Rux_MatrixOperator::GetOperationType() {
    return operationType_;
}

void Rux_MatrixOperator::DoDependencyInit(Kel_List* list) {
    AddChannelGuidDepend(kGuidDeviceChannel, list);
}

bool Rux_MatrixOperator::Valid3DDevice() {
    return deviceChannel_ != nullptr && deviceChannel_->GetDevice() != nullptr;
}

MXMATRIX Rux_MatrixOperator::GetCameraMatrix() {
    if (deviceChannel_ == nullptr) return stored_;
    return deviceChannel_->GetCameraMatrix();
}
