// The trader's buy page.
#include "Game/Ui/Game/Vendor/VnTradeBuy.h"

#include "Base/Rtl/Err.h"
#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Controls/UiCtlPanel.h"
#include "Game/Ui/Controls/UiCtlSkin.h"
#include "Game/Ui/Game/Vendor/VnFrame.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnProfessionButton.h"
#include "Game/Ui/Game/Vendor/VnQuote.h"
#include "Game/Ui/Game/Vendor/VnReads.h"
#include "Game/Ui/Game/Vendor/VnTradeItem.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"

namespace {

// Runs a purchase as a cycle around one CVnQuote: the Request button asks for a price on the
// selected good, the server's quote fills the detail entry and enables Buy if the gold suffices,
// and a Buy click starts the trade. Messages reach the page object through the frame's param slot;
// Msg sorts server messages and child notifications to their handlers, and a finished, failed or
// abandoned quote ends in Reset. The price list message fills the rows apart from this cycle, so a
// row's price is a hint and the quote's price is the one that counts.
constexpr uint32_t BUTTON_STYLE = 0x40000, GOLD_STYLE = 0xC000, DETAIL_STYLE = 0x1000, LIST_VIEW_STYLE = 0x20000;
constexpr uint32_t LIST_STYLE = 0x18000, GOLD_LABEL_STYLE = 0x28000;
constexpr uint32_t PROFESSION_STYLE = 0x80100, PROFESSION_GROUP_STYLE = 0x180100;
constexpr uint32_t TEXT_BUY = 964, TEXT_EXIT = 967, TEXT_GOLD = 1043, TEXT_REQUEST = 1050, TEXT_HELP = 1051;
constexpr uint32_t TEXT_HELP_QUOTE = 1052, TEXT_HELP_KIND_14 = 99907;
constexpr uint32_t GOLD_LABEL_COLOR = 0xFFFFEAB8;
// The second word of a failure message. When it answers a quote request, the good's row is removed
// from the list.
constexpr uint32_t ERROR_UNKNOWN_ITEM = 10;
// An item profession that Filter treats like 0, as belonging to no profession.
constexpr uint32_t PROFESSION_NONE = 11;
// By child code from the first profession button.
constexpr uint32_t PROFESSION_OF_CHILD[] = {1, 2, 3, 4, 5, 6, 7, 8, 10, 9, 0};

void EmptyProc(const FrameMsgHdr* hdr, void* p1, void* p2) { FrameDefProc(hdr, p1, p2); }
// The gold control comes from a table that may not have one; the plain procedure then stands in,
// so the child still exists for the layout and for messages sent to it.
FrameProc GoldProc() {
    const FrameProc gold = VnGetItemControls().gold;
    return gold ? gold : EmptyProc;
}

class CVnTradeBuy {
public:
    // The offer is read right after the assertion, so a null or foreign offer is a caller's error
    // and not a case to handle. The trader kind is fixed for the page's life, and it decides
    // whether the profession buttons exist at all.
    CVnTradeBuy(uint32_t frameId, const CharCliNoteCombat* offer)
        : m_frameId(frameId), m_quote(CHAR_TRANSACTION_TRADE_BUY) {
        ASSERT_TEXT(offer && offer->kind == CHAR_TRANSACTION_TRADE_BUY,
                    "CHAR_TRANSACTION_TRADE_BUY == createParam.service");
        m_traderKind = offer->words[0];
        m_batch = VnTradeBatchSize(offer->words[1]);
        m_professionFilter = m_traderKind == VN_TRADER_KIND_PROFESSIONS;
    }

