/*
 * Exercises an intrusive priority queue: the link with priority, index and owner sits inside the
 * node, and LINK_OFFSET tells the queue where to find it. Most tests set a priority, insert the
 * node and then take nodes from the root through Drain, which compares the links with the queue's
 * own record. The queue points at nodes it does not own, so a node must keep its address while
 * linked.
 */
#include "Base/Rtl/PriQ.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

struct TimeNode {
    CPriLink<PriQKeyTime> link;
    int name = 0;
};

struct TieNode {
    CPriLink<PriQKeyTimeTie> link;
};

struct FloatNode {
    CPriLink<PriQKeyMinFloat> link;
};

struct MaxNode {
    CPriLink<PriQKeyMax> link;
};

// Takes every node out from the root, checking each link's index on the way.
template <typename T, typename Key>
std::vector<T*> Drain(PriQ<T, Key>* queue) {
    // T must have a link member named link. The index check runs before each removal, so an index
    // left stale by the previous RemoveAt is caught at once. The removed node itself stays usable
    // and is returned.
    std::vector<T*> out;
    while (T* root = queue->Root()) {
        for (uint32_t i = 0; i < queue->Count(); ++i) {
            EXPECT_EQ(queue->At(i)->link.m_index, i);
            EXPECT_EQ(queue->At(i)->link.m_owner, queue);
        }
        queue->RemoveAt(0);
        EXPECT_FALSE(root->link.IsLinked());
        out.push_back(root);
    }
    return out;
}

TEST(PriQ, TimesAcrossTheWrapComeOutInOrder) {
    // Later by signed difference, though smaller as unsigned numbers.
    const uint32_t dues[] = {0x00000100, 0xFFFFFF00, 0x00000000, 0xFFFFFFFF, 0xFFFFFF80};
    // Relative to 0xFFFFFF00 the value 0x100 is 0x200 later, because the subtraction wraps in 32
    // bits. This order is consistent only while the keys span less than 2^31.
    std::vector<TimeNode> nodes(arrsize(dues));
    PriQ<TimeNode, PriQKeyTime> queue(LINK_OFFSET(TimeNode, link));
    for (uint32_t i = 0; i < arrsize(dues); ++i) {
        nodes[i].link.m_priority = dues[i];
        queue.Insert(&nodes[i]);
    }
    std::vector<uint32_t> got;
    for (TimeNode* node : Drain(&queue)) got.push_back(node->link.m_priority);
    EXPECT_EQ(got, (std::vector<uint32_t>{0xFFFFFF00, 0xFFFFFF80, 0xFFFFFFFF, 0x00000000, 0x00000100}));
}

TEST(PriQ, RandomInsertsAndRemovalsKeepTheHeap) {
    // The fixed seed makes a failure repeatable. Of 200 nodes 50 are removed, and re-keying
    // changes no count, so 150 must remain.
    std::mt19937 random(7);
    std::vector<TimeNode> nodes(200);
    PriQ<TimeNode, PriQKeyTime> queue(LINK_OFFSET(TimeNode, link));
    for (TimeNode& node : nodes) {
        node.link.m_priority = random() % 1000;
        queue.Insert(&node);
    }
    // Remove from the middle, and re-key some, to exercise sifting both ways.
    for (int i = 0; i < 50; ++i) queue.RemoveAt(random() % queue.Count());
    for (int i = 0; i < 50; ++i) queue.SetPriority(queue.At(random() % queue.Count()), random() % 1000);
    std::vector<TimeNode*> out = Drain(&queue);
    EXPECT_EQ(out.size(), 150u);
    EXPECT_TRUE(std::is_sorted(out.begin(), out.end(), [](TimeNode* a, TimeNode* b) {
        return (int32_t)(a->link.m_priority - b->link.m_priority) < 0;
    }));
}

