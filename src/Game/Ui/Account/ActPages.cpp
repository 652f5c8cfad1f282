/*
 * Applies a table of child rows to a page according to its state: which children exist, are shown,
 * take the focus and are enabled. A row's index is its child code, so children are found through
 * the page and no list of them is kept. Closing a page starts its fade and notifies the parent.
 */
#include "Game/Ui/Account/ActPages.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"

namespace {

constexpr float CLOSE_SECONDS = 0.25f;
constexpr uint32_t CLOSE_FADE_FLAGS = FRAME_FADE_DESTROY;
constexpr uint32_t NOTIFY_CLOSED = 7;

bool HasNext(const UiInterfaceState& state) { return state.GetNextState() != UI_INTERFACE_STATE_NONE; }

// Whether the key focus lies in the frame or below it.
bool FocusInside(uint32_t frame) {
    for (uint32_t f = FrameGetKeyFocus(); f; f = FrameGetParent(f))
        if (f == frame) return true;
    return false;
}

}  // namespace

void ActPageApplyRows(uint32_t page, const ActPageRow* rows, uint32_t rowCount, const UiInterfaceState& state) {
    const uint32_t current = state.GetState();
    ASSERT_TEXT(state.ValidateState(current), "m_state.ValidateState(state)");
    const bool hasNext = HasNext(state), hasParent = state.GetParentState() != UI_INTERFACE_STATE_NONE;
    for (uint32_t code = 0; code < rowCount; ++code) {
        const ActPageRow& row = rows[code];
        if (!row.name) continue;
        uint32_t child = FrameGetChild(page, code);
        // Shifting a 32-bit mask by 32 or more is undefined, hence the bound; a state past 31
        // shows no row at all. With states 0x6, state 2 gives 6 >> 2 & 1 = 1 and state 3 gives 0.
        const bool shown = current < 32 && (row.states >> current & 1) && (!(row.flags & ACT_ROW_WITH_PARENT) || hasParent);
        if (!shown) {
            if (child) FrameShow(child, false);
            continue;
        }
        if (!child) {
            child = FrameCreate(page, row.style, code, row.proc, row.textId ? (void*)TextCode(row.textId) : nullptr,
                                row.name);
            FrameSetDepthLayer(child, row.depth);
        }
        FrameShow(child, true);
        // This overrides an earlier ActPageEnableRows call; rows without the flag keep the enabled
        // state they had.
        if (row.flags & ACT_ROW_ENABLE_WITH_NEXT) FrameEnable(child, hasNext);
        if ((row.flags & ACT_ROW_FOCUS) && !FocusInside(child)) FrameSetKeyFocus(child);
    }
}

void ActPageEnableRows(uint32_t page, const ActPageRow* rows, uint32_t rowCount, const UiInterfaceState& state,
                       bool enable) {
    const bool hasNext = HasNext(state);
    for (uint32_t code = 0; code < rowCount; ++code) {
        if (!rows[code].name) continue;
        const uint32_t child = FrameGetChild(page, code);
        // A row never shown has no child yet; ActPageApplyRows makes it later without regard to
        // this call.
        if (!child) continue;
        FrameEnable(child, enable && (!(rows[code].flags & ACT_ROW_ENABLE_WITH_NEXT) || hasNext));
    }
}

void ActPageClose(uint32_t page) {
    FrameFadeOpacity(page, 1.0f, 0.0f, CLOSE_SECONDS, CLOSE_FADE_FLAGS);
    // Sent as the fade starts, not when it ends.
    FrameNotifyParent(page, NOTIFY_CLOSED, nullptr, nullptr);
}
