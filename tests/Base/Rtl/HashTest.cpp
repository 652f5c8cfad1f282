/*
 * Exercises an intrusive hash table whose nodes carry their key as a base class and their links as
 * a member, found through LINK_OFFSET. Each node is in two lists at once: one of all nodes in
 * insertion order, and one for its bucket. The tests steer nodes into chosen buckets and then
 * check growth, lookup, removal and teardown. The table does not own its nodes; they are locals or
 * held by unique_ptr, and they unlink themselves when destroyed.
 */
#include "Base/Rtl/Hash.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Base/Rtl/HashData.h"

namespace {

struct IdNode : THashKeyVal<uint32_t> {
    explicit IdNode(uint32_t id, int tag = 0) : THashKeyVal<uint32_t>(id), m_tag(tag) {}
    int m_tag;
    CHashLink m_hashLink;
};
// The second argument is the key type, so Find takes a bare key and needs no node to search with.
typedef Hash<IdNode, THashKeyVal<uint32_t>> IdHash;

struct NameNode : CHashKeyStrI {
    explicit NameNode(const char16_t* name) : CHashKeyStrI(name) {}
    CHashLink m_hashLink;
};

// Nodes whose key is their hash, so a test can put them in the buckets it wants.
struct RawNode : CHashKeyRaw {
    explicit RawNode(uint32_t value) : CHashKeyRaw(value) {}
    CHashLink m_hashLink;
};
typedef Hash<RawNode, CHashKeyRaw> RawHash;

// Walks the bucket through the untyped list interface, so it serves a table of any node type.
uint32_t NodesInSlot(const CHashBase& hash, uint32_t index) {
    uint32_t count = 0;
    const CListBase* slot = hash.Slot(index);
    for (void* n = slot->HeadNode(); n; n = slot->NextNode(n)) ++count;
    return count;
}

}  // namespace

TEST(Hash, BucketsDoubleWhenAFullBucketGetsANodeUpToTheMaximum) {
    struct Case {
        uint32_t maxSlots;
        uint32_t nodes;  // all with hash values that land in bucket 0 whatever the count
        uint32_t wantSlots;
    };
    // A table starts with 8 buckets, and an add doubles it at most once. With all nodes in one
    // bucket, nodes 5 to 11 each double it: 16, 32, 64, 128, 256, 512, 1024. With a maximum of 32
    // it stops after the sixth node, and the chain just gets longer.
    constexpr Case CASES[] = {
        {1024, 4, 8},                  // the bucket holds four: no growth yet
        {1024, 5, 16},                 // the fifth joins a bucket of four
        {1024, 6, 32},                 // still one bucket: it doubles again
        {1024, 11, 1024},              // 8 << 7
        {1024, 40, 1024},              // never past the maximum on its own
        {32, 40, 32},     {8, 40, 8},  // twice 8 is past the maximum: no growth at all
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << c.maxSlots << " " << c.nodes);
        RawHash hash(LINK_OFFSET(RawNode, m_hashLink));
        hash.SetMaxSlotCount(c.maxSlots);
        // The nodes are allocated one by one because the table links to their addresses, which
        // must not move when the vector grows.
        std::vector<std::unique_ptr<RawNode>> nodes;
        for (uint32_t i = 0; i < c.nodes; ++i) {
            // The low 20 bits are zero, so every value selects bucket 0 at up to 1024 buckets, yet
            // the keys differ and Find can tell the nodes apart.
            nodes.push_back(std::make_unique<RawNode>(i << 20));
            hash.Add(nodes.back().get());
        }
        EXPECT_EQ(hash.SlotCount(), c.wantSlots);
        EXPECT_EQ(NodesInSlot(hash, 0), c.nodes);
        // Each doubling spreads the nodes over new buckets, so every one of them has to be found
        // again afterwards.
        for (auto& n : nodes) EXPECT_EQ(hash.Find(CHashKeyRaw(n->m_value)), n.get());
    }
}

TEST(Hash, SpreadNodesNeverGrowTheTable) {
    RawHash hash(LINK_OFFSET(RawNode, m_hashLink));
    std::vector<std::unique_ptr<RawNode>> nodes;
    for (uint32_t i = 0; i < 32; ++i) {  // four per bucket
        // With 8 buckets the value i lands in bucket i & 7: bucket 3 gets 3, 11, 19 and 27. No add
        // in this loop meets a bucket that already holds four.
        nodes.push_back(std::make_unique<RawNode>(i));
        hash.Add(nodes.back().get());
    }
    EXPECT_EQ(hash.SlotCount(), 8u);  // growth looks at the bucket, not at a node count
    RawNode extra(3);                 // joins bucket 3, which holds four
    hash.Add(&extra);
    EXPECT_EQ(hash.SlotCount(), 16u);
}

