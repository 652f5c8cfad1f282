/*
 * Checks frame queues by the exact order of what they send, and placement containers by where a
 * child ends up. The Queues fixture records into one shared log: its child handlers write "1
 * active", "1 waiting" or "1 leaving" by child code, and a subscribed listener writes "bus 1" or
 * "bus 0" for the broadcast. A test enqueues or dequeues by message, then compares Take(), which
 * also empties the log, so each comparison covers just the events since the previous Take(). The
 * sequence test needs no fixture, and the placement test uses it for the harness and the 40 x 30
 * child measure.
 */
#include "Game/Ui/UiFrameQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "support/FrameDriverHarness.h"

// Placement containers and frame queues over recording children of class "B" (each wants
// 40 x 30), with what the queues send their children and broadcast written to a log.

namespace {

constexpr int CHILD = 1;      // class "B"
constexpr int LISTENER = 2;   // class "C": hears the queue broadcast

struct Queues {
    std::vector<std::string> log;  // outlives the harness: children leave while it stops
    CFrameDriverHarness h;
    uint32_t stayShown = 0;  // the answer of a child to its leaving message

    Queues() {
        CFrameHarness& f = h.Frames();
        f.On(CHILD, FRAME_MSG_MEASURE, [](const FrameMsgHdr*, void* p1, void*) {
            if (MathVec2* r = ((FrameMeasureMsg*)p1)->result) *r = {40, 30};
        });
        for (uint32_t msg : {UI_FRAME_QUEUE_MSG_ACTIVATED, UI_FRAME_QUEUE_MSG_WAITING})
            f.On(CHILD, msg, [this, msg](const FrameMsgHdr* hdr, void*, void*) {
                // The label hangs on the literal 85: the message with that value is logged as
                // active, the other one of the loop as waiting.
                log.push_back(std::to_string(FrameGetChildCode(hdr->frameId)) + (msg == 85 ? " active" : " waiting"));
            });
        // Through p2 the child answers whether it goes away. The handler writes 0 only when
        // stayShown is set; otherwise the value the queue put there stands.
        f.On(CHILD, UI_FRAME_QUEUE_MSG_LEAVING, [this](const FrameMsgHdr* hdr, void*, void* p2) {
            log.push_back(std::to_string(FrameGetChildCode(hdr->frameId)) + " leaving");
            if (stayShown) *(uint32_t*)p2 = 0;
        });
        f.On(LISTENER, UI_MSG_FRAME_QUEUE_ACTIVE, [this](const FrameMsgHdr*, void* p1, void*) {
            log.push_back("bus " + std::to_string((uintptr_t)p1));
        });
        // The listener hears the broadcast only through its subscription, and its class differs
        // from CHILD so that no child handler runs for it.
        const uint32_t listener = FrameCreate(0, 0, 999, CFrameHarness::Proc(LISTENER), nullptr, nullptr);
        FrameSubscribeMsg(listener, UI_MSG_FRAME_QUEUE_ACTIVE);
    }
    // Every queue gets parent 0 and code 0, so tests tell queues apart by the returned frame id.
    // Queues with isPrivate 0 compete for one active child between them.
    uint32_t Queue(uint32_t priority, uint32_t isPrivate = 0, uint32_t style = 0) {
        UiFrameQueueParam param = {priority, isPrivate};
        return FrameCreate(0, style, 0, UiFrameQueueProc, &param, nullptr);
    }
    // The new child's id comes back through the message's second parameter; 0 means the queue
    // wrote none.
    uint32_t Enqueue(uint32_t queue, uint32_t code) {
        UiPlacementItem item = {0, code, CFrameHarness::Proc(CHILD), nullptr};
        uint32_t child = 0;
        FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_ENQUEUE, &item, &child);
        return child;
    }
    void Dequeue(uint32_t queue, uint32_t code) {
        FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_DEQUEUE, (void*)(uintptr_t)code, nullptr);
    }
    std::string Take() {
        std::string out;
        for (const std::string& line : log) out += line + "\n";
        log.clear();
        return out;
    }
};

}  // namespace

