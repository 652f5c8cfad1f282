#include <cmath>
#include <cstdint>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/Controls/GmCtlVirtualJoystick.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCameraSwipeZone.h"
#include "Game/Ui/Game/GmProximityInteraction.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmWalk.h"

// The game view's pointer, stick and frame-time input: mouse buttons, moves, mouse-look and
// the wheel over the world, the gamepad's sticks, the mobile HUD's swipe zone and on-screen
// stick, and the UI notifications that start, stop or hold walking.

namespace {

enum : uint32_t {
    UI_MSG_PLAYER_ID_SET = 0x10000021,
    UI_MSG_TARGET_LOST = 0x1000004f,
    UI_MSG_CINEMATIC_START = 0x10000076,
    UI_MSG_GAME_REBUILD = 0x10000086,
    UI_MSG_PLAYER_REVIVED = 0x1000008e,
    UI_MSG_GAME_SELECT = 0x100000b3,
};

constexpr uint32_t GM_VIEW_INPUT_CODES[] = {UI_MSG_PLAYER_ID_SET,    UI_MSG_TARGET_LOST,    UI_MSG_CINEMATIC_START,
                                            UI_MSG_GAME_REBUILD,     UI_MSG_PLAYER_REVIVED, UI_MSG_PREF_FLAG_CHANGED,
                                            FRAME_MSG_GAMEPAD_CURSOR};

constexpr uint32_t PREF_FLAG_DOUBLE_TAP = 66;
// The view takes presses of all three buttons, drops and the wheel.
constexpr uint32_t GM_VIEW_MOUSE_FLAGS = 47;
constexpr uint32_t GM_VIEW_GAME_REBUILD_STATE = 3;
// Axis roles of the gamepad's sticks.
constexpr uint32_t GM_VIEW_STICK_WALK = 1;
constexpr uint32_t GM_VIEW_STICK_CAMERA = 2;
constexpr float GM_VIEW_WHEEL_NOTCH = 120.0f;
// Mouse-look buttons of the camera: the swipe turns as a held right button.
constexpr uint32_t GM_VIEW_SWIPE_LOOK_BUTTONS = 4;

// World clicks: what a click may pick, and the mission where a click never walks.
constexpr uint32_t GM_VIEW_PICK_PLAYER = 0x060026DB;
constexpr uint32_t GM_VIEW_PICK_OBSERVER = 0x040026DB;
constexpr uint32_t GM_VIEW_MISSION_NO_CLICK_MOVE = 467;
constexpr uint32_t GM_VIEW_FLAG_ACTIONS_SUPPRESSED = 0x10000;
constexpr uint32_t GM_VIEW_SELECT_DBL_CLICK = 0x1;
constexpr uint32_t GM_VIEW_SELECT_DUE_TO_CLICK = 0x2;
// A developer's click with all three modifiers (Alt, Ctrl, Shift) picks the camera's agent.
constexpr uint32_t GM_VIEW_DEV_FOCUS_MODIFIERS = 0x7;
// Click flags of a world click, the pointer record's source word: a double click, and the
// ignore bit, which the frame system sets on a press of the gamepad's cursor. A gamepad
// player reaches agents through the proximity list, so its cursor only dismisses the dialogs.
constexpr uint32_t GM_VIEW_CLICK_DOUBLE = FRAME_POINTER_DOUBLE_CLICK;
constexpr uint32_t GM_VIEW_CLICK_IGNORE = FRAME_POINTER_GAMEPAD;

constexpr uint32_t GM_VIEW_CHILD_SWIPE_ZONE = 12;
constexpr uint32_t GM_VIEW_CHILD_JOYSTICK = 84;
constexpr uint32_t GM_VIEW_CHILD_PROXIMITY = 102;

constexpr uint32_t BUTTON_BIT_LEFT = 1u << FRAME_BUTTON_LEFT;
constexpr uint32_t BUTTON_BIT_MIDDLE = 1u << FRAME_BUTTON_MIDDLE;
constexpr uint32_t BUTTON_BIT_RIGHT = 1u << FRAME_BUTTON_RIGHT;

// The touch that started on the swipe zone (-1 none), and the buttons held over the world.
int32_t s_touchId = -1;
uint32_t s_buttons;

bool Player() { return !IGmView::Get().situation.observer; }
bool Cinematic() { return GmCamGetSwitch(GM_CAM_SWITCH_CINEMATIC) != 0; }
bool WorldMapFull() { return (IGmView::Get().flags & GM_VIEW_FLAG_WORLD_MAP_FULL) != 0; }

void EnablePlayer() {
    if (Player()) GmWalkEnable(MissionCliGetPlayerId());
}

// A left click on the world: the interaction dialogs close and the keyboard focus leaves the
// windows; a developer's click with Alt, Ctrl and Shift puts the camera on the agent under the
// pointer; a click marked to be ignored ends there; otherwise an agent under the pointer is
// selected and, on the ground, a player who walks by clicking walks there.
void WorldClick(uint32_t view, const MathVec2& at, uint32_t clickFlags, uint32_t modifiers) {
    if (!std::isfinite(at.x) || !std::isfinite(at.y)) return;
    GmViewCloseInteractionDialogs(view);
    FrameSetKeyFocus(0);
    const uint32_t mask = Player() ? GM_VIEW_PICK_PLAYER : GM_VIEW_PICK_OBSERVER;
    if (MissionCliIsDeveloper() && (modifiers & GM_VIEW_DEV_FOCUS_MODIFIERS) == GM_VIEW_DEV_FOCUS_MODIFIERS) {
        if (const uint32_t agent = AvPick(mask, at.x, at.y)) GmCamSetAgent(agent);
        return;
    }
    if (clickFlags & GM_VIEW_CLICK_IGNORE) return;
    const uint32_t agent = AvPick(mask, at.x, at.y);
    if (agent) {
        const bool doubleClick = (clickFlags & GM_VIEW_CLICK_DOUBLE) != 0;
        uint32_t select[2] = {GM_VIEW_SELECT_DUE_TO_CLICK | (doubleClick ? GM_VIEW_SELECT_DBL_CLICK : 0u), agent};
        FrameBroadcastMsg(UI_MSG_GAME_SELECT, select, nullptr);
        return;
    }
    const uint32_t flags = IGmView::Get().flags;
    if (!Player() || (flags & (GM_VIEW_FLAG_ACTIONS_SUPPRESSED | GM_VIEW_FLAG_NO_CLICK_TO_MOVE)) ||
        MissionCliGetMissionId() == GM_VIEW_MISSION_NO_CLICK_MOVE)
        return;
    GmCamNoteClick();
    GmWalkGroundClick(at);
}

void MouseDown(uint32_t view, const FrameMouseMsg* m) {
    if (!m) return;
    s_buttons = m->buttonState;
    if (WorldMapFull() || Cinematic()) return;
    const uint32_t held = m->buttonState;
    if (m->button == FRAME_BUTTON_LEFT) {
        if (held != BUTTON_BIT_LEFT) {
            if (Player()) {
                GmViewCloseInteractionDialogs(view);
                GmWalkCancelGroundMove();
            }
        } else {
            WorldClick(view, {m->x, m->y}, m->source, m->modifiers);
        }
    }
    if ((m->button == FRAME_BUTTON_RIGHT && !(held & BUTTON_BIT_MIDDLE)) ||
        (m->button == FRAME_BUTTON_MIDDLE && !(held & BUTTON_BIT_RIGHT))) {
        GmCamSetSwitch(GM_CAM_SWITCH_DRAG, true);
        // The pointer is captured while the button turns the camera: its motion arrives as
        // mouse-look.
        FrameBeginMouseLook(m->button);
    }
    if (Player()) GmWalkMouseButtons(held, true);
}

void MouseUp(const FrameMouseMsg* m) {
    if (!m) return;
    s_buttons = m->buttonState;
    if (m->button == FRAME_BUTTON_RIGHT || m->button == FRAME_BUTTON_MIDDLE) GmCamSetSwitch(GM_CAM_SWITCH_DRAG, false);
    if (!Player()) return;
    if (m->button == FRAME_BUTTON_LEFT) GmWalkMouseUp();
    GmWalkMouseButtons(m->buttonState, false);
}

void MouseMove(const FrameMouseMsg* m) {
    if (!m) return;
    MathVec2& cursor = IGmView::Get().cursorPos;
    cursor = {m->x, m->y};
    s_buttons = m->buttonState;
    uint32_t& flags = IGmView::Get().flags;
    flags |= GM_VIEW_FLAG_HOVER_PENDING;
    // A plain move ends a drag over the world; hover picks follow the pointer onto the world.
    flags &= ~(GM_VIEW_FLAG_POINTER_OVER | GM_VIEW_FLAG_DRAG_OVER);
    if (m->over) flags |= GM_VIEW_FLAG_POINTER_OVER;
    if (Player()) GmWalkMouseMove(cursor);
}

void Wheel(const FrameMouseMsg* m) {
    if (!m || WorldMapFull() || Cinematic()) return;
    if (std::fabs(m->delta) >= GM_VIEW_WHEEL_NOTCH) GmCamZoom(m->delta / GM_VIEW_WHEEL_NOTCH);
}

void Stick(const FrameGamepadAxisMsg* a) {
    if (!a || Cinematic()) return;
    if (a->role == GM_VIEW_STICK_CAMERA) GmCamSetStickRate(a->x, a->y);
    else if (a->role == GM_VIEW_STICK_WALK && Player()) GmWalkSetStick({a->x, a->y});
}

void SwipeNotify(uint32_t view, const FrameNotifyMsg* n) {
    const GmCameraSwipeNote* note = (const GmCameraSwipeNote*)n->p1;
    if (!note) return;
    switch (n->notifyId) {
        case GM_CAMERA_SWIPE_NOTIFY_DOWN:
            if (s_touchId < 0) s_touchId = (int32_t)note->touch;
            break;
        case GM_CAMERA_SWIPE_NOTIFY_TAP: {
            if ((int32_t)note->touch != s_touchId) break;
            MathVec2 inView, ndc;
            const MathVec2 at = {note->x, note->y};
            FrameMapPoint(&inView, n->frameId, &at, view);
            FrameClientToNdc(&ndc, view, &inView);
            WorldClick(view, ndc, 0, 0);
            if (Player()) {
                GmWalkMouseUp();
                GmWalkMouseButtons(0, false);
            }
            s_touchId = -1;
            break;
        }
        case GM_CAMERA_SWIPE_NOTIFY_DRAG_BEGIN: GmCamSetSwitch(GM_CAM_SWITCH_DRAG, true); break;
        case GM_CAMERA_SWIPE_NOTIFY_DRAG:
            if ((int32_t)note->touch == s_touchId) GmCamLook(GM_VIEW_SWIPE_LOOK_BUTTONS, {note->x, note->y});
            break;
        case GM_CAMERA_SWIPE_NOTIFY_DRAG_END: s_touchId = -1; break;
        default: break;
    }
}

void JoystickNotify(uint32_t view, const FrameNotifyMsg* n) {
    if (n->notifyId == GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_VALUE && n->p1) {
        // Walking by the stick is another interaction: the NPC's dialogs close.
        GmViewCloseInteractionDialogs(view);
        const GmCtlVirtualJoystickValue* v = (const GmCtlVirtualJoystickValue*)n->p1;
        GmWalkSetStick({v->vx, v->vy});
    } else if (n->notifyId == GM_CTL_VIRTUAL_JOYSTICK_NOTIFY_STICK && (!n->p1 || !*(const uint32_t*)n->p1)) {
        GmWalkSetStick({0.0f, 0.0f});
    }
}

bool ChildNotify(uint32_t view, const FrameNotifyMsg* n) {
    if (!n) return false;
    if (n->childCode == GM_VIEW_CHILD_SWIPE_ZONE) SwipeNotify(view, n);
    else if (n->childCode == GM_VIEW_CHILD_JOYSTICK) JoystickNotify(view, n);
    else return false;
    return true;
}

// The notifications walking hears of; the view's other handlers see them too.
void UiNotify(uint32_t msgId, void* p1) {
    switch (msgId) {
        case UI_MSG_PLAYER_ID_SET:
            // The character client names the player it hands control to by reference.
            if (p1) GmWalkEnable(*(const uint32_t*)p1);
            break;
        case UI_MSG_TARGET_LOST: GmWalkSuppress(); break;
        case UI_MSG_PLAYER_REVIVED: GmWalkStopAutoRun(); break;
        case UI_MSG_CINEMATIC_START:
            GmWalkStopAutoRun();
            GmWalkSetStick({0.0f, 0.0f});
            break;
        case UI_MSG_GAME_REBUILD:
            if (p1 && *(const uint32_t*)p1 == GM_VIEW_GAME_REBUILD_STATE) {
                GmWalkReset();
                GmWalkSetDoubleTap(PrGetFlag(PREF_FLAG_DOUBLE_TAP) != 0);
                EnablePlayer();
            }
            break;
        case UI_MSG_PREF_FLAG_CHANGED: {
            const PrNotify* note = (const PrNotify*)p1;
            if (note && note->pref == PREF_FLAG_DOUBLE_TAP) GmWalkSetDoubleTap(note->value != 0);
            break;
        }
        default: break;
    }
}

}  // namespace

