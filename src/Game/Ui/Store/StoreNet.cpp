// The store frame's traffic: the back end's answers (init, catalogue, checkout), the boxes
// they open, and what the pages and boxes tell the frame.
#include <algorithm>
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Dialog/DlgMsg.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClient.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Controls/UiCtlDlg.h"
#include "Game/Ui/Controls/UiCtlMsgBox.h"
#include "Game/Ui/Store/StoreAccount.h"
#include "Game/Ui/Store/StoreFile.h"
#include "Game/Ui/Store/StoreFrame.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/UiError.h"
#include "Game/Ui/UiScreens.h"

namespace IUi::Store {

namespace {

// Drives the store's conversation with the back end and turns the answers of child frames into
// state changes. A successful init requests the catalogue, which fills the cart's product data and
// enables the frame; a purchase disables the frame until its answer, a time-out or a dismissed
// error box enables it again. Each failure opens a box under its own child code, and the player's
// choice comes back through OnFrameNotify, which retries, closes or resumes. The state machine and
// the cart are shared by all these steps, so the order of state change, page message and broadcast
// matters.
constexpr float FADE_SECONDS = 0.25f;
constexpr uint32_t SHOP_INIT_REFUSED = 11, NET_ERR_TRANSACTION_IN_PROGRESS = 34;
constexpr uint32_t WAIT_TEXT = 41250, WAIT_CHECKOUT_STYLE = 0x30;
constexpr uint32_t LEAVE_STYLE = 0x254030, LEAVE_TEXT = 38537, LEAVE_YES = 25, LEAVE_NO = 26;
constexpr uint32_t TIME_OUT_STYLE = 0x88030, TIME_OUT_TEXT = 41252, TIME_OUT_BUTTON = 23;
// A result the store cannot read or hold fails its request with this number, which the
// error texts show as an unknown failure.
constexpr uint32_t RESULT_UNREADABLE = 9999;
// Where a checkout result keeps its sale currency (word 2).
constexpr size_t CHECKOUT_CURRENCY_OFFSET = 8;

// Notifications of the children.
constexpr uint32_t CLICK = 7, SECOND = 8, BOX_OK = 11, BOX_YES = 12;
constexpr uint32_t NAV_CHECKOUT = STORE_NAV_NOTIFY_CHECKOUT, NAV_LEAVE = STORE_NAV_NOTIFY_LEAVE;

// The record is zeroed first, so fields other than the code and detail are never left undefined.
UiErrorRecord ErrorRecord(uint32_t code, uint32_t detail) {
    UiErrorRecord record = {};
    record.code = code;
    record.detail = detail;
    return record;
}

// The child code given here is the one OnFrameNotify later receives from the box, so it decides
// what dismissing or retrying does.
void ShowError(uint32_t store, uint32_t child, uint32_t kind, uint32_t code, uint32_t detail) {
    const UiErrorRecord record = ErrorRecord(code, detail);
    UiErrorShow(store, child, kind, &record);
}

uint32_t WaitText(uint32_t store, uint32_t style, uint32_t child) {
    const uint32_t text = FrameCreate(store, style, child, CtlTextProc, (void*)TextCode(WAIT_TEXT), nullptr);
    FramePushClass(text, UiCtlDlgProc, 0);
    return text;
}

// A result's first word, or false for a payload too short to hold it.
bool ReadWord(const FrameAppEventMsg& event, size_t offset, uint32_t* word) {
    // The whole word must fit: offset 0 needs 4 bytes, offset 8 would need 12. On false the output
    // is left untouched, so the caller has to supply its own error.
    if (!event.payload || event.bytes < offset + sizeof(uint32_t)) return false;
    memcpy(word, (const uint8_t*)event.payload + offset, sizeof(uint32_t));
    return true;
}

}  // namespace

// The old wait child is removed before a new one takes the same child code. The new one is in
// place before the request goes out, and its cancel closes the store through OnFrameNotify.
void CStore::RetryInit() {
    FrameDestroy(Child(STORE_CHILD_NET_WAIT));
    FrameCreate(m_frameId, 0, STORE_CHILD_NET_WAIT, DlgNetCancelProc, nullptr, nullptr);
    NetGameClientShopInit();
}

// Disables the frame, collects the order from the checkout page, shows the wait text and sends the
// request. OnCheckout ends the wait; the retry of the checkout error box comes back here and reads
// the page again.
void CStore::Purchase() {
    FrameEnable(m_frameId, false);
    // Zeroed because nothing fills it when there is no checkout page; the count is then 0.
    StoreCheckoutRequest request = {};
    if (const uint32_t page = Child(STORE_CHILD_CHECKOUT))
        FrameSendMsg(page, STORE_CHECKOUT_MSG_GET, nullptr, &request);
    // The count comes from the page, so it is capped at STORE_CHECKOUT_LINES before it goes out
    // with the two arrays.
    request.count = std::min(request.count, STORE_CHECKOUT_LINES);
    WaitText(m_frameId, WAIT_CHECKOUT_STYLE, STORE_CHILD_CHECKOUT_WAIT);
    NetGameClientShopCheckout(request.count, request.productCodes, request.quantities, 0);
}

void CStore::SubmitSignUp() {
    // No store account service exists to take the record: the forms fill it, it is wiped at
    // once, and the submit fails with the init box (whose retry submits again) rather than
    // waiting for an answer that never comes.
    StoreSignUpRecord record = {};
    // Both forms write into the same record, the new-account form first and the login form second.
    if (const uint32_t form = Child(STORE_CHILD_CREATE_NEW)) FrameSendMsg(form, STORE_PAGE_MSG_RESULT, nullptr, &record);
    if (const uint32_t form = Child(STORE_CHILD_CREATE_LOGIN))
        FrameSendMsg(form, STORE_PAGE_MSG_RESULT, nullptr, &record);
    StoreWipe(&record, sizeof(record));
    LogMsg(LOG_ERROR, u"CStore: a store account was asked for; no service takes one");
    ShowError(m_frameId, STORE_CHILD_ERROR_INIT, 55, RESULT_UNREADABLE, 0);
}

void CStore::OnFrameNet(const FrameAppEventMsg& event) {
    switch (event.code) {
        case NET_RESULT_SHOP_INIT: {
            FrameDestroy(Child(STORE_CHILD_NET_WAIT));
            FrameDestroy(Child(STORE_CHILD_SIGN_UP_WAIT));
            uint32_t error = 0;
            // A payload of 2 bytes fails the read and becomes 9999, which opens the retry box. A
            // readable 11 gets the refusal box, whose only handled answer enables the frame again,
            // without a retry.
            if (!ReadWord(event, 0, &error)) error = RESULT_UNREADABLE;
            if (!error) NetGameClientShopGetCatalog();
            else if (error == SHOP_INIT_REFUSED) ShowError(m_frameId, STORE_CHILD_ERROR_INIT_REFUSED, 55, error, 0);
            else ShowError(m_frameId, STORE_CHILD_ERROR_INIT, 55, error, 0);
            return;
        }
        case NET_RESULT_SHOP_CATALOG: OnCatalog(event); return;
        case NET_RESULT_SHOP_CHECKOUT: OnCheckout(event); return;
        default: return;
    }
}

void CStore::OnCatalog(const FrameAppEventMsg& event) {
    LogMsg(LOG_DEBUG, u"%S", "IUi::Store::CStore::OnFrameNetCatalog");
    NetShopCatalog catalog;
    // Starting as a failure means that a missing or wrongly sized payload needs no branch of its
    // own to reach the error box. The catalogue is uninitialised until the copy, and nothing reads
    // it unless the size matched exactly.
    uint32_t error = RESULT_UNREADABLE;
    if (event.payload && event.bytes == sizeof(catalog)) {
        memcpy(&catalog, event.payload, sizeof(catalog));
        error = catalog.error;
        // A catalogue the store cannot hold is that request's failure (CartTakeCatalog logs why).
        if (!error && !CartTakeCatalog(&m_cart, catalog)) error = RESULT_UNREADABLE;
    } else {
        LogMsg(LOG_ERROR, u"CStore: a catalogue of %u bytes; refused", event.bytes);
    }
    if (error) {
        // Returning here leaves the state and the frame's enabling as they were. The box either
        // closes the store or asks for the catalogue again.
        ShowError(m_frameId, STORE_CHILD_ERROR_CATALOG, 56, error, 0);
        return;
    }
    ReplaceState(STORE_STATE_CHECKOUT);
    m_state.SetParentStateOf(STORE_STATE_CHECKOUT, STORE_STATE_DISPLAY);
    // The request for the promotion is used up by the broadcast, so a later catalogue does not
    // show it again.
    if (m_showPromotion == 1) {
        FrameBroadcastMsg(STORE_MSG_SHOW_PROMOTION, nullptr, nullptr);
        m_showPromotion = 0;
    }
    FrameEnable(m_frameId, true);
    OnCartChanged();
}

// Takes a checkout answer in three ways: still running, failed or done. Only the last one changes
// the state and the cart, and the last two end the wait and broadcast the outcome.
void CStore::OnCheckout(const FrameAppEventMsg& event) {
    NetShopCheckoutResult result = {};
    uint32_t error = RESULT_UNREADABLE, currency = 0;
    if (event.payload && event.bytes == sizeof(result)) {
        memcpy(&result, event.payload, sizeof(result));
        // The currency is copied as a raw word so that it can be checked against
        // NET_SHOP_CURRENCIES before the confirmation page or the cart receives the result.
        memcpy(&currency, (const uint8_t*)&result + CHECKOUT_CURRENCY_OFFSET, sizeof(currency));
        error = result.error;
        // The range is checked only for a result that reports success; a reported error keeps its
        // own number.
        if (!error && currency >= NET_SHOP_CURRENCIES) {
            LogMsg(LOG_ERROR, u"CStore: a checkout result in currency %u; taken as failed", currency);
            error = RESULT_UNREADABLE;
        }
    } else {
        LogMsg(LOG_ERROR, u"CStore: a checkout result of %u bytes; taken as failed", event.bytes);
    }
    // A transaction still running is no answer: the checkout page keeps waiting for the real
    // one, up to its time-out.
    if (error == NET_ERR_TRANSACTION_IN_PROGRESS) return;
    FrameDestroy(Child(STORE_CHILD_CHECKOUT_WAIT));
    if (error) {
        // The status goes along as the detail. For a payload of the wrong size it is 0, because
        // the result was zeroed and never filled. The frame is not enabled here: that is left to
        // the box's answer.
        ShowError(m_frameId, STORE_CHILD_ERROR_CHECKOUT, 59, error, result.status);
        FrameBroadcastMsg(STORE_MSG_CHECKOUT_COMPLETE, StoreMsgParam(0), nullptr);
        return;
    }
    ReplaceState(STORE_STATE_CONFIRMATION);
    // The confirmation's next state has to be done; the children are updated again only if it was
    // not so already.
    if (m_state.GetNextState() != STORE_STATE_DONE) {
        m_state.SetNextState(STORE_STATE_DONE);
        UpdateState();
    }
    // The page is looked up after the state change, and it gets the result before the cart applies
    // it. The success broadcast comes last, when the cart has been updated and the frame is
    // enabled.
    if (const uint32_t page = Child(STORE_CHILD_CONFIRM)) FrameSendMsg(page, STORE_PAGE_MSG_RESULT, &result, nullptr);
    CartApplyCheckoutResult(&m_cart, result);
    FrameEnable(m_frameId, true);
    FrameBroadcastMsg(STORE_MSG_CHECKOUT_COMPLETE, StoreMsgParam(1), nullptr);
}

void CStore::OnFramePrepare() {
    // Static, so it is shared by every store frame and outlives each one. It limits the log to one
    // line per state change.
    static uint32_t s_logged = UI_INTERFACE_STATE_NONE;
    const uint32_t state = m_state.GetState();
    if (state != s_logged) {
        LogMsg(LOG_DEBUG, u"CStore::OnFramePrepare currentState = %S", StoreStateName(state));
        s_logged = state;
    }
    if (state == STORE_STATE_DISPLAY) {
        // The display state belongs to no single category, so the first two are fetched ahead.
        for (uint32_t category = 0; category < 2; ++category) StoreFilePrefetch(ConstStoreGetCategory(category));
    } else if (state >= STORE_STATE_STORE_START && state <= STORE_STATE_STORE_LAST) {
        // The category states are consecutive, so the offset from the first is the category:
        // STORE_STATE_STORE_START + 2 fetches category 2.
        StoreFilePrefetch(ConstStoreGetCategory(state - STORE_STATE_STORE_START));
    }
}

// Sorts notifications by child first, because the same number means different things: 8 is a
// time-out from the checkout page, continue from the confirmation and retry from an error box.
// Numbers that a child's case does not name are ignored.
void CStore::OnFrameNotify(const FrameNotifyMsg& n) {
    const uint32_t state = m_state.GetState();
    const uint32_t id = n.notifyId;
    switch (n.childCode) {
        case STORE_CHILD_CANCEL:
        case STORE_CHILD_PREV:
            if (id != CLICK) return;
            StorePlayClick();
            GoBack();
            return;
        case STORE_CHILD_NEXT:
            if (id != CLICK) return;
            StorePlayClick();
            m_state.GoToNextState();
            UpdateState();
            return;
        case STORE_CHILD_SHOP_PREV:
            if (id != CLICK) return;
            StorePlayClick();
            ReplaceState(STORE_STATE_DISPLAY);
            return;
        case STORE_CHILD_CHECKOUT:
            // The page's notices count only while checkout is the current state, so a late one
            // cannot alter the return value or open the time-out box over another page.
            if (state != STORE_STATE_CHECKOUT) return;
            if (id == CLICK) {
                // A non-null p1 marks the page as complete and a null one as not; the two account
                // forms below use the same convention.
                SetReturn(n.p1 ? STORE_STATE_DONE : UI_INTERFACE_STATE_NONE);
            } else if (id == SECOND) {
                // The wait is over; the box must be answerable.
                FrameDestroy(Child(STORE_CHILD_CHECKOUT_WAIT));
                FrameEnable(m_frameId, true);
                FrameFadeOpacity(Child(STORE_CHILD_CHECKOUT), 1.0f, 0.0f, FADE_SECONDS, 0);
                const uint32_t box = FrameCreate(m_frameId, TIME_OUT_STYLE, STORE_CHILD_TIME_OUT, UiCtlMsgBoxProc,
                                                 (void*)TextCode(TIME_OUT_TEXT), nullptr);
                FrameSendMsg(box, DLG_MSG_SET_OK_TEXT, (void*)TextCode(TIME_OUT_BUTTON), nullptr);
            }
            return;
        case STORE_CHILD_CHECKOUT_NEXT:
            if (id != CLICK) return;
            StorePlayClick();
            Purchase();
            return;
        case STORE_CHILD_CONFIRM:
            if (id == CLICK) {
                Close();
            } else if (id == SECOND) {
                // Continuing starts a fresh round: the cart is emptied and the state set back to
                // display before the update. The product pane is looked up only after that update
                // and then told to reset.
                CartEmpty(&m_cart);
                m_state.SetCurrent(STORE_STATE_DISPLAY);
                m_state.SetNextState(UI_INTERFACE_STATE_NONE);
                UpdateState();
                if (const uint32_t pane = Child(STORE_CHILD_STORE))
                    FrameSendMsg(pane, STORE_PAGE_MSG_RESULT, nullptr, nullptr);
            }
            return;
        case STORE_CHILD_CREATE_LOGIN:
            if (id == CLICK && state == STORE_STATE_CREATE_LOGIN)
                SetReturn(n.p1 ? STORE_STATE_DONE : UI_INTERFACE_STATE_NONE);
            return;
        case STORE_CHILD_CREATE_NEW:
            // A completed new-account form leads on to the login form, while the login form leads
            // to done.
            if (id == CLICK && state == STORE_STATE_CREATE_NEW)
                SetReturn(n.p1 ? (uint32_t)STORE_STATE_CREATE_LOGIN : UI_INTERFACE_STATE_NONE);
            return;
        case STORE_CHILD_NEW_NEXT:
            if (id != CLICK) return;
            StorePlayClick();
            SubmitSignUp();
            return;
        case STORE_CHILD_LOGO:
        case STORE_CHILD_PROMO:
            if (id != CLICK) return;
            // No click sound is played here, since the logo plays its own after notifying. On the
            // promotion page the click goes back, in a category it returns to the display, and in
            // other states it does nothing.
            if (state == STORE_STATE_PROMO) GoBack();
            else if (state >= STORE_STATE_STORE_START && state <= STORE_STATE_STORE_LAST)
                ReplaceState(STORE_STATE_DISPLAY);
            return;
        case STORE_CHILD_STORE:
            // The pane's flying picture aims at the navigation bar.
            if (id == STORE_PANE_NOTIFY_NAV_RECT && n.p2)
                if (const uint32_t bar = Child(STORE_CHILD_NAV_BAR)) FrameSendMsg(bar, STORE_NAV_MSG_GET_RECT, nullptr, n.p2);
            return;
        case STORE_CHILD_NAV_BAR:
            if (id == NAV_CHECKOUT) {
                // The return value is set first because the next call moves on from it. The
                // checkout page is looked up after the update and then told to refresh its cart.
                SetReturn(STORE_STATE_CHECKOUT);
                m_state.GoToNextState();
                UpdateState();
                if (const uint32_t page = Child(STORE_CHILD_CHECKOUT))
                    FrameSendMsg(page, STORE_MSG_UPDATE_CART, nullptr, nullptr);
            } else if (id == NAV_LEAVE) {
                // An empty cart has nothing to lose, so the store closes without asking.
                if (m_cart.m_lines.empty()) {
                    Close();
                    return;
                }
                // A question still open from an earlier click is removed first, so that repeated
                // clicks do not stack boxes under one child code.
                FrameDestroy(Child(STORE_CHILD_LEAVE_QUESTION));
                const uint32_t box = FrameCreate(m_frameId, LEAVE_STYLE, STORE_CHILD_LEAVE_QUESTION, UiCtlMsgBoxProc,
                                                 (void*)TextCode(LEAVE_TEXT), nullptr);
                FrameSendMsg(box, DLG_MSG_SET_YES_TEXT, (void*)TextCode(LEAVE_YES), nullptr);
                FrameSendMsg(box, DLG_MSG_SET_NO_TEXT, (void*)TextCode(LEAVE_NO), nullptr);
            }
            return;
        case STORE_CHILD_LEAVE_QUESTION:
            if (id != BOX_YES) return;
            // The cart has to be emptied before the bar is told. The bar answers by clicking its
            // leave button, and that notification closes the store only if the cart has no lines;
            // otherwise the question would open again.
            CartEmpty(&m_cart);
            if (const uint32_t bar = Child(STORE_CHILD_NAV_BAR))
                FrameSendMsg(bar, STORE_NAV_MSG_EMPTIED, nullptr, nullptr);
            return;
        case STORE_CHILD_NET_WAIT:
            if (id == SECOND) Close();
            return;
        case STORE_CHILD_TIME_OUT:
            if (id == BOX_OK) Close();
            return;
        case STORE_CHILD_ERROR_INIT:
            if (id == CLICK) {
                // Without a catalogue or a login there is nothing to return to, so dismissing the
                // box closes the store. In other states the player gets the current form back.
                if (state == STORE_STATE_GET_CATALOG || state == STORE_STATE_LOGIN_EXISTING) Close();
                else FrameEnable(m_frameId, true);
            } else if (id == SECOND) {
                // The same box serves two requests, so the state tells which one to repeat: the
                // sign-up from the login form, or the init while waiting for the catalogue.
                if (state == STORE_STATE_CREATE_LOGIN) SubmitSignUp();
                else if (state == STORE_STATE_GET_CATALOG) RetryInit();
            }
            return;
        case STORE_CHILD_ERROR_CATALOG:
            if (id == CLICK) Close();
            else if (id == SECOND) NetGameClientShopGetCatalog();
            return;
        case STORE_CHILD_ERROR_CHECKOUT:
            // Dismissing hands the frame back with the cart as it was, since a failed checkout
            // does not touch it. Retrying goes through Purchase, which disables the frame again.
            if (id == CLICK) FrameEnable(m_frameId, true);
            else if (id == SECOND) Purchase();
            return;
        case STORE_CHILD_ERROR_INIT_REFUSED:
            if (id == CLICK) FrameEnable(m_frameId, true);
            return;
        default: return;
    }
}

}  // namespace IUi::Store
