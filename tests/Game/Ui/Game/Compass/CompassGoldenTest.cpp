// The compass drawn by the real OpenGL ES 3 device headless over a map of land checkers, with
// the clients below as knobs (support/fakes/FakeCompassReads.h) and its art from the test
// archive, against a checked-in image (goldens/README.md says what it shows and how it was
// made).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Engine/Frame/FrameCoord.h"
#include "Engine/Frame/FramePlace.h"
#include "Engine/Frame/FrameTree.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/GrImage.h"
#include "Engine/Gr/GrTextureTestHooks.h"
#include "Game/AgentView/AgentView.h"
#include "Game/Ui/Game/Compass/Compass.h"
#include "Game/Ui/Game/Compass/CompassMarker.h"
#include "support/FrameDriverHarness.h"
#include "support/FrameHarnessGolden.h"
#include "support/InChild.h"
#include "support/TestArchive.h"
#include "support/fakes/FakeCompassReads.h"

namespace {

constexpr uint32_t SCREEN_W = 512, SCREEN_H = 384, PICTURE = 256;
constexpr uint32_t BACKDROP = 0xFF283040;
constexpr float TEXEL = 96.0f;  // world units of a map texel
constexpr uint32_t MARKER_ICON = 398000;
constexpr uint32_t TERRAIN_FILE = 0x38002;  // mission 2's own terrain image in the test archive

// A colour as the 5-6-5 word of a DXT1 block.
uint16_t Rgb565(uint32_t rgb) {
    return (uint16_t)(((rgb >> 19) & 0x1F) << 11 | ((rgb >> 10) & 0x3F) << 5 | ((rgb >> 3) & 0x1F));
}

// A 512 x 512 chunk of solid DXT1 blocks: land checkers of 32 texels in two greens, crossed by
// a brown road along the rows 240 to 271, so the picture shows which way the ground turns.
FakeCompassReadKnobs::Chunk LandChunk() {
    FakeCompassReadKnobs::Chunk chunk{512, 512, {}};
    for (uint32_t row = 0; row < 128; ++row)
        for (uint32_t col = 0; col < 128; ++col) {
            const bool road = row >= 60 && row < 68;
            const uint32_t rgb = road ? 0x806040 : ((col / 8 + row / 8) % 2 ? 0x4C7A3C : 0x6A8A48);
            const uint16_t c = Rgb565(rgb);
            const uint8_t block[8] = {(uint8_t)c, (uint8_t)(c >> 8), (uint8_t)c, (uint8_t)(c >> 8), 0, 0, 0, 0};
            chunk.blocks.insert(chunk.blocks.end(), block, block + 8);
        }
    return chunk;
}

// An archive image as the reads hand it to the terrain window (the test archive's are DXT1).
FakeCompassReadKnobs::Chunk ArchiveImage(uint32_t fileId) {
    FakeCompassReadKnobs::Chunk image{0, 0, {}};
    char16_t path[3];
    MakeArchiveFilePath(fileId, path);
    uint8_t** bits = nullptr;
    uint32_t format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageReadFile(path, &bits, nullptr, &format, &dims, &levels)) {
        ADD_FAILURE() << "archive image " << fileId << " is missing";
        return image;
    }
    EXPECT_EQ(format, (uint32_t)GR_FORMAT_DXT1) << fileId;
    image.width = dims.x;
    image.height = dims.y;
    image.blocks.assign(bits[0], bits[0] + (size_t)(dims.x / 4) * (dims.y / 4) * 8);
    GrImageFree(bits);
    return image;
}

// The player at map texel (px, py) of a square map `side` texels wide, two agents around, a
// marker within reach, the party's flag placed and a ping arriving.
void Scene(float side = 256, float px = 128, float py = 128) {
    FakeCompassReadsReset();
    FakeCompassReadKnobs& k = g_fakeCompassReads;
    k.terrainX1 = k.terrainY1 = side * TEXEL;
    k.missionX1 = k.missionY1 = (int32_t)side;
    k.chunks[{0, 0}] = LandChunk();
    const float cx = px * TEXEL, cy = (side - py) * TEXEL;
    k.focusAgent = 1;
    k.agents[1] = {cx, cy};
    k.agents[2] = {cx + 2000, cy + 1000};
    k.agents[3] = {cx - 1500, cy - 2500};
    k.agentsByFilter[0x801] = {1, 2, 3};
    k.agentColours[2] = 0xFFFF4040;
    k.agentColours[3] = 0xFF40A0FF;
    k.heroes = {{101}};
    k.markers[5] = FakeCompassMarker{cx - 2500, cy + 1500, COMPASS_MARKER_ALWAYS | COMPASS_MARKER_ON_COMPASS, 0,
                                     MARKER_ICON};
    // A marker in team colour 3: its icon is tinted (the knobs answer the identity tint).
    k.markers[6] = FakeCompassMarker{cx + 1800, cy - 2600, COMPASS_MARKER_ALWAYS | COMPASS_MARKER_ON_COMPASS, 3,
                                     MARKER_ICON + 1};
}

