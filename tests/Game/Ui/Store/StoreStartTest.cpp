/*
 * Checks the strip's choice of entries first as a plain function over a cart, then the frames
 * built on it. The choice depends on three inputs that a test sets beforehand: the fakes' region,
 * the catalogue prices taken into the cart, and the promotion flags. The frame tests create the
 * real classes on the frame harness and read the result back through coded text, child frames or
 * the messages a listening frame receives.
 */
#include "Game/Ui/Store/StoreStart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameTree.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "support/CallLog.h"
#include "support/FrameHarness.h"
#include "support/FrameHarnessText.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/fakes/FakeStoreReads.h"
#include "StoreRig.h"

// The shared store pieces: the featured entries of the start strip and the strip itself, the
// price label, the markup-safe input.

namespace {

// A catalogue pricing every product code at 1.0 in currency 1, but for the codes given.
void PriceAllBut(CShopCart* cart, std::vector<uint32_t> unpriced) {
    // Codes and prices are parallel arrays: the code goes to values[count] and its price to the
    // same index in the row of currency 1. The count therefore moves on only with the second
    // write. Prices are stored as the bits of a float, and 0.0 marks a product as having no price.
    NetShopCatalog catalog = {};
    catalog.currency = 1;
    for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
        catalog.values[catalog.count] = code;
        bool none = std::find(unpriced.begin(), unpriced.end(), code) != unpriced.end();
        catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(none ? 0.0f : 1.0f);
    }
    // ASSERT_TRUE returns from the function it stands in, so this helper has to be void.
    ASSERT_TRUE(CartTakeCatalog(cart, catalog));
}

// The entries chosen for the strip; slots beyond the returned count are not filled in and must not
// be read.
std::vector<uint32_t> Strip(const CShopCart& cart) {
    uint32_t out[STORE_STRIP_SLOTS];
    uint32_t count = StoreStripEntries(&cart, out);
    return std::vector<uint32_t>(out, out + count);
}

}  // namespace

// When several promotions run, one of them supplies the whole row. Flags 0x1800 contain 0x1000,
// yet the row differs from that of 0x1000 alone, so 0x800 comes first; in the same way 0x2000
// comes before 0x4000 in 0x6000. A row may be shorter than the strip, as the three entries of
// 0x1000 show.
TEST(StoreStart, StripTakesTheFirstPromotionsRow) {
    g_fakeStoreRegion = 1;
    CShopCart cart;
    PriceAllBut(&cart, {});
    struct StripCase {
        uint32_t flags;
        std::vector<uint32_t> entries;
    };
    const StripCase cases[] = {
        {0x1800, {87, 49, 50, 51, 52, 53}},
        {0x1000, {70, 79, 98}},
        {0x6000, {19, 61, 87, 89, 58, 49}},
        {0x4000, {59, 58, 87, 89, 61, 19}},
        {0x10000, {19, 87, 88, 89, 61, 58}},
        {0x4, {61, 58, 49, 87, 89, 19}},
    };
    for (const StripCase& c : cases) {
        SCOPED_TRACE(c.flags);
        CartSetPromotionFlags(&cart, c.flags);
        EXPECT_EQ(Strip(cart), c.entries);
    }
}

// An entry without a price is not offered. The row here is 61, 58, 49, 87, 89, 19 without 61 and
// 87: the rest close up in their order and nothing fills the free places.
TEST(StoreStart, StripLeavesOutWhatIsNotOffered) {
    g_fakeStoreRegion = 1;
    CShopCart cart;
    PriceAllBut(&cart, {37, 65});  // entries 61 and 87
    EXPECT_EQ(Strip(cart), (std::vector<uint32_t>{58, 49, 89, 19}));
}

