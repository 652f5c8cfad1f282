// PvP items: the creation request from the PvP item and unlock tables, the server's
// description of an inventory's PvP equipment (asked for, then kept until the inventory
// goes), and the display texts of the two tables' rows. Game thread only.
#pragma once

#include <cstdint>

struct AccountTemplateDataEquip;

constexpr uint32_t ITEM_UPGRADE_SLOTS = 3;
constexpr uint32_t ITEM_UPGRADE_SLOTS_MAX = 4;

// Posted when an inventory's equipment description arrived ({inventory}).
constexpr uint32_t UI_MSG_EQUIP_SPEC_READY = 0x100000FA;

// Asks the server for the inventory's PvP equipment (0x85); until it answers (0x15c) the
// answer reads as not valid. Fatal ("inventory") for an unknown inventory.
void ItemCliRequestEquipSpec(uint32_t inventoryId);
// True and the answer (count and seven entries, the equipment template's layout) when it
// arrived; else false and zeros. Fatal ("inventory") for an unknown inventory.
bool ItemCliGetEquipSpec(uint32_t inventoryId, AccountTemplateDataEquip* out);
// Never fatal: false for an unknown inventory or one whose answer has not arrived.
bool ItemCliIsEquipSpecValid(uint32_t inventoryId);

// Asks the server to create a PvP item (0x86) with up to three unlocks and a dye colour in an
// equipment slot (ITEM_CLI_EQUIP_SLOT_NONE: none). `value` travels as given (255 when an
// equipment template is loaded). The arguments are the window's: out of range is fatal.
void ItemCliCreatePvpItem(uint32_t inventoryId, uint32_t pvpItemIndex, uint32_t unlockCount, const uint32_t* unlockIds,
                          uint32_t color, uint32_t equipSlot, uint32_t value);

// Display texts (coded text, valid until the next build) of a PvP item row, and of an unlock
// row with the code list the caller gives. Both return the name.
const char16_t* ItemCliGetPvpItemName(uint32_t pvpItemIndex, uint32_t nameFlags, const char16_t** outName,
                                      const char16_t** outDescription);
const char16_t* ItemCliGetPvpUnlockName(uint32_t unlockIndex, uint32_t nameFlags, uint32_t codeCount,
                                        const uint32_t* codes, const char16_t** outName,
                                        const char16_t** outDescription);
// The attribute a PvP item row requires: true with the requirement's attribute and rank; else
// false, with the last plain attribute code's values or CHAR_ATTRIBS and 0.
bool ItemCliGetPvpItemAttribute(uint32_t pvpItemIndex, uint32_t* attribute, uint32_t* value);
