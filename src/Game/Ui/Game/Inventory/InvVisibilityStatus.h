// The visibility toggles of the equipment pane: one small drop menu per piece the character
// may hide (cape, helm and the two costume pieces). Each shows the state the character
// client's visibility word holds for its bits, offers the states of its piece and sends the
// chosen one; it keeps no copy of the word, so it shows what the server last confirmed.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: the toggle index (by value, below INV_VISIBILITY_TOGGLES).
void InvVisibilityStatusProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The toggle's button and its menu entries' pictures: answers the drop menu's art requests
// for a state (the icon parameter) from its three shared image lists.
void InvVisibilityStatusDrawEntry(const FrameMsgHdr* hdr, void* p1, void* p2);

// The state a toggle shows for a visibility word: the first state of its list whose value
// matches the word under the toggle's mask; INV_VISIBILITY_STATE_NONE when none does.
uint32_t InvVisibilityStatusGetState(uint32_t toggle, uint32_t visibility);
// The bits a state stands for under its toggle's mask.
uint32_t InvVisibilityStatusGetMask(uint32_t toggle);
uint32_t InvVisibilityStatusStateValue(uint32_t toggle, uint32_t state);

constexpr uint32_t INV_VISIBILITY_TOGGLES = 4;  // cape, helm, costume body, costume head
constexpr uint32_t INV_VISIBILITY_STATE_NONE = 7;
constexpr uint32_t INV_VISIBILITY_CHILD_MENU = 0;

// The toggles' art (authored archive files): the state icons (128 x 64, eight 24 x 24
// pictures in pairs), the two button backgrounds (64 x 32) and the hover glow (32 x 32).
constexpr uint32_t INV_VISIBILITY_ART_ICONS = 109060;
constexpr uint32_t INV_VISIBILITY_ART_BACKGROUNDS = 109061;
constexpr uint32_t INV_VISIBILITY_ART_HIGHLIGHT = 109062;
