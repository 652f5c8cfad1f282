// The doll control on the real OpenGL ES 3 device, headless: the test archive's player
// composite (race 0, profession 1) as a doll of 128 x 128 in its full-body pose, against a
// checked-in image (goldens/ holds it and how it was made); and the same doll with every part
// hidden, which draws nothing over the backdrop.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Rand.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Game/GmDoll.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

constexpr uint32_t SIDE = 128;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr float STEP_SECONDS = 0.016f;
constexpr int FRAMES = 60;

// A doll over the whole screen showing the archive's figure posed for the full body; `setUp`
// runs on it before the frames.
std::vector<uint32_t> DollPicture(std::function<void(uint32_t doll)> setUp) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SIDE, SIDE), SIDE, SIDE);
    GrTextureSetModificationBudget(false);  // what is painted, not how it spreads over frames
    CpsInit();
    g_fakeCpsNeighbours = {};
    RandSeed(1234, 5678);
    const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP, [] {
        CpsUpdatePending();
        ModelFrameUpdate(STEP_SECONDS);
    });
    // The archive's figure is 200 units tall: drawn at the height of 72 the full-body view frames.
    const uint32_t style = 0x80 | DOLL_STYLE_CLEAR_DEPTH | DOLL_STYLE_NORMALIZE_HEIGHT;
    const uint32_t doll = FrameCreate(parent, style, 1, GmDollProc, nullptr, nullptr);
    FrameGolden::FillScreen(doll);
    const GmDollCameraMsg camera = {0, 0, 14};
    FrameSendMsg(doll, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
    FrameSendMsg(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)FakeCpsAppearance(0, 0, 0, 1, 0, 0, 0, 0), nullptr);
    const GmDollPoseMsg pose = {6, 1};
    FrameSendMsg(doll, DOLL_MSG_POSE, (void*)&pose, nullptr);
    if (setUp) setUp(doll);
    for (int i = 0; i < FRAMES; ++i) {
        h.Run(16);
        if (i % 10 == 0) GrTextureTestFinishFiles();
    }
    std::vector<uint32_t> image = Golden::ReadBack(h.Device(), SIDE, SIDE);
    FrameDestroy(parent);
    CpsShutdown();
    ModelReleaseUnused();
    GrTextureSetModificationBudget(true);
    return image;
}

}  // namespace

// The golden image and how it was made: goldens/README.md.
TEST(GmDollGolden, TheArchiveFigureInFullBody) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = DollPicture(nullptr);
        size_t figure = 0;
        for (uint32_t argb : image) figure += argb != BACKDROP;
        EXPECT_GT(figure, 200u);  // a figure stands in front of the backdrop
        Golden::ExpectMatches(image, SIDE, SIDE, std::string(TV_GOLDEN_DIR) + "/Doll.png", {3, 1, 64});
    });
}

// With every part hidden the model is not drawn at all.
TEST(GmDollGolden, AllPartsHiddenDrawsNothing) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = DollPicture([](uint32_t doll) {
            FrameSendMsg(doll, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)0xFFFFFFFFu, nullptr);
        });
        size_t figure = 0;
        for (uint32_t argb : image) figure += argb != BACKDROP;
        EXPECT_EQ(figure, 0u);
    });
}
