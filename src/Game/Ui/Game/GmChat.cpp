#include "Game/Ui/Game/GmChat.h"

void GmChatProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
bool GmChatIsAnnounceKeyHeld() { return false; }
