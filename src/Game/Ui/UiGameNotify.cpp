/*
 * Acts on what the game root's child frames report. UiGameOnChildNotify picks a handler by the
 * child's code, and the handler reads the notify id, whose meaning depends on the child: 7 closes
 * the store but sends an error box back to the login. Play, creation and rejoin first store the
 * character in the mission client, then enter or reconnect. UiGameOnCharacters sets up the account
 * after a login and remembers the listed character's name for a later rejoin. UiGameShowMessage
 * puts the servers' texts into message boxes.
 */
#include <cstring>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Chat/ChatLog.h"
#include "Game/Const/ConstMission.h"
#include "Game/Friend/Friend.h"
#include "Game/Guild/Cli/GuildCli.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Ui.h"
#include "Game/Ui/UiContext.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiGame.h"
#include "Game/Ui/UiLanguage.h"
#include "Game/Ui/UiScreens.h"
#include "Game/Ui/UiUrl.h"

// What the game root does when one of its screens or dialogs reports. The screens report
// what the player chose; the records some of them carry come from the servers, so their
// byte counts are bounded here before anything is copied.

namespace {

constexpr uint32_t UI_TEXT_REJOIN_LISTED = 47344;
constexpr uint32_t UI_TEXT_RECONNECT_FAILED = 47358;
constexpr uint32_t UI_URL_ACCOUNT_CREATE_ELSEWHERE = 26;
constexpr uint32_t UI_URL_ACCOUNT_EDIT = 48;
constexpr uint32_t UI_LANGUAGE_CHINESE = 7;
constexpr uint32_t UI_STYLE_ACCOUNT_CREATE_PLAIN = 0x8000;
constexpr uint32_t UI_STYLE_ACCOUNT_EDIT_OFFERED = 0x2000;
constexpr uint32_t UI_STYLE_ACCOUNT_FORCED = 0x4000;
constexpr uint32_t UI_STYLE_RECONNECT = 0x20;
// Set while the concise skill text is still to be offered after a login.
constexpr uint32_t UI_PREF_FLAG_CONCISE_OFFER = 37;
constexpr uint32_t UI_STYLE_STORE = FRAME_STYLE_RENDER_3D;  // it draws its backdrop scene
// This value goes straight to FriendSetStatus. The 4 below goes through UiGameEnter instead, which
// turns 4 into 1, so a new character ends up with the same status.
constexpr uint32_t UI_FRIEND_STATUS_PLAYING = 1;
constexpr uint32_t UI_FRIEND_STATUS_NEW = 4;
// The connecting notice's reports: its wait ended (3), its button was pressed (8).
constexpr uint32_t UI_CONNECTING_NOTIFY_ENDED = 3;
constexpr uint32_t UI_CONNECTING_NOTIFY_CANCEL = 8;

// The message boxes of the servers' texts: a message has an OK button, a party's detail note
// asks whether to travel again (yes) or to leave (no).
constexpr uint32_t UI_STYLE_MESSAGE = DLG_MSG_STYLE_BTN_OK;
constexpr uint32_t UI_STYLE_MESSAGE_TRAVEL = DLG_MSG_STYLE_BTN_YES | DLG_MSG_STYLE_BTN_NO;
constexpr uint32_t UI_TEXT_MESSAGE_OK = 23;
constexpr uint32_t UI_TEXT_MESSAGE_TRAVEL_YES = 26;
constexpr uint32_t UI_TEXT_MESSAGE_TRAVEL_NO = 25;

// The character named by the last character list, for the rejoin offered with it.
char16_t s_listedCharacter[NET_CHARACTER_NAME_CHARS + 1];

// A frame that is being destroyed counts as absent, so it neither receives messages nor blocks a
// new one. FrameGetChild alone would still return it.
uint32_t Child(uint32_t game, uint32_t code) {
    uint32_t child = FrameGetChild(game, code);
    return child && !FrameIsDestroying(child) ? child : 0;
}

void DestroyChild(uint32_t game, uint32_t code) {
    if (uint32_t child = FrameGetChild(game, code)) FrameDestroy(child);
}

// Without a live pre-game the message is dropped without a log entry.
void SendPregame(uint32_t game, uint32_t msg, void* p1) {
    if (uint32_t pregame = Child(game, UI_GAME_CHILD_PREGAME)) FrameSendMsg(pregame, msg, p1, nullptr);
}

void BroadcastStatus(uint32_t inGame) {
    uint32_t status[2] = {inGame, 0};
    FrameBroadcastMsg(UI_MSG_GAME_STATUS, status, nullptr);
}

// The name is read as a fixed field of NET_CHARACTER_NAME_CHARS characters, so the source must be
// that long. The copy has one more, which stays zero and ends a name that fills the whole field.
void StoreCharacter(const uint8_t key[16], const char16_t* name) {
    char16_t copy[NET_CHARACTER_NAME_CHARS + 1] = {};
    memcpy(copy, name, NET_CHARACTER_NAME_CHARS * sizeof(char16_t));
    MissionCliSetCharacter(key);
    MissionCliSetCharacterName(copy);
}

// The box is created after the return to login, so it stands with the screen the player is taken
// to.
void ReconnectFailed(uint32_t game) {
    UiGameBackToLogin(game);
    UiErrorBoxCreate(game, UI_GAME_CHILD_ERROR_DISCONNECT, TextCode(UI_TEXT_RECONNECT_FAILED), false, false);
}

void OpenAccountCreate(uint32_t game, uint32_t style, void* record) {
    FrameCreate(game, style, UI_GAME_CHILD_ACCOUNT_CREATE, AcctCreateProc, record, nullptr);
}

void OpenAccountEdit(uint32_t game, uint32_t style) {
    FrameCreate(game, style, UI_GAME_CHILD_ACCOUNT_EDIT, AcctEditProc, nullptr, nullptr);
}

// The store covers the pre-game, which stops drawing its scene meanwhile. It never opens
// over character creation: the two read the store bus's codes with different meanings.
void OpenStore(uint32_t game, const StoreOpenRecord* open) {
    // Child() is used here so that a store already being destroyed does not stop a new one from
    // opening.
    if (Child(game, UI_GAME_CHILD_STORE) || Child(game, UI_GAME_CHILD_CHAR_CREATE)) {
        LogMsgA(LOG_ERROR, "UiGame: the store was asked for with %s up; ignored",
                Child(game, UI_GAME_CHILD_STORE) ? "the store" : "character creation");
        return;
    }
    // Opened without a record, the store gets one of zeros rather than a null pointer.
    StoreOpenRecord record = {};
    if (open) record = *open;
    if (uint32_t pregame = Child(game, UI_GAME_CHILD_PREGAME)) {
        // Both steps are undone when the store reports its close with id 7 in UiGameOnChildNotify.
        // A change to one side needs the same change on the other, or the pre-game stays hidden.
        FrameSetState1000(pregame, false);
        FrameSendMsg(pregame, UI_PREGAME_MSG_SHOW, (void*)0, nullptr);
    }
    FrameCreate(game, UI_STYLE_STORE, UI_GAME_CHILD_STORE, StoreFrameProc, &record, nullptr);
}

// The pre-game's requests (child 5).
void OnPregame(uint32_t game, uint32_t id, void* p1) {
    switch (id) {
        case UI_PREGAME_NOTIFY_ACCOUNT_NEW:
            // Accounts of these installations are made on their publisher's site.
            if (UiLanguageGet(LANGUAGE_USE_TEXT) == UI_LANGUAGE_CHINESE &&
                (InGetTerritory() == 5 || InGetTerritory() == 6))
                UiOpenUrl(UI_URL_ACCOUNT_CREATE_ELSEWHERE);
            else OpenAccountCreate(game, 0, p1);
            return;
        case UI_PREGAME_NOTIFY_ACCOUNT_EDIT: OpenAccountEdit(game, 0); return;
        case UI_PREGAME_NOTIFY_ACCOUNT_NEW_PLAIN: OpenAccountCreate(game, UI_STYLE_ACCOUNT_CREATE_PLAIN, nullptr); return;
        case UI_PREGAME_NOTIFY_ACCOUNT_EDIT_OFFERED: OpenAccountEdit(game, UI_STYLE_ACCOUNT_EDIT_OFFERED); return;
        case UI_PREGAME_NOTIFY_STORE: OpenStore(game, (const StoreOpenRecord*)p1); return;
        case UI_PREGAME_NOTIFY_CHARACTERS:
            if (p1) UiGameOnCharacters(game, *(const NetLoginRecord*)p1);
            else LogMsgA(LOG_ERROR, "UiGame: a character list without its account record; ignored");
            return;
        // The character must be stored before UiGameEnter, which starts the connection. With
        // MISSIONS and an all-zero key no target is chosen here, so the entry's own summary and
        // the switches decide it.
        case UI_PREGAME_NOTIFY_PLAY: {
            if (!p1) return;
            const NetCharacterEntry& c = *(const NetCharacterEntry*)p1;
            StoreCharacter(c.id, c.name);
            const uint8_t zero[16] = {};
            // A summary longer than NET_CHARACTER_SUMMARY_MAX is not shortened but passed as 0
            // bytes: a count one above the limit gives 0, one equal to it is kept.
            const uint32_t bytes = c.summaryBytes <= NET_CHARACTER_SUMMARY_MAX ? c.summaryBytes : 0;
            UiGameEnter(game, MISSIONS, zero, c.value, bytes, c.summary);
            return;
        }
        case UI_PREGAME_NOTIFY_LOGIN_NAME:
            UiGameSetLoginName((const char16_t*)p1);
            return;
        case UI_PREGAME_NOTIFY_CREATE:
            // p1 is the card chosen on the play-style page (1: player versus player). A new
            // character has no record to hand on; the choice rides in the flag that creation
            // is opened with, so it must not be cleared for the versus-player card.
            UiGameShowConnecting(game, UI_GAME_CHILD_CONNECTING);
            if (p1) UiGameSetFlags(UI_GAME_FLAG_KEEP_CHARACTER);
            else UiGameClearFlags(UI_GAME_FLAG_KEEP_CHARACTER);
            // UiGameOnCreateReady opens creation only while this flag is set. Nothing is opened
            // here; until the server answers the player sees the connecting notice.
            UiGameSetFlags(UI_GAME_FLAG_CONNECTING);
            return;
    }
}

// Character creation (child 3).
void OnCreation(uint32_t game, uint32_t id, void* p1) {
    switch (id) {
        case 7: UiGameBackToLogin(game); return;
        case 8: {
            // Without the flag, a disconnect that follows leads to the character selection instead
            // of the login.
            UiGameClearFlags(UI_GAME_FLAG_CONNECTING);
            uint32_t leave[2] = {0, 0};
            FrameBroadcastMsg(UI_MSG_GAME_LEAVE, leave, nullptr);
            return;
        }
        case 9: {
            if (!p1) return;
            const CrCreatedCharacter& created = *(const CrCreatedCharacter*)p1;
            // Creation is over, so the flag must not outlive it: a later disconnect from the game
            // would otherwise end at the login.
            UiGameClearFlags(UI_GAME_FLAG_CONNECTING);
            StoreCharacter((const uint8_t*)created.key, created.name);
            const uint8_t zero[16] = {};
            const uint32_t bytes = created.summaryBytes <= NET_CHARACTER_SUMMARY_MAX ? created.summaryBytes : 0;
            // The created character brings its own mission. If that is MISSIONS, UiGameEnter falls
            // back to the summary and the switches, as for a listed character.
            UiGameEnter(game, created.mission, zero, UI_FRIEND_STATUS_NEW, bytes, created.summary);
            return;
        }
    }
}

// The connecting notices (children 8 and 13).
void OnConnecting(uint32_t game, uint32_t child, uint32_t id) {
    // An ended wait only gives the screens back. A cancel also withdraws the mission client's
    // requests and takes the notice down itself.
    if (id == UI_CONNECTING_NOTIFY_ENDED) {
        UiGameEnableScreens(game, true);
    } else if (id == UI_CONNECTING_NOTIFY_CANCEL) {
        MissionCliCancelAll();
        UiGameEnableScreens(game, true);
        DestroyChild(game, child);
        // Only the travel notice tells the bus to leave; the notice for a creation request just
        // closes.
        if (child == UI_GAME_CHILD_CONNECTING_TRAVEL) FrameBroadcastMsg(UI_MSG_PREGAME_LEAVE_ALL, nullptr, nullptr);
    }
}

// The reconnect dialogs: after a kick or a lost connection (9), and the one the character
// list offers (10).
void OnReconnect(uint32_t game, uint32_t child, uint32_t id) {
    // Both dialogs delete the reconnect record on a no, so the same rejoin is not offered again.
    // After a kick or a lost connection the player goes to the login; from the character list only
    // the dialog closes and the list stays.
    if (id == UI_RECONNECT_NOTIFY_NO) {
        if (child == UI_GAME_CHILD_RECONNECT) {
            MissionCliDeleteReconnectRecord();
            UiGameBackToLogin(game);
        } else {
            DestroyChild(game, child);
            MissionCliDeleteReconnectRecord();
        }
        return;
    }
    if (id != UI_RECONNECT_NOTIFY_YES) return;
    // The dialog goes before the attempt, so a failure's error box does not share the screen with
    // it.
    DestroyChild(game, child);
    if (child == UI_GAME_CHILD_RECONNECT) {
        if (!MissionCliReconnect()) ReconnectFailed(game);
        return;
    }
    // After a login no character has been stored yet, so the listed one is looked up by its
    // remembered name and stored first. If it is not found, that is logged and the reconnect is
    // tried all the same.
    NetCharacterEntry entry = {};
    if (NetGameClientGetCharacterSummary(s_listedCharacter, &entry)) StoreCharacter(entry.id, entry.name);
    else LogMsgA(LOG_ERROR, "UiGame: the listed character is not in the account's list");
    // These are the announcements UiGameEnter makes for a normal entry; a reconnect does not pass
    // through it, so they are made here.
    BroadcastStatus(1);
    FriendSetStatus(UI_FRIEND_STATUS_PLAYING);
    // A failure here shows just the box and keeps the character list, whereas the dialog after a
    // lost connection returns to the login.
    if (!MissionCliReconnect())
        UiErrorBoxCreate(game, UI_GAME_CHILD_ERROR_DISCONNECT, TextCode(UI_TEXT_RECONNECT_FAILED), false, false);
}

}  // namespace

