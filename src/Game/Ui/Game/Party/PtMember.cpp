// Until the entries draw their members they are plain frames: the roster's lists, counts and
// selection work on them as they will on the finished ones.
#include "Game/Ui/Game/Party/PtMember.h"

void PtPlayerProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void PtHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void PtTeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void PtPartyEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