TEST(UiFrameQueue, SequenceNumbersSkipTheNotQueuedValue) {
    // 0xFFFFFFFE is followed by 0, not 0xFFFFFFFF, because that value marks a child that is not
    // queued.
    struct Case {
        uint32_t value, next;
    } cases[] = {{0, 1}, {41, 42}, {0xFFFFFFFD, 0xFFFFFFFE}, {0xFFFFFFFE, 0}};
    for (const Case& c : cases) EXPECT_EQ(UiFrameQueueNextSequence(c.value), c.next);
}

TEST(UiFrameQueue, HigherPriorityQueueGoesFirstEvenWhenEnqueuedLater) {
    Queues q;
    // The busy queue has the lowest priority, 1, yet its child stays active while priorities 3 and
    // 5 wait: priority picks the next child and does not displace the current one.
    const uint32_t busy = q.Queue(1), low = q.Queue(3), high = q.Queue(5);
    const uint32_t first = q.Enqueue(busy, 1);
    EXPECT_TRUE(FrameIsShown(first));
    const uint32_t l = q.Enqueue(low, 2);
    const uint32_t hi = q.Enqueue(high, 3);
    EXPECT_FALSE(FrameIsShown(l));
    EXPECT_FALSE(FrameIsShown(hi));
    EXPECT_EQ(q.Take(), "1 active\nbus 1\n");
    q.Dequeue(busy, 1);
    EXPECT_EQ(q.Take(), "1 leaving\nbus 0\n3 active\nbus 1\n");
    EXPECT_TRUE(FrameIsShown(hi));
    // The priority-5 child's leaving lets the priority-3 one in.
    FrameNotifyParent(hi, UI_FRAME_QUEUE_NOTIFY_LEAVE, nullptr, nullptr);
    // No "3 leaving" line appears: a child that announces its own leaving is not sent the leaving
    // message, unlike one removed by Dequeue.
    EXPECT_EQ(q.Take(), "bus 0\n2 active\nbus 1\n");
    EXPECT_TRUE(FrameIsShown(l));
}

TEST(UiFrameQueue, EqualPrioritiesGoInSequenceAcrossQueues) {
    Queues q;
    const uint32_t busy = q.Queue(9), a = q.Queue(4), b = q.Queue(4);
    q.Enqueue(busy, 1);
    q.Enqueue(b, 2);  // numbered before the child of a
    q.Enqueue(a, 3);
    q.Enqueue(b, 4);
    q.Take();
    q.Dequeue(busy, 1);
    EXPECT_EQ(q.Take(), "1 leaving\nbus 0\n2 active\nbus 1\n");
    q.Dequeue(b, 2);
    // Child 3 of queue a goes before child 4 of queue b, although b was active last: at equal
    // priority only the enqueue order counts.
    EXPECT_EQ(q.Take(), "2 leaving\nbus 0\n3 active\nbus 1\n");
}

TEST(UiFrameQueue, EnqueueBehindTheActiveChildTellsIt) {
    Queues q;
    const uint32_t queue = q.Queue(2);
    const uint32_t first = q.Enqueue(queue, 1);
    const uint32_t second = q.Enqueue(queue, 2);
    // "1 waiting" appears because the second child joined the same queue; children waiting in
    // other queues cause no such line in the priority test.
    EXPECT_EQ(q.Take(), "1 active\nbus 1\n1 waiting\n");
    EXPECT_TRUE(FrameIsShown(first));
    EXPECT_FALSE(FrameIsShown(second));
    uint32_t active = 0, siblingQueued = 0;
    FrameNotifyParent(first, UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE, nullptr, &active);
    FrameNotifyParent(first, UI_FRAME_QUEUE_NOTIFY_SIBLING_QUEUED, nullptr, &siblingQueued);
    EXPECT_EQ(active, 1u);
    EXPECT_EQ(siblingQueued, 1u);
    uint32_t found = 0;
    FrameSendMsg(queue, UI_FRAME_QUEUE_MSG_GET, (void*)(uintptr_t)2, &found);
    EXPECT_EQ(found, second);
}

