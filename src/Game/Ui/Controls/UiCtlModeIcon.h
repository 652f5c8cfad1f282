// The play-mode icon: one of four 64 x 64 mode pictures, centred in the largest square the
// frame holds, or nothing for UI_MODE_ICON_NONE, with the icon's tip once it is switched on.
// The class word holds the icon and the tip switch; the create parameter is the first icon,
// and the tip starts off. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlModeIconProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t UI_MODE_ICONS = 4;
constexpr uint32_t UI_MODE_ICON_NONE = UI_MODE_ICONS;  // draws nothing, has no tip
// p1 = the icon (fatal "icon <= UI_MODE_ICONS" past none).
constexpr uint32_t UI_CTL_MODE_ICON_MSG_SET = 85;
// p1 non-zero shows the icon's tip (while the icon has one), zero takes it away.
constexpr uint32_t UI_CTL_MODE_ICON_MSG_TIP = 86;

// The image of the icon in the mode art, and the coded-text id of its tip (0: none).
uint32_t UiCtlModeIconGetImage(uint32_t icon);
uint32_t UiCtlModeIconGetTipText(uint32_t icon);
