/*
 * Creates lights and zones on a recording test device, gathers them for a bound and checks the
 * returned masks and the light records found after a flush. Each gather sets drawMask afresh, one
 * bit per slot used, while batchMask is carried from draw to draw until the caller sets it to zero
 * for a new batch. Slots outlive a single test, so the fixture resets them before each one and
 * closes its lights and zones ahead of the device.
 */
#include "Engine/Gr/GrLight.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Engine/Gr/GrBound.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrPerf.h"
#include "GrTestDevice.h"
#include "support/ByteWriter.h"
#include "support/InChild.h"

// Lights and zones against a recording back end: which lights a draw gathers, which slot
// each takes, and when a light's record (command 29) is sent.

namespace {

using namespace GrTest;

// Used as a far distance, it lets a light reach a draw at any place.
const float INF = std::numeric_limits<float>::infinity();
const uint32_t WHITE = 0xFFFFFFFF;

// The last argument is half the side: BoxAt(5, 0, 0, 1) covers x from 4 to 6.
GrBound BoxAt(float x, float y, float z, float half) {
    MathVec3 min = {x - half, y - half, z - half}, max = {x + half, y + half, z + half};
    GrBound bound;
    GrBoundFromBox(&bound, &min, &max);
    return bound;
}

class GrLightFixture : public testing::Test {
protected:
    void SetUp() override {
        m_device = NewDevice();
        // Makes the slots forget what they hold. Without it, whether a light is sent could depend
        // on the tests that ran before.
        IGrLightResetSlots();
    }
    void TearDown() override {
        // Closes every handle still listed, so a test that closes one itself must take it out of
        // the list first.
        for (HGrLight light : m_lights) HandleClose(HandleOf(light));
        for (HGrLightZone zone : m_zones) HandleClose(HandleOf(zone));
        // Makes the default zone current again, since the next test relies on a null zone meaning
        // the default one.
        GrLightZoneResetCurrent();
        CloseDevice(m_device);
    }

    // Without a zone the light goes to the current zone. The near distance is 0, so only farDist
    // decides which draws it reaches. The fixture keeps the handle and closes it in TearDown.
    HGrLight Omni(HGrLightZone zone, float x, float y, float z, float farDist) {
        HGrLight light = zone ? GrLightCreateInZone(zone, GR_LIGHT_OMNI, &WHITE, 1.0f)
                              : GrLightCreate(GR_LIGHT_OMNI, &WHITE, 1.0f);
        MathVec3 p = {x, y, z};
        GrLightSetPosition(light, &p, false);
        GrLightSetRange(light, 0.0f, farDist);
        m_lights.push_back(light);
        return light;
    }
    // Has neither position nor range, so it reaches every draw that sees its zone. That makes it
    // the simplest light for counting.
    HGrLight Directional(HGrLightZone zone) {
        HGrLight light = zone ? GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, &WHITE, 1.0f)
                              : GrLightCreate(GR_LIGHT_DIRECTIONAL, &WHITE, 1.0f);
        m_lights.push_back(light);
        return light;
    }
    HGrLightZone Zone(uint32_t flags) {
        m_zones.push_back(GrLightZoneCreate(flags));
        return m_zones.back();
    }

    // A null zone means the current one and a null extra means none. False means that some light
    // found no slot left in the batch.
    bool Gather(HGrLightZone zone, HGrLightZone extra, const GrBound& bound, uint32_t* drawMask, uint32_t* batchMask) {
        return IGrLightGather(GrDeviceResolve(m_device)->m_id, zone ? IGrLightZoneFromHandle(zone) : nullptr,
                              extra ? IGrLightZoneFromHandle(extra) : nullptr, &bound, true, drawMask, batchMask);
    }
    // The lights sent since the last call.
    std::vector<DdiCmdSetLight> Sent() {
        // Commands get to the recorder only with a flush. Taking the records empties it, so a
        // light counts in one call of this function only.
        Flush(m_device);
        std::vector<DdiCmdSetLight> sent;
        for (const Bytes& record : TakeRecords())
            if (CommandOf(record) == DDI_CMD_SET_LIGHT) sent.push_back(DdiRecordLoad<DdiCmdSetLight>(record.data()));
        return sent;
    }

