// The hero and pet commanders: the game view's floating dialogs "AgentCommander0" to "6",
// "PetCommanderPlayer" and "PetCommanderHero0" to "6", each told its agent with message 85,
// and the hero commander slots that bind each of the player's heroes to one of the 7 hero
// dialogs (records in the game UI context, GmContext.h). Until the windows are built their
// procedures are least bodies: frames with nothing of their own that pass every message to
// their base class. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

struct GmContextCommander;

void GmAgentCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmPetCommanderProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The commander record of the hero, or null when the hero has none.
const GmContextCommander* GmHeroCommanderFind(uint32_t heroId);
