// The posse roster as an empty frame, for tests of windows that embed it without showing it
// (the real one reads the character, mission and party clients).
#include "Game/Ui/Game/GmPosseRoster.h"

void GmPosseRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
