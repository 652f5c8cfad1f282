// What the gadget client asks of the composite models, which are declared after it: a guild
// cape painted into a prop's team texture. Defined by Game/Composite (Composite.h declares it
// as well; the link-time edge is in src/CMakeLists.txt).
#pragma once

#include <cstdint>

#include "Engine/Gr/GrTexture.h"

// Paints the cape (seven words: main, pattern and emblem colours, shape, pattern, emblem,
// style) in the team colour (0: the cape's own colours) into a texture at resolution 0 or 1.
void CpsDrawCape(HGrTexture texture, uint32_t resolution, const uint32_t* cape, uint32_t teamColor);
