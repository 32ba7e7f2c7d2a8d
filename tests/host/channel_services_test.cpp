// Kel_Channel's services: naming, child-creation entries, the render-count check, time
// stamps, and the engine a channel binds to at construction.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "host_test_support.h"

namespace {

// Exposes the protected render-count check.
class Probe : public Kel_Channel {
  public:
    using Kel_Channel::CheckRenderCount;
};

TEST(ChannelName, TruncatedToTheRecordAndNullIsEmpty) {
    Probe c;
    EXPECT_STREQ(c.GetChannelName(), "");
    c.SetChannelName("MatrixOperator");
    EXPECT_STREQ(c.GetChannelName(), "MatrixOperator");
    const std::string longName(300, 'n');
    c.SetChannelName(longName.c_str());
    // A 300-character name is cut to kChannelTypeNameSize - 1 characters.
    EXPECT_EQ(std::strlen(c.GetChannelName()), kChannelTypeNameSize - 1);
    // A null name clears the name to empty rather than keeping the old one.
    c.SetChannelName(nullptr);
    EXPECT_STREQ(c.GetChannelName(), "");
}

TEST(ChildCreationEntries, CountBoundsAndCopies) {
    Probe c;
    EXPECT_EQ(c.GetChildCreationCount(), 0);
    // An index into an empty table gives nullptr.
    EXPECT_EQ(c.GetChildCreateType(0), nullptr);
    c.SetChildCreationCount(2);
    ASSERT_EQ(c.GetChildCreationCount(), 2);
    // New entries are zero-filled.
    const ChildCreation zero{};
    EXPECT_EQ(std::memcmp(c.GetChildCreateType(1), &zero, sizeof zero), 0);

    // A full entry with wildcard GUIDs, maxCount -1 and a label, compared byte for byte after it
    // is stored.
    ChildCreation entry{};
    entry.childType = MakeChannelType("Type depends on setting!", kGuidWildcard, kGuidWildcard);
    entry.maxCount = -1;
    std::strcpy(entry.label, "Matrix Operands");
    c.SetChildCreateType(entry, 1);
    c.SetChildCreateType(entry, 2);   // out of range: ignored
    c.SetChildCreateType(entry, -1);  // out of range: ignored
    ASSERT_NE(c.GetChildCreateType(1), nullptr);
    EXPECT_EQ(std::memcmp(c.GetChildCreateType(1), &entry, sizeof entry), 0);
    // Setting entry 1 leaves entry 0 zero-filled.
    EXPECT_EQ(std::memcmp(c.GetChildCreateType(0), &zero, sizeof zero), 0);
    EXPECT_EQ(c.GetChildCreateType(2), nullptr);

    Probe copy(c);
    ASSERT_EQ(copy.GetChildCreationCount(), 2);
    // The copy gets its own entry storage holding the same bytes.
    EXPECT_NE(copy.GetChildCreateType(1), c.GetChildCreateType(1));  // own storage
    EXPECT_EQ(std::memcmp(copy.GetChildCreateType(1), &entry, sizeof entry), 0);

    // A negative count empties the table, and the copy keeps its two entries.
    c.SetChildCreationCount(-3);
    EXPECT_EQ(c.GetChildCreationCount(), 0);
    EXPECT_EQ(copy.GetChildCreationCount(), 2);
}

TEST(RenderCount, TrueOncePerPassForEachChannel) {
    Kel_Engine engine;
    Probe a, b;
    // Constructing an engine makes it current, and channels built afterwards bind to it.
    ASSERT_EQ(a.GetEngine(), &engine);
    // Pass 0 exists before the first BeginRenderPass: a new channel computes at once.
    EXPECT_TRUE(a.CheckRenderCount());
    EXPECT_FALSE(a.CheckRenderCount());
    EXPECT_FALSE(a.CheckRenderCount());
    EXPECT_TRUE(b.CheckRenderCount());  // each channel has its own count
    EXPECT_FALSE(b.CheckRenderCount());
    // Each BeginRenderPass lets CheckRenderCount answer true exactly once more per channel.
    for (int pass = 0; pass < 3; ++pass) {
        engine.BeginRenderPass();
        EXPECT_TRUE(a.CheckRenderCount()) << pass;
        EXPECT_FALSE(a.CheckRenderCount()) << pass;
    }
    // b skipped two passes; it answers true once in the current one.
    EXPECT_TRUE(b.CheckRenderCount());
    EXPECT_FALSE(b.CheckRenderCount());
}

TEST(RenderCount, CopyAndAssignmentComputeAfresh) {
    Kel_Engine engine;
    Probe a;
    ASSERT_TRUE(a.CheckRenderCount());
    Probe copy(a);
    // A copy answers true once even though a had already computed in this pass.
    EXPECT_TRUE(copy.CheckRenderCount());
    EXPECT_FALSE(copy.CheckRenderCount());
    Probe assigned;
    ASSERT_TRUE(assigned.CheckRenderCount());
    assigned = a;
    // Assignment resets the count of assigned as well, while a keeps its own state and still
    // answers false.
    EXPECT_TRUE(assigned.CheckRenderCount());
    EXPECT_FALSE(a.CheckRenderCount());
}

TEST(RenderCount, WithoutAnEngineEveryCallComputes) {
    // No engine is current here, because a destroyed engine stops being current.
    ASSERT_EQ(Kel_Engine::Current(), nullptr);
    Probe c;
    EXPECT_EQ(c.GetEngine(), nullptr);
    // With no engine, CheckRenderCount is true on every call.
    EXPECT_TRUE(c.CheckRenderCount());
    EXPECT_TRUE(c.CheckRenderCount());
}

TEST(EngineBinding, ChannelKeepsTheEngineCurrentAtItsConstruction) {
    ASSERT_EQ(Kel_Engine::Current(), nullptr);
    Kel_Engine first;
    EXPECT_EQ(Kel_Engine::Current(), &first);
    Kel_Engine second;  // another engine does not take over by itself
    EXPECT_EQ(Kel_Engine::Current(), &first);
    Probe inFirst;
    // SetCurrent returns the engine that was current before, so it can be restored.
    Kel_Engine* previous = Kel_Engine::SetCurrent(&second);
    EXPECT_EQ(previous, &first);
    Probe inSecond;
    Kel_Engine::SetCurrent(previous);
    EXPECT_EQ(inFirst.GetEngine(), &first);
    EXPECT_EQ(inSecond.GetEngine(), &second);
    // A copy keeps the source's engine, not whichever engine is current.
    Probe copy(inSecond);
    EXPECT_EQ(copy.GetEngine(), &second);
    // Passes of one engine do not touch channels of the other.
    ASSERT_TRUE(inFirst.CheckRenderCount());
    ASSERT_TRUE(inSecond.CheckRenderCount());
    // Only the second engine starts a pass, so only inSecond computes again.
    second.BeginRenderPass();
    EXPECT_FALSE(inFirst.CheckRenderCount());
    EXPECT_TRUE(inSecond.CheckRenderCount());
}

TEST(EngineBinding, DestroyedEngineStopsBeingCurrent) {
    {
        Kel_Engine engine;
        ASSERT_EQ(Kel_Engine::Current(), &engine);
    }
    EXPECT_EQ(Kel_Engine::Current(), nullptr);
}

TEST(TimeStamp, FollowsTheEngineClock) {
    Kel_Engine engine;
    Probe a, b;
    // A new channel's time stamp is 0.
    EXPECT_EQ(a.GetTimeStamp(), 0u);
    a.SetTimeStamp();
    b.SetTimeStamp();
    // Each SetTimeStamp takes a new, larger value from the engine clock, which the channels share,
    // so stamps order across channels.
    EXPECT_GT(b.GetTimeStamp(), a.GetTimeStamp());
    a.SetTimeStamp();
    EXPECT_GT(a.GetTimeStamp(), b.GetTimeStamp());
    Kel_Engine::SetCurrent(nullptr);
    Probe alone;
    alone.SetTimeStamp();
    alone.SetTimeStamp();
    // With no engine, two SetTimeStamp calls from 0 leave 2, so the stamp counts the calls on this
    // channel alone.
    EXPECT_EQ(alone.GetTimeStamp(), 2u);
    // The engine is made current again.
    Kel_Engine::SetCurrent(&engine);
}

TEST(Dependencies, AddChannelGuidDependRecordsEachRegistration) {
    Probe c;
    Kel_List list;
    c.AddChannelGuidDepend(kGuidDeviceChannel, &list);
    // A repeated registration is recorded again, so the count is 2.
    c.AddChannelGuidDepend(kGuidDeviceChannel, &list);
    c.AddChannelGuidDepend(kGuidVectorChannel, nullptr);  // no list: nothing happens
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_TRUE(list.GetAt(0) == kGuidDeviceChannel);
    // An index past the end returns the null GUID.
    EXPECT_TRUE(list.GetAt(5) == kGuidNull);
    EXPECT_TRUE(list.Contains(kGuidDeviceChannel));
    EXPECT_FALSE(list.Contains(kGuidVectorChannel));
    // The base channel registers none of its own.
    Kel_List own;
    // The base channel's DoDependencyInit adds nothing to the list.
    c.DoDependencyInit(&own);
    EXPECT_EQ(own.GetCount(), 0);
}

TEST(InterfaceType, StoredAsSet) {
    Probe c;
    c.SetChannelInterfaceType(7);
    EXPECT_EQ(c.GetChannelInterfaceType(), 7);
}

}  // namespace
