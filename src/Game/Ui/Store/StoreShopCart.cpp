// The cart's lines, limits, editions, dependents, sale rule and regional remap.
#include "Game/Ui/Store/StoreShopCart.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Frame/Frame.h"
#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreReads.h"

namespace {

// The editions of one game compete for the primary edition, which prices the others' upgrade
// sale; the first in this order that the cart holds takes over when the primary goes.
constexpr uint32_t EDITION_GROUP[] = {14, 7, 8, 9, 10, 11, 12, 31, 32, 33, 34, 35, 36};

// Entries orderable only beside others: after every removal each one still in the cart is
// tested again and goes too when it can no longer be ordered.
constexpr uint32_t DEPENDENTS[] = {87, 88, 89, 84, 80, 85, 81, 82, 86, 83, 74, 75, 76, 77, 78, 79, 73, 71, 72,
                                   70, 68, 69, 61, 58, 59, 60, 62, 19, 56, 17, 49, 50, 51, 52, 53, 55, 57};

// Promotion flag bits of the store's open record that the sale rule reads.
constexpr uint32_t PROMO_EDITION_UPGRADE = 0x4, PROMO_BUNDLE = 0x8, PROMO_EDITIONS = 0x10, PROMO_PACKS = 0x800,
                   PROMO_SLOTS = 0x1000, PROMO_CHAPTER = 0x2000;

// The checkout result's amount: a float at its seventh word.
constexpr uint32_t CHECKOUT_AMOUNT_OFFSET = 24;

// Tells whether the edition rules apply to an entry; CartAdd uses it to keep the primary edition
// and CartIsOnSale to choose the sale rule.
bool CartIsEdition(uint32_t entry) {
    return std::find(std::begin(EDITION_GROUP), std::end(EDITION_GROUP), entry) != std::end(EDITION_GROUP);
}

// Listed and priced, never ordered.
bool CartIsNeverOrdered(uint32_t entry) { return (entry >= 20 && entry <= 26) || entry == 30 || (entry >= 84 && entry <= 86); }

// The first edition in group order that has a line, skipping `skip`; STORE_ENTRY_NONE if none.
uint32_t CartFirstEdition(const CShopCart* cart, uint32_t skip) {
    // The group's order decides, not the cart's: with 9 added before 7 the answer is 7, or 9 when
    // 7 is skipped.
    for (uint32_t edition : EDITION_GROUP) {
        if (edition != skip && CartFind(cart, edition) >= 0) return edition;
    }
    return STORE_ENTRY_NONE;
}

// Counts units, not lines: two lines of 3 and 4 make 7.
uint32_t CartTotalUnits(const CShopCart* cart) {
    uint32_t total = 0;
    for (const CartEntry& line : cart->m_lines) total += line.quantity;
    return total;
}

// For callers that require the line to exist; a missing one is a programming error and asserts.
uint32_t CartFindChecked(const CShopCart* cart, uint32_t entry) {
    int32_t index = CartFind(cart, entry);
    ASSERT_TEXT(index >= 0, "index != (unsigned)-1");
    return (uint32_t)index;
}

// Decides the sale of one edition from the promotion flags, the sale state and the editions in the
// cart. Without considerCart the flags alone decide.
bool CartEditionOnSale(const CShopCart* cart, uint32_t entry, bool considerCart) {
    uint32_t flags = cart->m_promotionFlags;
    // This flag puts every edition on sale, so it is tested before anything that looks at the
    // cart.
    if (flags & PROMO_EDITIONS) return true;
    if (!(flags & PROMO_EDITION_UPGRADE)) return false;
    if (!considerCart) return true;
    uint32_t primary = cart->m_primaryEdition;
    // After an emptied cart there is no primary, so each edition is on sale; once one has been
    // added and become primary, only that one is.
    if (cart->m_saleState == CART_SALE_EMPTIED) return entry == primary || primary == STORE_ENTRY_NONE;
    // If the cart holds another edition besides the primary, the first such one alone is on sale.
    // With 14 as primary and 8 and 10 beside it, that is 8. With 14 alone, every edition asked
    // about is on sale; with no primary and no edition, none is.
    uint32_t first = CartFirstEdition(cart, primary);
    if (first != STORE_ENTRY_NONE) return entry != primary && entry == first;
    return primary != STORE_ENTRY_NONE;
}

}  // namespace

void CartInit(CShopCart* cart) { *cart = CShopCart(); }