    // The order matters: children come first, then the form that lays them out, then the quote
    // leaves its creating state, and Reset sets the first look. Subscribing comes last, so no
    // subscribed message finds the page half built.
    void Create() {
        const uint32_t f = m_frameId;
        const uint32_t background =
            FrameCreate(f, 0, VN_TRADE_BUY_CHILD_BACKGROUND, EmptyProc, nullptr, u"QuoteBackground");
        FrameSetDepthLayer(background, -1);
        // The list decoration's framed art, its second look.
        FramePushClass(background, UiCtlFrameArtProc, UI_CTL_FRAME_ART_B);
        Button(VN_TRADE_BUY_CHILD_BUY, TEXT_BUY, u"BtnBuy");
        Button(VN_TRADE_BUY_CHILD_EXIT, TEXT_EXIT, u"BtnExit");
        if (m_professionFilter) {
            static const char16_t* const NAMES[] = {u"profBtn0", u"profBtn1", u"profBtn2", u"profBtn3",
                                                    u"profBtn4", u"profBtn5", u"profBtn6", u"profBtn7",
                                                    u"profBtn8", u"profBtn9", u"profBtn10"};
            // The unsigned counter is tested before it is decremented: it starts at 14 and the
            // body sees 13 down to 3. The button with the group style is therefore created first.
            for (uint32_t code = VN_TRADE_BUY_CHILD_PROFESSION_LAST + 1;
                 code-- > VN_TRADE_BUY_CHILD_PROFESSION_FIRST;) {
                const uint32_t i = code - VN_TRADE_BUY_CHILD_PROFESSION_FIRST;
                const uint32_t style =
                    code == VN_TRADE_BUY_CHILD_PROFESSION_LAST ? PROFESSION_GROUP_STYLE : PROFESSION_STYLE;
                const uint32_t button = FrameCreate(f, style, code, VnProfessionButtonProc, nullptr, NAMES[i]);
                // The button is told its profession, which is not its index at the end of the row:
                // child 11 gives i = 8 and profession 10, child 12 gives profession 9, and child
                // 13 gives 0.
                FrameSendMsg(button, VN_PROFESSION_BUTTON_MSG_SET, (void*)(uintptr_t)PROFESSION_OF_CHILD[i], nullptr);
            }
        }
        Button(VN_TRADE_BUY_CHILD_REQUEST, TEXT_REQUEST, u"BtnRequestQuote");
        FrameCreate(f, GOLD_STYLE, VN_TRADE_BUY_CHILD_GOLD, GoldProc(), nullptr, u"GoldInv");
        FrameCreate(f, DETAIL_STYLE, VN_TRADE_BUY_CHILD_DETAIL, VnTradeBuyItemProc, nullptr, u"ItemDetail");
        CtlViewFrameDesc page = {LIST_STYLE, CtlFrameListSelectProc, nullptr};
        FrameCreate(f, LIST_VIEW_STYLE, VN_TRADE_BUY_CHILD_LIST, UiCtlViewProc, &page, u"ListItems");
        const uint32_t label = FrameCreate(f, GOLD_LABEL_STYLE, VN_TRADE_BUY_CHILD_GOLD_LABEL, CtlTextProc,
                                           (void*)TextCode(TEXT_GOLD), u"TxtGoldLabel");
        const uint32_t color = GOLD_LABEL_COLOR;
        FrameSendMsg(label, CTL_TEXT_MSG_SET_COLOR, (void*)&color, nullptr);
        const uint32_t help = m_traderKind == VN_TRADER_KIND_HELP ? TEXT_HELP_KIND_14 : TEXT_HELP;
        FrameCreate(f, 0, VN_TRADE_BUY_CHILD_HELP, CtlTextProc, (void*)TextCode(help), u"TxtHelp");
        FrameCreate(f, 0, VN_TRADE_BUY_CHILD_HELP_QUOTE, CtlTextProc, (void*)TextCode(TEXT_HELP_QUOTE),
                    u"TxtHelpQuote");
        FrameApplyForm(f, u"VnTradeBuy");
        m_quote.Created();
        Reset();
        for (uint32_t msg : {UI_MSG_VENDOR_TRANSACTION_FAILED, UI_MSG_VENDOR_PRICE_LIST, UI_MSG_VENDOR_TRANSACTION_DONE,
                             UI_MSG_VENDOR_QUOTE, UI_MSG_VENDOR_GOLD_CHANGED})
            FrameSubscribeMsg(f, msg);
    }

