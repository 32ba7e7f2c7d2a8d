// These tests state what the reference routines give, exactly, through the
// public functions: the reference routines are put behind every dispatched
// function before any test runs, whatever this processor would be given.
#include <gtest/gtest.h>

#include "mx/mx.h"

namespace {

class ReferenceRoutines : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(MxCpuOptimizations(0), DispatchNotInitialised); }
};

[[maybe_unused]] ::testing::Environment* const kReferenceRoutines =
    ::testing::AddGlobalTestEnvironment(new ReferenceRoutines);

}  // namespace
