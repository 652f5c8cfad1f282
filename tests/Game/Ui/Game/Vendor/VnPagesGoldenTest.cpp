// The merchant's buy page and the crafter's page drawn by the real OpenGL ES 3 device headless,
// placed by the archive's forms, the clients as the vendor's knobs and no string files
// (tests/Game/Ui/goldens/README.md says what each shows and how it was made).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Engine/Controls/CtlFrameList.h"
#include "Engine/Controls/CtlView.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FrameMouse.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameRect.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Char/Cli/CharCliNotice.h"
#include "Game/Const/ConstItem.h"
#include "Game/Item/Cli/ItemCli.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmGold.h"
#include "Game/Ui/Game/Vendor/VnBagSelect.h"
#include "Game/Ui/Game/Vendor/VnBuy.h"
#include "Game/Ui/Game/Vendor/VnCraft.h"
#include "Game/Ui/Game/Vendor/VnGuildAddService.h"
#include "Game/Ui/Game/Vendor/VnItem.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeVnReads.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;  // the interface at its design size: a unit a pixel
constexpr uint32_t PAGE_W = 480, PAGE_H = 400;
constexpr uint32_t PICTURE_W = 240, PICTURE_H = 200;  // the page box-scaled by 2
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;
constexpr uint32_t OWNER = 1;

// Items the item client holds: an archive texture each, so no placeholder is drawn.
void Known(std::initializer_list<uint32_t> ids) {
    for (uint32_t id : ids) {
        ItemCliData data = {};
        data.fileId = 0x1101;
        g_fakeUi.items[id] = data;
    }
}

// The page of `proc` made with `record` on the screen, drawn for 30 frames after `ready` ran on
// it, box-scaled.
template <typename Ready>
std::vector<uint32_t> Draw(FrameProc proc, const void* record, Ready ready) {
    std::vector<uint32_t> image;
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    GrTextureSetModificationBudget(false);
    FakeUiRegisterTextFilesOnce();  // the archive has no string files: the texts stay empty
    FrameLoadFormFile(UiArtPath(FORM_FILE).path);
    // The view's item picture and gold figure, as the program gives them to the vendor pages.
    const VnItemControls controls = {GmCtlItemImageProc, nullptr, GmGoldProc, nullptr};
    VnSetItemControls(&controls);
    const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
    const uint32_t page = FrameCreate(parent, 0, 4, proc, (void*)record, nullptr);
    const MathVec2 off = {0.0f, 0.0f}, size = {(float)PAGE_W, (float)PAGE_H};
    FrameSetRect(page, &off, &size);
    ready(page);
    for (int i = 0; i < 30; ++i) {
        h.Run(16);
        if (i % 10 == 0) GrTextureTestFinishFiles();
    }
    image = Golden::BoxScale(FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PAGE_W, PAGE_H), PAGE_W, PAGE_H,
                             2);
    FrameDestroy(parent);
    VnSetItemControls(nullptr);
    GrTextureSetModificationBudget(true);
    return image;
}

}  // namespace

// Three goods at the merchant's factor, the second selected with its detail and quantity.
TEST(VnPagesGolden, TheBuyPageWithASelectedGood) {
    EXPECT_IN_CHILD({
        FakeVnReset();
        g_fakeUi = {};
        Known({21, 22, 23});
        g_fakeVn.gold = 1000;
        g_fakeVn.items[21] = {.value = 50};
        g_fakeVn.items[22] = {.value = 2, .dataFlags = 0x80000, .described = true};
        g_fakeVn.items[23] = {.value = 700};
        const uint32_t goods[3] = {21, 22, 23};
        CharCliNoteCombat offer = {CHAR_TRANSACTION_BUY, 9, 0, 1, {}, goods, nullptr, 0};
        const float factor = 1.0f;
        std::memcpy(&offer.words[0], &factor, sizeof(factor));
        offer.words[1] = 3;
        const std::vector<uint32_t> image = Draw(VnBuyProc, &offer, [](uint32_t page) {
            CtlFrameListSelect(CtlViewGetPage(FrameGetChild(page, VN_BUY_CHILD_LIST)), 22);
        });
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/VnBuy.png", {3, 1, 64});
    });
}

