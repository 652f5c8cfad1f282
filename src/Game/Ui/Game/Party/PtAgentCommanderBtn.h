// The commander button of a hero or a pet entry: a toggle on the engine button that shows
// the agent's number and opens (checked) or closes its commander window. The owner tells
// it the number; checking notifies the owner with the engine button's CHECKED (8) and
// UNCHECKED (9). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtAgentCommanderBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Messages (p1, p2); the engine button's own (85 to 95) pass on.
constexpr uint32_t PT_COMMANDER_BTN_MSG_SET_NUMBER = 96;  // number (1 and up), -: the label is text 4 with it
constexpr uint32_t PT_COMMANDER_BTN_MSG_GET_NUMBER = 97;  // -, u32* (0 before a number was given)

// The label's colour: yellow under the mouse, white while enabled, grey when disabled.
uint32_t PtAgentCommanderBtnLabelColor(bool enabled, bool hovered);
