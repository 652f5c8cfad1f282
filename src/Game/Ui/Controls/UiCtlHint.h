// The game's hint panel: framed art in one of three looks with an optional close square in
// its top-right corner. Windows create it by procedure or push it with its class flags.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlHintProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Class flags.
constexpr uint32_t UI_CTL_HINT_CLOSABLE = 0x1;
constexpr uint32_t UI_CTL_HINT_WARNING = 0x2;
constexpr uint32_t UI_CTL_HINT_SECOND = 0x4;
constexpr int32_t UI_CTL_HINT_HIT_CLOSE = 2;

// The panel art of a look's class flags.
uint32_t UiCtlHintGetArt(uint32_t classFlags);
