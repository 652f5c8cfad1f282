// The entries of the party roster: players (with their heroes), henchmen, team agents and
// the parties of invitations. Each is created by a roster list with the UI notification
// record that announced it ({party id, the party client's row}) as create parameter; the
// party entry's is its party id. Game thread.
#pragma once

#include "Engine/Frame/Frame.h"

void PtPlayerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtHeroProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // inside its owner's player entry
void PtHenchmanProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtTeamAgentProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtPartyEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);
