// The merchant's buy page and its entries.
#include "Game/Ui/Game/Vendor/VnBuy.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPrice.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// Runs the merchant's buy page and the entries that show one good with its price. The page fills a
// list from the service offer; selecting an entry copies its item id into the detail box, which
// works out price, quantity and affordability and notifies the page. Entries know no price factor
// of their own: they ask upwards by notification, and the page answers with the factor from the
// offer. Buy() recomputes everything from live values and sends one transaction, after which
// m_pending keeps the button disabled until a result message is accepted. Both the page and the
// entry object are owned by their frames and reached through the frame procedures.
constexpr uint32_t BUY_STYLE = 0x40002, EXIT_STYLE = 0x40000, LIST_VIEW_STYLE = 0x20000, LIST_STYLE = 0x18000;
constexpr uint32_t GOLD_STYLE = 0xC000, DETAIL_STYLE = 0x1001, HELP_STYLE = 0x40000, GOLD_LABEL_STYLE = 0x28000;
constexpr uint32_t TEXT_BUY = 964, TEXT_HELP = 965, TEXT_EXIT = 967, TEXT_GOLD = 1043;
constexpr uint32_t GOLD_LABEL_COLOR = 0xFFFFEAB8;
// The gold control takes its amount through a pointer-sized message argument as 32 bits, so larger
// totals are cut to this.
constexpr uint32_t SHOWN_TOTAL_MAX = 0xFFFFFFFFu;

// Takes the place of the gold control when none is registered, so the child still exists under its
// code and messages to it have a frame to go to.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// --- The buy entry ----------------------------------------------------------------------------

class CVnBuyItem : public CVnItem {
public:
    using CVnItem::CVnItem;

    void Create(const uint32_t* itemId) {
        CVnItem::Create(nullptr, nullptr);
        const FrameProc gold = VnGetItemControls().gold;
        FrameCreate(m_frameId, VN_GOLD_STYLE_SHOW_AFFORDABILITY, VN_BUY_ITEM_CHILD_GOLD, gold ? gold : EmptyProc,
                    nullptr, u"Gold");
        if (IsDetail()) {
            const uint32_t quantity =
                FrameCreate(m_frameId, 0, VN_BUY_ITEM_CHILD_QUANTITY, VnQuantityProc, nullptr, u"QuantityEdit");
            // Hidden until Refresh finds that more than one can be bought.
            FrameShow(quantity, false);
        }
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_GOLD_CHANGED);
        FrameApplyForm(m_frameId, IsDetail() ? u"VnBuy-Item-Detail" : u"VnBuy-Item");
        // The item is set last, when the price and quantity children it is shown with exist. A
        // null or zero id leaves the entry empty.
        if (itemId && *itemId) SetItem(*itemId);
    }

    // Works out the unit price, bounds the quantity, and sends the total to the gold child. A list
    // entry always prices a single piece. With no item it stops after the base refresh, so no
    // affordability notice goes out for an emptied detail box.
    void Refresh(bool reset) override {
        CVnItem::Refresh(reset);
        if (!m_itemId) return;
        const uint64_t unit = VnBuyUnitPrice(IVnReads::ReadItemValue(m_itemId), PriceFactor());
        const uint32_t gold = IVnReads::ReadGold();
        uint32_t quantity = 1;
        if (IsDetail()) {
            const uint32_t control = Quantity();
            const uint32_t maximum = VnBuyMaxQuantity(unit, gold, IVnReads::ReadItemDataFlags(m_itemId));
            // The new maximum goes in before the value is read back below, so the total is worked
            // out from the quantity as it stands under that maximum.
            VnQuantitySetMax(control, maximum);
            // With a maximum of 0 or 1 there is nothing to choose, so the control is hidden.
            FrameShow(control, maximum > 1);
            // Only a reset puts the quantity back to 1; a refresh after a gold or quantity change
            // keeps the number the player entered.
            if (reset) FrameSendMsg(control, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)1, nullptr);
            quantity = VnQuantityGetValue(control);
        }
        uint32_t total = 0;
        const bool affordable = VnBuyAffordable(unit, quantity, gold, &total);
        // A total past the purse shows as far as 32 bits reach; it is never sent.
        const uint64_t shown = affordable ? total : unit * quantity;
        // The product is formed in 64 bits and cut only for display: a unit price of 3,000,000
        // times 2,000 is 6,000,000,000 and shows as 4,294,967,295 instead of wrapping round.
        FrameSendMsg(FrameGetChild(m_frameId, VN_BUY_ITEM_CHILD_GOLD), VN_GOLD_MSG_SET_AMOUNT,
                     (void*)(uintptr_t)(shown > SHOWN_TOTAL_MAX ? SHOWN_TOTAL_MAX : shown), nullptr);
        // Changes alone are reported, except on a reset. The page clears its own copy in Deselect,
        // so an unchanged "affordable" has to be told again or Buy would stay disabled.
        if (IsDetail() && (reset || affordable != m_affordable)) {
            m_affordable = affordable;
            FrameNotifyParent(m_frameId, VN_BUY_ITEM_NOTIFY_AFFORDABLE, (void*)(uintptr_t)affordable, nullptr);
        }
    }

    // Returns true when the message is dealt with; on false VnBuyItemProc hands it to VnItemProc.
    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
                    n && n->childCode == VN_BUY_ITEM_CHILD_QUANTITY && n->notifyId == VN_QUANTITY_NOTIFY_VALUE) {
                    // False is needed here: a reset would set the quantity back to 1 and undo the
                    // very change being reported.
                    Refresh(false);
                    return true;
                }
                return false;
            case VN_ITEM_MSG_GET_QUANTITY:
                // An entry without an item has no quantity to give, so callers check the item id
                // first, as Buy() does.
                ASSERT_TEXT(m_itemId, "m_itemId");
                ASSERT_TEXT(p2, "quantity");
                *(uint32_t*)p2 = IsDetail() ? VnQuantityGetValue(Quantity()) : 1;
                return true;
            case UI_MSG_VENDOR_GOLD_CHANGED:
                // The purse limits the quantity and total of the detail box only; a list entry
                // takes the message and does nothing.
                if (IsDetail() && m_itemId) Refresh(false);
                return true;
            default: return CVnItem::Msg(hdr, p1, p2);
        }
    }

