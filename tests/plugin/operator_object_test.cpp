// The operator object: the evaluation cache and target matrix across render
// passes, copies and assignment, the device accessors, the dependency it
// registers, and the virtual operations a derived class can replace.
#include <cstdint>
#include <cstring>

#include "operator_scene.h"
#include "test_support.h"

namespace {

using mxtest::BitEqual;
using mxtest::Identity;
using plugintest::OperatorScene;
using plugintest::RecordingMatrixChannel;
using plugintest::RecordingScalarChannel;
using plugintest::RecordingVectorChannel;

MXMATRIX Translation(float x, float y, float z) {
    MXMATRIX m = Identity();
    m._41 = x;
    m._42 = y;
    m._43 = z;
    return m;
}

// Counts evaluations and can use up the pass's render-count check itself, so
// the next GetMatrix in the pass sees "no new value due".
class ProbedOperator : public Rux_MatrixOperator {
  public:
    MXMATRIX CalculateMatrix() override {
        ++calculations;
        return Rux_MatrixOperator::CalculateMatrix();
    }
    bool UseUpRenderCount() {
        return CheckRenderCount();
    }
    int calculations = 0;
};

class OperatorObject : public OperatorScene {};

TEST_F(OperatorObject, NewOperatorMultipliesAndFallsBackToTheIdentity) {
    Rux_MatrixOperator* op = plugintest::MakeOperator(engine_);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->GetOperationType(), 1);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Identity()));
}

TEST_F(OperatorObject, CachedMatrixIsTheIdentityBeforeAnyEvaluation) {
    ProbedOperator op;
    op.SetOperationType(0);
    ASSERT_TRUE(op.UseUpRenderCount());
    EXPECT_TRUE(BitEqual(op.GetMatrix(), Identity()));
    EXPECT_EQ(op.calculations, 0);
}

TEST_F(OperatorObject, EvaluatesOncePerRenderPass) {
    ProbedOperator op;
    auto* a = Matrix("A", Translation(1, 2, 3));
    ASSERT_TRUE(op.LinkChild(a, kGuidMatrixChannel));
    MXMATRIX target = {};
    op.SetTargetMatrix(&target);

    engine_.BeginRenderPass();
    log_.Clear();
    EXPECT_TRUE(BitEqual(op.GetMatrix(), Translation(1, 2, 3)));
    EXPECT_TRUE(BitEqual(target, Translation(1, 2, 3)));

    // Later asks in the same pass: the cached matrix, nothing recomputed or
    // read, and the target is not written again.
    target = MXMATRIX{};
    op.SetOperationType(0);
    EXPECT_TRUE(BitEqual(op.GetMatrix(), Translation(1, 2, 3)));
    op.CallChannel();
    EXPECT_EQ(op.calculations, 1);
    EXPECT_EQ(Calls(), std::vector<std::string>{"A.matrix"});
    EXPECT_TRUE(BitEqual(target, MXMATRIX{}));

    // The changed operation type takes effect in the next pass.
    EXPECT_TRUE(BitEqual(Evaluate(op), Identity()));
    EXPECT_TRUE(BitEqual(target, Identity()));
    EXPECT_EQ(op.calculations, 2);
}

TEST_F(OperatorObject, RenderPassBringsCacheAndTargetUpToDate) {
    Rux_MatrixOperator* op = NewOperator(1);
    auto* a = Add<Rux_MatrixChannel>();
    a->SetMatrix(Translation(1, 0, 0));
    ASSERT_TRUE(op->LinkChild(a, kGuidMatrixChannel));
    MXMATRIX target = {};
    op->SetTargetMatrix(&target);

    engine_.RenderPass();  // CallChannel on every channel
    EXPECT_TRUE(BitEqual(target, Translation(1, 0, 0)));
    a->SetMatrix(Translation(2, 0, 0));
    EXPECT_TRUE(BitEqual(op->GetMatrix(), Translation(1, 0, 0)));
    engine_.RenderPass();
    EXPECT_TRUE(BitEqual(target, Translation(2, 0, 0)));
    EXPECT_TRUE(BitEqual(op->GetMatrix(), Translation(2, 0, 0)));
}

TEST_F(OperatorObject, WithoutTargetOnlyTheCacheChanges) {
    Rux_MatrixOperator* op = NewOperator(1);
    auto* a = Add<Rux_MatrixChannel>();
    a->SetMatrix(Translation(4, 5, 6));
    ASSERT_TRUE(op->LinkChild(a, kGuidMatrixChannel));
    ASSERT_EQ(op->GetTargetMatrix(), nullptr);
    EXPECT_TRUE(BitEqual(Evaluate(*op), Translation(4, 5, 6)));
    EXPECT_TRUE(BitEqual(op->GetMatrix(), Translation(4, 5, 6)));
}

