// The hide-UI check button and the hover panel that game windows place beside it. While the
// button is on, the whole interface and the mouse cursor hide after ten seconds without
// input (counted down on the button's label) and come back on any input. The hover panel
// stands at 70 % opacity and turns opaque while the mouse is over it or its children.
// Interactive thread only; one hide-UI button exists at a time.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The hide-UI button (base: the game button, as a toggle). A second one replaces the first:
// the first one's frame is destroyed. Message 86 (CTL_BTN_MSG_SET_CHECKED) switches it too.
void UiCtlHideUiProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The hover panel (a class of its own).
void UiCtlHoverPanelProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The label: coded text 50513; while counting: that, text 8 with " ", then text 1130 with
// the minutes and seconds left ("%02i" each).
constexpr uint32_t UI_CTL_HIDE_UI_TEXT_LABEL = 50513;
constexpr uint32_t UI_CTL_HIDE_UI_TEXT_LITERAL = 8;
constexpr uint32_t UI_CTL_HIDE_UI_TEXT_TIME = 1130;
// Seconds from the last input (or switching on) to the countdown, and of the countdown.
constexpr float UI_CTL_HIDE_UI_DELAY = 1.0f;
constexpr float UI_CTL_HIDE_UI_COUNTDOWN = 10.0f;
// The event loop's input events that show the interface again: pad axis and button, key,
// mouse button and move.
constexpr uint32_t UI_CTL_HIDE_UI_INPUT_EVENTS[] = {13, 14, 26, 30, 32};

// The hover panel's opacities and the time of each fade.
constexpr float UI_CTL_HOVER_OPACITY_IDLE = 0.7f;
constexpr float UI_CTL_HOVER_OPACITY_OVER = 1.0f;
constexpr float UI_CTL_HOVER_FADE_SECONDS = 0.2f;