// The compass over the scene `scene` makes, with its flag placed and a ping arriving.
template <typename SceneFn>
std::vector<uint32_t> DrawCompass(SceneFn scene) {
    std::vector<uint32_t> image;
    {
        CTestArchive archive{TV_CONTENT_ARCHIVE};
        CFrameDriverHarness h(Golden::NewGlDevice(SCREEN_W, SCREEN_H), SCREEN_W, SCREEN_H);
        scene();
        // The compass keeps time by the clients' clock: it moves on with the frames.
        const uint32_t parent = FrameGolden::ScreenParent(h, BACKDROP, [] { g_fakeCompassReads.timeMs += 16; });
        const uint32_t compass = FrameCreate(parent, 0, 14, CompassProc, nullptr, nullptr);
        // The picture's 256 pixels in frame units.
        MathVec2 screen;
        FrameGetScreenSize(&screen);
        const float side = PICTURE * screen.y / SCREEN_H;
        const MathVec2 at = {0.0f, 0.0f}, size = {side, side};
        FrameSetRect(compass, &at, &size);
        for (int i = 0; i < 40; ++i) {
            h.Run(16);
            if (i % 10 == 0) GrTextureTestFinishFiles();
        }
        const FakeCompassReadKnobs& k = g_fakeCompassReads;
        AvPosition flag{k.agents.at(1).first + 1200, k.agents.at(1).second - 1800, 0, 0};
        // The character client keeps the flag before it tells: the party's button shows
        // it placed and the clear-flags button comes alive.
        g_fakeCompassReads.partyFlagX = flag.x;
        g_fakeCompassReads.partyFlagY = flag.y;
        FrameSendMsg(compass, UI_MSG_PARTY_FLAG, &flag, nullptr);
        // A ping twelve map cells right of and eight above the player's cell, in red; its
        // wave is taken a fifth of a second after it arrived, while still small.
        const uint32_t ping[3] = {140, 136, 0xFFFF3030};
        FrameSendMsg(compass, UI_MSG_COMPASS_PING, (void*)ping, nullptr);
        for (int i = 0; i < 12; ++i) h.Run(16);
        image = FrameGolden::ReadCorner(h.Device(), SCREEN_W, SCREEN_H, PICTURE, PICTURE);
        // Only the marker with a team colour asked for its tint, once.
        EXPECT_EQ(g_fakeCompassReads.tintsAsked, std::vector<uint32_t>{3});
        FrameDestroy(parent);
    }
    return image;
}

}  // namespace

TEST(CompassGolden, GroundDotsMarkerPingAndFlag) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = DrawCompass([] { Scene(); });
        // Block-compressed art sampled with another rounding on another Mesa or CPU path.
        Golden::ExpectMatches(image, PICTURE, PICTURE, std::string(TV_GOLDEN_DIR) + "/Compass.png", {3, 1, 64});
    });
}

// A mission whose row names its own terrain image: the test archive's 32 x 32 island repeats
// over a 64 x 64 texel map, the player near its north-east corner, so past the map's edges the
// fill art 9153 shows; no chunk of the region is asked for.
TEST(CompassGolden, TheMissionsOwnTerrainImageAndTheFillArt) {
    EXPECT_IN_CHILD({
        std::vector<uint32_t> image = DrawCompass([] {
            Scene(64, 48, 14);
            g_fakeCompassReads.terrainFile = TERRAIN_FILE;
            g_fakeCompassReads.images[TERRAIN_FILE] = ArchiveImage(TERRAIN_FILE);
            g_fakeCompassReads.images[9153] = ArchiveImage(9153);
        });
        EXPECT_TRUE(g_fakeCompassReads.chunkLoads.empty());
        Golden::ExpectMatches(image, PICTURE, PICTURE, std::string(TV_GOLDEN_DIR) + "/CompassOwnTerrain.png",
                              {3, 1, 64});
    });
}
