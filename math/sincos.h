// The sine and the cosine of one angle, from one call where the C library
// offers the pair (glibc's sincosf shares its reduction of the angle, and
// gives the same values as sinf and cosf); two calls elsewhere.
#pragma once

#include <cmath>

namespace mx {

struct SineCosine {
    float sin;
    float cos;
};

inline SineCosine SinCos(float angle) {
#if defined(__GLIBC__)
    // Two separate objects: the library stores each with its own four-byte
    // store, and fields side by side could be read back in one eight-byte
    // load, which cannot take its value from those two stores.
    float s;
    float c;
    ::sincosf(angle, &s, &c);
    return {s, c};
#else
    return {std::sin(angle), std::cos(angle)};
#endif
}

}  // namespace mx
