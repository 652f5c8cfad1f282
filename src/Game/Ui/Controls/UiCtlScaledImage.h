// The scaled image-list image: a class pushed on an image-list image (CtlImageListProc) whose
// class flags are the scale mode. Mode 3 shrinks the image to fit the frame keeping its
// proportions, 2 grows it to cover the frame, both centred; any other non-zero mode stretches
// it over the frame, and 0 leaves the base's drawing. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Math.h"
#include "Engine/Frame/Frame.h"

void UiCtlScaledImageProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_CTL_SCALED_IMAGE_STRETCH = 1;
constexpr uint32_t UI_CTL_SCALED_IMAGE_COVER = 2;
constexpr uint32_t UI_CTL_SCALED_IMAGE_FIT = 3;

// Where an image of `image` size goes in `box` by the mode (a zero-sized image fills the box).
MathRect UiCtlScaledImageRect(const MathRect& box, MathVec2 image, uint32_t mode);
