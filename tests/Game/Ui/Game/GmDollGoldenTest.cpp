// The doll control on the real OpenGL ES 3 device, headless: the test archive's player
// composite (race 0, profession 1) as a doll of 128 x 128 in its full-body pose before its
// sky, against a checked-in image (goldens/ holds it and how it was made), and the sky alone
// with every part hidden; the same doll without a sky and every part hidden, which draws
// nothing over the backdrop; and the figure in front of the sky whichever way the depth is
// cleared. The framing of a figure whose file carries a bound point, and of one that does not.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Rand.h"
#include "Engine/Frame/FrameTree.h"
#include "Engine/Gr/Gr.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Ui/Game/GmDoll.h"
#include "Game/Ui/Game/GmDollInternal.h"
#include "TvContentIds.h"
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

// The archive's figure is 200 units tall: drawn at the height of 72 the full-body view frames.
constexpr uint32_t STYLE = 0x80 | DOLL_STYLE_CLEAR_DEPTH | DOLL_STYLE_NORMALIZE_HEIGHT;
constexpr uint32_t STYLE_SKY = STYLE | DOLL_STYLE_BACKGROUND;
constexpr uint32_t SKY_TINT = 0xFFFFFFFF;  // the clouds as white as their texture

// What a picture shows: the doll's styles and what `setUp` does to it before the frames.
struct Picture {
    uint32_t style;
    std::function<void(uint32_t doll)> setUp;
};

// A doll over the whole screen showing the archive's figure posed for the full body, one
// picture after the other on the same device (one device a process); with the sky the tint
// is given at once.
std::vector<std::vector<uint32_t>> DollPictures(const std::vector<Picture>& pictures) {
    CTestArchive archive{TV_CONTENT_ARCHIVE};
    CFrameDriverHarness h(Golden::NewGlDevice(SIDE, SIDE), SIDE, SIDE);
    GrTextureSetModificationBudget(false);  // what is painted, not how it spreads over frames
    CpsInit();
    g_fakeCpsNeighbours = {};
    const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP, [] {
        CpsUpdatePending();
        ModelFrameUpdate(STEP_SECONDS);
    });
    std::vector<std::vector<uint32_t>> images;
    for (const Picture& picture : pictures) {
        RandSeed(1234, 5678);
        const uint32_t doll = FrameCreate(parent, picture.style, 1, GmDollProc, nullptr, nullptr);
        FrameGolden::FillScreen(doll);
        const GmDollCameraMsg camera = {0, 0, 14};
        FrameSendMsg(doll, DOLL_MSG_SET_CAMERA_MODE, (void*)&camera, nullptr);
        FrameSendMsg(doll, DOLL_MSG_SET_APPEARANCE, (void*)(uintptr_t)FakeCpsAppearance(0, 0, 0, 1, 0, 0, 0, 0),
                     nullptr);
        const GmDollPoseMsg pose = {6, 1};
        FrameSendMsg(doll, DOLL_MSG_POSE, (void*)&pose, nullptr);
        if (picture.style & DOLL_STYLE_BACKGROUND) {
            const GmDollTintMsg tint = {SKY_TINT, 1};
            FrameSendMsg(doll, DOLL_MSG_SET_BACKGROUND_COLOR, (void*)&tint, nullptr);
        }
        if (picture.setUp) picture.setUp(doll);
        for (int i = 0; i < FRAMES; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
        images.push_back(Golden::ReadBack(h.Device(), SIDE, SIDE));
        FrameDestroy(doll);
    }
    FrameDestroy(parent);
    CpsShutdown();
    ModelReleaseUnused();
    GrTextureSetModificationBudget(true);
    return images;
}

std::vector<uint32_t> DollPicture(uint32_t style, std::function<void(uint32_t doll)> setUp) {
    return DollPictures({{style, std::move(setUp)}})[0];
}

void HideAllParts(uint32_t doll) {
    FrameSendMsg(doll, DOLL_MSG_SET_PART_MASK, (void*)(uintptr_t)0xFFFFFFFFu, nullptr);
}

// The sky with a black tint: the clouds, tinted by it, add nothing.
void HideAllPartsUntinted(uint32_t doll) {
    HideAllParts(doll);
    const GmDollTintMsg none = {0xFF000000u, 1};
    FrameSendMsg(doll, DOLL_MSG_SET_BACKGROUND_COLOR, (void*)&none, nullptr);
}

size_t Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    size_t n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n;
}

}  // namespace

