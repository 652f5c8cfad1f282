// Fakes of what the options pages drive below the interface: the map's detail preferences
// ("MapSetPref(pref,value)", "MapApplyTerrainPrefs"), post-processing
// ("PostProcSetQuality(mask)", "PostProcRelease"; running while `postProcRunning`), the
// agent views' shadow quality ("AvShadowSetQuality(q)") and the alert box
// ("Alert(link)"), each logged to the call log.
#pragma once

#include <cstdint>

#include "Engine/Map/Map.h"
#include "Game/Pref/Pref.h"

// Also what they read: the map's preferences (MapGetPref, kept by MapSetPref), the shadow
// quality (AvShadowGetQuality, kept by AvShadowSetQuality), the preference store's
// recommended graphics (PrGetGraphicsDefaults) and the frame-rate limit applied
// ("UiApplyFpsLimit(fps)").
struct FakeOptKnobs {
    bool postProcRunning = false;  // PostProcGetFlags; set and cleared by the calls above
    uint32_t mapPrefs[MAP_PREFS] = {};
    uint32_t shadowQuality = 0;
    PrGraphicsDefaults graphicsDefaults = {};
};

// The sound system as the sound page sees it: its settings as knobs the setters change
// ("SndSetMasterVolume(percent)" and "SndRestoreDefaults" logged); the defaults give quality
// 2, the category volumes `defaultVolume` and everything else off but EAX, which follows
// software 3-D.
struct FakeOptSound {
    float typeVolume[5] = {1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    float defaultVolume = 0.8f;
    int quality = 2, background = 0, forceStereo = 0, useOpenAL = 0, hardware3d = 0, eax = 0;
    int speakerLayout = 2, addOnState = 0;
};
extern FakeOptSound g_fakeOptSound;
extern FakeOptKnobs g_fakeOpt;
