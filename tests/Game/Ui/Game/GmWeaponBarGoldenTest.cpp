// The weapon bar of four sets drawn by the real OpenGL ES 3 device headless at 256 x 64, its
// art from the test archive and the item client as knobs, against a checked-in picture
// (goldens/README.md says how it was made and what it shows).
#include "Game/Ui/Game/GmWeaponBar.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameKey.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeGmActionNeighbours.h"
#include "support/fakes/FakeUiNeighbours.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 64;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t KEY_REMAP_ENTRIES = 117;
constexpr uint32_t WEAPON = 100, OFF_HAND = 101;

}  // namespace

// Four sets in one row, each overlapping the next by a quarter; set 1 is current (full size,
// lit); keys 1 to 4 switch to sets 0 to 3 and their glyph cells sit in the lower-left corners.
// Set 0 holds a weapon, set 1 an off-hand item, set 2 both (the weapon's icon over the
// off-hand's), set 3 nothing.
TEST(GmWeaponBarGolden, FourSetsWithTheirItems) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            g_fakeUi = {};
            g_fakeUiPrefs = {};
            FakeGmActionReset();
            g_fakeGmAction.currentSet = 1;
            // The weapon's icon is the test archive's wood, the off-hand's its grey checker.
            ItemCliData weapon = {}, offHand = {};
            weapon.fileId = 0x1101;
            offHand.fileId = 0x1102;
            g_fakeUi.itemIconsFromFiles = true;
            g_fakeUi.items[WEAPON] = weapon;
            g_fakeUi.items[OFF_HAND] = offHand;
            g_fakeGmAction.setItems[0][0] = WEAPON;
            g_fakeGmAction.setItems[1][1] = OFF_HAND;
            g_fakeGmAction.setItems[2][0] = WEAPON;
            g_fakeGmAction.setItems[2][1] = OFF_HAND;
            for (uint32_t pref = 13; pref < 17; ++pref) g_fakeUiPrefs.flags[pref] = 1;
            uint32_t remap[KEY_REMAP_ENTRIES];
            FrameKeyGetRemapTable(KEY_REMAP_ENTRIES, remap);
            for (uint32_t set = 0; set < 4; ++set) remap[49 + set] = 129 + set;
            FrameKeySetRemapTable(KEY_REMAP_ENTRIES, remap);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
            const uint32_t bar = FrameCreate(parent, 0, 125, GmWeaponBarProc, nullptr, u"WeaponBar");
            MathVec2 offset = {0, 0}, size = {(float)PICTURE_W, (float)PICTURE_H};
            FrameSetRect(bar, &offset, &size);
            FrameLayoutRun();
            for (int i = 0; i < 20; ++i) {
                h.Run(16);
                GrTextureTestFinishFiles();
            }
            image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
            FrameDestroy(parent);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/WeaponBar.png", {3, 1, 64});
    });
}
