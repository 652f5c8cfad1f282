// Small game buttons over the game button (UiCtlBtnProc): the flat button, which shows art
// only while pressed or under the mouse, the expand/collapse check button of group
// headings and the "+" button. Windows create them by procedure. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiCtlFlatBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void UiCtlBtnExpandProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The "+" button: the flat game art with the literal label "+", 16 wider than the button.
void UiCtlPlusBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The expand button's image: 2 while on, 0 while off, and 1 more under the mouse.
uint32_t UiCtlBtnExpandGetImage(bool on, bool hovered);
