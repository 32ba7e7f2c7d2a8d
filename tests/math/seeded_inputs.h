// Seeded random inputs for the Mx types, and flat access to their elements.
// Free of gtest, so the accuracy report (bench/mx_accuracy.cpp) uses them too.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>

#include "mx/mx.h"

namespace mxtest {

// Elements of any Mx value as a flat float array, in memory order.
template <typename T>
std::array<float, sizeof(T) / sizeof(float)> Elements(const T& v) {
    std::array<float, sizeof(T) / sizeof(float)> out{};
    std::memcpy(out.data(), &v, sizeof(T));
    return out;
}

inline MXMATRIX FromRows(std::array<float, 16> e) {
    MXMATRIX m;
    std::memcpy(&m, e.data(), sizeof m);
    return m;
}

// Seeded source of well-conditioned inputs: a failure repeats with its seed.
class Random {
  public:
    explicit Random(std::uint32_t seed) : engine_(seed) {}

    float Uniform(float lo, float hi) {
        return std::uniform_real_distribution<float>(lo, hi)(engine_);
    }
    MXVECTOR3 Vec3(float lo = -10.0f, float hi = 10.0f) {
        return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)};
    }
    MXVECTOR4 Vec4(float lo = -10.0f, float hi = 10.0f) {
        return {Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi), Uniform(lo, hi)};
    }
    MXQUATERNION UnitQuaternion() {
        for (;;) {
            const MXVECTOR4 v = Vec4(-1.0f, 1.0f);
            const double n =
                std::sqrt(static_cast<double>(v.x) * v.x + static_cast<double>(v.y) * v.y +
                          static_cast<double>(v.z) * v.z + static_cast<double>(v.w) * v.w);
            if (n > 0.1) {
                return {static_cast<float>(v.x / n), static_cast<float>(v.y / n),
                        static_cast<float>(v.z / n), static_cast<float>(v.w / n)};
            }
        }
    }
    // Entries in [-1, 1] plus a dominant diagonal: invertible and well
    // conditioned (condition number below about 10).
    MXMATRIX WellConditionedMatrix() {
        std::array<float, 16> e{};
        for (int i = 0; i < 16; ++i) e[static_cast<std::size_t>(i)] = Uniform(-1.0f, 1.0f);
        for (int i = 0; i < 4; ++i)
            e[static_cast<std::size_t>(i * 5)] += (Uniform(0.0f, 1.0f) < 0.5f ? -4.0f : 4.0f);
        return FromRows(e);
    }
    MXMATRIX AnyMatrix(float lo = -10.0f, float hi = 10.0f) {
        std::array<float, 16> e{};
        for (auto& x : e) x = Uniform(lo, hi);
        return FromRows(e);
    }
    std::mt19937& Engine() {
        return engine_;
    }

  private:
    std::mt19937 engine_;
};

}  // namespace mxtest
