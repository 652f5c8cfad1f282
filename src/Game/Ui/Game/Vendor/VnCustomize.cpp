// The item customisation page and its entries.
#include "Game/Ui/Game/Vendor/VnCustomize.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Game/Vendor/VnBagSelect.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

constexpr uint32_t EXIT_STYLE = 0x40000, CUSTOMIZE_STYLE = 0x40002, DETAIL_STYLE = 0x1001, HELP_STYLE = 0x40000;
constexpr uint32_t MARK_STYLE = 0x28000;
constexpr uint32_t TEXT_EXIT = 967, TEXT_CUSTOMIZE = 977, TEXT_HELP = 978, TEXT_CUSTOMIZED = 979;

// Takes the place of the gold control when none is registered, so that the detail's gold child
// exists either way.
void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

// --- The customisation entry ------------------------------------------------------------------

class CVnCustomizeItem : public CVnItem {
public:
    using CVnItem::CVnItem;

    // The two variants have different children: the detail gets the gold display, a list entry
    // gets the "customised" mark. The item is set last, once the children that Refresh works on
    // exist.
    void Create(const uint32_t* itemId) {
        CVnItem::Create(nullptr, nullptr);
        if (IsDetail()) {
            const FrameProc gold = VnGetItemControls().gold;
            FrameCreate(m_frameId, VN_GOLD_STYLE_SHOW_AFFORDABILITY, VN_CUSTOMIZE_ITEM_CHILD_GOLD,
                        gold ? gold : EmptyProc, nullptr, u"Gold");
        } else {
            const uint32_t mark = FrameCreate(m_frameId, MARK_STYLE, VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED, CtlTextProc,
                                              (void*)TextCode(TEXT_CUSTOMIZED), u"TxtCustomized");
            // Hidden until Refresh finds that the item has been customised.
            FrameShow(mark, false);
        }
        FrameSubscribeMsg(m_frameId, UI_MSG_VENDOR_GOLD_CHANGED);
        FrameApplyForm(m_frameId, IsDetail() ? u"VnCustomize-Item-Detail" : u"VnCustomize-Item");
        if (itemId && *itemId) SetItem(*itemId);
    }

    // The base runs first, so the name colour chosen here is applied after its work. Evaluate
    // comes last because a refresh can mean a different item or a changed state of the same one.
    void Refresh(bool reset) override {
        CVnItem::Refresh(reset);
        const bool customized = m_itemId && IVnReads::ReadCustomized(m_itemId);
        const uint32_t color = customized ? VN_CUSTOMIZE_COLOR_DONE : VN_CUSTOMIZE_COLOR_OPEN;
        FrameSendMsg(FrameGetChild(m_frameId, VN_ITEM_CHILD_NAME), CTL_TEXTML_MSG_SET_COLOR, (void*)&color, nullptr);
        // Only list entries have the mark; the detail shows the state by the name's colour alone.
        if (!IsDetail()) FrameShow(FrameGetChild(m_frameId, VN_CUSTOMIZE_ITEM_CHILD_CUSTOMIZED), customized);
        Evaluate();
    }

    // Returns whether the message was dealt with; on false VnCustomizeItemProc passes it on to
    // VnItemProc.
    bool Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case VN_CUSTOMIZE_ITEM_MSG_SET_PRICE:
                m_price = (uint32_t)(uintptr_t)p1;
                // A list entry has no gold child; it still keeps the price, which Evaluate
                // compares with the player's gold.
                if (const uint32_t gold = FrameGetChild(m_frameId, VN_CUSTOMIZE_ITEM_CHILD_GOLD))
                    FrameSendMsg(gold, VN_GOLD_MSG_SET_AMOUNT, p1, nullptr);
                Evaluate();
                return true;
            case UI_MSG_VENDOR_GOLD_CHANGED: Evaluate(); return true;
            case VN_ITEM_MSG_CLEAR:
                // The base must clear the item first, so that Evaluate judges the entry as it is
                // after the clearing.
                CVnItem::Msg(hdr, p1, p2);
                Evaluate();
                return true;
            default: return CVnItem::Msg(hdr, p1, p2);
        }
    }

