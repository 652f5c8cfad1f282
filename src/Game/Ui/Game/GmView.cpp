#include "Game/Ui/Game/GmView.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Time.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Sound/SndPlay.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Chat/ChatEdit.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Cinematic/Cli/CiCli.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Game/AgentText/AtBase.h"
#include "Game/Ui/Game/Controls/GmCtlSkListContext.h"
#include "Game/Ui/Game/GmCam.h"
#include "Game/Ui/Game/GmCinematicEffects.h"
#include "Game/Ui/Game/GmLabel.h"
#include "Game/Ui/Game/GmMatch.h"
#include "Game/Ui/Game/GmViewInternal.h"
#include "Game/Ui/UiIcon.h"
#include "Game/Ui/Game/GmViewTestHooks.h"

// The view's life: its build over the loaded map, its state, the frame messages it takes and
// its end. The UI notifications it subscribes to are GmViewDispatch.cpp's.

namespace {

IGmView::State s_state;

// Flag preferences the build reads.
constexpr uint32_t PREF_FLAG_SINGLE_CLICK = 21;
constexpr uint32_t PREF_FLAG_INVERT_Y = 22;
constexpr uint32_t PREF_FLAG_CLICK_TO_MOVE = 23;
constexpr uint32_t PREF_FLAG_OBSERVER_CAMERA = 24;
constexpr uint32_t PREF_FLAG_NAMES_A = 89;
constexpr uint32_t PREF_FLAG_NAMES_B = 90;

constexpr uint32_t MISSION_FLAG_MAP_PICKING = 0x20000;
constexpr uint32_t CHAPTER_FIFTH = 5;
constexpr uint32_t MISSION_KIND_LABEL_DEFERRED = 4;

constexpr uint32_t GM_VIEW_CHILD_CINEMATIC = 1;
constexpr int32_t GM_VIEW_CINEMATIC_DEPTH = 5;
constexpr uint32_t GM_VIEW_CINEMATIC_STYLE = 0x80;
constexpr uint32_t GM_VIEW_CINEMATIC_STYLE_HIDDEN = 0x1080;
// The sound of leaving the map, unless only watching it: sound type 1, played without a handle.
constexpr uint32_t GM_VIEW_LEAVE_SOUND = 265626;
constexpr uint32_t GM_VIEW_LEAVE_SOUND_TYPE = 1;
constexpr uint32_t GM_VIEW_LEAVE_SOUND_FLAGS = SND_FLAG_NO_HANDLE | GM_VIEW_LEAVE_SOUND_TYPE;
// Broadcast as the view goes: {0, 0}.
constexpr uint32_t UI_MSG_GAME_VIEW_GONE = 0x1000009d;

// The frame's global messages the view takes (the per-frame work and its inputs).
constexpr uint32_t GM_VIEW_FRAME_MSGS[] = {FRAME_MSG_AFTER_TICK, FRAME_MSG_TICK, FRAME_MSG_CURSOR_SHOWN,
                                           FRAME_MSG_KEY_REMAP, FRAME_MSG_GAMEPAD_STATE};

const ConstMissionClientData* MissionData(uint32_t mission) {
    return mission < MISSIONS ? ConstMissionGetClientData(mission) : nullptr;
}

IGmView::Situation ReadSituation() {
    IGmView::Situation s = {};
    const uint32_t map = MissionCliGetMap();
    const ConstMissionClientData* data = MissionData(MissionCliGetMissionId());
    s.observer = MissionCliIsObserver();
    s.outpost = map == MISSION_MAP_OUTPOST;
    s.mobile = FeatureIsEnabled(FEATURE_MOBILE_HUD);
    s.explorableChapter5 = map == MISSION_MAP_GAME && data && data->chapter == CHAPTER_FIFTH;
    s.gamepad = FeatureIsEnabled(FEATURE_GAMEPAD);
    s.agent = CharCliAgentGetControlled();
    return s;
}

void InitState(const IGmView::Situation& s) {
    s_state.flags = 0;
    s_state.interactingNpc = 0;
    memset(s_state.upgrade, 0, sizeof(s_state.upgrade));
    memset(s_state.hideReasons, 0, sizeof(s_state.hideReasons));
    AtInitialize();
    // The reset clears the focus agent: the agent is set after it.
    GmCamReset();
    GmCamSetAgent(s.agent);
    GmCamSetSwitch(GM_CAM_SWITCH_POINT, s.observer);
    GmCamSetSwitch(GM_CAM_SWITCH_OBSERVER, s.observer && PrGetFlag(PREF_FLAG_OBSERVER_CAMERA));
    GmCamSetSwitch(GM_CAM_SWITCH_OUTPOST, s.outpost);
    GmCamSetInvertY(PrGetFlag(PREF_FLAG_INVERT_Y) != 0);
    IGmView::ApplyDisplaySwitches(FrameIsGamepadActive() != 0);
    IGmView::ApplyNameMask();
    // The skill lists open the groups of attributes the character and its heroes have gained
    // while no view was up to see the notices.
    SkillListContextUpdateUsers();
    if (!PrGetFlag(PREF_FLAG_CLICK_TO_MOVE)) s_state.flags |= GM_VIEW_FLAG_NO_CLICK_TO_MOVE;
    if (!PrGetFlag(PREF_FLAG_SINGLE_CLICK)) s_state.flags |= GM_VIEW_FLAG_NO_SINGLE_CLICK;
    if (MissionCliGetMap() == MISSION_MAP_GAME && (MissionCliGetMissionFlags() & MISSION_FLAG_MAP_PICKING))
        s_state.flags |= GM_VIEW_FLAG_MAP_PICKING;
}

}  // namespace

