// The sex page of character creation on the real OpenGL ES 3 device, headless: its two cards
// show the live 256 x 512 pictures the page renders every frame, the card's background and the
// preview figure of the character in that sex (the test archive's composites of race 0,
// profession 1), against a checked-in image (goldens/ holds it and how it was made); and
// after a device reset half-way, the same pictures from targets made anew.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Game/CharCreate/CrChapter.h"
#include "Game/Ui/Game/CharCreate/CrContext.h"
#include "Game/Ui/Game/CharCreate/CrContextInt.h"
#include "Game/Ui/Game/CharCreate/CrSex.h"
#include "Game/Ui/Pregame/UiCardSelect.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"
#include "CrWaitingTexts.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr float STEP_SECONDS = 0.016f;
constexpr int FRAMES = 90;

// The sex page over the screen as the golden shows it: a first-chapter character of profession
// 1, sex 0 chosen, a look in each sex; its frames run by fixed steps, the art read to the end
// on the way. `between` runs after `first` of them.
std::vector<uint32_t> SexPicture(int first, std::function<void(CFrameDriverHarness&, uint32_t page)> between) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    CrWaitingTexts();
    GrTextureSetModificationBudget(false);  // what is painted, not how it spreads over frames
    CpsInit();
    g_fakeCpsNeighbours = {};
    RandSeed(1234, 5678);
    // The pre-game screen under the pages moves the composites and models on each frame,
    // by the frame's fixed step, before the frame's pass opens.
    const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP, [] {
        CpsUpdatePending();
        ModelFrameUpdate(STEP_SECONDS);
    });
    CrContext* context = CrContextCreate();
    context->m_chapter = 1;
    context->m_profession = 1;
    context->m_pendingProfession = CHAR_PROFESSIONS;
    context->m_state = CREATE_STATE_SEX;
    for (uint32_t sex = 0; sex < 2; ++sex)
        context->m_appearance[0][sex][1] = FakeCpsAppearance(0, 0, 0, 1, 0, 0, sex, 0);
    const uint32_t page = FrameCreate(parent, 0x80, CREATE_STATE_SEX, CrSexProc, context, nullptr);
    FrameGolden::FillScreen(page);
    EXPECT_NE(CrSexGetTarget(0), nullptr);  // the pictures are live, not the backgrounds
    for (int i = 0; i < FRAMES; ++i) {
        if (i == first && between) between(h, page);
        h.Run(16);
        if (i % 10 == 0) GrTextureTestFinishFiles();
    }
    std::vector<uint32_t> image = Golden::ReadBack(h.Device(), SCREEN_W, SCREEN_H);
    FrameDestroy(parent);
    CrContextDelete(context);
    CpsShutdown();
    ModelReleaseUnused();
    GrTextureSetModificationBudget(true);
    return image;
}

}  // namespace

// The golden image and how it was made: goldens/README.md.
TEST(CrSexGolden, TwoLivePreviews) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = SexPicture(FRAMES, nullptr);
        // Rounding in another Mesa or CPU path; texel and triangle edges rounded the other way.
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/Sex.png", {3, 1, 64});
    });
}

// A device reset half-way (its scene count changes) makes the page build its two targets
// anew and hand each card its new material once; the cards then show the same live pictures.
TEST(CrSexGolden, ADeviceResetRebuildsTheTargetsAndRebindsTheCards) {
    EXPECT_IN_CHILD({
        std::vector<std::pair<uint32_t, HGrMaterial>> bound;  // {card, material} as sent
        std::vector<HGrMaterial> made;                         // the targets' materials after the reset
        std::vector<uint32_t> image = SexPicture(FRAMES / 2, [&](CFrameDriverHarness& h, uint32_t page) {
            const uint32_t cards = FrameGetChild(page, CR_PAGE_CHILD_CARDS);
            h.Frames().On(1, CARD_MSG_SET_MATERIAL, [&](const FrameMsgHdr* hdr, void* p1, void* p2) {
                const UiCardMaterialMsg* m = (const UiCardMaterialMsg*)p1;
                bound.push_back({m->index, m->material});
                made = {CrSexGetTargetMaterial(0), CrSexGetTargetMaterial(1)};
                FrameDefProc(hdr, p1, p2);
            });
            FramePushClass(cards, CFrameHarness::Proc(1), 0);
            const uint32_t before = GrDeviceGetResetCount(h.Device());
            GrDeviceReset(h.Device());
            EXPECT_NE(GrDeviceGetResetCount(h.Device()), before);
        });
        ASSERT_EQ(bound.size(), 2u);
        ASSERT_EQ(made.size(), 2u);
        for (uint32_t i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(bound[i].first, i);
            EXPECT_NE(bound[i].second, nullptr);
            EXPECT_EQ(bound[i].second, made[i]);
        }
        Golden::ExpectMatches(image, SCREEN_W, SCREEN_H, std::string(TV_GOLDEN_DIR) + "/Sex.png", {3, 1, 64});
    });
}
