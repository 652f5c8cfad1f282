// Empty stand-ins of the item picture and item tooltip classes, for tests of windows that
// hand them to frames (drag pictures, tooltips) without showing what they draw.
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmTipItem.h"

void GmCtlItemImageProc(const FrameMsgHdr*, void*, void*) {}
void GmTipItemProc(const FrameMsgHdr*, void*, void*) {}
