// The crafter's and the collector's arithmetic: how many crafts the purse, the skill points
// and the carried materials allow, which material stacks one craft hands over, and which
// trophy stacks (and how much of each) an exchange gives. Stacks are handed over smallest
// first, so that large stacks stay with the player. Interactive thread only.
#pragma once

#include <cstdint>

struct ConstItemFormula;

constexpr uint32_t VN_CRAFT_STACKS_MAX = 16;  // stacks one transaction may give
constexpr uint32_t VN_CRAFT_ITEM_FLAG_SINGLE = 0x2;
constexpr uint32_t VN_CRAFT_ITEM_FLAG_STACKING = 0x80000;

// The most crafts of a formula at formula quantity m: always 1 for single-craft items (data
// flag 0x2), whatever the gold and materials; else by gold, skill points and each material's
// total in the element cache, at most 250 for stacking ones and 10 for others. A formula
// quantity of 0 crafts nothing.
uint32_t VnCraftMaximum(const ConstItemFormula& formula, uint32_t m, uint32_t gold, uint32_t skillPoints,
                        uint32_t dataFlags);

// The material stacks for `quantity` crafts, smallest first per element until each need is
// covered (or the element has no more). False, with nothing given, past 16 stacks.
bool VnCraftGather(const ConstItemFormula& formula, uint32_t m, uint32_t quantity, uint32_t ids[VN_CRAFT_STACKS_MAX],
                   uint32_t* count);

// The image of an element in the element icons: 38 and 40 swap places.
uint32_t VnElementImage(uint32_t element);

// The trophies an exchange gives: the stacks by ascending quantity (equal ones in the order
// given), each giving what is still needed up to its size. False when they do not cover it.
bool VnCollectGive(const uint32_t* stacks, uint32_t stackCount, uint32_t needed, uint32_t* ids, uint32_t* amounts,
                   uint32_t* count);