// Two recipes of one formula: materials and gold for one craft of the first; the second needs
// 255 times the materials and cannot be made. The first is selected.
TEST(VnPagesGolden, TheCrafterWithACraftableAndAnUnaffordableRecipe) {
    EXPECT_IN_CHILD({
        FakeVnReset();
        g_fakeUi = {};
        Known({60, 61, 100});
        uint32_t formula = ITEM_FORMULAS;
        for (uint32_t i = 0; i < ITEM_FORMULAS && formula == ITEM_FORMULAS; ++i) {
            const ConstItemFormula* f = ConstItemGetFormula(i);
            if (f && f->materialCount == 1 && f->gold && !f->skillPoints && f->materials[0].count >= 2) formula = i;
        }
        ASSERT_LT(formula, ITEM_FORMULAS);
        const ConstItemFormula& f = *ConstItemGetFormula(formula);
        g_fakeVn.owner = OWNER;
        g_fakeVn.gold = 2 * f.gold;
        g_fakeVn.items[60] = {.formula = formula, .formulaQuantity = 1};
        g_fakeVn.items[61] = {.formula = formula, .formulaQuantity = 255};
        g_fakeVn.items[100] = {.quantity = 3 * f.materials[0].count, .material = true,
                               .element = f.materials[0].element, .type = 11};
        g_fakeVn.carried.push_back(100);
        const uint32_t goods[2] = {60, 61};
        const CharCliNoteCombat offer = {CHAR_TRANSACTION_CRAFT, 9, 0, 1, {0, 2}, goods, nullptr, 0};
        const std::vector<uint32_t> image = Draw(VnCraftProc, &offer, [](uint32_t page) {
            CtlFrameListSelect(CtlViewGetPage(FrameGetChild(page, VN_CRAFT_CHILD_LIST)), 60);
        });
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/VnCraft.png", {3, 1, 64});
    });
}

// The guild services' rows, services 1 to 14 in two rows of seven, each row's icon child
// filling its 64 x 64 cell (the test places it: the archive's forms do not lay out the rows):
// the numbered icons of art 175137 as the service table picks them (services 12 to 14 take
// icons 14, 12 and 13).
TEST(VnPagesGolden, TheGuildServicesIcons) {
    EXPECT_IN_CHILD({
        FakeVnReset();
        g_fakeUi = {};
        constexpr uint32_t W = 448, H = 128, CELL = 64;
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            FakeUiRegisterTextFilesOnce();
            const VnItemControls controls = {GmCtlItemImageProc, nullptr, GmGoldProc, nullptr};
            VnSetItemControls(&controls);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            for (uint32_t service = 1; service <= 14; ++service) {
                const VnGuildServiceRowParam param = {service, 0};
                const uint32_t row = FrameCreate(parent, 0, service, VnGuildServiceRowProc, (void*)&param, nullptr);
                const uint32_t cell = service - 1;
                // Frame rects count upwards: the first seven along the top.
                const MathVec2 at = {(float)(cell % 7 * CELL), (float)((1 - cell / 7) * CELL)},
                               size = {(float)CELL, (float)CELL};
                FrameSetRect(row, &at, &size);
                const MathVec2 origin = {0.0f, 0.0f};
                FrameSetRect(FrameGetChild(row, VN_SERVICE_ROW_CHILD_ICON), &origin, &size);
                FrameShow(FrameGetChild(row, VN_SERVICE_ROW_CHILD_COST), false);  // the icons alone
            }
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, W, H);
            FrameDestroy(parent);
            VnSetItemControls(nullptr);
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, W, H, std::string(TV_GOLDEN_DIR) + "/VnGuildServices.png", {3, 1, 64});
    });
}

// The vendor's bag buttons at the design size, a unit a pixel: the equipped items' button
// checked, bags in slots 0, 1 and 3 (slot 0's shown, so checked), slots 2 and 4 empty and
// disabled, and the pointer over slot 1's button, which draws the highlight (art 134700) over it.
TEST(VnPagesGolden, TheBagButtonsWithOneUnderThePointer) {
    EXPECT_IN_CHILD({
        FakeVnReset();
        g_fakeUi = {};
        g_fakeVn.bagItems[0] = 31;
        g_fakeVn.bagItems[1] = 32;
        g_fakeVn.bagItems[3] = 33;
        g_fakeVn.bagShown[0] = true;
        constexpr uint32_t W = 192, H = 32;
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            FakeUiRegisterTextFilesOnce();
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t bags = FrameCreate(parent, VN_BAG_SELECT_STYLE_EQUIPPED, 4, VnBagSelectProc, nullptr, nullptr);
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)W, (float)H};
            FrameSetRect(bags, &off, &size);
            for (int i = 0; i < 10; ++i) h.Run(16);
            // The pointer over the middle of slot 1's button, in screen fractions.
            const uint32_t button = FrameGetChild(bags, 1);
            MathVec2 buttonSize{}, middle{}, screen{};
            FrameGetPlacement(button, nullptr, &buttonSize, nullptr, nullptr);
            const MathVec2 inButton = {buttonSize.x / 2.0f, buttonSize.y / 2.0f};
            FrameMapPoint(&middle, button, &inButton, 0);
            FrameGetScreenSize(&screen);
            const MathVec2 pointer = {middle.x / screen.x, middle.y / screen.y};
            FrMouseMove(&pointer);
            for (int i = 0; i < 30; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            EXPECT_TRUE(FrameHasMouseFocus(button));
            EXPECT_FALSE(FrameIsEnabled(FrameGetChild(bags, 2)));
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, W, H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, W, H, std::string(TV_GOLDEN_DIR) + "/VnBagButtons.png", {3, 1, 64});
    });
}
