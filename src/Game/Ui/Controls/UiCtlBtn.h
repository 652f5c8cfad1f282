// The game-UI button class, pushed on engine buttons so they take the game's look. Its
// art, check images and measures come with the game's own controls; until then the engine
// button draws itself. Interactive thread only.
#pragma once

#include "Engine/Frame/Frame.h"

void UiCtlBtnProc(const FrameMsgHdr* hdr, void* p1, void* p2);
