// The dye window (the game view's floating dialog "Dye"): an item of the own inventory is
// dropped on a figure of the character, up to four dyes into four slots; the figure shows the
// item in the mixed colour, a warning line says why a mix cannot be applied, and Apply sends
// the dye request. A dye or the item that leaves the inventory leaves the window.
// Interactive thread only.
//
// The clients name some of what the window uses otherwise; the pairs:
//   a dye colour on a material   ConstItemGetColorMaterial
//   a colour as three bytes      ConstColorTransformToRgb
//   the dye request              ItemCliMixDyes (item, count, dyes)
//   an item type's equip slot    ItemCliGetTypeEquipSlot
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Form "GmView-Dye"; create parameter GmDyeParams (null: both 0).
void GmDyeProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The window's children: a dye slot and the preview figure.
void GmDyeSlotProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void GmDyePreviewProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Whether an item can be dyed here: not 0, not a dye, not marked undyeable, and held in the
// inventory of the controlled character. Never fatal for an unknown item (false).
bool GmDyeIsDyeable(uint32_t itemId);

// The mix: every colour id of the dyes (4 bits each, each dye's lowest first) shifted in, of
// which the last four are kept. dyes[i] 0: an empty slot.
uint32_t GmDyeMix(const uint32_t dyes[4]);
// A 2-bit count per colour id of a packed list of colour ids (0 ids not counted; a count
// stays at 3).
uint32_t GmDyeCountColors(uint32_t packedIds);
// The warning text of a mix for the item (GM_DYE_TEXT_NO_WARNING: none, Apply enabled).
uint32_t GmDyeWarningText(uint32_t itemId, const uint32_t dyes[4], uint32_t mix);
// The preview's tint of a mix (ARGB): the inverse average of its colours on material 0;
// 0xFF808080 for an empty mix.
uint32_t GmDyeTint(uint32_t mix);

struct GmDyeParams {
    uint32_t firstDyeId;  // shown in "Dye1"; 0 none
    uint32_t itemId;      // the item to dye; 0 none
};

enum : uint32_t {
    GM_DYE_CHILD_APPLY = 0,
    GM_DYE_CHILD_CANCEL = 1,
    GM_DYE_CHILD_DYE1 = 2,  // to GM_DYE_CHILD_DYE1 + 3
    GM_DYE_CHILD_PREVIEW = 6,
    GM_DYE_CHILD_WARNING = 8,
};
constexpr uint32_t GM_DYE_SLOTS = 4;  // the dye request's most dyes as well

// Slot and preview messages, and their notifications to the window.
enum : uint32_t {
    GM_DYE_SLOT_MSG_CLEAR = 92,        // empty the slot without notifying
    GM_DYE_PREVIEW_MSG_SET_MIX = 99,   // p1 = the mix
    GM_DYE_PREVIEW_MSG_FORGET = 100,   // forget the item to dye (past the figure's own messages)
};
constexpr uint32_t GM_DYE_NOTIFY_SLOT = 7;     // p1 = the slot's new dye (0: emptied)
constexpr uint32_t GM_DYE_NOTIFY_PREVIEW = 9;  // p1 = the item to dye (0: gone)

// The drag data kind of a dye dragged out of a slot (payload: the dye's item id).
constexpr uint32_t GM_DYE_DRAG_KIND = 2;

enum : uint32_t {
    GM_DYE_TEXT_NO_WARNING = 1,
    GM_DYE_TEXT_MIXED_KINDS = 56400,  // single- and multi-colour dyes together
    GM_DYE_TEXT_NO_COLOR = 56450,
    GM_DYE_TEXT_NO_ITEM = 56451,
    GM_DYE_TEXT_SAME_COLORS = 56452,  // the item has these colours already
    GM_DYE_TEXT_ONE_COLOR = 56453,    // several ids, all one colour
};
constexpr uint32_t GM_DYE_SOUND_APPLY = 91632;