TEST(PriQ, EachKeyClassPutsItsFirstAtTheRoot) {
    // Equal first fields fall back to the second: 99 leads despite its 9, then {100, 5} comes
    // before {100, 7}.
    TieNode tie[3];
    tie[0].link.m_priority = {100, 7};
    tie[1].link.m_priority = {100, 5};
    tie[2].link.m_priority = {99, 9};
    PriQ<TieNode, PriQKeyTimeTie> tieQueue(LINK_OFFSET(TieNode, link));
    for (TieNode& node : tie) tieQueue.Insert(&node);
    EXPECT_EQ(Drain(&tieQueue), (std::vector<TieNode*>{&tie[2], &tie[1], &tie[0]}));

    FloatNode floats[3];
    floats[0].link.m_priority = 2.5f;
    floats[1].link.m_priority = -1.0f;
    floats[2].link.m_priority = 0.5f;
    PriQ<FloatNode, PriQKeyMinFloat> floatQueue(LINK_OFFSET(FloatNode, link));
    for (FloatNode& node : floats) floatQueue.Insert(&node);
    EXPECT_EQ(Drain(&floatQueue), (std::vector<FloatNode*>{&floats[1], &floats[2], &floats[0]}));

    MaxNode maxes[3];
    maxes[0].link.m_priority = 3;
    // Read as signed this would be -1 and come last; its place at the root requires an unsigned
    // compare.
    maxes[1].link.m_priority = 0xFFFFFFFF;
    maxes[2].link.m_priority = 0;
    PriQ<MaxNode, PriQKeyMax> maxQueue(LINK_OFFSET(MaxNode, link));
    for (MaxNode& node : maxes) maxQueue.Insert(&node);
    EXPECT_EQ(Drain(&maxQueue), (std::vector<MaxNode*>{&maxes[1], &maxes[0], &maxes[2]}));
}

TEST(PriQ, EqualKeysKeepTheirInsertionOrderOnTheWayUp) {
    TimeNode nodes[2];
    nodes[0].link.m_priority = nodes[1].link.m_priority = 5;
    PriQ<TimeNode, PriQKeyTime> queue(LINK_OFFSET(TimeNode, link));
    queue.Insert(&nodes[0]);
    queue.Insert(&nodes[1]);
    EXPECT_EQ(queue.Root(), &nodes[0]);
}

TEST(PriQ, DestroyingANodeTakesItOutOfItsQueue) {
    PriQ<TimeNode, PriQKeyTime> queue(LINK_OFFSET(TimeNode, link));
    TimeNode kept;
    kept.link.m_priority = 2;
    queue.Insert(&kept);
    {
        // The inner scope ends while gone is linked at the root, so its destructor has to unlink
        // it or the queue would keep a dangling pointer.
        TimeNode gone;
        gone.link.m_priority = 1;
        queue.Insert(&gone);
        EXPECT_EQ(queue.Root(), &gone);
    }
    EXPECT_EQ(queue.Count(), 1u);
    EXPECT_EQ(queue.Root(), &kept);
    queue.Clear();
    EXPECT_FALSE(kept.link.IsLinked());
    EXPECT_EQ(queue.Root(), nullptr);
}

TEST(PriQDeathTest, MisuseIsFatal) {
    PriQ<TimeNode, PriQKeyTime> queue(LINK_OFFSET(TimeNode, link));
    TimeNode node;
    queue.Insert(&node);
    // The fatal calls run in a child process, so here node stays linked at index 0 and 1 is the
    // first index out of range.
    EXPECT_DEATH(queue.Insert(&node), "Assertion: !priority->IsLinked\\(\\)");
    EXPECT_DEATH(queue.At(1), "Assertion: index < m_count");
    PriQ<TimeNode, PriQKeyTime> empty(LINK_OFFSET(TimeNode, link));
    EXPECT_DEATH(empty.RemoveAt(0), "Assertion: this->m_count");
    PriQ<TimeNode, PriQKeyTime> unset;
    TimeNode other;
    EXPECT_DEATH(unset.Insert(&other), "Assertion: m_linkOffset != LINK_OFFSET_UNINIT");
    queue.Clear();
}

}  // namespace
