// The pre-game screen (the game root's child 5): one frame that owns the current chapter's
// 3-D scene, a preview figure per character slot of the account and the damped camera that
// looks at them. Its children are the login screen, the character select, the play-style
// choice and the download indicator; it keeps the slots the select window reports and passes
// play, create and log-out up to the game root. At most one at a time; interactive thread
// only. UiPregameProc itself is declared with the other top-level screens (UiScreens.h).
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Game/Ui/UiScreens.h"

// --- The camera ---------------------------------------------------------------------------------
// Plain values, so the modes, drags, zoom and framing can be worked without a scene.

struct UiPregameCamera {
    uint32_t mode;  // PREGAME_CAMERA_*
    MathSmoothState pitch;
    MathSmoothState distance;
    MathSmoothState fov;
    MathSmoothState yaw;  // kept in -pi..pi
    MathSmoothState2d offset;  // {horizontal along the yaw, height above the character spot}
};

// Every value at its opening state: mode 0, pitch 0, distance 100, 75 degrees, yaw 0,
// offset (-50, 75); smooth time 1 s throughout.
void UiPregameCameraInit(UiPregameCamera* cam);
// The targets of the mode's table row (fromOverview: the mode the camera leaves is 0, which
// the character mode's pitch, distance and yaw depend on). A mode past the table is fatal
// ("mode").
void UiPregameCameraSetTargets(UiPregameCamera* cam, uint32_t mode, bool fromOverview);
// Every value jumps to its target.
void UiPregameCameraSnap(UiPregameCamera* cam);
// A drag of the look-around by (dx, dy) pointer units with the left button held: yaw and
// pitch as the mode allows. With only the right button held a vertical drag zooms.
void UiPregameCameraDrag(UiPregameCamera* cam, float dx, float dy, bool left, bool right);
// The wheel by delta (120 a notch); nothing in mode 0.
void UiPregameCameraWheel(UiPregameCamera* cam, float delta);
// One frame: the overview's slow turn, then every damped value stepped.
void UiPregameCameraStep(UiPregameCamera* cam, float seconds);
// Eye and look-at point around the character spot from the targets or the current values.
void UiPregameCameraPlace(const UiPregameCamera* cam, const MathVec3& spot, bool useTargets, MathVec3* eye,
                          MathVec3* target);
// The framing height above the spot for a model of bounding height `height` and reference
// heights `refs` (both 0: framed as 70 units) when `visible` units of height fill the view.
// Writes back the heights the framing used.
float UiPregameCameraFrameHeight(uint32_t mode, float visible, float* height, float refs[2]);

// The camera modes and what each lets the player move.
enum : uint32_t {
    PREGAME_CAMERA_OVERVIEW = 0,
    PREGAME_CAMERA_WIDE = 1,
    PREGAME_CAMERA_CLOSE = 2,
    PREGAME_CAMERA_CHARACTER = 3,
    PREGAME_CAMERA_MODES = 4
};
constexpr uint32_t PREGAME_CAMERA_PITCH_DRAG = 0x1;
constexpr uint32_t PREGAME_CAMERA_YAW_DRAG = 0x2;
constexpr uint32_t PREGAME_CAMERA_ZOOM = 0x4;
uint32_t UiPregameCameraControl(uint32_t mode);

constexpr float PREGAME_PITCH_MIN = -0.24504423f;
constexpr float PREGAME_PITCH_MAX = 0.9424779f;
constexpr float PREGAME_DISTANCE_MIN = 85.0f;
constexpr float PREGAME_DISTANCE_MAX = 250.0f;
constexpr float PREGAME_FRAMED_HEIGHT = 70.0f;  // a model that reports no size

// --- Children and messages -----------------------------------------------------------------------

enum : uint32_t {
    PREGAME_CHILD_LOGIN = 0,
    PREGAME_CHILD_SELECT = 1,
    PREGAME_CHILD_PLAY_STYLE = 2,
    PREGAME_CHILD_STATUS = 3,
};

