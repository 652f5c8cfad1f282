// The shore as the map's per-frame update and drawing call it. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct ShrShore;

// dt in seconds; the water level lifts the strips when it is 0 or less (z grows down).
void ShrUpdate(ShrShore* shore, float dt, float waterLevel, const MathVec3& eye);
// Colours are 0x00RRGGBB words; each channel / 255 x its intensity.
void ShrSetLighting(ShrShore* shore, const MathVec3& direction, uint32_t lightColour, float lightIntensity,
                    uint32_t ambientColour, float ambientIntensity);
// Appends the models of the window's cells that the map's level-4 visibility bitmap shows.
void ShrGetModels(ShrShore* shore, const uint32_t* visLevel4, Array<HGrModel>* models);
