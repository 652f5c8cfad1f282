// The crafter's and the collector's arithmetic over the element cache and the stacks'
// quantities.
#include "Game/Ui/Game/Vendor/VnCraftRules.h"

#include <algorithm>
#include <vector>

#include "Game/Const/ConstItem.h"
#include "Game/Ui/Game/Vendor/VnElementCache.h"
#include "Game/Ui/Game/Vendor/VnReads.h"

namespace {

constexpr uint32_t MAX_STACKING = 250, MAX_OTHER = 10;
constexpr uint32_t ELEMENT_SWAP_A = 38, ELEMENT_SWAP_B = 40;

}  // namespace

// Keeps a running minimum in 64 bits, starting at the 32-bit maximum so that a formula costing
// nothing ends at the item's cap. With m = 5, a material count of 10 and 120 carried, one craft
// takes 50, so that material allows 2 crafts.
uint32_t VnCraftMaximum(const ConstItemFormula& formula, uint32_t m, uint32_t gold, uint32_t skillPoints,
                        uint32_t dataFlags) {
    if (!m) return 0;
    // A single-craft item is always offered once: the server judges the purse and materials.
    if (dataFlags & VN_CRAFT_ITEM_FLAG_SINGLE) return 1;
    uint64_t max = 0xFFFFFFFFull;
    if (formula.gold) max = gold / formula.gold;
    if (formula.skillPoints) max = std::min<uint64_t>(max, skillPoints / formula.skillPoints);
    for (uint32_t i = 0; i < formula.materialCount; ++i) {
        const ConstItemMaterial& material = formula.materials[i];
        const uint64_t perCraft = (uint64_t)m * material.count;
        // A material that needs nothing sets no limit; skipping it also avoids a division by zero.
        if (!perCraft) continue;
        max = std::min<uint64_t>(max, VnElementCacheGetTotal(material.element) / perCraft);
    }
    return (uint32_t)std::min<uint64_t>(max, dataFlags & VN_CRAFT_ITEM_FLAG_STACKING ? MAX_STACKING : MAX_OTHER);
}

// Walks each element's chain with a fresh cursor and returns stack ids without amounts. A need of
// 60 over stacks of 10, 20 and 250 lists all three. Running out of stacks still returns true, so
// true does not prove the need is covered.
bool VnCraftGather(const ConstItemFormula& formula, uint32_t m, uint32_t quantity, uint32_t ids[VN_CRAFT_STACKS_MAX],
                   uint32_t* count) {
    *count = 0;
    const uint64_t total = (uint64_t)quantity * m;
    for (uint32_t i = 0; i < formula.materialCount; ++i) {
        const uint64_t needed = total * formula.materials[i].count;
        uint64_t added = 0;
        uint32_t cursor = 0;
        while (added < needed) {
            const uint32_t id = VnElementCacheNext(formula.materials[i].element, &cursor);
            if (!id) break;
            if (*count == VN_CRAFT_STACKS_MAX) {
                *count = 0;
                return false;
            }
            ids[(*count)++] = id;
            added += IVnReads::ReadQuantity(id);
        }
    }
    return true;
}

uint32_t VnElementImage(uint32_t element) {
    if (element == ELEMENT_SWAP_A) return ELEMENT_SWAP_B;
    if (element == ELEMENT_SWAP_B) return ELEMENT_SWAP_A;
    return element;
}

bool VnCollectGive(const uint32_t* stacks, uint32_t stackCount, uint32_t needed, uint32_t* ids, uint32_t* amounts,
                   uint32_t* count) {
    // Sorts a copy, so the caller's array keeps its order.
    std::vector<uint32_t> order(stacks, stacks + stackCount);
    std::stable_sort(order.begin(), order.end(),
                     [](uint32_t a, uint32_t b) { return IVnReads::ReadQuantity(a) < IVnReads::ReadQuantity(b); });
    *count = 0;
    // Needing 30 from stacks of 25, 10 and 250 gives 10, then 20 of the 25, and the 250 stays
    // untouched. Both output arrays need room for stackCount entries; on a false return they still
    // hold what was gathered.
    for (uint32_t id : order) {
        if (!needed) break;
        const uint32_t give = std::min(IVnReads::ReadQuantity(id), needed);
        if (!give) continue;
        ids[*count] = id;
        amounts[(*count)++] = give;
        needed -= give;
    }
    return needed == 0;
}
