// The battle guide's rules that need no frame: the place it serves, each battle type's
// texts and icon there, the list order and the main button. Game thread.
#pragma once

#include <cstdint>

#include "Game/Party/Cli/PartyCli.h"

// The place kinds: an outpost of mission kind 4 or of kind 15. Any other place has no guide
// (fatal).
enum : uint32_t {
    PT_BATTLE_PLACE_KIND4 = 0,
    PT_BATTLE_PLACE_KIND15 = 1,
};
uint32_t PtBattlePlace();

struct PtBattleTexts {
    uint32_t title;
    uint32_t description;
    uint32_t image;  // of the guide's icon list
};
// False, logged, for a battle type the place has no texts for.
bool PtBattleGetTexts(uint32_t type, uint32_t place, PtBattleTexts* out);

// The list's order: by sort code; a type without one is logged and sorts as 0.
uint32_t PtBattleSortCode(uint32_t type);
bool PtBattleGoesAfter(uint32_t typeA, uint32_t typeB);

struct PtBattleButton {
    uint32_t label;
    bool enabled;
};
// The main button for the selected battle (null: none); ticketType is its tournament's.
PtBattleButton PtBattleMainButton(const PartyCliBattle* battle, bool nameEmpty, uint32_t ticketType);

constexpr uint32_t PT_BATTLE_TYPE_NAMED = 3;  // the one type that asks for a name
constexpr uint32_t PT_BATTLE_TICKET_NO_ENTRY = 1;  // a tournament ticket type that takes no entry