TEST(UiFrameQueue, AChildThatStaysVisibleStillLeavesTheQueue) {
    Queues q;
    const uint32_t queue = q.Queue(2);
    const uint32_t first = q.Enqueue(queue, 1);
    const uint32_t second = q.Enqueue(queue, 2);
    q.Take();
    q.stayShown = 1;
    q.Dequeue(queue, 1);
    // There is no "bus 0" between the two children here, unlike a normal leave.
    EXPECT_EQ(q.Take(), "1 leaving\n2 active\nbus 1\n");
    EXPECT_TRUE(FrameIsShown(first));
    // The frame's user data holds its queue state, so a visible child can still be recognised as
    // no longer queued.
    EXPECT_EQ(FrameGetUserData(first), UI_FRAME_QUEUE_NOT_QUEUED);
    EXPECT_TRUE(FrameIsShown(second));
    // Dequeuing it again does nothing: shown but not queued.
    q.Dequeue(queue, 1);
    EXPECT_EQ(q.Take(), "");
    // A hidden child is simply destroyed.
    FrameShow(first, false);
    q.Dequeue(queue, 1);
    EXPECT_FALSE(FrameIsValid(first));
}

TEST(UiFrameQueue, AutoDestroyingQueueEndsWithItsLastChild) {
    Queues q;
    const uint32_t keep = q.Queue(2, 1);
    const uint32_t ends = q.Queue(2, 1, UI_FRAME_QUEUE_STYLE_AUTO_DESTROY);
    const uint32_t a = q.Enqueue(ends, 1);
    const uint32_t b = q.Enqueue(ends, 2);
    q.Enqueue(keep, 1);  // a private group of its own: active beside the other one
    // Both queues use child code 1, so the last "1 active" belongs to the child of keep.
    EXPECT_EQ(q.Take(), "1 active\nbus 1\n1 waiting\n1 active\nbus 1\n");
    FrameDestroy(a);
    // Destroying the active child directly sends it no leaving message, but the queue still moves
    // on to child 2.
    EXPECT_EQ(q.Take(), "bus 0\n2 active\nbus 1\n");
    EXPECT_TRUE(FrameIsValid(ends));
    FrameDestroy(b);
    EXPECT_FALSE(FrameIsValid(ends));
    EXPECT_TRUE(FrameIsValid(keep));
}

TEST(UiPlacementContainer, ChildrenHugTheNearestCorner) {
    Queues q;
    struct Case {
        MathVec2 offset;
        // The child's position follows the container's offset in proportion. At x 824 the child is
        // flush right, 200 - 40 = 160; at 412, half of that, it sits at 80. Vertically 668 gives
        // 100 - 30 = 70 and 334 gives 35.
        MathVec2 child;  // where the 40 x 30 child sits in the 200 x 100 container
    } cases[] = {
        {{0, 0}, {0, 0}},          {{824, 0}, {160, 0}},     {{0, 668}, {0, 70}},
        {{824, 668}, {160, 70}},   {{412, 334}, {80, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x << "," << c.offset.y);
        const uint32_t container = FrameCreate(0, 0, 0, UiPlacementContainerProc, nullptr, nullptr);
        const MathVec2 size = {200, 100};
        FrameSetRect(container, &c.offset, &size);
        const uint32_t child = UiPlacementAddItem(container, 0, 3, CFrameHarness::Proc(CHILD), nullptr);
        EXPECT_EQ(UiPlacementGetItem(container, 3), child);
        FrameLayoutRun();
        FrameLayoutRun();
        MathVec2 at = {};
        FrameGetPlacement(child, &at, nullptr, nullptr, nullptr);
        EXPECT_EQ(at.x, c.child.x);
        EXPECT_EQ(at.y, c.child.y);
        // Removal goes by the child's code, 3, and destroys the frame before the call returns.
        FrameSendMsg(container, UI_PLACEMENT_MSG_REMOVE, (void*)(uintptr_t)3, nullptr);
        EXPECT_FALSE(FrameIsValid(child));
        FrameDestroy(container);
    }
}
