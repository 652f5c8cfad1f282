/*
 * Builds small catalogues in the network layout, hands them to a cart through CartTakeCatalog and
 * reads the prices back by entry. A catalogue names products by code while the store works by
 * entry, so one item can price several entries, and the region then decides which of them is
 * offered. Prices live in a table outside the cart, which is why PriceOf needs no cart and why
 * each test loads the catalogue it relies on. The later tests cover the steps from a price to its
 * text.
 */
#include "Game/Ui/Store/StoreData.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <string>

#include "Game/Const/ConstStore.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "support/FrameHarnessText.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeStoreReads.h"

// The store's entry data: product codes, prices from a catalogue, regional variants and the
// price texts.

namespace {

struct CatalogItem {
    uint32_t code;
    float prices[NET_SHOP_CURRENCIES];
};

NetShopCatalog Catalog(uint32_t currency, std::initializer_list<CatalogItem> items) {
    NetShopCatalog catalog = {};
    catalog.currency = currency;
    for (const CatalogItem& item : items) {
        catalog.values[catalog.count] = item.code;
        for (uint32_t k = 0; k < NET_SHOP_CURRENCIES; ++k) {
            // The catalogue carries prices as 32-bit words, so the float's bits are stored
            // unchanged; a plain conversion would turn 19.99 into 19.
            catalog.itemWords[k][catalog.count] = std::bit_cast<uint32_t>(item.prices[k]);
        }
        // Raised only after the code and its prices are written, since both arrays use the same
        // index for an item.
        ++catalog.count;
    }
    return catalog;
}

float PriceOf(uint32_t entry, uint32_t currency) {
    // StoreCopyPrices fills one price per currency, so the currency asked for must be below
    // NET_SHOP_CURRENCIES.
    float prices[NET_SHOP_CURRENCIES];
    StoreCopyPrices(entry, prices);
    return prices[currency];
}

}  // namespace

TEST(StoreData, ProductCodesFollowTheFixedTable) {
    // Pairs of entry and expected code. Several entries may share a code, as 0 and 5 share 1, and
    // the codes do not rise with the entries (71 gives 50, 72 gives 49). Entries 100 and
    // 0xFFFFFFFF both give 31.
    const uint32_t cases[][2] = {{0, 1},   {5, 1},   {6, 15},  {12, 2},  {13, 16}, {18, 32}, {19, 3},  {28, 12},
                                 {29, 14}, {36, 18}, {42, 19}, {48, 20}, {49, 24}, {55, 30}, {57, 35}, {63, 40},
                                 {64, 42}, {70, 48}, {71, 50}, {72, 49}, {79, 57}, {84, 58}, {86, 63}, {87, 65},
                                 {95, 73}, {96, 75}, {97, 74}, {99, 77}, {100, 31}, {0xFFFFFFFF, 31}};
    for (const auto& c : cases) EXPECT_EQ(StoreGetProductCode(c[0]), c[1]) << "entry " << c[0];
}

