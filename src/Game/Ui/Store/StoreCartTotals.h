// The cart totals panel: the cost lines of an order, each a label and a price. Rows 2 and 4
// are always shown; rows 0, 1 and 3 only with an amount above 0. The checkout pages send it
// their sale cost record with STORE_CART_TOTALS_MSG_SET. Interactive thread only.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

void StoreCartTotalsProc(const FrameMsgHdr* hdr, void* p1, void* p2);

// Children: price labels 0 to 4 (StorePriceLabelProc), their row labels 5 to 9.
constexpr uint32_t STORE_CART_TOTALS_ROWS = 5;
enum : uint32_t { STORE_CART_TOTALS_MSG_SET = 85 };  // p1 const StoreSaleCost*

// What the panel reads of a sale cost: the currency (third word) and the five amounts after
// the fourth word, for rows 2, 1, 0, 3 and 4 in that order.
struct StoreSaleCost {
    uint32_t words[2];
    uint32_t currency;
    uint32_t word3;
    float amounts[STORE_CART_TOTALS_ROWS];
};
