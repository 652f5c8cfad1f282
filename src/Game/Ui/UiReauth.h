// Two small game-interface frames: the re-authentication panel (an explanatory text and a
// button that opens the account confirmation box and stays disabled while it is open) and
// the mission picture (a mission's loading picture, with an optional caption and frame art).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// --- Re-authentication panel -----------------------------------------------------------------

void UiReauthProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Children: the button, the text, and while open the confirmation box.
constexpr uint32_t UI_REAUTH_CHILD_BUTTON = 0, UI_REAUTH_CHILD_TEXT = 1, UI_REAUTH_CHILD_BOX = 2;
constexpr uint32_t UI_REAUTH_TEXT_BUTTON = 485, UI_REAUTH_TEXT_INFO = 484;
