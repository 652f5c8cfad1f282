// The select mission dialog (the game view's floating dialog "SelectMission"): the player
// picks one mission of a list handed to it, or a random one, and a foe option; the dialog
// reports the choice to its parent and goes. It holds no game state and calls no client.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct GmSelectMissionList {
    const uint32_t* missions;  // ids below MISSIONS
    uint32_t capacity;
    uint32_t count;  // not 0 ("m_missionList.Count()")
};
struct GmSelectMissionFoeOption {
    uint32_t value;  // reported back
    uint32_t nameText;
    uint32_t descriptionText;
};
struct GmSelectMissionFoeList {
    const GmSelectMissionFoeOption* options;
    uint32_t capacity;
    uint32_t count;  // not 0 ("createParam.Count()")
};
// Create parameter: const GmSelectMissionCreate*; both lists are required.
struct GmSelectMissionCreate {
    const GmSelectMissionList* missions;
    const GmSelectMissionFoeList* foes;
};
void SelectMission(const FrameMsgHdr* hdr, void* p1, void* p2);

// The answer to the parent when the player accepts (p1 -> GmSelectMissionChoice); the dialog
// then destroys itself. Cancel reports nothing.
constexpr uint32_t GM_SELECT_MISSION_NOTIFY_CHOSEN = 7;
struct GmSelectMissionChoice {
    uint32_t mission;
    uint32_t foeValue;  // 0xFFFFFFFF when the foe pane gave none
};

constexpr uint32_t GM_SELECT_MISSION_CHILD_ACCEPT = 0, GM_SELECT_MISSION_CHILD_CANCEL = 1, GM_SELECT_MISSION_CHILD_LIST = 2,
                   GM_SELECT_MISSION_CHILD_FOES = 3;
// Children of the foe pane, and of a mission entry.
constexpr uint32_t GM_SELECT_MISSION_FOE_CHILD_DROP = 0, GM_SELECT_MISSION_FOE_CHILD_DESCRIPTION = 1,
                   GM_SELECT_MISSION_FOE_CHILD_LABEL = 2, GM_SELECT_MISSION_FOE_CHILD_MISSION = 3;
constexpr uint32_t GM_SELECT_MISSION_ENTRY_CHILD_DESCRIPTION = 1, GM_SELECT_MISSION_ENTRY_CHILD_NAME = 2;
// The list's entry that stands for a random mission of the list.
constexpr uint32_t GM_SELECT_MISSION_RANDOM = 0;
// Entry notifications: select me; open me (a double click).
constexpr uint32_t GM_SELECT_MISSION_ENTRY_NOTIFY_SELECT = 8, GM_SELECT_MISSION_ENTRY_NOTIFY_OPEN = 9;
