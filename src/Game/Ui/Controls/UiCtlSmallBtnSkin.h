// The game UI's small button skin, pushed on small buttons (a player's action button among
// them). Until its art is built this is its least body: a class that passes every message on,
// so the button keeps its base's drawing. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void UiCtlSmallBtnSkinProc(const FrameMsgHdr* hdr, void* p1, void* p2);
