// A merchant's prices: what one unit of an item costs under the merchant's price factor, how
// many the purse allows and whether a quantity is affordable. Totals are kept in 64 bits: a
// total past the purse, or past 32 bits, is never affordable and never sent cut short.
#pragma once

#include <cstdint>

// round(2 x value x factor); a factor that is not a number or below -0.5 prices as 1.0
// (logged). Far past any purse the price stays at VN_PRICE_MAX.
uint64_t VnBuyUnitPrice(uint32_t value, float factor);
constexpr uint64_t VN_PRICE_MAX = 1ull << 40;

// The most a buyer may choose: unit price 0 any amount, else what the purse buys (at least
// 1); then at most 250 for stacking items (item-data flag 0x80000), else 10.
uint32_t VnBuyMaxQuantity(uint64_t unitPrice, uint32_t gold, uint32_t dataFlags);

// unit price x quantity when the purse covers it; false otherwise (total untouched).
bool VnBuyAffordable(uint64_t unitPrice, uint32_t quantity, uint32_t gold, uint32_t* total);
