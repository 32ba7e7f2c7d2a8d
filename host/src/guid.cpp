/*
 * Converts a GUID to and from its 36-character text form of 8-4-4-4-12 hex digits joined by
 * hyphens. Both directions go through 32 nibbles in text order.
 */
#include "corviel/guid.h"

#include <cstdint>

namespace {

// Output always uses uppercase digits; parsing accepts either case.
constexpr char kHexDigits[] = "0123456789ABCDEF";

// Returns -1 for any character that is not a hex digit, which the parser turns into a rejection.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The 32 hex digits in text order: Data1 (8), Data2 (4), Data3 (4), Data4 (16).
void ToDigits(const GUID& g, unsigned char (&nibbles)[32]) {
    // The most significant nibble comes first: Data1 0x12345678 yields the digits 1 to 8 in order.
    for (int i = 0; i < 8; ++i) nibbles[i] = (g.Data1 >> (28 - 4 * i)) & 0xFu;
    for (int i = 0; i < 4; ++i)
        nibbles[8 + i] = static_cast<unsigned char>((g.Data2 >> (12 - 4 * i)) & 0xFu);
    for (int i = 0; i < 4; ++i)
        nibbles[12 + i] = static_cast<unsigned char>((g.Data3 >> (12 - 4 * i)) & 0xFu);
    for (int i = 0; i < 8; ++i) {
        // Each Data4 byte yields its high nibble and then its low nibble.
        nibbles[16 + 2 * i] = static_cast<unsigned char>(g.Data4[i] >> 4);
        nibbles[17 + 2 * i] = static_cast<unsigned char>(g.Data4[i] & 0xFu);
    }
}

// These are the hyphen positions in the 36-character form, after groups of 8, 4, 4 and 4 digits.
bool IsHyphenAt(int index) {
    return index == 8 || index == 13 || index == 18 || index == 23;
}

}  // namespace

// out must hold 37 characters; n advances only on digit positions, so it ends at exactly 32.
void GuidToString(const GUID& guid, char* out) {
    unsigned char nibbles[32];
    ToDigits(guid, nibbles);
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        out[i] = IsHyphenAt(i) ? '-' : kHexDigits[nibbles[n++]];
    }
    out[36] = '\0';
}

// Accepts the bare form or the form wrapped in braces, with no whitespace and nothing after it.
bool GuidFromString(const char* text, GUID* out) {
    if (text == nullptr || out == nullptr) return false;
    const bool braced = text[0] == '{';
    const char* p = braced ? text + 1 : text;
    unsigned nibbles[32];
    int n = 0;
    for (int i = 0; i < 36; ++i) {
        // Checking for NUL at each position stops a short string before the loop reads past its
        // end.
        if (p[i] == '\0') return false;
        if (IsHyphenAt(i)) {
            if (p[i] != '-') return false;
            continue;
        }
        const int v = HexValue(p[i]);
        if (v < 0) return false;
        nibbles[n++] = static_cast<unsigned>(v);
    }
    const char* rest = p + 36;
    if (braced) {
        if (*rest != '}') return false;
        ++rest;
    }
    // The text must end right after the GUID or its closing brace.
    if (*rest != '\0') return false;

    GUID g{};
    for (int i = 0; i < 8; ++i) g.Data1 = (g.Data1 << 4) | nibbles[i];
    unsigned d2 = 0, d3 = 0;
    for (int i = 0; i < 4; ++i) d2 = (d2 << 4) | nibbles[8 + i];
    for (int i = 0; i < 4; ++i) d3 = (d3 << 4) | nibbles[12 + i];
    // Four nibbles are at most 0xFFFF, so the narrowing cast loses nothing.
    g.Data2 = static_cast<std::uint16_t>(d2);
    g.Data3 = static_cast<std::uint16_t>(d3);
    for (int i = 0; i < 8; ++i) {
        g.Data4[i] = static_cast<std::uint8_t>((nibbles[16 + 2 * i] << 4) | nibbles[17 + 2 * i]);
    }
    *out = g;
    return true;
}