private:
    // For the detail variant only: a list entry has no such child and would trip the assert.
    uint32_t Quantity() const {
        const uint32_t control = FrameGetChild(m_frameId, VN_BUY_ITEM_CHILD_QUANTITY);
        ASSERT_TEXT(control, "quantFrame");
        return control;
    }

    float PriceFactor() const {
        float factor = 1.0f;
        // The answer is written through the pointer during the call. From the detail box the
        // question reaches the page's OnNotify directly; from a list entry it arrives wrapped in
        // the list's own notification and is answered in OnListItem.
        FrameNotifyParent(m_frameId, VN_BUY_ITEM_NOTIFY_PRICE_FACTOR, nullptr, &factor);
        return factor;
    }

    // The answer last reported to the parent.
    bool m_affordable = false;
};

// --- The page ---------------------------------------------------------------------------------

class CVnBuy {
public:
    CVnBuy(uint32_t frameId, const CharCliNoteCombat* offer) : m_frameId(frameId) {
        ASSERT_TEXT(offer && offer->kind == CHAR_TRANSACTION_BUY, "service.service == CHAR_TRANSACTION_BUY");
        // The word holds the float's bit pattern, so it is copied and not converted: 0x3F800000
        // becomes 1.0, where a cast would give 1065353216.
        std::memcpy(&m_factor, &offer->words[0], sizeof(m_factor));
    }

