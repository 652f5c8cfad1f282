// The location image lists the icons draw from, built when the first icon class loads and
// released when the last unloads, and the image properties of a token: what an icon's image
// child shows and where it sits. Interactive thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Controls/CtlImg.h"
#include "Engine/Gr/GrMat.h"
#include "Game/Ui/Game/Map/GmMapImages.h"

struct GmMapImageProps {
    HGrMaterial material = nullptr;  // the caller closes it; null without material or art
    FrameUv texSize = {0.0f, 0.0f};
    FrameUv texPos = {0.0f, 0.0f};
    MathVec2 anchor = {0.0f, 0.0f};
    MathVec2 cell = {0.0f, 0.0f};
    float insets[4] = {0.0f, 0.0f, 0.0f, 0.0f};  // left, top, right, bottom
    std::vector<CtlImgMatrix> extra;
};

// Fatal when the lists exist already.
void GmMapLocationImageListsBuild();
// Closes every list; nothing to do when none were built.
void GmMapLocationImageListsRelease();
bool GmMapLocationImageListsBuilt();
// The properties of the token of mission's icon; withMaterial false gives the geometry only.
void GmMapLocationImageProps(uint32_t mission, const GmMapImageToken& token, bool withMaterial, GmMapImageProps* out);
