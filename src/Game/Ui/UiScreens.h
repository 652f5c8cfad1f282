// The entry points of the screens above the UI root that the root calls: the login screens'
// and the game view's. They are declared here and defined by the screens' own modules,
// which sit above this one (a link-time edge back); until those screens are built their
// bodies are the least the root needs. Interactive thread only.
#pragma once

#include <cstdint>

#include "Game/Pref/Pref.h"

// The login screens' value table of the preference LastLoginMethod (42); none for others.
void LoginPrefValueTable(uint32_t pref, const PrMapping** table, uint32_t* rows);
// The game view's value tables (AutoTournPartySort, SkillListFilterRarity,
// SkillListSortMethod, SkillListViewMode, PregameScene); both outputs cleared first, none
// for other preferences.
void GmPrefValueTable(uint32_t pref, const PrMapping** table, uint32_t* rows);

#include "Engine/Frame/Frame.h"

// The top-level screens the game root creates (child codes of the game root).
// The pre-game frame (child 5): its create parameter is the login name or null; it answers
// UI_PREGAME_MSG_GET_STATE with the UI state of its screens and takes the automatic login
// (UI_PREGAME_MSG_AUTO_LOGIN, p1 -> UiPregameLogin).
void UiPregameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_PREGAME_MSG_GET_STATE = 93;   // p2 -> u32 state
constexpr uint32_t UI_PREGAME_MSG_AUTO_LOGIN = 94;  // p1 -> UiPregameLogin
// Its notifications to the game root: account creation with the login screen's record (7),
// account edit (8), account creation without a record (9), account edit offered (10), the
// store (11, p1 -> StoreOpenRecord or null), the account's character list arrived (12,
// p1 -> NetLoginRecord), play the character of the list entry p1 (13, NetCharacterEntry),
// the login name (14, p1 -> text), and connect for a new character (15, p1 = the
// play-style card).
constexpr uint32_t UI_PREGAME_NOTIFY_ACCOUNT_NEW = 7;
constexpr uint32_t UI_PREGAME_NOTIFY_ACCOUNT_EDIT = 8;
constexpr uint32_t UI_PREGAME_NOTIFY_ACCOUNT_NEW_PLAIN = 9;
constexpr uint32_t UI_PREGAME_NOTIFY_ACCOUNT_EDIT_OFFERED = 10;
constexpr uint32_t UI_PREGAME_NOTIFY_STORE = 11;
constexpr uint32_t UI_PREGAME_NOTIFY_CHARACTERS = 12;
constexpr uint32_t UI_PREGAME_NOTIFY_PLAY = 13;
constexpr uint32_t UI_PREGAME_NOTIFY_LOGIN_NAME = 14;
constexpr uint32_t UI_PREGAME_NOTIFY_CREATE = 15;
// The game root's messages to the pre-game: the character list arrived (p1 -> the login
// record), send the character select its message 88, show or hide (p1 = show).
constexpr uint32_t UI_PREGAME_MSG_LOGIN_DONE = 95;
constexpr uint32_t UI_PREGAME_MSG_SELECT_88 = 97;
constexpr uint32_t UI_PREGAME_MSG_SHOW = 98;
// Broadcast when a wait for the game server is given up: the pre-game leaves every screen.
constexpr uint32_t UI_MSG_PREGAME_LEAVE_ALL = 0x10000176;
struct UiPregameLogin {
    const char16_t* loginName;
    const char16_t* password;
    const char16_t* characterName;
};
// The play-style choice, the pre-game frame's child 2: the first step of a new character.
void UiPlayStyleProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// It notifies its parent 7 on Back and 8 with the chosen card (p1 = 0 plays against the
// game world, 1 player versus player) on Next or an activating click on a card.
constexpr uint32_t UI_PLAY_STYLE_NOTIFY_BACK = 7;
constexpr uint32_t UI_PLAY_STYLE_NOTIFY_CHOSEN = 8;
constexpr uint32_t UI_PLAY_STYLE_CARDS = 2;
// The loading screen (child 0, Loading/LdFrame.h): message 85 tells it the world is ready, and it
// fades out.
void LdFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t LD_FRAME_MSG_MAP_READY = 85;
// The notice a screen shows while it waits for the servers (the game root's children 8
// and 13): it notifies 8 when its button is pressed.
void DlgNetCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The account creation wizard and the account edit screen (the game root's children 1 and 2).
void AcctCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AcctEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The game view (child 6).
void GmViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The game view's camera at a loaded map's spawn point (map units) facing `angle` (radians,
// counter-clockwise from +x): where it stands and its unit view direction.
struct MathVec3;
void GmSetCameraSpawn(const MathVec3& spawn, float angle, MathVec3* position, MathVec3* direction);

// The territories' rules of play, which the game view keeps: whether an account of territory
// `account` may play in `territory` (international, -2: accounts of 0 to 4), and the
// district language a (territory, language) pair resolves to (territory 2 offers 0, 2, 3, 4,
// 5, 9 and 10; every other territory 0).
bool GmTerritoryIsCompatible(int32_t account, int32_t territory);
uint32_t GmTerritoryGetLanguage(int32_t territory, uint32_t language);
// The district languages a territory offers, in order (territory 2 the seven above, every
// other territory language 0); *count gets their number.
const uint32_t* GmTerritoryGetLanguages(int32_t territory, uint32_t* count);

// The offer of the concise skill texts (the game root's child 7 after a login while the
// account's offer is pending): its buttons set the account's choice, end the offer and
// notify the parent 7 (concise) or 8 (full) before the dialog goes.
void ActDlgConciseSkillTextOfferProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ActDlgConciseSkillTextOffer(uint32_t parent, uint32_t childCode);
enum : uint32_t {
    ACT_CONCISE_OFFER_BTN_CONCISE = 0,
    ACT_CONCISE_OFFER_BTN_FULL = 1,
    ACT_CONCISE_OFFER_QUESTION = 2,
    ACT_CONCISE_OFFER_CONCISE = 3,
    ACT_CONCISE_OFFER_FULL = 4,
    ACT_CONCISE_OFFER_NOTIFY_CONCISE = 7,
    ACT_CONCISE_OFFER_NOTIFY_FULL = 8,
};
// A skill's description over its level range, concise or full (the game view's).
const char16_t* GmApiSkillConciseText(uint32_t skill, bool concise);

// The download status indicators' process-wide switch (the pre-game's DnStat): off while a
// map loads, on again as the game view takes over and from the root's creation.
void DnStatSetEnabled(bool enabled);

// The game view's camera settings, handed over at once by the options window: the field of
// view (50 to 100) and the rotation speed (a factor, 1 the normal speed).
void GmApiSetCameraFov(float fov);
void GmApiSetCameraRotationSpeed(float factor);

// The skill images' icon texture cache, held by the game root from its creation to its end:
// a reference, its release, a trim to `count` unreferenced icons (after a disconnect), and the
// mission client's icon list to load ahead (p1 -> MissionCliSkillFiles).
void SkillIconCacheAddRef();
void SkillIconCacheRelease();
void SkillIconCacheTrim(uint32_t count);
void SkillImageNotify(const void* p1, const void* p2);

// The game view's context: made with the UI context, reset when the account changes.
void GmContextCreate();
void GmContextDestroy();
void GmContextReset();

// The login screens' account authentication dialog (form "ActDlgAuth"), shown by the
// confirmation box: it notifies 7 (log in) or 8 (cancel) to its parent.
void AcctAuthDialogProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The reconnect dialog (children 9 and 10 of the game root, style 0x20, form "DlgReconnect"):
// it notifies its parent 7 when the player goes back into the game and 8 when not. With a
// countdown its yes button waits three seconds.
void UiReconnectProc(const FrameMsgHdr* hdr, void* p1, void* p2);
struct UiReconnectParam {
    uint32_t countdown;       // non-zero: the yes button waits for the countdown
    const char16_t* message;  // coded text
};
constexpr uint32_t UI_RECONNECT_NOTIFY_YES = 7;
constexpr uint32_t UI_RECONNECT_NOTIFY_NO = 8;
// Character creation (the game root's child 3), created with UiCharCreateParam.
void CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The character creation made, as the server reported it; creation hands it to the game root
// with its notification 9.
struct CrCreatedCharacter {
    uint32_t key[4];
    char16_t name[20];
    uint32_t mission;
    uint32_t summaryBytes;  // at most 64
    uint8_t summary[64];
};
struct UiCharCreateParam {
    uint32_t keepCharacter;  // the connection keeps the character (the game root's flag bit 1)
    uint32_t pregame;        // the pre-game frame
};
// The in-game store (child 4, Store/Store.h), opened by the pre-game's notification 11 with
// this record as its create parameter; it notifies 7 when it closes. The store and character
// creation share the store bus's message range, so the game root never shows both.
struct StoreOpenRecord {
    uint32_t reserved;
    uint32_t promotionFlags;  // to the cart (CartSetPromotionFlags)
    uint32_t showPromotion;   // 1: the promotion page once the catalogue is in
};
void StoreFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The pre-game frame's messages from the game root: 85 creation went back to wait for the
// map, 86 creation starts.
constexpr uint32_t UI_PREGAME_MSG_CREATE_WAITS = 85;
constexpr uint32_t UI_PREGAME_MSG_CREATE_STARTS = 86;

// The game masters' tool windows (Game/Ui/Dialog/DlgDev.h): what the game view's developer
// commands 36 (the sound tuner, toggled) and 37 (the text style sheet) open under it.
void DlgDevRunCommand(uint32_t gameView, uint32_t command);
