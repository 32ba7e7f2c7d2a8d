// How the operations find their operands among the operator's children.
//
// An operand linked under a kind's link GUID is read as that kind; the host
// only links children of that kind there. The pointer is still converted only
// when the host says the object is built on that kind's class, so a channel
// that merely claims the kind is treated as missing instead of being read as
// something it is not.
#pragma once

#include "corviel/channel_kinds.h"
#include "corviel/guid.h"
#include "corviel/kel_channel.h"
#include "corviel/rux_matrix_channel.h"

namespace rux::detail {

// The host's kind bit of each kind class (no others).
template <class Kind>
struct KindOf;
template <>
struct KindOf<Rux_MatrixChannel> {
    static constexpr KelChannelKind value = KelChannelKind::Matrix;
};
template <>
struct KindOf<Kel_VectorChannel> {
    static constexpr KelChannelKind value = KelChannelKind::Vector;
};
template <>
struct KindOf<Kel_ScalarChannel> {
    static constexpr KelChannelKind value = KelChannelKind::Scalar;
};
template <>
struct KindOf<Kel_IndexedMatrixChannel> {
    static constexpr KelChannelKind value = KelChannelKind::IndexedMatrix;
};
template <>
struct KindOf<Kel_DeviceChannel> {
    static constexpr KelChannelKind value = KelChannelKind::Device;
};

// `channel` as a Kind when it is one, else null (also for null). The host's
// kind bits make the static_cast sound without a dynamic_cast.
template <class Kind>
Kind* AsKind(Kel_Channel* channel) noexcept {
    if (channel == nullptr || !channel->IsOfKind(KindOf<Kind>::value)) return nullptr;
    return static_cast<Kind*>(channel);
}

// Expanded where it is used: it is a few instructions, and each evaluation
// makes up to four of these lookups.
template <class Kind>
[[gnu::always_inline]] inline Kind* LinkedOperand(const Kel_Channel& op, const GUID& linkGuid,
                                                  int index) noexcept {
    return AsKind<Kind>(op.GetChildFromLinkGuid(linkGuid, index));
}

inline Rux_MatrixChannel* MatrixOperand(const Kel_Channel& op, int index) noexcept {
    return LinkedOperand<Rux_MatrixChannel>(op, kGuidMatrixChannel, index);
}
inline Kel_VectorChannel* VectorOperand(const Kel_Channel& op, int index) noexcept {
    return LinkedOperand<Kel_VectorChannel>(op, kGuidVectorChannel, index);
}
inline Kel_ScalarChannel* ScalarOperand(const Kel_Channel& op, int index) noexcept {
    return LinkedOperand<Kel_ScalarChannel>(op, kGuidScalarChannel, index);
}
inline Kel_IndexedMatrixChannel* IndexedMatrixOperand(const Kel_Channel& op, int index) noexcept {
    return LinkedOperand<Kel_IndexedMatrixChannel>(op, kGuidIndexedMatrixChannel, index);
}

// The kind check: the interface GUID of the channel's type record, all 16
// bytes, against the kind's GUID.
inline bool PassesKindCheck(Kel_Channel& channel, const GUID& interfaceGuid) {
    return channel.GetChannelType().interfaceGuid == interfaceGuid;
}

// `channel` as a Kind when it passes the kind check for `interfaceGuid` and
// really is one; null otherwise (also for null).
template <class Kind>
Kind* CheckedAs(Kel_Channel* channel, const GUID& interfaceGuid) {
    if (channel == nullptr || !PassesKindCheck(*channel, interfaceGuid)) return nullptr;
    return AsKind<Kind>(channel);
}

// The child at position 0, when it is a channel of the given kind.
inline Rux_MatrixChannel* MatrixChildAtZero(const Kel_Channel& op) {
    return CheckedAs<Rux_MatrixChannel>(op.GetChild(0), kGuidMatrixChannel);
}
inline Kel_ScalarChannel* ScalarChildAtZero(const Kel_Channel& op) {
    return CheckedAs<Kel_ScalarChannel>(op.GetChild(0), kGuidScalarChannel);
}
inline Kel_VectorChannel* VectorChildAtZero(const Kel_Channel& op) {
    return CheckedAs<Kel_VectorChannel>(op.GetChild(0), kGuidVectorChannel);
}

}  // namespace rux::detail