// The golden image and how it was made: goldens/README.md. The sky fills the doll's frame
// even with the figure hidden, its clouds lighter than the sky between them; with a black
// tint the clouds add nothing.
TEST(GmDollGolden, TheArchiveFigureInFullBodyBeforeTheSky) {
    EXPECT_IN_CHILD({
        const auto images =
            DollPictures({{STYLE_SKY, nullptr}, {STYLE_SKY, HideAllParts}, {STYLE_SKY, HideAllPartsUntinted}});
        const std::vector<uint32_t>& image = images[0];
        const std::vector<uint32_t>& sky = images[1];
        const std::vector<uint32_t>& clear = images[2];
        EXPECT_GT(Differing(image, sky), 200u);  // a figure stands in front of the sky
        Golden::ExpectMatches(image, SIDE, SIDE, std::string(TV_GOLDEN_DIR) + "/Doll.png", {3, 1, 64});
        size_t backdrop = 0;
        for (uint32_t argb : sky) backdrop += argb == BACKDROP;
        EXPECT_EQ(backdrop, 0u) << "the sky leaves the backdrop showing";
        size_t lighter = 0;
        for (size_t i = 0; i < sky.size(); ++i) lighter += (sky[i] & 0xFF) > (clear[i] & 0xFF) + 8;
        EXPECT_GT(lighter, sky.size() / 10) << "the clouds do not show";
    });
}

// With every part hidden the model is not drawn at all.
TEST(GmDollGolden, AllPartsHiddenDrawsNothing) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = DollPicture(STYLE, HideAllParts);
        size_t figure = 0;
        for (uint32_t argb : image) figure += argb != BACKDROP;
        EXPECT_EQ(figure, 0u);
    });
}

// The sky is drawn before the figure whether the depth is cleared before the sky or after it
// is queued with the figure: the figure stands in front of it both ways.
TEST(GmDollGolden, TheFigureStandsBeforeTheSky) {
    EXPECT_IN_CHILD({
        const uint32_t styles[2] = {STYLE_SKY, STYLE_SKY & ~DOLL_STYLE_CLEAR_DEPTH};
        const auto images = DollPictures(
            {{styles[0], nullptr}, {styles[0], HideAllParts}, {styles[1], nullptr}, {styles[1], HideAllParts}});
        for (size_t i = 0; i < 2; ++i)
            EXPECT_GT(Differing(images[2 * i], images[2 * i + 1]), 200u) << "style 0x" << std::hex << styles[i];
    });
}

// A figure whose file carries a bound point (the archive's creature: one anchor point at its
// middle; its radius the third cylinder's, 40, which is the first's) is framed there in every
// pose, the row's attach point and offset unused, and the automatic field of view takes its
// radius; the prop, without one and without the rows' attach points, is framed at the origin
// less the row's offset.
TEST(GmDollGolden, PosesFrameTheBoundPointWhereTheFileGivesOne) {
    EXPECT_IN_CHILD({
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SIDE, SIDE), SIDE, SIDE);
        struct Case {
            uint32_t file;
            uint32_t kind;
            float z;
            float fov;
        };
        const Case cases[] = {
            {TvContent::MODEL_CPS_CREATURE, 6, -45.0f, 0.90757126f},
            {TvContent::MODEL_CPS_CREATURE, 0, -45.0f, 0.22f},
            {TvContent::MODEL_CPS_CREATURE, 3, -45.0f, GmDollFramingAutoFov(40.0f)},
            {TvContent::MODEL_PROP, 6, -34.0f, 0.90757126f},
            {TvContent::MODEL_PROP, 0, -8.7f, 0.22f},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << "file 0x" << std::hex << c.file << std::dec << " kind " << c.kind);
            GmDollObject doll;
            const float origin[3] = {0.0f, 0.0f, 0.0f};
            doll.model = ModelCreateFromFileSimple(CTestArchive::Path(c.file).c_str(), origin);
            ASSERT_TRUE(doll.model && ModelIsReady(doll.model));
            GmDollFraming f = {};
            ASSERT_TRUE(GmDollFrame(&doll, c.kind, &f));
            EXPECT_NEAR(f.position[0], 0.0f, 1e-3f);
            EXPECT_NEAR(f.position[1], 0.0f, 1e-3f);
            EXPECT_NEAR(f.position[2], c.z, 1e-3f);
            EXPECT_NEAR(f.fov, c.fov, 1e-5f);
            HandleClose(HandleOf(doll.model));
        }
        ModelReleaseUnused();
    });
}
