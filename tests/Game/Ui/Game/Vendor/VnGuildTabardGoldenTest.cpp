// The tabard page drawn by the real OpenGL ES 3 device headless, for a player in a guild with
// a cape: the archive's figure in the doll control wearing the design, the colour, emblem and
// pattern editors, the zoom arrow and the buttons, placed by the archive's forms; the clients
// as the vendor's knobs and no string files (goldens/README.md says what it shows and how it
// was made).
#include "Game/Ui/Game/Vendor/VnGuildTabard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Frame/FrameForm.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Controls/UiArt.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/Vendor/VnTransaction.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"
#include "support/fakes/FakeVnReads.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 512;
constexpr uint32_t PAGE_W = 420, PAGE_H = 400;
constexpr uint32_t PICTURE_W = 210, PICTURE_H = 200;  // the page box-scaled by 2
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t FORM_FILE = 96337;

// The game view's agent doll stands on the doll control; here the doll control itself shows the
// archive's figure and takes the page's three messages.
void FigureDollProc(const FrameMsgHdr* hdr, void* p1, void* p2) {
    switch (hdr->msgId) {
        case VN_DOLL_MSG_SET_AGENT: return;
        case VN_DOLL_MSG_SET_TABARD: FrameSendMsg(hdr->frameId, DOLL_MSG_SET_COLORS, p1, nullptr); return;
        case VN_DOLL_MSG_POSE: {
            const GmDollPoseMsg pose = {((const VnDollPose*)p1)->kind, 1};
            FrameSendMsg(hdr->frameId, DOLL_MSG_POSE, (void*)&pose, nullptr);
            return;
        }
        case FRAME_MSG_CREATE:
            GmDollProc(hdr, p1, p2);
            FrameSendMsg(hdr->frameId, DOLL_MSG_SET_APPEARANCE,
                         (void*)(uintptr_t)FakeCpsAppearance(0, 0, 0, 1, 0, 0, 0, 0), nullptr);
            return;
        default: GmDollProc(hdr, p1, p2); return;
    }
}

}  // namespace

TEST(VnGuildTabardGolden, ThePageWithTheDollWearingTheDesign) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image;
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
            GrTextureSetModificationBudget(false);
            FrameTestWaitingTexts();  // the archive has no string files: the texts stay empty
            CpsInit();
            g_fakeCpsNeighbours = {};
            FakeVnReset();
            RandSeed(1234, 5678);
            FrameLoadFormFile(UiArtPath(FORM_FILE).path);
            g_fakeVn.guildId = 3;
            g_fakeVn.guildRank = 5;
            g_fakeVn.gold = 2000;
            g_fakeVn.cape = {0x1C, 0x48, 0xF8, 0, 0, 1, 0};  // emblem 1, an archive picture
            const VnTabardControls controls = {FigureDollProc, nullptr};
            VnSetTabardControls(&controls);
            const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP, [] {
                CpsUpdatePending();
                ModelFrameUpdate(0.016f);
            });
            const VnServiceRecord record = {CHAR_TRANSACTION_GUILD_TABARD, 9, 1500, 1};
            const uint32_t page = FrameCreate(parent, 0, 4, VnGuildTabardProc, (void*)&record, nullptr);
            const MathVec2 off = {0.0f, 0.0f}, size = {(float)PAGE_W, (float)PAGE_H};
            FrameSetRect(page, &off, &size);
            for (int i = 0; i < 60; ++i) {
                h.Run(16);
                if (i % 10 == 0) GrTextureTestFinishFiles();
            }
            image = Golden::BoxScale(FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PAGE_W, PAGE_H), PAGE_W,
                                     PAGE_H, 2);
            FrameDestroy(parent);
            VnSetTabardControls(nullptr);
            CpsShutdown();
            ModelReleaseUnused();
            GrTextureSetModificationBudget(true);
        }
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/VnGuildTabard.png",
                              {3, 1, 64});
    });
}
