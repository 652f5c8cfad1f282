// The game root "Game" (child 2 of the root): it owns the top-level screens and switches
// between them on the client modules' UI messages and its children's notifications. Which
// child exists is the UI state (UiGetState). Server-driven messages that arrive in an order
// the screens cannot take are logged and ignored. Interactive thread only; one at a time.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiGameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// --- Travel ----------------------------------------------------------------------------------

// Where a travel goes; the empty target is {0, 0, -1, 880, -3, 3}.
enum UiTravelKind : uint32_t { UI_TRAVEL_BY_KEY = 0, UI_TRAVEL_MISSION = 1, UI_TRAVEL_RETURN = 2, UI_TRAVEL_NONE = 3 };
struct UiTravelTarget {
    uint8_t key[16];    // the instance's key (by key)
    uint32_t district;  // 0: any
    int32_t language;   // -1: any
    uint32_t mission;   // MISSIONS: none
    int32_t region;     // the territory; -3 the current one
    uint32_t kind;      // UiTravelKind
};
// Starts a travel: a connection when the mission client has no game connection of its own, is
// observing or has its game ready; otherwise the party's travel request. The target is kept
// for a retry. A mission without a connect kind (past the table) is logged and not travelled.
void UiGameTravel(uint32_t frame, const UiTravelTarget& target, bool fromGame);
// Enters the game from the pre-game screens or character creation with the character's
// encoded summary (summary null or summaryBytes 0: none): an explicit mission is travelled
// to; for MISSIONS the key, the "resetmap" switch, the start map, the summary's key and
// the summary's mission with the preferred district decide, in that order. A mission from
// MISSIONS on, or of client type 21, becomes mission 0. A friend status of 4 becomes 1.
void UiGameEnter(uint32_t frame, uint32_t mission, const uint8_t key[16], uint32_t friendStatus, uint32_t summaryBytes,
                 const uint8_t* summary);
// The connect kind of a mission (the mission client's game type for its client type);
// UI_CONNECT_KIND_NONE for a mission past the table or one no kind serves.
constexpr uint32_t UI_CONNECT_KIND_NONE = 17;
uint32_t UiGameGetConnectKind(uint32_t mission);
// The last travel target (the empty one before the first travel).
const UiTravelTarget& UiGameGetTravelTarget();
// The travel orders (UI_MSG_ENTER_DEFAULT, UI_MSG_TRAVEL_*); one without the target it
// needs is logged and ignored.
void UiGameOnTravelMsg(uint32_t frame, uint32_t msgId, const void* p1);
// The connecting notice under childCode, with the screens below it disabled; and the screens
// (creation, pre-game, view) enabled again or disabled.
void UiGameShowConnecting(uint32_t frame, uint32_t childCode);
void UiGameEnableScreens(uint32_t frame, bool enable);

// --- Leaving, kicks and disconnects -----------------------------------------------------------

// 0x10000112 (p1 -> MissionCliResult) and 0x10000110 (p1 -> the reason word): the game
// connection was refused or ended; the screens go back as the reason asks. Orders that name a
// screen that is not there are logged and ignored.
void UiGameOnKick(uint32_t frame, const void* result);
void UiGameOnDisconnect(uint32_t frame, const void* reason);
// 0x10000095: character creation may start (only while connecting from the pre-game, whose
// state is then 3; otherwise logged and ignored).
void UiGameOnCreateReady(uint32_t frame);
// Back to the login screen (the chat cleared and the network client disconnected), and back
// to the character list.
void UiGameBackToLogin(uint32_t frame);
void UiGameBackToSelect(uint32_t frame);

// --- The character summary ----------------------------------------------------------------------

// Sends the controlled player's summary to the authentication server when it changed since
// it was last decoded or sent. Mission MISSIONS takes the loaded mission (none: nothing);
// another mission sends `value` as the summary value. A summary whose profession is past
// 10 or that holds an item no composite knows is logged and not sent.
void UiGameSendSummary(uint32_t mission, uint32_t value);
// The game root's summary record, in its initial state until the first entry.
struct UiChSummary;
UiChSummary& UiGameGetSummary();

// --- Children's reports ----------------------------------------------------------------------

// A child's notification (FRAME_MSG_NOTIFY): the screens' requests, the dialogs' answers. A
// child or notification the game root has no use for is ignored.
void UiGameOnChildNotify(uint32_t frame, const FrameNotifyMsg& note);
// A server's message (UI_MSG_SERVER_MESSAGE: child 11, an OK button) or a party's detail
// note (UI_MSG_PARTY_DETAIL: child 12, travel again or leave) in a message box that replaces
// the one before it. A text that is missing or not valid coded text opens nothing.
void UiGameShowMessage(uint32_t frame, uint32_t msg, const void* p1);
// The account's character list arrived (the pre-game's notification with the login record):
// the account's settings and context are taken up, the pre-game shows the list, and the
// account edit or a rejoin is offered when the record asks for one.
struct NetLoginRecord;
void UiGameOnCharacters(uint32_t frame, const NetLoginRecord& account);

