// Saving and loading an operator: the host base's data, then the operation
// type in a "MAOT" block of 4 bytes, a little-endian signed 32-bit integer.
#include <cstdint>

#include "corviel/file_format.h"
#include "rux/rux_matrix_operator.h"

namespace {

constexpr char kOperationTypeTag[] = "MAOT";
constexpr unsigned long kOperationTypeSize = 4;

void PutLe32(unsigned char (&out)[kOperationTypeSize], std::int32_t value) noexcept {
    const auto u = static_cast<std::uint32_t>(value);
    for (unsigned i = 0; i < kOperationTypeSize; ++i) {
        out[i] = static_cast<unsigned char>(u >> (8 * i));
    }
}

std::int32_t GetLe32(const unsigned char (&in)[kOperationTypeSize]) noexcept {
    std::uint32_t u = 0;
    for (unsigned i = 0; i < kOperationTypeSize; ++i) {
        u |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    }
    return static_cast<std::int32_t>(u);
}

}  // namespace

bool Rux_MatrixOperator::SaveChannel(KelFileSaver& saver) {
    if (!Kel_Channel::SaveChannel(saver)) return false;
    unsigned char data[kOperationTypeSize];
    PutLe32(data, operationType_);
    // A block that did not make it into the file is a failed save, not a
    // saved channel without its setting.
    return saver.SaveTag(kOperationTypeTag) && saver.SaveBlockSize(kOperationTypeSize) &&
           saver.SaveDataToFile(data, kOperationTypeSize);
}

bool Rux_MatrixOperator::LoadChannel(KelFileLoader& loader, Kel_ChannelGroup* group) {
    if (!Kel_Channel::LoadChannel(loader, group)) return false;
    // A block of any other size is not ours to interpret: the copy is refused
    // and the operation type keeps its value, as when there is no block.
    unsigned char data[kOperationTypeSize];
    if (loader.GetInfoIfTag(kOperationTypeTag) &&
        loader.CopyTagDataToPointer(data, kOperationTypeSize)) {
        operationType_ = GetLe32(data);
    }
    return true;
}
