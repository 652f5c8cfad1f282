// The trader's sell page.
#include "Game/Ui/Game/Vendor/VnTradeSell.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnPlayerInventory.h"
#include "Game/Ui/Game/Vendor/VnQuote.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTradeItem.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// Sells a batch of one of the player's items at a price asked for first: a selection enables
// Request, the server's quote fills the detail entry and enables Sell, and a click on Sell starts
// the trade. One CVnQuote carries this progress, and Reset returns the page to its start. Beside
// it, the inventory child reports its items, m_prices gathers the shown ones and requests their
// prices, and the price list fills the rows. The page also watches the bag, since an item that
// leaves or shrinks below a batch ends its quote. VnTradeSellFilter picks the items by trader
// kind.
constexpr uint32_t BUTTON_STYLE = 0x40000, DETAIL_STYLE = 0x1000;
constexpr uint32_t TEXT_EXIT = 967, TEXT_REQUEST = 1057, TEXT_SELL = 1045, TEXT_HELP = 1058, TEXT_HELP_QUOTE = 1059;

// The item data flags and types the trader kinds look at.
constexpr uint32_t FLAG_NO_TRADE = 0x100, FLAG_20 = 0x20, FLAG_20000 = 0x20000, FLAG_800000 = 0x800000;
constexpr uint32_t TYPE_UPGRADE = 8, TYPE_DYE = 10, TYPE_MATERIAL = 11, TYPE_14 = 14, TYPE_31 = 31;
constexpr uint32_t COMPONENTS_NONE = 14;

void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }

class CVnTradeSell {
public:
    // The assertion guards the reads after it: without an offer of the sell kind there is neither
    // a trader kind to filter by nor a batch size.
    CVnTradeSell(uint32_t frameId, const CharCliNoteCombat* offer)
        : m_frameId(frameId), m_quote(CHAR_TRANSACTION_TRADE_SELL) {
        ASSERT_TEXT(offer && offer->kind == CHAR_TRANSACTION_TRADE_SELL,
                    "CHAR_TRANSACTION_TRADE_SELL == createParam.service");
        m_traderKind = offer->words[0];
        m_batch = VnTradeBatchSize(offer->words[1]);
    }

    void Create() {
        const uint32_t f = m_frameId;
        const uint32_t background =
            FrameCreate(f, 0, VN_TRADE_SELL_CHILD_BACKGROUND, EmptyProc, nullptr, u"QuoteBackground");
        FrameSetDepthLayer(background, -1);
        // The list decoration's framed art, its second look.
        FramePushClass(background, UiCtlFrameArtProc, UI_CTL_FRAME_ART_B);
        Button(VN_TRADE_SELL_CHILD_EXIT, TEXT_EXIT, u"BtnExit");
        Button(VN_TRADE_SELL_CHILD_REQUEST, TEXT_REQUEST, u"BtnRequestQuote");
        Button(VN_TRADE_SELL_CHILD_SELL, TEXT_SELL, u"BtnSell");
        FrameCreate(f, DETAIL_STYLE, VN_TRADE_SELL_CHILD_DETAIL, VnTradeSellItemProc, nullptr, u"ItemDetail");
        // Each listed item adds its price request; they go out together once all are listed.
        const VnPlayerInventoryParams inventory = {0, VnTradeSellFilter, m_traderKind, VnTradeSellItemProc};
        // Listing the items sends their notifications to OnAdded while the quote is still in its
        // creating state, so the price requests only collect.
        FrameCreate(f, 0, VN_TRADE_SELL_CHILD_INVENTORY, VnPlayerInventoryProc, (void*)&inventory, u"PlayerInventory");
        FrameCreate(f, 0, VN_TRADE_SELL_CHILD_HELP, CtlTextProc, (void*)TextCode(TEXT_HELP), u"TxtHelp");
        FrameCreate(f, 0, VN_TRADE_SELL_CHILD_HELP_QUOTE, CtlTextProc, (void*)TextCode(TEXT_HELP_QUOTE),
                    u"TxtHelpQuote");
        FrameApplyForm(f, u"VnTradeSell");
        m_prices.SendAll(CHAR_TRANSACTION_TRADE_SELL);
        // Ends the creating state, in which OnAdded merely queues and a selection does not reset
        // the page. It therefore follows SendAll and comes before Reset, which enables Request
        // only when the quote is idle.
        m_quote.Created();
        Reset();
        for (uint32_t msg : {UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_PRICE_LIST, UI_MSG_VENDOR_TRANSACTION_DONE,
                             UI_MSG_VENDOR_QUOTE, UI_MSG_VENDOR_BAG_ITEM_REMOVED, UI_MSG_VENDOR_ITEM_CHANGED})
            FrameSubscribeMsg(f, msg);
    }

