// The item tooltips: the small windows over an item slot with the item's name on top and its
// description below. A window installs one with FrameSetTip (the procedure, its create bytes
// and the tip style); the frame system makes the tooltip frame when the tip shows. The
// texts come from the item client's name builder and the PvP name functions (the PvP unlock
// names are ItemCliGetPvpUnlockName's); the tooltips place and measure them, and rebuild
// them when the item changes. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// {id, detail}: an item, PvP item or PvP unlock by the kind the tip is installed with (the
// kind is the third word; the item image writes it). Detail 255 asks for the full text.
void GmTipItemProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// {item id, count, detail}: an item shown with a count other than its own.
void GmTipItemCountProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// {item id, stack size, detail}: adds how many stacks of that size the item makes.
void GmTipItemStackProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// {item id A, item id B, detail}: two related items, one below the other.
void GmTipItemPairProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The element index itself as the create parameter: a crafting material's name and kind.
void GmTipItemElementProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct GmTipItemParams {
    uint32_t id;
    uint32_t detail;
    uint32_t kind;  // GM_CTL_ITEM_TYPE_*
};
struct GmTipItemCountParams {
    uint32_t itemId;
    uint32_t count;
    uint32_t detail;
};
struct GmTipItemStackParams {
    uint32_t itemId;
    uint32_t stackSize;
    uint32_t detail;
};
struct GmTipItemPairParams {
    uint32_t itemIdA;
    uint32_t itemIdB;
    uint32_t detail;
};

constexpr uint32_t GM_TIP_ITEM_DETAIL_FULL = 255;
// The tip style the item image installs with: the holder's value enters the text.
constexpr uint32_t GM_TIP_ITEM_STYLE_SLOT = 0x1000;
constexpr float GM_TIP_ITEM_WIDTH_MAX = 400.0f;

enum : uint32_t {
    GM_TIP_ITEM_CHILD_DESCRIPTION = 0,
    GM_TIP_ITEM_CHILD_NAME = 1,
    GM_TIP_ITEM_CHILD_DESCRIPTION_B = 2,  // or the stack line
    GM_TIP_ITEM_CHILD_NAME_B = 3,
};

// Posted once as an item tooltip opens: p1 -> {tooltip frame id, item id}.
constexpr uint32_t UI_MSG_ITEM_TIP_SHOWN = 0x100001A4;
