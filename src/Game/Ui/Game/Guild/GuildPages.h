// The guild window's pages, each placed on a page of the header's tab pages, and the
// invitations page alone (create parameter 0) while the player has no guild.
#pragma once

#include "Engine/Frame/Frame.h"

void GuildRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildInviteIncomingProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GuildAllianceProc(const FrameMsgHdr* hdr, void* p1, void* p2);
