// Character creation (the game root's child 3) as a plain frame, for the binaries that run the
// game root or the game view over the UI tests' fakes; the creation's own tests and its fuzz
// target run the real root in its place.
#include "Engine/Frame/Frame.h"
#include "Game/Ui/UiScreens.h"

void CharCreateProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
