/*
 * A channel that holds one matrix, starting as the identity, and can mirror every change into a
 * matrix the caller owns. SetMatrix updates the stored value and, when a target is set, writes the
 * same value through the target pointer. SaveChannel writes the base channel's data followed by a
 * tagged block of corviel::kMatrixBytes bytes. LoadChannel reads those back in the same order.
 * RegisterType gives the engine Create as the factory for the type.
 */
#include "corviel/rux_matrix_channel.h"

#include <new>

#include "corviel/channel_kinds.h"
#include "corviel/engine.h"
#include "corviel/file_format.h"
#include "matrix_bytes.h"

namespace {

// The stored matrix, after the base block.
constexpr char kMatrixTag[] = "MATX";

}  // namespace

// A new channel has no target, so SetMatrix changes only matrix_ until SetTargetMatrix is called.
Rux_MatrixChannel::Rux_MatrixChannel() noexcept : matrix_(KelIdentityMatrix()), target_(nullptr) {
    MarkKind(KelChannelKind::Matrix);
    SetChannelType(GetMatrixChannelType());
}

// The copy keeps the same target_ pointer, so SetMatrix on either copy writes to the same external
// matrix.
Rux_MatrixChannel::Rux_MatrixChannel(const Rux_MatrixChannel& other)
    : Kel_Channel(other), matrix_(other.matrix_), target_(other.target_) {
    MarkKind(KelChannelKind::Matrix);
}
Rux_MatrixChannel& Rux_MatrixChannel::operator=(const Rux_MatrixChannel& other) = default;
Rux_MatrixChannel::~Rux_MatrixChannel() = default;

void Rux_MatrixChannel::CallChannel() {
    static_cast<void>(GetMatrix());
}

// The order is base data, then tag, then size, then bytes. The && chain stops at the first failed
// write and returns false, leaving the rest unwritten.
bool Rux_MatrixChannel::SaveChannel(KelFileSaver& saver) {
    if (!Kel_Channel::SaveChannel(saver)) return false;
    unsigned char data[corviel::kMatrixBytes];
    corviel::PutMatrix(data, matrix_);
    return saver.SaveTag(kMatrixTag) && saver.SaveBlockSize(corviel::kMatrixBytes) &&
           saver.SaveDataToFile(data, corviel::kMatrixBytes);
}

bool Rux_MatrixChannel::LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) {
    if (!Kel_Channel::LoadChannel(loader, group)) return false;
    // A file without the matrix tag still loads. matrix_ keeps its current value, which is the
    // identity for a channel made by Create.
    if (!loader.GetInfoIfTag(kMatrixTag)) return true;  // keeps the stored matrix
    unsigned char data[corviel::kMatrixBytes];
    // If reading the tagged bytes fails, the load fails and matrix_ is left unchanged.
    if (!loader.CopyTagDataToPointer(data, corviel::kMatrixBytes)) return false;
    matrix_ = corviel::GetMatrix(data);
    return true;
}

MXMATRIX Rux_MatrixChannel::GetMatrix() {
    return matrix_;
}

void Rux_MatrixChannel::SetMatrix(MXMATRIX matrix) {
    matrix_ = matrix;
    // The target is dereferenced here, so the matrix it points to must outlive the channel or be
    // detached first.
    if (target_ != nullptr) *target_ = matrix;
}

// Passing null detaches the channel, and later SetMatrix calls touch only matrix_.
void Rux_MatrixChannel::SetTargetMatrix(MXMATRIX* target) noexcept {
    target_ = target;
}

ChannelType Rux_MatrixChannel::GetMatrixChannelType() noexcept {
    return MakeChannelType("Matrix", kGuidMatrixChannel, kGuidMatrixChannel);
}

Kel_Channel* Rux_MatrixChannel::Create() noexcept {
    // Returns null instead of throwing when allocation fails.
    return new (std::nothrow) Rux_MatrixChannel();
}

bool Rux_MatrixChannel::RegisterType(Kel_Engine& engine) {
    return engine.RegisterChannelType(GetMatrixChannelType(), &Rux_MatrixChannel::Create);
}
