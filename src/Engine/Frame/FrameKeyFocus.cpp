// The key focus and the modal stack: who holds the focus, which frames may take keyboard
// input at all, and how creating, hiding, disabling and destroying frames move the focus.

#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKeyInternal.h"

namespace {

using namespace IFrame;

Frame* s_focus;
// The live modal frames, oldest first, and beside each the focus it took away.
std::vector<Frame*> s_modalStack;
std::vector<Frame*> s_modalFocus;

bool FrameKeyAlive(uint32_t id, const Frame* frame) { return FrameFromIdOrNull(id) == frame; }

// Takes the focus away without giving it to anyone.
void FrameKeyDropFocus() {
    Frame* old = s_focus;
    if (!old) return;
    s_focus = nullptr;
    FrameSetState(old, 0, FRAME_STATE_KEY_FOCUS, 0);
    FrameSendRecord(old, FRAME_MSG_KEY_FOCUS, (void*)(uintptr_t)0, nullptr);
}

void FrameKeySetFocusRecord(Frame* next) {
    if (next == s_focus) return;
    if (next && !FrameIsVisibleRecord(next)) return;
    uint32_t nextId = next ? next->msg.m_id : 0;
    FrameKeyDropFocus();
    // The old focus's handler may have moved the focus itself or destroyed the new frame:
    // what it did stands.
    if (next && (s_focus || !FrameKeyAlive(nextId, next))) return;
    s_focus = next;
    if (next) {
        FrameSetState(next, FRAME_STATE_KEY_FOCUS, 0, 0);
        FrameSendRecord(next, FRAME_MSG_KEY_FOCUS, (void*)(uintptr_t)1, nullptr);
    }
}

void FrameKeyPopModal(Frame* frame) {
    ASSERT_TEXT(!s_modalStack.empty(), "s_modalStack.Count()");
    uint32_t index = (unsigned)-1;
    for (uint32_t i = (uint32_t)s_modalStack.size(); i-- > 0;)
        if (s_modalStack[i] == frame) {
            index = i;
            break;
        }
    ASSERT_TEXT(index != (unsigned)-1, "index != (unsigned)-1");
    Frame* saved = s_modalFocus[index];
    if (saved) FrameKeySetFocusRecord(saved);
    else FrameKeyDropFocus();
    // Restoring sends messages whose handlers may open or close other modal frames: the
    // entry is found again rather than trusted by index.
    for (uint32_t i = (uint32_t)s_modalStack.size(); i-- > 0;)
        if (s_modalStack[i] == frame) {
            s_modalStack.erase(s_modalStack.begin() + i);
            s_modalFocus.erase(s_modalFocus.begin() + i);
            break;
        }
}

}  // namespace

namespace IFrame {

CKey::CKey()
    : m_dispatchList(LINK_OFFSET(FrameKeyPress, frameLink)), m_registerList(LINK_OFFSET(FrameKeyReg, frameLink)) {}

Frame* FrameKeyFocusRecord() { return s_focus; }

bool FrameKeyIsDeliverable(Frame* frame) {
    if (!FrameIsVisibleRecord(frame) || !FrameIsEnabledInTreeRecord(frame)) return false;
    if (frame == s_focus || s_modalStack.empty()) return true;
    return FrameIsAncestorRecord(s_modalStack.back(), frame);
}

void FrameKeyConstruct(Frame*) {}

// After the class chain is built and before FRAME_MSG_CREATE: a modal frame takes the focus
// away from the frames below it.
void FrameKeyInit(Frame* frame) {
    if (!(frame->style & FRAME_STYLE_MODAL)) return;
    s_modalStack.push_back(frame);
    s_modalFocus.push_back(s_focus);
    FrameKeyDropFocus();
}

void FrameKeyStateChanged(Frame* frame, uint32_t state, uint32_t changed) {
    bool invisible = state & FRAME_STATE_INVISIBLE_MASK;
    bool wasInvisible = (state ^ changed) & FRAME_STATE_INVISIBLE_MASK;
    // Hiding an ancestor hides the focus frame too; showing it again gives nothing back.
    if (invisible != wasInvisible && s_focus && !FrameIsVisibleRecord(s_focus)) FrameKeyDropFocus();
    if ((changed & FRAME_STATE_DISABLED) && (state & FRAME_STATE_DISABLED)) FrameKeyReleaseFrame(frame);
}

void FrameKeyTeardown(Frame* frame) {
    if (frame->style & FRAME_STYLE_MODAL) FrameKeyPopModal(frame);
    // A modal frame whose saved focus is hidden would keep the focus it holds itself: a
    // dying frame never keeps it.
    if (s_focus == frame) FrameKeyDropFocus();
    for (uint32_t i = 0; i < (uint32_t)s_modalFocus.size(); ++i)
        if (s_modalFocus[i] == frame) s_modalFocus[i] = nullptr;
    FrameKeyRemoveRegistrations(frame);
    FrameKeyReleaseFrame(frame);
    if (!FrameGetParentRecord(frame)) FrameKeyDownReset();
}

void FrameKeyFree(Frame* frame) {
    ASSERT_TEXT(!frame->key.m_dispatchList.Head(), "!m_dispatchList.Head()");
    ASSERT_TEXT(!frame->key.m_registerList.Head(), "!m_registerList.Head()");
    ASSERT_TEXT(frame != s_focus, "Frame::FromKey(this)!= s_focus");
}

}  // namespace IFrame

using namespace IFrame;

void FrameSetKeyFocus(uint32_t frameId) { FrameKeySetFocusRecord(frameId ? FrameFromId(frameId) : nullptr); }

uint32_t FrameGetKeyFocus() { return s_focus ? s_focus->msg.m_id : 0; }

bool FrameHasKeyFocus(uint32_t frameId) { return FrameFromId(frameId)->state.Test(FRAME_STATE_KEY_FOCUS); }
