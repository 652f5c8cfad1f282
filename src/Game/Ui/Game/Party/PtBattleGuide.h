// The party battle guide (the game view's floating dialog "PartyBattle"): the battles the
// server offers the party in a battle outpost, one entry each, and the main button that
// enters the selected one. Leaving it any other way takes the party's ready state back.
// Game thread.
#pragma once

#include "Engine/Frame/Frame.h"

void PartyBattle(const FrameMsgHdr* hdr, void* p1, void* p2);
void PtBattleEntryProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t {
    PT_BATTLE_CHILD_MAIN = 0,
    PT_BATTLE_CHILD_CANCEL = 1,
    PT_BATTLE_CHILD_TOURNAMENT = 2,
    PT_BATTLE_CHILD_CONFIRM = 3,
    PT_BATTLE_CHILD_NAME = 4,
    PT_BATTLE_CHILD_LIST = 5,
    PT_BATTLE_CHILD_CAPTION = 6,
};
// An entry's children.
enum : uint32_t {
    PT_BATTLE_ENTRY_CHILD_IMAGE = 0,
    PT_BATTLE_ENTRY_CHILD_SELECTION = 1,
    PT_BATTLE_ENTRY_CHILD_DESCRIPTION = 2,
    PT_BATTLE_ENTRY_CHILD_TITLE = 3,
};
