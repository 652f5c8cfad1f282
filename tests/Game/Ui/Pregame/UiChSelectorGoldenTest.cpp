// One selector card drawn on the OpenGL ES 3 back end, headless: a card whose character
// stands on a map of region 0, rendered into the first of the selector's 128 x 128 render
// targets (the region's art under a figure that has no model yet), then that target shown on
// a 128 x 128 screen through its own material and compared with a checked-in picture
// (goldens/README.md).
#include <gtest/gtest.h>

#include <cstring>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Rand.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Ddi/GrMode.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Model.h"
#include "Game/Composite/Composite.h"
#include "Game/Const/ConstMission.h"
#include "Game/Mission/CharSummary.h"
#include "Game/Ui/Pregame/UiChModel.h"
#include "Game/Ui/Pregame/UiChSelector.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCpsNeighbours.h"

namespace {

constexpr uint32_t SIDE = UI_CH_CARD_SIDE;
constexpr uint32_t IDLE = 0x8985FC36;  // the fixture skeleton's one sequence

// A character standing on the first map of region 0, as the server's summary says.
NetCharacterEntry Record() {
    uint32_t map = 0;
    while (map < MISSIONS && ConstMissionGetClientData(map)->region != 0) ++map;
    NetCharacterEntry e = {};
    StrCopy(e.name, u"Ann", NET_CHARACTER_NAME_CHARS);
    CharSummary s = {};
    s.slot[CHAR_SUMMARY_MISSION] = map;
    Array<uint8_t> bytes;
    CharSummaryEncode(s, &bytes);
    e.summaryBytes = bytes.Count();
    memcpy(e.summary, bytes.Ptr(), bytes.Count());
    return e;
}

// The target's picture over the whole screen, through the target's own material.
void Show(HGrDevice device, HGrMaterial picture) {
    const MathRect whole = {-1.0f, -1.0f, 1.0f, 1.0f};
    HGrModel quad = GrModelCreateQuad(&whole, 0.0f, 1, picture);
    GrTransformIdentity(GR_TRANSFORM_WORLD);
    GrTransformIdentity(GR_TRANSFORM_VIEW);
    GrTransformIdentity(GR_TRANSFORM_PROJECTION);
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &whole, 1.0f);
    GrModelSetFrustum(quad);
    GrModelSetTransform(quad, 0);
    GrDeviceBeginSubFrame(device, nullptr, true, nullptr);
    const uint32_t black = 0xFF000000;
    GrDeviceClear(device, GR_CLEAR_COLOR | GR_CLEAR_DEPTH, &black);
    GrDeviceDrawModels(device, 1, &quad, 0);
    GrDeviceEndFrame(device);
    HandleClose(HandleOf(quad));
}

// Renders one card of `figure` into the first target and compares the screen with `golden`.
void ExpectCardMatches(HGrDevice device, UiChModel* figure, const char* golden) {
    UiChCardTargets targets;
    UiChCardTargetsCreate(&targets);
    ASSERT_TRUE(targets.usable);
    UiChCard* card = UiChCardCreate(Record(), figure);
    GrTextureTestFinishFiles();
    UiChCardRender(card, targets.textures[0]);
    Show(device, targets.materials[0]);
    Golden::ExpectMatches(Golden::ReadBack(device, SIDE, SIDE), SIDE, SIDE, std::string(TV_GOLDEN_DIR) + "/" + golden,
                          {3, 1, 48});
    UiChCardDestroy(card);
    UiChCardTargetsDestroy(&targets);
}

// A device, the archive and the composites around body; the device's render targets checked.
template <typename Body>
void WithCards(Body body) {
    HGrDevice device = Golden::NewGlDevice(SIDE, SIDE);
    {
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CpsInit();
        g_fakeCpsNeighbours = {};
        ASSERT_TRUE(GrDeviceGetMetric(device, GR_METRIC_CAPS) & 0x100000);
        body(device);
        CpsShutdown();
        ModelReleaseUnused();
    }
    HandleClose(HandleOf(device));
}

}  // namespace

TEST(UiChSelectorGolden, OneCardMatchesTheImage) {
    EXPECT_IN_CHILD(WithCards([](HGrDevice device) {
        UiChModel* figure = UiChModel::Create();  // no appearance yet: nothing of it drawn
        figure->AddRef();
        ExpectCardMatches(device, figure, "SelectorCard.png");
        figure->Release();
    }));
}

// The card of a character whose figure is built: the archive's player composite of
// profession 1, posed in its idle, stands in front of the region's art where the card's eye
// looks (the figure's look point, or the default one when it has none).
TEST(UiChSelectorGolden, ACardWithItsFigureMatchesTheImage) {
    EXPECT_IN_CHILD(WithCards([](HGrDevice device) {
        GrTextureSetModificationBudget(false);  // what is painted, not how it spreads over frames
        RandSeed(1234, 5678);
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
        ExpectCardMatches(device, figure, "SelectorCardFigure.png");
        figure->Release();
        GrTextureSetModificationBudget(true);
    }));
}
