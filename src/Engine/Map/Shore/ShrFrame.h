// The shore as the map's per-frame update and drawing call it; no shore chains exist yet,
// so nothing is drawn. Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

struct ShrShore;

void ShrUpdate(ShrShore* shore, float time, float waterLevel, const MathVec3& eye);
void ShrSetLight(ShrShore* shore, const MathVec3& sunDirection, uint32_t lightColour, float lightIntensity,
                 uint32_t dualColour, float dualIntensity);
void ShrRender(ShrShore* shore, Array<HGrModel>* models);
