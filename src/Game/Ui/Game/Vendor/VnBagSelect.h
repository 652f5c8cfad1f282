// The bag buttons of the vendor's inventory list: one check button for the equipped items and
// one per bag slot, showing or hiding that bag's items. A slot's button is enabled only while
// the slot holds a bag, and its checked state is kept in the slot's flag preference.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Style VN_BAG_SELECT_STYLE_EQUIPPED checks the equipped items' button at creation.
void VnBagSelectProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t VN_BAG_SELECT_STYLE_EQUIPPED = 0x1000;
// The buttons' child codes are their bags: VN_BAG_EQUIPPED (21) and the bag slots 0 to 4.
constexpr uint32_t VN_BAG_SELECT_MSG_IS_SELECTED = 85;  // p1 = bag, p2 -> u32 checked
// To the parent: p1 = the bag that was checked (7) or unchecked (8).
constexpr uint32_t VN_BAG_SELECT_NOTIFY_SHOW = 7, VN_BAG_SELECT_NOTIFY_HIDE = 8;
// A bag was put into a slot, or taken out of one (payload word 1: the bag slot).
constexpr uint32_t UI_MSG_VENDOR_BAG_ADDED = 0x100000e3, UI_MSG_VENDOR_BAG_REMOVED = 0x100000e6;

bool VnBagSelectIsSelected(uint32_t frameId, uint32_t bag);
