// The account storage window drawn by the real OpenGL ES 3 device headless: its first page
// open with three stored items, the deposit and withdraw buttons, the tabs with the shut pages
// faded and the material storage tab; art and forms from the test archive, the item client's
// reads as knobs (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Game/Inventory/InvAccount.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 256;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t GOLDEN_LANGUAGE = 16;

}  // namespace

TEST(InvAccountGolden, APageAndTheMaterialTab) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeGmItemReads = {};
            g_fakeUiPrefs = {};
            FakeGmActionReset();
            FakeUiRegisterTextFilesOnce();
            // The picture's English texts are the test archive's string files of language 16,
            // which nothing else registers.
            TextSetDownloadFunc([](uint32_t) {}, 1024);
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            g_fakeGmAction.storageBags = 6;
            for (uint32_t bag = 0; bag < 6; ++bag) g_fakeGmAction.bags[INV_ACCOUNT_FIRST_BAG + bag] = std::vector<uint32_t>(5, 0);
            g_fakeGmAction.bags[INV_ACCOUNT_FIRST_BAG] = {100, 0, 101, 0, 102};
            g_fakeGmAction.bags[INV_ACCOUNT_BAG_MATERIALS] = std::vector<uint32_t>(41, 0);
            for (uint32_t item : {100u, 101u, 102u}) {
                ItemCliData data = {};
                data.fileId = 0x1101;  // an archive texture: no placeholder
                g_fakeUi.items[item] = data;
                g_fakeGmItemReads.quantities[item] = item - 98;
            }
            g_fakeGmItemReads.gold = 1500;
            g_fakeGmItemReads.storageGold = 25000;
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            InvAccountParams params = {0, 1, 0};
            const uint32_t window = FrameCreate(parent, 0x300, 37, InvAccountProc, &params, u"InvAccount");
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(window, &off, &size);
            for (int i = 0; i < 10; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/InvAccount.png", {3, 1, 64});
    });
}
