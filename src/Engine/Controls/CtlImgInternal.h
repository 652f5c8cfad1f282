// The image control's object, shared by its message handling and its drawing.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Frame/FrameContent.h"

namespace ICtlImg {

struct CtlImgObj {
    float naturalWidth = 0.0f, naturalHeight = 0.0f;
    MathRect drawn = {0.0f, 0.0f, 0.0f, 0.0f};  // the whole picture's rectangle as last drawn
    HGrMaterial material = nullptr;
    FrameUv uvSize = {0.0f, 0.0f};
    FrameUv uvPos = {0.0f, 0.0f};
    Array<CtlImgMatrix> matrices{4};
};

// Adds the quad to layer 5 (which the build must include) and records the drawn rectangle.
void CtlImgDraw(uint32_t frameId, uint32_t style, CtlImgObj* obj, const FrameContentBuildMsg* msg);

}  // namespace ICtlImg
