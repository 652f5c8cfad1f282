// The party window's pieces that need no frame of their own: proposing and performing the
// party key action. Game thread.
#pragma once

#include <cstdint>
#include <string>

#include "Game/Ui/Game/Party/PtFrame.h"

namespace IPtFrame {

enum Proposal : uint32_t {
    PROPOSAL_NONE,    // nothing to offer
    PROPOSAL_SEARCH,  // no target to act on: the party search is toggled instead
    PROPOSAL_ACTION,  // `action` and its texts are to be confirmed
};

struct ProposedAction {
    std::u16string title;
    std::u16string action;
    std::u16string cancel;
    PtPartyAction partyAction;
};

// What the party key action offers for `target` (0: none) against the party `partyId` the
// formation shows.
Proposal Propose(uint32_t target, uint32_t partyId, ProposedAction* out);
// Checks the confirmed action again and sends it; an invitation of an agent that has joined
// meanwhile sends nothing.
void Perform(const PtPartyAction& action);

}  // namespace IPtFrame
