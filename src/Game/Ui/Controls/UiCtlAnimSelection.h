// The animated selection border: two bands of the selection art around the frame's edge,
// the inner one scrolling round the frame while it exists. Drawn above the frame's other
// content. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_CTL_ANIM_SELECTION_STYLE_THIN = 0x1000;  // a thinner border, scrolling slower
constexpr uint32_t UI_CTL_ANIM_SELECTION_LAYER = 9;

// The border's width (a part of the frame's size) and its scroll speed (turns a second).
float UiCtlAnimSelectionGetWidth(uint32_t style);
float UiCtlAnimSelectionGetSpeed(uint32_t style);
// The scroll offset after elapsed seconds, in [0, 1).
float UiCtlAnimSelectionStep(float offset, float speed, float elapsed);
