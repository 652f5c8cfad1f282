// The equipment pane of the inventory window: the doll of the shown character among its nine
// equipment slots, the guild cape, the visibility toggles, the equipment-set and template
// buttons and, on the desktop, the carried gold (the mobile HUD's window shows it itself). It shows the player's own character or one of its heroes (the
// window's roster chooses); a hero shows only its weapons and armour, and its armour cannot be
// dragged. A drop of a fitting item asks the game view to equip it; the slots change only
// when the item client reports the change. Interactive thread only.
//
// The toolkit names some of what the pane uses otherwise; the pairs:
//   the panel art behind the gold                UiCtlFrameArtProc
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void InvEquipmentProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Children.
enum : uint32_t {
    INV_EQUIP_CHILD_BACKGROUND = 0,
    INV_EQUIP_CHILD_EQUIP_SETS = 1,
    INV_EQUIP_CHILD_DOLL = 2,
    INV_EQUIP_CHILD_FIRST_SLOT = 3,  // 3-11: equipment slots 0-8
    INV_EQUIP_CHILD_GOLD = 13,
    INV_EQUIP_CHILD_PVP_ITEM = 14,
    INV_EQUIP_CHILD_CAPE = 15,
    INV_EQUIP_CHILD_TEMPLATES = 16,
    INV_EQUIP_CHILD_FIRST_TOGGLE = 17,  // 17-20: the visibility toggles 0-3
};
constexpr uint32_t INV_EQUIP_SLOTS = 9;

// The empty slot's art kind of each equipment slot; a filled slot shows INV_EQUIP_ART_FILLED.
constexpr uint32_t INV_EQUIP_EMPTY_ART[INV_EQUIP_SLOTS] = {6, 7, 1, 3, 0, 5, 2, 14, 9};
constexpr uint32_t INV_EQUIP_ART_FILLED = 16;
// The cape slot's art: a guild rank of INV_EQUIP_CAPE_RANK or more may show the cape.
constexpr uint32_t INV_EQUIP_CAPE_RANK = 20;
constexpr uint32_t INV_EQUIP_ART_CAPE = 18, INV_EQUIP_ART_NO_CAPE = 17;

constexpr uint32_t INV_EQUIP_MSG_SHOW_AGENT = 85;  // p1 = agent id (0: keeps the shown one)
constexpr uint32_t INV_EQUIP_NOTIFY_EQUIP_SETS = 7;
constexpr uint32_t INV_EQUIP_NOTIFY_PVP_ITEM = 8;
