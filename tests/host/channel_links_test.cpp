// Children by position and by link GUID and index; a link GUID only takes its own kind.
#include <gtest/gtest.h>

#include "host_test_support.h"

namespace {

// Every TEST_F builds a fresh fixture, so links made in one test never carry into the next; parent
// is the host in most tests and the other members serve as children of each kind.
class ChannelLinks : public ::testing::Test {
  protected:
    Rux_MatrixChannel parent;
    Rux_MatrixChannel matrix;
    Kel_ConstantVectorChannel vector{MXVECTOR3{1, 2, 3}};
    Kel_ConstantScalarChannel scalar{2.5f};
    Kel_ConstantIndexedMatrixChannel indexed;
    Kel_DeviceChannel device;
    // A module's channel presents itself through its type record: a matrix operator is a
    // matrix channel by its interface GUID.
    Rux_MatrixChannel operatorLike;

    // operatorLike gets a type record whose own GUID is kGuidMatrixOperator but whose interface
    // GUID is kGuidMatrixChannel. The first test shows that a link accepts it only under
    // kGuidMatrixChannel, so the kind check follows the interface GUID.
    void SetUp() override {
        operatorLike.SetChannelType(
            MakeChannelType("MatrixOperator", kGuidMatrixOperator, kGuidMatrixChannel));
    }
};

TEST_F(ChannelLinks, LinkGuidAcceptsOnlyTheKindItNames) {
    // One row per child kind, pairing each child with the interface GUID that is the only link
    // GUID it should be accepted under.
    struct Case {
        const char* what;
        Kel_Channel* child;
        GUID kind;  // the child's interface GUID
    };
    const Case children[] = {
        {"matrix", &matrix, kGuidMatrixChannel},
        {"operator", &operatorLike, kGuidMatrixChannel},
        {"vector", &vector, kGuidVectorChannel},
        {"scalar", &scalar, kGuidScalarChannel},
        {"indexed", &indexed, kGuidIndexedMatrixChannel},
        {"device", &device, kGuidDeviceChannel},
    };
    // This list also holds kGuidMatrixOperator, the wildcard and the null GUID, which match no
    // row's kind. Every child must therefore refuse them, including operatorLike under its own
    // type GUID.
    const GUID links[] = {
        kGuidMatrixChannel, kGuidVectorChannel,  kGuidScalarChannel, kGuidIndexedMatrixChannel,
        kGuidDeviceChannel, kGuidMatrixOperator, kGuidWildcard,      kGuidNull};
    for (const Case& c : children) {
        for (const GUID& link : links) {
            const bool expected = link == c.kind;
            // A fresh host for each pair keeps the child count and the index numbering starting
            // from zero.
            Rux_MatrixChannel host;
            EXPECT_EQ(host.LinkChild(c.child, link), expected) << c.what;
            EXPECT_EQ(host.LinkChild(c.child, link, 3), expected) << c.what;
            // Two accepted links (one with the lowest free index and one with explicit index 3)
            // give a count of 2. A refused link adds nothing, even to the position list.
            EXPECT_EQ(host.GetChildCount(), expected ? 2 : 0) << c.what;
            // Index 0 comes from the link without an index on the line above; the explicit index 3
            // does not disturb it.
            EXPECT_EQ(host.GetChildFromLinkGuid(link, 0), expected ? c.child : nullptr) << c.what;
        }
    }
}

TEST_F(ChannelLinks, RefusesNullSelfAndNegativeIndex) {
    EXPECT_FALSE(parent.LinkChild(nullptr));
    EXPECT_FALSE(parent.LinkChild(nullptr, kGuidMatrixChannel));
    // A channel may not be linked as its own child, with or without a link GUID.
    EXPECT_FALSE(parent.LinkChild(&parent));
    EXPECT_FALSE(parent.LinkChild(&parent, kGuidMatrixChannel));
    // A negative explicit index is refused, and none of these refusals leaves a link behind.
    EXPECT_FALSE(parent.LinkChild(&matrix, kGuidMatrixChannel, -1));
    EXPECT_EQ(parent.GetChildCount(), 0);
}

TEST_F(ChannelLinks, PositionCountsEveryLinkInOrder) {
    // Positions count links of every kind, with or without a GUID, in the order they were made:
    // vector 0, scalar 1, matrix 2.
    ASSERT_TRUE(parent.LinkChild(&vector, kGuidVectorChannel));
    // A link without a GUID is position-only. It takes a slot in the position list but no link
    // index.
    ASSERT_TRUE(parent.LinkChild(&scalar));
    ASSERT_TRUE(parent.LinkChild(&matrix, kGuidMatrixChannel));
    EXPECT_EQ(parent.GetChild(0), &vector);
    EXPECT_EQ(parent.GetChild(1), &scalar);
    EXPECT_EQ(parent.GetChild(2), &matrix);
    EXPECT_EQ(parent.GetChild(3), nullptr);
    // Positions are checked at both ends: one past the last link and -1 both give nullptr.
    EXPECT_EQ(parent.GetChild(-1), nullptr);
    // A position-only link is never found by link GUID.
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidScalarChannel, 0), nullptr);
    // Looking up the null GUID never finds the position-only scalar link, at any index.
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidNull, 0), nullptr);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidNull, -1), nullptr);
}