    // The two bag messages are acted on and still passed to the default procedure; the other
    // handled ones end here.
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        const uint32_t* words = (const uint32_t*)p1;
        switch (hdr->msgId) {
            case VN_PAGE_MSG_TAB_CHANGED: Reset(); return;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_PRICE_LIST: OnPriceList((const CharCliNoteTwoLists*)p1); return;
            case UI_MSG_VENDOR_QUOTE:
                if (words && m_quote.TakeQuote(words[0], words[1])) ShowQuote();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                // A sale can also be noticed by the item leaving the bag or by its stack running
                // short. Those handlers reset the page too, and the state test keeps a later
                // answer from finishing the same trade twice.
                if (words && words[0] == CHAR_TRANSACTION_TRADE_SELL && m_quote.GetState() == CVnQuote::TRADING) {
                    // Done first, while the quote still names the item and its price.
                    SetPrice(EntryOf(m_quote.Item()), m_quote.Price());
                    m_quote.Traded();
                    Reset();
                    IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
                }
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED:
                // Only a failure that answers a pending request or trade is shown; with a quote
                // merely held, the page stays as it is.
                if (words && words[0] == CHAR_TRANSACTION_TRADE_SELL &&
                    (m_quote.GetState() == CVnQuote::TRADING || m_quote.GetState() == CVnQuote::REQUESTING)) {
                    VnShowTransactionError(m_frameId, VN_TRADE_SELL_CHILD_ERROR, words);
                    Reset();
                }
                return;
            case UI_MSG_VENDOR_BAG_ITEM_REMOVED:
                if (words) OnItemLeft(words[1]);
                break;  // the inventory list hears it too
            case UI_MSG_VENDOR_ITEM_CHANGED:
                if (words) OnItemChanged(words[0]);
                break;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // Gives 0 for no item and for one the inventory has no row for, which SetPrice then ignores.
    uint32_t EntryOf(uint32_t itemId) const {
        return itemId ? VnPlayerInventoryGetFrame(Child(VN_TRADE_SELL_CHILD_INVENTORY), itemId) : 0;
    }

    void Button(uint32_t code, uint32_t text, const char16_t* name) {
        FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (void*)TextCode(text), name);
    }