void CartSetPromotionFlags(CShopCart* cart, uint32_t flags) { cart->m_promotionFlags = flags; }

bool CartTakeCatalog(CShopCart* cart, const NetShopCatalog& catalog) {
    // The price table is filled before any cart field is written, so a refused catalogue leaves
    // the old currency and sale state.
    if (!StorePriceTableFill(catalog)) return false;
    cart->m_currency = catalog.currency;
    // A new catalogue also ends the emptied state.
    cart->m_saleState = CART_SALE_CATALOG;
    return true;
}

// Raises the quantity of an existing line or appends a new one with a single unit; the two cases
// are announced with different messages.
void CartAdd(CShopCart* cart, uint32_t entry) {
    const ConstStoreEntry* record = ConstStoreGet(entry);
    int32_t index = CartFind(cart, entry);
    if (index >= 0) {
        // The increment comes first, so the update carries the new quantity.
        StoreCartUpdate update = {entry, ++cart->m_lines[index].quantity};
        FrameBroadcastMsg(STORE_MSG_UPDATE_TO_CART, &update, nullptr);
        return;
    }
    // The line must be in place before the primary edition is worked out, because CartFirstEdition
    // searches the lines.
    cart->m_lines.push_back({record, 1});
    if (CartIsEdition(entry)) {
        // The first edition added becomes primary. After that the group's order decides: with 9 as
        // primary, adding 7 makes 7 primary, while adding 12 leaves 9.
        cart->m_primaryEdition =
            cart->m_primaryEdition == STORE_ENTRY_NONE ? entry : CartFirstEdition(cart, STORE_ENTRY_NONE);
    }
    FrameBroadcastMsg(STORE_MSG_ADD_TO_CART, StoreMsgParam(entry), nullptr);
}

void CartSetQuantity(CShopCart* cart, uint32_t entry, uint32_t quantity) {
    uint32_t index = CartFindChecked(cart, entry);
    // What the cart holds isn't subtracted, since the new quantity replaces the old: with a
    // maximum of 10, asking for 15 gives 10.
    cart->m_lines[index].quantity = std::min(quantity, CartGetRemaining(cart, entry, false));
    StoreCartUpdate update = {entry, cart->m_lines[index].quantity};
    FrameBroadcastMsg(STORE_MSG_UPDATE_TO_CART, &update, nullptr);
}

// Drops the line, passes the primary role on, announces the removal and then retests the
// dependents. It calls itself for each dependent that has to go.
void CartRemove(CShopCart* cart, uint32_t entry) {
    uint32_t index = CartFindChecked(cart, entry);
    // The last line fills the hole, so any line index taken before a removal may now point to
    // another entry.
    cart->m_lines[index] = cart->m_lines.back();
    cart->m_lines.pop_back();
    // Done after the line is gone, so the removed edition can't be chosen as its own successor.
    if (cart->m_primaryEdition == entry) cart->m_primaryEdition = CartFirstEdition(cart, STORE_ENTRY_NONE);
    FrameBroadcastMsg(STORE_MSG_REMOVE_TO_CART, StoreMsgParam(entry), nullptr);
    for (uint32_t dependent : DEPENDENTS) {
        // Looked up afresh each time round, because a nested removal may already have taken later
        // dependents out.
        if (CartFind(cart, dependent) < 0) continue;
        uint32_t status = CartGetAddStatus(cart, dependent);
        // A line at its maximum reports the limit, which says nothing against keeping it, so that
        // status counts as good here.
        if (status != CART_ADD_OK && status != CART_ADD_LIMIT) CartRemove(cart, dependent);
    }
}

// Announces each line, then the emptied cart as a whole. It doesn't go through CartRemove, so the
// primary edition is cleared here and dependents aren't tested.
void CartEmpty(CShopCart* cart) {
    // Announced from a copy: a page that hears of a line may change the cart.
    std::vector<CartEntry> lines = cart->m_lines;
    for (const CartEntry& line : lines) FrameBroadcastMsg(STORE_MSG_REMOVE_TO_CART, StoreMsgParam(line.entry->id), nullptr);
    // Cleared after the single announcements, so listeners to those can still look the lines up;
    // the emptied message follows when nothing is left.
    cart->m_lines.clear();
    FrameBroadcastMsg(STORE_MSG_REMOVE_TO_CART, StoreMsgParam(STORE_CART_EMPTIED), nullptr);
    if (cart->m_primaryEdition != STORE_ENTRY_NONE) {
        cart->m_primaryEdition = STORE_ENTRY_NONE;
        if (!cart->m_purchaseCompleted) cart->m_saleState = CART_SALE_EMPTIED;
    }
}

