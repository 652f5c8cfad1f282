/*
 * Answers what each start menu entry is called, whether it shows, whether it can be used, and
 * which key and window preference belong to it. The fixed facts come from one constant table, and
 * the rest is read from the mission, party and preference code on each call. Nothing is cached, so
 * an answer holds only until the game state changes. Showing and enabling test different bits of
 * the same flags word, and availability needs both.
 */
#include "Game/Ui/Game/GmStartMenu.h"

#include "Base/Rtl/Err.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "Game/Net/Cli/Win32/Win32GcPlatform.h"
#include "Game/Party/Cli/PartyCli.h"
#include "Game/Pref/Pref.h"

namespace {

struct StartMenuItem {
    uint32_t text;   // the label's text id
    uint32_t key;    // key command
    uint32_t pref;   // window preference: the shortcut button's place and whether it shows
    uint32_t flags;  // when the item is shown and enabled
};
// The position in the table is the item number, so rows cannot be reordered freely. Two pairs
// share a key and a preference but exclude each other: texts 852 and 853 split on being an
// observer (0x80 against 0x100), and texts 855 and 47732 on a game map or an outpost (0x10 against
// 0x200).
constexpr StartMenuItem START_MENU_ITEMS[GM_START_MENU_ITEMS] = {
    {843, 184, 38, 0x4048},  {844, 138, 39, 0x48},   {35893, 143, 40, 0x40}, {846, 135, 41, 0},
    {847, 185, 42, 0},       {848, 186, 43, 0},      {69098, 228, 44, 0},    {849, 139, 45, 0x48},
    {850, 140, 46, 0},       {851, 182, 47, 0x4},    {852, 194, 48, 0x480},  {853, 194, 48, 0x100},
    {854, 141, 49, 0},       {855, 191, 50, 0x10},   {47732, 191, 50, 0x1200}, {856, 142, 52, 0x40},
    {1151, 189, 53, 0x2000},
};

constexpr uint32_t ITEM_DECK_BUILDER = 2, ITEM_PARTY_SEARCH = GM_START_MENU_ITEM_PARTY_SEARCH;
constexpr uint32_t TEXT_DECK_BUILDER_CHAPTER_FIVE = 78943;
constexpr uint32_t MISSION_FLAG_PVP_SCORE = 0x40000;
constexpr uint32_t MISSION_FLAG_NO_MENU = 0x80000;
constexpr uint32_t MISSION_KIND_NO_MAP = 4;

const StartMenuItem& Item(uint32_t item) {
    ASSERT_TEXT(item < GM_START_MENU_ITEMS, "item < START_MENU_ITEMS");
    return START_MENU_ITEMS[item];
}

bool GameMap() { return MissionCliGetMap() == MISSION_MAP_GAME; }

// Whether the score history holds any series (series 0 answers 0 too, with the cursor past it).
bool ScoreTableNamed() {
    uint32_t cursor = 0;
    const uint32_t series = CharCliScoreEnum(&cursor);
    return series != 0 || cursor == 1;
}

}  // namespace

const char16_t* GmStartMenuItemGetText(uint32_t item) {
    const StartMenuItem& row = Item(item);
    // The other label applies only inside a game map of that chapter; elsewhere the table's text
    // is used.
    if (item == ITEM_DECK_BUILDER && GameMap() && MissionCliIsChapterFive()) return TextCode(TEXT_DECK_BUILDER_CHAPTER_FIVE);
    return TextCode(row.text);
}

// Each bit tested here can only hide the item, so a row with flags 0 is always shown. For 0x4048
// only the 0x4000 part counts here; 0x40 and 0x8 are left to GmStartMenuItemIsEnabled.
bool GmStartMenuItemIsShown(uint32_t item) {
    const uint32_t flags = Item(item).flags;
    const bool observer = MissionCliIsObserver();
    if ((flags & 0x1) && !MissionCliIsDeveloper()) return false;
    if ((flags & 0x2) && !MissionCliIsDeveloper() && !MissionCliIsGameMaster()) return false;
    if ((flags & 0x10) && !GameMap()) return false;
    if ((flags & 0x200) && MissionCliGetMap() != MISSION_MAP_OUTPOST) return false;
    if ((flags & 0x100) && !observer) return false;
    if ((flags & 0x80) && observer) return false;
    if ((flags & 0x4000) && GcPlatformIsSteamDeck()) return false;
    return true;
}

bool GmStartMenuItemIsEnabled(uint32_t item) {
    const uint32_t flags = Item(item).flags;
    const bool game = GameMap();
    const uint32_t missionFlags = MissionCliGetMissionFlags();
    // The score bit counts only in a game map; elsewhere it is treated as clear.
    const bool pvpScore = game && (missionFlags & MISSION_FLAG_PVP_SCORE);
    if ((flags & 0x800) && !pvpScore) return false;
    if ((flags & 0x400) && game) return false;
    if ((flags & 0x40) && MissionCliIsObserver()) return false;
    if ((flags & 0x4) && MissionCliGetMissionKind() == MISSION_KIND_NO_MAP) return false;
    if ((flags & 0x1000) && (missionFlags & MISSION_FLAG_NO_MENU)) return false;
    // Either source is enough: a scored match in progress or a stored series. The history is asked
    // only when there is no such match.
    if ((flags & 0x2000) && !pvpScore && !ScoreTableNamed()) return false;
    if ((flags & 0x8) && game && MissionCliIsChapterFive()) return false;
    return true;
}

bool GmStartMenuItemIsAvailable(uint32_t item) {
    if (!GmStartMenuItemIsShown(item) || !GmStartMenuItemIsEnabled(item)) return false;
    // Party search has one more condition outside the flags: the player's own party id must not be
    // 0.
    return item != ITEM_PARTY_SEARCH || PartyCliGetOwnPartyId() != 0;
}

uint32_t GmStartMenuItemGetWindowPref(uint32_t item) { return Item(item).pref; }

void GmStartMenuItemGetKey(uint32_t item, uint32_t* key, uint32_t* systemKey) {
    *key = Item(item).key;
    // The search starts at index 0. When no remap is found, systemKey is set to
    // FRAME_KEY_REMAP_COUNT, so callers must check for that value before using it as a key.
    uint32_t enumIndex = 0, osKey = 0;
    *systemKey = FrameKeyFindRemap(*key, &enumIndex, &osKey) ? osKey : FRAME_KEY_REMAP_COUNT;
}

// Resumable search: the caller starts with *n at 0 and calls again to get further items on the
// same key. For key 194 the calls return 10, then 11, then GM_START_MENU_ITEMS as the end mark.
// Whether a match is shown or enabled is not checked here.
uint32_t GmStartMenuFindItemForKey(uint32_t key, uint32_t* n) {
    for (; *n < GM_START_MENU_ITEMS; ++*n)
        if (START_MENU_ITEMS[*n].key == key) return (*n)++;
    return GM_START_MENU_ITEMS;
}

// Items with the same preference share the answer: 10 and 11 both use 48, so they have a button
// together or not at all.
bool GmStartMenuItemHasButton(uint32_t item) {
    PrWindow window;
    PrGetWindow(Item(item).pref, &window);
    return !(window.flags & PREF_WINDOW_DEFAULT);
}