    HGrDevice m_device = nullptr;
    std::vector<HGrLight> m_lights;
    std::vector<HGrLightZone> m_zones;
};

// --- Records and slots ---------------------------------------------------------------------

TEST_F(GrLightFixture, TheLightRecordCarriesTheLightsData) {
    const uint32_t color = 0x00FF4080;  // bytes in memory: 0x80, 0x40, 0xFF
    HGrLight light = GrLightCreate(GR_LIGHT_OMNI, &color, 2.0f);
    m_lights.push_back(light);
    // The first byte in memory is 0xFF and the next two are 0, so at intensity 1 the record's
    // second colour is (1, 0, 0).
    const uint32_t dual = 0x000000FF;
    GrLightSetDualColor(light, &dual, 1.0f);
    MathVec3 p = {1.0f, 2.0f, 3.0f};
    GrLightSetPosition(light, &p, false);
    GrLightSetRange(light, 4.0f, 5.0f);
    uint32_t drawMask, batchMask = 0;
    ASSERT_TRUE(Gather(nullptr, nullptr, BoxAt(1, 2, 3, 1), &drawMask, &batchMask));
    EXPECT_EQ(drawMask, 1u);
    Flush(m_device);
    std::vector<Bytes> records = TakeRecords();
    // The record is 15 words of 4 bytes: size, command, slot and type, then two colours and a
    // position of three floats each and the two ranges. That is 60 bytes, the value its first word
    // carries.
    ASSERT_EQ(records.size(), 1u);
    // Colour bytes (0x80, 0x40, 0xFF) at intensity 2 give (1.0039216, 0.5019608, 2.0).
    EXPECT_EQ(records[0], CByteWriter()
                              .U32(60).U32(29).U32(0).U32(GR_LIGHT_OMNI)
                              .F32(2.0f * 128 / 255).F32(2.0f * 64 / 255).F32(2.0f)
                              .F32(1.0f).F32(0.0f).F32(0.0f)
                              .F32(1.0f).F32(2.0f).F32(3.0f)
                              .F32(4.0f).F32(5.0f)
                              .Vec());
    DdiCmdSetLight sent = DdiRecordLoad<DdiCmdSetLight>(records[0].data());
    EXPECT_NEAR(sent.first[0], 1.0039216f, 1e-6f);
    EXPECT_NEAR(sent.first[1], 0.5019608f, 1e-6f);
}

TEST_F(GrLightFixture, ALightIsSentOnceUntilItChangesOrTheSlotsReset) {
    HGrLight light = Omni(nullptr, 0, 0, 0, INF);
    GrBound bound = BoxAt(0, 0, 0, 1);
    // batchMask is not cleared between the gathers below: a light that already has its slot in the
    // batch must keep it and not take a second one.
    uint32_t drawMask, batchMask = 0;
    ASSERT_TRUE(Gather(nullptr, nullptr, bound, &drawMask, &batchMask));
    ASSERT_TRUE(Gather(nullptr, nullptr, bound, &drawMask, &batchMask));
    EXPECT_EQ(Sent().size(), 1u) << "reused: its slot still holds it";

    MathVec3 same = {0, 0, 0};
    GrLightSetPosition(light, &same, false);
    ASSERT_TRUE(Gather(nullptr, nullptr, bound, &drawMask, &batchMask));
    EXPECT_EQ(Sent().size(), 0u) << "an unchanged position keeps the slot";

    // White at intensity 0.5 gives 0.5 in the first colour, so the value checked below proves that
    // the new data was sent, not just any record.
    GrLightSetColor(light, &WHITE, 0.5f);
    ASSERT_TRUE(Gather(nullptr, nullptr, bound, &drawMask, &batchMask));
    std::vector<DdiCmdSetLight> sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "a change sends it again";
    EXPECT_EQ(sent[0].first[0], 0.5f);

    // The reset drops what the slots hold, but the light still remembers its slot number and asks
    // for the same one.
    IGrLightResetSlots();
    ASSERT_TRUE(Gather(nullptr, nullptr, bound, &drawMask, &batchMask));
    sent = Sent();
    ASSERT_EQ(sent.size(), 1u) << "after a reset it is sent again";
    EXPECT_EQ(1u << sent[0].slot, drawMask) << "into its old slot";
}

