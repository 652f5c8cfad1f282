// What the PvP item windows read and send below the UI, for the tests that build them: the
// account's unlock bits and whether they arrived, the equipment descriptions by inventory
// (an inventory without one has not had its answer), the PvP items' attribute requirements
// and the item-type texts as knobs; a worn item's name is ItemCliGetNameNoExtra's 5000 + item. Requests are logged: "EquipSpec(inventory)" (0x85) and
// "CreatePvp(inventory,item,count,unlocks...,colour,slot,value)" (0x86).
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "Game/Account/AcctTemplate.h"

struct FakePvpItemKnobs {
    std::vector<uint32_t> unlockBits;                              // AcctCliGetPvpUnlockBits
    bool unlocksReady = false;                                     // AcctCliPvpUnlocksReady
    std::map<uint32_t, AccountTemplateDataEquip> specs;            // ItemCliGetEquipSpec by inventory
    std::map<uint32_t, std::pair<uint32_t, uint32_t>> requirements;  // PvP item: {attribute, rank}
    std::map<uint32_t, uint32_t> typeTexts;                        // GmApiItemTypeText (absent: 100298)
};
extern FakePvpItemKnobs g_fakePvpItem;

// Sets the unlock bit of a row.
void FakePvpItemUnlock(uint32_t unlockIndex);
