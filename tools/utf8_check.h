// Whether text taken from a file is well-formed UTF-8, before it reaches JSON or SVG output.
#ifndef CORVIEL_HOST_UTF8_CHECK_H
#define CORVIEL_HOST_UTF8_CHECK_H

#include <cstddef>
#include <optional>
#include <string_view>

namespace tool {

// Position of the first byte of the first ill-formed sequence in `text`, or nullopt when it
// is all well-formed UTF-8: no overlong form, no surrogate, nothing beyond U+10FFFF, no
// stray continuation byte, no sequence cut short.
std::optional<std::size_t> InvalidUtf8At(std::string_view text);

}  // namespace tool

#endif
