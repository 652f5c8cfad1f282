// The observer's follow-camera panel "ObserveAuto" (the game view's child 96, made only while
// the player observes): a check button that turns the observer follow camera on and off (and
// tells the server), and the hide-interface toggle. Both settings persist in flag
// preferences 24 and 25. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void ObAutoProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t OB_AUTO_PANEL_CHILD_FOLLOW = 0, OB_AUTO_PANEL_CHILD_HIDE_UI = 1;
constexpr uint32_t OB_PREF_FLAG_FOLLOW = 24, OB_PREF_FLAG_HIDE_UI = 25;
