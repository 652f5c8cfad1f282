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
// The record of the hero in a slot (null for a free slot or one past the 7).
const GmContextCommander* GmHeroCommanderGetSlot(uint32_t slot);
// The hero's record, or a new one in the first free slot with its roster position unknown;
// null, logged, when every slot is taken.
const GmContextCommander* GmHeroCommanderAdd(uint32_t heroId);
// As GmHeroCommanderAdd, with the hero's position among the player's heroes in the party; null,
// logged, for a hero not among the player's first 7 there.
const GmContextCommander* GmHeroCommanderAddFromParty(uint32_t heroId);
// The record of the next used slot from *enumIndex on (which moves past it); null after the last.
const GmContextCommander* GmHeroCommanderNext(uint32_t* enumIndex);
// Follows the party: heroes gone lose their records and slots, the player's first 7 heroes keep
// or get one, with their roster positions; a hero whose slot's window was left open is told to
// open it again (UI message 0x1000019D).
void GmHeroCommanderSync();
// Frees the hero's slot and record; the heroes after it in the roster move up one position and
// their windows are retitled (UI message 0x10000189 with each one's agent).
void GmHeroCommanderRemove(uint32_t heroId);