namespace IGmView {

void InputBuild(uint32_t view) {
    FrameSetMouseFlags(view, GM_VIEW_MOUSE_FLAGS, 0);
    FrameSetGamepadFlags(view, FRAME_GAMEPAD_AXES, 0);
    // With the gamepad the world is where navigation starts.
    if (Get().situation.gamepad) FrameGamepadBringToFront(view);
    for (uint32_t code : GM_VIEW_INPUT_CODES) FrameSubscribeMsg(view, code);
    s_touchId = -1;
    s_buttons = 0;
    HoverReset();
    InteractBuild();
    // Cleared first: walking starts for the player with the view, not before it.
    GmWalkReset();
    GmWalkSetDoubleTap(PrGetFlag(PREF_FLAG_DOUBLE_TAP) != 0);
    EnablePlayer();
}

void InputDestroy() {
    GmProximityFlush();
    GmWalkReset();
    s_touchId = -1;
}

void InputTick(float elapsed) {
    if (Player()) GmWalkUpdate(elapsed);
    // The proximity queue follows the player only while its list shows; a new list starts
    // from an empty queue.
    if (FrameGetChild(Get().view, GM_VIEW_CHILD_PROXIMITY)) GmProximityTick(elapsed);
    else GmProximityFlush();
}

bool Input(uint32_t view, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case FRAME_MSG_MOUSE_DOWN: MouseDown(view, (const FrameMouseMsg*)p1); return true;
        case FRAME_MSG_MOUSE_UP: MouseUp((const FrameMouseMsg*)p1); return true;
        case FRAME_MSG_MOUSE_MOVE: MouseMove((const FrameMouseMsg*)p1); return true;
        case FRAME_MSG_MOUSE_LOOK:
            if (p1)
                GmCamLook(((const FrameMouseMsg*)p1)->buttonState,
                          {((const FrameMouseMsg*)p1)->x, ((const FrameMouseMsg*)p1)->y});
            return true;
        case FRAME_MSG_MOUSE_WHEEL: Wheel((const FrameMouseMsg*)p1); return true;
        case FRAME_MSG_GAMEPAD_AXIS: Stick((const FrameGamepadAxisMsg*)p1); return true;
        case FRAME_MSG_GAMEPAD_CURSOR:
            if (p1 && !Cinematic() && Player()) {
                GmCamSetStickRate(0.0f, 0.0f);
                GmWalkSetStick({0.0f, 0.0f});
            }
            return true;
        case FRAME_MSG_NOTIFY: return ChildNotify(view, (const FrameNotifyMsg*)p1);
        default: UiNotify(msgId, p1); return false;
    }
}

const MathVec2& CursorPosition() { return Get().cursorPos; }

void NotePointer(const MathVec2& at) {
    MathVec2& cursor = Get().cursorPos;
    if (at.x == cursor.x && at.y == cursor.y) return;
    cursor = at;
    Get().flags |= GM_VIEW_FLAG_HOVER_PENDING;
}

uint32_t ButtonsHeld() { return s_buttons; }

}  // namespace IGmView