uint32_t CartGetQuantity(const CShopCart* cart, uint32_t entry) {
    int32_t index = CartFind(cart, entry);
    return index < 0 ? 0 : cart->m_lines[index].quantity;
}

int32_t CartFind(const CShopCart* cart, uint32_t entry) {
    for (size_t i = 0; i < cart->m_lines.size(); ++i) {
        if (cart->m_lines[i].entry->id == entry) return (int32_t)i;
    }
    return -1;
}

uint32_t CartGetRemaining(const CShopCart* cart, uint32_t entry, bool countCart) {
    const ConstStoreEntry* record = ConstStoreGet(entry);
    // Entries that are never ordered have nothing remaining, whatever their record or the cart
    // says.
    if (CartIsNeverOrdered(entry)) return 0;
    uint32_t most = StoreEntryGetMaxQuantity(record);
    uint32_t held = countCart ? CartGetQuantity(cart, entry) : 0;
    // The comparison keeps the unsigned subtraction from wrapping: 5 held against a maximum of 3
    // gives 0.
    return held < most ? most - held : 0;
}

uint32_t CartGetAddStatus(const CShopCart* cart, uint32_t entry) {
    // Tested first, so a full cart is reported as full even for an entry that is also at its own
    // limit.
    if (CartTotalUnits(cart) > CART_UNITS_MAX) return CART_ADD_FULL;
    return CartGetRemaining(cart, entry, true) > 0 ? CART_ADD_OK : CART_ADD_LIMIT;
}

bool CartIsOnSale(const CShopCart* cart, uint32_t entry, bool considerCart) {
    uint32_t flags = cart->m_promotionFlags;
    // Editions alone depend on the cart's contents; for all other entries considerCart has no
    // effect.
    if (CartIsEdition(entry)) return CartEditionOnSale(cart, entry, considerCart);
    switch (entry) {
        case 17:
        case 63: return flags & PROMO_EDITIONS;
        case 19: return flags & PROMO_CHAPTER;
        case 49:
        case 50:
        case 51:
        case 52:
        case 53:
        case 87: return flags & PROMO_PACKS;
        // Either of the two promotions is enough.
        case 61: return flags & (PROMO_BUNDLE | PROMO_CHAPTER);
        case 70:
        case 79:
        case 98: return flags & PROMO_SLOTS;
        default: return false;
    }
}

void CartApplyCheckoutResult(CShopCart* cart, const NetShopCheckoutResult& result) {
    uint8_t bytes[sizeof(NetShopCheckoutResult)];
    // The amount is taken from the raw bytes: four bytes at offset 24, reinterpreted as a float.
    // Copying them avoids reading the record through a pointer of another type.
    memcpy(bytes, &result, sizeof(bytes));
    uint32_t word;
    memcpy(&word, bytes + CHECKOUT_AMOUNT_OFFSET, sizeof(word));
    // The mark is only ever set here. An amount of 0, a negative one or a NaN leaves it as it was.
    if (std::bit_cast<float>(word) > 0.0f) cart->m_purchaseCompleted = 1;
}

void CartRemapVariants(CShopCart* cart) {
    uint32_t region = StoreGetRegion();
    // The first line's region stands for the whole cart, since a remap goes through all lines
    // together. An empty cart goes on and sends just the closing message.
    if (!cart->m_lines.empty() && cart->m_lines[0].entry->region == region) return;
    for (CartEntry& line : cart->m_lines) {
        const ConstStoreEntry* variant = StoreGetRegionVariant(line.entry, region);
        // An entry without a variant in the new region keeps its line as it is.
        if (!variant) continue;
        // The old id is saved before the line is changed, as listeners need both.
        StoreItemReplaced replaced = {line.entry->id, variant->id};
        // The primary edition follows its line before the change is announced, so listeners never
        // see it name the replaced entry.
        if (cart->m_primaryEdition == replaced.oldEntry) cart->m_primaryEdition = replaced.newEntry;
        line.entry = variant;
        FrameBroadcastMsg(STORE_MSG_ITEM_REPLACED, &replaced, nullptr);
    }
    FrameBroadcastMsg(STORE_MSG_ITEMS_REPLACED, nullptr, nullptr);
}
