// Frame records: the id table, creation, closing and destruction, and the state and style
// queries on a frame.

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameTestHooks.h"

namespace {

// An id table entry is the record, 0 (free) or this marker (dead, not yet reusable).
constexpr uintptr_t FRAME_ID_DEAD = ~(uintptr_t)0;

Array<uintptr_t> s_refArray;
Array<uint32_t> s_freeIds;     // a stack: the last released id is handed out first
Array<uint32_t> s_pendingIds;  // died since the last frame tick
uint32_t s_liveCount;

void FrameIdAlloc(Frame* frame) {
    // Entry 0 never names a frame, so the first id handed out is 1.
    if (!s_refArray.Count()) s_refArray.Add(0);
    uint32_t id;
    if (uint32_t n = s_freeIds.Count()) {
        id = s_freeIds[n - 1];
        s_freeIds.SetCount(n - 1);
        ASSERT(!s_refArray[id]);
        s_refArray[id] = (uintptr_t)frame;
    } else {
        id = s_refArray.Count();
        s_refArray.Add((uintptr_t)frame);
    }
    frame->msg.m_id = id;
    ++s_liveCount;
}

// The msg part's teardown: the id stays dead until the next frame tick, the subscriptions
// go, and the death of the last frame unloads every class procedure.
void FrameMsgTeardown(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    ASSERT(id < s_refArray.Count() && s_refArray[id] == (uintptr_t)frame);
    s_refArray[id] = FRAME_ID_DEAD;
    s_pendingIds.Add(id);
    IFrame::FrameBusRemoveFrame(frame);
    ASSERT(s_liveCount);
    if (!--s_liveCount) IFrame::FrameClassesUnload();
}

bool FrameAlive(uint32_t id, const Frame* frame) { return IFrame::FrameFromIdOrNull(id) == frame; }

// Everything of FrameCreate up to the class chain.
Frame* FrameConstruct(Frame* parent, uint32_t style, uint32_t childCode, const char16_t* name) {
    Frame* frame = new Frame;
    IFrame::FrameDrawConstruct(frame);
    IFrame::FrameContentConstruct(frame);
    IFrame::FrameCursorConstruct(frame);
    IFrame::FrameFormConstruct(frame);
    IFrame::FrameGamepadConstruct(frame);
    IFrame::FrameKeyConstruct(frame);
    IFrame::FrameMouseConstruct(frame);
    frame->msg.m_childCode = childCode;
    FrameIdAlloc(frame);
    IFrame::FrameRectConstruct(frame);
    IFrame::FrameRelationConstruct(frame, parent, childCode, name);
    frame->style = style;
    IFrame::FrameTextConstruct(frame, parent);
    IFrame::FrameTouchConstruct(frame);
    return frame;
}

// The part initialisations that follow the class chain; the initial hidden and disabled
// states are written without the state hooks, before any class is created.
void FrameInitParts(Frame* frame) {
    IFrame::FrameContentInit(frame);
    IFrame::FrameGamepadInit(frame);
    IFrame::FrameKeyInit(frame);
    IFrame::FrameMouseInit(frame);
    IFrame::FrameRectInit(frame);
    IFrame::FrameRelationInit(frame);
    if (frame->style & FRAME_STYLE_HIDDEN) frame->state.m_value |= FRAME_STATE_HIDDEN;
    if (frame->style & FRAME_STYLE_DISABLED) frame->state.m_value |= FRAME_STATE_DISABLED;
}

void FrameTeardownParts(Frame* frame) {
    IFrame::FrameKeyTeardown(frame);
    IFrame::FrameGamepadTeardown(frame);
    IFrame::FrameMouseTeardown(frame);
    IFrame::FrameTouchTeardown(frame);
    IFrame::FrameTextTeardown(frame);
    IFrame::FrameTouchFree(frame);
    IFrame::FrameTipTeardown(frame);
    IFrame::FrameTimerTeardown(frame);
    IFrame::FrameRelationTeardown(frame);
    IFrame::FrameRectTeardown(frame);
    IFrame::FrameTitleBarTeardown(frame);
    FrameMsgTeardown(frame);
    IFrame::FrameMouseFree(frame);
    IFrame::FrameLayoutTeardown(frame);
    IFrame::FrameKeyFree(frame);
    IFrame::FrameGamepadFree(frame);
    IFrame::FrameCursorTeardown(frame);
    IFrame::FrameContentTeardown(frame);
    IFrame::FrameDrawTeardown(frame);
}

// The destruction after the destroying notification: children, top-level tables,
// classes, parts, the record. Returns without finishing when a child's destruction is
// under way further up the stack; that child resumes this one once it is gone.
void FrameFreeBody(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    while (Frame* child = IFrame::FrameGetLastChild(frame)) {
        if (child->state.m_destroyPhase == IFrame::FRAME_DESTROY_RUNNING) {
            frame->state.m_destroyWaiting = true;
            return;
        }
        IFrame::FrameFree(child);
        if (!FrameAlive(id, frame)) return;
    }
    Frame* parent = IFrame::FrameGetParentRecord(frame);
    uint32_t parentId = parent ? parent->msg.m_id : 0;
    IFrame::FrameRelationUnlinkTop(frame);
    // Touch releases reach the frame's classes while it still has them.
    IFrame::FrameTouchTeardown(frame);
    if (!FrameAlive(id, frame)) return;
    IFrame::FrameClassesDestroy(frame);
    FrameTeardownParts(frame);
    delete frame;

    if (parent && FrameAlive(parentId, parent) && parent->state.m_destroyWaiting) {
        parent->state.m_destroyWaiting = false;
        FrameFreeBody(parent);
    }
}

}  // namespace

