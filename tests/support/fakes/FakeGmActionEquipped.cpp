// The own inventory's equipment for the binaries of the game view that do not take the
// character creation's fakes (FakeCreateNeighbours.cpp answers these there): the knobs'
// item in slot 0 and the worn slots (FakeGmActionNeighbours.h), nothing elsewhere; the own
// inventory is there unless its knob says otherwise.
#include "Game/Item/Cli/ItemCli.h"
#include "support/fakes/FakeGmActionNeighbours.h"

uint32_t ItemCliGetInventoryOwner() { return 1; }
uint32_t ItemCliInventoryGetEquipped(uint32_t inventory, uint32_t slot, uint32_t* state) {
    if (state) *state = 0;
    if (inventory != 1) return 0;
    auto worn = g_fakeGmAction.wornSlots.find(slot);
    if (worn != g_fakeGmAction.wornSlots.end()) {
        if (state) *state = 1;
        return worn->second;
    }
    return slot == 0 ? g_fakeGmAction.equipped : 0;
}
bool ItemCliHasOwnInventory() { return !g_fakeGmAction.noOwnInventory; }
// Only the own inventory (id 1) is known to this fake.
bool ItemCliIsInventoryKnown(uint32_t inventory) { return inventory == 1 && !g_fakeGmAction.noOwnInventory; }
// An item is worn only where its knob says (none by default).
uint32_t ItemCliGetEquipSlot(uint32_t item) {
    auto found = g_fakeGmAction.items.find(item);
    return found == g_fakeGmAction.items.end() ? ITEM_CLI_EQUIP_SLOT_NONE : found->second.equipSlot;
}
