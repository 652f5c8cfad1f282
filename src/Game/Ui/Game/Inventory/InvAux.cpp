// The aggregate bags, the auxiliary window and the upgrade window.
#include "Game/Ui/Game/Inventory/InvAux.h"

#include <algorithm>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePad.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Pref/Pref.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/InvSlot.h"

namespace {

// --- Aggregate bags ------------------------------------------------------------------------

constexpr uint32_t CARRIED_BAGS = 4;  // bag slot 4 is never shown here
constexpr uint32_t VIEW_STYLE = 0x20000, VIEW_STEP = 2;
// Without captions and with continuous rows the bags read as one grid; apart, each pane keeps its
// caption.
constexpr uint32_t PANE_STYLE_COMBINED = INV_BAG_STYLE_NO_CAPTION | INV_BAG_STYLE_FIT_WIDTH | INV_BAG_STYLE_CONTINUOUS;
constexpr uint32_t PANE_STYLE_APART = INV_BAG_STYLE_FIT_WIDTH;
// A pane no higher than FLAT counts as having no rows of its own. The bit above 1 absorbs float
// rounding in a height of 1.
constexpr float PANE_GAP = 4.0f, FLAT = 1.0001f;
constexpr uint32_t PLACE_STACKED = FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_CONSUME_HEIGHT;

// The list is the view's page, not a direct child of the window, hence the two steps.
uint32_t List(uint32_t window) { return CtlViewGetPage(FrameGetChild(window, INV_AGGREGATE_CHILD_VIEW)); }

// Read afresh by filling, placing and measuring. The pane style is fixed when a pane is made, so a
// change of this preference needs a refill and not just a new layout.
bool Combined() { return PrGetFlag(INV_AGGREGATE_PREF_COMBINED) != 0; }

// Rebuilds the whole list instead of patching it, so any bag change can call it. Bag slots without
// a bag get no pane, and each pane's code is its bag slot.
void FillAggregate(uint32_t window) {
    const uint32_t list = List(window);
    if (!list) return;
    // Without clearing first, a refill would add the same bag codes a second time.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
    const uint32_t style = Combined() ? PANE_STYLE_COMBINED : PANE_STYLE_APART;
    for (uint32_t bag = 0; bag < CARRIED_BAGS; ++bag)
        if (ItemCliInventoryGetBagItemId(bag)) CtlFrameListAddItem(list, style, bag, InvBagProc, (void*)(uintptr_t)bag);
    FrameRequestLayout(list);
}

// The panes one below the other; in the combined grid a pane whose positions all continue the
// row below takes no height.
void PlacePanes(const Array<uint32_t>* items, void* args) {
    // The list passes its own size message through as args.
    const FrameSizedMsg* m = (const FrameSizedMsg*)args;
    MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
    const bool combined = Combined();
    for (uint32_t i = 0; i < items->Count(); ++i) {
        // Heights count upward, so the top edge is y1 and each placed pane lowers it. In a
        // combined list 300 high, panes of 100, 1 and 50 leave it at 200, back at 200 and then at
        // 150.
        const float top = r.y1;
        FrameMarginsParams placed = {};
        // The record starts empty and comes back with the height the pane was given, which the
        // next line tests.
        FrameSetMargins((*items)[i], PLACE_STACKED, &r, &placed);
        if (combined && placed.h <= FLAT) r.y1 = top;
        if (!combined) FrameInsetMargins(PANE_GAP, FRAME_PLACE_TOP, &r);
    }
}

// Must follow the same rules as PlacePanes for flat panes and gaps, or the scrolled height would
// not match what is laid out.
void MeasurePanes(const Array<uint32_t>* items, void* args) {
    const FrameMeasureMsg* m = (const FrameMeasureMsg*)args;
    const bool combined = Combined();
    float width = 0.0f, height = 0.0f;
    for (uint32_t i = 0; i < items->Count(); ++i) {
        MathVec2 size = {}, bound = {m->availW, 0.0f};
        FrameGetDesiredSize(&size, (*items)[i], &bound);
        // Taken before the flat test, so a pane that adds no height still counts towards the
        // width.
        width = std::max(width, size.x);
        if (combined && size.y <= FLAT) continue;
        height += size.y + (combined ? 0.0f : PANE_GAP);
    }
    // The loop adds a gap after every pane, one too many: heights of 100 and 50 sum to 158 and
    // become 154. With no panes the result would be -4, which the maximum turns into 0.
    if (!combined) height = std::max(0.0f, height - PANE_GAP);
    if (m->result) *m->result = MathVec2{width, height};
}

void CreateAggregate(uint32_t window) {
    FrameSetMouseFlags(window, 8, 0);
    FrameSetGamepadFlags(window, 8, 0);
    const uint32_t view = FrameCreate(window, VIEW_STYLE, INV_AGGREGATE_CHILD_VIEW, UiCtlViewProc, nullptr, nullptr);
    FrameSendMsg(view, CTL_VIEW_MSG_SET_STEP, (void*)(uintptr_t)VIEW_STEP, nullptr);
    CtlViewSetPage(view, 0, CtlFrameListProc, nullptr);
    // The list exists only once CtlViewSetPage has made it the view's page.
    const uint32_t list = CtlViewGetPage(view);
    // Both procedures are set before the first fill, so the panes are never arranged by the list's
    // own rules.
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_PLACE_PROC, (void*)&PlacePanes, nullptr);
    FrameSendMsg(list, CTL_FRAME_LIST_MSG_SET_MEASURE_PROC, (void*)&MeasurePanes, nullptr);
    FrameSetDefSize(window, 240, 200);
    for (uint32_t msg : {UI_MSG_BAG_EQUIPPED, UI_MSG_BAGS_SWAPPED, UI_MSG_BAG_REMOVED, UI_MSG_BAGS_CHANGED, UI_MSG_PREF_FLAG_CHANGED})
        FrameSubscribeMsg(window, msg);
    FillAggregate(window);
}

