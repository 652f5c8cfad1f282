// The automated tournament window: the tournaments the server runs by itself, listed by start
// time with the selected one's details, and one tournament's view with its instances (the
// parallel brackets, numbered from 1) and the parties of the chosen instance as match pairs or
// as standings. The window reads the mission client's tournament table and asks for the shown
// instance every 5 s. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The floating dialog "AutoTourn". The create parameter may point to an agent id: a valid
// agent's name is the title.
void AutoTourn(const FrameMsgHdr* hdr, void* p1, void* p2);

// The context of the game view's lifetime: per tournament, the instance looked at last.
void AtnContextCreate();
void AtnContextDestroy();
void AtnContextReset();
uint32_t AtnContextGetInstance(uint32_t tournId);  // 0: none remembered
void AtnContextSetInstance(uint32_t tournId, uint32_t instance);

// The pieces inside the window, exposed for their own tests.
void AtnTournamentListPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnTournamentListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnTournamentItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnTournamentDetailProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnViewPartiesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnPartyListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnPartyHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnPartyCategory(const FrameMsgHdr* hdr, void* p1, void* p2);
void AtnPartyRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The mode menu's entry art (a class over UiCtlDropMenuBtnProc).
void AtnModeEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t ATN_NO_TEXT = 100298;
constexpr uint32_t ATN_MSG_FIRST = 85;  // the lowest of the pieces' own message ids

// Messages of the window.
constexpr uint32_t ATN_MSG_SHOW_TOURN = 85;  // const uint32_t* tournament id
// Page modes of the window.
enum : uint32_t { ATN_PAGE_VIEW = 0, ATN_PAGE_LIST = 1, ATN_PAGE_NONE = 2 };
enum : uint32_t { ATN_CHILD_VIEW = 0, ATN_CHILD_LIST_PAGE = 1 };

// Display modes (value preference 0); 2 until one is set lists all parties.
enum : uint32_t { ATN_MODE_PAIRINGS = 0, ATN_MODE_ALL = 1, ATN_MODE_UNSET = 2 };

// Messages and notifications of the tournament view.
enum : uint32_t {
    ATN_VIEW_MSG_BACK_BUTTON = 85,  // p1 non-zero shows it
    ATN_VIEW_MSG_REFRESH = 86,
    ATN_VIEW_MSG_INSTANCE = 87,  // p1 instance (not 0)
    ATN_VIEW_MSG_MODE = 88,      // p1 display mode
    ATN_VIEW_MSG_CHECK = 89,
    ATN_VIEW_MSG_TOURN = 90,  // p1 tournament id
};
enum : uint32_t {
    ATN_VIEW_NOTIFY_BACK = 7,
    ATN_VIEW_NOTIFY_CLOSE = 8,
    ATN_VIEW_NOTIFY_INSTANCE = 9,  // p1 instance
    ATN_VIEW_NOTIFY_MODE = 10,     // p1 display mode
};
enum : uint32_t {
    ATN_VIEW_CHILD_DETAIL = 0,
    ATN_VIEW_CHILD_BACK = 1,
    ATN_VIEW_CHILD_CLOSE = 2,
    ATN_VIEW_CHILD_HEADING = 3,
    ATN_VIEW_CHILD_INSTANCES = 4,
    ATN_VIEW_CHILD_MODE = 5,
    ATN_VIEW_CHILD_PARTIES = 6,
};

// The list page, the list and its items.
enum : uint32_t { ATN_LIST_MSG_REFILL = 85, ATN_LIST_MSG_MARKS = 86 };
enum : uint32_t { ATN_LIST_NOTIFY_CLOSE = 7, ATN_LIST_NOTIFY_OPEN = 8 };  // p1 tournament id
enum : uint32_t {
    ATN_PAGE_CHILD_CLOSE = 0,
    ATN_PAGE_CHILD_OPEN = 1,
    ATN_PAGE_CHILD_HEADING = 2,
    ATN_PAGE_CHILD_LIST = 3
};
enum : uint32_t { ATN_TLIST_CHILD_VIEW = 0, ATN_TLIST_CHILD_DETAIL = 1 };
enum : uint32_t { ATN_TLIST_NOTIFY_OPEN = 7, ATN_TLIST_NOTIFY_SELECTED = 8 };
enum : uint32_t {
    ATN_ITEM_MSG_DESELECT = 85,
    ATN_ITEM_MSG_SELECT = 86,
    ATN_ITEM_MSG_SHOW = 104,        // const IAtn::Tourn*
    ATN_ITEM_MSG_REGISTERED = 105,  // p1 non-zero: registered
};
enum : uint32_t { ATN_ITEM_CHILD_SELECTION = 0, ATN_ITEM_CHILD_NAME = 1, ATN_ITEM_CHILD_MARKER = 2 };

// The detail pane.
enum : uint32_t { ATN_DETAIL_MSG_REFRESH = 85, ATN_DETAIL_MSG_SET = 86 };  // 86: p1 tournament id
enum : uint32_t {
    ATN_DETAIL_CHILD_DESC = 0,
    ATN_DETAIL_CHILD_FURTHER = 1,
    ATN_DETAIL_CHILD_TICKETS = 2,
    ATN_DETAIL_CHILD_NAME = 3,
    ATN_DETAIL_CHILD_NUMBERS = 4,
    ATN_DETAIL_CHILD_SCHEDULE = 5,
};

// The party list, its categories and rows.
struct AtnInstanceKey {
    uint32_t tournId;
    uint32_t instance;
};
enum : uint32_t {
    ATN_PARTIES_MSG_REFRESH = 85,
    ATN_PARTIES_MSG_SET = 86,   // const AtnInstanceKey*
    ATN_PARTIES_MSG_MODE = 87,  // p1 display mode
};
enum : uint32_t { ATN_PARTIES_CHILD_VIEW = 0, ATN_PARTIES_CHILD_MESSAGE = 1 };
constexpr uint32_t ATN_HEADER_MSG_TYPE = 85;         // p1 tournament type
enum : uint32_t { ATN_HEADER_CHILD_SEPARATOR = 0 };  // columns 1 to 5 are children 1 to 5

// A row as the party list hands it to a category and a row.
struct AtnRowRecord {
    uint32_t phase;
    uint32_t category;  // 0, 1 or 2
    uint32_t slot;      // 0/1 and 2/3 the two parties of a pair, 4 a party alone
    uint32_t index;     // the party's index in its instance
    AtnInstanceKey key;
};
enum : uint32_t {
    ATN_CATEGORY_MSG_ADD = 86,  // const AtnRowRecord* (85 does the same)
    ATN_CATEGORY_MSG_CLEAR = 87,
    ATN_CATEGORY_MSG_SET = 88,  // const uint32_t[2] {category, phase}
};
enum : uint32_t { ATN_CATEGORY_CHILD_HEADER = 0, ATN_CATEGORY_CHILD_ROWS = 1 };
constexpr uint32_t ATN_ROW_MSG_SHOW = 85;  // const AtnRowRecord*
enum : uint32_t {
    ATN_ROW_CHILD_NAME = 0,
    ATN_ROW_CHILD_RANK = 1,
    ATN_ROW_CHILD_RESULTS = 2,
    ATN_ROW_CHILD_RATING = 3,
    ATN_ROW_CHILD_STATUS = 4,
};
constexpr uint32_t ATN_SLOT_ALONE = 4;
