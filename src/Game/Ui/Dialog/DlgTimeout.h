// The confirmation with a countdown: the game message box with a keep and a revert button
// whose text counts the seconds left. The parent hears DLG_OPT_GR_NOTIFY_KEEP (12) or
// DLG_OPT_GR_NOTIFY_REVERT (10); running out counts as revert. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: the coded text shown inside the count (copied). The creator starts the
// count by arming frame timer N (N the seconds to count) with 0 seconds.
void DlgTimeoutProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Texts: the count around the creator's text, with the seconds left as number 1.
constexpr uint32_t DLG_TIMEOUT_TEXT_COUNT = 1416;
