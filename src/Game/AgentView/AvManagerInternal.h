// The view manager's state, shared by its files (array and frame, picking, target cycling).
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Services/Partition/Partition.h"
#include "Game/AgentView/AvManager.h"
#include "Game/AgentView/AvView.h"

using IAgentView::CAgentData;

// The keyboard target cycle: the current view, its filter, the origin it scores from and the
// views visited so far (through m_selectLink), oldest first.
struct TargetCycle {
    TargetCycle() : visited(LINK_OFFSET(CAgentData, m_selectLink)) {}

    CAgentData* current = nullptr;
    uint32_t filter = 0;
    float originX = 0, originY = 0, originHeading = 0;
    List<CAgentData> visited;
};

struct ManagerState {
    ManagerState() : charList(LINK_OFFSET(CAgentData, m_typeLink)), otherList(LINK_OFFSET(CAgentData, m_typeLink)) {}

    Array<CAgentData*> agents;
    List<CAgentData> charList;
    List<CAgentData> otherList;
    Partition partition;
    int32_t queryCounter = 0;
    Array<HModel> frameModels;
    Array<HHandle> deferred;
    Array<CAgentData*> reusable;
    uint32_t focusAgent = 0;
    uint32_t focusMarker = 0;
    float focusPoint[3] = {};
    uint32_t filterA = 0;
    uint32_t filterB = 0;
    uint32_t mode = 0;
    int32_t suspension = 0;
    int32_t refCountAlert = 0;
    uint32_t floatingTextMode = 0;
    uint32_t displaySwitches = 0;  // bit n: EAvDisplaySwitch n on
    Array<CAgentData*> pickCandidates;
    TargetCycle cycle;
};

extern ManagerState s_manager;

// Whether the last culling found the view in either visibility set.
inline bool AvManagerIsVisible(const CAgentData* view) {
    const int32_t* stamp = view->m_partitionItem.m_user;
    return stamp[0] == s_manager.queryCounter || stamp[1] == s_manager.queryCounter;
}
// Moves the cycle off a view that is leaving and unlinks it from the visited list.
void AvCycleForget(CAgentData* view);
