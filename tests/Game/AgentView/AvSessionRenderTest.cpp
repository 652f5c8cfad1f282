// What the agent views draw for characters, as the player sees it on the test map. A
// character's overhead: the highlighted health bar, half empty, and the bobbing selection
// marker over the test archive's character, made and placed by the views' overhead models.
// The selection's rings: the pulsing ring (art 1) of a
// selected character under the test archive's character, and the dashed ring (art 0) of a
// hostile one beside it, laid on the terrain and drawn with it at a fixed overlay time on the
// OpenGL ES 3 back end, headless, against a checked-in picture (goldens/README.md).
#include <gtest/gtest.h>

#include <string>

#include "Engine/Gr/GrTexture.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Engine/Map/Map.h"
#include "Engine/Map/MapData.h"
#include "Engine/Map/MapOverlay.h"
#include "Engine/Map/MapPath.h"
#include "Engine/Map/Terrain/TrnTerrain.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AvChar.h"
#include "Game/AgentView/AvCharOverhead.h"
#include "Game/AgentView/AvSelect.h"
#include "TvContentIds.h"
#include "support/GoldenImage.h"
#include "support/GoldenScene.h"
#include "support/InChild.h"
#include "support/TestArchive.h"

namespace {

constexpr uint32_t W = 160, H = 120;
constexpr float RING_RADIUS = 40.0f;
constexpr float OVERLAY_TIME = 0.3f;  // seconds into the rings' pulse and turn
constexpr float CHARACTER_HEIGHT = 140.0f;  // the model's pick cylinder, which views take as height

// The map updated from the camera until its terrain has no build task left, then every
// texture file read to its end (whatever the file layer's speed) and 20 frames for the
// modifications of the art the test made, then the update the picture is drawn after.
void SettleTheMap(MapData* map, const MathVec3& eye, const MathVec3& target, const MathVec3& up) {
    MathVec3 dir;
    for (uint32_t i = 0; i < 200; ++i) {
        MapUpdate(0.0f, eye, target, up, &dir);
        GrTextureFrameUpdate();
        if (!map->terrain || !map->terrain->tasks.total) break;
    }
    GrTextureTestFinishFiles();
    for (uint32_t i = 0; i < 20; ++i) GrTextureFrameUpdate();
    MapUpdate(0.0f, eye, target, up, &dir);
}

TEST(AvSessionRender, APulsingRingUnderACharacterAndADashedHostileRingMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            const std::u16string path = CTestArchive::Path(TvContent::MAP_TEST_MAP);
            ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
            MapData* map = MapGetCurrent();
            AvSelectInit();
            // On the plain south of the map's middle, 130 units apart.
            const float friendX = -70, hostileX = 70, y = 0;
            HMapOverlay pulsing = AvSelectCreateArt(RING_RADIUS, 1);
            HMapOverlay dashed = AvSelectCreateArt(RING_RADIUS, 0);
            MapOverlaySetPosition(pulsing, friendX, y, 0, 0, 0.0f, 1.0f);
            MapOverlaySetPosition(dashed, hostileX, y, 0, 0, 0.0f, 1.0f);
            // The colours a character view gives its ring: green for a friend, red for a foe,
            // alpha 192 while selected or hovered (blue, green, red, alpha).
            const uint8_t friendColor[4] = {0x00, 0xFF, 0x00, 0xC0}, foeColor[4] = {0x00, 0x00, 0xFF, 0xC0};
            MapOverlaySetColor(pulsing, friendColor);
            MapOverlaySetColor(dashed, foeColor);
            const float ground = MapQueryAltitudeAt({friendX, y, 0, 0}, 0);
            const float at[3] = {friendX, y, ground};
            HModel character = ModelCreateFromFile(CTestArchive::Path(TvContent::MODEL_CHARACTER_ANIM).c_str(), at,
                                                   MODEL_FLAG_SILENT, nullptr);
            ASSERT_TRUE(character);

            const MathVec3 eye = {0, -260, ground - 220}, target = {0, 0, ground - 20}, up = {0, 0, -1};
            SettleTheMap(map, eye, target, up);  // and the ring textures
            Array<HGrModel> models;
            uint32_t clear = 0, clearColor = 0;
            // The camera first, as the game sets it: the overlays' texture matrices undo its view.
            Golden::LookAt(eye, target, W, H);
            MapGatherModels(OVERLAY_TIME, &models, nullptr, &clear, &clearColor);
            ModelFrameUpdate(0.0f);
            ModelUpdate(character, 0.0f, &models, 0);
            Golden::LookAt(eye, target, W, H);
            Golden::DrawAndExpectGolden(device, models, W, H, "SelectionRings.png");
            HandleClose(HandleOf(character));
            HandleClose(HandleOf(pulsing));
            HandleClose(HandleOf(dashed));
            AvSelectDestroy();
            MapUnload();
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

TEST(AvSessionRender, AHalfEmptyHighlightedBarAndTheMarkerOverACharacterMatchTheirImage) {
    EXPECT_IN_CHILD({
        HGrDevice device = Golden::NewGlDevice(W, H);
        {
            CTestArchive archive(TV_CONTENT_ARCHIVE);
            const std::u16string path = CTestArchive::Path(TvContent::MAP_TEST_MAP);
            ASSERT_TRUE(MapLoad(path.c_str(), nullptr, nullptr));
            MapData* map = MapGetCurrent();
            AvCharOverheadStart();
            AvCharOverhead overhead;
            AvCharOverheadCreate(&overhead);
            AvCharBarVertex bar[AV_CHAR_BAR_VERTICES];
            AvCharBarBuild(0.5f, true, bar);
            AvCharOverheadSetBar(&overhead, bar);
            const float x = 0, y = 0, height = CHARACTER_HEIGHT;
            const float ground = MapQueryAltitudeAt({x, y, 0, 0}, 0);
            const float at[3] = {x, y, ground};
            HModel character = ModelCreateFromFile(CTestArchive::Path(TvContent::MODEL_CHARACTER_ANIM).c_str(), at,
                                                   MODEL_FLAG_SILENT, nullptr);
            ASSERT_TRUE(character);

            const MathVec3 eye = {0, -250, ground - 190}, target = {0, 0, ground - 120}, up = {0, 0, -1};
            SettleTheMap(map, eye, target, up);  // and the bar's and marker's art
            // The camera looks along +y: the bar lies across the picture. Highlighted it is
            // drawn 2.25 times its size, 16 units over the head; the marker 1.5 times, 29 units
            // over the head at the top of its bob.
            const float forward[2] = {0, 1};
            const float barAt[3] = {x, y, ground - height - 16};
            const float markerAt[3] = {x, y, ground - height - 29 - 2.5f};
            AvCharOverheadNewFrame();
            AvCharOverheadDraw(overhead.bar, barAt, forward, 2.25f);
            AvCharOverheadDraw(overhead.marker, markerAt, forward, 1.5f);
            Array<HGrModel> models;
            uint32_t clear = 0, clearColor = 0;
            MapGatherModels(0.0f, &models, nullptr, &clear, &clearColor);
            ModelFrameUpdate(0.0f);
            ModelUpdate(character, 0.0f, &models, 0);
            uint32_t ours = models.Count();
            AvCharCollectOverheads(&models);
            ASSERT_EQ(models.Count(), ours + 2);
            Golden::LookAt(eye, target, W, H);
            Golden::DrawAndExpectGolden(device, models, W, H, "CharacterOverhead.png");
            for (uint32_t i = ours; i < models.Count(); ++i) HandleClose(HandleOf(models[i]));
            HandleClose(HandleOf(character));
            AvCharOverheadRelease(&overhead);
            AvCharOverheadStop();
            MapUnload();
            ModelReleaseUnused();
        }
        HandleClose(HandleOf(device));
    });
}

}  // namespace
