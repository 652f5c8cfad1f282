// The selection's state, shared by its state file and its scoring pass.
#pragma once

#include <cstdint>

#include "Game/AgentView/AgentView.h"

struct AvSelectState {
    uint32_t manual = 0;
    uint32_t automatic = 0;
    uint32_t restore = 0;  // a removed manual target to select again when its view returns
    uint32_t highlight = 0;
    bool facing = false;
    bool proximity = false;
    EAvAutoTargetMode mode = AV_AUTO_TARGET_POINTER;
    bool autoWithManual = false;
    float aim[2] = {0, 0};
    bool aimActive = false;
    // After a change of the automatic target it keeps a bonus that fades over this time.
    float retargetDelay = 0;
    float autoPreferTime = 0;
    float accumulated = 0;
    uint32_t countdown = 0;
    uint32_t filter = 0xffffffff;
    uint32_t savedManual = 0;
    uint32_t savedHighlight = 0;
};

extern AvSelectState g_avSelect;

constexpr float AV_SELECT_RETARGET_DELAY = 0.2f;
