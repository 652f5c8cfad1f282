// What the game view's key commands drive below the UI, for the UI tests that build the view:
// the carried bundle and the name display of the agent views as knobs (the selected targets
// are FakeGmSkNeighbours.h's, linked beside this file); the
// actions sent to the server, the target cycles, chat commands, and the debug switches of the
// map, the models and the agent views logged ("CharCliDropBundle", "CancelAction",
// "ReportStop", "AvCycleNext(0x2008)", "AvSelectSetManual(7)", "Send(/.write)" (FakeGmViewNeighbours.cpp),
// "MapTogglePathDebug(60FF0000)", "MapToggleTerrainDebug", "MapVisToggleVisData", ...).
#pragma once

#include <cstdint>

struct FakeGmKeysKnobs {
    uint32_t bundle = 0;             // CharCliAgentGetBundle of every agent
    uint32_t nameMask = 0;           // what AvSetLabelFilterB was last given
    uint32_t locations = 0;          // MapGetMissionStartCount
    bool developer = false;          // MissionCliIsDeveloper
    int32_t forceAnimate = 0;        // ModelForceAnimate's count: pushes less pops
};

extern FakeGmKeysKnobs g_fakeGmKeys;
