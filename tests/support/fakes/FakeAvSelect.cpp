// The selection's neighbours (FakeAvSelect.h).
#include "support/fakes/FakeAvSelect.h"

#include "Engine/Map/MapOverlay.h"

// Records what the selection does to its ring overlays in FakeAvRing objects behind real handles,
// and the targets it sends in g_fakeAvSelect. FakeAvSelectReset clears the knobs, the ring count
// and the sent list; rings live on behind their handles.
FakeAvSelectKnobs g_fakeAvSelect;

void FakeAvSelectReset() { g_fakeAvSelect = FakeAvSelectKnobs{}; }

FakeAvRing* FakeAvRingOf(HHandle marker) { return marker ? (FakeAvRing*)HandleGet(marker, 0) : nullptr; }

// The setters below use the result directly, so their overlay must be a live handle from
// MapCreateOverlayCircle.
static FakeAvRing* Ring(HMapOverlay overlay) { return FakeAvRingOf(HandleOf(overlay)); }

HMapOverlay MapCreateOverlayCircle(float radius, uint32_t layerCount, const HGrTexture*, const uint32_t* layerFlags) {
    ++g_fakeAvSelect.ringsMade;
    FakeAvRing* ring = new FakeAvRing;
    // Sizes start at 1: a radius of 0.4 is recorded as 1, while 2.5 stays.
    ring->size = radius < 1 ? 1 : radius;
    // Without flags each layer records 0, so the list's length still tells the layer count.
    for (uint32_t i = 0; i < layerCount; ++i) ring->layerFlags.push_back(layerFlags ? layerFlags[i] : 0);
    return (HMapOverlay)HandleCreate(ring, "FakeAvRing", 0, nullptr, nullptr);
}

void MapOverlaySetParams(HMapOverlay overlay, uint32_t count, const MapOverlayParam* params) {
    Ring(overlay)->params.assign(params, params + count);
}

void MapOverlaySetPosition(HMapOverlay overlay, float x, float y, uint32_t, uint32_t, float, float) {
    Ring(overlay)->x = x;
    Ring(overlay)->y = y;
}

void MapOverlaySetColor(HMapOverlay overlay, const uint8_t color[4]) {
    for (int i = 0; i < 4; ++i) Ring(overlay)->color[i] = color[i];
}

void CharCliSendTarget(uint32_t target, uint32_t secondary) { g_fakeAvSelect.sent.emplace_back(target, secondary); }

bool FeatureIsEnabled(uint32_t feature) { return feature == 2 && g_fakeAvSelect.targetSwitching; }
