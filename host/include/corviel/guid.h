// GUIDs: the 16-byte identifiers of channel types, channel kinds and operand links.
#ifndef CORVIEL_GUID_H
#define CORVIEL_GUID_H

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>

#include "corviel/export.h"

// The standard layout: one 32-bit, two 16-bit and eight 8-bit fields.
struct GUID {
    std::uint32_t Data1;
    std::uint16_t Data2;
    std::uint16_t Data3;
    std::uint8_t Data4[8];
};
static_assert(sizeof(GUID) == 16, "GUID must be 16 bytes");

// Compared as a whole: all 16 bytes equal. The fields fill the 16 bytes without padding, so
// the comparison is two 64-bit compares, which the child lookups and kind checks of every
// evaluation make.
constexpr bool operator==(const GUID& a, const GUID& b) {
    using Words = std::array<std::uint64_t, 2>;
    const Words x = std::bit_cast<Words>(a);
    const Words y = std::bit_cast<Words>(b);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1])) == 0;
}

// Channel kinds. A kind's GUID is the interface GUID of its channels and the link GUID
// under which a parent finds operands of that kind.
inline constexpr GUID kGuidMatrixChannel{
    0x2F605354, 0x314D, 0x4775, {0x86, 0xE4, 0x1F, 0x73, 0x35, 0x50, 0xB2, 0x27}};
inline constexpr GUID kGuidVectorChannel{
    0x9D045960, 0xEAC2, 0x4C40, {0x9B, 0xBF, 0x10, 0xF3, 0x2F, 0x7F, 0xA3, 0x05}};
inline constexpr GUID kGuidScalarChannel{
    0xBE69CCC4, 0xCFC1, 0x4362, {0xAC, 0x81, 0x76, 0x7D, 0x19, 0x9B, 0xBF, 0xC3}};
inline constexpr GUID kGuidIndexedMatrixChannel{
    0x59A93B79, 0xC960, 0x4E83, {0xA1, 0xAE, 0x6D, 0x38, 0x11, 0x31, 0x5C, 0x09}};
inline constexpr GUID kGuidDeviceChannel{
    0xE2D1C95B, 0x1B84, 0x4D94, {0xA3, 0x73, 0xBE, 0xBA, 0xBA, 0xDF, 0x7A, 0xEE}};
// The MatrixOperator module's type (and file name).
inline constexpr GUID kGuidMatrixOperator{
    0xD5DE69E6, 0x690D, 0x4A06, {0xAC, 0xE7, 0x96, 0xBB, 0x14, 0x33, 0x67, 0xDD}};
// "Any type": used in child-creation records whose operand kind depends on a setting.
inline constexpr GUID kGuidWildcard{
    0x11111111, 0x1111, 0x1111, {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11}};
inline constexpr GUID kGuidNull{0, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

// Text form: 36 characters, upper-case hex groups 8-4-4-4-12 joined by hyphens, no braces.
inline constexpr std::size_t kGuidTextSize = 37;  // with the terminating NUL

// Writes the text form of `guid` and a NUL into `out` (kGuidTextSize bytes).
CORVIEL_API void GuidToString(const GUID& guid, char* out);
// Parses the text form (either case, optional braces); false, `*out` untouched, if malformed.
CORVIEL_API bool GuidFromString(const char* text, GUID* out);

#endif
