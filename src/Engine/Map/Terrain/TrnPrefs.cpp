#include "Engine/Map/Terrain/TrnPrefs.h"

#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Map/Terrain/TrnUpdate.h"

namespace {

struct TrnPrefsState {
    uint32_t texQuality = 2;
    uint32_t reflections = 1;
};
TrnPrefsState s_prefs;

// A new texture quality changes the distance classes and the materials' layers: the window's
// chunks are built again at once (a chunk keeps its mesh and material until then), then
// looked at again at the next frame.
void ApplyQuality(TrnTerrain* terrain, uint32_t quality) {
    terrain->texQuality = quality;
    TrnTexSetQuality(&terrain->tex, quality);
    TrnUpdateRebuildRect(terrain, terrain->update.window, 0);
    terrain->update.flags |= TRN_UPDATE_REEVALUATE;
    TrnUpdateFlush(terrain);
}

}  // namespace

void TrnSetPref(uint32_t kind, uint32_t value) {
    switch (kind) {
        case TRN_PREF_REFLECTIONS:
            s_prefs.reflections = value;
            ASSERT(s_prefs.reflections < MAP_PREF_REFLECTIONS_TERM);
            break;
        case TRN_PREF_TEX_QUALITY:
            s_prefs.texQuality = value;
            ASSERT(s_prefs.texQuality < MAP_PREF_TEX_QUALITY_TERM);
            break;
        default: break;
    }
}

uint32_t TrnGetPref(uint32_t kind) {
    switch (kind) {
        case TRN_PREF_REFLECTIONS: return s_prefs.reflections;
        case TRN_PREF_TEX_QUALITY: return s_prefs.texQuality;
        default: FATAL_SWITCH("Invalid pref");
    }
    return 0;
}

void TrnApplyPrefs(TrnTerrain* terrainPtr) {
    ASSERT(terrainPtr);
    ASSERT(terrainPtr->type == TERRAIN_TYPE_CLIENT);
    if (terrainPtr->texQuality == s_prefs.texQuality) return;
    ApplyQuality(terrainPtr, s_prefs.texQuality);
}
