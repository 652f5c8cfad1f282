// The UI frame system: every window, control and overlay is a frame, addressed by a u32 id
// (0 never names one; the root is 1), with a stack of class procedures that receive
// numbered messages. Interactive thread only: no frame function may be called from another
// thread. Misuse by the program (an id 0 where a frame is needed, a dead id, a built-in
// message id where an extension one is required) is a fatal assertion.
#pragma once

#include <cstdint>

#include "Engine/Event/Event.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTypes.h"

// Frames. FrameCreate's parentId 0 is the root (fatal before the frame system started);
// the first procedure given is the most derived class. name may be null. Returns the new
// id, which stays valid until the frame is destroyed; a destroyed frame's id is handed out
// again only after the next frame tick.
uint32_t FrameCreate(uint32_t parentId, uint32_t style, uint32_t childCode, FrameProc frameProc, void* createParam,
                     const char16_t* name);
// Asks the frame (FRAME_MSG_CLOSE_QUERY) and then, through the notification path, its
// parent; destroys the frame unless one of them vetoed.
void FrameClose(uint32_t frameId);
// Destroys the frame and its subtree at once; an id that names no live frame is ignored,
// and so is a frame already being destroyed.
void FrameDestroy(uint32_t frameId);
// Destroys every child, last first; an id that names no live frame is ignored.
void FrameDestroyChildren(uint32_t frameId);
// 1 while the id names a live frame; 0 for 0, free and dead ids. Never fatal.
uint32_t FrameIsValid(uint32_t frameId);
uint32_t FrameIsDestroying(uint32_t frameId);

// Shown and enabled states. FrameShow and FrameEnable send FRAME_MSG_SHOW / FRAME_MSG_ENABLE
// only when the state changes. FrameShowOptional accepts id 0 and then does nothing.
void FrameShow(uint32_t frameId, bool show);
void FrameShowOptional(uint32_t frameId, bool show);
void FrameEnable(uint32_t frameId, bool enable);
bool FrameIsShown(uint32_t frameId);
// False when the frame or an ancestor is hidden, clipped out or fully transparent.
bool FrameIsVisible(uint32_t frameId);
bool FrameIsEnabled(uint32_t frameId);
// Walks up: false at the first disabled frame, true at the first popup or overlay (itself
// included) or past the root.
bool FrameIsEnabledInTree(uint32_t frameId);
uint32_t FrameTestStyles(uint32_t frameId, uint32_t mask);
uintptr_t FrameGetUserData(uint32_t frameId);
void FrameSetUserData(uint32_t frameId, uintptr_t value);
void FrameSetState400(uint32_t frameId, bool on);   // on: the frame gets FRAME_MSG_OPACITY
void FrameSetState1000(uint32_t frameId, bool on);  // on: the frame gets FRAME_MSG_RENDER_3D

// Classes and dispatch. FrameSendMsg takes only ids from FRAME_MSG_EX up and delivers to
// the most derived dispatchable class; a frame without one drops the message.
void FrameSendMsg(uint32_t frameId, uint32_t msgId, void* p1, void* p2);
// Hands a message on to the next lower class that has a procedure. Does nothing for a dead
// frame, for the base class, and for FRAME_MSG_CREATE and FRAME_MSG_DESTROY.
void FrameDefProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Installs proc on top of the stack (FRAME_MSG_CREATE with p1 -> 0); returns its index.
uint32_t FramePushClass(uint32_t frameId, FrameProc proc, uint32_t classFlags);
// Replaces the class at index: the old one gets FRAME_MSG_DESTROY and must have cleared
// its param word; a null proc leaves an empty entry that dispatch skips.
void FrameSetClass(uint32_t frameId, uint32_t index, FrameProc proc, uint32_t classFlags);
// Removes the top class without a message; index must be the top index.
void FramePopClass(uint32_t frameId, uint32_t index);
// For every entry of proc: flags = set | (flags & ~clear). Neither may hold
// CLASS_FLAG_DISPATCHABLE.
void FrameSubclass(uint32_t frameId, FrameProc proc, uint32_t set, uint32_t clear);
uint32_t FrameHasClass(uint32_t frameId, FrameProc proc);

// Notifications and the bus. FrameNotifyParent offers notifyId (>= FRAME_NOTIFY_EX) to the
// frame itself (FRAME_MSG_NOTIFY_SELF, which may consume it) and then to its parent
// (FRAME_MSG_NOTIFY).
void FrameNotifyParent(uint32_t childId, uint32_t notifyId, void* p1, void* p2);
// A frame subscribes to any id, at most once; unsubscribing an id it lacks does nothing.
void FrameSubscribeMsg(uint32_t frameId, uint32_t msgId);
void FrameUnsubscribeMsg(uint32_t frameId, uint32_t msgId);
// Delivers msgId (FRAME_MSG_EX or above, else fatal) with p1 and p2 to every subscriber, in
// the order they subscribed. p1 may point at a record on the caller's stack: it is valid
// only during the call. Subscriptions made during the broadcast do not receive it; frames
// unsubscribed or destroyed before their turn do not either.
void FrameBroadcastMsg(uint32_t msgId, void* p1, void* p2);

// One-shot timers on frame time: FRAME_MSG_TIMER once `seconds` (>= 0, finite) of frame
// time have passed. Two timers with one id both fire; FrameKillTimer removes every timer
// of the frame with that id (none is not an error).
void FrameSetTimer(uint32_t frameId, uint32_t timerId, float seconds);
void FrameKillTimer(uint32_t frameId, uint32_t timerId);

// The handler of application events (EVENT_APP) that no earlier handler marked handled: it
// hands them on to the screens as global frame message 79 {code, target, bytes, payload}.
void FrameOnAppEvent(const EventRecord* event, const void* payload);
// Nonzero while the gamepad drives the user interface.
uint32_t FrameIsGamepadActive();

// How a frame's rect relates to its parent's client rect: anchor flags (bits 0 to 5) and
// the four distances, whose meaning the anchors give (FramePlace.h).
struct FramePosition {
    uint32_t flags;
    float left;
    float bottom;
    float right;
    float top;
};
