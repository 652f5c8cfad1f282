// Test knobs of the map overlays (MapOverlay.cpp): props carry no models yet, so a test
// lays an overlay on a model's layer directly, at altitude z, as a prop's plane would.
#pragma once

#include <cstdint>

#include "Engine/Map/MapOverlay.h"
#include "Engine/Model/Model.h"

void MapOverlayTestBuildOnModel(HMapOverlay overlay, HModel model, uint32_t layer, float z);