// The match introduction, once per view: it decides itself whether the map is a match.
void IGmView::CreateMatchWindow(uint32_t view) {
    if (s_state.flags & GM_VIEW_FLAG_MATCH_CREATED) return;
    s_state.flags |= GM_VIEW_FLAG_MATCH_CREATED;
    GmMatchEnter(view);
}

namespace {

// The view's state and its HUD children, from a clear state: at creation, and again when the
// game asks the view to build itself anew in place.
void BuildHud(uint32_t view, bool hiddenStart) {
    InitState(s_state.situation);
    ASSERT(!FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN));
    IGmView::PartyMarkersBuild(view);
    IGmView::CreateHud(view, s_state.situation, hiddenStart);
    FrameApplyForm(view, u"GmView");
    GmViewCustomizeInfo info;
    GmViewGetCustomizeInfo(view, &info);
    for (uint32_t i = 0; i < info.count; ++i) GmViewApplyCustomize(view, i);
}

// What follows the HUD: the held-back labels, the hidden start, the name switches, the
// cinematic layer and the map's title.
void BuildOverlays(uint32_t view, bool hiddenStart) {
    const ConstMissionClientData* data = MissionData(MissionCliGetMissionId());
    if (MissionCliGetMissionKind() == MISSION_KIND_LABEL_DEFERRED || (data && data->value10))
        s_state.flags |= GM_VIEW_FLAG_LABEL_DEFERRED;
    uint32_t cinematicStyle = GM_VIEW_CINEMATIC_STYLE;
    if (hiddenStart) {
        s_state.flags |= GM_VIEW_FLAG_HIDDEN_PENDING | GM_VIEW_FLAG_HIDDEN_START;
        GmViewShowAllControls(view, GM_VIEW_SHOW_HUD, false);
        cinematicStyle = GM_VIEW_CINEMATIC_STYLE_HIDDEN;
    } else {
        IGmView::CreateMatchWindow(view);
    }
    if (PrGetFlag(PREF_FLAG_NAMES_A)) s_state.flags |= GM_VIEW_FLAG_NAMES_A;
    if (PrGetFlag(PREF_FLAG_NAMES_B)) s_state.flags |= GM_VIEW_FLAG_NAMES_B;
    GmViewApplyNameMask();
    const uint32_t cinematic =
        FrameCreate(view, cinematicStyle, GM_VIEW_CHILD_CINEMATIC, GmCinematicEffectsProc, nullptr, nullptr);
    FrameSetDepthLayer(cinematic, GM_VIEW_CINEMATIC_DEPTH);
    if (!(s_state.flags & (GM_VIEW_FLAG_HIDDEN_START | GM_VIEW_FLAG_LABEL_DEFERRED))) GmLabelShowMap(view);
    IGmView::GuildTextsBuild();
    IGmView::HeroNoticesBuild();
    s_state.lastFrameTime = IGmView::Now();
    s_state.cameraKnown = false;
}

void Build(uint32_t view, const void* createParam) {
    s_state.view = view;
    s_state.situation = ReadSituation();
    ChatEditReset();
    ChatEditGameViewOpened();
    const bool hiddenStart = createParam && (*(const uint32_t*)createParam & 1);
    BuildHud(view, hiddenStart);
    for (uint32_t msg : GM_VIEW_FRAME_MSGS) FrameSubscribeMsg(view, msg);
    GmViewSubscribe(view);
    GmViewRegisterKeys(view);
    IGmView::InputBuild(view);
    BuildOverlays(view, hiddenStart);
}