// Link indices are numbered separately for each GUID. Matrix and vector links are interleaved
// here, yet the matrices get 0, 1, 2 and the vectors 0, 1.
TEST_F(ChannelLinks, IndicesCountWithinEachGuid) {
    Rux_MatrixChannel m1, m2;
    Kel_ConstantVectorChannel v1;
    ASSERT_TRUE(parent.LinkChild(&matrix, kGuidMatrixChannel));
    ASSERT_TRUE(parent.LinkChild(&vector, kGuidVectorChannel));
    ASSERT_TRUE(parent.LinkChild(&m1, kGuidMatrixChannel));
    ASSERT_TRUE(parent.LinkChild(&v1, kGuidVectorChannel));
    ASSERT_TRUE(parent.LinkChild(&m2, kGuidMatrixChannel));
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 0), &matrix);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 1), &m1);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 2), &m2);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 3), nullptr);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidVectorChannel, 0), &vector);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidVectorChannel, 1), &v1);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidScalarChannel, 0), nullptr);
}

TEST_F(ChannelLinks, ExplicitIndexLeavesGapsAndRefusesATakenIndex) {
    Rux_MatrixChannel other;
    // An explicit index may skip ahead, so index 0 stays empty after this link.
    ASSERT_TRUE(parent.LinkChild(&matrix, kGuidMatrixChannel, 1));
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 0), nullptr);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 1), &matrix);
    // An index already taken under the same GUID is refused, even for a different child.
    EXPECT_FALSE(parent.LinkChild(&other, kGuidMatrixChannel, 1));
    // Without an index the lowest free one is taken.
    ASSERT_TRUE(parent.LinkChild(&other, kGuidMatrixChannel));
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 0), &other);
    // The same child may sit under several links.
    ASSERT_TRUE(parent.LinkChild(&other, kGuidMatrixChannel));
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 2), &other);
}

TEST_F(ChannelLinks, UnlinkKeepsTheOtherIndices) {
    Rux_MatrixChannel m1;
    ASSERT_TRUE(parent.LinkChild(&matrix, kGuidMatrixChannel));
    ASSERT_TRUE(parent.LinkChild(&m1, kGuidMatrixChannel));
    ASSERT_TRUE(parent.LinkChild(&matrix));
    // UnlinkChild returns the number of links it removed. Here that is matrix's GUID link plus its
    // position-only link, so 2.
    EXPECT_EQ(parent.UnlinkChild(&matrix), 2);
    EXPECT_EQ(parent.GetChildCount(), 1);
    EXPECT_EQ(parent.GetChild(0), &m1);
    // Unlinking does not renumber the others: m1 keeps index 1 and index 0 is left empty.
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 0), nullptr);
    EXPECT_EQ(parent.GetChildFromLinkGuid(kGuidMatrixChannel, 1), &m1);
    // Unlinking a child that has no links left removes nothing and returns 0.
    EXPECT_EQ(parent.UnlinkChild(&matrix), 0);
    parent.UnlinkAllChildren();
    EXPECT_EQ(parent.GetChildCount(), 0);
}

