// The quest log's list: quests and the mission entry in collapsible groups, each group
// headed by a text and remembered open or closed by that text for as long as the program
// runs. Everything is addressed by QuestTag; messages and notifications in QuestTypes.h.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The list (a game controller); its content is the list of groups.
void QuestListProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Child 0 of the list: the selectable list of group frames (item code = the group key).
constexpr uint32_t QUEST_LIST_CHILD_GROUPS = 0;
// Children of a group: its header and the selectable list of its entries.
constexpr uint32_t QUEST_GROUP_CHILD_HEADER = 0, QUEST_GROUP_CHILD_ENTRIES = 1;
// The group keys that are no hash of a group text.
constexpr uint32_t QUEST_GROUP_KEY_MISSION = 0, QUEST_GROUP_KEY_FIXED = 1;
// An entry's item code in its group: the mission entry 0, a quest this plus its id.
constexpr uint32_t QUEST_ITEM_CODE_CHALLENGE_FIRST = 0x80000000;
