// The store's shopping cart: the ordered entries with their quantities, the order limits
// (each entry's maximum, 127 units in all), the promotion state that decides which entries
// are on sale, and the catalogue's currency. Owned by the store frame, which pages reach with
// STORE_MSG_GET_CART; every change is announced to them on the bus (StoreMsg.h). Game thread.
#pragma once

#include <cstdint>
#include <vector>

struct ConstStoreEntry;
struct NetShopCatalog;
struct NetShopCheckoutResult;

struct CartEntry {
    const ConstStoreEntry* entry;
    uint32_t quantity;
};

class CShopCart {
public:
    // Insertion order, except that a removal moves the last line into the hole.
    std::vector<CartEntry> m_lines;
    uint32_t m_currency = 0;  // price column (0..3); 0 until a catalogue arrives
    uint32_t m_saleState = 0;  // CART_SALE_*
    uint32_t m_promotionFlags = 0;
    uint32_t m_primaryEdition = 100;  // STORE_ENTRY_NONE: none
    uint32_t m_purchaseCompleted = 0;
};

// Sale states: before the catalogue, after it, and after a cart holding a primary edition was
// emptied without a purchase (the edition sale then follows the primary edition).
constexpr uint32_t CART_SALE_NONE = 0, CART_SALE_EMPTIED = 2, CART_SALE_CATALOG = 3;
// Add statuses.
constexpr uint32_t CART_ADD_OK = 0, CART_ADD_LIMIT = 1, CART_ADD_FULL = 5;
// The most units one order holds.
constexpr uint32_t CART_UNITS_MAX = 127;

void CartInit(CShopCart* cart);
void CartSetPromotionFlags(CShopCart* cart, uint32_t flags);
// Takes the currency and fills the price table; false (cart unchanged) for a catalogue
// outside the store's limits, which the store treats as a failed catalogue request.
bool CartTakeCatalog(CShopCart* cart, const NetShopCatalog& catalog);

// One more unit (no limit checked: callers ask CartGetAddStatus first).
void CartAdd(CShopCart* cart, uint32_t entry);
// The entry must have a line; the quantity is clamped to the entry's maximum, 0 keeps the line.
void CartSetQuantity(CShopCart* cart, uint32_t entry, uint32_t quantity);
// The entry must have a line; dependent entries that can no longer be ordered go with it.
void CartRemove(CShopCart* cart, uint32_t entry);
void CartEmpty(CShopCart* cart);

uint32_t CartGetQuantity(const CShopCart* cart, uint32_t entry);  // 0 when absent
int32_t CartFind(const CShopCart* cart, uint32_t entry);           // line index or -1
// Units of the entry that may still be ordered (less what the cart holds when countCart).
uint32_t CartGetRemaining(const CShopCart* cart, uint32_t entry, bool countCart);
uint32_t CartGetAddStatus(const CShopCart* cart, uint32_t entry);  // CART_ADD_*
bool CartIsOnSale(const CShopCart* cart, uint32_t entry, bool considerCart);

// A result whose amount is above 0 marks the purchase completed.
void CartApplyCheckoutResult(CShopCart* cart, const NetShopCheckoutResult& result);
// Moves every line to its variant of the player's current store region, announcing each.
void CartRemapVariants(CShopCart* cart);
