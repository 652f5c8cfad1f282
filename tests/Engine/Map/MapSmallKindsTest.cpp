/*
 * Feeds hand-built bytes to the readers of a map's mission, light and collision chunks and checks
 * the decoded values and the handling of data cut short. The mission tests share one header and
 * append start lists to it. Short data has three outcomes: a cut mission header or light list
 * fails the read, incomplete start lists are dropped while the read succeeds, and a truncated
 * collision shape is copied through with no collision made.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Map/Collision/CollApi.h"
#include "Engine/Map/MapKinds.h"
#include "Engine/Map/MapLight.h"
#include "Engine/Map/MapMission.h"
#include "Engine/Map/Services/MsProgress.h"
#include "MapTestKit.h"
#include "support/ByteWriter.h"

namespace {

// Gives 29 bytes: 4 of signature, 1 of version and six floats, the eye's 1, 2, 3 and the target's
// 4, 5, 6.
CByteWriter MissionHeader() {
    CByteWriter w;
    w.U32(MAP_MISSION_SIGNATURE).U8(MAP_MISSION_VERSION).F32(1).F32(2).F32(3).F32(4).F32(5).F32(6);
    return w;
}

TEST(MapMission, A29ByteChunkKeepsTheCameraAndNoStarts) {
    auto bytes = MissionHeader().Vec();
    ASSERT_EQ(bytes.size(), 29u);
    MapMission mission;
    ASSERT_TRUE(MapMissionRead(&mission, 29, bytes.data()));
    float eye[3], target[3];
    MapMissionGetCamera(&mission, eye, target);
    EXPECT_EQ(eye[2], 3.0f);
    EXPECT_EQ(target[0], 4.0f);
    for (uint32_t t = 0; t < MAP_MISSION_START_TYPES; ++t) EXPECT_EQ(MapMissionGetStartCount(&mission, t), 0u);
    EXPECT_FALSE(MapMissionRead(&mission, 28, bytes.data()));
}

// Each list is a 16-bit count and its records. In the first list a record takes 13 bytes: two
// signed integers for the position, a signed angle byte and a 32-bit value. Angle bytes scale by
// pi / 127, so -127 gives -pi. The second list is empty and the third holds a pair of floats.
TEST(MapMission, StartAnglesAndFloatStarts) {
    const float odd = 1.0e-40f;  // a denormal keeps its bits
    auto bytes = MissionHeader()
                     .U16(2)
                     .U32((uint32_t)-5)
                     .U32(7)
                     .U8((uint8_t)-127)
                     .U32(9)
                     .U32(1)
                     .U32(2)
                     .U8(127)
                     .U32(10)
                     .U16(0)
                     .U16(1)
                     .F32(odd)
                     .F32(-2.5f)
                     .Vec();
    MapMission mission;
    ASSERT_TRUE(MapMissionRead(&mission, (uint32_t)bytes.size(), bytes.data()));
    ASSERT_EQ(MapMissionGetStartCount(&mission, 0), 2u);
    const MapMissionStart* a = MapMissionGetStart(&mission, 0, 0);
    EXPECT_EQ(a->x, -5.0f);
    EXPECT_EQ(a->value, 9u);
    EXPECT_FLOAT_EQ(a->angle, -3.14159274f);
    EXPECT_FLOAT_EQ(MapMissionGetStart(&mission, 0, 1)->angle, 3.14159274f);
    EXPECT_EQ(MapMissionGetStart(&mission, 0, 2), nullptr);
    const MapMissionStart* c = MapMissionGetStart(&mission, 2, 0);
    ASSERT_NE(c, nullptr);
    // Compares bits, because a float comparison that treats denormals as zero would accept 0 as
    // well.
    EXPECT_EQ(std::memcmp(&c->x, &odd, 4), 0);
    EXPECT_EQ(c->y, -2.5f);
}

// A start in this list needs 13 bytes and only 8 follow the count, so not even the first is kept.
TEST(MapMission, TruncatedListsAddNothingButTheChunkLoads) {
    auto bytes = MissionHeader().U16(3).U32(1).U32(2).Vec();  // three starts announced, none whole
    MapMission mission;
    EXPECT_TRUE(MapMissionRead(&mission, (uint32_t)bytes.size(), bytes.data()));
    EXPECT_EQ(MapMissionGetStartCount(&mission, 0), 0u);
}

// An intensity byte b becomes (b - 128) * 30 / 128, so 255 gives 127 * 30 / 128 = 29.765625, which
// a float holds exactly.
TEST(MapLight, IntensityBytesMapOntoTheLightRange) {
    MapTest::BeInteractive();
    auto bytes = CByteWriter().U32(MAP_LIGHT_SIGNATURE).U8(MAP_LIGHT_VERSION).U16(3);
    for (uint8_t intensity : {0, 128, 255})
        bytes.U32((uint32_t)-1000)
            .U32(1000)
            .U32((uint32_t)-400)
            .U32(100)
            .U32(800)
            .U8(255)
            .U8(200)
            .U8(160)
            .U8(intensity);
    MapLights* lights = MapLightCreate();
    ASSERT_TRUE(MapLightRead(lights, (uint32_t)bytes.Size(), bytes.Vec().data()));
    ASSERT_EQ(lights->records.Count(), 3u);
    EXPECT_EQ(lights->records[0].intensity, -30.0f);
    EXPECT_EQ(lights->records[1].intensity, 0.0f);
    EXPECT_EQ(lights->records[2].intensity, 29.765625f);
    EXPECT_EQ(lights->records[0].x, -1000.0f);
    EXPECT_EQ(lights->records[0].rangeFar, 800.0f);
    EXPECT_EQ(lights->handles.Count(), 3u);
    // Records that do not fit fail the chunk before any light is made.
    auto shortBytes = bytes.Vec();
    // Leaves 78 of 79 bytes (7 of header, 24 a record), so the third record lacks its last byte.
    shortBytes.pop_back();
    MapLights* none = MapLightCreate();
    EXPECT_FALSE(MapLightRead(none, (uint32_t)shortBytes.size(), shortBytes.data()));
    EXPECT_EQ(none->handles.Count(), 0u);
    MapLightDestroy(none);
    MapLightDestroy(lights);
}

// The bloat step, reached through the table entry of its kind, must report success and return the
// 19 input bytes unchanged.
TEST(MapKinds, ATruncatedShapeBloatsToNullCollisionWhileTheChunkIsCopied) {
    auto bytes = CByteWriter().U32(COLL_SIGNATURE).U8(0).U16(1).U16(2).U8(2).U32(1).U32(2).U8(1).Vec();
    MapBloatState state{};
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    Array<uint8_t> out;
    ASSERT_TRUE(s_chunkInfo[MAP_KIND_COLLISION].bloat(MAP_STAGE_BLOAT, MAP_TYPE_CLIENT, (uint32_t)bytes.size(),
                                                      bytes.data(), u"", &state, &progress, &out));
    EXPECT_EQ(state.collision, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count()), bytes);
}

}  // namespace