    // A handled message returns here without the default procedure; the rest go on to it.
    void Msg(const FrameMsgHdr* hdr, void* p1, void* p2) {
        const uint32_t* words = (const uint32_t*)p1;
        switch (hdr->msgId) {
            case VN_PAGE_MSG_TAB_CHANGED: Reset(); return;
            case FRAME_MSG_NOTIFY:
                if (p1) OnNotify(*(const FrameNotifyMsg*)p1);
                return;
            case UI_MSG_VENDOR_PRICE_LIST: OnPriceList((const CharCliNoteTwoLists*)p1); return;
            case UI_MSG_VENDOR_QUOTE:
                // TakeQuote decides whether the answer belongs to the good asked about. If it
                // declines, the page stays as it is.
                if (words && m_quote.TakeQuote(words[0], words[1])) ShowQuote();
                return;
            case UI_MSG_VENDOR_GOLD_CHANGED:
                // Without a held quote Buy is already disabled, and a change of gold must not
                // alter that.
                if (m_quote.GetState() == CVnQuote::HAVE_QUOTE) UpdateBuy();
                return;
            case UI_MSG_VENDOR_TRANSACTION_DONE:
                if (words && words[0] == CHAR_TRANSACTION_TRADE_BUY && m_quote.GetState() == CVnQuote::TRADING) {
                    // The paid price is the good's latest.
                    SetPrice(EntryOf(m_quote.Item()), m_quote.Price());
                    // The row's price is set before this, while the quote still names the good and
                    // what was paid. Traded then closes the trade before Reset clears the
                    // controls.
                    m_quote.Traded();
                    Reset();
                    IVnReads::PlaySound(IVnReads::VN_SOUND_DONE);
                }
                return;
            case UI_MSG_VENDOR_TRANSACTION_FAILED: OnFailed(words); return;
            default: break;
        }
        FrameDefProc(hdr, p1, p2);
    }

private:
    uint32_t Child(uint32_t code) const { return FrameGetChild(m_frameId, code); }
    // The list is the page inside the scrolling view and not a direct child, so it has to be
    // fetched through the view each time.
    uint32_t List() const { return CtlViewGetPage(Child(VN_TRADE_BUY_CHILD_LIST)); }
    // Gives 0 for no item and for a good without a row. SetPrice ignores an entry of 0, so the two
    // can be chained without a test.
    uint32_t EntryOf(uint32_t itemId) const { return itemId ? CtlFrameListGetItemFrameId(List(), itemId) : 0; }

    void Button(uint32_t code, uint32_t text, const char16_t* name) {
        FrameCreate(m_frameId, BUTTON_STYLE, code, UiCtlBtnProc, (void*)TextCode(text), name);
    }

    static void SetPrice(uint32_t entry, uint32_t price) {
        if (entry) FrameSendMsg(entry, VN_TRADE_ITEM_MSG_SET_PRICE, (void*)(uintptr_t)price, nullptr);
    }

    // Rows are added with the item id as their code, so the selected code is the item itself. 0
    // means no selection, which is why OnPriceList refuses an id of 0.
    uint32_t Selection() const {
        uint32_t code = 0;
        return CtlFrameListGetSelection(List(), &code) ? code : 0;
    }

    // Gold equal to the price is enough: a quote of 100 enables Buy with 100 gold and not with 99.
    void UpdateBuy() {
        FrameEnable(Child(VN_TRADE_BUY_CHILD_BUY),
                    m_quote.GetState() == CVnQuote::HAVE_QUOTE && IVnReads::ReadGold() >= m_quote.Price());
    }

    // Brings back the look without a quote: Request and its help text in place of the detail
    // entry, and Buy disabled. The list's selection is left alone, so the player can ask for the
    // same good again at once.
    void Reset() {
        m_quote.Reset();
        FrameEnable(Child(VN_TRADE_BUY_CHILD_BUY), false);
        const uint32_t request = Child(VN_TRADE_BUY_CHILD_REQUEST);
        FrameShow(request, true);
        FrameEnable(request, Selection() != 0);
        const uint32_t detail = Child(VN_TRADE_BUY_CHILD_DETAIL);
        FrameSendMsg(detail, VN_ITEM_MSG_CLEAR, nullptr, nullptr);
        FrameShow(detail, false);
        FrameShow(Child(VN_TRADE_BUY_CHILD_HELP_QUOTE), true);
    }

