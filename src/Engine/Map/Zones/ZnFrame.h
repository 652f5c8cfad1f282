// The zones as the map's per-frame update calls them: pausing, the process-wide multiplier
// of the detail mode, the update and the draw. Zones hold no models yet: nothing is drawn.
// Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Map/Services/MsMap.h"

void ZnSetActive(ZnZones* zones, uint32_t active);
uint32_t ZnIsActive(const ZnZones* zones);
void ZnSetScale(float scale);  // 0 taken as 1
float ZnGetScale();
void ZnUpdate(ZnZones* zones, const MathVec3& eye, const MathVec3& target);
// Pass 0 the main view, 1 the reflection.
void ZnRender(ZnZones* zones, uint32_t pass, float time, float wind, uint32_t frameCount, Array<HGrModel>* models);
