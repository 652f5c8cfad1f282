// The equipment set window (the game view's floating dialog "InvEquipSet"): four switches,
// each mirroring one flag preference. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void InvEquipSetProc(const FrameMsgHdr* hdr, void* p1, void* p2);

constexpr uint32_t INV_EQUIP_SETS = 4;
constexpr uint32_t INV_EQUIP_SET_PREF_FIRST = 13;  // flag preferences 13-16, check boxes 1-4
constexpr uint32_t INV_EQUIP_SET_CHILD_TEXT = 0;   // the check boxes are 1-4