namespace IFrame {

CMsg::CMsg() : m_classes(21), m_subscriptions(LINK_OFFSET(FrameSubscription, frameLink)) {}

Frame* FrameFromIdOrNull(uint32_t frameId) {
    if (!frameId || frameId >= s_refArray.Count()) return nullptr;
    uintptr_t entry = s_refArray[frameId];
    return entry == FRAME_ID_DEAD ? nullptr : (Frame*)entry;
}

Frame* FrameFromId(uint32_t frameId) {
    ASSERT_TEXT(frameId, "frameId");
    Frame* frame = FrameFromIdOrNull(frameId);
    ASSERT_TEXT(frame, "Validate(id)");
    return frame;
}

void FrameSetState(Frame* frame, uint32_t set, uint32_t clear, uint32_t toggle) {
    uint32_t old = frame->state.m_value;
    uint32_t state = ((old & ~clear) | set) ^ toggle;
    frame->state.m_value = state;
    uint32_t changed = old ^ state;
    FrameDrawStateChanged(frame, state, changed);
    FrameContentStateChanged(frame, state, changed);
    FrameGamepadStateChanged(frame, state, changed);
    FrameKeyStateChanged(frame, state, changed);
    FrameMouseStateChanged(frame, state, changed);
    FrameTextStateChanged(frame, state, changed);
}

Frame* FrameCreateOnRecord(Frame* parent, uint32_t style, uint32_t childCode, FrameProc frameProc, void* createParam,
                           const char16_t* name) {
    Frame* frame = FrameConstruct(parent, style, childCode, name);
    uint32_t id = frame->msg.m_id;
    Array<void*> createParams;
    FrameClassesBuild(frame, frameProc, createParam, parent ? parent->msg.m_id : 0, &createParams);
    FrameInitParts(frame);
    FrameClassesCreate(frame, &createParams);
    FrameSetState(frame, FRAME_STATE_CREATED, 0, 0);
    FrameNotify(frame, FRAME_NOTIFY_CREATED, nullptr, nullptr);
    if (FrameAlive(id, frame)) FrameSendRecord(frame, FRAME_MSG_CREATED, nullptr, nullptr);
    return frame;
}

Frame* FrameCreateRoot() {
    Frame* root = FrameConstruct(nullptr, 0, 0, nullptr);
    FrameInitParts(root);
    root->state.m_value |= FRAME_STATE_CREATED;
    return root;
}

void FrameFree(Frame* frame) {
    ASSERT_TEXT(frame->state.Test(FRAME_STATE_CREATED), "frame->state.Test(FRAME_STATE_CREATED)");
    // Once past its destroying notification a frame's destruction is on the stack already:
    // running it again would free the record twice.
    if (frame->state.m_destroyPhase == FRAME_DESTROY_RUNNING) return;
    uint32_t id = frame->msg.m_id;
    bool notified = frame->state.m_destroyPhase == FRAME_DESTROY_NOTIFYING;
    FrameSetState(frame, FRAME_STATE_DESTROYING, 0, 0);
    if (!notified) {
        frame->state.m_destroyPhase = FRAME_DESTROY_NOTIFYING;
        FrameNotify(frame, FRAME_NOTIFY_DESTROYING, nullptr, nullptr);
        if (!FrameAlive(id, frame)) return;
        // A destroy from a handler of the notification may have begun the rest already.
        if (frame->state.m_destroyPhase == FRAME_DESTROY_RUNNING) return;
    }
    frame->state.m_destroyPhase = FRAME_DESTROY_RUNNING;
    FrameFreeBody(frame);
}

uint32_t FrameCloseRecord(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    uint32_t veto = 0;
    FrameSendRecord(frame, FRAME_MSG_CLOSE_QUERY, nullptr, &veto);
    if (!FrameAlive(id, frame)) return 1;
    if (veto) return 0;
    FrameNotify(frame, FRAME_NOTIFY_CLOSE_QUERY, nullptr, &veto);
    if (!FrameAlive(id, frame)) return 1;
    if (veto) return 0;
    FrameFree(frame);
    return 1;
}

void FrameReleasePendingIds() {
    for (uint32_t i = 0; i < s_pendingIds.Count(); ++i) {
        uint32_t id = s_pendingIds[i];
        ASSERT(s_refArray[id]);
        s_refArray[id] = 0;
        s_freeIds.Add(id);
    }
    s_pendingIds.SetCount(0);
}

void FrameIdsReset() {
    ASSERT(!s_liveCount);
    s_refArray.SetCapacity(0, 0);
    s_freeIds.SetCapacity(0, 0);
    s_pendingIds.SetCapacity(0, 0);
}

uint32_t FrameLiveCount() { return s_liveCount; }

bool FrameIsVisibleRecord(Frame* frame) {
    for (; frame; frame = FrameGetParentRecord(frame))
        if (frame->state.Test(FRAME_STATE_INVISIBLE_MASK)) return false;
    return true;
}

bool FrameIsEnabledInTreeRecord(Frame* frame) {
    for (; frame; frame = FrameGetParentRecord(frame)) {
        if (frame->state.Test(FRAME_STATE_DISABLED)) return false;
        if (frame->style & (FRAME_STYLE_POPUP | FRAME_STYLE_OVERLAY)) return true;
    }
    return true;
}

}  // namespace IFrame

