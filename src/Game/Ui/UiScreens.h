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
struct UiPregameLogin {
    const char16_t* loginName;
    const char16_t* password;
    const char16_t* characterName;
};
// The loading screen (child 0): message 85 tells it the map is in.
void LdFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t LD_FRAME_MSG_MAP_READY = 85;
// The game view (child 6).
void GmViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The game view's camera at a loaded map's spawn point (map units) facing `angle` (radians,
// counter-clockwise from +x): where it stands and its unit view direction.
struct MathVec3;
void GmSetCameraSpawn(const MathVec3& spawn, float angle, MathVec3* position, MathVec3* direction);

// The game view's context: made with the UI context, reset when the account changes.
void GmContextCreate();
void GmContextDestroy();
void GmContextReset();

// The login screens' account authentication dialog (form "ActDlgAuth"), shown by the
// confirmation box: it notifies 7 (log in) or 8 (cancel) to its parent.
void AcctAuthDialogProc(const FrameMsgHdr* hdr, void* p1, void* p2);