// --- Auxiliary window ----------------------------------------------------------------------

constexpr uint32_t AUX_COLUMNS = 4;
// The cell pitch exceeds the slot size by 2 in each direction, which leaves the gap between slots.
constexpr float AUX_CELL_W = 41.0f, AUX_ROW_H = 50.0f, AUX_SLOT_W = 39.0f, AUX_SLOT_H = 48.0f;
constexpr uint32_t AUX_SLOT_FLAGS = INV_SLOT_SHOW_COUNT;  // nothing drops in; items drag out
constexpr uint32_t TEXT_ACCEPT_ALL = 803;
constexpr uint32_t ACCEPT_STYLE = 0x40300;

// A removed item leaves 0 in its position and the vector never shrinks, so positions keep matching
// the slots' child codes. The window closes when remaining reaches zero.
struct Auxiliary {
    uint32_t remaining;
    uint32_t frameId;
    std::vector<uint32_t> items;  // by position
};

Auxiliary* GetAuxiliary(const FrameMsgHdr* hdr) { return hdr->param ? (Auxiliary*)*hdr->param : nullptr; }

// Slot codes are the position plus one, here as in creation and layout. The slot must already
// exist.
void SetSlot(const Auxiliary& a, uint32_t position) {
    const uint32_t slot = FrameGetChild(a.frameId, position + 1);
    FrameSendMsg(slot, INV_SLOT_MSG_SET_ITEM, (void*)(uintptr_t)a.items[position], nullptr);
    FrameSendMsg(slot, INV_SLOT_MSG_SET_FLAGS, (void*)(uintptr_t)AUX_SLOT_FLAGS, nullptr);
}

