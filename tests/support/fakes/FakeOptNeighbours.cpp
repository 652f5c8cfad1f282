/*
 * Holds the state behind the options pages in two global knob records: setters store into them,
 * getters read them back, and a test may change either record directly between calls. Calls that
 * have an effect to check beyond a stored value also go to the call log, in the order they were
 * made. The sound setters for single settings are silent, so a test reads their result from the
 * record.
 */
#include "support/fakes/FakeOptNeighbours.h"

#include <string>

#include "Engine/Map/Map.h"
#include "Engine/Services/PostProc/PostProc.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndMusicAddOn.h"
#include "Game/AgentView/AvShadow.h"
#include "Game/Alert/Box/AlertBox.h"
#include "Game/Ui/Ui.h"
#include "support/CallLog.h"

FakeOptKnobs g_fakeOpt;
FakeOptSound g_fakeOptSound;

namespace {
std::string N(uint32_t v) { return std::to_string(v); }
}  // namespace

void MapSetPref(uint32_t pref, uint32_t value) {
    CallLogAdd("MapSetPref(" + N(pref) + "," + N(value) + ")");
    // The call is logged even when the preference is out of range; just the store is skipped, and
    // MapGetPref answers 0 for such a number.
    if (pref < MAP_PREFS) g_fakeOpt.mapPrefs[pref] = value;
}
uint32_t MapGetPref(uint32_t pref) { return pref < MAP_PREFS ? g_fakeOpt.mapPrefs[pref] : 0; }
void MapApplyTerrainPrefs() { CallLogAdd("MapApplyTerrainPrefs"); }

void PostProcSetQuality(uint32_t requested) {
    CallLogAdd("PostProcSetQuality(" + N(requested) + ")");
    // Whatever quality is asked for, 0 included, counts as running until PostProcRelease.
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

void SndSetMasterVolume(float scale) { CallLogAdd("SndSetMasterVolume(" + N((uint32_t)(scale * 100.0f + 0.5f)) + ")"); }
void SndSetTypeVolume(uint32_t type, float volume) {
    // A type of 5 or more is ignored here and reads as 0 in SndGetTypeVolume.
    if (type < 5) g_fakeOptSound.typeVolume[type] = volume;
}
float SndGetTypeVolume(uint32_t type) { return type < 5 ? g_fakeOptSound.typeVolume[type] : 0.0f; }
void SndSetQuality(int index) { g_fakeOptSound.quality = index; }
int SndGetQuality() { return g_fakeOptSound.quality; }
void SndSetForceStereo(int on) { g_fakeOptSound.forceStereo = on; }
int SndGetForceStereo() { return g_fakeOptSound.forceStereo; }
void SndSetUseOpenAL(int on) { g_fakeOptSound.useOpenAL = on; }
int SndGetUseOpenAL() { return g_fakeOptSound.useOpenAL; }
void SndSetBackgroundSound(int on) { g_fakeOptSound.background = on; }
int SndGetBackgroundSound() { return g_fakeOptSound.background; }
int SndGetHardware3d() { return g_fakeOptSound.hardware3d; }
int SndGetEaxEnabled() { return g_fakeOptSound.eax; }
int SndGetSpeakerLayout() { return g_fakeOptSound.speakerLayout; }
int SndAddOnGetState() { return g_fakeOptSound.addOnState; }
void SndRestoreDefaults() {
    CallLogAdd("SndRestoreDefaults");
    FakeOptSound& s = g_fakeOptSound;
    s.background = s.hardware3d = s.forceStereo = 0;
    // Reads useOpenAL as it stands, since the reset leaves that setting alone, along with the
    // speaker layout and the add-on state.
    s.eax = s.useOpenAL;
    s.quality = 2;
    for (float& v : s.typeVolume) v = s.defaultVolume;
}
