// The colour picker's swatch: a button that draws the frame art over its tinted picture and
// grows on a damped spring while hovered, focused or picked. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/FrameImageList.h"

// p1 of GM_CTL_COLOR_SWATCH_MSG_SET_PICTURES. The swatch keeps its own references.
struct GmCtlColorSwatchPictures {
    HFrameImageList art;   // the shared frame art
    HFrameImageList list;  // the picker's tinted pictures
    uint32_t untinted;     // non-zero: the picture is left out
};

enum : uint32_t {
    GM_CTL_COLOR_SWATCH_MSG_SET_PICTURES = 96,
    GM_CTL_COLOR_SWATCH_MSG_GET_SCALE = 0x7F01,  // -, float* (the scale drawn now; for tests)
};

// The frame art's images: resting, lit, and the body the picker tints.
constexpr uint32_t GM_CTL_COLOR_ART_REST = 0, GM_CTL_COLOR_ART_LIT = 2, GM_CTL_COLOR_ART_BODY = 3;
// Child code of the selection border a picked swatch shows.
constexpr uint32_t GM_CTL_COLOR_SWATCH_CHILD_HIGHLIGHT = 0;
