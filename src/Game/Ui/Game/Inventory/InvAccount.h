// The account storage window (the game view's floating dialog "InvAccount"): the storage
// pages every character of the account shares (bag slots 7-20), the material storage (bag
// slot 5) and the storage gold with its deposit and withdraw buttons. Items and gold move only
// when the item client says so; the window only asks. Interactive thread only.
//
// The clients name some of what the window uses otherwise; the pairs:
//   the new purse and storage totals (item message 124)   ItemCliMoveGold
//   the positions of a storage bag slot                    ItemCliInventoryGetBagSlotCount
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Create parameter: -> InvAccountParams (required).
void InvAccountProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// Pushed on the page control: its tabs are InvAccountTabProc; class flags = the extra page flag.
void InvAccountPagesProc(const FrameMsgHdr* hdr, void* p1, void* p2);
// A storage tab: its page's icon and tooltip, item drops into its page, a half-second hover
// with a dragged item opens it.
void InvAccountTabProc(const FrameMsgHdr* hdr, void* p1, void* p2);

struct InvAccountParams {
    uint32_t unused;
    uint32_t mode;       // 0: no material storage page (and the plain look with one page)
    uint32_t extraPage;  // non-zero: one more usable page
};

// The pages the account may use: four, the additional storage pages it bought (at most
// nine) and the extra page.
uint32_t InvAccountGetUsablePages(uint32_t extraPage);
// The tab table entry (tooltip and icon) of page index 0-14.
uint32_t InvAccountTabEntry(uint32_t page, uint32_t usable, uint32_t extraPage);
uint32_t InvAccountTabTooltip(uint32_t entry);
uint32_t InvAccountTabIcon(uint32_t entry);

constexpr uint32_t INV_ACCOUNT_PAGES = 14;          // storage pages, bag slots 7-20
constexpr uint32_t INV_ACCOUNT_PAGE_MATERIALS = 14;  // the material storage's page code
constexpr uint32_t INV_ACCOUNT_FIRST_BAG = 7;
constexpr uint32_t INV_ACCOUNT_BAG_MATERIALS = 5;
constexpr uint32_t INV_ACCOUNT_PREF_PAGE = 20;  // value preference: the selected page
constexpr uint32_t INV_ACCOUNT_FEATURE_PAGES = 100;

enum : uint32_t {
    INV_ACCOUNT_CHILD_PAGES = 0,
    INV_ACCOUNT_CHILD_GOLD = 1,
    INV_ACCOUNT_CHILD_DEPOSIT = 2,
    INV_ACCOUNT_CHILD_WITHDRAW = 3,
    INV_ACCOUNT_CHILD_DEPOSIT_DIALOG = 4,
    INV_ACCOUNT_CHILD_WITHDRAW_DIALOG = 5,
};

// Between a tab and its page control.
enum : uint32_t {
    INV_ACCOUNT_TAB_NOTIFY_STORE = 10,      // p1 -> InvSlotStore: into the tab's page
    INV_ACCOUNT_TAB_NOTIFY_PAGE = 20,       // p2 -> u32: the tab's page index
    INV_ACCOUNT_TAB_NOTIFY_EXTRA_PAGE = 40, // p2 -> u32: the extra page flag
};
constexpr uint32_t INV_ACCOUNT_TAB_TIMER_OPEN = 0;
