// The skill list alone and the deck builder's skill pane drawn by the real OpenGL ES 3 device
// headless at 256 x 256, their art from the test archive and the clients below as knobs,
// against checked-in pictures (goldens/README.md says how they were made and what they show).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Engine/Frame/FrameLayout.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Ui/Game/Controls/GmCtlSkImage.h"
#include "Game/Ui/Game/GmCtlSkList.h"
#include "Game/Ui/Game/GmDeckBuilder.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/FrameHarnessWaitingTexts.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeDeckReads.h"
#include "support/fakes/FakeGmNeighbours.h"
#include "support/fakes/FakeGmSkNeighbours.h"
#include "support/fakes/FakeSkImageReads.h"
#include "support/fakes/FakeSkListReads.h"
#include "support/fakes/FakeUiPrefs.h"

namespace {

constexpr uint32_t SCREEN_W = 1024, SCREEN_H = 768;
constexpr uint32_t PICTURE_W = 256, PICTURE_H = 256;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr uint32_t AGENT = 40;

// Skills 1, 2 and 4 have icons in the test archive: two of the agent's primary profession
// and one of its secondary, so that sorted by profession they fall into two groups.
void SetUpKnobs() {
    FrameTestWaitingTexts();
    FakeGmReset();
    FakeGmSkReset();
    FakeSkImageReset();
    FakeSkListReset();
    FakeDeckReset();
    g_fakeUiPrefs = {};
    g_fakeUiPrefs.values[GM_CTL_SKILL_LIST_PREF_VIEW] = GM_CTL_SKILL_LIST_VIEW_LARGE;
    g_fakeUiPrefs.flags[GM_DECK_PREF_LIST_VIEW] = 1;
    g_fakeSkImage.controlled = g_fakeSkList.controlled = g_fakeDeck.controlled = AGENT;
    // {type, elite, profession, combo, target bits, weapon bits}
    g_fakeSkImage.skills[1] = IGmCtlSkImage::SkillInfo{1, 0, 1, 0, 0, 0};
    g_fakeSkImage.skills[2] = IGmCtlSkImage::SkillInfo{8, 0, 2, 0, 0, 0};
    g_fakeSkImage.skills[4] = IGmCtlSkImage::SkillInfo{4, 1, 4, 0, 0, 0};
}

std::vector<uint32_t> Draw(const std::function<uint32_t(uint32_t parent)>& make) {
    std::vector<uint32_t> image;
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
    SetUpKnobs();
    const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP);
    const uint32_t frame = make(parent);
    MathVec2 offset = {0, 0}, size = {(float)PICTURE_W, (float)PICTURE_H};
    FrameSetRect(frame, &offset, &size);
    FrameLayoutRun();
    for (int i = 0; i < 20; ++i) {
        h.Run(16);
        GrTextureTestFinishFiles();
    }
    image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE_W, PICTURE_H);
    FrameDestroy(parent);
    return image;
}

void AddSkill(uint32_t list, uint32_t skill) {
    const GmCtlSkListEntryRec rec = {skill, 0};
    FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_ADD, (void*)&rec, nullptr);
}

}  // namespace

TEST(GmSkListGolden, TwoGroupsInTheLargeIconView) {
    EXPECT_IN_CHILD({
        const std::vector<uint32_t> image = Draw([](uint32_t parent) {
            const uint32_t list = FrameCreate(parent, 0, 63, GmCtlSkListProc, nullptr, u"SkillList");
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_PREF_TYPE, (void*)(uintptr_t)1, nullptr);
            FrameSendMsg(list, GM_CTL_SKILL_LIST_MSG_SET_USER, (void*)(uintptr_t)AGENT, nullptr);
            for (uint32_t skill : {1u, 2u, 4u}) AddSkill(list, skill);
            return list;
        });
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/SkillList.png", {3, 1, 64});
    });
}

TEST(GmSkListGolden, TheDeckBuildersSkillPane) {
    EXPECT_IN_CHILD({
        const std::vector<uint32_t> image = Draw([](uint32_t parent) {
            g_fakeDeck.professions[AGENT] = {1, 2};
            g_fakeDeck.known = {{1, 1}, {2, 1}, {4, 1}};
            FakeGmSkSlotOf(AGENT, 0).skill = 2;
            const GmDeckBuilderCreate create = {AGENT, GM_DECK_CONTENT_SKILLS};
            return FrameCreate(parent, 0, 63, GmDeckBuilderProc, (void*)&create, u"DeckBuilder");
        });
        Golden::ExpectMatches(image, PICTURE_W, PICTURE_H, std::string(TV_GOLDEN_DIR) + "/DeckBuilder.png",
                              {3, 1, 64});
    });
}
