// Little-endian encoding of the integers and floats the file format stores, independent of
// the host's byte order.
#ifndef CORVIEL_SRC_LE_BYTES_H
#define CORVIEL_SRC_LE_BYTES_H

#include <bit>
#include <cstddef>
#include <cstdint>

#include "corviel/guid.h"

namespace corviel {

inline void PutU16(unsigned char* out, std::uint16_t v) noexcept {
    out[0] = static_cast<unsigned char>(v & 0xFFu);
    out[1] = static_cast<unsigned char>(v >> 8);
}

inline void PutU32(unsigned char* out, std::uint32_t v) noexcept {
    for (int i = 0; i < 4; ++i) out[i] = static_cast<unsigned char>((v >> (8 * i)) & 0xFFu);
}

inline std::uint16_t GetU16(const unsigned char* in) noexcept {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

inline std::uint32_t GetU32(const unsigned char* in) noexcept {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    return v;
}

inline void PutF32(unsigned char* out, float f) noexcept {
    PutU32(out, std::bit_cast<std::uint32_t>(f));
}

inline float GetF32(const unsigned char* in) noexcept {
    return std::bit_cast<float>(GetU32(in));
}

inline constexpr std::size_t kGuidBytes = 16;

// The standard layout: Data1, Data2, Data3 little-endian, then Data4 as it stands.
inline void PutGuid(unsigned char* out, const GUID& g) noexcept {
    PutU32(out, g.Data1);
    PutU16(out + 4, g.Data2);
    PutU16(out + 6, g.Data3);
    for (int i = 0; i < 8; ++i) out[8 + i] = g.Data4[i];
}

inline GUID GetGuid(const unsigned char* in) noexcept {
    GUID g{};
    g.Data1 = GetU32(in);
    g.Data2 = GetU16(in + 4);
    g.Data3 = GetU16(in + 6);
    for (int i = 0; i < 8; ++i) g.Data4[i] = in[8 + i];
    return g;
}

}  // namespace corviel

#endif
