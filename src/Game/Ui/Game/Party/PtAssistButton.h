// The assist button beside a player entry whose player called a target: a click asks the
// entry to take that target. It shows which side of the entry it sits on and whether its
// player is the latest caller; only the latest caller's button shows the key of the assist
// action (one or two characters). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// A game controller on the engine button; notifies the engine button's CLICK (7).
void PtAssistButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages (p1, p2); the engine button's own (85 to 95) pass on.
constexpr uint32_t PT_ASSIST_BTN_MSG_GET_RIGHT = 96;   // -, u32* (required)
constexpr uint32_t PT_ASSIST_BTN_MSG_SET_RIGHT = 97;   // on, -: the button sits right of the entry
constexpr uint32_t PT_ASSIST_BTN_MSG_SET_LATEST = 98;  // on, -: its player is the latest caller
constexpr uint32_t PT_ASSIST_BTN_MSG_GET_LATEST = 99;  // -, u32* (required)

// The key action whose key the label names.
constexpr uint32_t PT_ASSIST_KEY_ACTION = 159;

// The icon: ((latest caller) << 1) | isRight of the four images.
uint32_t PtAssistButtonImage(bool latest, bool isRight);
