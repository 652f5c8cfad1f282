// Shared art of the game's controls: the row and entry highlight. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

// The highlight art (nine-part) 2 units outside rect: one art while highlighted, one while
// selected, one for both. Neither flag adds nothing and returns 0; else 1.
uint32_t UiArtAddHighlight(uint32_t frameId, const MathRect* rect, uint32_t layer, bool selected, bool highlighted,
                           HGrModel* outModel);
