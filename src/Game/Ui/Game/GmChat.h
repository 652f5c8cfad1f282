// The chat window of the HUD (the game view's child 13).
// Until the window is built this is its least body: a frame with nothing of its own, which
// passes every message (what the game view tells it among them) to its base class.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmChatProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether a physical key the remap table binds to the announce modifier (key action 148) is
// held: clicks and skill uses then tell the party. Always false while observing.
bool GmChatIsAnnounceKeyHeld();
