// The navigation bar of the store's browsing pages (cart, checkout and leave buttons and the
// cart drawer) and the cart list shown in the drawer and on the checkout page. Interactive
// thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// --- The navigation bar (StoreNavBar.cpp) ------------------------------------------------------

// Messages from the store: STORE_NAV_MSG_GET_RECT, STORE_NAV_MSG_EMPTIED and
// STORE_NAV_MSG_READY (Store.h). It notifies the store STORE_NAV_NOTIFY_CHECKOUT and
// STORE_NAV_NOTIFY_LEAVE.
void StoreNavBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_NAV_CHILD_CART = 0,
    STORE_NAV_CHILD_CHECKOUT = 1,
    STORE_NAV_CHILD_LEAVE = 2,
    STORE_NAV_CHILD_LIST = 3,
};
constexpr uint32_t STORE_NAV_NOTIFY_CHECKOUT = 85, STORE_NAV_NOTIFY_LEAVE = 86;
constexpr uint32_t STORE_NAV_TEXT_CART = 32947, STORE_NAV_TEXT_CHECKOUT = 38536, STORE_NAV_TEXT_LEAVE = 38551;
// The drawer's full height and how far above the bar it opens.
constexpr float STORE_NAV_DRAWER_H = 370.0f, STORE_NAV_DRAWER_W = 375.0f;

// --- The cart list (StoreCartList.cpp) -------------------------------------------------------

// The list of the drawer, with its checkout and close buttons, or with style
// STORE_CART_LIST_STYLE_COMPACT the checkout page's, without them. The drawer's list tells
// its parent whether the cart holds anything (STORE_CART_LIST_NOTIFY_FILLED, p1 1 / 0) on
// every line added or removed.
void StoreCartListProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_CART_LIST_STYLE_COMPACT = 0x1000;
enum : uint32_t {
    STORE_CART_LIST_CHILD_VIEW = 0,
    STORE_CART_LIST_CHILD_CHECKOUT = 1,
    STORE_CART_LIST_CHILD_CLOSE = 2,
};
constexpr uint32_t STORE_CART_LIST_NOTIFY_FILLED = 85, STORE_CART_LIST_NOTIFY_CHECKOUT = 86,
                   STORE_CART_LIST_NOTIFY_CLOSE = 87;

// One line: the create parameter is its product.
void StoreCartRowProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_CART_ROW_CHILD_REMOVE = 0,
    STORE_CART_ROW_CHILD_QUANTITY = 1,
    STORE_CART_ROW_CHILD_NAME = 2,
    STORE_CART_ROW_CHILD_PRICE = 3,
    STORE_CART_ROW_CHILD_IMAGE = 4,
};
enum : uint32_t {
    STORE_CART_ROW_MSG_GET_PRODUCT = 85,  // -, uint32_t*
    STORE_CART_ROW_MSG_QUANTITY = 86,     // p1 the quantity
};
