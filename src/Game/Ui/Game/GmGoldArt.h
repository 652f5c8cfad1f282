// The two money pictures both gold controls cut from one art file: platinum and gold.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrModel.h"

constexpr uint32_t GOLD_ART_FILE = 122674;  // 64 x 32: two 32 x 32 pictures
constexpr uint32_t GOLD_ART_IMAGE_PLATINUM = 0;
constexpr uint32_t GOLD_ART_IMAGE_GOLD = 1;

// A new list of the two pictures; the caller closes it.
HFrameImageList GmGoldArtCreateList();

// The picture a gold drag carries under the pointer: a 32 x 32 textured quad of the list's
// image, moved by minus the grab point so the pointer keeps its place on it; a new model the
// caller closes, null when the picture has no texture.
HGrModel GmGoldArtBuildDragModel(HFrameImageList list, uint32_t image, MathVec2 grab);
constexpr float GOLD_ART_DRAG_SIDE = 32.0f;