    void Create(const CharCliNoteCombat* offer) {
        const uint32_t f = m_frameId;
        const uint32_t buy =
            FrameCreate(f, BUY_STYLE, VN_BUY_CHILD_BUY, UiCtlBtnProc, (void*)TextCode(TEXT_BUY), u"BtnBuy");
        // Disabled until the detail box reports an affordable item.
        FrameEnable(buy, false);
        FrameCreate(f, EXIT_STYLE, VN_BUY_CHILD_EXIT, UiCtlBtnProc, (void*)TextCode(TEXT_EXIT), u"BtnExit");
        CtlViewFrameDesc page = {LIST_STYLE, CtlFrameListSelectProc, nullptr};
        FrameCreate(f, LIST_VIEW_STYLE, VN_BUY_CHILD_LIST, UiCtlViewProc, &page, u"ListItems");
        const FrameProc gold = VnGetItemControls().gold;
        FrameCreate(f, GOLD_STYLE, VN_BUY_CHILD_GOLD, gold ? gold : EmptyProc, nullptr, u"GoldInv");
        const uint32_t detail = FrameCreate(f, DETAIL_STYLE, VN_BUY_CHILD_DETAIL, VnBuyItemProc, nullptr, u"Detail");
        FrameShow(detail, false);
        FrameCreate(f, HELP_STYLE, VN_BUY_CHILD_HELP, CtlTextProc, (void*)TextCode(TEXT_HELP), u"TxtHelp");
        const uint32_t label = FrameCreate(f, GOLD_LABEL_STYLE, VN_BUY_CHILD_GOLD_LABEL, CtlTextProc,
                                           (void*)TextCode(TEXT_GOLD), u"TxtGold");
        const uint32_t color = GOLD_LABEL_COLOR;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_FAILED);
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_DONE);
        const uint32_t list = List();
        const uint32_t* goods = (const uint32_t*)offer->list;
        // A null list counts as no goods, whatever number the offer gives.
        for (uint32_t i = 0; goods && i < offer->words[1]; ++i) {
            // The entry reads the item's name, picture and price from the item client, which
            // holds only what the server sent it: a good it does not know is left out.
            if (!IVnReads::ReadItemKnown(goods[i])) {
                LogMsg(LOG_ERROR, u"VnBuy: offered item %u is unknown; left out", goods[i]);
                continue;
            }
            // The item id doubles as the entry's code in the list, and Select later finds the
            // entry by it. The entry reads the id through the pointer while it is created.
            CtlFrameListAddItem(list, 0, goods[i], VnBuyItemProc, (void*)&goods[i]);
        }
        FrameApplyForm(f, u"VnBuy");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // A result that VnTakeResult does not accept is not this page's and changes
                // nothing. For an accepted one UpdateBuy follows, because m_pending takes part in
                // the button's state.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_BUY, &m_pending)) return;
                VnShowTransactionError(m_frameId, VN_BUY_CHILD_ERROR, p1);
                UpdateBuy();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_BUY, &m_pending)) return;
                IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
                UpdateBuy();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    uint32_t List() const { return CtlViewGetPage(Child(VN_BUY_CHILD_LIST)); }

    // Buy is enabled for an affordable selection while no buy is awaited.
    void UpdateBuy() { FrameEnable(Child(VN_BUY_CHILD_BUY), m_affordable && !m_pending); }

    // Reached by the button and by a double click in the list. Item, quantity and gold are read
    // anew, since they may have changed after the last refresh.
    void Buy() {
        const uint32_t detail = Child(VN_BUY_CHILD_DETAIL);
        const uint32_t itemId = VnItemGetItemId(detail);
        if (m_pending || !itemId) return;
        const uint32_t quantity = VnItemGetQuantity(detail);
        // Uses the same factor that the entries are given, so the total sent is worked out as the
        // one shown.
        const uint64_t unit = VnBuyUnitPrice(IVnReads::ReadItemValue(itemId), m_factor);
        uint32_t total = 0;
        // A zero quantity or a purse that no longer covers the total sends nothing; only the
        // button is brought up to date.
        if (!quantity || !VnBuyAffordable(unit, quantity, IVnReads::ReadGold(), &total)) {
            UpdateBuy();
            return;
        }
        // The item and quantity are passed as lists of one, by the addresses of the locals.
        IVnReads::SendTransaction(CHAR_TRANSACTION_BUY, total, 0, nullptr, 0, 1, &itemId, nullptr, &quantity);
        // Set before UpdateBuy, which disables the button because of it and so prevents a second
        // buy before the answer.
        m_pending = true;
        UpdateBuy();
    }

    // Goes from list code to entry frame to item id, then hands the id to the detail box. The box
    // is shown only after it has its item, so it never appears with the former one.
    void Select(uint32_t itemCode) {
        const uint32_t entry = CtlFrameListGetItemFrameId(List(), itemCode);
        uint32_t itemId = 0;
        FrameSendMsg(entry, VN_ITEM_MSG_GET_INFO, nullptr, &itemId);
        const uint32_t detail = Child(VN_BUY_CHILD_DETAIL);
        FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, &itemId, nullptr);
        FrameShow(detail, true);
    }

    void Deselect() {
        const uint32_t detail = Child(VN_BUY_CHILD_DETAIL);
        FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
        FrameShow(detail, false);
        // Cleared by hand: an entry without an item returns early from Refresh and would not
        // report the change.
        m_affordable = false;
        UpdateBuy();
    }

    void OnListItem(const FrameNotifyMsg* item) {
        if (!item) return;
        if (item->notifyId == VN_ITEM_NOTIFY_DOUBLE_CLICK) {
            // Acts through the Buy button, so a double click takes the same path as a click on it.
            FrameSendMsg(Child(VN_BUY_CHILD_BUY), CTL_BTN_MSG_CLICK, nullptr, nullptr);
        } else if (item->notifyId == VN_BUY_ITEM_NOTIFY_PRICE_FACTOR && item->p2) {
            *(float*)item->p2 = m_factor;
        }
    }

    // Sorts by child first, because notification numbers have meaning only together with the child
    // that sent them.
    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_BUY_CHILD_BUY:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Buy();
                return;
            case VN_BUY_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case VN_BUY_CHILD_LIST:
                if (n.notifyId == CTL_FRAME_LIST_NOTIFY_ITEM) OnListItem((const FrameNotifyMsg*)n.p1);
                else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) Deselect();
                else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) Select((uint32_t)(uintptr_t)n.p1);
                return;
            case VN_BUY_CHILD_DETAIL:
                if (n.notifyId == VN_BUY_ITEM_NOTIFY_AFFORDABLE) {
                    // The flag travels in the pointer argument itself: null is false, anything
                    // else true.
                    m_affordable = n.p1 != nullptr;
                    UpdateBuy();
                } else if (n.notifyId == VN_BUY_ITEM_NOTIFY_PRICE_FACTOR && n.p2) {
                    *(float*)n.p2 = m_factor;
                }
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    float m_factor = 1.0f;
    bool m_pending = false;     // a buy was sent and its result is awaited
    bool m_affordable = false;  // the detail box's item at its quantity
};

}  // namespace

void VnBuyItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The cast holds because the creation branch below attaches a CVnBuyItem to each frame run by
    // this procedure.
    CVnBuyItem* item = (CVnBuyItem*)VnItemGet(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE && !item) {
        item = new CVnBuyItem(hdr->frameId, hdr->style);
        // Attached before Create, so a message that reaches the frame while its children are made
        // finds the object.
        VnItemAttach(hdr, item);
        // p1 points to the create parameter, itself a pointer to the item id. The detail box is
        // created with a null one and starts empty.
        item->Create(p1 ? *(const uint32_t* const*)p1 : nullptr);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // Destruction bypasses the entry's Msg and goes straight to VnItemProc.
    if (item && hdr->msgId != FRAME_MSG_DESTROY && item->Msg(hdr, p1, p2)) return;
    VnItemProc(hdr, p1, p2);
}

void VnBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The frame's parameter slot holds the page; it is empty before creation and after
    // destruction.
    CVnBuy* page = hdr->param ? (CVnBuy*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            ASSERT_TEXT(!page, "!*hdr.param");
            const CharCliNoteCombat* offer = p1 ? *(const CharCliNoteCombat* const*)p1 : nullptr;
            page = new CVnBuy(hdr->frameId, offer);
            *hdr->param = (uintptr_t)page;
            // The page is already in the slot here. The entries made by Create ask it for the
            // price factor, and without it they would be left with 1.0.
            page->Create(offer);
            break;
        }
        case FRAME_MSG_DESTROY:
            delete page;
            // Emptied so that a later message goes to FrameDefProc and not to the deleted page.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                page->Msg(hdr, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
