// The frame queue: one active child per group, by priority and then by sequence number.
#include "Game/Ui/UiFrameQueue.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"

namespace {

// One queue frame's place in its group. With the complement as key, priority 5 gives 0xFFFFFFFA
// and sorts before priority 0, which gives 0xFFFFFFFF.
struct QueueEntry {
    uint32_t queueFrame;
    uint32_t key;  // the complement of the priority: ascending keys put the highest first
};

// The state that competing queues share. The entries stay sorted by ascending key, which
// ActivateNext relies on when it stops at the first level with a candidate; sequence is the number
// handed out last.
struct QueueGroup {
    std::vector<QueueEntry> entries;
    uint32_t active = 0;  // the active child frame, 0 none
    uint32_t sequence = 0;
};

// The record each queue frame keeps in its message parameter, from Create to Destroy. isPrivate
// also decides ownership: a private group is deleted with its queue, the shared one is static.
struct Queue {
    QueueGroup* group;
    bool isPrivate;
};

QueueGroup s_global;

uint32_t NextSequence(QueueGroup* group) {
    group->sequence = UiFrameQueueNextSequence(group->sequence);
    return group->sequence;
}

// A user value of 0 counts as queued too, so a freshly created child passes this test before it
// has a number.
bool IsQueued(uint32_t child) { return FrameGetUserData(child) != UI_FRAME_QUEUE_NOT_QUEUED; }

void Activate(QueueGroup* group, uint32_t queueFrame, uint32_t child) {
    // Set before the child is shown and told, so that a child asking whether it is active from
    // within its handler already gets 1.
    group->active = child;
    FrameShow(child, true);
    FrameSendMsg(child, UI_FRAME_QUEUE_MSG_ACTIVATED, nullptr, nullptr);
    FrameBroadcastMsg(UI_MSG_FRAME_QUEUE_ACTIVE, (void*)(uintptr_t)1, nullptr);
    FrameRequestLayout(queueFrame);
    FrameInvalidateLayout(queueFrame);
}

// The queue's first child that is still queued. Children that leave or enqueue again are moved to
// the end of the list, so child order follows waiting order and unqueued children are skipped.
uint32_t Head(uint32_t queueFrame) {
    for (uint32_t child = FrameGetRelated(queueFrame, FRAME_RELATION_CHILD_FIRST, 0); child;
         child = FrameGetRelated(queueFrame, FRAME_RELATION_CHILD_NEXT, child))
        if (IsQueued(child)) return child;
    return 0;
}

// Picks the successor among the heads of all queues in the group; the lowest sequence number wins
// within a priority level. If two queues of one level have heads numbered 7 and 4, the child with
// 4 is activated, even when a lower level holds a 2. With no head anywhere, active stays as it is.
void ActivateNext(QueueGroup* group) {
    uint32_t best = 0, bestQueue = 0;
    uintptr_t bestSequence = 0;
    const QueueEntry* previous = nullptr;
    for (const QueueEntry& entry : group->entries) {
        // Only the first priority level that has a head competes.
        if (best && previous && entry.key != previous->key) break;
        // Updated for empty queues as well, but the level check only counts once a candidate
        // exists, so empty levels are passed over.
        previous = &entry;
        const uint32_t head = Head(entry.queueFrame);
        if (!head) continue;
        const uintptr_t sequence = FrameGetUserData(head);
        if (!best || sequence < bestSequence) {
            best = head;
            bestQueue = entry.queueFrame;
            bestSequence = sequence;
        }
    }
    if (best) Activate(group, bestQueue, best);
}

// The child leaves the queue: not queued, last in the child list, hidden when hide.
void Leave(QueueGroup* group, uint32_t child, bool hide) {
    const bool wasActive = group->active == child;
    // Must precede ActivateNext: a child still marked as queued could be found as the head again
    // and reactivated.
    FrameSetUserData(child, UI_FRAME_QUEUE_NOT_QUEUED);
    FrameMoveChild(child, 1, 0);
    if (hide) {
        FrameShow(child, false);
        FrameBroadcastMsg(UI_MSG_FRAME_QUEUE_ACTIVE, (void*)(uintptr_t)0, nullptr);
    }
    if (wasActive) {
        group->active = 0;
        ActivateNext(group);
    }
}

// Adds the child through the placement container by sending the add message to the queue's own
// frame, then activates it at once if the group has no active child. Otherwise it stays hidden,
// and the active child is told only when it sits in this same queue.
void Enqueue(Queue* q, uint32_t queueFrame, const UiPlacementItem* item, uint32_t* out) {
    uint32_t child = 0;
    FrameSendMsg(queueFrame, UI_PLACEMENT_MSG_ADD, (void*)item, &child);
    if (out) *out = child;
    // The caller's output has already been written here, so it receives 0 when no child was made.
    if (!child) return;
    FrameShow(child, false);
    // A new frame's user value is 0, so every new child takes its number here.
    if (IsQueued(child)) FrameSetUserData(child, NextSequence(q->group));
    if (q->group->active) {
        if (FrameGetParent(q->group->active) == queueFrame)
            FrameSendMsg(q->group->active, UI_FRAME_QUEUE_MSG_WAITING, nullptr, nullptr);
    } else {
        Activate(q->group, queueFrame, child);
    }
}

void Dequeue(Queue* q, uint32_t queueFrame, uint32_t childCode) {
    const uint32_t child = FrameGetChild(queueFrame, childCode);
    if (!child) return;
    // A child that is not on screen has nothing to close gracefully: it is destroyed without the
    // leaving message.
    if (!FrameIsShown(child)) {
        FrameDestroy(child);
        return;
    }
    if (!IsQueued(child)) return;
    // The child may overwrite this while handling the message; the value is read only after the
    // send returns.
    uint32_t hide = 1;
    FrameSendMsg(child, UI_FRAME_QUEUE_MSG_LEAVING, nullptr, &hide);
    Leave(q->group, child, hide != 0);
}

void Notify(Queue* q, uint32_t queueFrame, const FrameNotifyMsg* n) {
    const uint32_t child = n->frameId;
    QueueGroup* group = q->group;
    switch (n->notifyId) {
        case FRAME_NOTIFY_DESTROYING: {
            Leave(group, child, true);
            // True when the child is first and has no next sibling. The dying child is still
            // expected in the list at this point.
            const bool onlyChild = FrameGetRelated(queueFrame, FRAME_RELATION_CHILD_FIRST, 0) == child &&
                                   FrameGetRelated(queueFrame, FRAME_RELATION_CHILD_NEXT, child) == 0;
            // The destroying test keeps a queue whose own destruction is removing its children
            // from being destroyed a second time.
            if (FrameTestStyles(queueFrame, UI_FRAME_QUEUE_STYLE_AUTO_DESTROY) && onlyChild &&
                !FrameIsDestroying(queueFrame))
                FrameDestroy(queueFrame);
            break;
        }
        case UI_FRAME_QUEUE_NOTIFY_LEAVE: Leave(group, child, true); break;
        case UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN: Leave(group, child, false); break;
        // Neither the sequence number nor the active mark changes, so a hidden active child keeps
        // its turn and no successor is shown.
        case UI_FRAME_QUEUE_NOTIFY_HIDE:
            FrameShow(child, false);
            FrameBroadcastMsg(UI_MSG_FRAME_QUEUE_ACTIVE, (void*)(uintptr_t)0, nullptr);
            break;
        case UI_FRAME_QUEUE_NOTIFY_REENQUEUE:
            // Ignored for a child that is active or already waiting, so it cannot lose its place
            // by asking twice.
            if (group->active != child && !IsQueued(child)) {
                FrameSetUserData(child, NextSequence(group));
                FrameMoveChild(child, 1, 0);
                // Goes through the normal selection instead of activating this child directly, so
                // a waiting child of higher priority still comes first.
                if (!group->active) ActivateNext(group);
            }
            break;
        case UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE:
            ASSERT_TEXT(n->p2, "isActive");
            *(uint32_t*)n->p2 = group->active == child;
            break;
        case UI_FRAME_QUEUE_NOTIFY_SIBLING_QUEUED: {
            ASSERT_TEXT(n->p2, "isSiblingEnqueued");
            uint32_t queued = 0;
            // Looks only at siblings after the child and stops at the first queued one; earlier
            // siblings do not count.
            for (uint32_t next = FrameGetRelated(queueFrame, FRAME_RELATION_CHILD_NEXT, child); next && !queued;
                 next = FrameGetRelated(queueFrame, FRAME_RELATION_CHILD_NEXT, next))
                queued = IsQueued(next);
            *(uint32_t*)n->p2 = queued;
            break;
        }
        default: break;
    }
}

void Create(const FrameMsgHdr* hdr, const UiFrameQueueParam* param) {
    Queue* q = new Queue{param->isPrivate ? new QueueGroup() : &s_global, param->isPrivate != 0};
    *hdr->param = (uintptr_t)q;
    QueueGroup* group = q->group;
    // Without queues in the group no waiting child holds a number to compare with, so counting can
    // restart; the first number given out is then 1.
    if (group->entries.empty()) group->sequence = 0;
    const QueueEntry entry = {hdr->frameId, ~param->priority};
    // Before the entries of the same priority: the newest queue of a level is asked first.
    auto at = std::lower_bound(group->entries.begin(), group->entries.end(), entry.key,
                               [](const QueueEntry& e, uint32_t key) { return e.key < key; });
    group->entries.insert(at, entry);
    FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFF);
}

