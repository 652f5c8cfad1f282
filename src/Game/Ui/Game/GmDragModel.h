// The picture a drag carries under the pointer: one cell of an image list as a quad, half
// transparent and sorted above the interface, with a material of its own (not the sheet's
// page material) so it draws over whatever lies under the cursor.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/FrameImageList.h"
#include "Engine/Gr/GrModel.h"

// `cellShare` is the part of the cell shown, centred (1 for the whole cell); `grab` is the
// point of the quad under the pointer. Null when the cell has no texture.
HGrModel GmDragModelCreate(HFrameImageList list, uint32_t image, float cellShare, MathVec2 size, MathVec2 grab);
// The drag picture's material over the cell's texture, and the cell's place in it (texPos,
// texDims). Null when the cell has no texture. The caller closes the material.
HGrMaterial GmDragModelMaterial(HFrameImageList list, uint32_t image, MathVec2* texDims, MathVec2* texPos);