// The ids are compared as plain numbers within each child's case, so an id must be read together
// with its child code. Children and ids not named here are ignored.
void UiGameOnChildNotify(uint32_t game, const FrameNotifyMsg& note) {
    const uint32_t id = note.notifyId;
    switch (note.childCode) {
        case UI_GAME_CHILD_ACCOUNT_CREATE:
        case UI_GAME_CHILD_ACCOUNT_EDIT:
            if (id == 7) SendPregame(game, UI_PREGAME_MSG_SHOW, (void*)1);
            else if (id == 8 && note.childCode == UI_GAME_CHILD_ACCOUNT_EDIT) UiOpenUrl(UI_URL_ACCOUNT_EDIT);
            return;
        case UI_GAME_CHILD_CHAR_CREATE: OnCreation(game, id, note.p1); return;
        case UI_GAME_CHILD_STORE:
            if (id != 7) return;
            // The reverse of what OpenStore did to the pre-game: drawing is switched on before the
            // frame is shown again.
            if (uint32_t pregame = Child(game, UI_GAME_CHILD_PREGAME)) {
                FrameSetState1000(pregame, true);
                FrameSendMsg(pregame, UI_PREGAME_MSG_SHOW, (void*)1, nullptr);
                FrameSendMsg(pregame, UI_PREGAME_MSG_SELECT_88, nullptr, nullptr);
            }
            return;
        case UI_GAME_CHILD_PREGAME: OnPregame(game, id, note.p1); return;
        case UI_GAME_CHILD_CONNECTING:
        case UI_GAME_CHILD_CONNECTING_TRAVEL: OnConnecting(game, note.childCode, id); return;
        case UI_GAME_CHILD_RECONNECT:
        case UI_GAME_CHILD_RECONNECT_LISTED: OnReconnect(game, note.childCode, id); return;
        case UI_GAME_CHILD_MESSAGE_TRAVEL:
            // A yes (12) repeats the last accepted travel. The argument refers to the stored
            // target itself, so UiGameTravel assigns it to itself. A no (10) tells the bus to
            // leave.
            if (id == 12) UiGameTravel(game, UiGameGetTravelTarget(), false);
            else if (id == 10) FrameBroadcastMsg(UI_MSG_PREGAME_LEAVE_ALL, nullptr, nullptr);
            return;
        case UI_GAME_CHILD_ERROR_CHOICE:
            if (id == 7) UiGameBackToLogin(game);
            else if (id == 8) UiGameBackToSelect(game);
            return;
        case UI_GAME_CHILD_ERROR_KICK:
            if (id == 7) {
                UiGameBackToLogin(game);
                FrameBroadcastMsg(UI_MSG_PREGAME_LEAVE_ALL, nullptr, nullptr);
            } else if (id == 8) {
                // The kick took the earlier notice down, so a new one is put up before the request
                // is repeated.
                UiGameShowConnecting(game, UI_GAME_CHILD_CONNECTING_TRAVEL);
                MissionCliRetryRequest();
            }
            return;
    }
}

