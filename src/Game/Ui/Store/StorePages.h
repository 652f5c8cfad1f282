// The store frame's page children, by the procedures its page table names: the frame's own
// small children (logo, top bar, warning), the category tabs, the product pane, the
// promotion, start, checkout and confirmation pages. The navigation bar is in StoreNav.h, the
// account forms in StoreAccount.h; the panel decoration the pages get is StorePanelClassProc
// (StoreStart.h).
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// The logo: a static text over the logo art; a plain click (no button flags) notifies the
// parent 7 and plays the store click.
void StoreLogoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreTopBarProc(const FrameMsgHdr* hdr, void* p1, void* p2);
void StoreWarningProc(const FrameMsgHdr* hdr, void* p1, void* p2);  // static text 40542
constexpr uint32_t STORE_TEXT_LOGO = 33141, STORE_TEXT_WARNING = 40542;
constexpr uint32_t STORE_LOGO_NOTIFY_CLICK = 7;

void StoreCategoryTabsProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// The checkout page: the cart list (child 0, compact), the totals (3) and a note (4); its
// error box is child 6. STORE_CHECKOUT_MSG_GET (Store.h) fills the purchase's request and
// starts the wait; an answer of success (or a cart change after one) notifies
// STORE_CHECKOUT_NOTIFY_RESULT, no answer in time STORE_CHECKOUT_NOTIFY_TIME_OUT.
void StoreCheckoutProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_CHECKOUT_CHILD_LIST = 0,
    STORE_CHECKOUT_CHILD_TOTALS = 3,
    STORE_CHECKOUT_CHILD_TEXT = 4,
    STORE_CHECKOUT_CHILD_ERROR = 6,
};
constexpr uint32_t STORE_CHECKOUT_NOTIFY_RESULT = 7, STORE_CHECKOUT_NOTIFY_TIME_OUT = 8;
constexpr uint32_t STORE_CHECKOUT_TIMER = 1, STORE_CHECKOUT_TEXT = 37711;
constexpr float STORE_CHECKOUT_SECONDS = 600.0f;
// The error number of a result the page cannot read or show.
constexpr uint32_t STORE_CHECKOUT_UNREADABLE = 9999;
// The confirmation: the order's text (child 2) and totals (3), continue (0) and leave (1).
// STORE_PAGE_MSG_RESULT (Store.h) hands it the checkout result.
void StoreConfirmProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_CONFIRM_CHILD_CONTINUE = 0,
    STORE_CONFIRM_CHILD_LEAVE = 1,
    STORE_CONFIRM_CHILD_TEXT = 2,
    STORE_CONFIRM_CHILD_TOTALS = 3,
};
constexpr uint32_t STORE_CONFIRM_NOTIFY_LEAVE = 7, STORE_CONFIRM_NOTIFY_CONTINUE = 8;
constexpr uint32_t STORE_CONFIRM_TEXT_CONTINUE = 38394, STORE_CONFIRM_TEXT_LEAVE = 38393, STORE_CONFIRM_TEXT_ORDER = 34894;
// The promotion page: a picture (child 0), four marks (1 to 4) and twelve texts (5 to 16)
// chosen by the cart's currency; a click on text 5 notifies STORE_PROMO_NOTIFY_CLICK.
void StorePromoProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t STORE_PROMO_TEXTS = 12, STORE_PROMO_CHILD_PICTURE = 0, STORE_PROMO_CHILD_TEXT = 5;
constexpr uint32_t STORE_PROMO_NOTIFY_CLICK = 7;
// The start page: heading (child 4), note panel (1), banner (0), the featured strip's view
// (2), and a child 3 it only moves when something makes one.
void StoreStartPageProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t {
    STORE_START_CHILD_BANNER = 0,
    STORE_START_CHILD_NOTE = 1,
    STORE_START_CHILD_STRIP = 2,
    STORE_START_CHILD_EXTRA = 3,
    STORE_START_CHILD_HEADING = 4,
};
constexpr uint32_t STORE_START_TEXT_HEADING = 73491, STORE_START_TEXT_NOTE = 73493;
// The banner the promotion flags show, and the entry a click on it opens (STORE_ENTRY_NONE:
// none).
uint32_t StoreStartBannerIndex(uint32_t promotionFlags);
uint32_t StoreStartBannerEntry(uint32_t promotionFlags);
// The product pane: the category list (child 0), two details panes (1, 2) taking turns and
// the flying picture (3). STORE_PAGE_MSG_RESULT (Store.h) resets it after a purchase; it asks
// the store for the navigation bar's rectangle in root space (p2 -> MathRect).
void StoreProductPaneProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t { STORE_PRODUCT_PANE_CHILD_LIST = 0, STORE_PRODUCT_PANE_CHILD_FLYING = 3 };
constexpr uint32_t STORE_PANE_NOTIFY_NAV_RECT = 7;
