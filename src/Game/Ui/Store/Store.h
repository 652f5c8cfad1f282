// The in-game store's frame: one full-screen frame (the game root's child 4) that opens a shop
// session, takes the catalogue into its cart and runs the page machine that decides which of
// its eighteen page children show. Pages talk to it over the store bus (StoreMsg.h) and by
// notifications; the back end's answers arrive as FRAME_MSG_APP_EVENT codes 55, 56 and 59.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"
// The frame procedure and its create parameter (StoreFrameProc, StoreOpenRecord), which the
// game root opens it with.
#include "Game/Ui/UiScreens.h"

// The page states, in the order of their names in the log.
enum StoreState : uint32_t {
    STORE_STATE_CHECKOUT = 0,
    STORE_STATE_CONFIRMATION = 1,
    STORE_STATE_CREATE_LOGIN = 2,
    STORE_STATE_CREATE_NEW = 3,
    STORE_STATE_GET_CATALOG = 4,
    STORE_STATE_LOGIN_EXISTING = 5,
    STORE_STATE_PHONE_PAYMENT = 6,
    STORE_STATE_PROMO = 7,
    STORE_STATE_DISPLAY = 8,
    STORE_STATE_STORE_CAMPAIGN = 9,
    STORE_STATE_STORE_UPGRADE = 10,
    STORE_STATES = 11,
};
// The category pages: category = state - STORE_STATE_STORE_START.
constexpr uint32_t STORE_STATE_STORE_START = STORE_STATE_STORE_CAMPAIGN,
                   STORE_STATE_STORE_LAST = STORE_STATE_STORE_UPGRADE;
// A return state that marks a page as done; never entered.
constexpr uint32_t STORE_STATE_DONE = STORE_STATES;

// Child codes: the page table's rows, then the children made on demand.
enum StoreChild : uint32_t {
    STORE_CHILD_CANCEL = 0,
    STORE_CHILD_NEXT = 1,
    STORE_CHILD_PREV = 2,
    STORE_CHILD_SHOP_PREV = 3,
    STORE_CHILD_CATEGORIES = 4,
    STORE_CHILD_CHECKOUT = 5,
    STORE_CHILD_CHECKOUT_NEXT = 6,
    STORE_CHILD_CONFIRM = 7,
    STORE_CHILD_CREATE_LOGIN = 8,
    STORE_CHILD_CREATE_NEW = 9,
    STORE_CHILD_NEW_NEXT = 10,
    STORE_CHILD_LOGO = 11,
    STORE_CHILD_PROMO = 12,
    STORE_CHILD_NAV_BAR = 13,
    STORE_CHILD_START_PAGE = 14,
    STORE_CHILD_STORE = 15,
    STORE_CHILD_TOP_BAR = 16,
    STORE_CHILD_WARNING = 17,
    STORE_CHILD_PAGES = 18,
    STORE_CHILD_LEAVE_QUESTION = 19,
    STORE_CHILD_CHECKOUT_WAIT = 20,
    STORE_CHILD_SIGN_UP_WAIT = 21,
    STORE_CHILD_NET_WAIT = 22,
    STORE_CHILD_TIME_OUT = 23,
    STORE_CHILD_ERROR_INIT = 24,
    STORE_CHILD_ERROR_CATALOG = 25,
    STORE_CHILD_ERROR_CHECKOUT = 26,
    STORE_CHILD_ERROR_INIT_REFUSED = 27,
};

// Frame messages the store sends its pages: the cart changed (checkout page), the cart is
// ready or not (p1 1 / 0, navigation bar), the cart was emptied on leaving (navigation bar),
// the confirmation's result record and the product pane's reset after continuing to shop,
// the navigation bar's rectangle (p2 -> MathRect, asked of the bar).
constexpr uint32_t STORE_MSG_UPDATE_CART = 86;
constexpr uint32_t STORE_NAV_MSG_READY = 88;
constexpr uint32_t STORE_NAV_MSG_EMPTIED = 87;
constexpr uint32_t STORE_NAV_MSG_GET_RECT = 86;
constexpr uint32_t STORE_PAGE_MSG_RESULT = 85;
// The store's notification to the game root: it closed.
constexpr uint32_t STORE_NOTIFY_CLOSED = 7;

// What the checkout page fills for a purchase (STORE_CHECKOUT_MSG_GET, p2): one product code
// and quantity per cart line, in cart order.
constexpr uint32_t STORE_CHECKOUT_LINES = 100;
struct StoreCheckoutRequest {
    uint32_t count;
    uint32_t productCodes[STORE_CHECKOUT_LINES];
    uint32_t quantities[STORE_CHECKOUT_LINES];
};
constexpr uint32_t STORE_CHECKOUT_MSG_GET = 85;
