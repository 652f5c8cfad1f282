// What the party search window and the battle guide keep between openings: the list last
// shown, the battle type chosen last and the name typed per place kind. The game context
// resets it with itself (GmContextReset). Game thread.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t PT_BATTLE_TYPE_NONE = 11;
// The place kinds the battle guide serves: outposts of mission kind 4 and of kind 15.
constexpr uint32_t PT_BATTLE_PLACES = 2;

struct PtContext {
    uint32_t searchTab = 0;                         // the party search list last shown
    uint32_t battleType = PT_BATTLE_TYPE_NONE;      // the battle type chosen last
    Array<char16_t> battleNames[PT_BATTLE_PLACES];  // terminated; one 0 after a reset
};

PtContext& PtContextGet();
void PtContextReset();
