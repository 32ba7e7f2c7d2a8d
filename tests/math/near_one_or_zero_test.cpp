// The range tests that stand for the tolerance test against 1 and against 0
// agree with it on the floats around both bounds, on either side of 1 and 0,
// and on the special values.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "constants.h"
#include "near_one_or_zero.h"

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(NearlyOneOrZero, AgreesWithTheToleranceTest) {
    std::vector<float> values = {0.0f, -0.0f, kInf, -kInf, kNaN, 0x1p-149f, 2.0f, -1.0f, 1e30f};
    for (float centre : {1.0f, 1.0f + 0x1p-23f, 1.0f - 0x1p-23f, 0x1p-23f, -0x1p-23f}) {
        float up = centre;
        float down = centre;
        for (int i = 0; i < 8; ++i) {
            values.push_back(up);
            values.push_back(down);
            up = std::nextafter(up, kInf);
            down = std::nextafter(down, -kInf);
        }
    }
    for (float v : values) {
        EXPECT_EQ(mx::NearlyOne(v), mx::NearlyEqual(v, 1.0f)) << v;
        EXPECT_EQ(mx::NearlyZero(v), mx::NearlyEqual(v, 0.0f)) << v;
    }
}

}  // namespace