TEST_F(GrLightFixture, The33rdLightOfABatchFails) {
    // All 33 reach the draw, one more than the 32 slots that the bits of a mask can name.
    for (int i = 0; i < 33; ++i) Omni(nullptr, (float)i, 0, 0, INF);
    uint32_t drawMask, batchMask = 0;
    EXPECT_FALSE(Gather(nullptr, nullptr, BoxAt(0, 0, 0, 1), &drawMask, &batchMask));
    EXPECT_EQ(batchMask, 0xFFFFFFFFu);
    // The 32 lights that did get a slot are still sent, although the gather as a whole reports
    // failure.
    EXPECT_EQ(Sent().size(), 32u);
    // A new batch takes the rest.
    batchMask = 0;
    // Clearing the mask alone would not do, as 33 lights still reach this draw; with one disabled
    // the other 32 just fit.
    GrLightDisable(m_lights[0]);
    EXPECT_TRUE(Gather(nullptr, nullptr, BoxAt(0, 0, 0, 1), &drawMask, &batchMask));
}

// Does the work of the fixture's Sent for the test below, which runs without the fixture, and
// keeps only the slot numbers in the order sent.
std::vector<uint32_t> SentSlots(HGrDevice device) {
    Flush(device);
    std::vector<uint32_t> slots;
    for (const Bytes& record : TakeRecords())
        if (CommandOf(record) == DDI_CMD_SET_LIGHT) slots.push_back(DdiRecordLoad<DdiCmdSetLight>(record.data()).slot);
    return slots;
}

// Needs the slot list's start-up order: in a child.
TEST(GrLight, ALightWhoseSlotIsTakenWalksTheUseListFromTheHead) {
    // Taking a slot moves it to the end of the use list, so the head is the slot unused for
    // longest. Bit 2 preset in batchMask stands for a draw of the same batch that already holds
    // slot 2. The exclusive zone keeps the first two lights out of the second gather, so a single
    // slot is sent there.
    EXPECT_IN_CHILD({
        HGrDevice device = NewDevice();
        uint32_t deviceId = GrDeviceResolve(device)->m_id;
        HGrLight a = GrLightCreate(GR_LIGHT_DIRECTIONAL, &WHITE, 1.0f);
        HGrLight b = GrLightCreate(GR_LIGHT_DIRECTIONAL, &WHITE, 1.0f);
        GrBound bound = BoxAt(0, 0, 0, 1);
        uint32_t drawMask, batchMask = 0;
        // Both new lights name slot 0: the first gathered takes it, the other the head's
        // first entry, slot 1.
        ASSERT_TRUE(IGrLightGather(deviceId, nullptr, nullptr, &bound, true, &drawMask, &batchMask));
        EXPECT_EQ(SentSlots(device), (std::vector<uint32_t>{0, 1}));
        // Use order now 2..31, 0, 1. A third light (slot 0, taken) skips the head's entry 2
        // when the batch already uses it, and takes 3.
        HGrLightZone zone = GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE);
        HGrLight c = GrLightCreateInZone(zone, GR_LIGHT_DIRECTIONAL, &WHITE, 1.0f);
        batchMask = 1u << 2;
        ASSERT_TRUE(IGrLightGather(deviceId, IGrLightZoneFromHandle(zone), nullptr, &bound, true, &drawMask,
                                   &batchMask));
        EXPECT_EQ(SentSlots(device), (std::vector<uint32_t>{3}));
        EXPECT_EQ(drawMask, 1u << 3);
        for (HGrLight light : {a, b, c}) HandleClose(HandleOf(light));
        HandleClose(HandleOf(zone));
        CloseDevice(device);
    });
}

