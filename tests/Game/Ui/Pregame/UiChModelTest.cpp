#include "Game/Ui/Pregame/UiChModel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "support/CallLog.h"
#include "support/FrameDriverHarness.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeModel.h"
#include "support/fakes/FakeUiNeighbours.h"

using Lines = std::vector<std::string>;

// The preview figure over the fake composites and models (FakeUiNeighbours.h, FakeModel.h),
// with the context's generator seeded.

namespace {

constexpr uint32_t KEY_IDLE = 0x8985FC38;  // list 1's first id
constexpr uint32_t KEY_OTHER = 0x11112222;

uint32_t Look(uint32_t race, uint32_t profession) {
    return CharCliAppearancePack(4, race) | CharCliAppearancePack(3, profession);
}

struct Figure {
    CFrameDriverHarness h;
    UiChModel* figure = UiChModel::Create();
    Figure() {
        g_fakeUi = {};
        g_fakeModel = {};
        g_fakeUi.compositeItems = 1u << 30;
        RandSeed(1234, 5678);
        FakeModelSetSequences({{KEY_IDLE, 40}, {KEY_OTHER, 60}});
        figure->AddRef();
        figure->SetAppearance(Look(0, 1));
        FakeModelTake();
        CallLogTake();
    }
    ~Figure() {
        if (figure) figure->Release();
        FakeModelSetSequences({});
        g_fakeUi = {};
        g_fakeModel = {};
    }
};

}  // namespace

TEST(UiChModel, EmptyListsPlayListOnesFirstId) {
    Figure f;
    for (uint32_t list : {0u, 2u}) {
        f.figure->PlaySequenceList(list, 0);
        EXPECT_EQ(FakeModelTake(), "sequence 40 0\n") << list;
    }
    const uint32_t ids[] = {KEY_OTHER};
    f.figure->SetSequenceList(2, 1, ids);
    f.figure->PlaySequenceList(2, 2);
    EXPECT_EQ(FakeModelTake(), "sequence 60 2\n");
}

// 1 to 0 at 60 frames a second takes 15 frames; at 0 the clock runs but the model is neither
// advanced nor collected.
TEST(UiChModel, FadeTakesFifteenFramesAtSixty) {
    Figure f;
    f.figure->SetOpacity(0.0f);
    Array<HGrModel> parts;
    for (int frame = 1; frame <= 15; ++frame) {
        parts.SetCount(0);
        f.figure->Update(1.0f / 60.0f, &parts);
        if (frame < 15) {
            EXPECT_GT(f.figure->GetOpacity(), 0.0f) << frame;
        }
    }
    EXPECT_EQ(f.figure->GetOpacity(), 0.0f);
    FakeModelTake();
    const float before = f.figure->GetTime();
    parts.SetCount(0);
    f.figure->Update(0.5f, &parts);
    EXPECT_EQ(parts.Count(), 0u);
    EXPECT_EQ(FakeModelTake(), "");
    EXPECT_FLOAT_EQ(f.figure->GetTime(), before + 0.5f);
    f.figure->SetOpacity(1.0f);
    f.figure->Update(0.1f, &parts);
    EXPECT_EQ(FakeModelTake(), "opacity 102\nupdate 0.1\n");  // round(0.4 x 255)
    EXPECT_EQ(parts.Count(), 1u);
}

// A restart starts within the first half of the sequence (0 to 0.49 of its length), the model
// advanced by that much.
TEST(UiChModel, RestartStartsWithinTheFirstHalf) {
    Figure f;
    g_fakeModel.sequenceSeconds = 2.0f;
    f.figure->PlaySequenceList(1, 0);
    FakeModelTake();
    bool sawLate = false;
    for (int i = 0; i < 40; ++i) {
        f.figure->Restart();
        f.figure->Update(0.016f, nullptr);
        const float t = f.figure->GetTime();
        EXPECT_GE(t, 0.0f);
        EXPECT_LE(t, 0.49f * 2.0f + 1e-6f);
        sawLate |= t > 0.5f;
        char want[48];
        snprintf(want, sizeof(want), "update %g\n", t);
        EXPECT_EQ(FakeModelTake(), want);
    }
    EXPECT_TRUE(sawLate);  // the generator reaches past the first quarter
}

