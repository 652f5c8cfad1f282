/*
 * Takes the game root back to a usable screen when the server refuses or ends the connection, and
 * opens character creation once the server is ready for it. A kick or a lost connection may offer
 * a rejoin if the stored reconnect record fits the character; otherwise the way leads to an error
 * box, the login or the character selection. UI_GAME_FLAG_CONNECTING, set when creation is
 * requested, is shared by the three handlers: it holds back the return to login on a kick, sends a
 * disconnect to the login and lets creation open.
 */
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Const/ConstMission.h"
#include "Game/Download/Download.h"
#include "Game/Friend/Friend.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiScreens.h"

// Refusals and ends of the game connection. The server chooses the reason and the moment, so
// a screen an order names may already be gone: such an order is logged and changes nothing.

namespace {

constexpr uint32_t UI_KICK_NONE = 0;
constexpr uint32_t UI_KICK_TO_LOGIN = 1;
constexpr uint32_t UI_KICK_ACCOUNT = 106, UI_KICK_ACCOUNT_LOCKED = 116;
constexpr uint32_t UI_KICK_REJOIN = 5, UI_KICK_REJOIN_LATER = 187;
constexpr uint32_t UI_DISCONNECT_LOST = 7;
constexpr uint32_t UI_ERROR_KIND_KICK = 29;
constexpr uint32_t UI_ERROR_KIND_DISCONNECT = 31;
constexpr uint32_t UI_TEXT_REJOIN_KICK = 47343, UI_TEXT_REJOIN_LOST = 47342, UI_TEXT_ACCOUNT = 1260;
constexpr uint32_t UI_STYLE_RECONNECT = 0x20;
constexpr uint32_t UI_STYLE_ACCOUNT_FORCED = 0x4000;

void DestroyChild(uint32_t frame, uint32_t code) {
    if (uint32_t child = FrameGetChild(frame, code)) FrameDestroy(child);
}

// The stored reconnect record names the character being played: the player may go back in.
bool OfferRejoin(uint32_t frame, uint32_t textId) {
    if (!MissionCliReconnectRecordMatches(MissionCliGetCharacterAppearance())) return false;
    UiReconnectParam param = {0, TextCode(textId)};
    FrameCreate(frame, UI_STYLE_RECONNECT, UI_GAME_CHILD_RECONNECT, UiReconnectProc, &param, nullptr);
    return true;
}

// A question to every frame on the bus, answered by writing a non-zero word.
bool Ask(uint32_t msgId) {
    uint32_t answer = 0;
    FrameBroadcastMsg(msgId, nullptr, &answer);
    return answer != 0;
}

// The friend list and the frames on the bus are told separately, and both must hear that play has
// ended.
void ShowNotPlaying() {
    FriendSetStatus(0);
    uint32_t status[2] = {0, 0};
    FrameBroadcastMsg(UI_MSG_GAME_STATUS, status, nullptr);
}

}  // namespace

// Unlike UiGameBackToSelect, this clears the chat and drops the connection to the game's network
// client, so the player has to log in again.
void UiGameBackToLogin(uint32_t frame) {
    ChatClear();
    FriendSetStatus(0);
    NetGameClientDisconnect();
    uint32_t status[2] = {0, 0};
    FrameBroadcastMsg(UI_MSG_GAME_STATUS, status, nullptr);
    UiGameOpenPregame(frame);
}

// The network client stays connected, so the account remains logged in. All game flags are cleared
// and every child is destroyed, dialogs included; whatever should be seen on the selection screen
// has to be created after this call.
void UiGameBackToSelect(uint32_t frame) {
    ShowNotPlaying();
    UiGameClearFlags(~0u);
    UiGameSetDownloadMode(frame, UI_DOWNLOAD_MODE_PREGAME);
    FrameDestroyChildren(frame);
    FrameCreate(frame, FRAME_STYLE_FILL, UI_GAME_CHILD_PREGAME, UiPregameProc, nullptr, nullptr);
}

void UiGameOnKick(uint32_t frame, const void* p1) {
    if (!p1) {
        LogMsgA(LOG_ERROR, "UiGame: a kick without its record; ignored");
        return;
    }
    const MissionCliResult& kick = *(const MissionCliResult*)p1;
    // Whatever the result, the wait is over, so both notices go before it is looked at.
    DestroyChild(frame, UI_GAME_CHILD_CONNECTING_TRAVEL);
    DestroyChild(frame, UI_GAME_CHILD_CONNECTING);
    // Result 0 is no refusal. It closes the notices and leaves the reconnect record in place.
    if (kick.result == UI_KICK_NONE) return;
    // The two rejoin results keep the record, since the dialog needs it for a yes. When the record
    // does not match, they go on like any other kick: the record is deleted and the error box
    // shows the code.
    if ((kick.result == UI_KICK_REJOIN || kick.result == UI_KICK_REJOIN_LATER) &&
        OfferRejoin(frame, UI_TEXT_REJOIN_KICK))
        return;
    MissionCliDeleteReconnectRecord();
    switch (kick.result) {
        case UI_KICK_TO_LOGIN:
            // With a creation request running the screens are left alone here; UiGameOnDisconnect
            // reads the same flag and then goes to the login itself.
            if (!(UiGameGetFlags() & UI_GAME_FLAG_CONNECTING)) UiGameBackToLogin(frame);
            return;
        case UI_KICK_ACCOUNT:
        case UI_KICK_ACCOUNT_LOCKED:
            FrameCreate(frame, UI_STYLE_ACCOUNT_FORCED, UI_GAME_CHILD_ACCOUNT_EDIT, AcctEditProc, nullptr, nullptr);
            UiErrorBoxCreate(frame, UI_GAME_CHILD_ERROR_ACCOUNT, TextCode(UI_TEXT_ACCOUNT), false, false);
            return;
    }
    UiErrorRecord record = {};
    record.code = kick.result;
    record.flag = kick.detail;
    // The length is that of the destination, so kick.data must hold at least as many bytes as
    // record.address.
    memcpy(record.address, kick.data, sizeof(record.address));
    UiErrorShow(frame, UI_GAME_CHILD_ERROR_KICK, UI_ERROR_KIND_KICK, &record);
}

