// Base save and load of a channel, the constant channels' value blocks, and channel sections
// keeping each channel to its own blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;
using hosttest::RandomMatrix;
using hosttest::SameBits;

// Writes c as a single channel section and finishes the saver. EXPECT rather than ASSERT is used
// because the helper returns a value; any failure is still recorded and whatever bytes exist are
// returned.
Bytes SaveOne(Kel_Channel& c) {
    KelFileSaver s;
    EXPECT_TRUE(s.SaveChannelSection(c)) << s.GetError();
    EXPECT_TRUE(s.Finish());
    return s.GetBytes();
}

// Reads the first channel section of image into c, passing no channel group.
bool LoadOne(const Bytes& image, Kel_Channel& c) {
    KelFileLoader l(image.data(), image.size());
    return l.LoadChannelSection(c, nullptr);
}

TEST(BasePersistence, NameRoundTripsAndTheBlockIsDocumentedLayout) {
    Rux_MatrixChannel a;
    a.SetChannelName("Camera rig");
    const Bytes image = SaveOne(a);
    // CHAN section, then "BASE": type GUID, interface GUID, name without NUL.
    ASSERT_GE(image.size(), 12u + 8u + 8u + 32u + 10u);
    EXPECT_EQ(std::memcmp(&image[20], "BASE", 4), 0);
    EXPECT_EQ(image[24], 32 + 10);
    EXPECT_EQ(image[28], 0x54);  // Data1 of 2F605354, little-endian
    EXPECT_EQ(image[31], 0x2F);
    // The name follows directly after the two GUIDs.
    EXPECT_EQ(std::memcmp(&image[28 + 32], "Camera rig", 10), 0);

    Rux_MatrixChannel b;
    ASSERT_TRUE(LoadOne(image, b));
    EXPECT_STREQ(b.GetChannelName(), "Camera rig");
}

TEST(BasePersistence, SaveFailsWithTheSaver) {
    Rux_MatrixChannel a;
    KelFileSaver failed;
    failed.SetFailed("simulated");
    // The qualified call runs the base Kel_Channel save, bypassing any override. It fails on a
    // saver that is already marked failed.
    EXPECT_FALSE(a.Kel_Channel::SaveChannel(failed));

    // A sink that fills up at any byte: the base save reports it, never a partial success.
    KelFileSaver full;
    full.SetByteLimit(kKelFileHeaderSize + 20);
    EXPECT_FALSE(a.Kel_Channel::SaveChannel(full));
    EXPECT_FALSE(full.Ok());
    const std::size_t needed = SaveOne(a).size();
    // Every byte limit below the full section size makes the section save fail, so a cut-off write
    // is never reported as success.
    for (std::size_t limit = 0; limit < needed; ++limit) {
        KelFileSaver s;
        s.SetByteLimit(limit);
        EXPECT_FALSE(s.SaveChannelSection(a)) << limit;
    }
}

TEST(BasePersistence, LoadFailsOnMissingMalformedOrForeignBase) {
    Rux_MatrixChannel target;
    target.SetChannelName("keep");

    // This section has a MATX block but no BASE block.
    KelFileSaver noBase;
    noBase.BeginChannel();
    noBase.SaveTag("MATX");
    noBase.SaveBlockSize(0);
    noBase.EndChannel();

    // This BASE block is 16 bytes, too short to hold both GUIDs.
    KelFileSaver shortBase;
    const unsigned char sixteen[16] = {};
    shortBase.BeginChannel();
    shortBase.SaveTag("BASE");
    shortBase.SaveBlockSize(16);
    shortBase.SaveDataToFile(sixteen, 16);
    shortBase.EndChannel();

    // The first 32 bytes are overwritten with a valid GUID pair below. The remaining 80 name bytes
    // exceed the name record, so only the name length is at fault.
    Bytes longName(32 + 80, 'n');
    KelFileSaver overlongBase;
    {
        Rux_MatrixChannel m;
        KelFileSaver probe;
        m.Kel_Channel::SaveChannel(probe);
        std::memcpy(longName.data(), probe.GetBytes().data() + 20, 32);  // a valid GUID pair
    }
    overlongBase.BeginChannel();
    overlongBase.SaveTag("BASE");
    overlongBase.SaveBlockSize(static_cast<unsigned long>(longName.size()));
    overlongBase.SaveDataToFile(longName.data(), static_cast<unsigned long>(longName.size()));
    overlongBase.EndChannel();

    Kel_ConstantVectorChannel vector;  // another type
    const Bytes foreign = SaveOne(vector);

    struct Case {
        const char* what;
        Bytes image;
    };
    const Case cases[] = {
        {"no base block", noBase.GetBytes()},
        {"base block too short", shortBase.GetBytes()},
        {"name longer than the record", overlongBase.GetBytes()},
        {"another channel type", foreign},
    };
    for (const Case& c : cases) {
        // Each refused load must leave the name "keep" untouched, so no failure partly applies.
        EXPECT_FALSE(LoadOne(c.image, target)) << c.what;
        EXPECT_STREQ(target.GetChannelName(), "keep") << c.what;
    }
    KelFileLoader unopened;
    // A loader with no data fails the base load.
    EXPECT_FALSE(target.Kel_Channel::LoadChannel(unopened, nullptr));
}

