#include "Game/Ui/UiGame.h"

#include <cstring>

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrFont.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstMission.h"
#include "Game/Download/Download.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiGameMap.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiTestHooks.h"

// The state is read from the children whenever asked; nothing else is kept of it. A child
// being destroyed no longer counts.

namespace {

uint32_t s_instance;
uint32_t s_flags;
uint32_t s_missionConnectFlags;  // bit 0: the map is entered without a loading screen
uint32_t s_downloadMode;
uint32_t s_downloadModeFrameCount;
constexpr uint32_t UI_GAME_ENTER_WITHOUT_LOADING = 0x1;
constexpr uint32_t UI_GAME_CHILDREN = 18;

uint32_t Child(uint32_t game, uint32_t code) {
    uint32_t child = FrameGetChild(game, code);
    return child && !FrameIsDestroying(child) ? child : 0;
}

uint32_t State(uint32_t game) {
    if (Child(game, UI_GAME_CHILD_CHAR_CREATE)) return UI_STATE_CHAR_CREATE;
    if (Child(game, UI_GAME_CHILD_STORE)) return UI_STATE_STORE;
    if (Child(game, UI_GAME_CHILD_VIEW))
        return (s_flags & UI_GAME_FLAG_LEAVING) ? UI_STATE_GAME_LEAVING : UI_STATE_GAME;
    if (Child(game, UI_GAME_CHILD_LOADING)) return UI_STATE_LOADING;
    if (Child(game, UI_GAME_CHILD_ACCOUNT_EDIT)) return UI_STATE_ACCOUNT_EDIT;
    if (uint32_t pregame = Child(game, UI_GAME_CHILD_PREGAME)) {
        uint32_t state = UI_STATE_PREGAME;
        FrameSendMsg(pregame, UI_PREGAME_MSG_GET_STATE, nullptr, &state);
        return state;
    }
    return UI_STATE_NONE;
}

// The pre-game screens, with the automatic login when the start record has all of it: the
// password is wiped as soon as it has been handed on.
void OpenPregame(uint32_t game) {
    s_flags = 0;
    UiGameSetDownloadMode(game, UI_DOWNLOAD_MODE_PREGAME);
    FrameDestroyChildren(game);
    const UiStartRecord* start = UiGetStartRecord();
    // Always with the login name, empty or not: a parameter is what opens the login screen.
    uint32_t pregame = FrameCreate(game, FRAME_STYLE_FILL, UI_GAME_CHILD_PREGAME, UiPregameProc,
                                   (void*)start->email, nullptr);
    if (start->email[0] && start->password[0] && start->characterName[0]) {
        UiPregameLogin login = {start->email, start->password, start->characterName};
        FrameSendMsg(pregame, UI_PREGAME_MSG_AUTO_LOGIN, &login, nullptr);
    }
    UiStartWipePassword();
    FrameBroadcastMsg(UI_MSG_DOWNLOAD_STATUS_OFF, nullptr, nullptr);
}

// The district of an outpost is remembered for the next travel. Its language and territory
// come from the server: values past the game's tables are logged and not stored.
constexpr uint32_t UI_PREF_DISTRICT_LANGUAGE = 3;
constexpr uint32_t UI_PREF_DISTRICT_TERRITORY = 4;
constexpr uint32_t UI_PREF_DISTRICT_LANGUAGE_NON_INTERNATIONAL = 5;
constexpr uint32_t UI_PREF_DISTRICT_TERRITORY_NON_INTERNATIONAL = 6;
constexpr uint32_t UI_DISTRICT_LANGUAGES = 18;
constexpr uint32_t UI_TERRITORIES = 7;
constexpr uint32_t UI_TERRITORY_INTERNATIONAL = (uint32_t)-2;

void StoreDistrict() {
    if (MissionCliGetMap() != MISSION_MAP_OUTPOST) return;
    uint32_t kind = MissionCliGetMissionKind();
    if (kind == 4 || kind == 19) return;
    uint32_t language = MissionCliGetDistrictRegion();
    uint32_t territory = NetGameClientGetTerritory();
    if (language >= UI_DISTRICT_LANGUAGES || (territory >= UI_TERRITORIES && territory != UI_TERRITORY_INTERNATIONAL)) {
        LogMsg(LOG_ERROR, u"UiGame: district language %u or territory %d out of range; not stored", language,
               (int32_t)territory);
        return;
    }
    PrSetValue(UI_PREF_DISTRICT_LANGUAGE, language);
    PrSetValue(UI_PREF_DISTRICT_TERRITORY, territory);
    if (territory == UI_TERRITORY_INTERNATIONAL) return;
    PrSetValue(UI_PREF_DISTRICT_LANGUAGE_NON_INTERNATIONAL, language);
    PrSetValue(UI_PREF_DISTRICT_TERRITORY_NON_INTERNATIONAL, territory);
}

// The game view takes over. A report while a view is up, or one that needs the loading
// screen when none exists, comes from the server's order of messages: logged and ignored.
void CreateView(uint32_t game) {
    if (Child(game, UI_GAME_CHILD_VIEW)) {
        LogMsg(LOG_ERROR, u"UiGame: the game view was reported ready while it existed; ignored");
        return;
    }
    uint32_t loading = Child(game, UI_GAME_CHILD_LOADING);
    if (!(s_missionConnectFlags & UI_GAME_ENTER_WITHOUT_LOADING) && !loading) {
        LogMsg(LOG_ERROR,
               u"UI_MSG_AGENT_INIT_REPORTING was received while there was no load screen. (s_flags = %u) "
               u"(s_missionConnectFlags = %u)",
               s_flags, s_missionConnectFlags);
        return;
    }
    for (uint32_t code = 1; code <= 16; ++code) FrameDestroy(FrameGetChild(game, code));
    FrameCreate(game, FRAME_STYLE_FILL, UI_GAME_CHILD_VIEW, GmViewProc, &s_missionConnectFlags, nullptr);
    LogMsg(LOG_DEBUG, u"Window shown: the game view");
    DnStatSetEnabled(true);
    if (loading) FrameSendMsg(loading, LD_FRAME_MSG_MAP_READY, nullptr, nullptr);
    StoreDistrict();
}

void MapLoadBegin(uint32_t game, void* words) {
    if (s_flags & UI_GAME_FLAG_CONNECTING) return;
    s_flags = 0;
    DnStatSetEnabled(false);
    FrameDestroyChildren(game);
    FrameCreate(game, FRAME_STYLE_FILL, UI_GAME_CHILD_LOADING, LdFrameProc, words, nullptr);
    UiGameSetDownloadMode(game, UI_DOWNLOAD_MODE_LOADING);
}

void GameLeave(const uint32_t* words) {
    if (!words || !words[0]) return;
    s_flags |= UI_GAME_FLAG_LEAVING;
    if (words[1]) s_flags &= ~UI_GAME_FLAG_TO_LOGIN;
    else s_flags |= UI_GAME_FLAG_TO_LOGIN;
}

const uint32_t UI_GAME_CODES[] = {UI_MSG_VIEW_READY, UI_MSG_VIEW_READY_AGAIN, UI_MSG_GAME_LEAVE, UI_MSG_MAP_LOAD_BEGIN,
                                  UI_MSG_GET_STATE,  UI_MSG_END_GAME_CONNECTION, UI_MSG_CINEMATIC_START,
                                  UI_MSG_SERVER_MESSAGE, UI_MSG_PARTY_DETAIL};

// The download layer learns the screens' mode on the second frame after they changed; the
// pre-game screens then ask for their data manifests, which the scenes and previews read.
void DownloadModeTick(uint32_t game) {
    ASSERT(s_downloadModeFrameCount < 2);
    if (++s_downloadModeFrameCount < 2) return;
    DownloadSetMode(s_downloadMode);
    if (s_downloadMode == UI_DOWNLOAD_MODE_PREGAME) DownloadRequestManifestUrgent();
    FrameUnsubscribeMsg(game, FRAME_MSG_TICK);
}
// Travel orders, kicks, disconnects and the summary (UiGameEnter.cpp, UiGameKick.cpp).
const uint32_t UI_GAME_TRAVEL_CODES[] = {UI_MSG_CREATE_READY,  UI_MSG_SUMMARY_SEND,   UI_MSG_DISCONNECTED,
                                         UI_MSG_KICKED,        UI_MSG_TRAVEL_OUTPOST, UI_MSG_TRAVEL_BY_KEY,
                                         UI_MSG_TRAVEL_PLAYED, UI_MSG_TRAVEL_RETURN,  UI_MSG_TRAVEL_DISTRICT};

}  // namespace

