// The game's drop list: the engine drop list drawn with the game's box art (closed, open or
// disabled, with the hover glow), its text in the game's colours and its popup list in the
// game's list skin on the item art. Windows create it by procedure. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Base: the engine drop list.
void UiCtlDropListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The popup list of the drop list (base: the game list skin).
void UiCtlDropItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The box art for the drop list's state: open wins over disabled.
uint32_t UiCtlDropListGetArt(bool open, bool enabled);
