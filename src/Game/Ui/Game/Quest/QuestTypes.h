// The tag that names one entry of the quest windows, and the messages the quest list, its
// groups and entries exchange. Tags travel by pointer in p1 and are written through p2.
// Interactive thread only.
#pragma once

#include <cstdint>

enum : uint32_t {
    QUEST_TYPE_CHALLENGE = 0,  // a quest of the character's quest table; challengeCode is its id
    QUEST_TYPE_MISSION = 1,    // the one entry standing for the current mission's objectives
    QUEST_TYPES = 2,           // no entry
};

struct QuestTag {
    uint32_t questType;
    uint32_t challengeCode;
};

constexpr QuestTag QUEST_TAG_NONE = {QUEST_TYPES, 0xFFFFFFFF};
constexpr uint32_t QUEST_MISSION_NONE = 880;
constexpr uint32_t QUEST_MAP_OUTPOST = 0;     // the mission client's map type of an outpost  // the quest belongs to no mission

inline bool QuestTagEqual(const QuestTag& a, const QuestTag& b) {
    return a.questType == b.questType && (a.questType != QUEST_TYPE_CHALLENGE || a.challengeCode == b.challengeCode);
}

// Flags of a quest as the character client keeps them.
enum : uint32_t {
    QUEST_FLAG_DESC_FILLED = 0x01,
    QUEST_FLAG_NAME_FORMAT = 0x02,  // the name shows through text 1121
    QUEST_FLAG_GUIDE = 0x04,
    QUEST_FLAG_NO_ABANDON = 0x08,
    QUEST_FLAG_MISSION = 0x10,      // belongs to the current mission: grouped with the mission entry
    QUEST_FLAG_FIXED_GROUP = 0x20,  // kept in the fixed group of text 1124
    QUEST_FLAG_ALT_HEADING = 0x40,  // its group heading uses text 71288 instead of 1125
};

// UI notifications of the character client that the quest windows follow.
enum : uint32_t {
    QUEST_UI_ADDED = 0x1000014E,
    QUEST_UI_DESC_FILLED = 0x1000014F,
    QUEST_UI_REMOVED = 0x10000152,
    QUEST_UI_ACTIVATED = 0x10000153,
    QUEST_UI_NAME_FORMAT = 0x10000154,
    QUEST_UI_OBJECTIVE_ADDED = 0x1000015A,
    QUEST_UI_OBJECTIVE_DONE = 0x1000015B,
    QUEST_UI_OBJECTIVE_TEXT = 0x1000015C,
    // The whole range of the client's quest and objective notes, the completions among them.
    QUEST_UI_FIRST = 0x1000014C,
    QUEST_UI_LAST = 0x1000015C,
};

// Messages of the quest list (p1 const QuestTag*, p2 QuestTag* out).
enum : uint32_t {
    QUEST_LIST_MSG_ADD = 85,
    QUEST_LIST_MSG_GET_SELECTED = 86,
    QUEST_LIST_MSG_REMOVE = 87,
    QUEST_LIST_MSG_SELECT = 88,
};
// Notifications of the quest list to its parent (p1 const QuestTag*).
enum : uint32_t {
    QUEST_LIST_NOTIFY_CLEARED = 7,  // the selected entry lost its selection
    QUEST_LIST_NOTIFY_PICKED = 8,   // an entry became selected
};

// Messages of a group of the list.
enum : uint32_t {
    QUEST_GROUP_MSG_CLEAR_SELECTION = 85,
    QUEST_GROUP_MSG_SELECT_FIRST = 86,
    QUEST_GROUP_MSG_ADD = 87,           // p1 const QuestTag*
    QUEST_GROUP_MSG_IS_EMPTY = 88,      // p2 uint32_t*
    QUEST_GROUP_MSG_GET_HEADING = 89,   // p2 Array<char16_t>*: the decoded heading
    QUEST_GROUP_MSG_GET_SELECTED = 90,  // p2 QuestTag*
    QUEST_GROUP_MSG_GET_SORT_CODE = 91, // p2 uint32_t*
    QUEST_GROUP_MSG_REMOVE = 92,        // p1 const QuestTag*
    QUEST_GROUP_MSG_SELECT = 93,        // p1 const QuestTag*
};

// Messages of an entry of a group.
enum : uint32_t {
    QUEST_ENTRY_MSG_DESELECTED = 85,
    QUEST_ENTRY_MSG_SELECTED = 86,
    QUEST_ENTRY_MSG_GET_GUIDE = 87,       // p2 uint32_t*
    QUEST_ENTRY_MSG_GET_NAME = 88,        // p2 Array<char16_t>*: the decoded name
    QUEST_ENTRY_MSG_GET_TAG = 89,         // p2 QuestTag*
    QUEST_ENTRY_MSG_REFRESH = 90,
    QUEST_ENTRY_MSG_GET_CODED_NAME = 91,  // p2 Array<char16_t>*
    QUEST_ENTRY_MSG_IS_GUIDE = 92,        // p2 uint32_t*
};
