#include "Game/Ui/UiScreens.h"

// The game view before its HUD and camera: a frame that stands for the game state.

void GmViewProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