using namespace IFrame;

uint32_t FrameCreate(uint32_t parentId, uint32_t style, uint32_t childCode, FrameProc frameProc, void* createParam,
                     const char16_t* name) {
    Frame* parent = parentId ? FrameFromId(parentId) : FrameGetRoot();
    return FrameCreateOnRecord(parent, style, childCode, frameProc, createParam, name)->msg.m_id;
}

void FrameClose(uint32_t frameId) { FrameCloseRecord(FrameFromId(frameId)); }

void FrameDestroy(uint32_t frameId) {
    if (Frame* frame = FrameFromIdOrNull(frameId)) FrameFree(frame);
}

void FrameDestroyChildren(uint32_t frameId) {
    Frame* frame = FrameFromIdOrNull(frameId);
    if (!frame) return;
    while (Frame* child = FrameGetLastChild(frame)) {
        // A child whose destruction is under way leaves by itself; waiting here would spin.
        if (child->state.m_destroyPhase == FRAME_DESTROY_RUNNING) return;
        FrameFree(child);
        if (!FrameAlive(frameId, frame)) return;
    }
}

uint32_t FrameIsValid(uint32_t frameId) { return FrameFromIdOrNull(frameId) ? 1 : 0; }

uint32_t FrameIsDestroying(uint32_t frameId) {
    return FrameFromId(frameId)->state.Test(FRAME_STATE_DESTROYING) ? 1 : 0;
}

void FrameShow(uint32_t frameId, bool show) {
    Frame* frame = FrameFromId(frameId);
    if (frame->state.Test(FRAME_STATE_HIDDEN) == show) {
        FrameSetState(frame, 0, 0, FRAME_STATE_HIDDEN);
        FrameSendRecord(frame, FRAME_MSG_SHOW, (void*)(uintptr_t)show, nullptr);
    }
}

void FrameShowOptional(uint32_t frameId, bool show) {
    if (frameId) FrameShow(frameId, show);
}

void FrameEnable(uint32_t frameId, bool enable) {
    Frame* frame = FrameFromId(frameId);
    if (frame->state.Test(FRAME_STATE_DISABLED) == enable) {
        FrameSetState(frame, 0, 0, FRAME_STATE_DISABLED);
        FrameSendRecord(frame, FRAME_MSG_ENABLE, (void*)(uintptr_t)enable, nullptr);
    }
}

bool FrameIsShown(uint32_t frameId) { return !FrameFromId(frameId)->state.Test(FRAME_STATE_HIDDEN); }

bool FrameIsVisible(uint32_t frameId) { return FrameIsVisibleRecord(FrameFromId(frameId)); }

bool FrameIsEnabled(uint32_t frameId) { return !FrameFromId(frameId)->state.Test(FRAME_STATE_DISABLED); }

bool FrameIsEnabledInTree(uint32_t frameId) { return FrameIsEnabledInTreeRecord(FrameFromId(frameId)); }

uint32_t FrameTestStyles(uint32_t frameId, uint32_t mask) { return FrameFromId(frameId)->style & mask; }

uintptr_t FrameGetUserData(uint32_t frameId) { return FrameFromId(frameId)->userData; }

void FrameSetUserData(uint32_t frameId, uintptr_t value) { FrameFromId(frameId)->userData = value; }

void FrameSetState400(uint32_t frameId, bool on) {
    Frame* frame = FrameFromId(frameId);
    if (on) FrameSetState(frame, FRAME_STATE_OWN_OPACITY, 0, 0);
    else FrameSetState(frame, 0, FRAME_STATE_OWN_OPACITY, 0);
}

void FrameSetState1000(uint32_t frameId, bool on) {
    Frame* frame = FrameFromId(frameId);
    if (on) FrameSetState(frame, 0, FRAME_STATE_NO_RENDER_3D, 0);
    else FrameSetState(frame, FRAME_STATE_NO_RENDER_3D, 0, 0);
}

void FrameTestCoreStart() { FrameCreateRoot(); }

void FrameTestCoreStop() {
    // The root of a core started here is 1; a test may have destroyed it already.
    if (Frame* root = FrameFromIdOrNull(1)) FrameFree(root);
    FrameReleasePendingIds();
    FrameIdsReset();
}