// A disconnect keeps this many unreferenced skill icons for the next map.
constexpr uint32_t UI_GAME_ICON_CACHE_KEEP = 100;

// The game view goes and the icon and district caches are trimmed on every disconnect. Only then
// is it decided whether the screens change: a frame that answers the first question, or a pending
// redirect, ends the handling without a new screen or an error.
void UiGameOnDisconnect(uint32_t frame, const void* p1) {
    const uint32_t reason = p1 ? *(const uint32_t*)p1 : 0;
    DestroyChild(frame, UI_GAME_CHILD_VIEW);
    SkillIconCacheTrim(UI_GAME_ICON_CACHE_KEEP);
    DistrictCountsExpire();
    UiGameLeave();
    if (Ask(UI_MSG_ASK_DISCONNECT)) return;
    if (MissionCliIsRedirectPending()) return;  // a connection of its own is on its way
    if (Ask(UI_MSG_ASK_CREATE_WAITS)) {
        uint32_t create = FrameGetChild(frame, UI_GAME_CHILD_CHAR_CREATE);
        uint32_t pregame = FrameGetChild(frame, UI_GAME_CHILD_PREGAME);
        // Both frames are needed, one to destroy and one to tell. If either is missing nothing is
        // changed, and no error box follows.
        if (!create || !pregame) {
            LogMsgA(LOG_ERROR,
                    "UiGame: a disconnect (reason %u) for a character creation that waits, without %s; ignored", reason,
                    create ? "the pre-game" : "the creation");
            return;
        }
        FrameDestroy(create);
        FrameSendMsg(pregame, UI_PREGAME_MSG_CREATE_WAITS, nullptr, nullptr);
        UiGameSetDownloadMode(frame, UI_DOWNLOAD_MODE_PREGAME);
    } else if (!(reason == UI_DISCONNECT_LOST && OfferRejoin(frame, UI_TEXT_REJOIN_LOST))) {
        if (UiGameGetFlags() & (UI_GAME_FLAG_CONNECTING | UI_GAME_FLAG_TO_LOGIN)) {
            // The flags have done their work once the login is chosen; left set, they would send
            // the next disconnect there too.
            UiGameClearFlags(UI_GAME_FLAG_CONNECTING | UI_GAME_FLAG_TO_LOGIN);
            UiGameBackToLogin(frame);
        } else {
            UiGameBackToSelect(frame);
        }
    }
    // Reasons 0 and 1 end quietly, and a missing p1 counts as 0. The box comes last because
    // UiGameBackToSelect destroys every child.
    if (reason != 0 && reason != 1) {
        UiErrorRecord record = {};
        record.code = reason;
        UiErrorShow(frame, UI_GAME_CHILD_ERROR_DISCONNECT, UI_ERROR_KIND_DISCONNECT, &record);
    }
}

void UiGameOnCreateReady(uint32_t frame) {
    DestroyChild(frame, UI_GAME_CHILD_CONNECTING);
    // The flag is gone if the request was given up meanwhile, so a late go-ahead is dropped
    // without a log entry.
    if (!(UiGameGetFlags() & UI_GAME_FLAG_CONNECTING)) return;
    uint32_t pregame = FrameGetChild(frame, UI_GAME_CHILD_PREGAME);
    uint32_t state = UiGetState();
    // Never over the store either: the two read the store bus's codes with different meanings.
    uint32_t busy = 0;
    if (FrameGetChild(frame, UI_GAME_CHILD_CHAR_CREATE)) busy = UI_GAME_CHILD_CHAR_CREATE;
    else if (FrameGetChild(frame, UI_GAME_CHILD_STORE)) busy = UI_GAME_CHILD_STORE;
    if (!pregame || busy || state != UI_STATE_PREGAME_CHAR_CREATE_PREPARE) {
        LogMsgA(LOG_ERROR, "UiGame: character creation may start, but the state is %u%s; ignored", state,
                busy == UI_GAME_CHILD_CHAR_CREATE ? " with creation up" : busy ? " with the store up" : "");
        return;
    }
    DownloadClearRequests();
    UiGameSetDownloadMode(frame, UI_DOWNLOAD_MODE_CREATE);
    FrameSendMsg(pregame, UI_PREGAME_MSG_CREATE_STARTS, nullptr, nullptr);
    // The pre-game stays alive under creation and its frame is handed over. The first field
    // carries the play-style choice that was stored as a flag when creation was requested.
    UiCharCreateParam param = {(UiGameGetFlags() & UI_GAME_FLAG_KEEP_CHARACTER) != 0, pregame};
    FrameCreate(frame, FRAME_STYLE_FILL, UI_GAME_CHILD_CHAR_CREATE, CharCreateProc, &param, nullptr);
}