TEST(StoreData, CatalogueFillsEveryVariantOfAProduct) {
    g_fakeStoreRegion = 1;
    CShopCart cart;
    // Code 1 twice: the later item wins. Code 200 names no entry and is passed over.
    NetShopCatalog catalog = Catalog(1, {{1, {0, 1.0f, 2.0f, 3.0f}}, {200, {0, 7.0f, 7.0f, 7.0f}},
                                         {1, {0, 19.99f, 15.99f, 12.99f}}, {40, {0, 4.99f, 0, 0}}});
    ASSERT_TRUE(CartTakeCatalog(&cart, catalog));
    EXPECT_EQ(cart.m_currency, 1u);
    EXPECT_EQ(cart.m_saleState, CART_SALE_CATALOG);
    // Entries 0 to 5 are the variants of code 1, so the one item must price all six.
    for (uint32_t entry = 0; entry <= 5; ++entry) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(PriceOf(entry, 1), 19.99f);
        EXPECT_EQ(PriceOf(entry, 3), 12.99f);
    }
    // Entry 6 has code 15, which the catalogue lacks: its price stays 0, and an entry without a
    // price is not offered.
    EXPECT_EQ(PriceOf(6, 1), 0.0f);
    EXPECT_FALSE(StoreIsOffered(&cart, 6));
    EXPECT_EQ(PriceOf(63, 1), 4.99f);
    float half[NET_SHOP_CURRENCIES];
    StoreCopyHalfPrices(63, half);
    // Exact comparison works because halving a float loses no digits.
    EXPECT_EQ(half[1], 4.99f * 0.5f);

    // Region 1's variant alone is offered; a new catalogue clears what the last one set.
    EXPECT_TRUE(StoreIsOffered(&cart, 0));
    // Entry 1 has the same price as entry 0, so here the region alone rules it out.
    EXPECT_FALSE(StoreIsOffered(&cart, 1));
    ASSERT_TRUE(CartTakeCatalog(&cart, Catalog(2, {{40, {0, 0, 3.0f, 0}}})));
    EXPECT_EQ(PriceOf(0, 1), 0.0f);
    EXPECT_FALSE(StoreIsOffered(&cart, 0));
    EXPECT_TRUE(StoreIsOffered(&cart, 63));
}

TEST(StoreData, NoCurrencyChosenOffersByTheFirstCurrency) {
    g_fakeStoreRegion = 1;
    CShopCart cart;
    // Currency 0 means none chosen, and currency 1 then decides. Code 17 is priced in each of the
    // others and still does not count.
    ASSERT_TRUE(CartTakeCatalog(&cart, Catalog(0, {{40, {0, 1.0f, 0, 0}}, {17, {5.0f, 0, 5.0f, 5.0f}}})));
    EXPECT_TRUE(StoreIsOffered(&cart, 63));
    EXPECT_FALSE(StoreIsOffered(&cart, 15));  // code 17: no price in currency 1
}

TEST(StoreData, CatalogueOutsideTheLimitsIsRefusedWhole) {
    CShopCart cart;
    // A good catalogue goes in first, so the loop can prove that a refused one leaves the earlier
    // currency and prices untouched.
    ASSERT_TRUE(CartTakeCatalog(&cart, Catalog(1, {{40, {0, 4.99f, 0, 0}}})));
    NetShopCatalog badCurrency = Catalog(4, {{40, {0, 1.0f, 0, 0}}});
    NetShopCatalog tooMany = Catalog(1, {{40, {0, 1.0f, 0, 0}}});
    // Only the count is raised, one past the limit; the item itself stays valid, so the count must
    // be the reason for the refusal.
    tooMany.count = NET_SHOP_ITEMS + 1;
    NetShopCatalog pastTheArray = tooMany;
    pastTheArray.count = 0xFFFFFFFF;
    for (const NetShopCatalog* bad : {&badCurrency, &tooMany, &pastTheArray}) {
        // A new capture for each catalogue, so every refusal has to log its own message.
        CLogCapture log;
        EXPECT_FALSE(CartTakeCatalog(&cart, *bad));
        EXPECT_TRUE(log.Contains("StorePriceTableFill: catalogue with currency")) << bad->count;
        EXPECT_EQ(cart.m_currency, 1u);
        EXPECT_EQ(PriceOf(63, 1), 4.99f);
    }
    NetShopCatalog full = Catalog(1, {});
    // Exactly NET_SHOP_ITEMS is still accepted; the limit is inclusive.
    full.count = NET_SHOP_ITEMS;
    EXPECT_TRUE(CartTakeCatalog(&cart, full));
}

