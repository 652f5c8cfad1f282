#include "Game/Ui/Game/Guild/GuildInvite.h"
#include "Game/Ui/Game/Guild/GuildPages.h"

// The pages stand empty until their content is written: frames of no class of their own.

void GuildInviteIncomingProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GuildAllianceProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
void GuildInviteEditProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