// The record holds four prices indexed by currency, then the currency, then the former price. The
// first record picks prices[1] and shows 9.99 next to 4.99; the second picks prices[3] and, with a
// former price of 0, shows 2.99 alone. The set message replaces the text of the existing label.
TEST(StoreStart, PriceLabelShowsAndReplacesItsRecord) {
    CFrameHarness frames;
    FrameTestWaitingTexts();
    StorePriceRecord first = {{0, 4.99f, 0, 0}, 1, 9.99f};
    uint32_t label = FrameCreate(1, 0, 2, StorePriceLabelProc, &first, nullptr);
    Array<char16_t> coded;
    CtlTextMlGetCodedText(label, &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), "78936{33142{\"9.99\"},33142{\"4.99\"}}");
    StorePriceRecord second = {{0, 0, 0, 2.99f}, 3, 0};
    FrameSendMsg(label, STORE_PRICE_MSG_SET, &second, nullptr);
    CtlTextMlGetCodedText(label, &coded);
    EXPECT_EQ(FrameTestReadableText(coded.Ptr()), "34891{\"2.99\"}");
}

TEST(StoreStart, SafeInputDropsMarkupCharacters) {
    CFrameHarness frames;
    uint32_t input = FrameCreate(1, 0, 2, CFrameHarness::Proc(0), nullptr, nullptr);
    // The class is pushed on top of the harness's own procedure, so it sees a character first and
    // the handler below hears just what it lets through.
    FramePushClass(input, StoreSafeTextClassProc, 0);
    std::u16string typed;
    frames.On(0, FRAME_MSG_CHAR, [&typed](const FrameMsgHdr*, void* p1, void*) {
        typed += (char16_t)((const FrameCharMsg*)p1)->character;
    });
    for (char16_t c : std::u16string(u"a<b>c")) {
        FrameCharMsg msg = {c, 0, 0};
        IFrame::FrameSendRecord(IFrame::FrameFromId(input), FRAME_MSG_CHAR, &msg, nullptr);
    }
    EXPECT_EQ(typed, u"abc");
}

// The strip finds its cart by broadcasting for it, so the test's store frame has to be subscribed
// and answering before the strip is created. Its tiles exist as soon as FrameCreate returns, each
// under its entry number as child code.
TEST(StoreStart, TheStripTilesTheFeaturedEntriesAndItsHeaderOpensTheCategory) {
    CStoreTestArchive archive;  // the tiles ask it for their pictures
    CFrameHarness frames;
    FrameTestWaitingTexts();
    frames.LogOnly({0xFFFF});  // no message has this id: the fakes' calls alone
    g_fakeStoreRegion = 1;
    CShopCart cart;
    PriceAllBut(&cart, {});
    CartSetPromotionFlags(&cart, 0x1000);  // a row of three
    const uint32_t store = FrameCreate(1, 0, 0, CFrameHarness::Proc(0), nullptr, nullptr);
    std::vector<uint32_t> opened;
    frames.On(0, STORE_MSG_GET_CART, [&cart](const FrameMsgHdr*, void*, void* p2) { *(CShopCart**)p2 = &cart; });
    frames.On(0, STORE_MSG_SET_CATEGORY, [&opened](const FrameMsgHdr*, void* p1, void*) {
        opened.push_back(StoreMsgValue(p1));
    });
    FrameSubscribeMsg(store, STORE_MSG_GET_CART);
    FrameSubscribeMsg(store, STORE_MSG_SET_CATEGORY);
    const uint32_t strip = FrameCreate(1, 0, 1, StoreStripProc, (void*)STORE_STRIP_TYPE_FEATURED, nullptr);
    const uint32_t row = FrameGetChild(strip, STORE_STRIP_CHILD_LIST);
    for (uint32_t entry : {70u, 79u, 98u}) EXPECT_TRUE(FrameGetChild(row, entry)) << entry;
    EXPECT_FALSE(FrameGetChild(row, 61));
    // Drops the calls logged while the strip was built, so that the comparison at the end sees the
    // click alone.
    CallLogTake();
    const uint32_t header = FrameGetChild(strip, STORE_STRIP_CHILD_HEADER);
    // Sent in the link's name to its parent, the header. The strip type given at creation comes
    // back as the category to open.
    FrameNotifyParent(FrameGetChild(header, STORE_STRIP_HEADER_LINK), 8, nullptr, nullptr);
    EXPECT_EQ(opened, (std::vector<uint32_t>{STORE_STRIP_TYPE_FEATURED}));
    EXPECT_EQ(CallLogText(CallLogTake()), "Click\n");
}
