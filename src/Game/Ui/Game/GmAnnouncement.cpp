#include "Game/Ui/Game/GmAnnouncement.h"

void GmAnnouncementProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
