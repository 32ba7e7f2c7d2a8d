/*
 * Computes the CRC-32 declared in byte_io.h using a 256-entry lookup table built at compile time.
 */
#include <array>

#include "byte_io.h"

namespace tool {

namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t c = i;
        for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kTable = MakeTable();

}  // namespace

std::uint32_t Crc32(std::span<const unsigned char> data) {
    std::uint32_t c = 0xFFFFFFFFu;
    // The register starts as all ones, takes one table lookup per byte, and is inverted at the
    // end.
    for (const unsigned char b : data) c = kTable[(c ^ b) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

}  // namespace tool
