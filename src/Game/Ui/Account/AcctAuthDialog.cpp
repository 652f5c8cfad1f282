#include "Game/Ui/UiScreens.h"

// The account authentication dialog before its login control: a frame the confirmation box
// can show; it reports nothing until the login screens give it its controls.

void AcctAuthDialogProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
