// Preset buttons: game-UI buttons with a fixed caption and alignment, so that a window's child
// table can name a button by its procedure alone (the store's pages, character creation and
// the account screens). Each acts only on its class creation and is a plain game-UI button
// (UiCtlBtnProc) for every other message. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiBtnCancelProc(const FrameMsgHdr* hdr, void* p1, void* p2);    // text 24, style 0x2000
void UiBtnNextProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // text 28, style 0x4000
void UiBtnBackProc(const FrameMsgHdr* hdr, void* p1, void* p2);      // text 27, style 0x2000
void UiBtnPurchaseProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // text 37736, style 0x4000

constexpr uint32_t UI_BTN_PRESET_TEXT_CANCEL = 24, UI_BTN_PRESET_TEXT_NEXT = 28, UI_BTN_PRESET_TEXT_BACK = 27,
                   UI_BTN_PRESET_TEXT_PURCHASE = 37736;
// The alignment bits of the game-UI button: 0x2000 the left-hand (cancelling) kind, 0x4000 the
// right-hand (going on) kind; every preset also sets the art bit 0x40000.
constexpr uint32_t UI_BTN_PRESET_STYLE_LEFT = 0x2000, UI_BTN_PRESET_STYLE_RIGHT = 0x4000;