private:
    // Works out whether the item can be customised now and tells the page only when the answer
    // changes. With a price of 1500, gold going from 1000 to 2000 turns the answer to true and
    // sends one notification; going on to 3000 sends none.
    void Evaluate() {
        const bool customizable = m_itemId && IVnReads::ReadGold() >= m_price && IVnReads::ReadCanCustomize(m_itemId);
        // The entry and the page both start from false, so no first notification is needed to
        // bring them into step.
        if (customizable == m_customizable) return;
        m_customizable = customizable;
        if (IsDetail())
            FrameNotifyParent(m_frameId, VN_CUSTOMIZE_ITEM_NOTIFY_CUSTOMIZABLE, (void*)(uintptr_t)customizable,
                              nullptr);
    }

    // The last answer of Evaluate, kept to detect changes.
    bool m_customizable = false;
    // 0 until a price message arrives. The page sends the price to its detail entry.
    uint32_t m_price = 0;
};

// --- The page ---------------------------------------------------------------------------------

class CVnCustomize {
public:
    // The record must be present and of the customisation kind. Only its price is kept, so the
    // page does not need the record after construction.
    CVnCustomize(uint32_t frameId, const VnServiceRecord* record) : m_frameId(frameId) {
        ASSERT_TEXT(record && record->kind == CHAR_TRANSACTION_CUSTOMIZE,
                    "service.service == CHAR_TRANSACTION_CUSTOMIZE");
        m_price = record->value;
    }

    void Create() {
        const uint32_t f = m_frameId;
        FrameCreate(f, EXIT_STYLE, VN_CUSTOMIZE_CHILD_EXIT, UiCtlBtnProc, (void*)TextCode(TEXT_EXIT), u"BtnExit");
        const uint32_t button = FrameCreate(f, CUSTOMIZE_STYLE, VN_CUSTOMIZE_CHILD_CUSTOMIZE, UiCtlBtnProc,
                                            (void*)TextCode(TEXT_CUSTOMIZE), u"BtnCustomize");
        // Nothing is selected yet, so the button starts disabled and the detail below starts
        // hidden; Selected and the detail's notification change that later.
        FrameEnable(button, false);
        const uint32_t detail =
            FrameCreate(f, DETAIL_STYLE, VN_CUSTOMIZE_CHILD_DETAIL, VnCustomizeItemProc, nullptr, u"ItemDetail");
        FrameShow(detail, false);
        // The list builds its entries with the same procedure as the detail above, but without the
        // detail style, so they show the mark instead of the price. The filter decides which items
        // get an entry.
        const VnPlayerInventoryParams inventory = {VN_BAG_SELECT_STYLE_EQUIPPED, VnCustomizeFilter, 0,
                                                   VnCustomizeItemProc};
        FrameCreate(f, 0, VN_CUSTOMIZE_CHILD_INVENTORY, VnPlayerInventoryProc, (void*)&inventory, u"PlayerInventory");
        FrameCreate(f, HELP_STYLE, VN_CUSTOMIZE_CHILD_HELP, CtlTextProc, (void*)TextCode(TEXT_HELP), u"TxtHelp");
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_FAILED);
        FrameSubscribeMsg(f, UI_MSG_VENDOR_TRANSACTION_DONE);
        FrameApplyForm(f, u"VnCustomize");
    }

    // Both result messages first ask VnTakeResult whether the result belongs to this page's
    // transaction; if not, the page changes nothing. It is handed the address of m_pending, so
    // UpdateButton has to run after it to see the current value.
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        switch (hdr->msgId) {
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_CUSTOMIZE, &m_pending)) return;
                VnShowTransactionError(m_frameId, VN_CUSTOMIZE_CHILD_ERROR, p1);
                UpdateButton();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (!VnTakeResult(p1, CHAR_TRANSACTION_CUSTOMIZE, &m_pending)) return;
                IVnReads::PlaySound(IVnReads::VN_SOUND_CUSTOMIZED);
                UpdateButton();
                return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }

    // The button needs a selected item, the detail's consent and no transaction under way. It must
    // be called after any change to one of these three, as the button's state is not worked out
    // anywhere else.
    void UpdateButton() {
        FrameEnable(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), m_selected && m_customizable && !m_pending);
    }

    // A null pointer and an id of 0 both mean that nothing is selected.
    void Selected(const uint32_t* itemId) {
        const uint32_t detail = Child(VN_CUSTOMIZE_CHILD_DETAIL);
        if (itemId && *itemId) {
            // Stored before the detail is told, because the detail may answer with a notification
            // that leads to UpdateButton.
            m_selected = *itemId;
            // This message carries a pointer to the id, while the price message below carries the
            // price itself. The detail evaluates again on receiving the price, so its answer takes
            // both the new item and the price into account.
            FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, (void*)itemId, nullptr);
            FrameSendMsg(detail, VN_CUSTOMIZE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)m_price, nullptr);
            FrameShow(detail, true);
        } else {
            FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
            FrameShow(detail, false);
            m_selected = 0;
        }
        UpdateButton();
    }

    void Customize() {
        // The button may lag behind the item (a change the detail has not heard of yet).
        if (!m_selected || m_pending || !m_customizable) return;
        // One item per transaction: the count is 1 and the id list is the selected id itself. The
        // price goes along as the gold amount.
        IVnReads::SendTransaction(CHAR_TRANSACTION_CUSTOMIZE, m_price, 1, &m_selected, 0, 0, nullptr);
        // Bars a second request until the result of this one has been taken, even if the selection
        // changes meanwhile.
        m_pending = true;
        UpdateButton();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_CUSTOMIZE_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case VN_CUSTOMIZE_CHILD_CUSTOMIZE:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK) Customize();
                return;
            case VN_CUSTOMIZE_CHILD_DETAIL:
                if (n.notifyId == VN_CUSTOMIZE_ITEM_NOTIFY_CUSTOMIZABLE) {
                    // p1 is the flag itself, 0 or 1, and is not to be dereferenced.
                    m_customizable = n.p1 != nullptr;
                    UpdateButton();
                }
                return;
            case VN_CUSTOMIZE_CHILD_INVENTORY:
                if (n.notifyId == VN_INVENTORY_NOTIFY_SELECTED) {
                    // For a selection p1 points to the item id, whereas an activation below
                    // carries the id as the pointer's value.
                    Selected((const uint32_t*)n.p1);
                } else if (n.notifyId == VN_INVENTORY_NOTIFY_ACTIVATE && m_selected &&
                           (uint32_t)(uintptr_t)n.p1 == m_selected) {
                    // Activating an entry counts only when it is the selected item. It goes by way
                    // of the button, so both ways of starting a customisation meet in Customize
                    // and its checks.
                    FrameSendMsg(Child(VN_CUSTOMIZE_CHILD_CUSTOMIZE), CTL_BTN_MSG_CLICK, nullptr, nullptr);
                }
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    uint32_t m_price = 0;
    // 0 when nothing is selected.
    uint32_t m_selected = 0;
    bool m_customizable = false;  // the detail's item, as the detail last said
    bool m_pending = false;       // a customisation was sent and its result is awaited
};

}  // namespace

