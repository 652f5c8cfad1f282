// The carousel's models: the shared card frame (cloned per card) and each card's picture
// quad and glow rings. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/GrModel.h"

// A clone of the shared frame for one more card (the frame is built with the first card).
HGrModel UiCardArtAcquireFrame();
// One card fewer ("s_cardCount"); the shared frame goes with the last.
void UiCardArtReleaseFrame();
uint32_t UiCardArtLiveCards();
// The picture quad over rect with the texture rectangle {uMin, vMin, uMax, vMax}.
HGrModel UiCardArtCreatePicture(const MathRect& rect, const float uv[4], HGrMaterial material);
// The glow border along rect's edge: two rings, the second scrolled through matrix 0.
HGrModel UiCardArtCreateGlow(const MathRect& rect);