void Destroy(const FrameMsgHdr* hdr, Queue* q) {
    QueueGroup* group = q->group;
    auto at = std::find_if(group->entries.begin(), group->entries.end(),
                           [&](const QueueEntry& e) { return e.queueFrame == hdr->frameId; });
    ASSERT_TEXT(at != group->entries.end(), "ptr != term");
    group->entries.erase(at);
    // The shared group outlives this frame, so it must not keep the id of a child that goes with
    // it.
    if (group->active && FrameGetParent(group->active) == hdr->frameId) group->active = 0;
    if (q->isPrivate) delete group;
    delete q;
    *hdr->param = 0;
}

}  // namespace

// 0xFFFFFFFE is followed by 0, while 5 is followed by 6. A child given 0xFFFFFFFF would read as
// not queued and never be picked.
uint32_t UiFrameQueueNextSequence(uint32_t value) { return value == 0xFFFFFFFEu ? 0 : value + 1; }

void UiFrameQueueProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    if (hdr->msgId == FRAME_MSG_CLASS_CREATE) {
        *((FrameClassCreateMsg*)p1)->baseProc = UiPlacementContainerProc;
        return;
    }
    if (hdr->msgId == FRAME_MSG_CREATE) {
        // p1 -> the creation parameter, which points at the queue's parameter record.
        const UiFrameQueueParam* param = p1 ? *(const UiFrameQueueParam* const*)p1 : nullptr;
        ASSERT_TEXT(param, "msg.createParam");
        ASSERT_TEXT(hdr->param && !*hdr->param, "!*hdr.param");
        Create(hdr, param);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // Null before creation and again after Destroy has cleared it; such messages take the default
    // path only.
    Queue* q = hdr->param ? (Queue*)*hdr->param : nullptr;
    if (!q) {
        FrameDefProc(hdr, p1, p2);
        return;
    }
    const uint32_t frameId = hdr->frameId;
    switch (hdr->msgId) {
        // Leaves the switch rather than returning, so the default processing still sees the
        // message; q is already deleted by then and must not be used below.
        case FRAME_MSG_DESTROY: Destroy(hdr, q); break;
        case UI_FRAME_QUEUE_MSG_CLEAR: FrameDestroyChildren(frameId); return;
        case UI_FRAME_QUEUE_MSG_DEQUEUE: Dequeue(q, frameId, (uint32_t)(uintptr_t)p1); return;
        case UI_FRAME_QUEUE_MSG_ENQUEUE: Enqueue(q, frameId, (const UiPlacementItem*)p1, (uint32_t*)p2); return;
        case UI_FRAME_QUEUE_MSG_GET: {
            const uint32_t child = FrameGetChild(frameId, (uint32_t)(uintptr_t)p1);
            ASSERT_TEXT(child, "childFrame");
            *(uint32_t*)p2 = child;
            return;
        }
        case FRAME_MSG_NOTIFY: Notify(q, frameId, (const FrameNotifyMsg*)p1); break;
        // The add message that Enqueue sends to this frame comes through here and on to the
        // default processing.
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
