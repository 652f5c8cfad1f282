// Entry fields, product codes, regional variants, the price table and the price texts.
#include "Game/Ui/Store/StoreData.h"

#include <bit>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"
#include "Engine/Text/Text.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreReads.h"
#include "Game/Ui/Store/StoreShopCart.h"

namespace {

// Rows by entry id, columns by currency; 0 is no price.
float s_prices[CONST_STORE_ENTRIES][NET_SHOP_CURRENCIES];

// The catalogue's product code of each entry. Regional variants share one code: the server
// prices a product once, whatever the region it is shown in.
constexpr uint8_t PRODUCT_CODES[CONST_STORE_ENTRIES] = {
    1,  1,  1,  1,  1,  1,  15, 2,  2,  2,  2,  2,  2,  16, 13, 17, 23, 21, 32, 3,   // 0-19
    4,  5,  6,  7,  8,  9,  10, 11, 12, 14, 22, 18, 18, 18, 18, 18, 18, 19, 19, 19,  // 20-39
    19, 19, 19, 20, 20, 20, 20, 20, 20, 24, 25, 26, 27, 28, 29, 30, 33, 35, 38, 39,  // 40-59
    36, 37, 41, 40, 42, 43, 44, 45, 46, 47, 48, 50, 49, 51, 52, 53, 54, 55, 56, 57,  // 60-79
    59, 61, 62, 64, 58, 60, 63, 65, 66, 67, 68, 69, 70, 71, 72, 73, 75, 74, 76, 77,  // 80-99
};
// No entry in the table above has this code, so an id out of range never matches a real entry when
// codes are compared.
constexpr uint32_t PRODUCT_CODE_UNKNOWN = 31;

}  // namespace

// One word packs two fields: the category in its lowest byte and the quantity limit in the next.
// 0x0A01 means category 1 with at most 10 units.
uint32_t StoreEntryGetCategory(const ConstStoreEntry* entry) { return entry->category & 0xFF; }
uint32_t StoreEntryGetMaxQuantity(const ConstStoreEntry* entry) { return (entry->category >> 8) & 0xFF; }

bool StoreEntryFitsRegion(const ConstStoreEntry* entry, uint32_t region) {
    return entry->region == 0 || entry->region == region;
}

uint32_t StoreGetProductCode(uint32_t entry) {
    return entry < CONST_STORE_ENTRIES ? PRODUCT_CODES[entry] : PRODUCT_CODE_UNKNOWN;
}

const ConstStoreEntry* StoreGetRegionVariant(const ConstStoreEntry* entry, uint32_t region) {
    uint32_t code = StoreGetProductCode(entry->id);
    const ConstStoreRange* range = ConstStoreGetCategory(StoreEntryGetCategory(entry));
    // The range's last pointer is part of the range, hence the <=. The given entry is itself a
    // candidate: for entry 3, with code 1, those of entries 0 to 5 that lie in its category
    // compete and the first that fits wins.
    for (const ConstStoreEntry* const* e = range->first; e <= range->last; ++e) {
        if (StoreGetProductCode((*e)->id) == code && StoreEntryFitsRegion(*e, region)) return *e;
    }
    return nullptr;
}

bool StorePriceTableFill(const NetShopCatalog& catalog) {
    // Checked before anything is cleared, so a refused catalogue leaves the previous prices in
    // force. The count limit also bounds the item index used below.
    if (catalog.currency >= NET_SHOP_CURRENCIES || catalog.count > NET_SHOP_ITEMS) {
        LogMsg(LOG_ERROR, u"StorePriceTableFill: catalogue with currency %u and %u items refused", catalog.currency,
               catalog.count);
        return false;
    }
    // Entries missing from the new catalogue must lose their old price, and 0 is what marks them
    // as not offered.
    for (auto& row : s_prices) {
        for (float& price : row) price = 0.0f;
    }
    for (uint32_t item = 0; item < catalog.count; ++item) {
        for (uint32_t entry = 0; entry < CONST_STORE_ENTRIES; ++entry) {
            // No break after a match, because several entries can share a code: an item with code
            // 1 fills rows 0 to 5.
            if (StoreGetProductCode(entry) != catalog.values[item]) continue;
            for (uint32_t k = 0; k < NET_SHOP_CURRENCIES; ++k) {
                // The words carry the bits of a float, not a whole number: 0x3F800000 is 1.0. The
                // catalogue is indexed by currency first, the table by entry first.
                s_prices[entry][k] = std::bit_cast<float>(catalog.itemWords[k][item]);
            }
        }
    }
    return true;
}

