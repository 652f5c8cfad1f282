// The crafter's entries: an offered item with what one craft (or, in the detail variant, the
// chosen number of crafts) costs in gold, skill points and materials, each material shown as
// its element's icon and the count needed, in the warning colour when the player carries too
// few. The entry works out how many crafts the player can afford and tells the page in the
// detail variant. Material totals come from the element cache. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void VnCraftItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The formula display: create parameter and message 85 a VnCraftCosts.
void VnCraftFormulaProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A material slot: create parameter and message 85 a VnCraftMaterial.
void VnCraftSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct VnCraftCosts {
    uint32_t formula, m, crafts;
};
struct VnCraftMaterial {
    uint32_t element, needed, owned;
};
constexpr uint32_t VN_CRAFT_MSG_SET = 85;

enum : uint32_t {
    VN_CRAFT_ITEM_CHILD_FORMULA = 4,
    VN_CRAFT_ITEM_CHILD_GOLD = 5,
    VN_CRAFT_ITEM_CHILD_QUANTITY = 6,
    VN_CRAFT_ITEM_CHILD_SKILL_POINTS = 7,
};
enum : uint32_t {
    VN_CRAFT_SLOT_CHILD_COUNT = 0,
    VN_CRAFT_SLOT_CHILD_IMAGE = 1,
};
// An element's stacks changed (p1 = element; 41 for any).
constexpr uint32_t VN_CRAFT_ITEM_MSG_ELEMENT = 93;
// To the page (detail variant): p1 = whether the item can be crafted at all.
constexpr uint32_t VN_CRAFT_ITEM_NOTIFY_CRAFTABLE = 10;
constexpr uint32_t VN_CRAFT_COLOR_SHORT = 0xFFFC423B, VN_CRAFT_COLOR_ENOUGH = 0xFFFFEAB8;
constexpr uint32_t VN_CRAFT_COLOR_POINTS_SHORT = 0xFFFF0000, VN_CRAFT_COLOR_POINTS = 0xFFFFFFFF;
// The skill point cost: the number (child 0) and the skill point icon (child 1) in a row.
// Message 85 (p1 = the points needed) writes the number, red with the shortfall in the tip
// when the character has too few.
void VnCraftSkillPointsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t VN_CRAFT_SKILL_POINTS_MSG_SET = 85;
enum : uint32_t {
    VN_CRAFT_SKILL_POINTS_CHILD_TEXT = 0,
    VN_CRAFT_SKILL_POINTS_CHILD_ICON = 1,
};
// Material slots of the formula display: a formula has at most four materials.
constexpr uint32_t VN_CRAFT_SLOTS = 4;

// Whether the item names a craftable formula: its index and formula quantity. An offered item
// without one (or of quantity 0) is logged and never craftable.
bool VnCraftReadFormula(uint32_t itemId, uint32_t* formula, uint32_t* m);
