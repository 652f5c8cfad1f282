// The minion roster: the own party's team agents that the party roster leaves to it (summoned
// minions and similar allies) in two groups. It is the "PartyMinions" floating dialog's content
// and, in a game map, child 10 of the party roster. The create parameter points at the party
// id (0 = the own party). Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void PtMinionRosterProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    PT_MINION_LIST_FIRST = 1,
    PT_MINION_LIST_SECOND = 2,  // agents whose display flags have 0x4000
    PT_MINION_HEADER_FIRST = 4,
    PT_MINION_HEADER_SECOND = 5,
};

// The "PartyMinions" floating dialog of the game view: a scrolling view of the own party's
// minion roster, sized to it (at least 200 x 50).
void PartyMinions(const FrameMsgHdr* hdr, void* p1, void* p2);
