// Whole scenes through the engine: round trip, and all-or-nothing loading.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "host_test_support.h"

namespace {

using Bytes = std::vector<unsigned char>;
using hosttest::RandomMatrix;
using hosttest::SameBits;

// Six channels in index order: device 0, m0 1, m1 2, vector 3, scalar 4, parent 5. Tests refer to
// parent as channel 5 and to the count 6.
class SceneFile : public ::testing::Test {
  protected:
    Kel_Engine engine;
    Rux_MatrixChannel* m0 = nullptr;
    Rux_MatrixChannel* m1 = nullptr;
    Kel_ConstantVectorChannel* v = nullptr;
    Kel_ConstantScalarChannel* scalar = nullptr;
    Rux_MatrixChannel* parent = nullptr;

    void SetUp() override {
        // The matrix type is registered before any Rux_MatrixChannel is created or loaded.
        ASSERT_TRUE(Rux_MatrixChannel::RegisterType(engine));
        engine.Create<Kel_DeviceChannel>();
        m0 = engine.Create<Rux_MatrixChannel>();
        m0->SetMatrix(RandomMatrix(1));
        m1 = engine.Create<Rux_MatrixChannel>();
        m1->SetMatrix(RandomMatrix(2));
        v = engine.Create<Kel_ConstantVectorChannel>(MXVECTOR3{1, 2, 3});
        scalar = engine.Create<Kel_ConstantScalarChannel>(0.5f);
        parent = engine.Create<Rux_MatrixChannel>();
        parent->SetChannelName("parent");
        // m1 is linked first with index 1, and m0 second with index 0. A child's position
        // therefore differs from its link index, and the checks cover both.
        ASSERT_TRUE(parent->LinkChild(m1, kGuidMatrixChannel, 1));
        ASSERT_TRUE(parent->LinkChild(m0, kGuidMatrixChannel, 0));
        ASSERT_TRUE(parent->LinkChild(v, kGuidVectorChannel));
        ASSERT_TRUE(parent->LinkChild(scalar));
    }

