#include <cmath>
#include <cstdint>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliStore.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmViewInternal.h"

// What the view hands the camera of the UI notifications: the focus agent and marker, jitter
// and shake, the own character's buffs, defeat and revival, the cinematic's camera query, the
// player's activity and the inverted-look preference. A record the poster left out is logged
// and dropped. Codes other windows of the view act on too (selection, preferences, the
// rebuild) are not consumed here.

namespace {

enum : uint32_t {
    UI_MSG_AGENT_REMOVED = 0x10000008,
    UI_MSG_CAMERA_AGENT = 0x10000022,
    UI_MSG_BUFF_ADDED = 0x10000055,
    UI_MSG_BUFF_REMOVED = 0x10000057,
    UI_MSG_CAMERA_QUERY = 0x1000006f,
    UI_MSG_CAMERA_MARKER = 0x10000070,
    UI_MSG_CAMERA_JITTER = 0x10000071,
    UI_MSG_CAMERA_SHAKE = 0x10000072,
    UI_MSG_CAMERA_JITTER_AT = 0x10000073,
    UI_MSG_CAMERA_JITTER_AT_POINT = 0x10000074,  // {strength, seconds, x, y, plane, 0}
    UI_MSG_GAME_REBUILD = 0x10000086,
    UI_MSG_PLAYER_DEFEATED = 0x1000008d,
    UI_MSG_PLAYER_REVIVED = 0x1000008e,
    UI_MSG_GAME_SELECT = 0x100000b3,
    UI_MSG_GAME_SELECT_PLAYER = 0x100000b4,
};

constexpr uint32_t GM_VIEW_CAMERA_CODES[] = {
    UI_MSG_AGENT_REMOVED, UI_MSG_CAMERA_AGENT,   UI_MSG_BUFF_ADDED,       UI_MSG_BUFF_REMOVED,
    UI_MSG_CAMERA_QUERY,  UI_MSG_CAMERA_MARKER,  UI_MSG_CAMERA_JITTER,    UI_MSG_CAMERA_SHAKE,
    UI_MSG_CAMERA_JITTER_AT, UI_MSG_CAMERA_JITTER_AT_POINT, UI_MSG_GAME_REBUILD, UI_MSG_PLAYER_DEFEATED, UI_MSG_PLAYER_REVIVED,
    UI_MSG_GAME_SELECT,   UI_MSG_GAME_SELECT_PLAYER, UI_MSG_PREF_FLAG_CHANGED,
};

constexpr uint32_t PREF_FLAG_INVERT_Y = 22;
constexpr uint32_t GM_VIEW_REBUILD_FOCUS = 3;        // the rebuild's state that resets the camera
constexpr float GM_VIEW_JITTER_FALLOFF = 0.0032f;    // amplitude lost per unit from the source

using IGmView::HasRecord;

uint32_t Value(const void* p1) { return (uint32_t)(uintptr_t)p1; }

// {strength, seconds, source agent}: weaker the further the source is from the focus agent.
void JitterAt(const void* p1) {
    if (!HasRecord(UI_MSG_CAMERA_JITTER_AT, p1)) return;
    const uint32_t* words = (const uint32_t*)p1;
    float strength, seconds;
    memcpy(&strength, &words[0], sizeof(strength));
    memcpy(&seconds, &words[1], sizeof(seconds));
    const uint32_t source = words[2], focus = AvGetFocusAgent();
    if (!source || !focus || !AvValidate(source) || !AvValidate(focus)) return;
    float a[3], b[3];
    AvGetPosition(source, a);
    AvGetPosition(focus, b);
    const float distance = std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                     (a[2] - b[2]) * (a[2] - b[2]));
    const float amplitude = strength - GM_VIEW_JITTER_FALLOFF * distance;
    if (amplitude > 0.0f) GmCamJitter(amplitude, seconds);
}

// {strength, seconds, x, y, ...}: as from an agent, by the distance over the ground from the
// focus agent to the point.
void JitterAtPoint(const void* p1) {
    if (!HasRecord(UI_MSG_CAMERA_JITTER_AT_POINT, p1)) return;
    float words[4];
    memcpy(words, p1, sizeof(words));
    const uint32_t focus = AvGetFocusAgent();
    if (!focus || !AvValidate(focus)) return;
    float b[3];
    AvGetPosition(focus, b);
    const float distance = std::sqrt((words[2] - b[0]) * (words[2] - b[0]) + (words[3] - b[1]) * (words[3] - b[1]));
    const float amplitude = words[0] - GM_VIEW_JITTER_FALLOFF * distance;
    if (amplitude > 0.0f) GmCamJitter(amplitude, words[1]);
}