TEST_F(ChannelLinks, ChildInfoAndGetChannelFromChannel) {
    ASSERT_TRUE(parent.LinkChild(&scalar));
    ASSERT_TRUE(parent.LinkChild(&vector, kGuidVectorChannel, 2));
    ChildInfo info{};
    // The position-only scalar link reports the null GUID and link index -1.
    ASSERT_TRUE(parent.GetChildInfo(0, &info));
    EXPECT_EQ(info.position, 0);
    EXPECT_TRUE(info.linkGuid == kGuidNull);
    EXPECT_EQ(info.linkIndex, -1);
    // With two links, position 2 is out of range and GetChildInfo reports false.
    EXPECT_FALSE(parent.GetChildInfo(2, &info));

    info = ChildInfo{};
    // For a linked child, GetChannelFromChannel returns that child and fills info from its link.
    // Position is 1 because scalar took 0, and the index is the explicit 2.
    EXPECT_EQ(parent.GetChannelFromChannel(&vector, &info), &vector);
    EXPECT_EQ(info.position, 1);
    EXPECT_TRUE(info.linkGuid == kGuidVectorChannel);
    EXPECT_EQ(info.linkIndex, 2);
    // A null info pointer is accepted; only the lookup result is returned.
    EXPECT_EQ(parent.GetChannelFromChannel(&vector, nullptr), &vector);
    // A channel that is not linked, or a null one, gives nullptr.
    EXPECT_EQ(parent.GetChannelFromChannel(&matrix, &info), nullptr);
    EXPECT_EQ(parent.GetChannelFromChannel(nullptr, &info), nullptr);
}

TEST_F(ChannelLinks, CopySharesTheChildren) {
    ASSERT_TRUE(parent.LinkChild(&matrix, kGuidMatrixChannel));
    ASSERT_TRUE(parent.LinkChild(&vector));
    // A copy holds the same child pointers, not clones of the children.
    Rux_MatrixChannel copy(parent);
    EXPECT_EQ(copy.GetChildFromLinkGuid(kGuidMatrixChannel, 0), &matrix);
    EXPECT_EQ(copy.GetChild(1), &vector);
    Rux_MatrixChannel assigned;
    assigned.LinkChild(&scalar);
    // Assignment replaces assigned's own scalar link rather than adding to it, so the count is 2,
    // not 3.
    assigned = parent;
    EXPECT_EQ(assigned.GetChildCount(), 2);
    EXPECT_EQ(assigned.GetChild(0), &matrix);
}

