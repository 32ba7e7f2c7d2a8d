// Helpers shared by the math tests: exact and tolerant comparison of the Mx
// types, readable failure output and parameter names; the seeded inputs are in
// seeded_inputs.h.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <type_traits>

#include "mx/mx.h"
#include "seeded_inputs.h"

namespace mxtest {

inline const float kNaN = std::numeric_limits<float>::quiet_NaN();
inline const float kInf = std::numeric_limits<float>::infinity();

// Distance in units in the last place; NaN against anything is "infinitely" far,
// +0 and -0 are 0 apart.
inline std::uint32_t UlpDistance(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::numeric_limits<std::uint32_t>::max();
    auto key = [](float f) {
        const auto u = std::bit_cast<std::uint32_t>(f);
        return (u & 0x80000000u) ? static_cast<std::int64_t>(0x80000000u) - (u & 0x7FFFFFFFu)
                                 : static_cast<std::int64_t>(0x80000000u) + u;
    };
    const std::int64_t d = key(a) - key(b);
    return static_cast<std::uint32_t>(d < 0 ? -d : d);
}

// Bitwise equality: distinguishes -0 from +0 and compares NaNs by payload.
template <typename T>
bool BitEqual(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Each element within abs + rel*|expected|; NaN matches only NaN.
template <typename T>
::testing::AssertionResult Near(const T& actual, const T& expected, float abs, float rel = 0.0f) {
    const auto a = Elements(actual);
    const auto e = Elements(expected);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(e[i]) && std::isnan(a[i])) continue;
        const double tol = static_cast<double>(abs) +
                           static_cast<double>(rel) * std::fabs(static_cast<double>(e[i]));
        const double diff = std::fabs(static_cast<double>(a[i]) - static_cast<double>(e[i]));
        if (!(diff <= tol) && !(a[i] == e[i])) {
            return ::testing::AssertionFailure()
                   << "element " << i << ": " << a[i] << " vs expected " << e[i] << " (diff "
                   << diff << ", tolerance " << tol << ")";
        }
    }
    return ::testing::AssertionSuccess();
}

// Each element within maxUlps units in the last place of the expected value.
template <typename T>
::testing::AssertionResult WithinUlps(const T& actual, const T& expected, std::uint32_t maxUlps) {
    const auto a = Elements(actual);
    const auto e = Elements(expected);
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::isnan(e[i]) && std::isnan(a[i])) continue;
        if (UlpDistance(a[i], e[i]) > maxUlps) {
            return ::testing::AssertionFailure() << "element " << i << ": " << a[i]
                                                 << " vs expected " << e[i] << " ("
                                                 << UlpDistance(a[i], e[i]) << " ulps)";
        }
    }
    return ::testing::AssertionSuccess();
}

inline MXMATRIX Identity() {
    MXMATRIX m{};
    m._11 = m._22 = m._33 = m._44 = 1.0f;
    return m;
}

// A number as a gtest parameter name, which takes letters, digits and '_'
// only: the shortest digits that give the value back, "Minus" for the sign
// (-0 included), '_' for the decimal point ("3_99", "Minus2147483648",
// "9_223372e18", "MinusInfinity", "NaN").
template <typename T>
std::string NumberName(T value) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(value)) return "NaN";
        if (std::isinf(value)) return value < 0 ? "MinusInfinity" : "Infinity";
    }
    std::array<char, 64> text{};
    const char* const end = std::to_chars(text.data(), text.data() + text.size(), value).ptr;
    std::string name;
    for (const char* c = text.data(); c != end; ++c) {
        if (*c == '-') {
            name += "Minus";
        } else if (*c == '.') {
            name += '_';
        } else if (*c != '+') {
            name += *c;
        }
    }
    return name;
}

}  // namespace mxtest

// Readable gtest output for the Mx types.
inline std::ostream& operator<<(std::ostream& os, const MXMATRIX& m) {
    return os << "[(" << m._11 << ", " << m._12 << ", " << m._13 << ", " << m._14 << ") (" << m._21
              << ", " << m._22 << ", " << m._23 << ", " << m._24 << ") (" << m._31 << ", " << m._32
              << ", " << m._33 << ", " << m._34 << ") (" << m._41 << ", " << m._42 << ", " << m._43
              << ", " << m._44 << ")]";
}
inline std::ostream& operator<<(std::ostream& os, const MXVECTOR2& v) {
    return os << "(" << v.x << ", " << v.y << ")";
}
inline std::ostream& operator<<(std::ostream& os, const MXVECTOR3& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ")";
}
inline std::ostream& operator<<(std::ostream& os, const MXVECTOR4& v) {
    return os << "(" << v.x << ", " << v.y << ", " << v.z << ", " << v.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const MXQUATERNION& q) {
    return os << "(" << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ")";
}
inline std::ostream& operator<<(std::ostream& os, const MXPLANE& p) {
    return os << "(" << p.a << ", " << p.b << ", " << p.c << ", " << p.d << ")";
}
