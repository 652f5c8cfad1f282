// The store's page machine: the page table, the state moves and what the cart's readiness
// does to the forward links.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Frame/FrameContent.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Text/Text.h"
#include "Game/Ui/Store/StoreAccount.h"
#include "Game/Ui/Store/StoreFrame.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StorePages.h"
#include "Game/Ui/Store/StoreStart.h"
#include "Game/Ui/Store/UiBtnPreset.h"

namespace IUi::Store {

namespace {

// Decides which pages the store shows in each state. UpdateState carries a state out: it walks the
// page table, creates or fades pages, sets focus and enabling, then applies the layout forms.
// ReplaceState, SetReturn and GoBack change m_state first and then call it. OnCartChanged turns
// the cart's contents into a return state, and that return state is what enables the gated forward
// buttons.
constexpr float FADE_SECONDS = 0.25f;

// A page is created when a state first needs it and then kept; leaving the state only fades and
// disables it.
struct PageRow {
    const char16_t* name;
    FrameProc proc;
    uint32_t states;  // bit s: shown in state s
    int32_t layer;
    bool focus;
    bool gated;  // enabled only while a return state is set
    bool panel;  // gets the store panel decoration
};

// The row's index is the page's child code, so the order of rows must match the STORE_CHILD codes.
// A mask of 0x18 has bits 3 and 4 set and shows the page in STORE_STATE_CREATE_NEW and
// STORE_STATE_GET_CATALOG.
const PageRow PAGE_TABLE[STORE_CHILD_PAGES] = {
    {u"BtnCancel", UiBtnCancelProc, 0x30, 1, false, false, false},
    {u"BtnNext", UiBtnNextProc, 0x18, 1, false, true, false},
    {u"BtnPrev", UiBtnBackProc, 0x4D, 1, false, false, false},
    {u"BtnShopPrev", UiBtnBackProc, 0x600, 1, false, false, false},
    {u"Categories", StoreCategoryTabsProc, 0x680, 2, false, false, false},
    {u"Checkout", StoreCheckoutProc, 0x1, 0, true, false, true},
    {u"CheckoutNext", UiBtnPurchaseProc, 0x1, 0, false, false, false},
    {u"Confirm", StoreConfirmProc, 0x2, 0, true, false, true},
    {u"CreateLogin", StoreLoginFormProc, 0x4, 0, true, false, true},
    {u"CreateNew", StoreSignUpFormProc, 0x8, 0, true, false, true},
    {u"NewNext", UiBtnNextProc, 0x4, 0, false, true, false},
    {u"Logo", StoreLogoProc, 0xFFFFFEFF, 5, false, false, false},
    {u"Promo", StorePromoProc, 0x80, 2, true, false, false},
    {u"NavBar", StoreNavBarProc, 0x780, 4, false, false, false},
    {u"StartPage", StoreStartPageProc, 0x100, 1, true, false, false},
    {u"Store", StoreProductPaneProc, 0x600, 0, false, false, false},
    {u"TopBar", StoreTopBarProc, 0x780, -1, false, false, false},
    {u"Warning", StoreWarningProc, 0x641, 0, false, false, false},
};

// By state; null: the state adds nothing to the base form.
const char16_t* const STATE_FORMS[STORE_STATES] = {
    u"Store-Checkout",
    nullptr,
    u"Store-CreateNew",
    u"Store-CreateNew",
    u"Store-Link",
    u"Store-Link",
    u"Store-PhonePay",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// Indexed by state like STATE_FORMS; a new state needs an entry at the same place in both.
const char* const STATE_NAMES[STORE_STATES] = {
    "STORE_STATE_CHECKOUT",    "STORE_STATE_CONFIRMATION",   "STORE_STATE_CREATE_LOGIN",  "STORE_STATE_CREATE_NEW",
    "STORE_STATE_GET_CATALOG", "STORE_STATE_LOGIN_EXISTING", "STORE_STATE_PHONE_PAYMENT", "STORE_STATE_PROMO",
    "STORE_STATE_DISPLAY",     "STORE_STATE_STORE_CAMPAIGN", "STORE_STATE_STORE_UPGRADE",
};

// Climbs from the focused frame to the root, so it is true for the frame itself and for anything
// nested in it.
bool FocusInside(uint32_t frame) {
    for (uint32_t f = FrameGetKeyFocus(); f; f = FrameGetParent(f))
        if (f == frame) return true;
    return false;
}

// Relies on the category states being consecutive in the enum.
bool IsCategory(uint32_t state) { return state >= STORE_STATE_STORE_START && state <= STORE_STATE_STORE_LAST; }

}  // namespace

const char* StoreStateName(uint32_t state) { return state < STORE_STATES ? STATE_NAMES[state] : "STORE_STATE_NONE"; }

void CStore::ReplaceState(uint32_t state) {
    LogMsg(LOG_DEBUG, u"%S from old state %S to new state %S", "IUi::Store::CStore::ReplaceState",
           StoreStateName(m_state.GetState()), StoreStateName(state));
    // When SetState returns false the pages are left as they are.
    if (m_state.SetState(state)) UpdateState();
}

void CStore::UpdateState() {
    const uint32_t state = m_state.GetState();
    // The state is used below as a shift count and as an index into STATE_FORMS, so it must be a
    // real one.
    ASSERT_TEXT(m_state.ValidateState(state), "m_state.ValidateState(state)");
    LogMsg(LOG_DEBUG, u"CStore::UpdateState: %S", StoreStateName(state));
    ApplyBackdrop();
    const bool hasReturn = m_state.GetNextState() != UI_INTERFACE_STATE_NONE;
    for (uint32_t code = 0; code < STORE_CHILD_PAGES; ++code) {
        const PageRow& row = PAGE_TABLE[code];
        uint32_t child = Child(code);
        // The shift binds tighter than the mask: 0x680 in state 7 gives 0xD, whose low bit is set,
        // so the page is shown.
        if (!(row.states >> state & 1)) {
            if (child) {
                FrameFadeOpacity(child, 1.0f, 0.0f, FADE_SECONDS, 0);
                FrameEnable(child, false);
            }
            continue;
        }
        if (child) {
            FrameFadeOpacity(child, 0.0f, 1.0f, FADE_SECONDS, 0);
        } else {
            child = FrameCreate(m_frameId, 0, code, row.proc, nullptr, row.name);
            // Layer and panel decoration are set once, at creation; a page that returns still has
            // them, and pushing the class again would stack a second one.
            FrameSetDepthLayer(child, row.layer);
            FrameFadeOpacity(child, 0.0f, 1.0f, FADE_SECONDS, FRAME_FADE_FROM_SOURCE);
            if (row.panel) FramePushClass(child, StorePanelClassProc, 0);
        }
        // UpdateState also runs when only the return state changes, so focus already inside the
        // page is left alone and the player keeps the field being typed in.
        if (row.focus && !FocusInside(child)) FrameSetKeyFocus(child);
        FrameEnable(child, !row.gated || hasReturn);
    }
    FrameApplyForm(m_frameId, u"Store-Base");
    // The state's form goes on after the base form, as an addition to it.
    if (STATE_FORMS[state]) FrameApplyForm(m_frameId, STATE_FORMS[state]);
    FrameInvalidate(m_frameId);
}

bool CStore::CartReady() const {
    // An empty cart is not ready, nor is one where even a single line has quantity 0.
    if (m_cart.m_lines.empty()) return false;
    for (const CartEntry& line : m_cart.m_lines)
        if (!line.quantity) return false;
    return true;
}

void CStore::SetReturn(uint32_t state) {
    // Cart changes arrive often with the same outcome, and this saves running through all pages
    // and fades again.
    if (m_state.GetNextState() == state) return;
    m_state.SetNextState(state);
    UpdateState();
}

void CStore::OnCartChanged() {
    LogMsg(LOG_DEBUG, u"%S", "IUi::Store::CStore::OnCartChanged");
    const uint32_t state = m_state.GetState();
    if (CartReady()) {
        if (state == STORE_STATE_CHECKOUT) {
            if (const uint32_t page = Child(STORE_CHILD_CHECKOUT))
                FrameSendMsg(page, STORE_MSG_UPDATE_CART, nullptr, nullptr);
        } else if (state == STORE_STATE_DISPLAY || IsCategory(state)) {
            if (const uint32_t bar = Child(STORE_CHILD_NAV_BAR))
                FrameSendMsg(bar, STORE_NAV_MSG_READY, StoreMsgParam(1), nullptr);
            // Allows the step to checkout; storing it also refreshes the gated buttons through
            // UpdateState.
            SetReturn(STORE_STATE_CHECKOUT);
        }
        return;
    }
    if (state == STORE_STATE_CHECKOUT) {
        // Only an empty cart leaves checkout. Lines with quantity 0 keep the player there with the
        // page updated.
        if (m_cart.m_lines.empty()) GoBack();
        if (const uint32_t page = Child(STORE_CHILD_CHECKOUT))
            FrameSendMsg(page, STORE_MSG_UPDATE_CART, nullptr, nullptr);
    }
    // Read again because GoBack may have changed the state. It may also have called this method
    // for a category, but that inner call cannot come back to GoBack, which is reached only from
    // checkout.
    const uint32_t now = m_state.GetState();
    // Other states, such as the account forms, keep their own return state whatever the cart
    // holds.
    if (now != STORE_STATE_CHECKOUT && now != STORE_STATE_DISPLAY && !IsCategory(now)) return;
    SetReturn(UI_INTERFACE_STATE_NONE);
    if (const uint32_t bar = Child(STORE_CHILD_NAV_BAR))
        FrameSendMsg(bar, STORE_NAV_MSG_READY, StoreMsgParam(0), nullptr);
}

void CStore::GoBack() {
    m_state.GoToParent();
    UpdateState();
    // Back on a category, the cart is judged again so the navigation bar and the return state
    // match what it holds now.
    if (IsCategory(m_state.GetState())) OnCartChanged();
}

void CStore::Close() {
    // Disabled first, so the store takes no input during the fade that ends in its destruction.
    // The parent is told without waiting for that fade.
    FrameEnable(m_frameId, false);
    FrameFadeOpacity(m_frameId, 1.0f, 0.0f, FADE_SECONDS, FRAME_FADE_DESTROY);
    FrameNotifyParent(m_frameId, STORE_NOTIFY_CLOSED, nullptr, nullptr);
}

}  // namespace IUi::Store
