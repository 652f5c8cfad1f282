// The game's title text (a static text with the title's colour, style and underline) and the
// framed panel whose art its class flags choose. Windows create them by procedure.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Base: the engine static text.
void UiCtlTitleTextProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A class of its own.
void UiCtlFrameArtProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Class flags of the framed panel.
constexpr uint32_t UI_CTL_FRAME_ART_OVERLAY = 0x1;  // only its overlay art, on request 0x200
constexpr uint32_t UI_CTL_FRAME_ART_B = 0x2;
constexpr uint32_t UI_CTL_FRAME_ART_C = 0x4;
constexpr uint32_t UI_CTL_FRAME_ART_INSET = 0x8;  // the inset art and its deeper insets
constexpr uint32_t UI_CTL_FRAME_ART_D = 0x10;
constexpr uint32_t UI_CTL_FRAME_ART_TRANSLUCENT = 0x20;

// The art file the panel draws for its class flags.
uint32_t UiCtlFrameArtGetArt(uint32_t classFlags);
