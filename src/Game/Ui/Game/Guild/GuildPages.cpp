#include "Game/Ui/Game/Guild/GuildPages.h"

// The alliance page stands empty until its content is written: a frame of no class of its own.

void GuildAllianceProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
