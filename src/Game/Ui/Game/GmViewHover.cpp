#include <cstdint>

#include "Engine/Frame/FrameCursor.h"
#include "Engine/Frame/FrameMouse.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmViewInternal.h"

// The agent under the pointer. Picking casts a ray through the world's agents, so it runs on
// every fourth prepared frame only; between picks the last one stands.

namespace {

constexpr uint32_t HOVER_EVERY = 4;
// What the pointer may hover: players and observers as their clicks pick; a drag over the
// world looks only for what takes it.
constexpr uint32_t PICK_PLAYER = 0x060026DB, PICK_OBSERVER = 0x040026DB;
constexpr uint32_t PICK_DRAG_PLAYER = 0x02000200, PICK_DRAG_OBSERVER = 0x200;
// Mouse buttons 0 to 2: while one is held the pointer does not move the automatic target.
constexpr uint32_t BUTTONS_THAT_HOLD = 0x7;
constexpr uint32_t AV_TYPE_CHAR = 219;
constexpr uint32_t ALLEGIANCE_FOE = 3;
// The world's cursors: over a foe, over any other agent (0: the default arrow).
constexpr uint32_t CURSOR_FOE = 9077, CURSOR_AGENT = 9075, CURSOR_DEFAULT = 0;

uint32_t s_hoverCounter;
uint32_t s_cursorKind;  // the cursor art last chosen

uint32_t CursorFor(uint32_t agent) {
    if (!agent) return CURSOR_DEFAULT;
    return AvGetType(agent) == AV_TYPE_CHAR && AvCharGetAllegiance(agent) == ALLEGIANCE_FOE ? CURSOR_FOE
                                                                                             : CURSOR_AGENT;
}

void SetCursor(uint32_t view, uint32_t kind) {
    if (kind == s_cursorKind) return;
    s_cursorKind = kind;
    if (kind == CURSOR_DEFAULT) FrameClearCursor(view);
    else FrameSetCursorArt(view, UiArtPath(kind).path);
}

}  // namespace

namespace IGmView {

void HoverReset() {
    s_hoverCounter = 0;
    s_cursorKind = CURSOR_DEFAULT;
}

void HoverFrame(uint32_t view) {
    if (GmCamGetSwitch(GM_CAM_SWITCH_CINEMATIC)) {
        SetCursor(view, CURSOR_DEFAULT);
        return;
    }
    if (s_hoverCounter++ % HOVER_EVERY) return;
    State& s = Get();
    uint32_t agent = 0;
    if (FrameHasMouseFocus(view)) {
        if (s.flags & GM_VIEW_FLAG_POINTER_OVER) {
            const bool observer = s.situation.observer;
            const uint32_t mask = (s.flags & GM_VIEW_FLAG_DRAG_OVER) ? (observer ? PICK_DRAG_OBSERVER : PICK_DRAG_PLAYER)
                                                                     : (observer ? PICK_OBSERVER : PICK_PLAYER);
            agent = AvPick(mask, s.cursorPos.x, s.cursorPos.y);
        }
        AvSelectSetHighlight(agent);
    } else {
        AvSelectSetHighlight(0);
    }
    // A pointer moving freely (no hover held by another window, no button down) aims.
    if ((s.flags & (GM_VIEW_FLAG_HOVER_PENDING | GM_VIEW_FLAG_HOVER_LOCKED)) == GM_VIEW_FLAG_HOVER_PENDING &&
        !(ButtonsHeld() & BUTTONS_THAT_HOLD))
        AvSelectSetAuto(agent);
    SetCursor(view, CursorFor(agent));
}

}  // namespace IGmView
