/*
 * Implements the host-side kind base classes: vector, scalar, indexed matrix and device channels,
 * plus an identity-matrix helper. Every constructor, copies included, calls MarkKind, because the
 * Kel_Channel copy does not carry the kind bits. The default constructors also set the type
 * record, naming the kind's GUID twice. Copy constructors leave the type alone, since the base
 * copy already takes it.
 */
#include "corviel/channel_kinds.h"

MXMATRIX KelIdentityMatrix() noexcept {
    // Value-initialisation zeroes all sixteen entries, so setting the diagonal yields the
    // identity.
    MXMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

Kel_VectorChannel::Kel_VectorChannel() noexcept {
    MarkKind(KelChannelKind::Vector);
    SetChannelType(MakeChannelType("Vector", kGuidVectorChannel, kGuidVectorChannel));
}
Kel_VectorChannel::Kel_VectorChannel(const Kel_VectorChannel& other) : Kel_Channel(other) {
    MarkKind(KelChannelKind::Vector);
}
Kel_VectorChannel::~Kel_VectorChannel() = default;
// Evaluating means calling the virtual getter and discarding its value, so a derived channel does
// its updating inside GetVector.
void Kel_VectorChannel::CallChannel() {
    static_cast<void>(GetVector());
}

Kel_ScalarChannel::Kel_ScalarChannel() noexcept {
    MarkKind(KelChannelKind::Scalar);
    SetChannelType(MakeChannelType("Scalar", kGuidScalarChannel, kGuidScalarChannel));
}
Kel_ScalarChannel::Kel_ScalarChannel(const Kel_ScalarChannel& other) : Kel_Channel(other) {
    MarkKind(KelChannelKind::Scalar);
}
Kel_ScalarChannel::~Kel_ScalarChannel() = default;
void Kel_ScalarChannel::CallChannel() {
    static_cast<void>(GetScalar());
}

Kel_IndexedMatrixChannel::Kel_IndexedMatrixChannel() noexcept {
    MarkKind(KelChannelKind::IndexedMatrix);
    SetChannelType(
        MakeChannelType("IndexedMatrix", kGuidIndexedMatrixChannel, kGuidIndexedMatrixChannel));
}
Kel_IndexedMatrixChannel::Kel_IndexedMatrixChannel(const Kel_IndexedMatrixChannel& other)
    : Kel_Channel(other) {
    MarkKind(KelChannelKind::IndexedMatrix);
}
Kel_IndexedMatrixChannel::~Kel_IndexedMatrixChannel() = default;

Kel_DeviceChannel::Kel_DeviceChannel() noexcept
    : device_(nullptr), camera_(KelIdentityMatrix()), matrix_(KelIdentityMatrix()) {
    MarkKind(KelChannelKind::Device);
    SetChannelType(MakeChannelType("Device", kGuidDeviceChannel, kGuidDeviceChannel));
}
// The device pointer is shared, not duplicated; both copies then use one device.
Kel_DeviceChannel::Kel_DeviceChannel(const Kel_DeviceChannel& other)
    : Kel_Channel(other), device_(other.device_), camera_(other.camera_), matrix_(other.matrix_) {
    MarkKind(KelChannelKind::Device);
}
Kel_DeviceChannel::~Kel_DeviceChannel() = default;

IRenderDevice* Kel_DeviceChannel::GetDevice() {
    return device_;
}
MXMATRIX Kel_DeviceChannel::GetCameraMatrix() {
    return camera_;
}
MXMATRIX Kel_DeviceChannel::GetMatrix() {
    return matrix_;
}
// Stored as given, null included. The defaulted destructor never releases it.
void Kel_DeviceChannel::SetDevice(IRenderDevice* device) noexcept {
    device_ = device;
}
void Kel_DeviceChannel::SetCameraMatrix(const MXMATRIX& matrix) noexcept {
    camera_ = matrix;
}
void Kel_DeviceChannel::SetMatrix(const MXMATRIX& matrix) noexcept {
    matrix_ = matrix;
}
