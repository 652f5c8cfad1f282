// The task tracker of the HUD (the game view's child 123): a frame shared by the tracker,
// which keeps the open objectives of the current mission or else the open steps of the
// active quest in view with an icon, and the input guide of gamepad play. It reads the
// character's quests and objectives and only ever asks for a missing quest description.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The HUD frame; no create parameter.
void QuestTaskTrackerProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t QUEST_TRACKER_CHILD_TRACKER = 0, QUEST_TRACKER_CHILD_INPUT_GUIDE = 1000;
// Children of the tracker.
constexpr uint32_t QUEST_TRACKER_CHILD_ICON = 0, QUEST_TRACKER_CHILD_LABEL = 1;
// The window preferences of the two, and the quest icon.
constexpr uint32_t QUEST_TRACKER_PREF_TRACKER = 35, QUEST_TRACKER_PREF_INPUT_GUIDE = 14;
constexpr uint32_t QUEST_TRACKER_ICON_QUEST = 164483;
constexpr float QUEST_TRACKER_WIDTH = 275.0f, QUEST_TRACKER_HUD_HEIGHT = 356.0f;

// What the tracker follows: the objective rows when the character has any (the first open
// one; none when all are done), else the active quest. {-1, -1} is nothing.
struct QuestTrackerChoice {
    uint32_t quest;  // 0xFFFFFFFF: none
    uint32_t row;    // 0xFFFFFFFF: none
};
QuestTrackerChoice QuestTaskTrackerChoose(uint32_t index);
