// The store frame on its start page and on a category page, drawn by the real OpenGL ES 3
// device headless over the real model engine: the backdrop's theme model in the page's colour
// (and on the category page its textured quad), the pages, the logo and the top bar, against
// checked-in images (goldens/README.md says how they were made).
#include <gtest/gtest.h>

#include <bit>
#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Net/Cli/NetGameClientTypes.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Store/Store.h"
#include "Game/Ui/Store/StoreData.h"
#include "Game/Ui/Store/StoreMsg.h"
#include "Game/Ui/Store/StoreShopCart.h"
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

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // the store's design size
constexpr uint32_t UNDER = 0xFF000000;               // the store clears its own rectangle
constexpr uint32_t UI_FORM_FILE = 96337;             // the interface's form file

void Deliver(uint32_t code, const void* payload, uint32_t bytes) {
    FrameAppEventMsg event = {code, 0, bytes, payload};
    IFrame::FrameBroadcast(FRAME_MSG_APP_EVENT, &event, nullptr);
}

// The store opened as the game root opens it, the shop session started with every product in
// the catalogue, then left long enough for the colour spring (1 s), the model's fade and the
// pages' fades; with a category, that category's page is shown first. The screen read back.
std::vector<uint32_t> DrawStore(bool category) {
    std::vector<uint32_t> image;
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    FrameTestWaitingTexts();
    FrameLoadFormFile(UiArtPath(UI_FORM_FILE).path);  // the store's pages place by "Store-Base"
    g_fakeStoreRegion = 1;
    const uint32_t parent = FrameGolden::ScreenParent(h, UNDER);
    StoreOpenRecord open = {0, 0, 0};
    // As the game root opens it: the frame draws its backdrop scene.
    const uint32_t store = FrameCreate(parent, FRAME_STYLE_RENDER_3D, 4, StoreFrameProc, &open, nullptr);
    FrameGolden::FillScreen(store);

    const uint32_t initError = 0;
    Deliver(NET_RESULT_SHOP_INIT, &initError, sizeof(initError));
    NetShopCatalog catalog = {};
    catalog.currency = 1;
    for (uint32_t code = 1; code <= NET_SHOP_ITEMS; ++code) {
        catalog.values[catalog.count] = code;
        catalog.itemWords[1][catalog.count++] = std::bit_cast<uint32_t>(4.99f);
    }
    Deliver(NET_RESULT_SHOP_CATALOG, &catalog, sizeof(catalog));
    if (category) FrameBroadcastMsg(STORE_MSG_SET_CATEGORY, StoreMsgParam(0), nullptr);

    for (int i = 0; i < 240; ++i) {
        h.Run(16);
        if (i % 10 == 0) GrTextureTestFinishFiles();
    }
    image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
    FrameDestroy(parent);
    return image;
}

}  // namespace

TEST(StoreFrameGolden, TheStartPageOverItsBackdrop) {
    EXPECT_IN_CHILD({
        const std::vector<uint32_t> image = DrawStore(false);
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/StoreStartPage.png",
                              {3, 1, 64});
    });
}

// A category page: the logo and the top bar over the backdrop's textured quad, which stops
// short of the categories' band at the top.
TEST(StoreFrameGolden, ACategoryPageOverTheBackdropQuad) {
    EXPECT_IN_CHILD({
        const std::vector<uint32_t> image = DrawStore(true);
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/StoreCategoryPage.png",
                              {3, 1, 64});
    });
}
