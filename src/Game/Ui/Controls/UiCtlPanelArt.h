// The panel art class pushed on a frame (the inventory windows' gold displays, previews,
// lists): it paints a panel's background over the frame's client rect and its border round
// it, beneath what the frame itself draws. One background and one border for every frame:
// no style bit chooses another yet. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Pushed with FramePushClass (frame, UiCtlPanelArtProc, 0).
void UiCtlPanelArtProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The panel's art files (archive file ids, our own pictures: the test archive's panel_*):
// the background, stretched, and the nine-part border, 32 x 32 each.
constexpr uint32_t UI_CTL_PANEL_ART_BACKGROUND = 109080;
constexpr uint32_t UI_CTL_PANEL_ART_BORDER = 109081;
