// The sine and the cosine of one angle. glibc computes both in one call
// (sincosf, sincos) with one argument reduction; elsewhere they are computed
// apart.
#pragma once

#include <cmath>

namespace mx {

struct SinCosPair {
    float sin;
    float cos;
};

struct SinCosPairDouble {
    double sin;
    double cos;
};

inline SinCosPair SinCos(float angle) {
#if defined(__GLIBC__)
    SinCosPair r;
    ::sincosf(angle, &r.sin, &r.cos);
    return r;
#else
    return {std::sin(angle), std::cos(angle)};
#endif
}

inline SinCosPairDouble SinCos(double angle) {
#if defined(__GLIBC__)
    SinCosPairDouble r;
    ::sincos(angle, &r.sin, &r.cos);
    return r;
#else
    return {std::sin(angle), std::cos(angle)};
#endif
}

}  // namespace mx
