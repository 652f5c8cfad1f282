// One selector card drawn on the OpenGL ES 3 back end, headless: a card whose character
// stands on a map of region 0, rendered into the first of the selector's 128 x 128 render
// targets (the region's art under a figure that has no model yet), then that target shown on
// a 128 x 128 screen through its own material and compared with a checked-in picture
// (goldens/README.md).
#include <gtest/gtest.h>

#include <cstring>

#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/Ddi/GrMode.h"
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

}  // namespace

TEST(UiChSelectorGolden, OneCardMatchesTheImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(SIDE, SIDE);
        {
            CTestArchive archive{TV_CONTENT_ARCHIVE};
            CpsInit();
            g_fakeCpsNeighbours = {};
            ASSERT_TRUE(GrDeviceGetMetric(device, GR_METRIC_CAPS) & 0x100000);
            UiChCardTargets targets;
            UiChCardTargetsCreate(&targets);
            ASSERT_TRUE(targets.usable);

            UiChModel* figure = UiChModel::Create();  // no appearance yet: nothing of it drawn
            figure->AddRef();
            UiChCard* card = UiChCardCreate(Record(), figure);
            GrTextureTestFinishFiles();
            UiChCardRender(card, targets.textures[0]);
            Show(device, targets.materials[0]);
            Golden::ExpectMatches(Golden::ReadBack(device, SIDE, SIDE), SIDE, SIDE,
                                  std::string(TV_GOLDEN_DIR) + "/SelectorCard.png", {3, 1, 48});
            UiChCardDestroy(card);
            figure->Release();
            UiChCardTargetsDestroy(&targets);
            CpsShutdown();
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}