TEST_F(GrLightFixture, ADestroyedLightLeavesTheSlotTable) {
    HGrLight first = Directional(nullptr);
    uint32_t drawMask, batchMask = 0;
    ASSERT_TRUE(Gather(nullptr, nullptr, BoxAt(0, 0, 0, 1), &drawMask, &batchMask));
    ASSERT_EQ(Sent().size(), 1u);
    HandleClose(HandleOf(first));
    // The handle is closed already; left in the list it would be closed again in TearDown.
    m_lights.clear();
    // Often at the same address: it must still be sent, into the slot the old one left.
    HGrLight second = Directional(nullptr);
    (void)second;
    batchMask = 0;
    ASSERT_TRUE(Gather(nullptr, nullptr, BoxAt(0, 0, 0, 1), &drawMask, &batchMask));
    std::vector<DdiCmdSetLight> sent = Sent();
    ASSERT_EQ(sent.size(), 1u);
    // The slot must be free for a newcomer, and the record must be sent even if the new light has
    // the address of the old one: the table may not take it for the light it held before.
    EXPECT_EQ(sent[0].slot, 0u);
}

// --- Gathering ---------------------------------------------------------------------------------

TEST_F(GrLightFixture, ZonesDecideWhichLightsADrawSees) {
    Directional(nullptr);  // the default zone's
    HGrLightZone shared = Zone(0);
    HGrLightZone exclusive = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    HGrLightZone extra = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    Directional(shared);
    Directional(exclusive);
    Directional(extra);
    Directional(extra);
    struct Case {
        const char* name;
        HGrLightZone zone, extra;
        uint32_t lights;
    };
    // The zones hold 1 light (default), 1 (shared), 1 (exclusive) and 2 (extra). A shared zone
    // adds the default zone's, 1 + 1 = 2; an exclusive one leaves them out, 1; an extra zone adds
    // its own two, 1 + 2 = 3.
    const Case cases[] = {
        {"the current zone (the default) alone", nullptr, nullptr, 1},
        {"a zone and the default zone", shared, nullptr, 2},
        {"an exclusive zone alone", exclusive, nullptr, 1},
        {"an exclusive zone and an extra zone", exclusive, extra, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t drawMask, batchMask = 0;
        ASSERT_TRUE(Gather(c.zone, c.extra, BoxAt(0, 0, 0, 1), &drawMask, &batchMask));
        // Which slots are taken depends on the cases before, so only the number of bits is
        // compared.
        EXPECT_EQ((uint32_t)__builtin_popcount(drawMask), c.lights);
    }
}

TEST_F(GrLightFixture, RangedLightsTouchOnlyDrawsWithinReach) {
    HGrLightZone zone = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    // Its reach covers x from -10 to 10 and that of the light at 500 covers 490 to 510. The box at
    // 5 touches only the first, the box at 250 neither.
    HGrLight nearLight = Omni(zone, 0, 0, 0, 10.0f);
    Omni(zone, 500, 0, 0, 10.0f);
    // Covers both lights, so each has a place in the partition.
    const MathRect rect = {-1024, -1024, 1024, 1024};
    for (int partitioned = 0; partitioned < 2; ++partitioned) {
        SCOPED_TRACE(partitioned ? "through the partition" : "from the list");
        // The second pass repeats the same draws with the partition in place: it may speed up the
        // search but must not change which lights are found.
        if (partitioned) GrLightZoneSetPartition(zone, &rect, 2);
        uint32_t drawMask, batchMask = 0;
        ASSERT_TRUE(Gather(zone, nullptr, BoxAt(5, 0, 0, 1), &drawMask, &batchMask));
        EXPECT_EQ(__builtin_popcount(drawMask), 1);
        ASSERT_TRUE(Gather(zone, nullptr, BoxAt(250, 0, 0, 1), &drawMask, &batchMask));
        EXPECT_EQ(drawMask, 0u);
    }
    // Unattenuated again, it leaves the partition for the list and reaches every draw.
    GrLightSetRange(nearLight, INF, INF);
    uint32_t drawMask, batchMask = 0;
    ASSERT_TRUE(Gather(zone, nullptr, BoxAt(250, 0, 0, 1), &drawMask, &batchMask));
    EXPECT_EQ(__builtin_popcount(drawMask), 1);
    // A second partition keeps the first one's lights.
    GrLightZoneSetPartition(zone, &rect, 4);
    ASSERT_TRUE(Gather(zone, nullptr, BoxAt(500, 0, 0, 1), &drawMask, &batchMask));
    // One is the light at 500, found within its range, the other the light that now reaches
    // everything.
    EXPECT_EQ(__builtin_popcount(drawMask), 2);
}

TEST_F(GrLightFixture, AZoneCopyHasItsOwnLightsAndReleasesThem) {
    HGrLightZone zone = Zone(GR_LIGHT_ZONE_EXCLUSIVE);
    Directional(zone);
    Omni(zone, 0, 0, 0, 10.0f);
    const MathRect rect = {-1024, -1024, 1024, 1024};
    GrLightZoneSetPartition(zone, &rect, 2);
    // The copy is an internal zone without a handle, so it is gathered by a direct call and
    // released by hand; TearDown knows nothing of it.
    CIGrLightZone* copy = IGrLightZoneClone(IGrLightZoneFromHandle(zone));
    uint32_t drawMask, batchMask = 0;
    GrBound bound = BoxAt(0, 0, 0, 1);
    ASSERT_TRUE(IGrLightGather(GrDeviceResolve(m_device)->m_id, copy, nullptr, &bound, true, &drawMask, &batchMask));
    EXPECT_EQ(__builtin_popcount(drawMask), 2);
    // The original zone has not been gathered yet, so both records come from the copied lights.
    EXPECT_EQ(Sent().size(), 2u) << "copies are lights of their own";
    // The copies go with the copy (LeakSanitizer checks), the originals stay.
    IGrLightZoneRelease(copy);
    batchMask = 0;
    // Gathering the original after the release shows that the copy shared neither its lights nor
    // its partition.
    ASSERT_TRUE(Gather(zone, nullptr, bound, &drawMask, &batchMask));
    EXPECT_EQ(__builtin_popcount(drawMask), 2);
}

TEST_F(GrLightFixture, TheFramesLightMaximumGoesToItsCounter) {
    // Closing a frame clears the running maximum, so a larger gather in an earlier test can't hide
    // the two lights of this one.
    IGrLightEndFrame();  // what earlier tests gathered
    Directional(nullptr);
    Directional(nullptr);
    uint32_t drawMask, batchMask = 0;
    ASSERT_TRUE(Gather(nullptr, nullptr, BoxAt(0, 0, 0, 1), &drawMask, &batchMask));
    uint32_t before = GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERIOD_CURRENT);
    IGrLightEndFrame();
    // Ending a frame adds its maximum to the counter: one draw with two lights gives 2. The next
    // frame gathers nothing and so adds 0.
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERIOD_CURRENT), before + 2);
    IGrLightEndFrame();
    EXPECT_EQ(GrPerfGetCounter(GR_COUNTER_LIGHTS, GR_PERIOD_CURRENT), before + 2) << "cleared each frame";
}

// Runs as the statement of a death test, that is in the child process, so the light it creates
// never exists in the test process and needs no closing.
void SetDirectionOfOmni() {
    HGrLight light = GrLightCreate(GR_LIGHT_OMNI, &WHITE, 1.0f);
    MathVec3 v = {0, 0, 1};
    GrLightSetDirection(light, &v, false);
}

// A directional light has no range, so setting one must stop the program and not be ignored.
void SetRangeOfDirectional() {
    HGrLight light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &WHITE, 1.0f);
    GrLightSetRange(light, 0, 1);
}

TEST(GrLightDeath, MisuseIsFatal) {
    BeInteractive();
    // GR_LIGHTTYPES is the number of types and so the first value that isn't one. Each pattern is
    // the text of the condition that must fail.
    EXPECT_DEATH(GrLightCreate(GR_LIGHTTYPES, &WHITE, 1.0f), "type < GR_LIGHTTYPES");
    EXPECT_DEATH(SetDirectionOfOmni(), "m_type == GR_LIGHT_DIRECTIONAL");
    EXPECT_DEATH(SetRangeOfDirectional(), "m_type != GR_LIGHT_DIRECTIONAL");
}

}  // namespace