    static void SetPrice(uint32_t entry, uint32_t price) {
        if (entry) FrameSendMsg(entry, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)price, nullptr);
    }

    // A stack smaller than a batch cannot be sold to this trader.
    bool Sellable(uint32_t itemId) const { return itemId && IVnReads::ReadQuantity(itemId) >= m_batch; }

    // Called at the start and whenever a quote ends or loses its use. m_selected is kept, so
    // Request comes back enabled if the selected stack still makes a batch.
    void Reset() {
        m_quote.Reset();
        FrameEnable(Child(VN_TRADE_SELL_CHILD_SELL), false);
        const uint32_t request = Child(VN_TRADE_SELL_CHILD_REQUEST);
        FrameShow(request, true);
        // With a batch of 10, a stack of 9 leaves Request disabled and one of 10 enables it.
        FrameEnable(request, m_quote.GetState() == CVnQuote::IDLE && Sellable(m_selected));
        const uint32_t detail = Child(VN_TRADE_SELL_CHILD_DETAIL);
        FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
        FrameShow(detail, false);
        FrameShow(Child(VN_TRADE_SELL_CHILD_HELP_QUOTE), true);
    }

    // The row gets its batch size even if the filter hides it, but a price is requested for shown
    // items only, so the trader is not asked about goods it does not take.
    void OnAdded(uint32_t itemId) {
        const uint32_t entry = EntryOf(itemId);
        if (!entry) return;
        FrameSendMsg(entry, VN_ITEM_MSG_SET_COUNT, (void*)(uintptr_t)m_batch, nullptr);
        FrameSendMsg(entry, VN_TRADE_ITEM_MSG_SET_BATCH, (void*)(uintptr_t)m_batch, nullptr);
        uint32_t shown = 0;
        FrameSendMsg(Child(VN_TRADE_SELL_CHILD_INVENTORY), VN_INVENTORY_MSG_IS_SHOWN, (void*)(uintptr_t)itemId, &shown);
        if (!shown) return;
        m_prices.Add(itemId);
        // During creation the requests wait for the joint sending in Create. An item added later
        // is asked about at once.
        if (m_quote.GetState() != CVnQuote::CREATING) m_prices.SendAll(CHAR_TRANSACTION_TRADE_SELL);
    }

    // Unlike on the buy page the list creates no rows: it only prices those the inventory has.
    // Both arrays are needed, and ids without a row are skipped.
    void OnPriceList(const CharCliNoteTwoLists* list) {
        if (!list || list->a != CHAR_TRANSACTION_TRADE_SELL || !list->list0 || !list->list1) return;
        for (uint32_t i = 0; i < list->count; ++i) SetPrice(EntryOf(list->list0[i]), list->list1[i]);
    }

    // Fills the detail entry before it is shown, and hides Request and the help text that Reset
    // brings back.
    void ShowQuote() {
        if (!EntryOf(m_quote.Item())) return Reset();  // the item left the list: the quote is of no use
        const uint32_t detail = Child(VN_TRADE_SELL_CHILD_DETAIL);
        const uint32_t itemId = m_quote.Item();
        FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, (void*)&itemId, nullptr);
        FrameSendMsg(detail, VN_ITEM_MSG_SET_COUNT, (void*)(uintptr_t)m_batch, nullptr);
        // The detail entry divides the stack by its own batch size, so it has to be told as well
        // as the rows.
        FrameSendMsg(detail, VN_TRADE_ITEM_MSG_SET_BATCH, (void*)(uintptr_t)m_batch, nullptr);
        SetPrice(detail, m_quote.Price());
        FrameShow(Child(VN_TRADE_SELL_CHILD_REQUEST), false);
        FrameShow(Child(VN_TRADE_SELL_CHILD_HELP_QUOTE), false);
        FrameShow(detail, true);
        // Enabled without a look at the player's gold, as selling costs none.
        FrameEnable(Child(VN_TRADE_SELL_CHILD_SELL), true);
    }

    void OnItemLeft(uint32_t itemId) {
        // Comes before the test below, since an item waiting for its price request need not be the
        // quoted one.
        m_prices.Drop(itemId);
        if (!itemId || itemId != m_quote.Item()) return;
        // While trading: sold, as the trader took the item.
        const bool trading = m_quote.GetState() == CVnQuote::TRADING;
        // The state was read beforehand, because Reset gives up the quote and with it the
        // knowledge that a trade was running.
        Reset();
        if (trading) IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
    }

    // With no quote, a change only decides whether Request is enabled. Otherwise it matters once
    // the quoted stack falls short: at a batch of 10, going from 25 to 15 leaves the quote alone
    // and the server's answer ends the trade, while going from 12 to 2 resets the page here.
    void OnItemChanged(uint32_t itemId) {
        const CVnQuote::State state = m_quote.GetState();
        if (state == CVnQuote::IDLE) {
            if (itemId == m_selected) FrameEnable(Child(VN_TRADE_SELL_CHILD_REQUEST), Sellable(m_selected));
        } else if (itemId && itemId == m_quote.Item() && !Sellable(itemId)) {
            Reset();
            if (state == CVnQuote::TRADING) IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
        }
    }

    void OnNotify(const FrameNotifyMsg& n) {
        switch (n.childCode) {
            case VN_TRADE_SELL_CHILD_INVENTORY:
                if (n.notifyId == VN_INVENTORY_NOTIFY_ADDED) {
                    // This notification carries the item id itself in p1, while the selection one
                    // below carries a pointer to it, null when nothing is selected.
                    OnAdded((uint32_t)(uintptr_t)n.p1);
                } else if (n.notifyId == VN_INVENTORY_NOTIFY_SELECTED) {
                    m_selected = n.p1 ? *(const uint32_t*)n.p1 : 0;
                    const CVnQuote::State state = m_quote.GetState();
                    // During a trade the new selection is only remembered; the Reset that ends the
                    // trade then judges Request by it. During creation the controls Reset works on
                    // may not exist yet.
                    if (state != CVnQuote::TRADING && state != CVnQuote::CREATING) Reset();
                }
                return;
            case VN_TRADE_SELL_CHILD_REQUEST:
                // The stack is checked again at the click, and the button is disabled only if the
                // request was really made.
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK && Sellable(m_selected) && m_quote.Request(m_selected))
                    FrameEnable(Child(VN_TRADE_SELL_CHILD_REQUEST), false);
                return;
            case VN_TRADE_SELL_CHILD_SELL:
                // Disabled once the trade has begun, so that it is not sent twice.
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK && m_quote.Trade())
                    FrameEnable(Child(VN_TRADE_SELL_CHILD_SELL), false);
                return;
            case VN_TRADE_SELL_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    CVnQuote m_quote;
    // Items whose prices are still to be requested; an item that leaves the bag is dropped from
    // it.
    CVnPriceRequests m_prices;
    // Follows the inventory's selection and may differ from the quoted item during a trade. 0
    // means none.
    uint32_t m_selected = 0;
    uint32_t m_traderKind = 0;
    uint32_t m_batch = 1;
};

}  // namespace