void CreateAuxiliary(Auxiliary& a) {
    // The count comes from the bag's slot value and is not derived from the contents list read
    // next.
    a.remaining = ItemCliGetBagSlotValue(INV_AUX_BAG);
    ItemCliInventoryGetBagContents(INV_AUX_BAG, &a.items);
    for (uint32_t position = 0; position < a.items.size(); ++position) {
        FrameCreate(a.frameId, 0, position + 1, InvSlotProc, nullptr, nullptr);
        SetSlot(a, position);
    }
    FrameCreate(a.frameId, ACCEPT_STYLE, INV_AUX_CHILD_ACCEPT, UiCtlBtnProc, (void*)TextCode(TEXT_ACCEPT_ALL), u"AcceptAll");
    FrameApplyForm(a.frameId, u"Inventory-Aux");
    FrameSubscribeMsg(a.frameId, UI_MSG_ITEM_REMOVED);
}

// True when the window went away with its last item.
bool AuxiliaryItemRemoved(Auxiliary& a, const uint32_t* w) {
    // The message words used are the item in w[1], the bag in w[2] and the position in w[3].
    // Removals from other bags are ignored.
    if (!w || w[2] != INV_AUX_BAG) return false;
    if (w[3] >= a.items.size()) {
        LogMsgA(LOG_ERROR, "InvAuxiliary: item %u removed from position %u of %u", w[1], w[3], (uint32_t)a.items.size());
        return false;
    }
    // The item is found by its id; the position from the message serves only for the range check
    // above.
    for (uint32_t position = 0; position < a.items.size(); ++position)
        if (a.items[position] == w[1]) {
            a.items[position] = 0;
            SetSlot(a, position);
        }
    // The count is unsigned, so a decrement at zero would wrap round and the window would not
    // close.
    if (a.remaining) --a.remaining;
    if (a.remaining) return false;
    // Destroying the frame leads to FRAME_MSG_DESTROY, which deletes the record, so nothing may
    // touch a after this.
    FrameDestroy(a.frameId);
    return true;
}

void LayoutAuxiliary(const Auxiliary& a, float height) {
    for (uint32_t position = 0; position < a.items.size(); ++position) {
        // Rows run downward from the top edge: position 5 is column 1 of row 1, which at a height
        // of 200 puts it at x 41 and y 200 - 48 - 50 = 102.
        const MathVec2 at = {AUX_CELL_W * (float)(position % AUX_COLUMNS),
                             height - AUX_SLOT_H - AUX_ROW_H * (float)(position / AUX_COLUMNS)};
        const MathVec2 size = {AUX_SLOT_W, AUX_SLOT_H};
        FrameSetRect(FrameGetChild(a.frameId, position + 1), &at, &size);
    }
}

// --- Upgrade window ------------------------------------------------------------------------

constexpr uint32_t TEXT_UPGRADE = 52391, TEXT_DECLINE = 24, TEXT_CONFIRM = 39909;
constexpr uint32_t BUTTON_STYLE = 0x40300, TEXT_STYLE = 0x300;
constexpr uint32_t NAME_FLAGS = 1, NAME_FLAGS_FULL = 65, DESCRIPTION_FLAGS = 69;

// Gives the text of code 0 for no item, an invalid item or one without a name, so callers can pass
// the result on without a null test.
const char16_t* Name(uint32_t item, uint32_t flags) {
    if (!item || !ItemCliValidate(item)) return TextCode(0);
    const char16_t* name = nullptr;
    ItemCliGetNameEx(item, flags, 0, 0, &name, nullptr);
    return name ? name : TextCode(0);
}

