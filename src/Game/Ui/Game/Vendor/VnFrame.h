// The vendor frame (the game view's floating dialogs "Vendor" and "NPCInteract" of the vendor):
// a tab control with one page per service an NPC offers in the current interaction, added in
// the order the offers arrive (message 85 with the service record). The frame knows nothing
// of the services: it maps each kind to a page and a tab title, tells every page when the
// shown tab changes (message 85 without arguments) and closes when a page notifies 7.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void VnFrameProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t VN_FRAME_CHILD_PAGES = 0;  // CTL_PAGE
constexpr uint32_t VN_FRAME_MSG_ADD = 85;     // p1 -> the service record
constexpr uint32_t VN_PAGE_MSG_TAB_CHANGED = 85;
constexpr uint32_t VN_PAGE_NOTIFY_CLOSE = 7;

// The gold display the pages show prices with: the one of the item controls the program hands
// in at its start (VnSetItemControls). Without one a price's child stays an empty frame.
FrameProc VnGetGoldDisplayProc();

// The page and tab title of a service kind; false for a kind without a page (7, or none).
bool VnFrameGetPage(uint32_t kind, FrameProc* page, uint32_t* titleText);
