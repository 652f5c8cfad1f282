// The frame record: one heap record per frame, built from the parts of the frame modules
// in a fixed order (construction follows the member order; destruction has its own order,
// FrameRecord.cpp). A part reaches its whole frame with FRAME_OF_PART and the frame reaches
// every part as a member, both in constant time. Interactive thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Frame/FrameContentPart.h"
#include "Engine/Frame/FrameRectPart.h"
#include "Engine/Frame/FrameTreePart.h"
#include "Engine/Frame/FrameTypes.h"

struct Frame;

namespace IFrame {

// Parts that later work fills; each holds what its module keeps per frame.
struct FrameCursorArt;
struct CCursor {  // the frame's own cursor image, or null
    FrameCursorArt* m_art = nullptr;
};
struct CFormBinding {  // the form the frame is bound to
    int32_t m_ctlSpec = -1;              // the control that places this frame, -1 none
    uint32_t m_formHash = 0xFFFFFFFFu;  // the form applied to this frame, all ones none
};
struct CGamepad {  // gamepad navigation data
    uint32_t m_flags = 0;
    bool m_enabled = false;  // a cursor user
    uint32_t m_overrideCount = 0;
    const void* m_overrides = nullptr;  // FrameGamepadOverride pairs, the caller's
    float m_margin = 0.0f;
    uint32_t m_order = 0;  // place in the gamepad list (creation order, brought to front)
};
// Key registrations and delivered key presses (FrameKeyInternal.h).
struct FrameKeyPress;
struct FrameKeyReg;
struct CKey {
    CKey();
    List<FrameKeyPress> m_dispatchList;  // presses delivered here and not yet released
    List<FrameKeyReg> m_registerList;
};
class FrameLayoutItem;   // one of the frame's layout items (FrameLayoutSolver.h)
struct FrameTipRecord;  // the tooltip part's record (FrameTip.cpp)

// A button a frame took by a press: in the global capture list (press order) and in the
// frame's own list, from the press to the release or the frame's release.
struct FrameCaptureNode {
    uint32_t button;
    Frame* frame;
    CLink globalLink;
    CLink frameLink;
};

// The mouse part: the buttons the frame holds, its mouse flags, its capture nodes.
class CMouse {
public:
    CMouse();
    uint32_t m_buttonState = 0;  // bit per button whose press it took and release it awaits
    uint32_t m_flags = 0x11;     // FRAME_MOUSE_DEFAULT
    List<FrameCaptureNode> m_captures;
};
struct CTitleBar;  // the title-bar record, when the frame has one
struct CTip {
    FrameTipRecord* m_tip = nullptr;  // the frame's tooltip record or none
};
// One touch a frame holds: in the global list (down order) and in the frame's own list.
struct FrameTouchNode {
    uint32_t touch;
    uint32_t passedUp;  // 1: given to an ancestor because the frame under it did not take it
    Frame* frame;
    CLink globalLink;
    CLink frameLink;
};
// The touch part: the touches the frame holds (bit per index), its touch flags, its nodes.
struct CTouch {
    CTouch();
    uint32_t m_touchState = 0;
    uint32_t m_flags = 0;
    List<FrameTouchNode> m_nodes;
};

// One class of the frame's stack (index 0 = base, last = most derived).
struct FrameClassEntry {
    FrameProc proc;   // null: an empty entry, skipped by dispatch
    uintptr_t param;  // the class's own word for this frame, 0 when installed
    uint32_t flags;   // CLASS_FLAG_DISPATCHABLE and the class's own bits
};

// A frame's subscription to one message id on the bus: in the id's list (broadcast order)
// and in the frame's own list.
struct FrameSubscription {
    Frame* frame;
    uint32_t msgId;
    CLink entryLink;
    CLink frameLink;
};

// The message part: the class stack, the frame's id and child code, its bus subscriptions.
class CMsg {
public:
    CMsg();
    Array<FrameClassEntry> m_classes;
    uint32_t m_childCode = 0;
    uint32_t m_id = 0;
    List<FrameSubscription> m_subscriptions;  // in subscription order
};

// The timer part: the frame's armed timers, most recently armed first, and its link in
// the list of frames that have timers.
class CTimer {
public:
    struct Node {
        uint32_t timerId;
        float duration;  // seconds
        float elapsed;   // seconds counted so far; 0 when armed
        CLink link;
        bool marker;  // a walk's place holder, not a timer
    };
    CTimer();
    CLink m_activeLink;  // in the list of frames that have timers
    List<Node> m_nodes;
    uint32_t m_count = 0;   // armed timers (markers not counted)
    bool m_marker = false;  // a walk's place holder in the list of frames, not a frame's part
};

// How far a frame's destruction has come: a second destroy during the destroying
// notification completes the destruction, one after it does nothing.
enum FrameDestroyPhase : uint8_t {
    FRAME_DESTROY_NONE,
    FRAME_DESTROY_NOTIFYING,
    FRAME_DESTROY_RUNNING,
    FRAME_DESTROY_PHASES
};

class CState {
public:
    bool Test(uint32_t mask) const { return (m_value & mask) != 0; }
    uint32_t m_value = FRAME_STATE_INITIAL;
    FrameDestroyPhase m_destroyPhase = FRAME_DESTROY_NONE;
    // The destruction waits for a child whose own destruction is under way further up the
    // stack; that child resumes it when it is gone.
    bool m_destroyWaiting = false;
};

struct CText {
    uint32_t m_styleIndex = 0;  // inherited from the parent at creation
};

}  // namespace IFrame

struct Frame {
    IFrame::CDrawNode draw;
    IFrame::CContent content;
    IFrame::CCursor cursor;
    IFrame::CFormBinding form;
    IFrame::CGamepad gamepad;
    IFrame::CKey key;
    Array<IFrame::FrameLayoutItem*> layout{64};  // in insertion order
    IFrame::CMouse mouse;
    IFrame::CMsg msg;
    IFrame::CTitleBar* titleBar = nullptr;
    IFrame::CRect rect;
    IFrame::CRelation relation;
    IFrame::CState state;
    uint32_t style = 0;
    IFrame::CText text;
    IFrame::CTimer timer;
    IFrame::CTip tip;
    IFrame::CTouch touch;
    uintptr_t userData = 0;
};

// The frame that holds `part` as its member `member`: FRAME_OF_PART(node, timer).
#define FRAME_OF_PART(part, member) ((Frame*)((uintptr_t)(part) - (uintptr_t)LINK_OFFSET(Frame, member)))
