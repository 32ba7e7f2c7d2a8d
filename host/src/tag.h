// Block tags: exactly four printable ASCII characters.
#ifndef CORVIEL_SRC_TAG_H
#define CORVIEL_SRC_TAG_H

namespace corviel {

inline bool IsTagChar(unsigned char c) noexcept {
    return c >= 0x20 && c <= 0x7E;
}

// A NUL-terminated tag argument; reads no further than its first non-tag character.
inline bool IsValidTag(const char* tag) noexcept {
    if (tag == nullptr) return false;
    for (int i = 0; i < 4; ++i) {
        if (!IsTagChar(static_cast<unsigned char>(tag[i]))) return false;
    }
    return tag[4] == '\0';
}

}  // namespace corviel

#endif
