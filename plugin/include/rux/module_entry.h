// The module's two exported functions, under their plain C names. A host
// finds them with the platform loader (dlsym / GetProcAddress) by these names.
#pragma once

#include "corviel/channel_type.h"
#include "corviel/kel_channel.h"
#include "rux/export.h"

extern "C" {

// The module's type record: name "MatrixOperator", type GUID
// D5DE69E6-690D-4A06-ACE7-96BB143367DD, interface GUID of a matrix channel.
// Always the same static record; allocates nothing.
RUX_MATRIX_OPERATOR_API ChannelType* GetType() noexcept;

// A new Rux_MatrixOperator made with the ordinary allocator, owned by the
// caller (destroy through its virtual destructor); null when out of memory.
RUX_MATRIX_OPERATOR_API Kel_Channel* InitDLL() noexcept;
}

namespace rux {
using GetTypeFunction = ChannelType* (*)();
using InitDllFunction = Kel_Channel* (*)();
// The names the loader looks up.
inline constexpr char kGetTypeSymbol[] = "GetType";
inline constexpr char kInitDllSymbol[] = "InitDLL";
}  // namespace rux
