// The level progress bar of the HUD (the game view's child 85): the character's experience
// within the current step towards the next skill point, labelled with the level, and a
// level-up button while flag preference 49 (a level-up pending) is set. Pressing the button
// notifies the parent GM_LEVEL_PROGRESS_NOTIFY_LEVEL_UP and clears the flag; a click on the
// bar selects the character (and announces it with the announce key held).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Style GM_LEVEL_PROGRESS_STYLE_MOBILE: the mobile HUD's plain button, centred on the bar.
void GmLevelProgressProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t GM_LEVEL_PROGRESS_STYLE_MOBILE = 0x1000;
constexpr uint32_t GM_LEVEL_PROGRESS_CHILD_BUTTON = 0, GM_LEVEL_PROGRESS_CHILD_BAR = 1;
constexpr uint32_t GM_LEVEL_PROGRESS_NOTIFY_LEVEL_UP = 7;
constexpr uint32_t GM_LEVEL_PROGRESS_PREF_LEVEL_UP = 49;  // flag preference: a level-up pending

// The bar's range and value for an experience and its step [start, next]: a full bar (1 of
// 1) when the experience lies outside the step.
struct GmLevelProgressFill {
    uint32_t range, value;
};
GmLevelProgressFill GmLevelProgressGetFill(uint32_t experience, uint32_t start, uint32_t next);
