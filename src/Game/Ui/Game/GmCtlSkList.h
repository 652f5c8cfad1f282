// The skill list control: skills grouped under collapsible headers by one of eight sort
// methods, in one of three views, with a sort menu, a view menu, a header text and a card
// showing the selected skill. Windows embed it as a child frame (GmCtlSkListProc) and fill it
// with entries {skill, flags}; it reports selection and the drag questions of its entries and
// card to its parent. Which groups are open is kept per user in the skill list context.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Game/Ui/Game/GmCtlSkListGroup.h"

// The control's class (no create parameter). Style GM_CTL_SKILL_LIST_STYLE_NO_CARD: no card,
// and entries that never show selected.
void GmCtlSkListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The menu buttons (children 1 to 3) and the icons of their drop menus.
void GmCtlSkListMenuProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmCtlSkListMenuIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_CTL_SKILL_LIST_STYLE_NO_CARD = 0x1000;

// Messages (p1, p2).
enum : uint32_t {
    GM_CTL_SKILL_LIST_MSG_CLEAR = 85,           // -, -
    GM_CTL_SKILL_LIST_MSG_ADD = 86,             // const GmCtlSkListEntryRec* (skill non-zero), -
    GM_CTL_SKILL_LIST_MSG_REMOVE = 87,          // const GmCtlSkListEntryRec*: one copy of its skill
    GM_CTL_SKILL_LIST_MSG_IS_EMPTY = 88,        // -, uint32_t* (required)
    GM_CTL_SKILL_LIST_MSG_GET_SELECTION = 89,   // -, GmCtlSkListEntryRec* (required; zeroed without one)
    GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT = 90,  // skill, uint32_t* (required)
    GM_CTL_SKILL_LIST_MSG_SELECT = 91,          // skill: its first copy
    GM_CTL_SKILL_LIST_MSG_SET_USER = 92,        // agent
    GM_CTL_SKILL_LIST_MSG_SET_FILTER = 93,      // filter word
    GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE = 94,   // < GM_CTL_SKILL_LIST_PREF_TYPES, or GM_CTL_SKILL_LIST_PREF_NONE
    GM_CTL_SKILL_LIST_MSG_SET_HEADER = 95,      // coded text
};
// Notifications to the parent: 7 and 8 an entry's or the card's drag size and drag allowed
// questions (their p1, p2); 9 p1 -> GmCtlSkListEntryRec, the new selection (zeroes: none).
enum : uint32_t {
    GM_CTL_SKILL_LIST_NOTIFY_DRAG_SIZE = 7,
    GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOWED = 8,
    GM_CTL_SKILL_LIST_NOTIFY_SELECTION = 9,
};
enum : uint32_t {
    GM_CTL_SKILL_LIST_CHILD_VIEW = 0,
    GM_CTL_SKILL_LIST_CHILD_DECK = 1,
    GM_CTL_SKILL_LIST_CHILD_SORT = 2,
    GM_CTL_SKILL_LIST_CHILD_VIEW_MENU = 3,
    GM_CTL_SKILL_LIST_CHILD_CARD = 4,
    GM_CTL_SKILL_LIST_CHILD_HEADER = 5,
};
// The preferences the list reads: the sort method, the view mode.
constexpr uint32_t GM_CTL_SKILL_LIST_PREF_SORT = 17, GM_CTL_SKILL_LIST_PREF_VIEW = 18;
// Broadcast when the deck menu is chosen: p1 -> GmCtlSkListDeckView.
constexpr uint32_t UI_MSG_SKILL_DECK_VIEW = 0x10000194;
struct GmCtlSkListDeckView {
    uint32_t value33, value34;
    uint32_t flags[5];  // flag preferences 73 to 77
    uint32_t chosen;
};

// Menu button messages: each sets the button's mode and shows the item of the value (p1).
enum : uint32_t {
    GM_CTL_SKILL_LIST_MENU_MSG_RARITY = 85,
    GM_CTL_SKILL_LIST_MENU_MSG_ON_OFF = 86,
    GM_CTL_SKILL_LIST_MENU_MSG_SORT = 87,
    GM_CTL_SKILL_LIST_MENU_MSG_VIEW = 88,
    GM_CTL_SKILL_LIST_MENU_MSG_DECK = 89,  // no value
};
// What a button tells the list when an item is chosen (p1 the item's value), by mode.
enum : uint32_t {
    GM_CTL_SKILL_LIST_MENU_NOTIFY_RARITY = 7,
    GM_CTL_SKILL_LIST_MENU_NOTIFY_ON_OFF = 8,
    GM_CTL_SKILL_LIST_MENU_NOTIFY_SORT = 9,
    GM_CTL_SKILL_LIST_MENU_NOTIFY_VIEW = 10,
};
constexpr uint32_t GM_CTL_SKILL_LIST_MENU_CHILD_DROP = 0;