// The result reads the other way round from a yes or no: 0 shows the item and 1 hides it. A trader
// kind without a case hides everything.
uint32_t VnTradeSellFilter(uint32_t itemId, uintptr_t traderKind) {
    const uint32_t flags = IVnReads::ReadItemDataFlags(itemId);
    const uint32_t type = IVnReads::ReadItemType(itemId);
    bool shown = false;
    switch (traderKind) {
        case 10: {
            // Read for this kind alone. A dye passes with the values 0, 1 and 14; one with 5 is
            // hidden.
            const uint32_t components = IVnReads::ReadItemComponents(itemId);
            shown = !(flags & FLAG_NO_TRADE) && type == TYPE_DYE &&
                    (components == 0 || components == 1 || components == COMPONENTS_NONE);
            break;
        }
        // Kinds 11 and 258 divide the materials by flag 0x20: this one requires it and 258 refuses
        // it, so no material appears at both.
        case 11: shown = !(flags & FLAG_NO_TRADE) && type == TYPE_MATERIAL && (flags & FLAG_20); break;
        case 14: shown = type == TYPE_14; break;
        case 31: shown = type == TYPE_31; break;
        case 257:
            // All three must hold: an item of the upgrade type, of upgrade type 0, and without
            // flag 0x800000. The no-trade flag is not looked at here, nor for kinds 14 and 31.
            shown = type == TYPE_UPGRADE && IVnReads::ReadUpgradeType(itemId) == 0 && !(flags & FLAG_800000);
            break;
        case 258: shown = !(flags & (FLAG_NO_TRADE | FLAG_20 | FLAG_20000)) && type == TYPE_MATERIAL; break;
        default: break;
    }
    return shown ? 0 : 1;
}

// The frame's param slot owns the page from create to destroy. Outside that span messages go to
// the default procedure.
void VnTradeSellProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnTradeSell* page = hdr->param ? (CVnTradeSell*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!page, "!*hdr.param");
            page = new CVnTradeSell(hdr->frameId, p1 ? *(const CharCliNoteCombat* const*)p1 : nullptr);
            *hdr->param = (uintptr_t)page;
            // Runs with the page already in the slot, which is needed here: the inventory's
            // notifications arrive during creation and must reach OnAdded.
            page->Create();
            break;
        case FRAME_MSG_DESTROY:
            delete page;  // cancels a held or awaited quote
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                page->Msg(hdr, p1, p2);
                // Msg calls the default procedure itself for what it does not finish, so it must
                // not run again below.
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
