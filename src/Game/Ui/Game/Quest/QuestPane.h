// The detail panes of the quest log: the selected quest (its sub-heading, description and
// steps) or the current mission's objectives. Each is made with its QuestTag as the create
// parameter (const QuestTag*). Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void QuestChallengeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void QuestMissionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t QUEST_PANE_MSG_GET_TAG = 85;  // p2 QuestTag*
constexpr uint32_t QUEST_CHALLENGE_CHILD_STEPS = 0, QUEST_CHALLENGE_CHILD_DESCRIPTION = 1,
                   QUEST_CHALLENGE_CHILD_HEADING = 2;
constexpr uint32_t QUEST_MISSION_CHILD_VIEW = 0;
