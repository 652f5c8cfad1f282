// The selection's neighbours for the agent views' tests: ring overlays are recorded
// (layers, parameters, place, colour) behind real handles, the target messages to the
// server are recorded, and the stick's target-switching feature is a knob.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Engine/Map/MapOverlay.h"

struct FakeAvRing : CRefObj {
    float size = 0;
    std::vector<uint32_t> layerFlags;
    std::vector<MapOverlayParam> params;
    float x = 0, y = 0;
    uint8_t color[4] = {};
};

struct FakeAvSelectKnobs {
    bool targetSwitching = false;
    uint32_t ringsMade = 0;
    std::vector<std::pair<uint32_t, uint32_t>> sent;  // 0xc1 {target, secondary}, in order
};
extern FakeAvSelectKnobs g_fakeAvSelect;

void FakeAvSelectReset();
// The ring behind a view's marker handle, null for none.
FakeAvRing* FakeAvRingOf(HHandle marker);
