// The shared frame procedures of the game's windows: the panel background, the arrow button
// and the badge beside a frame; and the banner strip. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The nine-part panel art (164437) behind a frame, with the panel's insets {8, 14, 16, 10};
// the panel is no part of its own for the mouse (the hit test is not passed on).
void UiPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t UI_PANEL_ART = 164437;  // 128 x 128

// Pushed on an engine button: one of three 32 x 16 images (151338) - lit while the mouse is
// on it or it is checked or pushed, plain otherwise, greyed while disabled - at 32 x 16.
void UiArrowButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The image an arrow button shows.
uint32_t UiArrowButtonImage(bool enabled, bool lit);

// A 16 x 16 mark (192402) just outside the frame's x0 side, near its top.
void UiBadgeProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The 256 x 64 banner art (164426) over {0, 0, width, 64} of the frame's content layer.
void UiArtAddBanner(uint32_t frameId, float width, uint32_t layer);
constexpr float UI_BANNER_HEIGHT = 64.0f;