TEST(ValuePersistence, ConstantsAndMatrixRoundTrip) {
    // Negative zero and a very small magnitude are checked by sign bit and exact equality, so the
    // vector must survive bit for bit.
    Kel_ConstantVectorChannel v(MXVECTOR3{1.5f, -0.0f, 3e-38f});
    Kel_ConstantScalarChannel s(-7.25f);
    Kel_ConstantIndexedMatrixChannel x;
    const MXMATRIX table[2] = {RandomMatrix(1), RandomMatrix(2)};
    x.SetMatrices(table, 2);
    Rux_MatrixChannel m;
    m.SetMatrix(RandomMatrix(3));

    Kel_ConstantVectorChannel v2;
    Kel_ConstantScalarChannel s2;
    Kel_ConstantIndexedMatrixChannel x2;
    Rux_MatrixChannel m2;
    // Each channel is saved to its own image and loaded into a default-built channel of the same
    // type.
    ASSERT_TRUE(LoadOne(SaveOne(v), v2));
    ASSERT_TRUE(LoadOne(SaveOne(s), s2));
    ASSERT_TRUE(LoadOne(SaveOne(x), x2));
    ASSERT_TRUE(LoadOne(SaveOne(m), m2));
    const MXVECTOR3 got = v2.GetVector();
    EXPECT_EQ(got.x, 1.5f);
    EXPECT_TRUE(std::signbit(got.y));
    EXPECT_EQ(got.z, 3e-38f);
    EXPECT_EQ(s2.GetScalar(), -7.25f);
    ASSERT_EQ(x2.GetMatrixCount(), 2);
    EXPECT_TRUE(SameBits(x2.GetMatrixForIndex(1), table[1]));
    EXPECT_TRUE(SameBits(m2.GetMatrix(), RandomMatrix(3)));
}

TEST(ValuePersistence, MissingValueKeepsItWrongSizeFails) {
    // Only the base block: the value stays as it was.
    Kel_ConstantScalarChannel s(5.0f);
    KelFileSaver baseOnly;
    baseOnly.BeginChannel();
    // This section holds the scalar's BASE block and no value block.
    ASSERT_TRUE(s.Kel_Channel::SaveChannel(baseOnly));
    baseOnly.EndChannel();
    Kel_ConstantScalarChannel s2(9.0f);
    ASSERT_TRUE(LoadOne(baseOnly.GetBytes(), s2));
    // A load without a value block succeeds and keeps s2's own 9, not the saved 5.
    EXPECT_EQ(s2.GetScalar(), 9.0f);

    // A value block of the wrong size is refused and the value kept.
    KelFileSaver wrong;
    const unsigned char eight[8] = {};
    wrong.BeginChannel();
    s.Kel_Channel::SaveChannel(wrong);
    wrong.SaveTag("CSCL");
    wrong.SaveBlockSize(8);
    wrong.SaveDataToFile(eight, 8);
    wrong.EndChannel();
    // An 8-byte CSCL block after the base block is refused, and the scalar keeps its value.
    EXPECT_FALSE(LoadOne(wrong.GetBytes(), s2));
    EXPECT_EQ(s2.GetScalar(), 9.0f);
}

TEST(ChannelSections, EachChannelSeesOnlyItsOwnBlocks) {
    Rux_MatrixChannel a, b;
    a.SetMatrix(RandomMatrix(4));
    b.SetMatrix(RandomMatrix(5));
    Kel_ConstantScalarChannel s(3.0f);
    KelFileSaver saver;
    ASSERT_TRUE(saver.SaveChannelSection(a));
    // The scalar section sits between the two matrix sections. b2 must read b's matrix, not a's
    // MATX block or anything of s's.
    ASSERT_TRUE(saver.SaveChannelSection(s));  // no MATX block of its own
    ASSERT_TRUE(saver.SaveChannelSection(b));
    const Bytes image = saver.GetBytes();

    KelFileLoader l(image.data(), image.size());
    Rux_MatrixChannel a2, b2;
    Kel_ConstantScalarChannel s2;
    ASSERT_TRUE(l.LoadChannelSection(a2, nullptr));
    ASSERT_TRUE(l.LoadChannelSection(s2, nullptr));
    ASSERT_TRUE(l.LoadChannelSection(b2, nullptr));
    // A fourth load past the last section fails.
    EXPECT_FALSE(l.LoadChannelSection(b2, nullptr));  // no more sections
    EXPECT_TRUE(SameBits(a2.GetMatrix(), RandomMatrix(4)));
    EXPECT_TRUE(SameBits(b2.GetMatrix(), RandomMatrix(5)));
    EXPECT_EQ(s2.GetScalar(), 3.0f);
}

TEST(ChannelSections, TruncatedSectionFailsTheChannelLoad) {
    Rux_MatrixChannel a;
    a.SetMatrix(RandomMatrix(6));
    const Bytes image = SaveOne(a);
    // Every prefix shorter than the full image is tried, from empty upward.
    for (std::size_t size = 0; size < image.size(); ++size) {
        // One extra byte keeps the buffer pointer valid even when size is 0.
        auto copy = std::make_unique<unsigned char[]>(size + 1);
        std::memcpy(copy.get(), image.data(), size);
        KelFileLoader l(copy.get(), size);
        Rux_MatrixChannel b;
        EXPECT_FALSE(l.LoadChannelSection(b, nullptr)) << size;
        // After the section load fails, the base load on the same loader fails too.
        EXPECT_FALSE(b.Kel_Channel::LoadChannel(l, nullptr)) << size;
        // b's matrix stays identity, so a truncated image never leaves part of a value behind.
        EXPECT_TRUE(SameBits(b.GetMatrix(), KelIdentityMatrix())) << size;
    }
}

}  // namespace
