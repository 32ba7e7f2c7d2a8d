/*
 * Tests KelRenderDevice through the IRenderDevice interface. Each of the three transform states
 * starts as the identity and keeps what SetTransform stores. Unknown states and null pointers are
 * rejected with distinct codes. Failure can be injected for one state or for all of them, and
 * cleared again with S_OK. A failed or rejected GetTransform must leave the caller's matrix as it
 * was, which is checked against RandomMatrix with the same seed. GetTransformCallCount counts
 * GetTransform calls, failed ones included, and not SetTransform calls.
 */
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace {

using hosttest::RandomMatrix;
using hosttest::SameBits;

// Index i is paired with RandomMatrix(i) in the set and get loops.
const TRANSFORMSTATETYPE kStates[] = {TS_VIEW, TS_PROJECTION, TS_WORLD};

// Pins the numeric values of the states and the results of the success and failure macros.
TEST(RenderDevice, StateValues) {
    EXPECT_EQ(static_cast<int>(TS_VIEW), 2);
    EXPECT_EQ(static_cast<int>(TS_PROJECTION), 3);
    EXPECT_EQ(static_cast<int>(TS_WORLD), 256);
    EXPECT_TRUE(FAILED(E_FAIL));
    EXPECT_TRUE(SUCCEEDED(S_OK));
}

TEST(RenderDevice, HoldsEachTransformTheHostSets) {
    KelRenderDevice device;
    IRenderDevice& d = device;
    for (TRANSFORMSTATETYPE state : kStates) {
        // Starting from a random matrix proves that the identity result was written by the device.
        MXMATRIX m = RandomMatrix(99);
        ASSERT_EQ(d.GetTransform(state, &m), S_OK);
        EXPECT_TRUE(SameBits(m, KelIdentityMatrix())) << state;
    }
    for (unsigned i = 0; i < 3; ++i) {
        const MXMATRIX m = RandomMatrix(i);
        ASSERT_EQ(d.SetTransform(kStates[i], &m), S_OK);
    }
    for (unsigned i = 0; i < 3; ++i) {
        MXMATRIX m{};
        ASSERT_EQ(d.GetTransform(kStates[i], &m), S_OK);
        EXPECT_TRUE(SameBits(m, RandomMatrix(i))) << kStates[i];
    }
    // Six GetTransform calls; the three SetTransform calls are not counted.
    EXPECT_EQ(device.GetTransformCallCount(), 6);
}

TEST(RenderDevice, BadArguments) {
    KelRenderDevice device;
    MXMATRIX m = RandomMatrix(1);
    // 1 is none of the three states.
    const auto unknown = static_cast<TRANSFORMSTATETYPE>(1);
    EXPECT_EQ(device.GetTransform(unknown, &m), E_INVALIDARG);
    EXPECT_EQ(device.SetTransform(unknown, &m), E_INVALIDARG);
    EXPECT_EQ(device.GetTransform(TS_VIEW, nullptr), E_POINTER);
    EXPECT_EQ(device.SetTransform(TS_VIEW, nullptr), E_POINTER);
    // Neither rejected call may have written to m.
    EXPECT_TRUE(SameBits(m, RandomMatrix(1)));
}

TEST(RenderDevice, InjectedFailureLeavesTheMatrixUntouched) {
    for (TRANSFORMSTATETYPE failing : kStates) {
        KelRenderDevice device;
        // Only the chosen state fails; the other two still return the identity.
        device.SetFailure(failing, E_FAIL);
        for (TRANSFORMSTATETYPE state : kStates) {
            MXMATRIX m = RandomMatrix(2);
            const HRESULT hr = device.GetTransform(state, &m);
            if (state == failing) {
                EXPECT_EQ(hr, E_FAIL);
                EXPECT_TRUE(SameBits(m, RandomMatrix(2)));
            } else {
                EXPECT_EQ(hr, S_OK);
                EXPECT_TRUE(SameBits(m, KelIdentityMatrix()));
            }
        }
        // Setting S_OK clears the injected failure for that state.
        device.SetFailure(failing, S_OK);
        MXMATRIX m{};
        EXPECT_EQ(device.GetTransform(failing, &m), S_OK);
    }
}

TEST(RenderDevice, FailureForAllStates) {
    KelRenderDevice device;
    const HRESULT lost = -2005530520;  // any failure value
    device.SetFailureAll(lost);
    for (TRANSFORMSTATETYPE state : kStates) {
        MXMATRIX m = RandomMatrix(3);
        EXPECT_EQ(device.GetTransform(state, &m), lost);
        EXPECT_TRUE(SameBits(m, RandomMatrix(3)));
    }
    device.SetFailureAll(S_OK);
    MXMATRIX m{};
    EXPECT_EQ(device.GetTransform(TS_WORLD, &m), S_OK);
    // Three failed calls plus one successful one make 4, so failed calls are counted too.
    EXPECT_EQ(device.GetTransformCallCount(), 4);
}

}  // namespace
