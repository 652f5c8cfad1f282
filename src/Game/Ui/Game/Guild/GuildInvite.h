// Invitations: the lists of pending invitations with their accept and decline buttons, and the
// invite box with which officers invite a character or a guild. Game thread only.
#pragma once

#include "Engine/Frame/Frame.h"

// The invite box; create parameter: the invite type (GuildInviteType).
void GuildInviteEditProc(const FrameMsgHdr* hdr, void* p1, void* p2);
