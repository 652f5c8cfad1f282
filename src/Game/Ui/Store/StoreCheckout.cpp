// The checkout page (the cart list, the totals and the purchase's request and answer) and
// the confirmation page that shows the order once the back end took it.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlDef.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameFont.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Controls/UiCtlBtn.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreCartTotals.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/UiError.h"

namespace {

// Runs the two ends of a purchase: one page sends the cart off and waits for the answer, the other
// shows the finished order. The first keeps a small heap object in its frame's slot. Answering
// STORE_CHECKOUT_MSG_GET fills the request, locks the cart list and starts the time-out, after
// which a network result, a timer or a cart change moves the page on. Its parent hears of each
// outcome through notifications. The confirmation page holds no object of its own: its children
// take the checkout result directly, and one stacking routine serves both measuring and placing
// them.
constexpr uint32_t LIST_STYLE = 0x1300, CHILD_STYLE = 0x300, BUTTON_STYLE = 0x40300;
constexpr uint32_t SUCCEEDED = 0x10;  // the last answer was a success
constexpr uint32_t ERROR_KIND = 61, TRANSACTION_IN_PROGRESS = 34;
constexpr uint32_t CLICK = 7;
// Where a checkout result keeps its sale currency and order number (words 2 and 3).
constexpr size_t CURRENCY_OFFSET = 8, ORDER_OFFSET = 12;

// Copies the word out with memcpy, so neither alignment nor aliasing matters. The offset is not
// checked here: offset plus 4 must lie within the result, as it does for the two offsets above.
uint32_t ResultWord(const NetShopCheckoutResult& result, size_t offset) {
    uint32_t word = 0;
    memcpy(&word, (const uint8_t*)&result + offset, sizeof(word));
    return word;
}

// --- The checkout page ------------------------------------------------------------------------

struct Checkout {
    // Kept so that methods without a message header can still reach the children, the timer and
    // the parent.
    uint32_t frameId;
    uint32_t flags = 0;