void CreateUpgrade(uint32_t f, const uint32_t* items) {
    // The create record is read at words 0, 2 and 3. Items c and a appear, in that order, in the
    // sentence; b gets the image, name and description.
    const uint32_t a = items[0], b = items[2], c = items[3];
    FrameCreate(f, BUTTON_STYLE, INV_UPGRADE_CHILD_DECLINE, UiCtlBtnProc, (void*)TextCode(TEXT_DECLINE), nullptr);
    FrameCreate(f, BUTTON_STYLE, INV_UPGRADE_CHILD_CONFIRM, UiCtlBtnProc, (void*)TextCode(TEXT_CONFIRM), nullptr);
    FrameCreate(f, TEXT_STYLE, INV_UPGRADE_CHILD_TEXT, CtlTextMlProc,
                (void*)TextCodeFormat(TEXT_UPGRADE, TEXT_PARAM_CODED1, Name(c, NAME_FLAGS), TEXT_PARAM_CODED2,
                                      Name(a, NAME_FLAGS_FULL), TEXT_PARAM_END),
                nullptr);
    GmCtlItemImageParams image = {0, 0, b, GM_CTL_ITEM_TYPE_ITEM};
    FrameCreate(f, 0, INV_UPGRADE_CHILD_IMAGE, GmCtlItemImageProc, &image, nullptr);
    FrameCreate(f, TEXT_STYLE, INV_UPGRADE_CHILD_NAME, CtlTextMlProc, (void*)Name(b, NAME_FLAGS_FULL), nullptr);
    const char16_t* description = nullptr;
    // Only the description is wanted here, so the name output is null. For no item or an invalid
    // one the description stays null.
    if (b && ItemCliValidate(b)) ItemCliGetNameEx(b, DESCRIPTION_FLAGS, 0, 0, nullptr, &description);
    FrameCreate(f, TEXT_STYLE, INV_UPGRADE_CHILD_DESCRIPTION, CtlTextMlProc, (void*)description, nullptr);
}

// Each step places a child and shrinks r for the next, so the order of the calls is the layout:
// text, button row, then the image with name and description beside it.
void LayoutUpgrade(uint32_t f, float width, float height) {
    MathRect r = {0.0f, 0.0f, width, height};
    const float h = FrameGetFontHeight(f) / 2.0f;
    auto put = [&](uint32_t code, uint32_t placement, FrameMarginsParams* p) {
        if (uint32_t child = FrameGetChild(f, code)) FrameSetMargins(child, placement, &r, p);
    };
    FrameMarginsParams image = {FrameMarginsParams::INPUT_WIDTH | FrameMarginsParams::INPUT_HEIGHT, 52.0f, 64.0f, 0, 0, 0, 0};
    put(INV_UPGRADE_CHILD_TEXT, 0x114, nullptr);
    FrameInsetMargins(h, FRAME_PLACE_TOP, &r);
    // The button row uses up width from r. The side edges are kept and put back afterwards so that
    // the part below gets the full width again.
    const float left = r.x0, right = r.x1;
    put(INV_UPGRADE_CHILD_DECLINE, 0x89, nullptr);
    // The gap comes off the right edge after Decline, so Confirm lands to its left.
    FrameInsetMargins(h, FRAME_PLACE_RIGHT, &r);
    put(INV_UPGRADE_CHILD_CONFIRM, 0x109, nullptr);
    r.x0 = left;
    r.x1 = right;
    FrameInsetMargins(h, FRAME_PLACE_TOP, &r);
    FrameInsetMargins(h, FRAME_PLACE_BOTTOM, &r);
    FrameInsetMargins(h, FRAME_PLACE_LEFT, &r);
    put(INV_UPGRADE_CHILD_IMAGE, 0x94, &image);
    FrameInsetMargins(h, FRAME_PLACE_LEFT, &r);
    put(INV_UPGRADE_CHILD_NAME, 0x114, nullptr);
    FrameInsetMargins(h, FRAME_PLACE_TOP, &r);
    put(INV_UPGRADE_CHILD_DESCRIPTION, 0x14, nullptr);
}

}  // namespace

void InvAggregateProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: CreateAggregate(hdr->frameId); return;
    case FRAME_MSG_NOTIFY: {
        // A pane whose positions changed: the list is built again.
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        // The list wraps a pane's notification in its own: the outer one says that an item spoke,
        // and its p1 points to the pane's message.
        const FrameNotifyMsg* item = n && n->notifyId == CTL_FRAME_LIST_NOTIFY_ITEM ? (const FrameNotifyMsg*)n->p1 : nullptr;
        if (item && item->notifyId == INV_BAG_NOTIFY_REBUILT) FillAggregate(hdr->frameId);
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (!m) break;
        MathRect r = {0.0f, 0.0f, m->clientW, m->clientH};
        FrameSetMargins(FrameGetChild(hdr->frameId, INV_AGGREGATE_CHILD_VIEW), FRAME_PLACE_TOP | FRAME_PLACE_FILL_WIDTH | FRAME_PLACE_FILL_HEIGHT, &r, nullptr);
        break;
    }
    case FRAME_MSG_MEASURE: {
        const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
        if (m && m->result) {
            MathVec2 bound = {m->availW, m->availH};
            // The window has no size of its own to add; it asks for what the view wants within the
            // same bounds.
            FrameGetDesiredSize(m->result, FrameGetChild(hdr->frameId, INV_AGGREGATE_CHILD_VIEW), &bound);
            return;
        }
        break;
    }
    case UI_MSG_BAG_EQUIPPED:
    case UI_MSG_BAGS_SWAPPED:
    case UI_MSG_BAG_REMOVED:
    case UI_MSG_BAGS_CHANGED:
        FillAggregate(hdr->frameId);
        return;
    case UI_MSG_PREF_FLAG_CHANGED: {
        const PrNotify* n = (const PrNotify*)p1;
        // The message comes for other flags too, and rebuilding for those would be wasted work.
        if (n && n->pref == INV_AGGREGATE_PREF_COMBINED) FillAggregate(hdr->frameId);
        return;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void InvAuxiliaryProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Auxiliary* a = GetAuxiliary(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        ASSERT_TEXT(!a, "!*hdr.param");
        // The count stays zero until CreateAuxiliary reads the bag.
        a = new Auxiliary{0, hdr->frameId, {}};
        *hdr->param = (uintptr_t)a;
        CreateAuxiliary(*a);
        return;
    case FRAME_MSG_DESTROY:
        delete a;
        if (hdr->param) *hdr->param = 0;
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (a && n && n->childCode == INV_AUX_CHILD_ACCEPT && n->notifyId == CTL_BTN_NOTIFY_CLICK) {
            // This only sends the request. Slots empty one by one as removal messages arrive, and
            // the last one closes the window. With nothing remaining the click is still consumed.
            if (a->remaining) ItemCliAcceptAll(INV_AUX_BAG);
            return;
        }
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (a && m) LayoutAuxiliary(*a, m->clientH);
        break;
    }
    case UI_MSG_ITEM_REMOVED:
        // The record may be gone after this call, so the case returns at once without using it.
        if (a) AuxiliaryItemRemoved(*a, (const uint32_t*)p1);
        return;
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

// The window ends in one of two ways: closing passes through FRAME_MSG_CLOSE_QUERY and sends
// request 81, while confirming sends request 82 and destroys the frame directly.
void InvUpgradeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // As in the storage window, p1 points to a place that holds the caller's pointer, here to
        // an array of item ids.
        const uint32_t* items = p1 ? *(const uint32_t* const*)p1 : nullptr;
        ASSERT_TEXT(items, "msg.createParam");
        CreateUpgrade(hdr->frameId, items);
        return;
    }
    case FRAME_MSG_CLOSE_QUERY:
        // Every way of closing other than confirming declines.
        ItemCliSendRequest81();
        break;
    case FRAME_MSG_NOTIFY: {
        const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
        if (!n || n->notifyId != CTL_BTN_NOTIFY_CLICK) break;
        if (n->childCode == INV_UPGRADE_CHILD_DECLINE) {
            // Closing raises the close query, which sends the decline. Sending it here as well
            // would decline twice.
            FrameClose(hdr->frameId);
            return;
        }
        if (n->childCode == INV_UPGRADE_CHILD_CONFIRM) {
            ItemCliSendRequest82();
            // Destroyed rather than closed, because the close query would send a decline after the
            // confirmation.
            FrameDestroy(hdr->frameId);
            return;
        }
        break;
    }
    case FRAME_MSG_SIZED: {
        const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
        if (m) LayoutUpgrade(hdr->frameId, m->clientW, m->clientH);
        break;
    }
    default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