    // Replaces the whole list. The kind is checked before anything is touched, as the sell page's
    // lists arrive by the same message. Reset goes first because the rows, including the one a
    // held quote refers to, are about to go. Without ids the list ends up empty.
    void OnPriceList(const CharCliNoteTwoLists* list) {
        if (!list || list->a != CHAR_TRANSACTION_TRADE_BUY) return;
        Reset();
        const uint32_t frameList = List();
        FrameSendMsg(frameList, CTL_FRAME_LIST_MSG_CLEAR, nullptr, nullptr);
        for (uint32_t i = 0; list->list0 && i < list->count; ++i) {
            const uint32_t id = list->list0[i];
            if (!id || CtlFrameListGetItemFrameId(frameList, id)) continue;  // an item once
            // The id serves both as the row's code, by which EntryOf and Selection find it, and as
            // the entry's create parameter, which is passed by address.
            const uint32_t entry = CtlFrameListAddItem(frameList, 0, id, VnTradeBuyItemProc, (void*)&id);
            FrameSendMsg(entry, VN_ITEM_MSG_SET_COUNT, (void*)(uintptr_t)m_batch, nullptr);
            // Without a price list the price is 0, which the row shows as unknown.
            SetPrice(entry, list->list1 ? list->list1[i] : 0);
        }
        if (!m_professionFilter) return;
        // The list opens with the character's own profession's goods.
        const uint32_t profession = IVnReads::ReadPrimaryProfession();
        for (uint32_t code = VN_TRADE_BUY_CHILD_PROFESSION_LAST + 1; code-- > VN_TRADE_BUY_CHILD_PROFESSION_FIRST;)
            if (PROFESSION_OF_CHILD[code - VN_TRADE_BUY_CHILD_PROFESSION_FIRST] == profession) {
                FrameSendMsg(Child(code), CTL_BTN_MSG_SET_CHECKED, (void*)1, nullptr);
                break;
            }
        // Called outright, so the new rows are filtered even if no button matched or the matching
        // one was checked already.
        Filter(profession);
    }

    // Profession 0 shows the goods of no profession.
    void Filter(uint32_t profession) {
        const uint32_t frameList = List();
        uint32_t entry = 0, code = 0;
        // The walk goes from row to row by code. Hidden rows have to be visited too, as a change
        // of profession may show them again.
        CtlFrameListGetItem(frameList, CTL_FRAME_LIST_FIRST, 0, &entry, &code);
        while (entry) {
            const uint32_t own = IVnReads::ReadItemProfession(code);
            // With profession 3 just the goods of 3 show, and those of no profession are hidden.
            // With 0 the goods whose own value is 0 or 11 show.
            const bool shown = profession ? own == profession : (own == 0 || own == PROFESSION_NONE);
            CtlFrameListShowItem(frameList, code, shown);
            // The lookup writes to code, so the place to continue from is kept apart. Clearing
            // entry ends the loop when nothing follows, as a lookup that finds nothing may leave
            // it unchanged.
            const uint32_t at = code;
            entry = 0;
            CtlFrameListGetItem(frameList, CTL_FRAME_LIST_AFTER, at, &entry, &code);
        }
    }

    // Swaps Request and the help text for the filled detail entry, which Reset undoes. Buy is
    // judged last, against the price just taken.
    void ShowQuote() {
        const uint32_t entry = EntryOf(m_quote.Item());
        if (!entry) return Reset();  // the good left the list: the quote is of no use
        const uint32_t detail = Child(VN_TRADE_BUY_CHILD_DETAIL);
        uint32_t itemId = 0;
        FrameSendMsg(entry, VN_ITEM_MSG_GET_INFO, nullptr, &itemId);
        FrameSendMsg(detail, VN_ITEM_MSG_SET_ITEM, &itemId, nullptr);
        FrameSendMsg(detail, VN_ITEM_MSG_SET_COUNT, (void*)(uintptr_t)m_batch, nullptr);
        SetPrice(detail, m_quote.Price());
        FrameShow(Child(VN_TRADE_BUY_CHILD_REQUEST), false);
        FrameShow(Child(VN_TRADE_BUY_CHILD_HELP_QUOTE), false);
        FrameShow(detail, true);
        UpdateBuy();
    }

