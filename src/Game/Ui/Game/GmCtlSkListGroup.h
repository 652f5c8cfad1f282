// The skill list's groups and entries. A group is a header (its name and entry count, a click
// opens or closes it) over a selectable list of entries, one entry per copy of a skill; an
// entry shows its skill as a large icon, a small icon or a row with name and costs, carries
// the skill tooltip, highlights on hover and selection and can be dragged onto bars and slots.
// Both talk to the skill list by the messages and notifications below. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Frame/Frame.h"

// The frame classes. Group create parameter: a GmCtlSkListGroupCreate; entry create parameter:
// a GmCtlSkListEntryRec (the skill required).
void GmCtlSkListGroupProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmCtlSkListEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// An entry as the skill list's callers give it and entries keep it.
struct GmCtlSkListEntryRec {
    uint32_t skillId;
    uint32_t flags;  // GM_CTL_SK_LIST_ENTRY_FLAG_*
};
constexpr uint32_t GM_CTL_SK_LIST_ENTRY_FLAG_GREY = 0x1;
constexpr uint32_t GM_CTL_SK_LIST_ENTRY_FLAG_TAG_A = 0x2;  // tag text 903
constexpr uint32_t GM_CTL_SK_LIST_ENTRY_FLAG_TAG_B = 0x4;  // tag text 904

struct GmCtlSkListGroupCreate {
    uint32_t sortCode;
    const char16_t* name;  // coded, or null: no header
    CtlFrameListSortProc entryOrder;
};

// The entry's item code in its group: copy index << 16 | skill, both below 1 << 16.
constexpr uint32_t GmCtlSkListEntryCode(uint32_t skill, uint32_t copy) { return copy << 16 | skill; }

// Group messages (p1, p2).
enum : uint32_t {
    GM_CTL_SKILL_LIST_GROUP_MSG_CLEAR_SELECTION = 85,  // -, -
    GM_CTL_SKILL_LIST_GROUP_MSG_SELECT_FIRST = 86,     // -, -: only when nothing is selected
    GM_CTL_SKILL_LIST_GROUP_MSG_ADD = 87,              // const GmCtlSkListEntryRec*, -
    GM_CTL_SKILL_LIST_GROUP_MSG_REMOVE = 88,           // skill: its highest copy (fatal without one)
    GM_CTL_SKILL_LIST_GROUP_MSG_IS_EMPTY = 89,         // -, uint32_t*
    GM_CTL_SKILL_LIST_GROUP_MSG_GET_NAME = 90,         // -, Array<char16_t>*: the header's decoded name
    GM_CTL_SKILL_LIST_GROUP_MSG_GET_SELECTION = 91,    // -, GmCtlSkListEntryRec* (zeroed without one)
    GM_CTL_SKILL_LIST_GROUP_MSG_GET_COPY_COUNT = 92,   // skill, uint32_t*
    GM_CTL_SKILL_LIST_GROUP_MSG_COLLECT = 93,          // -, Array<GmCtlSkListEntryRec>*: appended in list order
    GM_CTL_SKILL_LIST_GROUP_MSG_GET_SORT_CODE = 94,    // -, uint32_t*
    GM_CTL_SKILL_LIST_GROUP_MSG_SELECT = 95,           // skill: its copy 0, when there is one
    GM_CTL_SKILL_LIST_GROUP_MSG_SET_USER = 96,         // agent, -
    GM_CTL_SKILL_LIST_GROUP_MSG_SET_VIEW_MODE = 97,    // view mode, -
    GM_CTL_SKILL_LIST_GROUP_MSG_SET_EXPANDED = 98,     // bool, -
    // Entries kept across a regroup: RELEASE moves every entry, as it is, under the frame p1
    // and appends their ids in list order to the Array<uint32_t>* p2 (the group is left empty,
    // to be destroyed); ADOPT takes such an entry p1 in as ADD would make it, under its next
    // copy code, in its sorted place (found from the end of the list). The header's count
    // waits for SHOW_COUNT, sent once the last entry is in: each new count is a decode of
    // the header's text, and a regroup adopts every entry of the list.
    GM_CTL_SKILL_LIST_GROUP_MSG_RELEASE = 99,
    GM_CTL_SKILL_LIST_GROUP_MSG_ADOPT = 100,
    GM_CTL_SKILL_LIST_GROUP_MSG_SHOW_COUNT = 101,  // -, -: the header shows the entry count
};
// Group notifications: 8 asks the owner's list to select the group; 9 its selection was
// cleared; 10 and 11 an entry's drag size and drag allowed questions (the entry's p1, p2);
// 12 the header was clicked (p1: the header's new state); 13 the name resolved (re-sort the group); 14 p1 -> the selected
// GmCtlSkListEntryRec.
enum : uint32_t {
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECT = 8,
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_CLEARED = 9,
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_SIZE = 10,
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_DRAG_ALLOWED = 11,
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_TOGGLE = 12,
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_RESORT = 13,
    GM_CTL_SKILL_LIST_GROUP_NOTIFY_SELECTED = 14,
};
constexpr uint32_t GM_CTL_SKILL_LIST_GROUP_CHILD_HEADER = 0, GM_CTL_SKILL_LIST_GROUP_CHILD_ENTRIES = 1;
constexpr uint32_t GM_CTL_SKILL_LIST_GROUP_STYLE_NO_SELECT = 0x1000;  // entries never show selected