// The link rules hold the same for a parent with a few links and for one with many (which
// keeps an index of them beside the list).
TEST_F(ChannelLinks, RulesHoldWhateverTheNumberOfLinks) {
    // The padding counts run from none to many links already on the host, so the same assertions
    // cover both the small and the indexed arrangement.
    for (const int padding : {0, 3, 13, 40, 1000}) {
        SCOPED_TRACE(padding);
        Rux_MatrixChannel host;
        for (int i = 0; i < padding; ++i) {
            // Even i links scalar at explicit index 2*i (0, 4, 8, ...), and odd i adds a
            // position-only vector link. So scalar index 1 is never taken, and index 0 is taken
            // only when padding is above 0.
            ASSERT_TRUE(i % 2 == 0 ? host.LinkChild(&scalar, kGuidScalarChannel, 2 * i)
                                   : host.LinkChild(&vector));
        }
        Rux_MatrixChannel m0, m1, m2;
        // m1 takes explicit index 1 first, so the later links without an index must fill around
        // it.
        ASSERT_TRUE(host.LinkChild(&m1, kGuidMatrixChannel, 1));
        EXPECT_FALSE(host.LinkChild(&m2, kGuidMatrixChannel, 1));  // taken
        ASSERT_TRUE(host.LinkChild(&m0, kGuidMatrixChannel));      // lowest free: 0
        ASSERT_TRUE(host.LinkChild(&m2, kGuidMatrixChannel));      // then 2
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 0), &m0);
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 1), &m1);
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 2), &m2);
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 3), nullptr);
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidScalarChannel, 1), nullptr);
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidScalarChannel, 0),
                  padding > 0 ? &scalar : nullptr);
        // Unlinking frees the index for the next link without one, and for an explicit one.
        EXPECT_EQ(host.UnlinkChild(&m0), 1);
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 0), nullptr);
        ASSERT_TRUE(host.LinkChild(&m0, kGuidMatrixChannel));
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 0), &m0);
        // Removing m1 frees index 1. An explicit link of m2 then takes it, so m2 holds 1 and 2 and
        // m0 holds 0.
        EXPECT_EQ(host.UnlinkChild(&m1), 1);
        ASSERT_TRUE(host.LinkChild(&m2, kGuidMatrixChannel, 1));
        // With 0, 1 and 2 taken, m1 gets the lowest free index, which is 3.
        ASSERT_TRUE(host.LinkChild(&m1, kGuidMatrixChannel));
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 3), &m1);
        // The four matrix links still present are m0@0, m2@1, m2@2 and m1@3, plus the padding
        // links.
        EXPECT_EQ(host.GetChildCount(), padding + 4);
        // Copies look up the same; after removing all links every index is free again.
        Rux_MatrixChannel copy(host);
        Rux_MatrixChannel assigned;
        assigned = host;
        for (Rux_MatrixChannel* c : {&copy, &assigned}) {
            EXPECT_EQ(c->GetChildFromLinkGuid(kGuidMatrixChannel, 1), &m2);
            // Index 3 is taken in each copy, so the copies carry over the taken-index bookkeeping
            // as well as the lookups.
            EXPECT_FALSE(c->LinkChild(&m0, kGuidMatrixChannel, 3));
        }
        host.UnlinkAllChildren();
        // After UnlinkAllChildren, old indices are empty and the next link without an index starts
        // again at 0.
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 1), nullptr);
        ASSERT_TRUE(host.LinkChild(&m0, kGuidMatrixChannel));
        EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, 0), &m0);
    }
}

// Sized so that a scan of the earlier links for each new one (a taken index, the lowest free
// index) would take minutes.
TEST_F(ChannelLinks, ManyLinksToOneParentStayCheap) {
    constexpr int kLinks = 200000;
    Rux_MatrixChannel host;
    // Each link without an index takes the next lowest free one, so the links fill 0 through
    // kLinks-1.
    for (int i = 0; i < kLinks; ++i) ASSERT_TRUE(host.LinkChild(&matrix, kGuidMatrixChannel));
    // An index in the middle of the run is already taken.
    EXPECT_FALSE(host.LinkChild(&matrix, kGuidMatrixChannel, kLinks / 2));
    EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, kLinks - 1), &matrix);
    EXPECT_EQ(host.GetChildFromLinkGuid(kGuidMatrixChannel, kLinks), nullptr);
    // Explicit indices from the top down, under a second kind.
    for (int i = kLinks - 1; i >= 0; --i) {
        // Counting down, each explicit index is still free when it is used, and indices under the
        // vector GUID do not clash with the matrix ones.
        ASSERT_TRUE(host.LinkChild(&vector, kGuidVectorChannel, i));
    }
    EXPECT_EQ(host.GetChildCount(), 2 * kLinks);
    EXPECT_EQ(host.GetChildFromLinkGuid(kGuidVectorChannel, 0), &vector);
    // With every vector index from 0 to kLinks-1 taken, the next link without an index gets
    // kLinks.
    ASSERT_TRUE(host.LinkChild(&vector, kGuidVectorChannel));
    EXPECT_EQ(host.GetChildFromLinkGuid(kGuidVectorChannel, kLinks), &vector);
}

}  // namespace
