// The merchant's sell page and its entries.
#include "Game/Ui/Game/Vendor/VnSell.h"

#include <cmath>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnQuantity.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// Lets the player pick an item from the inventory, choose how many to sell and send the sale to
// the merchant. A selection in the inventory list fills the detail entry, whose quantity control
// sets both the gold shown and the amount sold. The Sell button leads through a check that asks a
// question first for items such as customised or equipped ones, and then to the one place that
// sends the transaction. From then on a pending flag blocks further sales until the server's
// result has been taken. The entry class serves the list and the detail view alike, with different
// children for each.
constexpr uint32_t EXIT_STYLE = 0x40000, SELL_STYLE = 0x40002, DETAIL_STYLE = 0x1001, HELP_STYLE = 0x40000;
constexpr uint32_t COUNT_STYLE = 0x20000, CONFIRM_STYLE = 0x254000;
constexpr uint32_t TEXT_EXIT = 967, TEXT_COUNT = 1044, TEXT_SELL = 1045, TEXT_HELP = 1046;
constexpr uint32_t TEXT_CONFIRM = 36303, TEXT_YES = 25, TEXT_NO = 26;
constexpr uint32_t CONFIRM_NAME_FLAGS = 255;

// Stands in for the gold control when none has been provided, so the entry still has a child at
// that place.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// What one unit sells for: the item's value, without a merchant's factor.
uint32_t UnitValue(uint32_t itemId) { return IVnReads::ReadItemValue(itemId); }

// The gold figure shows the sale within 32 bits.
uint32_t SaleValue(uint32_t itemId, uint32_t quantity) {
    // One factor is widened before the multiplication, which would otherwise wrap at 32 bits. A
    // value of 100000 times 50000 is 5000000000, shown as 4294967295.
    const uint64_t total = (uint64_t)UnitValue(itemId) * quantity;
    return total > 0xFFFFFFFFull ? 0xFFFFFFFFu : (uint32_t)total;
}

// --- The sell entry ---------------------------------------------------------------------------

class CVnSellItem : public CVnItem {
public:
    using CVnItem::CVnItem;

    void Create(const uint32_t* itemId) {
        CVnItem::Create(nullptr, nullptr);
        const FrameProc gold = VnGetItemControls().gold;
        FrameCreate(m_frameId, 0, VN_SELL_ITEM_CHILD_GOLD, gold ? gold : EmptyProc, nullptr, u"Gold");
        // The detail entry gets a control to edit the quantity, a list entry a plain text with the
        // stack's size. Each has its own child code, so code that looks for one of them must know
        // which entry it has.
        const uint32_t count =
            IsDetail()
                ? FrameCreate(m_frameId, 0, VN_SELL_ITEM_CHILD_QUANTITY, VnQuantityProc, nullptr, u"QuantityEdit")
                : FrameCreate(m_frameId, COUNT_STYLE, VN_SELL_ITEM_CHILD_COUNT, CtlTextProc, nullptr, u"TxtQuantity");
        // Hidden until Refresh knows the stack, since a single piece needs no quantity.
        FrameShow(count, false);
        FrameApplyForm(m_frameId, IsDetail() ? u"VnSell-Item-Detail" : u"VnSell-Item");
        // A null pointer or an id of 0 leaves the entry empty.
        if (itemId && *itemId) SetItem(*itemId);
    }

    // Brings quantity and gold in line with the item's present stack. With reset the detail entry
    // goes back to the whole stack; without it the quantity already entered is kept as far as the
    // control allows.
    void Refresh(bool reset) override {
        CVnItem::Refresh(reset);
        if (!m_itemId) return;
        const uint32_t stack = IVnReads::ReadQuantity(m_itemId);
        uint32_t quantity = stack;
        if (IsDetail()) {
            const uint32_t control = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_QUANTITY);
            // The limit is set before the value, so the full stack already lies within it when it
            // is entered.
            VnQuantitySetMax(control, stack);
            if (reset) FrameSendMsg(control, VN_QUANTITY_MSG_SET_VALUE, (void*)(uintptr_t)stack, nullptr);
            FrameShow(control, stack > 1);
            // The quantity is read back from the control, so the gold shown matches what a sale
            // would send. A list entry shows the gold for its whole stack.
            quantity = VnQuantityGetValue(control);
        } else {
            const uint32_t text = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_COUNT);
            FrameShow(text, stack > 1);
            if (stack > 1)
                CtlTextSetCodedText(text, TextCodeFormat(TEXT_COUNT, TEXT_PARAM_NUM1, stack, TEXT_PARAM_END));
        }
        ShowValue(quantity);
    }

    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1; n && m_itemId &&
                                                                         n->childCode == VN_SELL_ITEM_CHILD_QUANTITY &&
                                                                         n->notifyId == VN_QUANTITY_NOTIFY_VALUE) {
                    // The notification carries the new quantity itself, so the gold can follow
                    // each change without a full refresh.
                    ShowValue((uint32_t)(uintptr_t)n->p1);
                    return true;
                }
                return false;
            // Meant for the detail entry alone: a list entry has no quantity control and runs into
            // the assertion.
            case VN_ITEM_MSG_GET_QUANTITY: {
                ASSERT_TEXT(p2, "quantity");
                const uint32_t control = FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_QUANTITY);
                ASSERT_TEXT(control, "quantFrame");
                *(uint32_t*)p2 = VnQuantityGetValue(control);
                return true;
            }
            default: return CVnItem::Msg(hdr, p1, p2);
        }
    }