bool StoreIsOffered(const CShopCart* cart, uint32_t entry) {
    const ConstStoreEntry* record = ConstStoreGet(entry);
    // Column 0 stands for no chosen currency, so column 1 decides whether the entry counts as
    // priced.
    uint32_t column = cart->m_currency ? cart->m_currency : 1;
    return s_prices[entry][column] > 0.0f && StoreEntryFitsRegion(record, StoreGetRegion());
}

void StoreCopyPrices(uint32_t entry, float out[NET_SHOP_CURRENCIES]) {
    ConstStoreGet(entry);  // the bound
    for (uint32_t k = 0; k < NET_SHOP_CURRENCIES; ++k) out[k] = s_prices[entry][k];
}

void StoreCopyHalfPrices(uint32_t entry, float out[NET_SHOP_CURRENCIES]) {
    StoreCopyPrices(entry, out);
    // Halves the caller's copy only; the shared table keeps the full price. 9.99 becomes about
    // 4.995, which is just below that as a float and prints as 4.99.
    for (uint32_t k = 0; k < NET_SHOP_CURRENCIES; ++k) out[k] *= 0.5f;
}

const char16_t* StorePriceFormat(uint32_t currency, float price) {
    char16_t number[128];
    StrPrintf(number, arrsize(number), u"%.2f", (double)price);
    uint32_t text = STORE_TEXT_PRICE;
    // Currency 2 is written with a decimal comma, 4.49 as 4,49. Currencies 0 and 1 keep the point
    // and the plain price text.
    if (currency == 2) {
        for (char16_t& c : number) {
            if (c == u'.') c = u',';
        }
        text = STORE_TEXT_PRICE_CURRENCY2;
    } else if (currency == 3) {
        text = STORE_TEXT_PRICE_CURRENCY3;
    }
    return TextCodeFormat(text, TEXT_PARAM_STR1, number, TEXT_PARAM_END);
}

const char16_t* StorePriceText(const StorePriceRecord& record) {
    if (record.currency == 0) {
        const char16_t* both = TextConcat(StorePriceFormat(2, record.prices[2]), STORE_TEXT_PRICE_SEPARATOR);
        return TextConcatCoded(both, StorePriceFormat(3, record.prices[3]));
    }
    // A currency outside the table falls back to column 1, which keeps the index within the four
    // prices.
    uint32_t currency = record.currency < NET_SHOP_CURRENCIES ? record.currency : 1;
    const char16_t* price = StorePriceFormat(record.currency, record.prices[currency]);
    // Written as a negated comparison so that a NaN also counts as no regular price.
    if (!(record.regularPrice > 0.0f)) return price;
    return TextCodeFormat(STORE_TEXT_SALE_PRICE, TEXT_PARAM_CODED1, StorePriceFormat(record.currency, record.regularPrice),
                          TEXT_PARAM_CODED2, price, TEXT_PARAM_END);
}

// Exact float comparison works because a price with the same decimals rounds to the same float as
// the literal; a computed price such as 4.995 finds no match. The currency matters: 4.49 stands
// against 8.99 in currency 2 but 5.99 in currency 3.
float StoreGetRegularPrice(uint32_t currency, float price) {
    switch (currency) {
        case 0:
        case 1:
            if (price == 4.95f) return 9.95f;
            if (price == 4.99f || price == 7.49f) return 9.99f;
            return 0.0f;
        case 2: return price == 4.49f || price == 6.74f ? 8.99f : 0.0f;
        case 3: return price == 2.99f || price == 4.49f ? 5.99f : 0.0f;
        default: return 0.0f;
    }
}
