#include "support/fakes/FakeGmViewKeys.h"

#include <cstdio>
#include <string>

#include "Game/AgentView/AgentView.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Char/Cli/CharCliAction.h"
#include "Game/Comm/CommCli.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapVis.h"
#include "Engine/Model/Model.h"
#include "Game/Mission/Cli/MissionCli.h"
#include "support/CallLog.h"

FakeGmKeysKnobs g_fakeGmKeys;

namespace {

std::string Hex(uint32_t value) {
    char text[16];
    snprintf(text, sizeof(text), "0x%x", value);
    return text;
}

// A target cycle finds nothing: the call is logged with its filter.
uint32_t Cycled(const char* name, uint32_t filter) {
    CallLogAdd(std::string(name) + "(" + Hex(filter) + ")");
    return 0;
}

}  // namespace

bool MissionCliIsDeveloper() { return g_fakeGmKeys.developer; }

uint32_t CharCliAgentGetBundle(uint32_t) { return g_fakeGmKeys.bundle; }
void CharCliDropBundle() { CallLogAdd("CharCliDropBundle"); }
void CharCliSendMessage28() { CallLogAdd("CancelAction"); }
uint32_t CharCliReportStop() {
    CallLogAdd("ReportStop");
    return 0;
}

uint32_t AvCycleNearestTarget(uint32_t filter) { return Cycled("AvCycleNearest", filter); }
uint32_t AvCycleNextTarget(uint32_t filter) { return Cycled("AvCycleNext", filter); }
uint32_t AvCyclePrevTarget(uint32_t filter) { return Cycled("AvCyclePrev", filter); }
uint32_t AvCycleRightTarget(uint32_t filter) { return Cycled("AvCycleRight", filter); }
uint32_t AvCycleLeftTarget(uint32_t filter) { return Cycled("AvCycleLeft", filter); }
void AvSetLabelFilterB(uint32_t mask) { g_fakeGmKeys.nameMask = mask; }
void AvLogSave(const char16_t* fileName) { CallLogAdd("AvLogSave(" + CallLogUtf8(fileName) + ")"); }


void MapCyclePropVisMode() { CallLogAdd("MapCyclePropVisMode"); }
void MapToggleTerrainDebug() { CallLogAdd("MapToggleTerrainDebug"); }
void MapToggleTerrainOverlay() { CallLogAdd("MapToggleTerrainOverlay"); }
void MapTogglePathDebug(uint32_t colour) {
    char text[40];
    snprintf(text, sizeof(text), "MapTogglePathDebug(%08X)", colour);
    CallLogAdd(text);
}
void MapVisToggleVisData() { CallLogAdd("MapVisToggleVisData"); }
void MapVisReset() { CallLogAdd("MapVisReset"); }
uint32_t MapGetMissionStartCount(uint32_t) { return g_fakeGmKeys.locations; }

void ModelForceFullDetail(int push) { CallLogAdd("ModelForceFullDetail(" + std::to_string(push) + ")"); }
int32_t ModelForceAnimate(int push) {
    const int32_t step = push ? 1 : -1;
    g_fakeGmKeys.forceAnimate += step;
    return step;
}
