// What the party search's list, categories and entries say to each other. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Messages of a party entry (85 and 86 are the selectable list's deselect and select).
enum : uint32_t {
    PT_SEARCH_ENTRY_MSG_SIZE = 87,       // -, -: redraw the size
    PT_SEARCH_ENTRY_MSG_REFRESH = 89,    // -, -
    PT_SEARCH_ENTRY_MSG_MARKS = 90,      // const PtSearchMarkUpdate*, -
    PT_SEARCH_ENTRY_MSG_CHANGED = 91,    // change bits (0: everything), -
    PT_SEARCH_ENTRY_MSG_GET_MARKS = 92,  // -, uint32_t* out (required)
};
// An entry's notification for a double click (a single click asks for the selection).
constexpr uint32_t PT_SEARCH_ENTRY_NOTIFY_DOUBLE_CLICK = 9;

// The chat filter level changed: every entry shows its description again.
constexpr uint32_t PT_SEARCH_UI_CHAT_FILTER = 0x1000013F;

// New marks = (old marks without clear) with set.
struct PtSearchMarkUpdate {
    uint32_t searchId;
    uint32_t one;
    uint32_t set;
    uint32_t clear;
};

// Messages of a category (sent by the party list).
enum : uint32_t {
    PT_SEARCH_CATEGORY_MSG_ADD = 85,       // const uint32_t* search id, -: add and retitle
    PT_SEARCH_CATEGORY_MSG_FILL = 86,      // the same without the title (the first fill)
    PT_SEARCH_CATEGORY_MSG_OWN_ID = 87,    // -, -: the own advert changed; marks cleared
    PT_SEARCH_CATEGORY_MSG_OWN_SIZE = 88,  // -, -
    PT_SEARCH_CATEGORY_MSG_SORT = 89,      // -, -: install the order and sort
    // 90: PT_SEARCH_CATEGORY_MSG_COUNT_SHOWN (PtSearch.h)
    PT_SEARCH_CATEGORY_MSG_REMOVE = 91,        // search id, uint32_t* was removed (required)
    PT_SEARCH_CATEGORY_MSG_SELECT_FIRST = 92,  // -, uint32_t* out id (0 none)
    PT_SEARCH_CATEGORY_MSG_MARKS = 93,         // const PtSearchMarkUpdate* (the entry must exist), -
    PT_SEARCH_CATEGORY_MSG_SELECT = 94,        // search id or 0 to clear, -
    PT_SEARCH_CATEGORY_MSG_ALL_ENTRIES = 95,   // change bits for every entry, -
    PT_SEARCH_CATEGORY_MSG_FILTER = 96,        // -, -
    PT_SEARCH_CATEGORY_MSG_CHANGED = 97,       // const PtSearchChange*, uint32_t* found
};

struct PtSearchChange {
    uint32_t searchId;
    uint32_t bits;
};

// The window's advert row.
void PtSearchDescription(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t PT_SEARCH_DESCRIPTION_CHILD_EDIT = 0, PT_SEARCH_DESCRIPTION_CHILD_TYPE = 1;
enum : uint32_t {
    PT_SEARCH_DESCRIPTION_MSG_TEXT = 85,    // maximum characters with the terminator, char16_t* out (required)
    PT_SEARCH_DESCRIPTION_MSG_LENGTH = 86,  // -, uint32_t* out (required)
    PT_SEARCH_DESCRIPTION_MSG_TYPE = 87,    // -, uint32_t* out (required)
    PT_SEARCH_DESCRIPTION_MSG_RESYNC = 88,  // clear (not null), -
};
constexpr uint32_t PT_SEARCH_DESCRIPTION_NOTIFY_CONFIRMED = 7;  // the player confirmed the text
constexpr uint32_t PT_SEARCH_DESCRIPTION_NOTIFY_TYPE = 8;       // p1 the chosen search type
