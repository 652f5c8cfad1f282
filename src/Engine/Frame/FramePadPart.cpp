// The gamepad part of every frame record: its place in the gamepad list, this module's
// modal stack, the focus group whose overrides bind the buttons, and what a dying frame
// leaves behind. Kept apart from the pad's event paths and the cursor's drawing, so that
// programs with the frame records but without a graphics device link it.

#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FramePadInternal.h"

using namespace IFrame;

namespace {

FrameGamepadState& s_pad = FrGamepadState();

}  // namespace

FrameGamepadState& IFrame::FrGamepadState() {
    static FrameGamepadState s_state;
    return s_state;
}

void IFrame::FrameGamepadConstruct(Frame* frame) { frame->gamepad.m_order = ++FrGamepadState().nextOrder; }
void IFrame::FrameGamepadStateChanged(Frame*, uint32_t, uint32_t) {}
void IFrame::FrameGamepadFree(Frame*) {}

void IFrame::FrGamepadRemoveUser(uint32_t id) {
    auto drop = [id](std::vector<uint32_t>& ids) { ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end()); };
    drop(s_pad.users);
    drop(s_pad.pendingUsers);
}

void IFrame::FrGamepadSetFocus(uint32_t groupId) {
    s_pad.focus = groupId;
    bool wasOverridden = s_pad.overridden;
    for (uint32_t page = 0; page < GAMEPAD_PAGES; ++page)
        for (uint32_t b = 0; b < GAMEPAD_BUTTON_COUNT; ++b) s_pad.table[page][b] = s_pad.defaults[page][b];
    s_pad.overridden = false;
    if (Frame* group = FrameFromIdOrNull(groupId)) {
        const FrameGamepadOverride* overrides = (const FrameGamepadOverride*)group->gamepad.m_overrides;
        for (uint32_t i = 0; overrides && i < group->gamepad.m_overrideCount; ++i) {
            // An override of a button the pad does not have binds nothing.
            if (overrides[i].button >= GAMEPAD_BUTTON_COUNT) continue;
            s_pad.table[0][overrides[i].button] = {overrides[i].key, 0, 0};
            s_pad.overridden = true;
        }
    }
    if (wasOverridden != s_pad.overridden) FrameBroadcast(FRAME_MSG_GAMEPAD_MAPPING, nullptr, nullptr);
}

void IFrame::FrameGamepadInit(Frame* frame) {
    if (!(frame->style & FRAME_STYLE_MODAL)) return;
    s_pad.modalStack.push_back({frame->msg.m_id, s_pad.focus});
    if (s_pad.focus) FrGamepadSetFocus(0);
}

void IFrame::FrameGamepadTeardown(Frame* frame) {
    uint32_t id = frame->msg.m_id;
    if (frame->style & FRAME_STYLE_MODAL) {
        ASSERT_TEXT(!s_pad.modalStack.empty(), "s_modalStack.Count()");
        size_t index = s_pad.modalStack.size();
        while (index-- > 0)
            if (s_pad.modalStack[index].frameId == id) break;
        ASSERT_TEXT(index != (size_t)-1, "index != (unsigned)-1");
        uint32_t saved = s_pad.modalStack[index].savedFocus;
        s_pad.modalStack.erase(s_pad.modalStack.begin() + (long)index);
        if (saved == id || !FrameFromIdOrNull(saved)) saved = 0;
        if (saved != s_pad.focus) FrGamepadSetFocus(saved);
    } else if (s_pad.focus == id) {
        FrGamepadSetFocus(0);
    }
    for (auto& entry : s_pad.modalStack)
        if (entry.savedFocus == id) entry.savedFocus = 0;
    if (s_pad.snapTarget == id) s_pad.snapTarget = 0;
    if (frame->gamepad.m_enabled) {
        frame->gamepad.m_enabled = false;
        FrGamepadRemoveUser(id);
        // The mode is re-evaluated at the next gamepad input or tick, not inside a teardown.
    }
    if (id == s_pad.cursorFrame) s_pad.cursorFrame = s_pad.overlayFrame = 0;
    if (id == s_pad.overlayFrame) s_pad.overlayFrame = 0;
    frame->gamepad = CGamepad();
}
