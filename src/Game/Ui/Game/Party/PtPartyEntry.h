// The entry of a party in an invitation list: its leader's name, from two members on their
// count and a tooltip listing them, and a press that targets the leader in the world. The
// frame procedure is PtPartyEntryProc (PtMember.h, with the other roster entries). Game thread.
#pragma once

#include <cstdint>

// The press of the primary button targets the party's first player: UI_MSG_GAME_SELECT_PLAYER
// {select flags, player id}, flags 3 (double click, due to a click: the view interacts) for a
// double click, else 6 (due to a click, no interaction).
constexpr uint32_t PT_PARTY_ENTRY_SELECT_PLAYER = 0x100000B4;
constexpr uint32_t PT_PARTY_ENTRY_SELECT_DOUBLE = 3;
constexpr uint32_t PT_PARTY_ENTRY_SELECT_SINGLE = 6;

// The tooltip's coded text for a party (scratch): each player with the heroes it owns, then
// the henchmen, one a line. Names from the server stay literal text.
const char16_t* PtPartyEntryTipText(uint32_t partyId);