private:
    void ShowValue(uint32_t quantity) {
        FrameSendMsg(FrameGetChild(m_frameId, VN_SELL_ITEM_CHILD_GOLD), VN_GOLD_MSG_SET_AMOUNT,
                     (void*)(uintptr_t)SaleValue(m_itemId, quantity), nullptr);
    }
};

// --- The page ---------------------------------------------------------------------------------

class CVnSell {
public:
    CVnSell(uint32_t frameId, const VnServiceRecord* record) : m_frameId(frameId) {
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_SELL, "service.service == CHAR_TRANSACTION_SELL");
    }

    void Create() {
        const uint32_t f = m_frameId;
        FrameCreate(f, EXIT_STYLE, VN_SELL_CHILD_EXIT, UiCtlBtnProc, (void*)TextCode(TEXT_EXIT), u"BtnExit");
        const uint32_t sell =
            FrameCreate(f, SELL_STYLE, VN_SELL_CHILD_SELL, UiCtlBtnProc, (void*)TextCode(TEXT_SELL), u"BtnSell");
        // Nothing is selected yet. UpdateSell enables the button once an item of some value is.
        FrameEnable(sell, false);
        const uint32_t detail =
            FrameCreate(f, DETAIL_STYLE, VN_SELL_CHILD_DETAIL, VnSellItemProc, nullptr, u"ItemDetail");
        FrameShow(detail, false);
        // The list makes its entries with the same procedure as the detail view, so both show an
        // item's worth by the same calculation.
        const VnPlayerInventoryParams inventory = {0, nullptr, 0, VnSellItemProc};
        FrameCreate(f, 0, VN_SELL_CHILD_INVENTORY, VnPlayerInventoryProc, (void*)&inventory, u"PlayerInventory");
        FrameCreate(f, HELP_STYLE, VN_SELL_CHILD_HELP, CtlTextProc, (void*)TextCode(TEXT_HELP), u"TxtHelp");
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_FAILED);
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_DONE);
        FrameApplyForm(f, u"VnSell");
    }

    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // A result that is not accepted as this page's sale is ignored. The pending flag
                // is handed over by address, which is why UpdateSell runs again afterwards to set
                // the button by its new state.
                if (!VnTakeResult(p1, CHAR_TRANSACTION_SELL, &m_pending)) return;
                VnShowTransactionError(m_frameId, VN_SELL_CHILD_ERROR, p1);
                UpdateSell();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_SELL, &m_pending)) return;
                IVnReads::PlaySound(IVnReads::VN_SOUND_SOLD);
                UpdateSell();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // Sell is enabled for a selected item of some value while no sale is awaited.
    void UpdateSell() { FrameEnable(Child(VN_SELL_CHILD_SELL), m_selected && UnitValue(m_selected) && !m_pending); }

    void CloseConfirm() {
        if (const uint32_t box = Child(VN_SELL_CHILD_CONFIRM)) FrameDestroy(box);
    }

    void Selected(const uint32_t* itemId) {
        // An open question names the item selected before, while Sell takes whatever is selected
        // when Yes is pressed. Left open, it would sell the new item on an answer given for the
        // old one.
        CloseConfirm();
        const uint32_t detail = Child(VN_SELL_CHILD_DETAIL);
        if (itemId && *itemId) {
            m_selected = *itemId;
            FrameShow(detail, true);
            FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, (void*)itemId, nullptr);
        } else {
            FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
            m_selected = 0;
            FrameShow(detail, false);
        }
        UpdateSell();
    }

    // One reason is enough: the item is customised, equipped, part of an equip set, or has one of
    // the confirm flags in its data.
    bool NeedsConfirm(uint32_t itemId) const {
        return IVnReads::ReadCustomized(itemId) || IVnReads::ReadEquipped(itemId) || IVnReads::ReadEquipSets(itemId) ||
               (IVnReads::ReadItemDataFlags(itemId) & VN_SELL_CONFIRM_FLAGS);
    }

    void AskOrSell() {
        // The same conditions that enable the button are tested again here, so the method does not
        // depend on the button's state.
        if (!m_selected || m_pending || !UnitValue(m_selected)) return;
        if (!NeedsConfirm(m_selected)) return Sell();
        // The question has a fixed child code, so an older box is removed before a new one is
        // made.
        CloseConfirm();
        Array<char16_t> name;
        // The name is copied into an array that lives to the end of the method, so it stays
        // readable while the question is put together and the box created.
        VnCopyCodedText(&name, IVnReads::ReadItemPlainName(m_selected, CONFIRM_NAME_FLAGS));
        const uint32_t box =
            FrameCreate(m_frameId, CONFIRM_STYLE, VN_SELL_CHILD_CONFIRM, UiCtlMsgBoxProc,
                        (void*)TextCodeFormat(TEXT_CONFIRM, TEXT_PARAM_CODED1, name.Ptr(), TEXT_PARAM_END), nullptr);
        FramePushClass(box, UiCtlDlgProc, 0);
        FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(TEXT_YES), nullptr);
        FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(TEXT_NO), nullptr);
    }

    void Sell() {
        // The item may have changed while the question was open.
        if (!m_selected || m_pending || !UnitValue(m_selected)) return;
        // Read at the moment of sale, not when the question was asked, so a quantity changed in
        // between is the one sold.
        const uint32_t quantity = VnItemGetQuantity(Child(VN_SELL_CHILD_DETAIL));
        if (!quantity) return;
        const uint64_t total = (uint64_t)UnitValue(m_selected) * quantity;
        // SaleValue caps the figure for display, but a capped amount here would ask less gold than
        // the items are worth. For a total such as 5000000000 nothing is sent and the page stays
        // ready for a smaller quantity.
        if (total > 0xFFFFFFFFull) return;  // never sent cut short
        // The player gives no gold and one item id with its quantity, and receives the total in
        // gold and no items.
        IVnReads::SendTransaction(CHAR_TRANSACTION_SELL, 0, 1, &m_selected, (uint32_t)total, 0, nullptr, &quantity);
        // Set at once after sending, so a second click or a late Yes cannot send the sale again
        // before its result has come.
        m_pending = true;
        UpdateSell();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_SELL_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case VN_SELL_CHILD_SELL:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) AskOrSell();
                return;
            case VN_SELL_CHILD_INVENTORY:
                if (n.notifyId == VN_INVENTORY_NOTIFY_SELECTED) {
                    // The two inventory notifications carry the item differently: a selection has
                    // a pointer to the id, which may be null, while an activation has the id
                    // itself in the pointer's place.
                    Selected((const uint32_t*)n.p1);
                } else if (n.notifyId == VN_INVENTORY_NOTIFY_ACTIVATE && m_selected &&
                           (uint32_t)(uintptr_t)n.p1 == m_selected) {
                    // An activation counts only for the item already selected. It goes through the
                    // Sell button's click, so it takes the same way as a press on the button,
                    // question included.
                    FrameSendMsg(Child(VN_SELL_CHILD_SELL), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                }
                return;
            case VN_SELL_CHILD_CONFIRM:
                // Any other notification from the box sells nothing.
                if (n.notifyId == DLG_MSG_NOTIFY_YES) Sell();
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    uint32_t m_selected = 0;
    bool m_pending = false;  // a sale was sent and its result is awaited
};

}  // namespace

void VnSellItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnSellItem* item = (CVnSellItem*)VnItemGet(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE && !item) {
        item = new CVnSellItem(hdr->frameId, hdr->style);
        // Attached before Create, so the entry can already be found from its frame while its
        // children are being made.
        VnItemAttach(hdr, item);
        // The creation parameter arrives behind one more pointer: p1 points to the pointer to the
        // item id, and either may be null.
        item->Create(p1 ? *(const uint32_t* const*)p1 : nullptr);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // The entry sees each message first, and what it does not take goes on to VnItemProc.
    // Destruction skips the entry and goes straight there.
    if (item && hdr->msgId != FRAME_MSG_DESTROY && item->Msg(hdr, p1, p2)) return;
    VnItemProc(hdr, p1, p2);
}

void VnSellProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnSell* page = hdr->param ? (CVnSell*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!page, "!*hdr.param");
            // As with the entry, p1 points to the pointer to the record. A missing record, or one
            // of another kind, fails the constructor's assertion.
            page = new CVnSell(hdr->frameId, p1 ? *(const VnServiceRecord* const*)p1 : nullptr);
            *hdr->param = (uintptr_t)page;
            // The page is stored in the frame before its children are created, so a notification
            // sent during their creation already reaches it.
            page->Create();
            break;
        case FRAME_MSG_DESTROY:
            delete page;
            // The slot is cleared after the delete, so a later message finds no page and gets the
            // default handling instead of a dead pointer.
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