// The steps build on each other: the old account's preferences and guild data are dropped before
// the new account's are loaded, and the pre-game hears of the login only after that. The dialogs
// that may follow are created last.
void UiGameOnCharacters(uint32_t game, const NetLoginRecord& account) {
    UiContextSetAccount(account.accountId);
    PrResetServerPrefs();
    GuildCliReset();
    char16_t loginName[NET_LOGIN_NAME_CHARS + 1] = {};
    // The copy is as long as the record's field, and the buffer has one character more, so a login
    // name that fills the field still ends in zero.
    memcpy(loginName, account.loginName, sizeof(account.loginName));
    UiGameSetLoginName(loginName);
    Array<uint8_t> prefs;
    prefs.Reserve(256);
    NetGameClientGetAuthData(&prefs);
    // An account without stored data keeps the preferences as the reset left them.
    if (prefs.Count()) PrLoadAccountData(prefs.Count(), prefs.Ptr());
    SendPregame(game, UI_PREGAME_MSG_LOGIN_DONE, (void*)&account);
    // The record carries no region words of its own, so an unknown territory alone decides.
    const int32_t territory = (int32_t)account.territory;
    if (account.territory == NET_TERRITORY_UNKNOWN) OpenAccountEdit(game, UI_STYLE_ACCOUNT_FORCED);
    InSetTerritory(territory);
    if (!UiLanguageIsAllowed(UiLanguageGet(LANGUAGE_USE_TEXT), LANGUAGE_USE_TEXT, nullptr))
        UiLanguageApplyAlternate();
    // The name has to be in place before the rejoin dialog opens, since OnReconnect looks the
    // character up by it on a yes. Clearing first removes the rest of a longer name from an
    // earlier list.
    memset(s_listedCharacter, 0, sizeof(s_listedCharacter));
    memcpy(s_listedCharacter, account.characterName, sizeof(account.characterName));
    if (MissionCliReconnectRecordMatches(account.characterId)) {
        UiReconnectParam param = {0, TextCode(UI_TEXT_REJOIN_LISTED)};
        FrameCreate(game, UI_STYLE_RECONNECT, UI_GAME_CHILD_RECONNECT_LISTED, UiReconnectProc, &param, nullptr);
    }
    // A second character list must not put up a second offer while the first is still open.
    if (PrGetFlag(UI_PREF_FLAG_CONCISE_OFFER) && !Child(game, UI_GAME_CHILD_CONCISE_NOTICE))
        ActDlgConciseSkillTextOffer(game, UI_GAME_CHILD_CONCISE_NOTICE);
}

