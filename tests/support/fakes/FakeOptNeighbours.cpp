#include "support/fakes/FakeOptNeighbours.h"

#include <string>

#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/Alert/Box/AlertBox.h"
#include "Game/Ui/Ui.h"
#include "support/CallLog.h"

FakeOptKnobs g_fakeOpt;

namespace {
std::string N(uint32_t v) { return std::to_string(v); }
}  // namespace

void MapSetPref(uint32_t pref, uint32_t value) {
    CallLogAdd("MapSetPref(" + N(pref) + "," + N(value) + ")");
    if (pref < MAP_PREFS) g_fakeOpt.mapPrefs[pref] = value;
}
uint32_t MapGetPref(uint32_t pref) { return pref < MAP_PREFS ? g_fakeOpt.mapPrefs[pref] : 0; }
void MapApplyTerrainPrefs() { CallLogAdd("MapApplyTerrainPrefs"); }

void PostProcSetQuality(uint32_t requested) {
    CallLogAdd("PostProcSetQuality(" + N(requested) + ")");
    g_fakeOpt.postProcRunning = true;
}
void PostProcRelease() {
    CallLogAdd("PostProcRelease");
    g_fakeOpt.postProcRunning = false;
}
uint32_t PostProcGetFlags() { return g_fakeOpt.postProcRunning ? 1 : 0; }

void AvShadowSetQuality(uint32_t quality) {
    CallLogAdd("AvShadowSetQuality(" + N(quality) + ")");
    g_fakeOpt.shadowQuality = quality;
}
uint32_t AvShadowGetQuality() { return g_fakeOpt.shadowQuality; }

void PrGetGraphicsDefaults(bool, PrGraphicsDefaults* out) { *out = g_fakeOpt.graphicsDefaults; }
void UiApplyFpsLimit(uint32_t fps) { CallLogAdd("UiApplyFpsLimit(" + N(fps) + ")"); }

void AlertShowMessage(const char*, uint32_t linkId) { CallLogAdd("Alert(" + N(linkId) + ")"); }
