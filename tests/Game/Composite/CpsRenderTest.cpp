// A dressed player composite beside a hue-shifted creature, built from the test archive's
// composite data and art, painted by the composites and drawn on the OpenGL ES 3 back end,
// headless, against a checked-in picture (goldens/README.md).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Base/Rtl/Array.h"
#include "CpsTestKit.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/Composite/Composite.h"
#include "Game/Composite/Data/CpsDataTestHooks.h"
#include "TvContentIds.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

constexpr uint32_t W = 240, H = 180;
constexpr uint32_t TUNIC = 27;            // the dyeable chest item of profession 1
constexpr uint32_t DYE = 0x3, DYE_MATERIAL = 1;
constexpr uint32_t TEAM_COLOR = 1;
constexpr uint32_t NO_DYE = 57400;       // an item's own colour
constexpr uint32_t SWORD = 101, STAFF = 102;
constexpr uint8_t SWORD_TYPE = 2, STAFF_TYPE = 16;  // held in a hand (link 1); on the back (link 2)
constexpr uint32_t CREATURE_CLASS = 0x20000010, CREATURE_AGENT = 9;
constexpr uint32_t CREATURE_TINT = 100u << 24 | 0x40;  // full size, hue shifted

TEST(CpsRender, ADressedPlayerBesideAHueShiftedCreatureMatchesTheImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            // What is painted, not how it spreads over frames.
            GrTextureSetModificationBudget(false);
            CpsInit();
            g_fakeCpsNeighbours = {};
            g_fakeCpsNeighbours.classFiles[CREATURE_CLASS] = {TvContent::MODEL_CPS_CREATURE,
                                                              TvContent::TEXTURE_CPS_CREATURE_SKIN};
            g_fakeCpsNeighbours.tint = CREATURE_TINT;
            g_fakeCpsNeighbours.items[SWORD] = {TvContent::MODEL_CPS_SWORD, SWORD_TYPE, 0, (uint16_t)NO_DYE, 0, 0, 0};
            g_fakeCpsNeighbours.items[STAFF] = {TvContent::MODEL_CPS_STAFF, STAFF_TYPE, 0, (uint16_t)NO_DYE, 0, 0, 0};

            CLogCapture log;  // all the art is there: nothing is missing or refused
            const float playerAt[3] = {-45, 0, 0}, creatureAt[3] = {55, 0, 0};
            HModel player = nullptr, creature = nullptr;
            HComposite composite =
                CpsCreatePlayer(0, 0, FakeCpsAppearance(0, 0, 0, 1, 0, 0, 0, 0), playerAt, &player, nullptr);
            CpsSetComponentItem(composite, TUNIC, DYE, DYE_MATERIAL);
            CpsSetTeamColor(composite, TEAM_COLOR);
            CpsSetSlotItem(composite, 0, SWORD, 0);
            CpsSetSlotItem(composite, 1, STAFF, 0);
            HComposite monster = CpsCreateMonsterForAgent(CREATURE_AGENT, CREATURE_CLASS, creatureAt, &creature, nullptr);
            CpsUpdatePending();
            GrTextureTestFinishFiles();  // the files, as the file layer delivers them
            CpsRunFrames(4);             // the paints queued on them

            Array<HGrModel> queue;
            ModelFrameUpdate(0.1f);
            ModelUpdate(player, 0.1f, &queue, 0);
            ModelUpdate(creature, 0.1f, &queue, 0);
            ASSERT_GT(queue.Count(), 0u);
            EXPECT_EQ(log.Lines(), std::vector<std::string>{});
            // The staff keeps its file's attach scale; the sword takes the composite's height
            // (a skeleton 200 high: past 96, height / 72 up to 1.2).
            const HModel sword = CpsGetSlotModel(composite, 0, 0), staff = CpsGetSlotModel(composite, 1, 0);
            ASSERT_TRUE(sword && staff);
            EXPECT_FLOAT_EQ(ModelGetScale(sword), 1.2f);
            EXPECT_FLOAT_EQ(ModelGetScale(staff), 1.5f);
            for (HModel m : {sword, staff}) HandleClose(HandleOf(m));

            Golden::LookAt({30, -380, -170}, {5, 0, -100}, W, H);
            Golden::DrawAndExpectGolden(device, queue, W, H, "DressedPlayerAndCreature.png");
            for (HModel m : {player, creature}) HandleClose(HandleOf(m));
            for (HComposite c : {composite, monster}) HandleClose(HandleOf(c));
            CpsShutdown();
            ModelReleaseUnused();
            GrTextureSetModificationBudget(true);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
