// Frame queues: placement containers that show one child at a time. Children are enqueued;
// the active one is shown and told so. All shared queues form one group in which only one
// child is active, higher priorities first; a private queue is a group of its own.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/UiPlacementContainer.h"

// Creation parameter required ("msg.createParam"): UiFrameQueueParam.
void UiFrameQueueProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct UiFrameQueueParam {
    uint32_t priority;
    uint32_t isPrivate;  // non-zero: a group of its own
};
enum : uint32_t {
    UI_FRAME_QUEUE_MSG_CLEAR = 88,    // destroy every child
    UI_FRAME_QUEUE_MSG_DEQUEUE = 89,  // p1 = child code
    UI_FRAME_QUEUE_MSG_ENQUEUE = 90,  // p1 -> UiPlacementItem, p2 -> u32 frame id or null
    UI_FRAME_QUEUE_MSG_GET = 92,      // p1 = child code, p2 -> u32 frame id (fatal "childFrame")
};
// What the queue sends its children: the child became active; it is being dequeued (p2 -> u32,
// preset 1: hide it; the child may write 0 to stay visible); another child waits behind it.
enum : uint32_t {
    UI_FRAME_QUEUE_MSG_ACTIVATED = 85,
    UI_FRAME_QUEUE_MSG_LEAVING = 86,
    UI_FRAME_QUEUE_MSG_WAITING = 87,
};
// The notifications a child sends the queue (FrameNotifyParent): leave and hide; leave
// but stay visible; hide but stay queued; enqueue again; whether it is active (p2 -> u32);
// whether a later sibling is queued (p2 -> u32). A child's destruction leaves as 7 does.
enum : uint32_t {
    UI_FRAME_QUEUE_NOTIFY_LEAVE = 7,
    UI_FRAME_QUEUE_NOTIFY_LEAVE_SHOWN = 8,
    UI_FRAME_QUEUE_NOTIFY_HIDE = 9,
    UI_FRAME_QUEUE_NOTIFY_REENQUEUE = 10,
    UI_FRAME_QUEUE_NOTIFY_IS_ACTIVE = 11,
    UI_FRAME_QUEUE_NOTIFY_SIBLING_QUEUED = 12,
};
// A queue frame of this style destroys itself when its last child is destroyed.
constexpr uint32_t UI_FRAME_QUEUE_STYLE_AUTO_DESTROY = 0x1000;
// Broadcast with p1 = 1 whenever a child becomes active and 0 whenever a queued child is hidden
// on leaving.
constexpr uint32_t UI_MSG_FRAME_QUEUE_ACTIVE = 0x1000009C;
// A child's user value while it is not queued; queued children hold their sequence number.
constexpr uintptr_t UI_FRAME_QUEUE_NOT_QUEUED = 0xFFFFFFFFu;

// The sequence after value: value + 1, except that 0xFFFFFFFF is never handed out.
uint32_t UiFrameQueueNextSequence(uint32_t value);
