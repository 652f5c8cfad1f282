// The decorative header of the game's windows: one nine-part art across the frame, the art
// chosen by its style bits (UI_CTL_HEADER_ART_*; the first set of them wins, none: the plain
// art). It has no size of its own: it decorates the rect its window gives it and takes no
// pointer input of its own. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlHeaderProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Style bits: the art of the header.
constexpr uint32_t UI_CTL_HEADER_ART_B = 0x1000;
constexpr uint32_t UI_CTL_HEADER_ART_C = 0x2000;
constexpr uint32_t UI_CTL_HEADER_ART_D = 0x4000;  // the mobile HUD's

// The header's art files (archive file ids, our own pictures: the test archive's header_*),
// 64 x 32 each, and the one a style draws.
constexpr uint32_t UI_CTL_HEADER_ART_PLAIN = 109076;
constexpr uint32_t UI_CTL_HEADER_ART_FILE_B = 109077;
constexpr uint32_t UI_CTL_HEADER_ART_FILE_C = 109078;
constexpr uint32_t UI_CTL_HEADER_ART_FILE_D = 109079;
uint32_t UiCtlHeaderGetArt(uint32_t style);