TEST_F(OperatorObject, CopySharesDeviceChannelTargetAndCache) {
    AddDeviceChannel();
    const MXMATRIX view = Translation(0, 0, 9);
    device_.SetTransform(TS_VIEW, &view);
    ProbedOperator source;
    source.SetOperationType(5);
    MXMATRIX target = {};
    source.SetTargetMatrix(&target);
    EXPECT_TRUE(BitEqual(Evaluate(source), view));

    ProbedOperator copy(source);
    EXPECT_EQ(copy.GetOperationType(), 5);
    EXPECT_EQ(copy.GetTargetMatrix(), &target);
    // The copy's cache holds its source's last result.
    ASSERT_TRUE(copy.UseUpRenderCount());
    EXPECT_TRUE(BitEqual(copy.GetMatrix(), view));

    // Same device channel: a new view reaches the copy, through the same target.
    const MXMATRIX view2 = Translation(0, 0, 10);
    device_.SetTransform(TS_VIEW, &view2);
    target = MXMATRIX{};
    EXPECT_TRUE(BitEqual(Evaluate(copy), view2));
    EXPECT_TRUE(BitEqual(target, view2));
}

TEST_F(OperatorObject, AssignmentTakesEverySettingOfItsSource) {
    AddDeviceChannel();
    const MXMATRIX world = Translation(3, 0, 0);
    device_.SetTransform(TS_WORLD, &world);
    Rux_MatrixOperator* source = NewOperator(13);
    MXMATRIX target = {};
    source->SetTargetMatrix(&target);

    Kel_Engine::SetCurrent(nullptr);  // the destination starts without a device channel
    Rux_MatrixOperator destination;
    Kel_Engine::SetCurrent(&engine_);
    EXPECT_FALSE(destination.Valid3DDevice());

    Rux_MatrixOperator& result = (destination = *source);
    EXPECT_EQ(&result, &destination);
    EXPECT_EQ(destination.GetOperationType(), 13);
    EXPECT_EQ(destination.GetTargetMatrix(), &target);
    EXPECT_TRUE(destination.Valid3DDevice());
    EXPECT_TRUE(BitEqual(Evaluate(destination), world));
    EXPECT_TRUE(BitEqual(target, world));
}

struct DeviceCase {
    const char* name;
    bool deviceChannel;
    bool device;
    bool valid;
};
void PrintTo(const DeviceCase& c, std::ostream* os) {
    *os << c.name;
}

class Valid3DDevice : public OperatorScene, public ::testing::WithParamInterface<DeviceCase> {};

