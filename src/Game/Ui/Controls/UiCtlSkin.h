// Skins that give the engine's scroll bar, slider and list the game's art, the separator
// line, and the controls style word whose mobile bit switches the skins to their compact
// layout. A skin reads the style word when it draws or is created, so a change reaches the
// parts drawn (and the scroll bars created) afterwards. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The controls style word (process-wide, starts 0): set | (old & ~clear); the test is true
// when every bit of mask is set.
constexpr uint32_t UI_CTL_STYLE_MOBILE = 0x1;
void UiCtlSetStyleFlags(uint32_t set, uint32_t clear);
bool UiCtlTestStyleFlags(uint32_t mask);

// Base CtlScrollProc. Frame style 0x2000 (a horizontal bar) picks the second art of each pair.
void UiCtlScrollProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Base CtlSliderProc.
void UiCtlSliderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A class of its own: a thin line, or with UI_CTL_SEPARATOR_WIDE a decorated one.
void UiCtlSeparatorProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Base CtlListProc: the game's row highlight, text colours and scroll bar.
void UiCtlListSkinProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Base CtlViewProc: the game's scroll bars; created while the mobile bit is set, the view
// keeps its bars inside (its base's class flag 1).
void UiCtlViewProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_CTL_SEPARATOR_VERTICAL = 0x4000;
constexpr uint32_t UI_CTL_SEPARATOR_WIDE = 0x2000;
constexpr uint32_t UI_CTL_SEPARATOR_ALT = 0x1000;  // the other thin art

// The art a scroll bar part draws (request kinds of the engine bar: 1 and 2 the buttons, 3
// the track, 4 the thumb) with the style bit and layout given; for the buttons the image
// of the list. Exposed for the skins' tables.
struct UiCtlScrollArt {
    uint32_t fileId;  // the art file, or the image list's for the buttons
    uint32_t image;   // buttons only
    bool grid;        // nine-part
};
UiCtlScrollArt UiCtlScrollGetArt(uint32_t kind, bool horizontal, bool mobile, bool pressed);
