// What the frame modules call of each other: record lookup and state changes, the record
// lifecycle, dispatch of built-in messages, notifications and broadcasts without the range
// checks of the public calls, and the per-part hooks the lifecycle runs in order.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameRecord.h"

struct FramePointerEvt;

namespace IFrame {

// Records and ids. FrameFromId is fatal ("frameId") for 0 and ("Validate(id)") for an id
// that names no live frame; FrameFromIdOrNull returns null for both.
Frame* FrameFromId(uint32_t frameId);
Frame* FrameFromIdOrNull(uint32_t frameId);
// new = ((old & ~clear) | set) ^ toggle, then the parts' state hooks with (new, old ^ new).
void FrameSetState(Frame* frame, uint32_t set, uint32_t clear, uint32_t toggle);
// The steps of FrameCreate on a parent record (null: the root); the tooltip and the drag
// frame are made with it.
Frame* FrameCreateOnRecord(Frame* parent, uint32_t style, uint32_t childCode, FrameProc frameProc, void* createParam,
                           const char16_t* name);
// The root: every part, no parent, no classes, marked created. The frame system start
// makes it first, so it gets id 1.
Frame* FrameCreateRoot();
// Destroys a created record with its subtree (fatal for one still under construction);
// does nothing for a frame whose destruction is already under way.
void FrameFree(Frame* frame);
// The close query: 1 when the frame was closed or died during the query, 0 when vetoed.
uint32_t FrameCloseRecord(Frame* frame);
// Frame tick: ids of frames destroyed since the last tick become reusable, the most
// recently released first.
void FrameReleasePendingIds();
// Forgets every id once no frame is left (the frame system stop), so a later start hands
// out 1 to the root again.
void FrameIdsReset();
uint32_t FrameLiveCount();

// Dispatch to the most derived dispatchable class, for every message but FRAME_MSG_CREATE
// and FRAME_MSG_DESTROY (fatal); the frame may die inside. FrameDispatch is the same
// without the checks.
void FrameSendRecord(Frame* frame, uint32_t msgId, void* p1, void* p2);
void FrameDispatch(Frame* frame, uint32_t msgId, void* p1, void* p2);
// The class stack's lifecycle during creation and destruction. FrameClassesBuild loads
// and chains the classes and leaves each one's create parameter in createParams (index
// as the stack); FrameClassesCreate sends FRAME_MSG_CREATE from the base up.
void FrameClassesBuild(Frame* frame, FrameProc frameProc, void* createParam, uint32_t parentId,
                       Array<void*>* createParams);
void FrameClassesCreate(Frame* frame, Array<void*>* createParams);
void FrameClassesDestroy(Frame* frame);  // FRAME_MSG_DESTROY from the top down
void FrameClassesUnload();               // after the last frame died

// The notification path for any notification id, and broadcasts of any id.
void FrameNotify(Frame* frame, uint32_t notifyId, void* p1, void* p2);
void FrameBroadcast(uint32_t msgId, void* p1, void* p2);
void FrameBusRemoveFrame(Frame* frame);  // drops every subscription of a dying frame

// Timers: the driver's per-tick advance, and the teardown of a dying frame's timers.
void FrameTimersAdvance(float seconds);
void FrameTimerTeardown(Frame* frame);

// Tree hooks (the tree module): linking at construction, popup and overlay registration
// after the class chain, unlinking from those tables at destruction, and the teardown
// that takes the frame out of its parent's lists and the tables.
void FrameRelationConstruct(Frame* frame, Frame* parent, uint32_t childCode, const char16_t* name);
void FrameRelationInit(Frame* frame);
void FrameRelationUnlinkTop(Frame* frame);
void FrameRelationTeardown(Frame* frame);
Frame* FrameGetRoot();  // fatal ("s_codeTable.Head()") before the root exists
Frame* FrameGetParentRecord(Frame* frame);
// Walks up the parents: whether ancestor is the frame itself or lies above it; whether no
// frame on the way is hidden, clipped out or fully transparent; whether none up to the
// nearest popup or overlay (which stands for its own tree) is disabled.
bool FrameIsAncestorRecord(const Frame* ancestor, Frame* frame);
bool FrameIsVisibleRecord(Frame* frame);
bool FrameIsEnabledInTreeRecord(Frame* frame);
Frame* FrameGetLastChild(Frame* frame);
// Rect hooks (the geometry module).
void FrameRectConstruct(Frame* frame);
void FrameRectInit(Frame* frame);
void FrameRectTeardown(Frame* frame);

// Placement inside the frame system (FramePlace*.cpp).
// The position rect {x0, y0, x1, y1} relative to the parent's client bottom-left corner for
// a parent client size of W x H; the root's is the screen.
MathRect FramePositionRect(const Frame* frame, float parentW, float parentH);
// The top-down setter of title-bar moves: {x, y} with y measured down from the parent's
// client top to the frame's top; anchors left and top (keeping FRAME_ANCHOR_KEEP_20).
void FrameSetTopDownPos(Frame* frame, const MathVec2* pos);
// A measured frame's size may have changed: the parent that measured it (style bits 0x100
// and 0x200, set by the solver) is queued or asked in turn. Runs after a frame's classes
// are built and when it dies.
void FrameNotifyParentOfSize(Frame* frame);
MathVec2 FrameDesiredSize(Frame* frame, MathVec2 maxDims);
MathVec2 FrameDefSize(const Frame* frame);

// Hooks of the parts that later work fills (FrameParts.cpp holds their least bodies).
void FrameDrawConstruct(Frame* frame);
void FrameDrawStateChanged(Frame* frame, uint32_t state, uint32_t changed);
void FrameDrawTeardown(Frame* frame);
void FrameContentConstruct(Frame* frame);
void FrameContentInit(Frame* frame);
void FrameContentStateChanged(Frame* frame, uint32_t state, uint32_t changed);
void FrameContentTeardown(Frame* frame);
void FrameCursorConstruct(Frame* frame);
void FrameCursorTeardown(Frame* frame);
void FrameFormConstruct(Frame* frame);
void FrameGamepadConstruct(Frame* frame);
void FrameGamepadInit(Frame* frame);
void FrameGamepadStateChanged(Frame* frame, uint32_t state, uint32_t changed);
void FrameGamepadTeardown(Frame* frame);
void FrameGamepadFree(Frame* frame);
void FrameKeyConstruct(Frame* frame);
void FrameKeyInit(Frame* frame);
void FrameKeyStateChanged(Frame* frame, uint32_t state, uint32_t changed);
void FrameKeyTeardown(Frame* frame);  // releases held keys and the key focus
void FrameKeyFree(Frame* frame);
void FrameMouseConstruct(Frame* frame);
void FrameMouseInit(Frame* frame);
void FrameMouseStateChanged(Frame* frame, uint32_t state, uint32_t changed);
void FrameMouseTeardown(Frame* frame);
void FrameMouseFree(Frame* frame);
void FrameTextConstruct(Frame* frame, Frame* parent);
void FrameTextStateChanged(Frame* frame, uint32_t state, uint32_t changed);
void FrameTextTeardown(Frame* frame);
void FrameTipTeardown(Frame* frame);  // destroys the tooltip this frame owns
void FrameTitleBarTeardown(Frame* frame);
// Every title is decoded again (its font follows the scale); until then it reads empty.
void FrameTitleOnUiScale();
// The non-client part under the pointer (FramePointerEvt, FrameMouse.h): the frame under
// the pointer on any element enters, the one before leaves; presses, moves and releases
// come with the element found (0 when the pointer is not over that frame).
void FrameTitleBarEnter(Frame* frame);
void FrameTitleBarLeave();
void FrameTitleBarPress(const FramePointerEvt* evt, int32_t element);
void FrameTitleBarMove(const FramePointerEvt* evt, int32_t element);
void FrameTitleBarRelease(const FramePointerEvt* evt, int32_t element);
void FrameTouchConstruct(Frame* frame);
void FrameTouchTeardown(Frame* frame);  // FRAME_MSG_TOUCH_UP for touches still held
void FrameTouchFree(Frame* frame);

}  // namespace IFrame