// Entry messages (p1, p2); 85 and 86 are the selectable list's deselect and select.
enum : uint32_t {
    GM_CTL_SKILL_LIST_ENTRY_MSG_GET_NAME = 87,       // -, Array<char16_t>*: the decoded name
    GM_CTL_SKILL_LIST_ENTRY_MSG_GET_ENTRY = 88,      // -, GmCtlSkListEntryRec*
    GM_CTL_SKILL_LIST_ENTRY_MSG_SET_USER = 89,       // agent, -
    GM_CTL_SKILL_LIST_ENTRY_MSG_SET_VIEW_MODE = 90,  // GM_CTL_SKILL_LIST_VIEW_*, -
};
// Entry notifications: 8 a press (select me); 9 p2 -> MathVec2 drag image size (56 x 56 unless
// answered); 10 p2 -> uint32_t allowed (0, the default, refuses the drag); 11 the name resolved.
enum : uint32_t {
    GM_CTL_SKILL_LIST_ENTRY_NOTIFY_SELECT = 8,
    GM_CTL_SKILL_LIST_ENTRY_NOTIFY_DRAG_SIZE = 9,
    GM_CTL_SKILL_LIST_ENTRY_NOTIFY_DRAG_ALLOWED = 10,
    GM_CTL_SKILL_LIST_ENTRY_NOTIFY_RESORT = 11,
};
// Entry children by view mode: 1 the skill image (modes 0 to 2); mode 2 also 0 the selection
// highlight, 6 the name, 7 the tag or 2 to 5 the cost columns.
enum : uint32_t {
    GM_CTL_SKILL_LIST_ENTRY_CHILD_SELECTION = 0,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_IMAGE = 1,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_COST = 2,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_ACTIVATION = 3,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_RECHARGE = 4,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_EXTRA = 5,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_NAME = 6,
    GM_CTL_SKILL_LIST_ENTRY_CHILD_TAG = 7,
};

// View modes: large icons, small icons, detailed rows, none (the initial state).
enum : uint32_t {
    GM_CTL_SKILL_LIST_VIEW_LARGE = 0,
    GM_CTL_SKILL_LIST_VIEW_SMALL = 1,
    GM_CTL_SKILL_LIST_VIEW_DETAILS = 2,
    GM_CTL_SKILL_LIST_VIEW_NONE = 3,
    SKILL_LIST_VIEW_MODES = 3
};

// The grid of view modes 0 and 1, for a list of `count` items of `cell` size in `width`:
// the columns (at least 1) and the left edge of the first column.
struct GmCtlSkListGrid {
    uint32_t columns;
    float left;
};
GmCtlSkListGrid GmCtlSkListGridFor(float width, float cellWidth);