TEST_P(Valid3DDevice, NeedsADeviceChannelWithADevice) {
    const DeviceCase& c = GetParam();
    if (c.deviceChannel) AddDeviceChannel(c.device);
    Rux_MatrixOperator* op = NewOperator(1);
    log_.Clear();
    EXPECT_EQ(op->Valid3DDevice(), c.valid);
    EXPECT_EQ(Calls(),
              c.deviceChannel ? std::vector<std::string>{"dc.device"} : std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Cases, Valid3DDevice,
                         ::testing::Values(DeviceCase{"NoDeviceChannel", false, false, false},
                                           DeviceCase{"NoDevice", true, false, false},
                                           DeviceCase{"Device", true, true, true}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(OperatorObject, DeviceChannelIsLookedUpOnceAtConstruction) {
    Rux_MatrixOperator* before = NewOperator(1);
    AddDeviceChannel();
    Rux_MatrixOperator* after = NewOperator(1);
    EXPECT_FALSE(before->Valid3DDevice());  // keeps none for its whole life
    EXPECT_TRUE(after->Valid3DDevice());
}

TEST_F(OperatorObject, CameraMatrixComesFromTheDeviceChannel) {
    Rux_MatrixOperator* without = NewOperator(1);
    EXPECT_TRUE(BitEqual(without->GetCameraMatrix(), Identity()));  // the stored matrix

    plugintest::RecordingDeviceChannel* dc = AddDeviceChannel(false);
    dc->SetCameraMatrix(Translation(7, 8, 9));
    Rux_MatrixOperator* with = NewOperator(1);
    log_.Clear();
    EXPECT_TRUE(BitEqual(with->GetCameraMatrix(), Translation(7, 8, 9)));
    EXPECT_EQ(Calls(), std::vector<std::string>{"dc.camera"});
}

TEST_F(OperatorObject, DependsOnTheDeviceChannelOnly) {
    Rux_MatrixOperator* op = NewOperator(1);
    engine_.PrepareScene();
    const Kel_List* list = engine_.GetDependencyList(op);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->GetCount(), 1);
    EXPECT_TRUE(list->GetAt(0) == kGuidDeviceChannel);

    Kel_List direct;
    op->DoDependencyInit(&direct);
    EXPECT_EQ(direct.GetCount(), 1);
    op->DoDependencyInit(nullptr);  // no list: nothing to record, no crash
}

// A derived class replaces the operations through the virtual table.
class ReplacingOperator : public Rux_MatrixOperator {
  public:
    MXMATRIX GetMatrixMultiply() override {
        return Translation(1, 1, 1);
    }
    bool Valid3DDevice() override {
        return deviceAnswer;
    }
    bool deviceAnswer = false;
};

TEST_F(OperatorObject, DerivedClassReplacesOperations) {
    AddDeviceChannel();
    ReplacingOperator op;
    EXPECT_TRUE(BitEqual(Evaluate(op), Translation(1, 1, 1)));  // code 1

    // A device operation consults the replaced Valid3DDevice first.
    op.SetOperationType(5);
    op.deviceAnswer = false;
    EXPECT_TRUE(BitEqual(Evaluate(op), Identity()));
    EXPECT_EQ(device_.GetTransformCallCount(), 0);
    op.deviceAnswer = true;
    const MXMATRIX view = Translation(0, 5, 0);
    device_.SetTransform(TS_VIEW, &view);
    EXPECT_TRUE(BitEqual(Evaluate(op), view));
}

TEST_F(OperatorObject, ClaimedDeviceWithoutDeviceChannelFallsBack) {
    ReplacingOperator op;  // no device channel in the scene
    op.deviceAnswer = true;
    for (int code : {5, 11, 13, 14}) {
        op.SetOperationType(code);
        EXPECT_TRUE(BitEqual(Evaluate(op), Identity())) << "code " << code;
    }
}

// Itanium C++ ABI (x86): a pointer to a virtual member function holds 1 plus
// the byte offset of its slot in the virtual table.
template <class F>
long Slot(F f) {
    struct Representation {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    };
    static_assert(sizeof(F) == sizeof(Representation));
    Representation r;
    std::memcpy(&r, &f, sizeof r);
    if ((r.ptr & 1) == 0) return -1;  // not virtual
    return static_cast<long>((r.ptr - 1) / sizeof(void*));
}

TEST(OperatorSlots, FollowTheMatrixChannelsInDeclaredOrder) {
#if defined(__x86_64__) || defined(__i386__)
    using Op = Rux_MatrixOperator;
    // The kind's value getter follows the last operation of Kel_Channel.
    const long getMatrix = Slot(&Op::GetMatrix);
    EXPECT_EQ(getMatrix, Slot(&Kel_Channel::DoDependencyInit) + 1);
    EXPECT_EQ(getMatrix, Slot(&Rux_MatrixChannel::GetMatrix));
    EXPECT_EQ(Slot(&Op::SetMatrix), getMatrix + 1);
    const long order[] = {Slot(&Op::CalculateMatrix),    Slot(&Op::SetOperationType),
                          Slot(&Op::GetOperationType),   Slot(&Op::GetMatrixMultiply),
                          Slot(&Op::GetMatrixInverse),   Slot(&Op::GetMatrixMovement),
                          Slot(&Op::GetMatrixRotation),  Slot(&Op::GetCameraMatrix),
                          Slot(&Op::GetOrthoLHWithZoom), Slot(&Op::Valid3DDevice)};
    for (std::size_t i = 0; i < std::size(order); ++i) {
        EXPECT_EQ(order[i], getMatrix + 2 + static_cast<long>(i)) << "operation " << i;
    }
    // The replaced host operations keep their host slots.
    EXPECT_EQ(Slot(&Op::CallChannel), Slot(&Kel_Channel::CallChannel));
    EXPECT_EQ(Slot(&Op::SaveChannel), Slot(&Kel_Channel::SaveChannel));
    EXPECT_EQ(Slot(&Op::LoadChannel), Slot(&Kel_Channel::LoadChannel));
#else
    GTEST_SKIP() << "slot layout check written for the x86 Itanium ABI";
#endif
}

}  // namespace
