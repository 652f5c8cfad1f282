// Shy text: a static text that fades almost out while the mouse is over a chosen sibling (or
// anything inside it), so it never hides what the player points at. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Base: the engine static text.
void UiCtlTextShyProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// p1 = the child code of the sibling to watch (-1: none).
constexpr uint32_t UI_CTL_TEXT_SHY_MSG_WATCH = 93;
constexpr float UI_CTL_TEXT_SHY_OPACITY = 0.2f;
