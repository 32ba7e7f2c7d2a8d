// The public header compiles on its own as C++ (it is included first here) and
// as C99 (header_c_check.c); the C translation unit calls through C linkage.
#include "mx/mx.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <type_traits>

#include "header_c_check.h"

namespace {

TEST(PublicHeader, TypesArePlainAggregates) {
    EXPECT_TRUE(std::is_trivially_copyable_v<MXMATRIX>);
    EXPECT_TRUE(std::is_standard_layout_v<MXMATRIX>);
    EXPECT_TRUE(std::is_aggregate_v<MXVECTOR3>);
    EXPECT_TRUE(std::is_aggregate_v<MXVIEWPORT>);
}

TEST(PublicHeader, CallableFromC) {
    // Translation by 10 then scaling by 2: (3 + 10) * 2.
    EXPECT_EQ(mx_c_translate_and_scale_x(3.0f), 26.0f);
    EXPECT_EQ(mx_c_nearly_equal(1.0f, 1.0f), 1);
    EXPECT_EQ(mx_c_nearly_equal(1.0f, 2.0f), 0);

    // The selection from C gives what it gives from C++; then the reference
    // routines again, which the other tests here state.
    const std::uint32_t state = mx_c_dispatch_state();
    EXPECT_EQ(state, MxCpuOptimizations(1));
    EXPECT_LE(state, static_cast<std::uint32_t>(DispatchSSE));
    EXPECT_EQ(MxCpuOptimizations(0), static_cast<std::uint32_t>(DispatchNotInitialised));
}

}  // namespace
