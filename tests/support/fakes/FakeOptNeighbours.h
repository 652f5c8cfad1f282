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
extern FakeOptKnobs g_fakeOpt;