    // Returns the bytes as they stand after SaveScene, without Finish.
    Bytes Save() {
        KelFileSaver saver;
        EXPECT_TRUE(engine.SaveScene(saver)) << saver.GetError();
        return saver.GetBytes();
    }
};

// The loaded copy of `parent` has the same links to the loaded copies of its children.
void ExpectSameScene(Kel_Engine& a, int offsetA, Kel_Engine& b, int offsetB, int count) {
    // Compares count channels from each offset. For each child position it compares the link GUID
    // and index, and the child's index relative to its own offset. A copy whose links point into
    // the copy therefore matches, even at another offset.
    for (int i = 0; i < count; ++i) {
        Kel_Channel* ca = a.GetChannelAt(offsetA + i);
        Kel_Channel* cb = b.GetChannelAt(offsetB + i);
        // Only the b side is checked for null; the range in a is taken to exist.
        ASSERT_NE(cb, nullptr);
        EXPECT_TRUE(ca->GetChannelType().typeGuid == cb->GetChannelType().typeGuid);
        EXPECT_STREQ(ca->GetChannelName(), cb->GetChannelName());
        ASSERT_EQ(ca->GetChildCount(), cb->GetChildCount());
        for (int p = 0; p < ca->GetChildCount(); ++p) {
            ChildInfo ia{}, ib{};
            ca->GetChildInfo(p, &ia);
            cb->GetChildInfo(p, &ib);
            EXPECT_TRUE(ia.linkGuid == ib.linkGuid);
            EXPECT_EQ(ia.linkIndex, ib.linkIndex);
            EXPECT_EQ(a.IndexOfChannel(ca->GetChild(p)) - offsetA,
                      b.IndexOfChannel(cb->GetChild(p)) - offsetB);
        }
    }
}

TEST_F(SceneFile, RoundTripThroughAFile) {
    hosttest::TempDir dir;
    const std::string path = dir.File("scene.kel");
    ASSERT_TRUE(engine.SaveSceneToFile(path.c_str()));

    Kel_Engine loaded;
    // The loading engine needs the type registered too, or the matrix sections could not be
    // recreated.
    ASSERT_TRUE(Rux_MatrixChannel::RegisterType(loaded));
    ASSERT_TRUE(loaded.LoadSceneFromFile(path.c_str()));
    ASSERT_EQ(loaded.GetChannelCount(), engine.GetChannelCount());
    ExpectSameScene(engine, 0, loaded, 0, engine.GetChannelCount());
    // Loading into an empty engine keeps the saved order, so index 5 is the loaded parent.
    auto* p = static_cast<Rux_MatrixChannel*>(loaded.GetChannelAt(5));
    // Looked up by link GUID and index, not by position; m0 was linked with index 0.
    auto* first = static_cast<Rux_MatrixChannel*>(p->GetChildFromLinkGuid(kGuidMatrixChannel, 0));
    EXPECT_TRUE(SameBits(first->GetMatrix(), RandomMatrix(1)));
    auto* vec = static_cast<Kel_VectorChannel*>(p->GetChildFromLinkGuid(kGuidVectorChannel, 0));
    EXPECT_EQ(vec->GetVector().z, 3.0f);
    EXPECT_EQ(static_cast<Kel_ScalarChannel*>(p->GetChild(3))->GetScalar(), 0.5f);
    // The loaded channels belong to the engine that loaded them.
    EXPECT_EQ(p->GetEngine(), &loaded);
    EXPECT_NE(loaded.FindChannel(kGuidDeviceChannel, 0), nullptr);
}

TEST_F(SceneFile, LoadAppendsToTheChannelsThere) {
    const Bytes image = Save();
    KelFileLoader l(image.data(), image.size());
    const int before = engine.GetChannelCount();
    ASSERT_TRUE(engine.LoadScene(l));
    ASSERT_EQ(engine.GetChannelCount(), 2 * before);
    // Links in the file are resolved against the appended channels, so the copies' links point
    // among the copies and not at the originals.
    ExpectSameScene(engine, 0, engine, before, before);
}

TEST_F(SceneFile, TruncatedFileLeavesTheEngineAsItWas) {
    const Bytes image = Save();
    for (std::size_t size = 0; size < image.size(); ++size) {
        // One byte more than size, so even the empty prefix has a real allocation.
        auto copy = std::make_unique<unsigned char[]>(size + 1);
        std::memcpy(copy.get(), image.data(), size);
        KelFileLoader l(copy.get(), size);
        EXPECT_FALSE(engine.LoadScene(l)) << size;
        // Every proper prefix, the empty one included, must fail with no channel left behind.
        ASSERT_EQ(engine.GetChannelCount(), 6) << size;
    }
}

// Each case appends one damaging block or section after a valid scene. Loading then creates
// channels before it hits the damage, and must remove them all again.
TEST_F(SceneFile, BadContentIsUndone) {
    struct Case {
        const char* what;
        void (*damage)(KelFileSaver&);
    };
    const Case cases[] = {
        {"link to a channel not in the file",
         [](KelFileSaver& s) {
             // The layout is that of SaveLink: parent at 0, child at 4, GUID at 8, index at 24.
             // Here parent is 0, and the child is past the six sections the scene wrote.
             unsigned char link[28] = {};
             link[4] = 99;  // child number
             s.SaveTag("LINK");
             s.SaveBlockSize(28);
             s.SaveDataToFile(link, 28);
         }},
        {"link refused by kind",
         [](KelFileSaver& s) {
             // Channel 3 (vector) under the matrix link GUID of channel 1.
             unsigned char link[28] = {1, 0, 0, 0, 3, 0, 0, 0};
             std::memcpy(link + 8,
                         "\x54\x53\x60\x2F\x4D\x31\x75\x47\x86\xE4\x1F\x73\x35\x50\xB2\x27", 16);
             // The link index 5, at offset 24.
             link[24] = 5;
             s.SaveTag("LINK");
             s.SaveBlockSize(28);
             s.SaveDataToFile(link, 28);
         }},
        {"link index taken",
         [](KelFileSaver& s) {
             // Channel 1 under the matrix link GUID of channel 5 with index 0, which it has.
             unsigned char link[28] = {5, 0, 0, 0, 1, 0, 0, 0};
             // The index bytes stay zero, so the link asks for index 0.
             std::memcpy(link + 8,
                         "\x54\x53\x60\x2F\x4D\x31\x75\x47\x86\xE4\x1F\x73\x35\x50\xB2\x27", 16);
             s.SaveTag("LINK");
             s.SaveBlockSize(28);
             s.SaveDataToFile(link, 28);
         }},
        {"link block of the wrong size",
         [](KelFileSaver& s) {
             // 20 bytes, where a link block takes 28.
             unsigned char link[20] = {};
             s.SaveTag("LINK");
             s.SaveBlockSize(20);
             s.SaveDataToFile(link, 20);
         }},
        {"section of an unknown type",
         [](KelFileSaver& s) {
             // The section names the wildcard GUID as its type.
             Kel_ConstantScalarChannel odd;
             odd.SetChannelType(MakeChannelType("Odd", kGuidWildcard, kGuidScalarChannel));
             s.SaveChannelSection(odd);
         }},
        {"section without a base block",
         [](KelFileSaver& s) {
             // An empty section, with no blocks at all.
             s.BeginChannel();
             s.EndChannel();
         }},
    };
    for (const Case& c : cases) {
        KelFileSaver saver;
        ASSERT_TRUE(engine.SaveScene(saver));
        c.damage(saver);
        ASSERT_TRUE(saver.Finish()) << c.what;
        // The loader must accept the framing, so the failure can come only from LoadScene's
        // handling of the content.
        KelFileLoader l(saver.GetBytes().data(), saver.GetBytes().size());
        ASSERT_TRUE(l.Ok()) << c.what;
        EXPECT_FALSE(engine.LoadScene(l)) << c.what;
        EXPECT_EQ(engine.GetChannelCount(), 6) << c.what;
        // No channel may be found at ordinal 3 for the matrix GUID once the load is undone.
        EXPECT_EQ(engine.FindChannel(kGuidMatrixChannel, 3), nullptr) << c.what;
    }
}

// stranger belongs to no engine, so SaveScene cannot give it a section number and must fail the
// saver.
TEST_F(SceneFile, SaveRefusesALinkOutsideTheEngine) {
    Rux_MatrixChannel stranger;
    ASSERT_TRUE(parent->LinkChild(&stranger, kGuidMatrixChannel));
    KelFileSaver saver;
    EXPECT_FALSE(engine.SaveScene(saver));
    EXPECT_FALSE(saver.Ok());
    // stranger is destroyed at the end of this body, before the fixture's engine, so the link is
    // removed first.
    parent->UnlinkChild(&stranger);
}

TEST_F(SceneFile, SaveFailsWithAFullSink) {
    const std::size_t needed = Save().size();
    // Every limit is below the size the scene needs, so each save must fail.
    for (std::size_t limit : {std::size_t{0}, std::size_t{40}, needed / 2, needed - 1}) {
        KelFileSaver saver;
        saver.SetByteLimit(limit);
        EXPECT_FALSE(engine.SaveScene(saver)) << limit;
    }
}

// A "LINK" block: parent and child by their section numbers.
void SaveLink(KelFileSaver& saver, std::uint32_t parent, std::uint32_t child, const GUID& guid,
              std::int32_t index) {
    // 28 bytes, all little-endian: parent at 0, child at 4, GUID at 8 to 23 (Data1, Data2, Data3,
    // then Data4 as it is), link index at 24.
    unsigned char link[28];
    const std::uint32_t fields[2] = {parent, child};
    for (int f = 0; f < 2; ++f) {
        for (int b = 0; b < 4; ++b)
            link[4 * f + b] = static_cast<unsigned char>(fields[f] >> (8 * b));
    }
    link[8] = static_cast<unsigned char>(guid.Data1);
    link[9] = static_cast<unsigned char>(guid.Data1 >> 8);
    link[10] = static_cast<unsigned char>(guid.Data1 >> 16);
    link[11] = static_cast<unsigned char>(guid.Data1 >> 24);
    link[12] = static_cast<unsigned char>(guid.Data2);
    link[13] = static_cast<unsigned char>(guid.Data2 >> 8);
    link[14] = static_cast<unsigned char>(guid.Data3);
    link[15] = static_cast<unsigned char>(guid.Data3 >> 8);
    std::memcpy(link + 16, guid.Data4, 8);
    // Converted to unsigned so that the bytes are well defined; -1 is written as FF FF FF FF.
    const auto u = static_cast<std::uint32_t>(index);
    for (int b = 0; b < 4; ++b) link[24 + b] = static_cast<unsigned char>(u >> (8 * b));
    saver.SaveTag("LINK");
    saver.SaveBlockSize(28);
    saver.SaveDataToFile(link, 28);
}

// Sized so that checking each link against the parent's earlier links would take minutes.
TEST_F(SceneFile, AMillionLinksToOneParentLoad) {
    constexpr std::int32_t kLinks = 1000000;
    KelFileSaver saver;
    Rux_MatrixChannel hub, leaf;
    // Sections are numbered in the order they are written: hub is 0 and leaf is 1.
    ASSERT_TRUE(saver.SaveChannelSection(hub));
    ASSERT_TRUE(saver.SaveChannelSection(leaf));
    // Every link joins the same parent and child under one GUID. Descending indexes make each new
    // index lower than all those already read.
    for (std::int32_t i = kLinks - 1; i >= 0; --i) SaveLink(saver, 0, 1, kGuidMatrixChannel, i);
    ASSERT_TRUE(saver.Finish()) << saver.GetError();
    KelFileLoader l(saver.GetBytes().data(), saver.GetBytes().size());
    const int before = engine.GetChannelCount();
    ASSERT_TRUE(engine.LoadScene(l));
    Kel_Channel* loadedHub = engine.GetChannelAt(before);
    Kel_Channel* loadedLeaf = engine.GetChannelAt(before + 1);
    ASSERT_EQ(loadedHub->GetChildCount(), kLinks);
    for (const std::int32_t i : {0, 1, kLinks / 2, kLinks - 1}) {
        EXPECT_EQ(loadedHub->GetChildFromLinkGuid(kGuidMatrixChannel, i), loadedLeaf) << i;
    }
    // The indexes run from 0 to kLinks - 1, so kLinks itself must find nothing.
    EXPECT_EQ(loadedHub->GetChildFromLinkGuid(kGuidMatrixChannel, kLinks), nullptr);
}

// Sized so that undoing the load one channel at a time, each removal scanning every
// channel, would take minutes.
TEST_F(SceneFile, ManyChannelsBeforeABadLinkAreUndone) {
    constexpr std::uint32_t kChannels = 200000;
    KelFileSaver saver;
    // One channel object saved repeatedly; each save writes a separate section.
    Kel_ConstantScalarChannel section(1.0f);
    for (std::uint32_t i = 0; i < kChannels; ++i) ASSERT_TRUE(saver.SaveChannelSection(section));
    // A valid link, applied before the bad one, so the undo must also remove links.
    SaveLink(saver, 0, 1, kGuidScalarChannel, 0);
    SaveLink(saver, 1, kChannels, kGuidNull, -1);  // no such channel
    ASSERT_TRUE(saver.Finish()) << saver.GetError();
    KelFileLoader l(saver.GetBytes().data(), saver.GetBytes().size());
    EXPECT_FALSE(engine.LoadScene(l));
    // The original six channels remain. The original scalar is still the only one of its type,
    // parent keeps its four children, and parent is still at index 5.
    ASSERT_EQ(engine.GetChannelCount(), 6);
    EXPECT_EQ(engine.FindChannel(kGuidScalarChannel, 0), scalar);
    EXPECT_EQ(engine.FindChannel(kGuidScalarChannel, 1), nullptr);
    EXPECT_EQ(parent->GetChildCount(), 4);
    EXPECT_EQ(parent->GetChild(3), scalar);
    EXPECT_EQ(engine.GetChannelAt(5), parent);
    engine.RenderPass();  // nothing dangles
}

}  // namespace
