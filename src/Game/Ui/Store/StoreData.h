// The store's reading of its compiled-in entry table: entry fields, catalogue product codes,
// the regional variants of a product, the process-wide price table the catalogue fills, and
// the price texts of the labels. Game thread only; the price table lives across store visits
// and is rewritten by each catalogue.
#pragma once

#include <cstdint>

struct ConstStoreEntry;
struct NetShopCatalog;
class CShopCart;

// The four price columns: 0 stands for no currency chosen, 1 to 3 the server's currencies.
constexpr uint32_t NET_SHOP_CURRENCIES = 4;
// The most catalogue items the store takes: a catalogue with more is refused as a whole.
constexpr uint32_t NET_SHOP_ITEMS = 78;
// Entries the id space of store messages can name; STORE_ENTRY_NONE marks no entry.
constexpr uint32_t STORE_ENTRY_NONE = 100;

// --- Entries ----------------------------------------------------------------------------------

uint32_t StoreEntryGetCategory(const ConstStoreEntry* entry);     // 0 campaigns, 1 upgrades
uint32_t StoreEntryGetMaxQuantity(const ConstStoreEntry* entry);  // units one order may hold
// An entry of region 0 is offered everywhere, any other only in its own region.
bool StoreEntryFitsRegion(const ConstStoreEntry* entry, uint32_t region);
// The catalogue product code of an entry; every index past the table gives 31.
uint32_t StoreGetProductCode(uint32_t entry);
// The first entry of `entry`'s category, in table order, with its product code that fits
// `region`; null when none does.
const ConstStoreEntry* StoreGetRegionVariant(const ConstStoreEntry* entry, uint32_t region);

// --- Prices -----------------------------------------------------------------------------------

// Clears the table and copies each catalogue item's four prices into the rows of every
// entry with its product code (a code listed twice: the later item's prices). Codes no
// entry has are ignored. False, with the table untouched and the reason logged, for a
// catalogue outside the store's limits (currency, item count).
bool StorePriceTableFill(const NetShopCatalog& catalog);
// The entry has a price in the cart's currency (column 1 while none is chosen) and fits the
// player's region (StoreGetRegion).
bool StoreIsOffered(const CShopCart* cart, uint32_t entry);
void StoreCopyPrices(uint32_t entry, float out[NET_SHOP_CURRENCIES]);
void StoreCopyHalfPrices(uint32_t entry, float out[NET_SHOP_CURRENCIES]);

// What a price label shows: its prices by currency, the currency (0: currencies 2 and 3 side
// by side), and a regular price shown struck beside the sale price when above 0.
struct StorePriceRecord {
    float prices[NET_SHOP_CURRENCIES];
    uint32_t currency;
    float regularPrice;
};

// Coded texts (scratch of the calling context).
const char16_t* StorePriceFormat(uint32_t currency, float price);
const char16_t* StorePriceText(const StorePriceRecord& record);
// The price a known sale price stands against, or 0 when the price is no known sale price.
float StoreGetRegularPrice(uint32_t currency, float price);

// The texts the prices are shown in.
constexpr uint32_t STORE_TEXT_PRICE = 33142, STORE_TEXT_PRICE_CURRENCY2 = 34889, STORE_TEXT_PRICE_CURRENCY3 = 34891,
                   STORE_TEXT_PRICE_SEPARATOR = 2, STORE_TEXT_SALE_PRICE = 78936;
