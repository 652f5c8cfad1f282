#include <cstdint>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Math.h"
#include "Engine/Agent/AgDebug.h"
#include "Engine/Event/EventInput.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/ModelDebug.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Comm/CommCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/Game/GmWalk.h"

// The developer keys of the view: debug switches of the map, the models, the graphics device
// and the agent views, teleports and game-master chat commands. They are registered only for a
// player with the game-master privilege, and a press acts only while the privilege holds and
// with exactly Ctrl and Shift down. What a game-master key asks of the server (a teleport, a
// "/." command) the server checks again: the client's check only keeps the keys quiet.

namespace {

// Key codes of the keyboard layout (the frame system's).
enum : uint32_t {
    DEV_KEY_PAGE_DOWN = 26,
    DEV_KEY_PAGE_UP = 27,
    DEV_KEY_F2 = 33,
    DEV_KEY_F3 = 34,
    DEV_KEY_F4 = 35,
    DEV_KEY_F5 = 36,
    DEV_KEY_F6 = 37,
    DEV_KEY_F7 = 38,
    DEV_KEY_F8 = 39,
    DEV_KEY_F9 = 40,
    DEV_KEY_F10 = 41,
    DEV_KEY_F11 = 42,
    DEV_KEY_A = 65,
    DEV_KEY_D = 68,
    DEV_KEY_E = 69,
    DEV_KEY_F = 70,
    DEV_KEY_K = 75,
    DEV_KEY_L = 76,
    DEV_KEY_O = 79,
    DEV_KEY_P = 80,
    DEV_KEY_R = 82,
    DEV_KEY_S = 83,
    DEV_KEY_T = 84,
    DEV_KEY_V = 86,
    DEV_KEY_Z = 90,
};
constexpr uint32_t DEV_KEYS[] = {DEV_KEY_A, DEV_KEY_D, DEV_KEY_E, DEV_KEY_F, DEV_KEY_K, DEV_KEY_L, DEV_KEY_O,
                                 DEV_KEY_P, DEV_KEY_R, DEV_KEY_S, DEV_KEY_T, DEV_KEY_V, DEV_KEY_Z, DEV_KEY_F2,
                                 DEV_KEY_F3, DEV_KEY_F4, DEV_KEY_F5, DEV_KEY_F6, DEV_KEY_F7, DEV_KEY_F8, DEV_KEY_F9,
                                 DEV_KEY_F10, DEV_KEY_F11, DEV_KEY_PAGE_DOWN, DEV_KEY_PAGE_UP};

// Ctrl and Shift exactly: registered with both, and the press must carry both and no Alt.
constexpr uint32_t DEV_KEY_FLAGS = FRAME_KEY_PRIORITY | FRAME_KEY_CTRL | FRAME_KEY_SHIFT;
constexpr uint32_t DEV_KEY_HELD_FLAGS = FRAME_KEY_PRIORITY | FRAME_KEY_ANY_MODIFIERS;
constexpr uint32_t DEV_KEY_MODIFIERS = EVENT_MOD_CTRL | EVENT_MOD_SHIFT;

constexpr uint32_t DEV_PATH_DEBUG_COLOUR = 0x60FF0000;  // ARGB
constexpr uint32_t DEV_LOCATION_KIND = 1;              // the map's locations a teleport steps through
constexpr uint32_t PREF_FLAG_CONCISE_DESCRIPTIONS = 50;
// The skill-use log's codes (cancelled, executed, used, interrupted, warming up).
constexpr uint32_t UI_MSG_SKILL_LOG_FIRST = 0x10000023;
constexpr uint32_t UI_MSG_SKILL_LOG_LAST = 0x10000027;
constexpr uint32_t DEV_CHAT_CHARS = 50;
constexpr uint32_t DEV_POST_PRESETS = 9;  // presets 0 to 8

uint32_t s_location;       // the location list's index, wrapping at both ends
bool s_fullDetail;         // F3
uint32_t s_visDebugOther;  // V: the map's visibility debug value to go back to
uint32_t s_postPreset;     // F7: the next preset, DEV_POST_PRESETS for the fade

void SendChatCommand(const char16_t* command) {
    char16_t line[DEV_CHAT_CHARS + 1];
    uint32_t n = 0;
    for (; command[n] && n < DEV_CHAT_CHARS; ++n) line[n] = command[n];
    line[n] = 0;
    CommCliSendText(line, 0);
}

// Page Down and Page Up: the map's previous or next location, and the player goes there.
void StepLocation(bool next) {
    if (!MapIsCreated()) return;
    const uint32_t count = MapGetMissionStartCount(DEV_LOCATION_KIND);
    if (!count) return;
    if (s_location >= count) s_location = 0;
    else if (next) s_location = (s_location + 1) % count;
    else s_location = (s_location + count - 1) % count;
    GmWalkTeleportToLocation(s_location);
}

void ToggleSkillLog(uint32_t view) {
    IGmView::State& s = IGmView::Get();
    s.flags ^= GM_VIEW_FLAG_SKILL_LOG;
    for (uint32_t code = UI_MSG_SKILL_LOG_FIRST; code <= UI_MSG_SKILL_LOG_LAST; ++code) {
        if (s.flags & GM_VIEW_FLAG_SKILL_LOG) FrameSubscribeMsg(view, code);
        else FrameUnsubscribeMsg(view, code);
    }
}

// D held: the concise skill descriptions flip until it is let go; the key is taken with any
// modifiers meanwhile so its release comes whatever the player lets go first.
void EngageQuickToggle(uint32_t view) {
    IGmView::State& s = IGmView::Get();
    if (s.flags & GM_VIEW_FLAG_QUICK_TOGGLE) return;
    LogMsgA(LOG_DEBUG, "Engaging quick-toggle of concise skill descriptions.");
    PrSetFlag(PREF_FLAG_CONCISE_DESCRIPTIONS, !PrGetFlag(PREF_FLAG_CONCISE_DESCRIPTIONS));
    s.flags |= GM_VIEW_FLAG_QUICK_TOGGLE;
    FrameUnregisterKey(view, DEV_KEY_D, DEV_KEY_FLAGS);
    FrameRegisterKey(view, DEV_KEY_D, DEV_KEY_HELD_FLAGS);
}

void ToggleFreeCamera(uint32_t view) {
    GmCamSetSwitch(GM_CAM_SWITCH_FREE, !GmCamGetSwitch(GM_CAM_SWITCH_FREE));
    FrameUnregisterKeys(view);
    GmViewRegisterKeys(view);
}

void ToggleVisDebug() {
    const uint32_t now = MapGetPref(MAP_PREF_VIS_DEBUG);
    if (now != 1) s_visDebugOther = now;
    MapSetPref(MAP_PREF_VIS_DEBUG, now == 1 ? s_visDebugOther : 1);
    MapVisReset();
}

// F7: the post-processing presets in turn at full strength; after the last the effect fades.
void NextPostPreset() {
    if (s_postPreset < DEV_POST_PRESETS) {
        IGmView::ApplyPostPreset(s_postPreset++, 1.0f);
        return;
    }
    IGmView::ApplyPostPreset(0, 0.0f);
    s_postPreset = 0;
}

// F11: which prop the pointer is over, by a ray from it into the world.
void PropUnderCursor() {
    if (!MapIsCreated()) return;
    const MathVec2& cursor = IGmView::Get().cursorPos;
    MathVec3 origin, far;
    GrTransformUnproject(&origin, cursor.x, cursor.y, false);
    GrTransformUnproject(&far, cursor.x, cursor.y, true);
    MathVec3 direction = {far.x - origin.x, far.y - origin.y, far.z - origin.z};
    MathNormalize3(&direction);
    int32_t index = -1;
    const char16_t* name = MapPickProp(origin, direction, nullptr, &index) ? MapGetPropName((uint32_t)index) : nullptr;
    // A prop's model kept in the archive is named by its file id, whose two path characters
    // read as nothing.
    uint32_t stream = 0;
    if (const uint32_t fileId = name ? ExtractArchiveFileId(name, &stream) : 0)
        LogMsg(LOG_DEBUG, u"Intersection with prop file 0x%x found", fileId);
    else if (name && *name) LogMsg(LOG_DEBUG, u"Intersection with prop file \"%s\" found", name);
    else if (index >= 0) LogMsg(LOG_DEBUG, u"Intersection with prop %d found", index);
    else LogMsgA(LOG_DEBUG, "No prop intersection found");
}

// The map's switches need a map.
bool MapKey(uint32_t key) {
    if (!MapIsCreated()) return true;
    switch (key) {
        case DEV_KEY_F2: MapCyclePropVisMode(); return true;
        case DEV_KEY_F8: MapVisToggleVisData(); return true;
        case DEV_KEY_K: MapToggleTerrainDebug(); return true;
        case DEV_KEY_O: MapToggleTerrainOverlay(); return true;
        case DEV_KEY_P: MapTogglePathDebug(DEV_PATH_DEBUG_COLOUR); return true;
        case DEV_KEY_V: ToggleVisDebug(); return true;
        default: return false;
    }
}

}  // namespace

