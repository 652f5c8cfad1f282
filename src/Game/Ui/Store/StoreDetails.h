// The store's details page: one entry's description, price, add-to-cart button and status
// line, following the cart over the store bus and moving to the regional variant of its
// entry when the store region changes. The product pane creates it and names the entry with
// STORE_DETAILS_MSG_SHOW. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void StoreDetailsProc(const FrameMsgHdr* hdr, void* p1, void* p2);

enum : uint32_t { STORE_DETAILS_MSG_SHOW = 85 };  // p1 the entry
enum : uint32_t {
    STORE_DETAILS_CHILD_ADD = 0,
    STORE_DETAILS_CHILD_PICTURE = 1,
    STORE_DETAILS_CHILD_STATUS = 2,
    STORE_DETAILS_CHILD_PRICE = 3,
    STORE_DETAILS_CHILD_BADGE_NEW = 4,
    STORE_DETAILS_CHILD_BADGE_SALE = 5,
    STORE_DETAILS_CHILD_DESCRIPTION = 6,
    STORE_DETAILS_CHILD_SKILLS_BUTTON = 7,
    STORE_DETAILS_CHILD_SKILLS = 8,
};
// The page's notification when the player adds its entry (p2 -> StoreDetailsAdded), from
// which the pane starts the flying picture.
constexpr uint32_t STORE_DETAILS_NOTIFY_ADDED = 7;
struct StoreDetailsAdded {
    uint32_t artFile;
    float x, y, w, h;  // the description's place in the page
};
constexpr uint32_t STORE_DETAILS_TEXT_STATUS = 54242, STORE_DETAILS_TEXT_ADD = 32948, STORE_DETAILS_TEXT_SKILLS = 54218;
// The URL a description's link opens (0: none).
uint32_t StoreDetailsLinkUrl(uint32_t entry, uint32_t link, uint32_t territory);
