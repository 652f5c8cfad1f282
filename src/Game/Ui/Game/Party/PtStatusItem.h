// The local player's status button in its player entry: a drop menu whose button and entries
// show the party status flag's two states (set: image 19, text 65933; clear: image 20, text
// 68603). The menu's notifications (7: fill, 8: a value chosen) go to the entry, which
// answers them with PtStatusFill and PtStatusChoose. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The menu: a class over the game drop menu that keeps the button's picture and tooltip on
// the flag (it follows the party client's 0x10000129). No create parameter.
void PtStatusButtonProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Draws the button and the entries (a class over the drop menu's button).
void PtStatusItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The menu's entries: value 1 sets the flag, value 2 clears it.
constexpr uint32_t PT_STATUS_VALUE_SET = 1, PT_STATUS_VALUE_CLEAR = 2;
void PtStatusFill(uint32_t menu);
// Sends the change when the chosen value differs from the flag; any other value is fatal.
void PtStatusChoose(uint32_t value);

// The local player's flag in the own party, and the button image that shows it.
bool PtStatusIsSet();
uint32_t PtStatusImage(bool set);
