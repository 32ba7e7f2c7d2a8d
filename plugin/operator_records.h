// The records the module hands to the host: its type record and the
// child-creation entry of every operator.
#pragma once

#include "corviel/channel_type.h"

namespace rux::detail {

// Writes name, type GUID, interface GUID and the third integer into the type
// record (the other integers are set once, statically).
void FillTypeRecord(ChannelType& record) noexcept;

// The operator's one child-creation entry: operands of any kind, their kind
// depending on the operation type.
ChildCreation MakeOperandCreation() noexcept;

}  // namespace rux::detail
