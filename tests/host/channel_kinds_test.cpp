// The channel kinds and the constant channels; the sibling module's matrix channel.
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace {

using hosttest::RandomMatrix;
using hosttest::SameBits;

// Every kind must report one GUID as both its type and its interface, its own display name, and
// the same params[1] value, 25, whatever the kind.
TEST(ChannelKinds, EachKindReportsItsGuidAsTypeAndInterface) {
    Rux_MatrixChannel matrix;
    Kel_ConstantVectorChannel vector;
    Kel_ConstantScalarChannel scalar;
    Kel_ConstantIndexedMatrixChannel indexed;
    Kel_DeviceChannel device;
    struct Case {
        Kel_Channel* channel;
        GUID kind;
        const char* name;
    };
    const Case cases[] = {
        {&matrix, kGuidMatrixChannel, "Matrix"},
        {&vector, kGuidVectorChannel, "Vector"},
        {&scalar, kGuidScalarChannel, "Scalar"},
        {&indexed, kGuidIndexedMatrixChannel, "IndexedMatrix"},
        {&device, kGuidDeviceChannel, "Device"},
    };
    // The kind is reached through a Kel_Channel pointer, so GetChannelType is called virtually and
    // each object's own override answers.
    for (const Case& c : cases) {
        const ChannelType t = c.channel->GetChannelType();
        EXPECT_STREQ(t.name, c.name);
        EXPECT_TRUE(t.typeGuid == c.kind) << c.name;
        EXPECT_TRUE(t.interfaceGuid == c.kind) << c.name;
        EXPECT_EQ(t.params[1], 25) << c.name;
    }
}

// The kind bits say which kind class an object is built on: exactly its own kind, kept by
// copies and derived classes, never given by a slice into a plain channel, by assignment or
// by claiming another interface GUID.
TEST(ChannelKinds, EachObjectIsOfItsOwnKindOnly) {
    Rux_MatrixChannel matrix;
    Kel_ConstantVectorChannel vector;
    Kel_ConstantScalarChannel scalar;
    Kel_ConstantIndexedMatrixChannel indexed;
    Kel_DeviceChannel device;
    Rux_MatrixChannel matrixCopy(matrix);
    Kel_ConstantVectorChannel vectorCopy(vector);
    Kel_ConstantScalarChannel scalarCopy(scalar);
    Kel_ConstantIndexedMatrixChannel indexedCopy(indexed);
    Kel_DeviceChannel deviceCopy(device);
    // A class derived from the matrix channel adds nothing, so its kind bits can only come from
    // the matrix channel's construction.
    struct DerivedMatrix : Rux_MatrixChannel {};
    DerivedMatrix derived;
    Kel_Channel plain;
    // Copy-constructing a plain Kel_Channel from a vector keeps only the base part; the case table
    // expects it to be of no kind.
    Kel_Channel slice(vector);
    Kel_Channel assigned;
    // Assigning a matrix to a plain channel must not give it the matrix kind either.
    assigned = matrix;
    Kel_ConstantScalarChannel assignedScalar;
    // Assigning through the base reference replaces the scalar's base part with a vector's; the
    // scalar must still report only the scalar kind, so the kind bits are not carried by base
    // assignment.
    static_cast<Kel_Channel&>(assignedScalar) = vector;
    // Overriding GetChannelType to report the matrix GUID as the interface must not change the
    // kind, so IsOfKind cannot be answering from GetChannelType.
    struct Claiming : Kel_ConstantVectorChannel {
        ChannelType GetChannelType() override {
            ChannelType t = Kel_ConstantVectorChannel::GetChannelType();
            t.interfaceGuid = kGuidMatrixChannel;
            return t;
        }
    };
    Claiming claiming;

    constexpr KelChannelKind kAll[] = {KelChannelKind::Matrix, KelChannelKind::Vector,
                                       KelChannelKind::Scalar, KelChannelKind::IndexedMatrix,
                                       KelChannelKind::Device};
    struct Case {
        const char* name;
        const Kel_Channel* channel;
        const KelChannelKind* kind;  // null: of no kind
    };
    const Case cases[] = {
        {"matrix", &matrix, &kAll[0]},
        {"vector", &vector, &kAll[1]},
        {"scalar", &scalar, &kAll[2]},
        {"indexed", &indexed, &kAll[3]},
        {"device", &device, &kAll[4]},
        {"matrix copy", &matrixCopy, &kAll[0]},
        {"vector copy", &vectorCopy, &kAll[1]},
        {"scalar copy", &scalarCopy, &kAll[2]},
        {"indexed copy", &indexedCopy, &kAll[3]},
        {"device copy", &deviceCopy, &kAll[4]},
        {"derived matrix", &derived, &kAll[0]},
        {"plain channel", &plain, nullptr},
        {"plain slice of a vector", &slice, nullptr},
        {"plain assigned a matrix", &assigned, nullptr},
        {"scalar assigned a vector's base", &assignedScalar, &kAll[2]},
        {"vector claiming the matrix kind", &claiming, &kAll[1]},
    };
    // Each case is checked against all five kinds, so it passes only if exactly its own kind is
    // true: "derived matrix" must say true for Matrix and false for the other four, and "plain
    // channel" false for all five.
    for (const Case& c : cases) {
        for (KelChannelKind kind : kAll) {
            const bool expected = c.kind != nullptr && *c.kind == kind;
            EXPECT_EQ(c.channel->IsOfKind(kind), expected)
                << c.name << ", kind bit " << static_cast<unsigned>(kind);
        }
    }
}

TEST(ConstantChannels, DeliverWhatWasSet) {
    Kel_ConstantVectorChannel v;
    EXPECT_EQ(v.GetVector().x, 0.0f);
    v.SetVector(MXVECTOR3{1.5f, -2.0f, 3.25f});
    const MXVECTOR3 got = v.GetVector();
    EXPECT_EQ(got.x, 1.5f);
    EXPECT_EQ(got.y, -2.0f);
    EXPECT_EQ(got.z, 3.25f);

    // The scalar constructor's argument is the starting value, read back before any SetScalar
    // call.
    Kel_ConstantScalarChannel s(4.0f);
    EXPECT_EQ(s.GetScalar(), 4.0f);
    s.SetScalar(-0.5f);
    EXPECT_EQ(s.GetScalar(), -0.5f);
}

TEST(ConstantChannels, IndexedMatrixOutsideTheTableIsTheIdentity) {
    Kel_ConstantIndexedMatrixChannel x;
    EXPECT_TRUE(SameBits(x.GetMatrixForIndex(0), KelIdentityMatrix()));
    const MXMATRIX table[3] = {RandomMatrix(1), RandomMatrix(2), RandomMatrix(3)};
    ASSERT_TRUE(x.SetMatrices(table, 3));
    EXPECT_EQ(x.GetMatrixCount(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(SameBits(x.GetMatrixForIndex(i), table[i])) << i;
    // Both ends of the int range are included, so the check must bound the index on both sides
    // rather than on one.
    const int outside[] = {-1, 3, 1 << 30, -2147483647 - 1, 2147483647};
    for (int index : outside) {
        EXPECT_TRUE(SameBits(x.GetMatrixForIndex(index), KelIdentityMatrix())) << index;
    }
    // A negative count, or null with a nonzero count, is refused, and the table set before stays:
    // the count is still 3 afterwards.
    EXPECT_FALSE(x.SetMatrices(table, -1));
    EXPECT_FALSE(x.SetMatrices(nullptr, 2));
    EXPECT_EQ(x.GetMatrixCount(), 3);
    // Null with a zero count is accepted and empties the table, after which every index gives the
    // identity.
    EXPECT_TRUE(x.SetMatrices(nullptr, 0));
    EXPECT_EQ(x.GetMatrixCount(), 0);
}

TEST(DeviceChannel, QueriesReturnWhatTheHostPublishes) {
    Kel_DeviceChannel d;
    EXPECT_EQ(d.GetDevice(), nullptr);
    EXPECT_TRUE(SameBits(d.GetCameraMatrix(), KelIdentityMatrix()));
    EXPECT_TRUE(SameBits(d.GetMatrix(), KelIdentityMatrix()));
    KelRenderDevice device;
    d.SetDevice(&device);
    // RandomMatrix is called again with the same seed in the checks below, so the test relies on
    // it giving the same bits for the same seed.
    d.SetCameraMatrix(RandomMatrix(4));
    d.SetMatrix(RandomMatrix(5));
    EXPECT_EQ(d.GetDevice(), &device);
    EXPECT_TRUE(SameBits(d.GetCameraMatrix(), RandomMatrix(4)));
    EXPECT_TRUE(SameBits(d.GetMatrix(), RandomMatrix(5)));
    d.SetDevice(nullptr);
    EXPECT_EQ(d.GetDevice(), nullptr);
}

// A matrix channel starts with the identity and no target; SetMatrix writes through to the target
// only while one is attached.
TEST(MatrixChannel, StoredMatrixAndTarget) {
    Rux_MatrixChannel m;
    EXPECT_TRUE(SameBits(m.GetMatrix(), KelIdentityMatrix()));
    EXPECT_EQ(m.GetTargetMatrix(), nullptr);
    m.SetMatrix(RandomMatrix(6));  // no target: only the stored matrix changes
    EXPECT_TRUE(SameBits(m.GetMatrix(), RandomMatrix(6)));

    MXMATRIX target = RandomMatrix(7);
    m.SetTargetMatrix(&target);
    EXPECT_EQ(m.GetTargetMatrix(), &target);
    EXPECT_TRUE(SameBits(target, RandomMatrix(7)));  // attaching writes nothing
    m.SetMatrix(RandomMatrix(8));
    EXPECT_TRUE(SameBits(target, RandomMatrix(8)));
    // CallChannel leaves the target holding the stored matrix, the value SetMatrix already wrote.
    m.CallChannel();
    EXPECT_TRUE(SameBits(target, RandomMatrix(8)));
    // Detaching stops the writes: the target keeps the last value written while it was attached.
    m.SetTargetMatrix(nullptr);
    m.SetMatrix(RandomMatrix(9));
    EXPECT_TRUE(SameBits(target, RandomMatrix(8)));
}

TEST(MatrixChannel, CopiesShareTheTarget) {
    MXMATRIX target{};
    Rux_MatrixChannel m;
    m.SetMatrix(RandomMatrix(10));
    m.SetTargetMatrix(&target);
    // A copy points at the same target object but keeps its own stored matrix, so SetMatrix on the
    // copy changes the shared target and not the original's stored value.
    Rux_MatrixChannel copy(m);
    EXPECT_EQ(copy.GetTargetMatrix(), &target);
    EXPECT_TRUE(SameBits(copy.GetMatrix(), RandomMatrix(10)));
    copy.SetMatrix(RandomMatrix(11));
    EXPECT_TRUE(SameBits(target, RandomMatrix(11)));
    EXPECT_TRUE(SameBits(m.GetMatrix(), RandomMatrix(10)));  // own stored matrix

    Rux_MatrixChannel assigned;
    // Assignment copies the target pointer and the stored matrix, just as the copy constructor
    // does.
    assigned = m;
    EXPECT_EQ(assigned.GetTargetMatrix(), &target);
    EXPECT_TRUE(SameBits(assigned.GetMatrix(), RandomMatrix(10)));
}

TEST(MatrixChannel, DerivedChannelReplacesTheGetterForEveryCaller) {
    struct Doubling : Rux_MatrixChannel {
        int calls = 0;
        MXMATRIX GetMatrix() override {
            ++calls;
            return RandomMatrix(12);
        }
    };
    Doubling d;
    Rux_MatrixChannel* base = &d;
    EXPECT_TRUE(SameBits(base->GetMatrix(), RandomMatrix(12)));
    base->CallChannel();  // reads through the getter
    // One call comes from the direct GetMatrix and one from CallChannel, which shows that
    // CallChannel goes through the virtual getter.
    EXPECT_EQ(d.calls, 2);
}

TEST(ChannelKinds, CallChannelReadsTheValueOnce) {
    struct V : Kel_ConstantVectorChannel {
        int reads = 0;
        MXVECTOR3 GetVector() override {
            ++reads;
            return Kel_ConstantVectorChannel::GetVector();
        }
    };
    struct S : Kel_ConstantScalarChannel {
        int reads = 0;
        float GetScalar() override {
            ++reads;
            return 0.0f;
        }
    };
    V v;
    S s;
    // CallChannel is called through the base reference, so the overridden getters are reached
    // virtually; each must be read exactly once per call.
    static_cast<Kel_Channel&>(v).CallChannel();
    static_cast<Kel_Channel&>(s).CallChannel();
    EXPECT_EQ(v.reads, 1);
    EXPECT_EQ(s.reads, 1);
}

}  // namespace
