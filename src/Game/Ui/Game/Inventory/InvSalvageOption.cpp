// One choice of the salvage window: a component with its picture, name and description, or
// the materials.
#include <algorithm>

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTip.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/Inventory/InvSalvage.h"
#include "Game/Ui/UiIcon.h"

namespace {

// Shows one entry of the salvage list and reports presses on it. Fill builds the child frames for
// the item and Place either measures or positions them; both ask ShowsItemText, so the children
// and the layout follow one rule. A left press just notifies the parent, and the highlight waits
// for a select or deselect message. The state is a heap Option whose pointer sits in the frame's
// parameter word from create to destroy.
constexpr uint32_t CHILD_PICTURE = 0, CHILD_DESCRIPTION = 1, CHILD_NAME = 2;
constexpr uint32_t TEXT_MATERIALS = 44176;
constexpr uint32_t ITEM_FLAG_PLAIN_MATERIALS = 0x80000;
constexpr uint32_t TEXT_STYLE = 0x300;
constexpr float PICTURE_W = 39.0f, PICTURE_H = 48.0f;

struct Option {
    uint32_t frameId;
    uint32_t itemId;
    bool selected;
};

Option* GetOption(const FrameMsgHdr* hdr) { return hdr->param ? (Option*)*hdr->param : nullptr; }

// Item 0, an item that fails validation, one without data and one flagged
// ITEM_FLAG_PLAIN_MATERIALS all give false, and the entry then shows the materials line in place
// of a name and description. Validation runs before the data is fetched.
bool ShowsItemText(uint32_t item) {
    const ItemCliData* data = item && ItemCliValidate(item) ? ItemCliGetData(item) : nullptr;
    return data && !(data->flags & ITEM_FLAG_PLAIN_MATERIALS);
}

void Fill(Option& o) {
    // Fill also runs on a live entry, so the old children go first to free their codes. Without
    // this, a description would linger when the entry changes from a component to materials.
    for (uint32_t code : {CHILD_PICTURE, CHILD_DESCRIPTION, CHILD_NAME})
        if (uint32_t child = FrameGetChild(o.frameId, code)) FrameDestroy(child);
    GmCtlItemImageParams image = {0, 0, o.itemId, GM_CTL_ITEM_TYPE_ITEM};
    const uint32_t picture = FrameCreate(o.frameId, 0, CHILD_PICTURE, GmCtlItemImageProc, &image, nullptr);
    FrameSetMouseFlags(picture, 0, 0xFFFFFFFF);
    const uint32_t name = FrameCreate(o.frameId, TEXT_STYLE, CHILD_NAME, CtlTextMlProc, nullptr, nullptr);
    FrameSetMouseFlags(name, 0, 0xFFFFFFFF);
    if (!ShowsItemText(o.itemId)) {
        CtlTextMlSetCodedText(name, TextCode(TEXT_MATERIALS));
    } else {
        const uint32_t description = FrameCreate(o.frameId, TEXT_STYLE, CHILD_DESCRIPTION, CtlTextMlProc, nullptr, nullptr);
        FrameSetMouseFlags(description, 0, 0xFFFFFFFF);
        // Either pointer may still be null after the call; the matching child then gets no text.
        const char16_t *itemName = nullptr, *itemDescription = nullptr;
        ItemCliGetNameEx(o.itemId, 1, 0, 0, &itemName, &itemDescription);
        if (itemName) CtlTextMlSetCodedText(name, itemName);
        if (itemDescription) CtlTextMlSetCodedText(description, itemDescription);
    }
    // The tip belongs to the entry's own frame, which outlives a refill. The other branch
    // therefore has to clear it, or an entry changed to item 0 would keep the tip of its former
    // item.
    if (o.itemId) {
        const GmTipItemParams tip = {o.itemId, GM_TIP_ITEM_DETAIL_FULL, GM_CTL_ITEM_TYPE_ITEM};
        FrameSetTip(o.frameId, GM_TIP_ITEM_STYLE_SLOT, GmTipItemProc, &tip, sizeof(tip));
        FrameSetTipPlacement(o.frameId, 12, 3, nullptr);
    } else {
        FrameClearTip(o.frameId);
    }
    FrameInvalidateLayout(o.frameId);
}

// The flag is kept because the content build case draws the highlight from it; the invalidate asks
// for that redraw. The picture's own frame is switched off while the entry is selected.
void Select(Option& o, bool on) {
    o.selected = on;
    if (uint32_t picture = FrameGetChild(o.frameId, CHILD_PICTURE))
        FrameSendMsg(picture, GM_CTL_ITEM_MSG_SET_FLAGS, (void*)(uintptr_t)(on ? (uint32_t)GM_CTL_ITEM_FLAG_NO_FRAME : 0u), nullptr);
    FrameInvalidate(o.frameId);
}

// One walk serves both measuring and placing, so the two can't drift apart. The remaining
// rectangle r and the occupied size are handed from step to step, which makes the order of the
// calls part of the layout. Without a positive width and height nothing is placed and the result
// is zero.
MathVec2 Place(const Option& o, float width, float height, bool measure) {
    MathVec2 occupied = {};
    if (width <= 0.0f || height <= 0.0f) return occupied;
    MathRect r = {0.0f, 0.0f, width, height};
    // Half the font height is the gap used for every inset, so spacing grows with the font.
    const float h = FrameGetFontHeight(o.frameId) / 2.0f;
    auto put = [&](uint32_t code, uint32_t placement, FrameMarginsParams* p) {
        const uint32_t child = FrameGetChild(o.frameId, code);
        if (!child) return;
        if (measure) FrameMeasureMargins(child, placement, &r, &occupied, p);
        else FrameSetMargins(child, placement, &r, p);
    };
    auto inset = [&](uint32_t edge) {
        if (measure) FrameInsetMarginsMeasure(h, edge, &r, &occupied);
        else FrameInsetMargins(h, edge, &r);
    };
    FrameMarginsParams picture = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, PICTURE_W, PICTURE_H,
                                  0, 0, 0, 0};
    inset(FRAME_PLACE_TOP);
    put(CHILD_PICTURE, 0x94, &picture);
    inset(FRAME_PLACE_LEFT);
    if (ShowsItemText(o.itemId)) {
        put(CHILD_NAME, 0x114, nullptr);
        inset(FRAME_PLACE_TOP);
        put(CHILD_DESCRIPTION, 0x114, nullptr);
    } else {
        inset(FRAME_PLACE_BOTTOM);
        put(CHILD_NAME, 0x6, nullptr);
    }
    inset(FRAME_PLACE_TOP);
    // Short text must not make the entry lower than its picture with a gap above and below. With a
    // font height of 16, h is 8 and the least height is 48 + 16 = 64.
    occupied.y = std::max(occupied.y, PICTURE_H + 2.0f * h);
    return occupied;
}

}  // namespace