// Frame messages to the pre-game frame (from the game root, the login screen and character
// creation).
enum : uint32_t {
    PREGAME_MSG_CREATE_END = UI_PREGAME_MSG_CREATE_WAITS,  // 85
    PREGAME_MSG_CREATE_BEGIN = UI_PREGAME_MSG_CREATE_STARTS,
    PREGAME_MSG_GET_CREATE_HEIGHT = 87,  // p2 -> float
    PREGAME_MSG_GET_SCREEN_SPAN = 88,    // p2 -> 2 floats
    PREGAME_MSG_SET_CREATE_APPEARANCE = 89,
    PREGAME_MSG_SET_CREATE_ITEM = 90,  // p1 -> {item id, equipment slot}
    PREGAME_MSG_SHOW_CREATE_MODEL = 91,
    PREGAME_MSG_GET_CREATE_SLOT = 92,  // p2 -> u32
    PREGAME_MSG_GET_STATE = UI_PREGAME_MSG_GET_STATE,
    PREGAME_MSG_TO_LOGIN = UI_PREGAME_MSG_AUTO_LOGIN,  // p1 -> UiPregameLogin
    PREGAME_MSG_LOGIN_DONE = UI_PREGAME_MSG_LOGIN_DONE,
    PREGAME_MSG_SET_CAMERA = 96,  // p1 = mode as a pointer-sized value
    PREGAME_MSG_SELECT_88 = UI_PREGAME_MSG_SELECT_88,
    PREGAME_MSG_SHOW = UI_PREGAME_MSG_SHOW,  // p1 = show as a pointer-sized value
};

// Notifications of the character select (child 1) that the pre-game acts on.
enum : uint32_t {
    PREGAME_SELECT_NOTIFY_STATUS = 7,
    PREGAME_SELECT_NOTIFY_ADD = 8,      // p1 -> UiPregameSlotAdd
    PREGAME_SELECT_NOTIFY_CREATE = 9,   // p1 = slot index
    PREGAME_SELECT_NOTIFY_CLEAR = 10,
    PREGAME_SELECT_NOTIFY_DELETED = 11,  // p1 -> name
    PREGAME_SELECT_NOTIFY_LOG_OUT = 12,
    PREGAME_SELECT_NOTIFY_STORE = 13,
    PREGAME_SELECT_NOTIFY_RENAMED = 14,  // p1 -> UiPregameRename
    PREGAME_SELECT_NOTIFY_PLAY = 15,     // p1 -> the character's entry
    PREGAME_SELECT_NOTIFY_FOCUS = 16,    // p1 = slot index or -1
    PREGAME_SELECT_NOTIFY_OTHER = 17,
};
// Notifications of the play-style choice (child 2).
constexpr uint32_t PREGAME_STYLE_NOTIFY_BACK = 7;
constexpr uint32_t PREGAME_STYLE_NOTIFY_CHOSEN = 8;  // p1 = card: 0 PvE, 1 PvP
// Notifications of the pre-game to the game root.
enum : uint32_t {
    PREGAME_NOTIFY_ACCOUNT_NEW = UI_PREGAME_NOTIFY_ACCOUNT_NEW,
    PREGAME_NOTIFY_SELECT_STATUS = UI_PREGAME_NOTIFY_ACCOUNT_EDIT,
    PREGAME_NOTIFY_ACCOUNT_EDIT = UI_PREGAME_NOTIFY_ACCOUNT_EDIT_OFFERED,
    PREGAME_NOTIFY_STORE = UI_PREGAME_NOTIFY_STORE,
    PREGAME_NOTIFY_CHARACTERS = UI_PREGAME_NOTIFY_CHARACTERS,  // p1 -> the NetLoginRecord
    PREGAME_NOTIFY_PLAY = UI_PREGAME_NOTIFY_PLAY,
    PREGAME_NOTIFY_OTHER = UI_PREGAME_NOTIFY_LOGIN_NAME,
    PREGAME_NOTIFY_CREATE = UI_PREGAME_NOTIFY_CREATE,
};

struct NetCharacterEntry;
class UiChModel;
// A slot the select window reports: either may be null (an empty slot).
struct UiPregameSlotAdd {
    const NetCharacterEntry* character;
    UiChModel* model;
};
struct UiPregameRename {
    char16_t oldName[20];  // not necessarily terminated
    const char16_t* newName;
};

// The slots as the screen keeps them, for the select screen's cards and tests: the count,
// and a slot's name (empty for an empty slot), figure (null) and summary. A slot past the
// count answers null.
uint32_t UiPregameGetSlotCount();
const char16_t* UiPregameGetSlotName(uint32_t slot);
UiChModel* UiPregameGetSlotModel(uint32_t slot);
struct UiChSummary;
const UiChSummary* UiPregameGetSlotSummary(uint32_t slot);
uint32_t UiPregameGetFocusSlot();  // -1: none
const UiPregameCamera* UiPregameGetCamera();  // null without a pre-game frame
uint32_t UiPregameGetSceneChapter();           // 0..3; 4 before the first scene
uint32_t UiPregameGetFrame();                  // the pre-game frame, or 0