// p1 has two shapes: for UI_MSG_PARTY_DETAIL it is a note that carries the text, for any other
// message it points to a pointer to the text. A null p1 or a null text shows nothing.
void UiGameShowMessage(uint32_t game, uint32_t msg, const void* p1) {
    const bool travel = msg == UI_MSG_PARTY_DETAIL;
    const char16_t* text = nullptr;
    if (p1) text = travel ? ((const PartyCliDetailNote*)p1)->text : *(const char16_t* const*)p1;
    if (!text) return;
    // The mission client's message is the server's string as it came.
    if (!TextValidateCoded(text)) {
        LogMsg(LOG_ERROR, u"UiGame: a server message that is not valid coded text; not shown");
        return;
    }
    const uint32_t code = travel ? UI_GAME_CHILD_MESSAGE_TRAVEL : UI_GAME_CHILD_MESSAGE;
    // A new message replaces the one under the same code. The two kinds have codes of their own,
    // so a plain message does not remove the travel question, nor the other way round.
    DestroyChild(game, code);
    uint32_t dialog =
        FrameCreate(game, travel ? UI_STYLE_MESSAGE_TRAVEL : UI_STYLE_MESSAGE, code, UiCtlMsgBoxProc, nullptr, nullptr);
    // The dialog class is pushed before the text and the button labels are sent, so it is already
    // in place when those messages arrive.
    FramePushClass(dialog, UiCtlDlgProc, 0);
    FrameSendMsg(dialog, DLG_MSG_SET_TEXT, (void*)text, nullptr);
    if (travel) {
        FrameSendMsg(dialog, DLG_MSG_SET_YES_TEXT, (void*)TextCode(UI_TEXT_MESSAGE_TRAVEL_YES), nullptr);
        FrameSendMsg(dialog, DLG_MSG_SET_NO_TEXT, (void*)TextCode(UI_TEXT_MESSAGE_TRAVEL_NO), nullptr);
    } else {
        FrameSendMsg(dialog, DLG_MSG_SET_OK_TEXT, (void*)TextCode(UI_TEXT_MESSAGE_OK), nullptr);
    }
}
