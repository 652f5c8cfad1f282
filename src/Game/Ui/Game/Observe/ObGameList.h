// The observable game list: running matches grouped into collapsible categories by the kind
// of match, one selectable row per match, and a card with the selected match's teams, mission
// and running time. Every match is named by its game key; the list is filled and emptied only
// through the messages below and reports the player's choices to its parent. Categories 0 to
// 8 remember being collapsed in flag preferences 27 to 35. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct MissionCliObserveGameInfo;

// The list (a game controller); children: the categories view and the card.
void ObGameListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The pieces inside it, exposed for the list's own tests.
void ObGameCategoryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ObGameEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void ObGameCardProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The category of a match: its item code in the list, which is also its rank.
uint32_t ObGameCategoryCode(uint32_t gameType, uint32_t eventId);
// The entry's image of the shared icon list, OB_GAME_NO_ICON when the match shows none.
uint32_t ObGameEntryIcon(uint32_t eventId, uint32_t mission);
constexpr uint32_t OB_GAME_NO_ICON = 0xFFFFFFFF;

// Messages of the list (p1, p2).
enum : uint32_t {
    OB_GAME_LIST_MSG_ADD = 85,           // const MissionCliObserveGameInfo*, -
    OB_GAME_LIST_MSG_CLEAR = 86,         // -, -
    OB_GAME_LIST_MSG_GET_KEYS = 87,      // OB_GAME_KEYS_*, Array<uint32_t>* (required)
    OB_GAME_LIST_MSG_REMOVE = 88,        // game key, -
    OB_GAME_LIST_MSG_SELECT_FIRST = 89,  // -, uint32_t* key or null
};
// Which entries' keys OB_GAME_LIST_MSG_GET_KEYS appends.
enum : uint32_t {
    OB_GAME_KEYS_COLLAPSED = 1,
    OB_GAME_KEYS_EXPANDED = 2,
    OB_GAME_KEYS_ALL = 3,
};
// Notifications of the list to its parent.
enum : uint32_t {
    OB_GAME_LIST_NOTIFY_EXPANDED = 7,       // a category was expanded or collapsed
    OB_GAME_LIST_NOTIFY_DOUBLE_CLICK = 8,   // a match was double-clicked
    OB_GAME_LIST_NOTIFY_SELECTED = 9,       // p1 the selected game key, 0 for none
};
constexpr uint32_t OB_GAME_LIST_CHILD_CATEGORIES = 0, OB_GAME_LIST_CHILD_CARD = 1;
constexpr uint32_t OB_GAME_CATEGORY_CHILD_HEADER = 0, OB_GAME_CATEGORY_CHILD_ENTRIES = 1;

// Messages of a category (p1, p2).
enum : uint32_t {
    OB_GAME_CATEGORY_MSG_DESELECTED = 85,    // -, -
    OB_GAME_CATEGORY_MSG_ADD = 87,           // const MissionCliObserveGameInfo*, -
    OB_GAME_CATEGORY_MSG_GET_KEYS = 88,      // OB_GAME_KEYS_*, Array<uint32_t>*
    OB_GAME_CATEGORY_MSG_IS_EMPTY = 89,      // -, uint32_t* (required)
    OB_GAME_CATEGORY_MSG_GET_HEADING = 90,   // -, Array<char16_t>* decoded (required)
    OB_GAME_CATEGORY_MSG_GET_SELECTED = 91,  // -, uint32_t* key, 0 for none (required)
    OB_GAME_CATEGORY_MSG_REMOVE = 92,        // game key, -
    OB_GAME_CATEGORY_MSG_SELECT_FIRST = 93,  // -, uint32_t* key or null
};
// The category's create parameter.
struct ObGameCategoryCreate {
    uint32_t code;
    const char16_t* heading;  // coded
};

// The card: message 86 with a game key (0: nothing shown); timer 0 moves the running time on.
constexpr uint32_t OB_GAME_CARD_MSG_SHOW = 86;
enum : uint32_t {
    OB_GAME_CARD_CHILD_TEAM1 = 0,
    OB_GAME_CARD_CHILD_TEAM2 = 1,
    OB_GAME_CARD_CHILD_VERSUS = 2,
    OB_GAME_CARD_CHILD_MISSION = 3,
    OB_GAME_CARD_CHILD_TIME = 4,
    OB_GAME_CARD_CHILD_TABARD1 = 5,
    OB_GAME_CARD_CHILD_TABARD2 = 6,
    OB_GAME_CARD_CHILD_MISSION_IMAGE = 7,
    OB_GAME_CARD_CHILDREN = 8
};
// Children of an entry.
enum : uint32_t {
    OB_GAME_ENTRY_CHILD_ICON = 0,
    OB_GAME_ENTRY_CHILD_SELECT = 1,
    OB_GAME_ENTRY_CHILD_EVENT = 2,
    OB_GAME_ENTRY_CHILD_TITLE = 3,
};