    // A failure counts only while an answer is awaited. With no quote, or with one merely held, it
    // leaves the page alone and shows no error.
    void OnFailed(const uint32_t* words) {
        if (!words || words[0] != CHAR_TRANSACTION_TRADE_BUY) return;
        const CVnQuote::State state = m_quote.GetState();
        if (state != CVnQuote::TRADING && state != CVnQuote::REQUESTING) return;
        // The trader no longer deals in the good asked about.
        if (words[1] == ERROR_UNKNOWN_ITEM && state == CVnQuote::REQUESTING && EntryOf(m_quote.Item()))
            FrameSendMsg(List(), CTL_FRAME_LIST_MSG_REMOVE_ITEM, (void*)(uintptr_t)m_quote.Item(), nullptr);
        VnShowTransactionError(m_frameId, VN_TRADE_BUY_CHILD_ERROR, words);
        Reset();
    }

    void OnNotify(const FrameNotifyMsg& n) {
        if (n.childCode >= VN_TRADE_BUY_CHILD_PROFESSION_FIRST && n.childCode <= VN_TRADE_BUY_CHILD_PROFESSION_LAST) {
            // When the choice moves, the button that becomes unchecked may notify as well; only
            // the newly checked one tells which profession to show.
            if (n.notifyId == CTL_BTN_NOTIFY_CHECKED) {
                uint32_t profession = 0;
                FrameSendMsg(n.frameId, VN_PROFESSION_BUTTON_MSG_GET, nullptr, &profession);
                Filter(profession);
            }
            return;
        }
        switch (n.childCode) {
            case VN_TRADE_BUY_CHILD_REQUEST:
                // One request at a time. If Request declines, the button stays enabled and the
                // player can try again.
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK && m_quote.GetState() == CVnQuote::IDLE) {
                    if (const uint32_t item = Selection(); item && m_quote.Request(item))
                        FrameEnable(Child(VN_TRADE_BUY_CHILD_REQUEST), false);
                }
                return;
            case VN_TRADE_BUY_CHILD_BUY:
                // Buy is disabled as soon as the trade is under way, so a second click cannot send
                // it twice. The answer re-enables nothing by itself; a new quote is needed.
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK && m_quote.Trade())
                    FrameEnable(Child(VN_TRADE_BUY_CHILD_BUY), false);
                return;
            case VN_TRADE_BUY_CHILD_EXIT:
                if (n.notifyId == CTL_BTN_NOTIFY_CLICK)
                    FrameNotifyParent(m_frameId, VN_PAGE_NOTIFY_CLOSE, nullptr, nullptr);
                return;
            case VN_TRADE_BUY_CHILD_LIST:
                if (n.notifyId == CTL_FRAME_LIST_NOTIFY_DESELECTED) {
                    // During a trade the quote must stay, as the server's answer is matched
                    // against its state and item. In other states a quote for a good no longer
                    // selected is dropped.
                    if (m_quote.GetState() != CVnQuote::TRADING) Reset();
                } else if (n.notifyId == CTL_FRAME_LIST_NOTIFY_SELECTED) {
                    FrameEnable(Child(VN_TRADE_BUY_CHILD_REQUEST), true);
                }
                return;
            default: return;
        }
    }

    uint32_t m_frameId;
    // Holds the item, the price and the state; the handlers ask it and keep no copies of their
    // own.
    CVnQuote m_quote;
    uint32_t m_traderKind = 0;
    // Pieces in one batch, shown as the count on the rows and in the detail entry.
    uint32_t m_batch = 1;
    bool m_professionFilter = false;
};

}  // namespace

void VnTradeBuyProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    CVnTradeBuy* page = hdr->param ? (CVnTradeBuy*)*hdr->param : nullptr;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            ASSERT_TEXT(!page, "!*hdr.param");
            // The create parameter arrives as a pointer to the offer's pointer, hence the double
            // step.
            page = new CVnTradeBuy(hdr->frameId, p1 ? *(const CharCliNoteCombat* const*)p1 : nullptr);
            *hdr->param = (uintptr_t)page;
            // The page is stored in the slot before this runs, so messages that reach the frame
            // while its children are built already find it.
            page->Create();
            break;
        case FRAME_MSG_DESTROY:
            delete page;  // cancels a held or awaited quote
            // With the slot cleared, a message after destruction goes to the default procedure and
            // not to a deleted page.
            if (hdr->param) *hdr->param = 0;
            break;
        default:
            if (page) {
                page->Msg(hdr, p1, p2);
                // Msg has called the default procedure itself where that was due; falling through
                // would run it twice.
                return;
            }
            break;
    }
    FrameDefProc(hdr, p1, p2);
}