TEST(Hash, ExplicitSlotCountMayPassTheMaximumAndKeepsChainOrder) {
    IdHash hash(LINK_OFFSET(IdNode, m_hashLink));
    IdNode first(7, 1), second(7, 2), other(8);
    hash.Add(&first);
    hash.Add(&other);
    hash.Add(&second);
    // Rebuilding the buckets must keep equal keys in their order, because Find returns the first
    // match in the bucket.
    hash.SetSlotCount(2048);
    EXPECT_EQ(hash.SlotCount(), 2048u);
    EXPECT_EQ(hash.Find(THashKeyVal<uint32_t>(7)), &first);  // equal keys: the first added
    hash.Remove(&first);
    EXPECT_EQ(hash.Find(THashKeyVal<uint32_t>(7)), &second);
    EXPECT_EQ(hash.Find(THashKeyVal<uint32_t>(9)), nullptr);
    hash.SetSlotCount(2048);  // the same count changes nothing
    EXPECT_EQ(hash.Find(THashKeyVal<uint32_t>(8)), &other);
}

TEST(Hash, FullListKeepsInsertionOrderAndNodesLeaveOnDestruction) {
    IdHash hash(LINK_OFFSET(IdNode, m_hashLink));
    IdNode a(30), b(10), c(20);
    hash.Add(&a);
    hash.Add(&b);
    {
        // The node's destructor takes it out of both lists while the table lives on, so a node may
        // go away without a call to Remove.
        IdNode gone(40);
        hash.Add(&gone);
        EXPECT_EQ(hash.Find(THashKeyVal<uint32_t>(40)), &gone);
    }
    hash.Add(&c);
    std::vector<uint32_t> order;
    for (IdNode* n = hash.Head(); n; n = hash.Next(n)) order.push_back(n->GetValue());
    // The full list follows the order of the adds, not the key or the bucket.
    EXPECT_EQ(order, (std::vector<uint32_t>{30, 10, 20}));
    EXPECT_EQ(hash.Find(THashKeyVal<uint32_t>(40)), nullptr);
}

TEST(Hash, TextKeysFoldCaseOnlyInTheNoCaseForm) {
    Hash<NameNode, CHashKeyStrI> hash(LINK_OFFSET(NameNode, m_hashLink));
    NameNode node(u"Archive");
    hash.Add(&node);
    EXPECT_EQ(hash.Find(CHashKeyStrI(u"aRCHIVE")), &node);
    EXPECT_EQ(hash.Find(CHashKeyStrI(u"Archiv")), nullptr);
    // The hash has to be taken over the folded text. Otherwise two spellings that compare equal
    // could land in different buckets and Find would miss.
    EXPECT_EQ(node.GetHash(), StrHashI(u"ARCHIVE"));
    EXPECT_NE(CHashKeyStr(u"Archive").GetHash(), CHashKeyStr(u"archive").GetHash());
    EXPECT_FALSE(CHashKeyStrA("Archive") == CHashKeyStrA("archive"));
}

TEST(Hash, IntegerKeysUseTheByteHashOfTheirLittleEndianBytes) {
    // Least significant byte first: 0x12345678 is hashed as 78 56 34 12.
    const uint8_t four[4] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(THashKeyVal<uint32_t>(0x12345678).GetHash(), HashData(four, 4));
    const uint8_t eight[8] = {0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01};
    EXPECT_EQ(THashKeyVal<uint64_t>(0x0102030405060708ull).GetHash(), HashData(eight, 8));
}

TEST(Hash, DestroyLeavesNodesFreeToJoinAnotherTable) {
    IdNode a(1), b(2);
    // `other` is declared outside the block so that it outlives `hash`. The destructor of `hash`
    // runs after `a` has joined `other` and must not disturb its links.
    IdHash other(LINK_OFFSET(IdNode, m_hashLink));
    {
        IdHash hash(LINK_OFFSET(IdNode, m_hashLink));
        hash.Add(&a);
        hash.Add(&b);
        hash.Destroy();
        EXPECT_EQ(hash.SlotCount(), 0u);
        EXPECT_EQ(hash.Head(), nullptr);
        EXPECT_FALSE(a.m_hashLink.m_fullLink.IsLinked());
        EXPECT_FALSE(a.m_hashLink.m_slotLink.IsLinked());
        other.Add(&a);
    }
    EXPECT_EQ(other.Find(THashKeyVal<uint32_t>(1)), &a);
    EXPECT_FALSE(b.m_hashLink.IsLinked());
}

TEST(HashDeathTest, BadSlotCountsAndATableWithoutBucketsAreFatal) {
    IdHash hash(LINK_OFFSET(IdNode, m_hashLink));
    // 6 & 5 is 4, so 6 is no power of two. 1 & 0 is 0, so 1 passes that check and fails the
    // minimum of 2.
    EXPECT_DEATH(hash.SetSlotCount(6), "Assertion: !\\(count & \\(count - 1\\)\\)\n");
    EXPECT_DEATH(hash.SetSlotCount(1), "Assertion: count >= 2\n");
    // Destroy leaves a bucket count of 0, so every index is out of range. Add does not create the
    // buckets anew.
    hash.Destroy();
    IdNode a(1);
    EXPECT_DEATH(hash.Add(&a), "Assertion: index < m_count\n");
}
