// Selection of the operation by the operation type: the codes that yield the
// stored matrix, the device operations, and operands looked up afresh.
#include <climits>

#include "operator_scene.h"
#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::Identity;
using plugintest::OperatorScene;
using plugintest::RecordingMatrixChannel;
using plugintest::RecordingScalarChannel;
using plugintest::RecordingVectorChannel;
using CallList = std::vector<std::string>;

// Row-vector layout: the translation sits in the fourth row (_41, _42, _43), so transposing moves
// it into the fourth column.
MXMATRIX Translation(float x, float y, float z) {
    MXMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// Parameterised by the operation code; each code here must give back the operator's stored matrix,
// which starts as the identity.
class StoredMatrixCodes : public OperatorScene, public ::testing::WithParamInterface<int> {};

// Children that every operation would use are linked; none is touched.
TEST_P(StoredMatrixCodes, YieldTheStoredMatrixAndReadNothing) {
    AddDeviceChannel();
    Rux_MatrixOperator* op = NewOperator(GetParam());
    ASSERT_TRUE(op->LinkChild(Matrix("M0", Translation(1, 2, 3)), kGuidMatrixChannel));
    ASSERT_TRUE(op->LinkChild(Matrix("M1", Translation(4, 5, 6)), kGuidMatrixChannel));
    ASSERT_TRUE(op->LinkChild(Vector("V0", {1, 2, 3}), kGuidVectorChannel));
    ASSERT_TRUE(op->LinkChild(Vector("V1", {4, 5, 6}), kGuidVectorChannel));
    ASSERT_TRUE(op->LinkChild(Scalar("S0", 2.0f), kGuidScalarChannel));
    // Every operand kind and a device are present, so any read or device query would show in
    // Calls() or the transform count.
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
    EXPECT_EQ(Calls(), CallList{});
    EXPECT_EQ(device_.GetTransformCallCount(), 0);
}

// Besides 0 and 12, codes below and above the used range, including both int limits, fall back to
// the stored matrix.
INSTANTIATE_TEST_SUITE_P(Codes, StoredMatrixCodes,
                         ::testing::Values(0, 12, -1, 24, 100, INT_MIN, INT_MAX),
                         [](const auto& p) { return "Code" + mxtest::NumberName(p.param); });

// Pairs an operation code with the device transform state it is expected to return.
struct DeviceCode {
    int code;
    TRANSFORMSTATETYPE state;
};
// GoogleTest uses this overload to print the parameter in test names and failure messages.
void PrintTo(const DeviceCode& c, std::ostream* os) {
    *os << "code " << c.code;
}

class DeviceTransformCodes : public OperatorScene,
                             public ::testing::WithParamInterface<DeviceCode> {
  protected:
    void SetUp() override {
        // A different transform in each state, so the wrong one shows.
        const MXMATRIX view = Translation(2, 0, 0);
        const MXMATRIX projection = Translation(3, 0, 0);
        const MXMATRIX world = Translation(4, 0, 0);
        device_.SetTransform(TS_VIEW, &view);
        device_.SetTransform(TS_PROJECTION, &projection);
        device_.SetTransform(TS_WORLD, &world);
    }
};

TEST_P(DeviceTransformCodes, YieldTheDevicesCurrentTransform) {
    AddDeviceChannel();
    Rux_MatrixOperator* op = NewOperator(GetParam().code);
    MXMATRIX expected;
    // The expected matrix is read straight from the device, and this read is counted, so
    // callsBefore is taken afterwards and the check below sees exactly one call made by the
    // operator.
    ASSERT_EQ(device_.GetTransform(GetParam().state, &expected), S_OK);
    const int callsBefore = device_.GetTransformCallCount();
    EXPECT_TRUE(BitEqual(Evaluate(*op), expected));
    EXPECT_EQ(device_.GetTransformCallCount(), callsBefore + 1);
    // Valid3DDevice's query, then the device fetched again for the transform.
    EXPECT_EQ(Calls(), (CallList{"dc.device", "dc.device"}));
}

TEST_P(DeviceTransformCodes, FailingTransformYieldsTheStoredMatrix) {
    AddDeviceChannel();
    Rux_MatrixOperator* op = NewOperator(GetParam().code);
    // GetTransform for this state now fails; the operator must not use the output and keeps its
    // identity.
    device_.SetFailure(GetParam().state, E_FAIL);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
}

TEST_P(DeviceTransformCodes, WithoutDeviceTheDeviceIsNotAsked) {
    // First with no device channel at all, then with a channel that reports no device; neither may
    // reach GetTransform.
    Rux_MatrixOperator* noChannel = NewOperator(GetParam().code);
    EXPECT_TRUE(BitEqual(Evaluate(*noChannel), Identity()));
    AddDeviceChannel(false);
    Rux_MatrixOperator* noDevice = NewOperator(GetParam().code);
    EXPECT_TRUE(BitEqual(Evaluate(*noDevice), Identity()));
    // The single device query comes from the second operator; the first has no channel to ask.
    EXPECT_EQ(Calls(), CallList{"dc.device"});
    EXPECT_EQ(device_.GetTransformCallCount(), 0);
}

// Code 5 reads the view, 11 the projection and 13 the world transform.
INSTANTIATE_TEST_SUITE_P(Codes, DeviceTransformCodes,
                         ::testing::Values(DeviceCode{5, TS_VIEW}, DeviceCode{11, TS_PROJECTION},
                                           DeviceCode{13, TS_WORLD}),
                         [](const auto& p) { return "Code" + std::to_string(p.param.code); });

class DeviceChannelMatrixCode : public OperatorScene {};

// Code 14 reads the matrix held by the device channel itself, after checking it has a device,
// without asking the device for a transform.
TEST_F(DeviceChannelMatrixCode, YieldsTheDeviceChannelsMatrix) {
    plugintest::RecordingDeviceChannel* dc = AddDeviceChannel();
    dc->SetMatrix(Translation(0, 7, 0));
    Rux_MatrixOperator* op = NewOperator(14);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Translation(0, 7, 0)));
    EXPECT_EQ(Calls(), (CallList{"dc.device", "dc.matrix"}));
    EXPECT_EQ(device_.GetTransformCallCount(), 0);
}

