// The UI root: the user interface's start, screens, end and frame-rate cap. Game thread.
#pragma once

#include <cstdint>

#include "Game/Pref/Pref.h"
#include "Game/Ui/UiStartRecord.h"

struct LogQueue;

// Starts the UI root with the shell's log reader and a copy of the login parameters; it
// creates the graphics device and the game window. On failure it reports the failure,
// ends the context and returns false.
bool UiStart(LogQueue** logQueue, const UiStartRecord* loginParams);
// Creates the root frame "Root"; the game start calls it once UiStart succeeded.
void UiCreateRoot();
// Undoes the start: the mission client ends first (a connected player's play ends with a
// message to it), then the root, the frame system and the device; the start record's
// password is wiped.
void UiStop();
// The copy of the start record UiStart keeps until the stop.
void UiStartKeepRecord(const UiStartRecord* record);
const UiStartRecord* UiGetStartRecord();
// Wipes the record's password once it has been handed on (automatic login) and at the stop.
void UiStartWipePassword();
// Clamps fps (0 = 400) by the "FpsLimit" preference (1: 30, 2: 60, 3: the display refresh
// rate, 60 when unknown) into 15 to 400; 0 (no pacing) when the device's vertical sync
// paces at or below the result; the "fps" switch overrides. The result goes to the event
// loop. Needs the preferences loaded.
void UiApplyFpsLimit(uint32_t fps);

// The UI state (UI_STATE_*), which the game root derives from its children when asked:
// UI_STATE_NONE without a game root.
uint32_t UiGetState();

// Plays an interface sound (a 2-D one-shot; a loud one is not doubled while it sounds) by its name, an
// archive file path; the sound ends by itself, so no handle is kept.
void UiPlaySound(const char16_t* name, bool loud);

// The district the player prefers for a mission (fatal for MISSIONS): the last visited
// district's territory and language, a territory past the table replaced by the one played in,
// then the account's; a language the territory does not offer by the current district's, then
// by the territory's own; missions of client type 19 go international when the account may.
void UiGetPreferredDistrict(uint32_t mission, int32_t* territory, uint32_t* language);

// The name text of a territory (TERRITORY_INTERNATIONAL is -2); 100298 (no text) for others.
uint32_t UiGetTerritoryNameTextId(int32_t territory);

// UI states.
enum UiState : uint32_t {
    UI_STATE_ACCOUNT_EDIT = 0,
    UI_STATE_LOGIN = 1,
    UI_STATE_CHAR_SELECT = 2,
    UI_STATE_PREGAME_CHAR_CREATE_PREPARE = 3,
    UI_STATE_CHAR_CREATE = 4,
    UI_STATE_PREGAME = 5,
    UI_STATE_STORE = 6,
    UI_STATE_LOADING = 7,
    UI_STATE_GAME = 8,
    UI_STATE_GAME_LEAVING = 9,
    UI_STATE_NONE = 10,
};
// The state query: p2 -> the result word, preset to UI_STATE_NONE.
constexpr uint32_t UI_MSG_GET_STATE = 0x10000175;

// The hook the preferences call for a value preference's table (PrSetMappingProc): the
// login screens' for preference 42, the game view's for the others; null and 0 rows for
// a preference without one.
void UiPrefGetValueTable(uint32_t pref, const PrMapping** table, uint32_t* rows);
