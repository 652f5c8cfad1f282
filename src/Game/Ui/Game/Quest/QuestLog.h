// The quest log: the floating window ("Quest" of the game view's dialog table) in which the
// player browses the quests and the mission's objectives, reads the selected one, makes a
// quest the active one and abandons a quest. It keeps no quest data: the character client
// tells it of every change. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The window's procedure, placed by the game view on the dialog's frame.
void Quest(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    QUEST_LOG_CHILD_ABANDON = 0,
    QUEST_LOG_CHILD_CONFIRM = 1,  // while the abandon confirmation is open
    QUEST_LOG_CHILD_LIST = 3,     // the view whose page is the quest list
    QUEST_LOG_CHILD_LIST_HEADING = 4,
    QUEST_LOG_CHILD_DESC_HEADING = 5,
    QUEST_LOG_CHILD_DESC = 6,     // the view whose header is the selected entry's pane
};
constexpr uint32_t QUEST_LOG_MSG_GET_PANE_TAG = 85;  // p2 QuestTag*
