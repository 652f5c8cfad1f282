// Small pieces every store page uses: the store click sound, the price label, the input class
// that keeps markup out of typed text, and the start strip's choice of featured entries.
// Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

class CShopCart;

// Every store click plays it (archive file 175330, not loud).
void StorePlayClick();

// The price label: a marked-up text showing StorePriceText of a StorePriceRecord. The create
// parameter is a record or null; STORE_PRICE_MSG_SET with a record replaces the text.
void StorePriceLabelProc(const FrameMsgHdr* hdr, void* p1, void* p2);
enum : uint32_t { STORE_PRICE_MSG_SET = 93 };

// Pushed onto the text inputs of the account forms: '<' and '>' typed there are dropped, so
// what the player types never becomes markup when the store shows it again.
void StoreSafeTextClassProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// The start strip's entries, in tile order: the featured slots of the first promotion flag
// the cart has (none: the default row), keeping those that fit the player's region and are
// offered at the cart's currency. Returns how many went to out.
constexpr uint32_t STORE_STRIP_SLOTS = 6;
uint32_t StoreStripEntries(const CShopCart* cart, uint32_t out[STORE_STRIP_SLOTS]);

constexpr uint32_t STORE_CLICK_SOUND = 175330;