// Leaving the game, as the root ends and before every map change: the summary goes to the
// account unless a connection from the pre-game is under way or character creation waits
// for the map; the previews no longer stand for the local player; the views and the map go,
// and so do the glyphs no text has asked for in a while.
void UiGameLeave() {
    if (!(s_flags & UI_GAME_FLAG_CONNECTING)) {
        uint32_t creationWaits = 0;
        FrameBroadcastMsg(UI_MSG_ASK_CREATE_WAITS, nullptr, &creationWaits);
        if (!creationWaits) UiGameSendSummary(MISSIONS, 0);
    }
    CpsSetLocalPlayer(nullptr);
    UiGameMapRelease();
    GrFontPurgeRanges();
}

uint32_t UiGameGetFlags() { return s_flags; }
void UiGameSetFlags(uint32_t flags) { s_flags |= flags; }
void UiGameClearFlags(uint32_t flags) { s_flags &= ~flags; }
void UiGameOpenPregame(uint32_t game) { OpenPregame(game); }

void UiGameSetLoginName(const char16_t* name) {
    if (!name) return;
    MissionCliSetAccountName(name);
    ErrSetReportSender(name);
}
void UiGameTestSetFlags(uint32_t flags) { s_flags = flags; }

void UiGameSetDownloadMode(uint32_t game, uint32_t mode) {
    s_downloadMode = mode;
    s_downloadModeFrameCount = 0;
    FrameSubscribeMsg(game, FRAME_MSG_TICK);
}

void UiGameProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t game = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT(!s_instance++);
            s_missionConnectFlags = 0;
            // The friend list listens from the game root's creation to its end.
            FriendGameEntered();
            for (uint32_t code : UI_GAME_CODES) FrameSubscribeMsg(game, code);
            for (uint32_t code : UI_GAME_TRAVEL_CODES) FrameSubscribeMsg(game, code);
            FrameSubscribeMsg(game, MISSION_NOTIFY_MAP_LOAD);
            FrameSubscribeMsg(game, MISSION_NOTIFY_SKILL_FILES);
            SkillIconCacheAddRef();
            OpenPregame(game);
            break;
        case FRAME_MSG_DESTROY:
            ASSERT(!--s_instance);
            UiGameLeave();
            FriendGameLeft();
            SkillIconCacheRelease();
            s_flags = 0;
            break;
        case UI_MSG_GET_STATE:
            ASSERT_TEXT(p2, "state");
            *(uint32_t*)p2 = State(game);
            return;
        case FRAME_MSG_NOTIFY: UiGameOnChildNotify(game, *(const FrameNotifyMsg*)p1); return;
        case FRAME_MSG_TICK: DownloadModeTick(game); return;
        case UI_MSG_END_GAME_CONNECTION: MissionCliCancelConnect(); return;
        case MISSION_NOTIFY_SKILL_FILES: SkillImageNotify(p1, p2); return;
        case UI_MSG_VIEW_READY: CreateView(game); return;
        case UI_MSG_VIEW_READY_AGAIN:
            if (!Child(game, UI_GAME_CHILD_VIEW)) CreateView(game);
            return;
        case UI_MSG_GAME_LEAVE: GameLeave((const uint32_t*)p1); return;
        case UI_MSG_MAP_LOAD_BEGIN: MapLoadBegin(game, p1); return;
        case UI_MSG_CINEMATIC_START:
            // Without the view's hand-over (connect flag bit 0) nothing else closes the screen.
            if (s_missionConnectFlags & UI_GAME_ENTER_WITHOUT_LOADING)
                if (uint32_t loading = Child(game, UI_GAME_CHILD_LOADING))
                    FrameSendMsg(loading, LD_FRAME_MSG_MAP_READY, nullptr, nullptr);
            return;
        case UI_MSG_CREATE_READY: UiGameOnCreateReady(game); return;
        case UI_MSG_SERVER_MESSAGE:
        case UI_MSG_PARTY_DETAIL: UiGameShowMessage(game, hdr->msgId, p1); return;
        case UI_MSG_DISCONNECTED: UiGameOnDisconnect(game, p1); return;
        case UI_MSG_KICKED: UiGameOnKick(game, p1); return;
        case UI_MSG_SUMMARY_SEND:
            if (p1) UiGameSendSummary(((const uint32_t*)p1)[0], ((const uint32_t*)p1)[2]);
            return;
        case UI_MSG_ENTER_DEFAULT:
        case UI_MSG_TRAVEL_OUTPOST:
        case UI_MSG_TRAVEL_BY_KEY:
        case UI_MSG_TRAVEL_PLAYED:
        case UI_MSG_TRAVEL_RETURN:
        case UI_MSG_TRAVEL_DISTRICT: UiGameOnTravelMsg(game, hdr->msgId, p1); return;
        case MISSION_NOTIFY_MAP_LOAD:
            FrameUnsubscribeMsg(game, FRAME_MSG_TICK);
            s_downloadMode = UI_DOWNLOAD_MODE_MAP;
            DownloadSetMode(UI_DOWNLOAD_MODE_MAP);
            UiGameLeave();
            UiGameMapLoad((MissionCliMapLoad*)p1, &s_missionConnectFlags);
            return;
    }
    FrameDefProc(hdr, p1, p2);
}