// The type flag is tested first, so other items are hidden without further reads. A flagged item
// that is already customised returns 0 and stays listed, in grey; one that is neither customised
// nor customisable returns 1.
uint32_t VnCustomizeFilter(uint32_t itemId, uintptr_t) {
    if (!(IVnReads::ReadItemDataFlags(itemId) & VN_CUSTOMIZE_TYPE_FLAG)) return 1;
    return IVnReads::ReadCustomized(itemId) || IVnReads::ReadCanCustomize(itemId) ? 0 : 1;
}

void VnCustomizeItemProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    // The cast holds because every frame run by this procedure gets a CVnCustomizeItem attached at
    // creation.
    CVnCustomizeItem* item = (CVnCustomizeItem*)VnItemGet(hdr);
    if (hdr->msgId == FRAME_MSG_CREATE && !item) {
        item = new CVnCustomizeItem(hdr->frameId, hdr->style);
        // Attached before Create runs, so that messages arriving while the children are built
        // already find the entry.
        VnItemAttach(hdr, item);
        // p1 points to the create parameter, which is itself a pointer to the item id; either may
        // be null, and the entry then starts empty.
        item->Create(p1 ? *(const uint32_t* const*)p1 : nullptr);
        FrameDefProc(hdr, p1, p2);
        return;
    }
    // Destruction bypasses the entry's own handler and is left to VnItemProc.
    if (item && hdr->msgId != FRAME_MSG_DESTROY && item->Msg(hdr, p1, p2)) return;
    VnItemProc(hdr, p1, p2);
}

void VnCustomizeProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnCustomize* page = hdr->param ? (CVnCustomize*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // A page is created once per frame; a second creation would lose the first object.
            ASSERT_TEXT(!page, "!*hdr.param");
            page = new CVnCustomize(hdr->frameId, p1 ? *(const VnServiceRecord* const*)p1 : nullptr);
            *hdr->param = (uintptr_t)page;
            // Runs after the slot is filled, so notifications from children under construction
            // reach the page.
            page->Create();
            break;
        case FRAME_MSG_DESTROY:
            delete page;
            // Messages that follow find no page and go to the default procedure.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                // The page passes on to FrameDefProc what it does not handle, so returning here
                // keeps a message from being processed twice.
                page->Msg(hdr, p1, p2);
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
