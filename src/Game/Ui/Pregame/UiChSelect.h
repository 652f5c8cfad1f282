// The character select window, the pre-game frame's child 1: it lists the account's
// characters and reports them to the pre-game as slots (PREGAME_SELECT_NOTIFY_* of
// UiPregame.h). Until the window is built its body is the least the pre-game needs: it
// answers the selected slot as none and reports nothing on its own. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void UiChSelect(const FrameMsgHdr* hdr, void* p1, void* p2);

// p2 -> u32 slot index, preset to -1 by the asker: the selected slot.
constexpr uint32_t UI_CH_SELECT_MSG_GET_SELECTED = 85;
// Forwarded by the pre-game (PREGAME_MSG_SELECT_88), no arguments.
constexpr uint32_t UI_CH_SELECT_MSG_88 = 88;