TEST(UiChModel, StarterOutfitDyes) {
    Figure f;
    f.figure->DressStarter(1, 5);
    Lines lines = CallLogTake();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_EQ(lines[0], "CpsClearItems");
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_NE(lines[i].find(",5,"), std::string::npos) << lines[i];
    // A colour outside the table takes one of it.
    const std::vector<std::string> dyes = {",9,", ",2,", ",3,", ",4,", ",5,", ",6,", ",7,", ",8,"};
    for (int i = 0; i < 8; ++i) {
        f.figure->DressStarter(1, 1);
        lines = CallLogTake();
        for (size_t j = 1; j < lines.size(); ++j) {
            bool inTable = false;
            for (const std::string& d : dyes) inTable |= lines[j].find(d) != std::string::npos;
            EXPECT_TRUE(inTable) << lines[j];
        }
    }
}

// Sizes are zeros until the model is ready and collected; then the height slider's ends.
TEST(UiChModel, SizesOnceReady) {
    Figure f;
    float range[2] = {9, 9}, height = 9;
    f.figure->GetHeightRange(range, &height);  // ready, but nothing collected yet
    EXPECT_EQ(range[0], 0.0f);
    EXPECT_EQ(range[1], 0.0f);
    EXPECT_EQ(height, 0.0f);
    f.figure->Update(0.016f, nullptr);
    g_fakeModel.ready = false;
    f.figure->GetHeightRange(range, &height);
    EXPECT_EQ(height, 0.0f);
    g_fakeModel.ready = true;
    f.figure->GetHeightRange(range, &height);
    ASSERT_GT(height, 0.0f);
    EXPECT_NEAR(range[0], 0.92f * height, 1e-5f);  // height slot -8
    EXPECT_NEAR(range[1], 1.07f * height, 1e-5f);  // height slot 7
}

// An appearance the composite tables cannot build and an unknown composite item are logged
// and left off; a profession past the tables dresses nothing, nor does anything dress a
// figure left empty.
TEST(UiChModel, UnknownAppearanceAndItemsAreLeftOff) {
    Figure f;
    CLogCapture log;
    f.figure->Equip(1u << 30, 0, 0);
    EXPECT_EQ(CallLogTake(), Lines{});
    f.figure->SetAppearance(Look(2, 15));  // another race: a new composite, profession 15
    f.figure->DressStarter(1, 5);
    EXPECT_EQ(CallLogTake(), (Lines{"CpsCreatePlayer(" + std::to_string(Look(2, 15)) + ")", "CpsClearItems"}));
    f.figure->SetAppearance(Look(0xF, 1));
    EXPECT_EQ(f.figure->GetModel(), nullptr);
    EXPECT_EQ(f.figure->GetComposite(), nullptr);
    f.figure->Update(0.016f, nullptr);  // nothing to advance
    // The empty figure is dressed as any other (the creation's pages dress their previews
    // whatever the look): nothing happens.
    CallLogTake();
    f.figure->DressStarter(1, 5);
    f.figure->SetEquipSlot(7, 0);
    EXPECT_EQ(CallLogTake(), Lines{});
    EXPECT_EQ(g_fakeUi.liveComposites, 0u);
    EXPECT_TRUE(log.Contains("unknown; left off"));
    EXPECT_TRUE(log.Contains("no starter outfit"));
    EXPECT_TRUE(log.Contains("the figure is left empty"));
}

// The last release frees composite and models once and gives the local player's place back.
TEST(UiChModel, LastReleaseFreesOnce) {
    Figure f;
    f.figure->AddRef();
    f.figure->MakeLocalPlayer();
    g_fakeModel.linkPoint = 77;
    f.figure->LinkModelFile(1234);
    EXPECT_NE(FakeModelTake().find("link 77\n"), std::string::npos);
    f.figure->Release();
    EXPECT_EQ(g_fakeUi.liveComposites, 1u);
    CallLogTake();
    f.figure->Release();
    f.figure = nullptr;
    EXPECT_EQ(CallLogTake(), Lines{"CpsSetLocalPlayer(0)"});
    EXPECT_EQ(g_fakeUi.liveComposites, 0u);
    EXPECT_EQ(FakeModelLiveCount(), 0u);
}

namespace {

// A figure nobody holds yet: its first release is one past the last.
void ReleaseUnheld() { UiChModel::Create()->Release(); }

}  // namespace

TEST(UiChModelDeathTest, AReleasePastTheLastIsFatal) { EXPECT_DEATH(ReleaseUnheld(), "prevCount"); }