TEST(StoreData, RegionalVariantIsTheFirstOfItsCodeThatFits) {
    // Entry, region and expected variant. Entry 8 leads to 11 in region 5, while 6 in region 4 is
    // its own variant.
    const uint32_t cases[][3] = {
        {8, 5, 11}, {0, 6, 5}, {31, 3, 33}, {43, 1, 43}, {6, 4, 6}, {13, 2, 13},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        const ConstStoreEntry* variant = StoreGetRegionVariant(ConstStoreGet(c[0]), c[1]);
        ASSERT_NE(variant, nullptr);
        EXPECT_EQ(variant->id, c[2]);
    }
}

TEST(StoreData, PriceTextsPrintTwoDecimals) {
    struct FormatCase {
        uint32_t currency;
        float price;
        uint32_t text;
        bool comma;
    };
    // Currencies 0 and 7 have no text of their own and print like currency 1. Only currency 2 uses
    // a comma.
    const FormatCase cases[] = {
        {1, 4.5f, 33142, false}, {2, 4.5f, 34889, true},  {3, 4.5f, 34891, false}, {0, 19.99f, 33142, false},
        {7, 0.005f, 33142, false}, {2, 1234.125f, 34889, true}, {3, 0.0f, 34891, false},
    };
    for (const FormatCase& c : cases) {
        char number[128];
        // The expected digits come from the C library, so a tie such as 1234.125 is rounded here
        // by its rule rather than by a digit written into the table.
        snprintf(number, sizeof(number), "%.2f", (double)c.price);
        std::string want = number;
        if (c.comma) {
            for (char& ch : want) ch = ch == '.' ? ',' : ch;
        }
        EXPECT_EQ(FrameTestReadableText(StorePriceFormat(c.currency, c.price)),
                  std::to_string(c.text) + "{\"" + want + "\"}")
            << c.currency << " " << c.price;
    }
}

TEST(StoreData, PriceTextShowsTheRegularPriceBesideASale) {
    // 4.99 is a known sale price with regular price 9.99, so both are printed, the regular one
    // first. For 5.00 the regular price is 0 and the plain price stands alone.
    StorePriceRecord sale = {{0, 4.99f, 0, 0}, 1, StoreGetRegularPrice(1, 4.99f)};
    EXPECT_EQ(FrameTestReadableText(StorePriceText(sale)), "78936{33142{\"9.99\"},33142{\"4.99\"}}");
    StorePriceRecord plain = {{0, 5.0f, 0, 0}, 1, StoreGetRegularPrice(1, 5.0f)};
    EXPECT_EQ(FrameTestReadableText(StorePriceText(plain)), "33142{\"5.00\"}");
    // With currency 0 the prices of currencies 2 and 3 are joined into one text; the 1.00 of
    // currency 1 does not appear.
    StorePriceRecord both = {{0, 1.0f, 4.49f, 2.99f}, 0, 0};
    EXPECT_EQ(FrameTestReadableText(StorePriceText(both)), "34889{\"4,49\"}+2{}+34891{\"2.99\"}");
}

TEST(StoreData, RegularPricesAreKnownSalePricesOnly) {
    struct RegularCase {
        uint32_t currency;
        float price, regular;
    };
    // The match is by exact price within a currency: 4.49 leads to 8.99 in currency 2 and to 5.99
    // in currency 3, but to 0 in currency 1. Two sale prices may share a regular price, as 4.99
    // and 7.49 both give 9.99. A result of 0 means no sale is known.
    const RegularCase cases[] = {
        {0, 4.95f, 9.95f}, {1, 4.99f, 9.99f}, {1, 7.49f, 9.99f}, {1, 5.0f, 0},    {1, 4.49f, 0},
        {2, 4.49f, 8.99f}, {2, 6.74f, 8.99f}, {2, 4.99f, 0},     {3, 2.99f, 5.99f}, {3, 4.49f, 5.99f},
        {3, 4.95f, 0},     {4, 4.99f, 0},
    };
    for (const RegularCase& c : cases) {
        EXPECT_EQ(StoreGetRegularPrice(c.currency, c.price), c.regular) << c.currency << " " << c.price;
    }
}