// The character client's buff notice.
struct BuffNote {
    uint32_t agent;
    const CharCliBuffTarget* record;
};

// {agent, buff}: only the controlled character's buffs move the camera.
void BuffAdded(const void* p1) {
    if (!HasRecord(UI_MSG_BUFF_ADDED, p1)) return;
    const BuffNote* note = (const BuffNote*)p1;
    if (!note->record) {
        LogMsg(LOG_ERROR, u"GmView: buff notice for agent %u without its buff; dropped", note->agent);
        return;
    }
    if (note->agent != CharCliAgentGetControlled()) return;
    GmCamOnBuffAdded({note->record->skill, note->record->value, note->record->buffId});
}

void CameraQuery(const void* p1) {
    if (!HasRecord(UI_MSG_CAMERA_QUERY, p1)) return;
    const CiCliCameraQueryMsg* query = (const CiCliCameraQueryMsg*)p1;
    if (!query->position || !query->lookAt || !query->fov) {
        LogMsg(LOG_ERROR, u"GmView: camera query without its places; dropped");
        return;
    }
    MathVec3 position, target;
    GmCamGetView(&position, &target, query->fov);
    const float at[3] = {position.x, position.y, position.z}, to[3] = {target.x, target.y, target.z};
    for (int i = 0; i < 3; ++i) {
        query->position[i] = at[i];
        query->lookAt[i] = to[i];
    }
}

}  // namespace

namespace IGmView {

void SubscribeCamera(uint32_t view) {
    for (uint32_t code : GM_VIEW_CAMERA_CODES) FrameSubscribeMsg(view, code);
}

bool DispatchCamera(uint32_t, uint32_t msgId, void* p1, void*) {
    switch (msgId) {
        case UI_MSG_CAMERA_AGENT: GmCamSetAgent(Value(p1)); return true;
        case UI_MSG_AGENT_REMOVED: GmCamRemoveAgent(Value(p1)); return true;
        case UI_MSG_CAMERA_MARKER:
            if (HasRecord(msgId, p1)) GmCamSetMarker(*(const uint32_t*)p1);
            return true;
        case UI_MSG_CAMERA_JITTER:
            if (HasRecord(msgId, p1)) {
                const CiCliCameraEffectMsg* jitter = (const CiCliCameraEffectMsg*)p1;
                GmCamJitter(jitter->amount, jitter->seconds);
            }
            return true;
        case UI_MSG_CAMERA_SHAKE:
            if (HasRecord(msgId, p1)) {
                const CiCliCameraEffectExMsg* shake = (const CiCliCameraEffectExMsg*)p1;
                GmCamShake(shake->a, shake->b, shake->seconds);
            }
            return true;
        case UI_MSG_CAMERA_JITTER_AT: JitterAt(p1); return true;
        case UI_MSG_CAMERA_JITTER_AT_POINT: JitterAtPoint(p1); return true;
        case UI_MSG_BUFF_ADDED: BuffAdded(p1); return true;
        case UI_MSG_BUFF_REMOVED: GmCamOnBuffRemoved(Value(p1)); return true;
        case UI_MSG_PLAYER_DEFEATED:
            GmCamSetSwitch(GM_CAM_SWITCH_ORBIT, true);
            DefeatFade(true);
            return true;
        case UI_MSG_PLAYER_REVIVED:
            GmCamSetSwitch(GM_CAM_SWITCH_ORBIT, false);
            DefeatFade(false);
            return true;
        case UI_MSG_CAMERA_QUERY: CameraQuery(p1); return true;
        case UI_MSG_GAME_SELECT:
        case UI_MSG_GAME_SELECT_PLAYER: GmCamNoteActivity(); return false;
        case UI_MSG_PREF_FLAG_CHANGED:
            if (HasRecord(msgId, p1) && ((const PrNotify*)p1)->pref == PREF_FLAG_INVERT_Y)
                GmCamSetInvertY(((const PrNotify*)p1)->value != 0);
            return false;
        case UI_MSG_GAME_REBUILD:
            // The camera starts again on the agent the views follow.
            if (HasRecord(msgId, p1) && *(const uint32_t*)p1 == GM_VIEW_REBUILD_FOCUS) {
                GmCamReset();
                GmCamSetAgent(AvGetFocusAgent());
            }
            return false;
        default: return false;
    }
}

}  // namespace IGmView