// When the channel reports no device its matrix is never read, and the operator yields its stored
// identity.
TEST_F(DeviceChannelMatrixCode, WithoutDeviceYieldsTheStoredMatrix) {
    plugintest::RecordingDeviceChannel* dc = AddDeviceChannel(false);
    dc->SetMatrix(Translation(0, 7, 0));
    Rux_MatrixOperator* op = NewOperator(14);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
    EXPECT_EQ(Calls(), CallList{"dc.device"});
}

class OperandLookup : public OperatorScene {};

// Code 10 transposes operand 0. Linking and unlinking between evaluations changes the result each
// time, so the operand is not kept from an earlier evaluation.
TEST_F(OperandLookup, HappensAfreshAtEveryEvaluation) {
    Rux_MatrixOperator* op = NewOperator(10);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
    RecordingMatrixChannel* m = Matrix("M", Translation(1, 2, 3));
    ASSERT_TRUE(op->LinkChild(m, kGuidMatrixChannel));
    MXMATRIX transposed = Translation(1, 2, 3);
    // Transposing in place moves the translation from the fourth row into the fourth column.
    MxMatrixTranspose(&transposed, &transposed);
    EXPECT_TRUE(BitEqual(Evaluate(*op), transposed));
    op->UnlinkChild(m);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
}

// A channel that claims the matrix kind without being a matrix channel is
// never read as one: it counts as missing.
TEST_F(OperandLookup, ChannelMerelyClaimingAKindCountsAsMissing) {
    // Code 1 multiplies operands 0 and 1; with operand 0 treated as missing, the product is
    // operand 1 alone, and only B is read.
    Rux_MatrixOperator* op = NewOperator(1);
    RecordingVectorChannel* impostor = Vector("I", {1, 2, 3});
    impostor->ClaimInterface(kGuidMatrixChannel);
    ASSERT_TRUE(op->LinkChild(impostor, kGuidMatrixChannel, 0));
    ASSERT_TRUE(op->LinkChild(Matrix("B", Translation(4, 5, 6)), kGuidMatrixChannel, 1));
    EXPECT_TRUE(BitEqual(Evaluate(*op), Translation(4, 5, 6)));
    EXPECT_EQ(Calls(), CallList{"B.matrix"});

    // Code 10 takes operand 0 only, which is the impostor, so nothing is read and the stored
    // identity comes back.
    op->SetOperationType(10);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
    EXPECT_EQ(Calls(), CallList{});
}

}  // namespace
