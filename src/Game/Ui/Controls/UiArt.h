// Shared art of the game's controls: art paths by archive file id, the image lists the
// control classes cut from art files while they are loaded, and the row and entry
// highlight. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"

// The path of an archive art file.
struct UiArtPath {
    char16_t path[3];
    explicit UiArtPath(uint32_t fileId) { MakeArchiveFilePath(fileId, path); }
};

// A class's image list of count imgDims images cut from an artDims art file (a class load
// makes it, the unload releases it and clears the slot).
HFrameImageList UiArtCreateImageList(uint32_t format, uint32_t texOp, uint32_t fileId, Coord2u imgDims, Coord2u artDims,
                                     uint32_t count);
void UiArtReleaseImageList(HFrameImageList* list);

// The highlight art (nine-part) 2 units outside rect: one art while highlighted, one while
// selected, one for both. Neither flag adds nothing and returns 0; else 1.
uint32_t UiArtAddHighlight(uint32_t frameId, const MathRect* rect, uint32_t layer, bool selected, bool highlighted,
                           HGrModel* outModel);

// One quad of size {w, h} at depth 0 (vertices {0, h}, {w, h}, {0, 0}, {w, 0}; triangles
// 0 1 2 and 1 3 2) with `count` texture coordinate sets (1 to GR_FVF_TEXCOORD_SETS): set i runs
// from origins[i] at {0, h} to origins[i] + sizes[i] at {w, 0}, u along x and v towards y = 0.
// The caller closes the geoset.
HGrGeoset UiArtBuildFrameGeometry(MathVec2 size, uint32_t count, const MathVec2* sizes, const MathVec2* origins);

// The loading screen's bar: the art 205455 across the foot of a frame of size, 128 units
// high, its two 384-unit caps at the ends and the middle stretched between them (on a frame
// narrower than 768 each cap takes half the width). Replaces the frame's content layer.
void UiArtAddTopBar(uint32_t frameId, MathVec2 size, uint32_t layer);