void GmViewRegisterDevKeys(uint32_t view) {
    if (!MissionCliIsGameMaster()) return;
    for (uint32_t key : DEV_KEYS) FrameRegisterKey(view, key, DEV_KEY_FLAGS);
}

bool GmViewDevKey(uint32_t view, uint32_t key, uint32_t modifiers) {
    if (modifiers != DEV_KEY_MODIFIERS || !MissionCliIsGameMaster()) return false;
    switch (key) {
        case DEV_KEY_PAGE_DOWN: StepLocation(false); return true;
        case DEV_KEY_PAGE_UP: StepLocation(true); return true;
        case DEV_KEY_F2:
        case DEV_KEY_F8:
        case DEV_KEY_K:
        case DEV_KEY_O:
        case DEV_KEY_P:
        case DEV_KEY_V: return MapKey(key);
        case DEV_KEY_F3:
            s_fullDetail = !s_fullDetail;
            ModelForceFullDetail(s_fullDetail);
            ModelForceAnimate(s_fullDetail);
            return true;
        case DEV_KEY_F9: GrDeviceSetDebugMode(nullptr, GrDeviceGetDebugMode(nullptr) ? 0 : 1); return true;
        case DEV_KEY_F10: SendChatCommand(u"/.write"); return true;
        case DEV_KEY_Z: SendChatCommand(u"/.hotkey 1 4"); return true;
        case DEV_KEY_A: AvLogSave(u"AvError.log"); return true;
        case DEV_KEY_D: EngageQuickToggle(view); return true;
        case DEV_KEY_F: ToggleFreeCamera(view); return true;
        case DEV_KEY_L: ToggleSkillLog(view); return true;
        case DEV_KEY_T: GmWalkTeleportToCursor(IGmView::Get().cursorPos); return true;
        case DEV_KEY_E: return true;
        case DEV_KEY_F4: ModelToggleDebug(); return true;
        // The sound tuner opens and closes; the style sheet opens once.
        case DEV_KEY_F5: DlgDevRunCommand(view, DEV_KEY_F5); return true;
        case DEV_KEY_F6: DlgDevRunCommand(view, DEV_KEY_F6); return true;
        case DEV_KEY_F7: NextPostPreset(); return true;
        case DEV_KEY_F11: PropUnderCursor(); return true;
        case DEV_KEY_S: AgentToggleDebug(); return true;
        default: return false;
    }
}

void GmViewDevKeyRelease(uint32_t view, uint32_t key) {
    IGmView::State& s = IGmView::Get();
    if (key != DEV_KEY_D || !(s.flags & GM_VIEW_FLAG_QUICK_TOGGLE)) return;
    LogMsgA(LOG_DEBUG, "Disengaging quick-toggle of concise skill descriptions.");
    PrSetFlag(PREF_FLAG_CONCISE_DESCRIPTIONS, !PrGetFlag(PREF_FLAG_CONCISE_DESCRIPTIONS));
    s.flags &= ~GM_VIEW_FLAG_QUICK_TOGGLE;
    FrameUnregisterKey(view, DEV_KEY_D, DEV_KEY_HELD_FLAGS);
    FrameRegisterKey(view, DEV_KEY_D, DEV_KEY_FLAGS);
}
