// The game's tip and popup panel: tinted or plain tip art, an optional close square in its
// top-right corner, and the tip button (a flat game button inside such a panel). Windows
// create them by procedure. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
#include "Engine/Frame/FrameContent.h"

// The class word holds the tint (ARGB, alpha 0: none).
void UiCtlTipProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The tip button (base UiCtlTipProc): a flat game button (child 0, labelled by the create
// parameter's coded text) filling the panel; control messages go to the button and its
// notifications come out as the panel's own.
void UiCtlTipButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The tip border: pushed onto a frame that draws something of its own (a figure, a
// portrait), it frames the frame's rect with the tip art in a content layer of its own and
// passes every message on. Its class flag UI_CTL_TIP_BORDER_OVER puts the art in the top
// content layer, above the layers the game's controls draw in; without it the art lies in
// layer 0.
void UiCtlTipBorderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_CTL_TIP_BORDER_OVER = 0x1;
constexpr uint32_t UI_CTL_TIP_BORDER_LAYER_OVER = FRAME_CONTENT_LAYERS - 1;

constexpr uint32_t UI_CTL_TIP_CLOSE = 0x1;  // class flag: the close square
constexpr int32_t UI_CTL_TIP_HIT_CLOSE = 2;
// p1 -> the new tint; redraws when it changed.
constexpr uint32_t UI_CTL_TIP_MSG_SET_TINT = 0x7fffffff;
