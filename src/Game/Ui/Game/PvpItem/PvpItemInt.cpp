/*
 * Answers what the PvP item list and its entries both ask: whether an unlock bit is set, which
 * item types and slot a page covers, and which profession and inventory an agent has. It keeps no
 * state of its own; page answers come from one constant table, the rest from the account,
 * character and item clients.
 */
#include "Game/Ui/Game/PvpItem/PvpItemInt.h"

#include <vector>

#include "Base/Rtl/Err.h"
#include "Game/Account/Cli/AcctCli.h"
#include "Game/Char/Cli/CharCli.h"
#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Item/GmItem.h"

namespace {

struct Page {
    // Places past count are zero, so a search must stop at count or type 0 would match short
    // pages.
    uint32_t types[5];
    uint32_t count;
    uint32_t slot;
};
constexpr Page PAGES[PVP_ITEM_PAGES] = {
    {{5, 15, 26, 32, 35}, 5, 0}, {{2, 22, 27, 28, 36}, 5, 0}, {{12, 24, 39}, 3, 1}, {{16}, 1, 4},
    {{7}, 1, 2},                 {{13}, 1, 6},                {{19}, 1, 3},         {{4}, 1, 5},
};

}  // namespace

bool PvpItemIsLocked(uint32_t unlockIndex) {
    ASSERT_TEXT(unlockIndex < ITEM_PVP_UNLOCK_COUNT, "unlockIndex < ITEM_PVP_UNLOCK_COUNT");
    const std::vector<uint32_t>& bits = AcctCliGetPvpUnlockBits();
    const uint32_t word = unlockIndex / 32;
    // Index 37 is word 1, bit 5. A word beyond the array counts as locked.
    return word >= bits.size() || !(bits[word] & (1u << (unlockIndex % 32)));
}

bool PvpItemTypeInGroup(uint32_t itemType, uint32_t group) {
    if (group >= PVP_ITEM_PAGES) return false;
    for (uint32_t i = 0; i < PAGES[group].count; ++i)
        if (PAGES[group].types[i] == itemType) return true;
    return false;
}

uint32_t PvpItemPageSlot(uint32_t page) {
    ASSERT(page < PVP_ITEM_PAGES);
    return PAGES[page].slot;
}

uint32_t PvpItemAgentProfession(uint32_t agent) {
    const uint32_t profession = agent ? CharCliAgentGetPrimaryProfession(agent) : 0;
    return profession && profession < CHAR_PROFESSIONS ? profession : PVP_ITEM_PROFESSION_NONE;
}

uint32_t PvpItemAgentInventory(uint32_t agent) { return agent ? GmItemGetAgentInventory(agent) : 0; }
