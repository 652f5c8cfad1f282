// The item slot pictures drawn by the real OpenGL ES 3 device headless, the
// art and forms from the test archive (its atlases are numbered cells, so the picture shows
// the cell each state chose), the item client's reads as knobs, against a checked-in picture
// (goldens/README.md says what it shows).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Text/Text.h"
#include "Game/Const/Const.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmCtlItemImage.h"
#include "Game/Ui/Game/GmGold.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmItemReads.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 600, PICTURE_H = 128;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr float SIDE = 48.0f, STEP = 54.0f;
constexpr uint32_t UI_FORM_FILE = 96337;
constexpr uint32_t GOLDEN_LANGUAGE = 16;

struct Slot {
    uint32_t flags, count, hotkey, itemFlags;
};

}  // namespace

// Top row, left to right: a plain slot; selected and dragged (background cell 2, overlay 3)
// with 2 in the stack; mark B over mark A with hotkey 1; highlighted with 250; dimmed with a
// count of 1000; 10000 drawn as 9999 with hotkey 0; rarity colours (flag preference on) red,
// green, purple and gold; hotkey 0x2C (no label).
TEST(GmItemGolden, SlotsOverTheFlagCases) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeGmItemReads = {};
            g_fakeUiPrefs = {};
            g_fakeUiPrefs.flags[GM_CTL_ITEM_PREF_RARITY] = 1;
            FakeUiRegisterTextFilesOnce();
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t SHOW = GM_CTL_ITEM_FLAG_SHOW_COUNT;
            const Slot slots[] = {
                {0, 1, 0, 0},
                {SHOW | 0x4 | 0x1000, 2, 0, 0},
                {SHOW | 0x80 | 0x40, 1, 0x31, 0},
                {SHOW | 0x800, 250, 0, 0},
                {SHOW | 0x8, 1000, 0, 0},
                {SHOW, 10000, 0x30, 0},
                {0, 1, 0, 0x10 | 0x10000000},
                {0, 1, 0, 0x10},
                {0, 1, 0, 0x400000},
                {0, 1, 0, 0x20000},
                {SHOW, 3, 0x2C, 0},
            };
            uint32_t index = 0;
            for (const Slot& s : slots) {
                const uint32_t item = 100 + index;
                ItemCliData data = {};
                data.fileId = 0x1101;  // an archive texture: no placeholder
                data.flags = s.itemFlags;
                g_fakeUi.items[item] = data;
                g_fakeGmItemReads.quantities[item] = s.count;
                GmCtlItemImageParams params = {s.flags, 0, item, GM_CTL_ITEM_TYPE_ITEM};
                const uint32_t slot = FrameCreate(parent, 0, index + 1, GmCtlItemImageProc, &params, nullptr);
                const MathVec2 off = {5.0f + STEP * (float)index, 70.0f}, size = {SIDE, SIDE};
                FrameSetRect(slot, &off, &size);
                if (s.hotkey) FrameSendMsg(slot, GM_CTL_ITEM_MSG_SET_HOTKEY, (void*)(uintptr_t)s.hotkey, nullptr);
                ++index;
            }
            for (int i = 0; i < 10; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        // Block-compressed art sampled at another rounding on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/ItemSlots.png", {3, 1, 64});
    });
}

// Top row, left to right, gold displays: 999 (gold only), 1005 (platinum 1 and gold 5),
// platinum always shown with 5, and a price of 1500 with 1499 carried in the warning colour.
// Below them the gold edit of the carried purse (12345 carried) set to 12345: platinum box
// 12, gold box 345, each with its spinner and coin. The figures read in English (language 16
// of the test archive).
TEST(GmItemGolden, GoldFiguresAndTheGoldEdit) {
    EXPECT_IN_CHILD({
        constexpr uint32_t W = 600, H = 110;
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeGmItemReads = {};
            g_fakeUiPrefs = {};
            g_fakeGmItemReads.gold = 1499;
            FakeUiRegisterTextFilesOnce();
            // The figures' texts are the test archive's string files of language 16, which
            // nothing else registers.
            TextSetLanguageFiles(GOLDEN_LANGUAGE, CONST_TEXT_FILES, ConstTextGetFileIds(GOLDEN_LANGUAGE));
            TextSetLanguage(GOLDEN_LANGUAGE);
            FrameLoadFormFile(UiArtPath(UI_FORM_FILE).path);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            struct Figure {
                uint32_t style, amount;
            } figures[] = {{0, 999}, {0, 1005}, {GOLD_STYLE_ALWAYS_PLATINUM, 5}, {GOLD_STYLE_SHOW_AFFORDABILITY, 1500}};
            uint32_t code = 1;
            for (const Figure& f : figures) {
                const uint32_t gold = FrameCreate(parent, f.style | GOLD_STYLE_NO_DRAG, code, GmGoldProc, nullptr, nullptr);
                FrameSendMsg(gold, GOLD_MSG_SET_AMOUNT, (void*)(uintptr_t)f.amount, nullptr);
                const MathVec2 off = {10.0f + 145.0f * (float)(code - 1), 64.0f}, size = {135.0f, 32.0f};
                FrameSetRect(gold, &off, &size);
                ++code;
            }
            g_fakeGmItemReads.gold = 12345;
            const uint32_t edit = FrameCreate(parent, GOLD_EDIT_STYLE_CARRIED, code, GmGoldEditProc, nullptr, nullptr);
            FrameSendMsg(edit, GOLD_EDIT_MSG_SET_VALUE, (void*)(uintptr_t)12345, nullptr);
            const MathVec2 off = {10.0f, 14.0f}, size = {200.0f, 32.0f};
            FrameSetRect(edit, &off, &size);
            for (int i = 0; i < 10; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, W, H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, W, H, std::string(TV_GOLDEN_DIR) + "/GoldEdit.png", {3, 1, 64});
    });
}
