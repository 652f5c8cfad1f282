// The inventory window on the mobile HUD drawn by the real OpenGL ES 3 device headless: a real
// view with the mobile HUD opens it on its menu's page, the backpack open above the bag bar and
// trash, the potion clicked so its tooltip fills the pane in the middle with the interaction
// strip's buttons under it, the carried gold, and the equipment pane on the left; art and
// forms from the test archive, the item client's reads as knobs (goldens/README.md says what
// it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameInternal.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Net/Cli/Feature.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmTipItem.h"
#include "Game/Ui/Game/GmView.h"
#include "Game/Ui/Game/InvBag.h"
#include "Game/Ui/Game/Inventory/Inv.h"
#include "Game/Ui/UiContext.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/UiGoldenScreen.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeGmViewNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefWindows.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

// A phone's screen of 20:9 (536 units high, the least the frame system lays out).
constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 460;
constexpr uint32_t GOLDEN_LANGUAGE = 16;
constexpr uint32_t SELF = 7, OWN = 1;
constexpr uint32_t BACKPACK = 50, POTION = 71, STACK = 31;
constexpr uint32_t PAGE_INVENTORY = 5;
constexpr uint8_t ITEM_TYPE_BAG = 3;

void Item(uint32_t id, uint8_t type, uint32_t file) {
    ItemCliData data = {};
    data.type = type;
    data.fileId = file;
    g_fakeUi.items[id] = data;
    g_fakeGmAction.items[id].bagOwner = OWN;
}

void SendMouse(uint32_t frameId, uint32_t msg, float x, float y) {
    FrameMouseMsg m = {};
    m.button = FRAME_BUTTON_LEFT;
    m.x = x;
    m.y = y;
    m.over = 1;
    IFrame::FrameSendRecord(IFrame::FrameFromId(frameId), msg, &m, nullptr);
}

void Settle(CFrameDriverHarness& h) {
    for (int i = 0; i < 6; ++i) {
        h.Run(16);
        GrTextureTestFinishFiles();
    }
}

}  // namespace

TEST(InvMobileGolden, ABagOpenAnItemsTooltipAndTheGold) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            g_fakeUiPrefWindows = {};
            g_fakeGmView = {};
            g_fakeGmItemReads = {};
            FakeGmActionReset();
            FakeGmSkReset();
            FakeUiRegisterTextFilesOnce();
            // The English texts (the bag's caption, the gold's figures, the buttons) are the test
            // archive's string files of language 16, which nothing else registers.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(UiGolden::FORM_FILE).path);
            g_fakeUi.controlled = SELF;
            g_fakeUi.serverFeatures = {FEATURE_MOBILE_HUD};
            g_fakeUiPrefs.values[INV_PREF_OPEN_BAG] = 1;  // the backpack, remembered open
            Item(BACKPACK, ITEM_TYPE_BAG, 0x1102);
            Item(POTION, 9, 0x1101);  // archive textures: no placeholder
            Item(STACK, 11, 0x1104);
            g_fakeGmItemReads.quantities[STACK] = 25;
            g_fakeGmItemReads.gold = 1500;
            g_fakeGmAction.bagItems = {{0, BACKPACK}};
            g_fakeGmAction.bags = {{0, {POTION, STACK, 0, 0, 0, 0, 0, 0, 0, 0}}};
            GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, InvProc);
            UiContextCreate();
            const uint32_t parent = UiGolden::CreateScreen(h);
            const uint32_t view = FrameCreate(parent, FRAME_STYLE_FILL, 6, GmViewProc, nullptr, u"GmView");
            ASSERT_TRUE(GmViewIsMobileHud());
            GmViewDialogToggle(view, GM_VIEW_DLG_INVENTORY, nullptr);
            const uint32_t menu = FrameGetChild(view, GM_VIEW_CHILD_MOBILE_MENU);
            const uint32_t window = menu ? FrameGetChild(menu, PAGE_INVENTORY) : 0;
            ASSERT_NE(window, 0u);
            Settle(h);
            // The potion's position clicked: its tooltip takes the pane, the strip its item.
            const uint32_t pane = FrameGetChild(window, 0);
            ASSERT_NE(pane, 0u);
            const uint32_t potion = FrameGetChild(pane, INV_BAG_CHILD_FIRST);
            SendMouse(potion, FRAME_MSG_MOUSE_DOWN, 5, 5);
            SendMouse(potion, FRAME_MSG_MOUSE_UP, 5, 5);
            EXPECT_TRUE(FrameHasClass(FrameGetChild(window, INV_CHILD_TIP), GmTipItemProc));
            Settle(h);
            image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
            FrameDestroy(view);
            FrameDestroy(parent);
            UiContextDestroy();
            GmViewDialogSetProc(GM_VIEW_DLG_INVENTORY, nullptr);
        }
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/InventoryMobile.png",
                              {3, 1, 64});
    });
}