// Child codes.
enum : uint32_t {
    UI_GAME_CHILD_LOADING = 0,
    UI_GAME_CHILD_ACCOUNT_CREATE = 1,
    UI_GAME_CHILD_ACCOUNT_EDIT = 2,
    UI_GAME_CHILD_CHAR_CREATE = 3,
    UI_GAME_CHILD_STORE = 4,
    UI_GAME_CHILD_PREGAME = 5,
    UI_GAME_CHILD_VIEW = 6,
    UI_GAME_CHILD_CONCISE_NOTICE = 7,
    UI_GAME_CHILD_CONNECTING = 8,          // connecting from the pre-game
    UI_GAME_CHILD_RECONNECT = 9,           // after a kick or a lost connection
    UI_GAME_CHILD_RECONNECT_LISTED = 10,   // when the character list names the instance
    UI_GAME_CHILD_MESSAGE = 11,            // a server's message
    UI_GAME_CHILD_MESSAGE_TRAVEL = 12,     // a party's detail note: travel again or leave
    UI_GAME_CHILD_CONNECTING_TRAVEL = 13,  // connecting for a travel
    UI_GAME_CHILD_ERROR_ACCOUNT = 14,
    UI_GAME_CHILD_ERROR_CHOICE = 15,       // back to login (7) or to the character list (8)
    UI_GAME_CHILD_ERROR_KICK = 16,
    UI_GAME_CHILD_ERROR_DISCONNECT = 17,
};

// UI messages the game root acts on.
constexpr uint32_t UI_MSG_VIEW_READY = 0x10000013;        // the game view may take over
constexpr uint32_t UI_MSG_VIEW_READY_AGAIN = 0x10000070;  // the same when no view exists
constexpr uint32_t UI_MSG_GAME_LEAVE = 0x1000009d;        // p1 -> {leaving, toSelect}
constexpr uint32_t UI_MSG_MAP_LOAD_BEGIN = 0x10000111;    // p1 -> 3 words
constexpr uint32_t UI_MSG_CINEMATIC_START = 0x10000076;  // the world is up: a map entered without
                                                         // the view's hand-over closes its loading screen
constexpr uint32_t UI_MSG_GAME_STATUS = 0x10000050;       // p1 -> {inGame, observing}
constexpr uint32_t UI_MSG_CREATE_READY = 0x10000095;      // character creation may start
constexpr uint32_t UI_MSG_END_GAME_CONNECTION = 0x1000008f;
constexpr uint32_t UI_MSG_SUMMARY_SEND = 0x1000009b;      // p1 -> {mission, -, value}
constexpr uint32_t UI_MSG_DISCONNECTED = 0x10000110;      // p1 -> u32 reason
constexpr uint32_t UI_MSG_KICKED = 0x10000112;            // p1 -> {reason, 6 words, extra}
constexpr uint32_t UI_MSG_ASK_CREATE_WAITS = 0x1000016c;  // p2 -> u32, preset 0
constexpr uint32_t UI_MSG_ASK_DISCONNECT = 0x1000016d;    // p2 -> u32, preset 0
constexpr uint32_t UI_MSG_DOWNLOAD_STATUS_OFF = 0x10000148;
constexpr uint32_t UI_MSG_ENTER_DEFAULT = 0x10000174;    // enter with the start record's login
constexpr uint32_t UI_MSG_TRAVEL_OUTPOST = 0x1000017b;   // mission 549, from the game
constexpr uint32_t UI_MSG_TRAVEL_BY_KEY = 0x1000017c;    // p1 -> 16-byte key
constexpr uint32_t UI_MSG_TRAVEL_PLAYED = 0x1000017d;    // the mission last played
constexpr uint32_t UI_MSG_TRAVEL_RETURN = 0x1000017e;    // the return request
constexpr uint32_t UI_MSG_TRAVEL_DISTRICT = 0x1000017f;  // p1 -> {mission, region, language, district}
constexpr uint32_t UI_MSG_SERVER_MESSAGE = 0x100000aa;   // p1 -> const char16_t* (coded text)
constexpr uint32_t UI_MSG_PARTY_DETAIL = 0x1000013e;     // p1 -> {detail, const char16_t* coded text}

// s_flags bits.
constexpr uint32_t UI_GAME_FLAG_CONNECTING = 0x1;
constexpr uint32_t UI_GAME_FLAG_KEEP_CHARACTER = 0x2;
constexpr uint32_t UI_GAME_FLAG_TO_LOGIN = 0x4;
constexpr uint32_t UI_GAME_FLAG_LEAVING = 0x8;
uint32_t UiGameGetFlags();
void UiGameSetFlags(uint32_t flags);
void UiGameClearFlags(uint32_t flags);
// Leaves the game: the summary (unless connecting from the pre-game or creation waits for the
// map), the local player's composite let go, the agent views and the map released.
void UiGameLeave();
// The download layer's priority for the screens up (DownloadSetMode), handed over on the
// second frame from now: pre-game 1, store and creation 2, loading screen 3, map 4.
constexpr uint32_t UI_DOWNLOAD_MODE_PREGAME = 1;
constexpr uint32_t UI_DOWNLOAD_MODE_CREATE = 2;
constexpr uint32_t UI_DOWNLOAD_MODE_LOADING = 3;
constexpr uint32_t UI_DOWNLOAD_MODE_MAP = 4;
void UiGameSetDownloadMode(uint32_t frame, uint32_t mode);
// The login name the account goes by: the mission client's, and the sender crash reports
// carry. Null changes nothing.
void UiGameSetLoginName(const char16_t* name);
// Opens the pre-game screens afresh (every child destroyed); the automatic login when the
// start record has all of it.
void UiGameOpenPregame(uint32_t frame);
