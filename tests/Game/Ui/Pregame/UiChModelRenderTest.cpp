#include "Game/Ui/Pregame/UiChModel.h"

#include <gtest/gtest.h>

#include "Base/Rtl/Rand.h"
#include "Game/Composite/Composite.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/LogCapture.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

// The preview figure alone: the test archive's player composite of profession 1 built by the
// figure, posed in its idle and drawn on the OpenGL ES 3 back end, headless, against a
// checked-in picture (goldens/README.md).

namespace {

constexpr uint32_t SIDE = 128;
constexpr uint32_t IDLE = 0x8985FC36;  // the fixture skeleton's one sequence

TEST(UiChModelRender, TheFixtureFigureMatchesItsImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(SIDE, SIDE);
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            GrTextureSetModificationBudget(false);  // what is painted, not how it spreads over frames
            CpsInit();
            g_fakeCpsNeighbours = {};
            RandSeed(1234, 5678);
            CLogCapture log;
            UiChModel* figure = UiChModel::Create();
            figure->AddRef();
            figure->SetSequenceList(1, 1, &IDLE);
            figure->SetAppearance(FakeCpsAppearance(0, 0, 0, 1, 0, 0, 0, 0));
            ASSERT_NE(figure->GetModel(), nullptr);
            CpsUpdatePending();
            GrTextureTestFinishFiles();
            for (int i = 0; i < 4; ++i) {
                GrTextureFrameReset();
                GrTextureFrameUpdate();
            }
            Array<HGrModel> queue;
            ModelFrameUpdate(0.1f);
            figure->Update(0.1f, &queue);
            ASSERT_GT(queue.Count(), 0u);
            EXPECT_EQ(log.Lines(), std::vector<std::string>{});

            Golden::LookAt({0, 250, -110}, {0, 0, -95}, SIDE, SIDE);
            Golden::DrawAndExpectGolden(device, queue, SIDE, SIDE, "UiChModelFigure.png");
            figure->Release();
            CpsShutdown();
            ModelReleaseUnused();
            GrTextureSetModificationBudget(true);
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
