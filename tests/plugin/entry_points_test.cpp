// GetType and InitDLL as the host calls them: the type record byte by byte,
// the child-creation record every operator declares, and the factory,
// also under an allocator that yields nothing.
#include <array>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "alloc_hooks.h"
#include "operator_scene.h"
#include "test_support.h"

namespace {

using plugintest::LoadedModule;
using plugintest::MakeOperator;

// Builds the expected byte image of a record: N bytes, zeroed at the start, written at byte
// offsets.
template <std::size_t N>
class Bytes {
  public:
    void Text(std::size_t at, const char* text) {
        // Copies the terminating zero as well, so the text ends where the record says.
        std::memcpy(bytes_.data() + at, text, std::strlen(text) + 1);
    }
    void Repeat(std::size_t at, std::size_t count, std::uint8_t value) {
        std::memset(bytes_.data() + at, value, count);
    }
    void Raw(std::size_t at, std::initializer_list<std::uint8_t> values) {
        for (std::uint8_t v : values) bytes_[at++] = v;
    }
    void Raw(std::size_t at, const std::array<std::uint8_t, 16>& guid) {
        std::memcpy(bytes_.data() + at, guid.data(), guid.size());
    }
    // Writes the value's two's-complement form low byte first: 25 gives 19 00 00 00 and -1 gives
    // FF FF FF FF.
    void Le32(std::size_t at, std::int32_t value) {
        const auto u = static_cast<std::uint32_t>(value);
        Raw(at, {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                 static_cast<std::uint8_t>(u >> 16), static_cast<std::uint8_t>(u >> 24)});
    }
    const std::array<std::uint8_t, N>& Get() const {
        return bytes_;
    }

  private:
    std::array<std::uint8_t, N> bytes_{};
};

// Copies the object representation, so the comparison covers every byte of the record, padding
// included.
template <class Record>
std::array<std::uint8_t, sizeof(Record)> BytesOf(const Record& r) {
    std::array<std::uint8_t, sizeof(Record)> out;
    std::memcpy(out.data(), &r, sizeof r);
    return out;
}

// {D5DE69E6-690D-4A06-ACE7-96BB143367DD} and {2F605354-314D-4775-86E4-1F733550B227}
// in the standard layout, integers little-endian.
constexpr std::array<std::uint8_t, 16> kTypeGuidBytes = {
    0xE6, 0x69, 0xDE, 0xD5, 0x0D, 0x69, 0x06, 0x4A, 0xAC, 0xE7, 0x96, 0xBB, 0x14, 0x33, 0x67, 0xDD};
constexpr std::array<std::uint8_t, 16> kMatrixGuidBytes = {
    0x54, 0x53, 0x60, 0x2F, 0x4D, 0x31, 0x75, 0x47, 0x86, 0xE4, 0x1F, 0x73, 0x35, 0x50, 0xB2, 0x27};

// Layout checked: name at 0, zero-filled up to 80, two GUIDs at 80 and 96, then four 32-bit
// integers at 112 to 124.
TEST(GetType, FillsTheTypeRecordByteForByte) {
    Bytes<128> expected;
    expected.Text(0, "MatrixOperator");
    expected.Raw(80, kTypeGuidBytes);
    expected.Raw(96, kMatrixGuidBytes);
    expected.Le32(112, 1);
    expected.Le32(116, 25);
    expected.Le32(120, 1);
    expected.Le32(124, 0);

    const ChannelType* first = LoadedModule().getType();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(BytesOf(*first), expected.Get());
    // A second call must hand back the same record, unchanged.
    const ChannelType* second = LoadedModule().getType();
    EXPECT_EQ(second, first);
    EXPECT_EQ(BytesOf(*second), expected.Get());
}

// Same layout as the type record for bytes 0 to 127, followed by -1 at 128 and a second name at
// 134.
TEST(InitDll, DeclaresOneChildCreationEntryByteForByte) {
    Bytes<256> expected;
    expected.Text(0, "Type depends on setting!");
    expected.Repeat(80, 32, 0x11);  // wildcard type and interface GUIDs
    expected.Le32(112, 1);
    expected.Le32(116, 25);
    expected.Le32(120, 1);
    expected.Le32(124, 0);
    expected.Le32(128, -1);
    expected.Text(134, "Matrix Operands");
    // 132, 133 and 236-255 (null GUID, 0) stay zero.

    Kel_Engine engine;
    Rux_MatrixOperator* op = MakeOperator(engine);
    ASSERT_NE(op, nullptr);
    // The operator declares exactly one child-creation entry, at index 0.
    EXPECT_EQ(op->GetChildCreationCount(), 1);
    const ChildCreation* creation = op->GetChildCreateType(0);
    ASSERT_NE(creation, nullptr);
    EXPECT_EQ(BytesOf(*creation), expected.Get());
}

TEST(InitDll, MakesIndependentOperators) {
    Kel_Engine engine;
    // Each call makes a new object that the caller owns; unique_ptr deletes them at the end of the
    // test.
    std::unique_ptr<Kel_Channel> a(LoadedModule().initDll());
    std::unique_ptr<Kel_Channel> b(LoadedModule().initDll());
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a.get(), b.get());
    auto* opA = dynamic_cast<Rux_MatrixOperator*>(a.get());
    auto* opB = dynamic_cast<Rux_MatrixOperator*>(b.get());
    ASSERT_NE(opA, nullptr);
    ASSERT_NE(opB, nullptr);
    EXPECT_STREQ(opA->GetChannelName(), "MatrixOperator");
    EXPECT_EQ(opA->GetOperationType(), 1);
    EXPECT_EQ(opB->GetOperationType(), 1);
    // Changing A's operation type leaves B at 1, so the operators share no setting.
    opA->SetOperationType(7);
    EXPECT_EQ(opB->GetOperationType(), 1);
    // Code 0 shows the stored matrix: the identity.
    opB->SetOperationType(0);
    EXPECT_TRUE(mxtest::BitEqual(opB->CalculateMatrix(), mxtest::Identity()));
    // Destroyed through the virtual destructor of the host's root class.
    std::unique_ptr<DllInterface> root(a.release());
    // Deleting through the root-class pointer runs the operator's destructor.
    root.reset();
}

TEST(InitDll, ReturnsNullWhenTheAllocatorYieldsNothing) {
    Kel_Channel* channel = nullptr;
    {
        // While none is alive every global new fails; initDll must return null rather than let
        // bad_alloc escape, or the test would end with an exception.
        const plugintest::NoMemory none;
        channel = LoadedModule().initDll();
    }
    EXPECT_EQ(channel, nullptr);
    // And the allocator recovered: the next call succeeds.
    std::unique_ptr<Kel_Channel> next(LoadedModule().initDll());
    // The block ended before these checks, so the flag is cleared again and this call, and the
    // test macros, allocate normally.
    EXPECT_NE(next, nullptr);
}

TEST(InitDll, WorksWithoutAnEngine) {
    // Precondition: no engine exists here, so the operator sees no device and its matrix stays the
    // identity.
    ASSERT_EQ(Kel_Engine::Current(), nullptr);
    std::unique_ptr<Kel_Channel> channel(LoadedModule().initDll());
    auto* op = dynamic_cast<Rux_MatrixOperator*>(channel.get());
    ASSERT_NE(op, nullptr);
    EXPECT_FALSE(op->Valid3DDevice());
    EXPECT_TRUE(mxtest::BitEqual(op->GetMatrix(), mxtest::Identity()));
}

}  // namespace