void Destroy() {
    if (!s_state.situation.observer) {
        char16_t path[3];
        MakeArchiveFilePath(GM_VIEW_LEAVE_SOUND, path);
        SndPlay(path, GM_VIEW_LEAVE_SOUND_FLAGS);
    }
    IGmView::Forget();
    IGmView::ProximityForget();
    IGmView::InputDestroy();
    ChatEditGameViewClosed();
    // The log empties with the view but stays, so that the next view's delivery opens on it.
    ChatLogReset();
    GmCamReset();
    AtShutdown();
    // The icons cached for this map's windows go with it (the windows hold their own copies).
    UiIconFreeAll();
    uint32_t words[2] = {0, 0};
    FrameBroadcastMsg(UI_MSG_GAME_VIEW_GONE, words, nullptr);
    s_state.clientSize = {0.0f, 0.0f};
    s_state.view = 0;
    // Windows made while no view stands (or in the next view, before it reads its own) are
    // laid out for the desktop, not for a mobile HUD that is gone.
    s_state.situation.mobile = false;
}

}  // namespace

namespace IGmView {
State& Get() { return s_state; }

// Every child goes and the HUD is built again as at creation, without the hidden start; the
// view keeps its subscriptions, keys and input. The walk and the camera restart in the input's
// and the camera's handlers of the same message, after this (the state's build resets the
// camera too). A party window that was shown comes back.
void RebuildInPlace(uint32_t view) {
    const uint32_t party = FrameGetChild(view, GM_VIEW_CONTROL_PARTY_MAIN);
    const bool partyShown = party && FrameIsShown(party);
    ProximityForget();
    Forget();
    FrameDestroyChildren(view);
    AtShutdown();
    UiIconFreeAll();
    s_state.situation = ReadSituation();
    BuildHud(view, false);
    BuildOverlays(view, false);
    const MathVec2 size = s_state.clientSize;
    Layout(view, size.x, size.y);
    if (partyShown) GmViewParty(view, true);
}
}  // namespace IGmView

uint32_t GmViewTestGetFlags() { return s_state.flags; }

bool GmViewIsMobileHud() { return s_state.situation.mobile; }

void GmViewGetClientSize(MathVec2* out) { *out = s_state.clientSize; }

void GmViewDestroyChildren(uint32_t view, uint32_t code) {
    while (uint32_t child = FrameGetChild(view, code)) {
        if (FrameIsDestroying(child)) break;
        FrameDestroy(child);
    }
}

bool GmViewAgentCode(uint32_t range, uint32_t id, uint32_t* code) {
    if (id >= GM_VIEW_AGENT_RANGE) {
        LogMsg(LOG_ERROR, u"GmView: id 0x%x past the code range 0x%x of per-agent frames; dropped", id, range);
        return false;
    }
    *code = range + id;
    return true;
}

void GmViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t view = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE: *((FrameClassCreateMsg*)p1)->style |= FRAME_STYLE_RENDER_3D; break;
        case FRAME_MSG_CREATE: Build(view, p1 ? *(const void* const*)p1 : nullptr); break;
        case FRAME_MSG_DESTROY: Destroy(); break;
        case FRAME_MSG_AFTER_TICK:
            IGmView::AfterTick(view, p1 ? ((const FrameAfterTickMsg*)p1)->smoothed : 0.0f);
            break;
        case FRAME_MSG_TICK: {
            const FrameTickMsg* tick = (const FrameTickMsg*)p1;
            IGmView::Tick(tick ? tick->smoothed : 0.0f, tick ? tick->raw : 0.0f);
            break;
        }
        case FRAME_MSG_RENDER_3D:
            IGmView::CameraMoved(view);
            IGmView::Render3d(p1);
            return;
        case FRAME_MSG_SIZED:
            if (p1) IGmView::Layout(view, ((const FrameSizedMsg*)p1)->clientW, ((const FrameSizedMsg*)p1)->clientH);
            break;
        case FRAME_MSG_CURSOR_SHOWN:
            // A cursor shown again asks for a hover pick.
            if (p1) s_state.flags |= GM_VIEW_FLAG_HOVER_PENDING;
            break;
        case FRAME_MSG_KEY_REMAP: GmViewDialogsRetitle(view); break;
        case FRAME_MSG_GAMEPAD_STATE:
            if (p1) IGmView::ApplyDisplaySwitches(((const FrameGamepadStateMsg*)p1)->active != 0);
            GmViewUpdateProximity(view, true);
            break;
        case FRAME_MSG_KEY_DOWN: GmViewKeyCommand(view, (const FrameKeyMsg*)p1); return;
        case FRAME_MSG_KEY_UP: GmViewKeyRelease(view, (const FrameKeyMsg*)p1); return;
        default:
            if (IGmView::Dispatch(view, hdr->msgId, p1, p2)) return;
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