    // Withdraws a reported success. The parent gets the same STORE_CHECKOUT_NOTIFY_RESULT as when
    // the success was set, with no parameters, and only on a real change: with the flag already
    // clear nothing is sent.
    void ClearSuccess() {
        if (!(flags & SUCCEEDED)) return;
        flags &= ~SUCCEEDED;
        FrameNotifyParent(frameId, STORE_CHECKOUT_NOTIFY_RESULT, nullptr, nullptr);
    }
};

// The frame's slot holds the object's address as an integer. The result is null when the frame has
// no slot, and also before Create or after destruction, when the slot is 0, so handlers test it
// before use.
Checkout* Get(const FrameMsgHdr* hdr) { return hdr->param ? (Checkout*)*hdr->param : nullptr; }

void Create(const FrameMsgHdr* hdr) {
    // The slot owns this object until FRAME_MSG_DESTROY deletes it. It is stored before the
    // children are made, so a message that arrives during their creation already finds it.
    Checkout* c = new Checkout{hdr->frameId};
    *hdr->param = (uintptr_t)c;
    const uint32_t f = hdr->frameId;
    FrameCreate(f, LIST_STYLE, STORE_CHECKOUT_CHILD_LIST, StoreCartListProc, nullptr, nullptr);
    const uint32_t totals = FrameCreate(f, CHILD_STYLE, STORE_CHECKOUT_CHILD_TOTALS, StoreCartTotalsProc, nullptr, nullptr);
    FramePushClass(totals, StorePanelClassProc, 0);
    FrameCreate(f, CHILD_STYLE, STORE_CHECKOUT_CHILD_TEXT, CtlTextProc, (void*)TextCode(STORE_CHECKOUT_TEXT), nullptr);
    // OnNet depends on the first of these subscriptions, and the unlocking of the cart list on the
    // second.
    FrameSubscribeMsg(f, FRAME_MSG_APP_EVENT);
    FrameSubscribeMsg(f, STORE_MSG_CHECKOUT_COMPLETE);
    c->ClearSuccess();
}

// More than a read: besides filling the request it locks the cart list and starts the wait for the
// answer. The caller supplies the request, and its previous count is overwritten.
void FillRequest(const Checkout& c, StoreCheckoutRequest* request) {
    LogMsg(LOG_DEBUG, u"%S STORE_CHECKOUT_MSG_GET", "IUi::Store::Checkout::CCheckout::FrameProc");
    CShopCart* cart = nullptr;
    // Whoever holds the cart writes its address into the pointer. If nobody answers, the pointer
    // stays null and the request goes back with a count of 0.
    FrameBroadcastMsg(STORE_MSG_GET_CART, nullptr, &cart);
    request->count = 0;
    if (cart) {
        for (const CartEntry& line : cart->m_lines) {
            // The request's arrays are fixed, so cart lines past STORE_CHECKOUT_LINES are left out
            // rather than written beyond the end.
            if (request->count == STORE_CHECKOUT_LINES) break;
            request->productCodes[request->count] = StoreGetProductCode(line.entry->id);
            // The count is the index for both arrays and moves on only here, after both have been
            // written, so code and quantity of a line stay at the same index.
            request->quantities[request->count++] = line.quantity;
        }
    }
    // The cart must not be edited while its contents are being bought. STORE_MSG_CHECKOUT_COMPLETE
    // enables the list again.
    FrameEnable(FrameGetChild(c.frameId, STORE_CHECKOUT_CHILD_LIST), false);
    // A second request restarts the full waiting time instead of inheriting what was left of the
    // first.
    FrameKillTimer(c.frameId, STORE_CHECKOUT_TIMER);
    FrameSetTimer(c.frameId, STORE_CHECKOUT_TIMER, STORE_CHECKOUT_SECONDS);
}

// Sorts an answer into three cases: still in progress (keep waiting), success (tell the parent
// once) and failure (show the error). Only the last two stop the timer.
void OnNet(Checkout& c, const FrameAppEventMsg& event) {
    if (event.code != NET_RESULT_SHOP_CHECKOUT) return;
    NetShopCheckoutResult result = {};
    // The size must match exactly before anything is copied. Otherwise the result stays zeroed,
    // and its error of 0 must not pass for success, which the next check prevents.
    const bool whole = event.payload && event.bytes == sizeof(result);
    if (whole) memcpy(&result, event.payload, sizeof(result));
    uint32_t error = whole ? result.error : 0;
    // A result this page cannot show fails like any refusal: the cart and the page stay.
    if (!whole || ResultWord(result, CURRENCY_OFFSET) >= NET_SHOP_CURRENCIES) {
        LogMsg(LOG_ERROR, u"%S a checkout result it cannot show (%u bytes); taken as failed",
               "IUi::Store::Checkout::CCheckout::OnFrameNet", event.bytes);
        // An error code sent by the back end is kept; only an answer without one gets the page's
        // own code. A result with error 0 and currency 7, for example, becomes
        // STORE_CHECKOUT_UNREADABLE.
        error = error ? error : STORE_CHECKOUT_UNREADABLE;
    }
    if (error == TRANSACTION_IN_PROGRESS) {
        LogMsg(LOG_DEBUG, u"%S NET_ERR_TRANSACTION_IN_PROGRESS", "IUi::Store::Checkout::CCheckout::OnFrameNet");
        c.ClearSuccess();
        return;  // still waiting: the timer runs on
    }
    // Answered: the time-out no longer applies.
    FrameKillTimer(c.frameId, STORE_CHECKOUT_TIMER);
    if (!error) {
        LogMsg(LOG_DEBUG, u"%S NET_SUCCESS", "IUi::Store::Checkout::CCheckout::OnFrameNet");
        // A repeated success answer does not notify the parent again. The flag has to be cleared
        // by ClearSuccess before a new success is reported.
        if (!(c.flags & SUCCEEDED)) {
            c.flags |= SUCCEEDED;
            FrameNotifyParent(c.frameId, STORE_CHECKOUT_NOTIFY_RESULT, nullptr, nullptr);
        }
        return;
    }
    LogMsg(LOG_DEBUG, u"%S default", "IUi::Store::Checkout::CCheckout::OnFrameNet");
    UiErrorRecord record = {};
    record.code = error;
    // For an answer of the wrong size this is 0, because the result was never filled.
    record.detail = result.status;
    UiErrorShow(c.frameId, STORE_CHECKOUT_CHILD_ERROR, ERROR_KIND, &record);
}

// One rectangle is handed from child to child, with a strip of one font height taken off between
// them, so the order of the calls decides who gets which space.
void Layout(uint32_t f, const FrameSizedMsg& m) {
    const float font = FrameGetFontHeight(f);
    MathRect rect = {0.0f, 0.0f, m.clientW, m.clientH};
    // The inset is capped at the height there is: with a font height of 20 and a client height of
    // 10, only 10 is taken off and the rectangle does not turn inside out.
    FrameInsetMargins(std::min(font, m.clientH), FRAME_PLACE_TOP, &rect);
    FrameSetMargins(FrameGetChild(f, STORE_CHECKOUT_CHILD_TEXT), 261, &rect, nullptr);
    // The inner max treats a rectangle already used up as height 0, which keeps the inset from
    // going negative.
    FrameInsetMargins(std::min(font, std::max(rect.y1 - rect.y0, 0.0f)), FRAME_PLACE_TOP, &rect);
    FrameSetMargins(FrameGetChild(f, STORE_CHECKOUT_CHILD_TOTALS), 137, &rect, nullptr);
    FrameInsetMargins(std::min(font, std::max(rect.x1 - rect.x0, 0.0f)), FRAME_PLACE_RIGHT, &rect);
    FrameSetMargins(FrameGetChild(f, STORE_CHECKOUT_CHILD_LIST), 96, &rect, nullptr);
}

// --- The confirmation page --------------------------------------------------------------------

void CreateConfirm(uint32_t f) {
    // The text and the totals start empty and are filled by ShowResult; the two buttons have their
    // captions from the start.
    FrameCreate(f, CHILD_STYLE, STORE_CONFIRM_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
    FrameCreate(f, CHILD_STYLE, STORE_CONFIRM_CHILD_TOTALS, StoreCartTotalsProc, nullptr, nullptr);
    FrameCreate(f, BUTTON_STYLE, STORE_CONFIRM_CHILD_CONTINUE, UiCtlBtnProc, (void*)TextCode(STORE_CONFIRM_TEXT_CONTINUE), nullptr);
    FrameCreate(f, BUTTON_STYLE, STORE_CONFIRM_CHILD_LEAVE, UiCtlBtnProc, (void*)TextCode(STORE_CONFIRM_TEXT_LEAVE), nullptr);
}

void ShowResult(uint32_t f, const NetShopCheckoutResult& result) {
    // The order number as the back end means it, a signed number ("%d").
    char narrow[16];
    // The word is read unsigned and printed signed: 0xFFFFFFFF shows as -1. The longest value,
    // -2147483648, takes 11 characters and a terminator, so 16 are enough.
    snprintf(narrow, sizeof(narrow), "%d", (int32_t)ResultWord(result, ORDER_OFFSET));
    // Zeroed up front, because the loop below stops at the narrow text's terminator without
    // copying it. Digits and the minus sign widen one to one.
    char16_t order[16] = {};
    for (size_t i = 0; narrow[i]; ++i) order[i] = (char16_t)narrow[i];
    CtlTextSetCodedText(FrameGetChild(f, STORE_CONFIRM_CHILD_TEXT),
                        TextCodeFormat(STORE_CONFIRM_TEXT_ORDER, TEXT_PARAM_STR1, order, TEXT_PARAM_END));
    StoreSaleCost cost;
    static_assert(sizeof(cost) == sizeof(result), "the totals read the checkout result");
    // The two types must agree in layout as well as in size, and the assertion checks only the
    // size. A field moved in one has to be moved in the other.
    memcpy(&cost, &result, sizeof(cost));
    FrameSendMsg(FrameGetChild(f, STORE_CONFIRM_CHILD_TOTALS), STORE_CART_TOTALS_MSG_SET, &cost, nullptr);
}

// Asks a child how large it wants to be at a given width; the offered height of 0 puts no real
// height forward.
MathVec2 Desired(uint32_t child, float w) {
    MathVec2 size = {}, offered = {w, 0.0f};
    FrameGetDesiredSize(&size, child, &offered);
    return size;
}

// Adds up the column of text, totals and button row, and returns its height. With half a font
// height of 10, a text of 20, totals of 100 and buttons of 30, that is 20 + 10 + 100 + 40 + 30 =
// 200. Measuring and placing share this sum so that they cannot drift apart.
float StackConfirm(uint32_t f, float w, float h, bool place) {
    const float half = FrameGetFontHeight(f) * 0.5f;
    const MathVec2 text = Desired(FrameGetChild(f, STORE_CONFIRM_CHILD_TEXT), w);
    const MathVec2 totals = Desired(FrameGetChild(f, STORE_CONFIRM_CHILD_TOTALS), w);
    // Each button is offered half the width, since the two stand side by side.
    const MathVec2 cont = Desired(FrameGetChild(f, STORE_CONFIRM_CHILD_CONTINUE), w * 0.5f);
    const MathVec2 leave = Desired(FrameGetChild(f, STORE_CONFIRM_CHILD_LEAVE), w * 0.5f);
    const float buttonH = std::max(cont.y, leave.y);
    const float total = text.y + half + totals.y + 4.0f * half + buttonH;
    if (place) {
        float top = 0.0f;
        auto put = [&](uint32_t code, float x, float y, MathVec2 size) {
            // Offsets run down from the top while frame positions run up from the bottom. With h
            // 300, an offset of 30 and a height of 100, the child's lower edge is at 170.
            const MathVec2 pos = {x, h - y - size.y};
            FrameSetRect(FrameGetChild(f, code), &pos, &size);
        };
        put(STORE_CONFIRM_CHILD_TEXT, (w - text.x) * 0.5f, top, text);
        top += text.y + half;
        put(STORE_CONFIRM_CHILD_TOTALS, (w - totals.x) * 0.5f, top, totals);
        top += totals.y + 4.0f * half;
        // The buttons keep half a font height on either side of the middle. At width 400 with that
        // half at 10, a button 120 wide starts at 70 and ends at 190, and the other starts at 210.
        put(STORE_CONFIRM_CHILD_CONTINUE, w * 0.5f - half - cont.x, top, cont);
        put(STORE_CONFIRM_CHILD_LEAVE, w * 0.5f + half, top, leave);
    }
    return total;
}

}  // namespace

// Messages that belong to the page return at once; frame messages it merely observes break out and
// go on to FrameDefProc.
void StoreCheckoutProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    Checkout* c = Get(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_CREATE:
            LogMsg(LOG_DEBUG, u"%S FRAME_MSG_CLASS_CREATE", "IUi::Store::Checkout::CCheckout::FrameProc");
            *((const FrameClassCreateMsg*)p1)->baseProc = CtlDefDlgProc;
            return;
        case FRAME_MSG_CREATE:
            if (hdr->param && !c) Create(hdr);
            break;
        case FRAME_MSG_DESTROY:
            delete c;
            // Emptying the slot makes Get return null for any later message, so the deleted object
            // is not reached again.
            if (hdr->param) *hdr->param = 0;
            break;
        case FRAME_MSG_ENABLE:
            LogMsg(LOG_DEBUG, u"%S FRAME_MSG_ENABLE", "IUi::Store::Checkout::CCheckout::FrameProc");
            break;
        case STORE_CHECKOUT_MSG_GET:
            if (c && p2) FillRequest(*c, (StoreCheckoutRequest*)p2);
            return;
        case STORE_MSG_UPDATE_CART:
            LogMsg(LOG_DEBUG, u"%S STORE_MSG_UPDATE_CART", "IUi::Store::Checkout::CCheckout::FrameProc");
            // A changed cart is no longer the one that was bought, so an earlier success is
            // withdrawn.
            if (c) c->ClearSuccess();
            return;
        case STORE_MSG_CHECKOUT_COMPLETE:
            LogMsg(LOG_DEBUG, u"%S STORE_MSG_CHECKOUT_COMPLETE", "IUi::Store::Checkout::CCheckout::FrameProc");
            if (c) FrameEnable(FrameGetChild(hdr->frameId, STORE_CHECKOUT_CHILD_LIST), true);
            return;
        case FRAME_MSG_APP_EVENT:
            if (c && p1) OnNet(*c, *(const FrameAppEventMsg*)p1);
            return;
        case FRAME_MSG_TIMER: {
            const FrameTimerMsg* t = (const FrameTimerMsg*)p1;
            // Timers with another id are left to FrameDefProc.
            if (!c || !t || t->timerId != STORE_CHECKOUT_TIMER) break;
            // Stopped before the parent is told, so one request reports at most one time-out
            // unless a new request sets the timer again.
            FrameKillTimer(hdr->frameId, STORE_CHECKOUT_TIMER);
            FrameNotifyParent(hdr->frameId, STORE_CHECKOUT_NOTIFY_TIME_OUT, nullptr, nullptr);
            return;
        }
        case FRAME_MSG_SIZED:
            if (c && p1) Layout(hdr->frameId, *(const FrameSizedMsg*)p1);
            break;
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}

void StoreConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    const uint32_t f = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: CreateConfirm(f); break;
        case STORE_PAGE_MSG_RESULT:
            // The result is read only during this call; the page keeps no copy.
            if (p1) ShowResult(f, *(const NetShopCheckoutResult*)p1);
            return;
        case FRAME_MSG_NOTIFY: {
            const FrameNotifyMsg* n = (const FrameNotifyMsg*)p1;
            // Notifications other than a click, and clicks from other children, fall through to
            // FrameDefProc.
            if (!n || n->notifyId != CLICK) break;
            if (n->childCode == STORE_CONFIRM_CHILD_CONTINUE || n->childCode == STORE_CONFIRM_CHILD_LEAVE) {
                FrameNotifyParent(f, n->childCode == STORE_CONFIRM_CHILD_CONTINUE ? STORE_CONFIRM_NOTIFY_CONTINUE
                                                                                  : STORE_CONFIRM_NOTIFY_LEAVE,
                                  nullptr, nullptr);
                StorePlayClick();
                return;
            }
            break;
        }
        case FRAME_MSG_SIZED: {
            const FrameSizedMsg* m = (const FrameSizedMsg*)p1;
            if (m) StackConfirm(f, m->clientW, m->clientH, true);
            break;
        }
        case FRAME_MSG_MEASURE: {
            const FrameMeasureMsg* m = (const FrameMeasureMsg*)p1;
            if (!m || !m->result) break;
            *m->result = {m->availW, StackConfirm(f, m->availW, 0.0f, false)};
            return;
        }
        default: break;
    }
    FrameDefProc(hdr, p1, p2);
}