// Cases that return keep the message from FrameDefProc; those that break pass it on after their
// own work.
void InvSalvageOptionProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Option* o = GetOption(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!o, "!*hdr.param");
        // At creation p1 points to a word that holds the item. A null p1 gives item 0, the
        // materials entry.
        o = new Option{hdr->frameId, p1 ? (uint32_t)*(const uintptr_t*)p1 : 0, false};
        *hdr->param = (uintptr_t)o;
        FrameSubscribeMsg(hdr->frameId, UI_MSG_ICON_DROPPED);
        Fill(*o);
        return;
    case FRAME_MSG_DESTROY:
        delete o;
        // With the word cleared, GetOption gives null for a later message instead of the deleted
        // Option.
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_CONTENT_BUILD: {
        const FrameContentBuildMsg* m = (const FrameContentBuildMsg*)p1;
        if (o && m && o->selected) UiArtAddHighlight(hdr->frameId, &m->outer, 0, true, false, nullptr);
        break;
    }
    case FRAME_MSG_MOUSE_DOWN: {
        const FrameMouseMsg* m = (const FrameMouseMsg*)p1;
        if (m && m->button == FRAME_BUTTON_LEFT)
            FrameNotifyParent(hdr->frameId, INV_SALVAGE_OPTION_NOTIFY_SELECT, nullptr, nullptr);
        return;
    }
    case INV_SALVAGE_OPTION_MSG_SELECT:
    case INV_SALVAGE_OPTION_MSG_DESELECT:
        ASSERT_TEXT(o, "ptr");
        Select(*o, hdr->msgId == INV_SALVAGE_OPTION_MSG_SELECT);
        return;
    case INV_SALVAGE_OPTION_MSG_SET_ITEM:
        ASSERT_TEXT(o, "ptr");
        // Here p1 is the item itself, not a pointer to it as at creation.
        o->itemId = (uint32_t)(uintptr_t)p1;
        Fill(*o);
        // Fill has just made a new picture that knows nothing of the selection, so the current
        // state is applied again.
        Select(*o, o->selected);
        return;
    case UI_MSG_ICON_DROPPED:
        if (o && p1 && *(const uint32_t*)p1 == o->itemId) Fill(*o);
        return;
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (o && m) Place(*o, m->clientW, m->clientH, false);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        // Place gives zero for a size that isn't positive, so an open width is measured as 300 and
        // an open height as a million, in effect unlimited.
        if (o && m && m->result) {
            *m->result = Place(*o, m->availW > 0.0f ? m->availW : 300.0f, m->availH > 0.0f ? m->availH : 1.0e6f, true);
            return;
        }
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
