// The weapon bar: the controlled character's four weapon sets, one slot per set the player
// chose to show (flag preferences 13 to 16), and the switch between them (the game view's
// child 125). A switch is a request the item client later confirms (0x100000e9) or refuses
// (0x100000ea); until then further clicks do nothing. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void GmWeaponBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// One set's slot (the bar's child GM_WEAPON_BAR_CHILD_FIRST + set), made with the set index.
void GmWeaponSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The current set's picture without input (the mobile action cluster's).
void GmWeaponSetDisplayProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The bar's key glyph cell (0 to 24; 24 the empty one) for a physical key code.
uint32_t GmWeaponBarGlyphCell(uint32_t keyCode);

constexpr uint32_t GM_WEAPON_SETS = 4;  // ITEM_PLAYER_EQUIP_SETS
constexpr uint32_t GM_WEAPON_BAR_CHILD_FIRST = 0x10000000;
enum : uint32_t {
    GM_WEAPON_BAR_MSG_ACTIVATE = 85,  // p1 set
    GM_WEAPON_BAR_MSG_CYCLE = 86,     // p1 non-zero next, 0 previous
};
// The item client's notifications the bar follows.
enum : uint32_t {
    GM_WEAPON_MSG_SET_CHANGED = 0x100000e9,  // {inventory, set}
    GM_WEAPON_MSG_SET_REFUSED = 0x100000ea,
    GM_WEAPON_MSG_SET_ITEMS = 0x100000eb,  // {inventory, set}
};
