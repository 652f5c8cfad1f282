// The store's details page of a product on sale with the navigation bar's cart drawer open,
// drawn by the real OpenGL ES 3 device headless with the test archive's fonts and store art,
// against a checked-in image (goldens/README.md says how it was made).
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Engine/Controls/CtlBtn.h"
#include "Engine/Controls/CtlText.h"
#include "Engine/Controls/CtlTextMl.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreDetails.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreNav.h"
#include "Game/Ui/Store/StoreShopCart.h"
#include "Game/Ui/Store/StoreStart.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeStoreReads.h"

// The event recorder's switch around password entry: nothing records this test.
void EvtRecSecretEntryBegin() {}
void EvtRecSecretEntryEnd() {}

namespace {

constexpr uint32_t SCREEN_W = 640, SCREEN_H = 480;
constexpr uint32_t BACKDROP = 0xFF203048;
constexpr uint32_t ON_SALE = 63, IN_CART = 15;

void PriceEverything(CShopCart* cart) {
    NetShopCatalog catalog = {};
    catalog.currency = 1;
    for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
        catalog.values[catalog.count] = code;
        catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(9.98f);
    }
    ASSERT_TRUE(CartTakeCatalog(cart, catalog));
}

uint32_t FirstRow(uint32_t list) {
    const uint32_t items = CtlViewGetPage(FrameGetChild(list, STORE_CART_LIST_CHILD_VIEW));
    return FrameGetRelated(items, FRAME_RELATION_CHILD_FIRST, 0);
}

}  // namespace

TEST(StoreGolden, TheDetailsOfAProductOnSaleWithTheCartDrawerOpen) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            FrameTestWaitingTexts();
            g_fakeStoreRegion = 1;
            CShopCart cart;
            PriceEverything(&cart);
            CartSetPromotionFlags(&cart, 0x10);  // the editions' sale: entry 63 at half price

            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            h.Frames().On(0, STORE_MSG_GET_CART, [&cart](const FrameMsgHdr*, void*, void* p2) { *(CShopCart**)p2 = &cart; });
            FrameSubscribeMsg(parent, STORE_MSG_GET_CART);

            const uint32_t details = FrameCreate(parent, 0, 1, StoreDetailsProc, nullptr, nullptr);
            FramePushClass(details, StorePanelClassProc, 0);
            MathVec2 at = {12.0f, 140.0f}, size = {224.0f, 300.0f};
            FrameSetRect(details, &at, &size);
            FrameSendMsg(details, STORE_DETAILS_MSG_SHOW, StoreMsgParam(ON_SALE), nullptr);

            const uint32_t bar = FrameCreate(parent, 0, 13, StoreNavBarProc, nullptr, nullptr);
            at = {0.0f, 8.0f}, size = {(float)SCREEN_W, 48.0f};
            FrameSetRect(bar, &at, &size);
            CartAdd(&cart, IN_CART);  // the first line opens the drawer

            // The test archive has no string files: literal stand-ins of the texts.
            CtlTextMlSetText(FrameGetChild(details, STORE_DETAILS_CHILD_DESCRIPTION),
                             u"The Editions Pack: every campaign's extras, half price while the sale lasts.");
            CtlTextMlSetText(FrameGetChild(details, STORE_DETAILS_CHILD_PRICE), u"$9.98  $4.99");
            FrameSendMsg(FrameGetChild(details, STORE_DETAILS_CHILD_ADD), CTL_BTN_MSG_SET_TEXT, (void*)u"Add to cart",
                         nullptr);
            const char16_t* captions[] = {u"Cart", u"Checkout", u"Leave"};
            for (uint32_t code = 0; code < 3; ++code)
                CtlTextSetText(FrameGetChild(FrameGetChild(bar, code), 0), captions[code]);
            const uint32_t list = FrameGetChild(bar, STORE_NAV_CHILD_LIST);
            const uint32_t row = FirstRow(list);
            ASSERT_TRUE(row);
            CtlTextSetText(FrameGetChild(row, STORE_CART_ROW_CHILD_NAME), u"Campaign");
            CtlTextMlSetText(FrameGetChild(row, STORE_CART_ROW_CHILD_PRICE), u"$9.98");
            FrameSendMsg(FrameGetChild(row, STORE_CART_ROW_CHILD_REMOVE), CTL_BTN_MSG_SET_TEXT, (void*)u"X", nullptr);
            FrameSendMsg(FrameGetChild(list, STORE_CART_LIST_CHILD_CHECKOUT), CTL_BTN_MSG_SET_TEXT, (void*)u"Checkout",
                         nullptr);
            FrameSendMsg(FrameGetChild(list, STORE_CART_LIST_CHILD_CLOSE), CTL_BTN_MSG_SET_TEXT, (void*)u"Close",
                         nullptr);

            // Long enough for the drawer's spring and the fades to come to rest.
            for (int i = 0; i < 120; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(parent);
        }
        // Glyph edges rounded the other way on another Mesa or CPU path.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/StoreDetailsOnSale.png",
                              {3, 1, 64});
    });
}
