/*
 * Fills the sort-group arrays by hand, runs the batch writer over them and checks the records that
 * reach the frame queue. Add builds a submodel and queues a pointer to it in its group; Write
 * turns the groups into batches, empties them and flushes the device; DrawOrder and Draws then
 * walk the records inside one batch. The submodels outlive Write, so a test can also read the
 * light mask left in them. Changes made through the pointer from Add must come before Write. The
 * sort type lookup and the item sort are tested directly, without a device.
 */
#include "Engine/Gr/GrBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <limits>
#include <vector>

#include "Engine/Gr/GrDevInternal.h"
#include "Engine/Gr/GrLight.h"
#include "Engine/Gr/GrMat.h"
#include "GrTestDevice.h"
#include "support/ByteWriter.h"
#include "support/InChild.h"

// Draw batches from hand-made submodels in their sort groups: the orderings, where batches
// are cut, and the exact bytes the back end reads.

namespace {

using namespace GrTest;

// The shaderFlags bit that makes a draw take lights. A submodel without it ends with light mask 0,
// even when it has a light zone.
const uint32_t LIT = 0x80000;

// The fields a draw is sorted by. The tests fill it by position, so the order of the members
// matters: {4, 5, 6, 2, 20} is group 4, shader 5, material 6, frustum 2, distance 20.
struct Sub {
    uint32_t group, shader, material, frustum;
    float distance;
};

class GrBatchFixture : public testing::Test {
protected:
    // The slot reset keeps lights placed by an earlier test from changing where the light test's
    // batches are cut.
    void SetUp() override {
        m_device = NewDevice();
        IGrLightResetSlots();
    }
    void TearDown() override { CloseDevice(m_device); }

    // The index is the position in m_subs, which is how the tests name a draw. Model 7 and geoset
    // 3 are fixed because TheBatchBytesAreExact expects them in its words.
    GrSubmodel* Add(const Sub& s) {
        GrSubmodel& sub = m_subs.emplace_back();
        sub.modelId = 7;
        sub.index = (uint32_t)m_subs.size() - 1;
        // With no dynamic geometry the draw goes out as a geoset draw carrying geosetId. A test
        // that sets an id here gets a dynaset draw with that id in the same word.
        sub.dynamicGeometryId = DDI_INVALID_ID;
        sub.geosetId = 3;
        sub.sortOrder = s.group;
        sub.distance = s.distance;
        sub.shaderId = s.shader;
        sub.shaderFlags = 0;
        sub.collageId = s.material;
        sub.materialFlags = 0;
        sub.frustumId = s.frustum;
        sub.color = 0xFFFFFFFF;
        sub.lightZone[0] = sub.lightZone[1] = nullptr;
        GrBoundClear(&sub.worldBound);
        // A value no test expects, so a mask of 0 after Write proves that the writer stored it.
        sub.lightMask = 0xDEAD;
        m_groups[s.group].Add(&sub);
        return &sub;
    }
    // Writes the batches and returns the frame queue's records (batches whole).
    std::vector<Bytes> Write(uint32_t flags = 0) {
        GrBatchWrite(GrDeviceResolve(m_device), m_groups, flags);
        // The groups hold bare pointers into m_subs. Emptying them here lets a test call Write
        // again, or clear m_subs, without leaving stale pointers queued.
        for (Array<GrSubmodel*>& group : m_groups) group.SetCount(0);
        Flush(m_device);
        return TakeRecords();
    }

    HGrDevice m_device = nullptr;
    std::deque<GrSubmodel> m_subs;  // stable addresses
    Array<GrSubmodel*> m_groups[GR_SORTS];
};

// The submodel indices of a batch's draw records, in order.
std::vector<uint32_t> DrawOrder(const Bytes& batch) {
    std::vector<uint32_t> order;
    // The batch's own header takes the first 16 bytes. Each record after it starts with its size
    // in bytes, which leads to the next one, so records of unknown kinds are stepped over; a size
    // of 0 would never end the loop.
    for (size_t at = 16; at < batch.size();) {
        DdiCommand header = DdiRecordLoad<DdiCommand>(batch.data() + at);
        if (header.command == DDI_CMD_DRAW_GEOSET || header.command == DDI_CMD_DRAW_DYNASET)
            order.push_back(DdiRecordLoad<DdiCmdDraw>(batch.data() + at).submodel);
        at += header.size;
    }
    return order;
}
// The same walk as DrawOrder, but it keeps the whole draw records for tests that need more than
// the index.
std::vector<DdiCmdDraw> Draws(const Bytes& batch) {
    std::vector<DdiCmdDraw> draws;
    for (size_t at = 16; at < batch.size();) {
        DdiCommand header = DdiRecordLoad<DdiCommand>(batch.data() + at);
        if (header.command == DDI_CMD_DRAW_GEOSET || header.command == DDI_CMD_DRAW_DYNASET)
            draws.push_back(DdiRecordLoad<DdiCmdDraw>(batch.data() + at));
        at += header.size;
    }
    return draws;
}

// --- Orderings ---------------------------------------------------------------------------

TEST(GrBatch, EachSortGroupHasItsOrdering) {
    // Indexed by sort group. The order cases below show what the values mean: 1 is front to back
    // by shader class, 2 is back to front, 3 is by state. Group 0 has type 0 and must be empty
    // when batches are written.
    const uint32_t want[GR_SORTS] = {0, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 2, 2};
    for (uint32_t group = 0; group < GR_SORTS; ++group) EXPECT_EQ(GrBatchSortType(group), want[group]) << group;
    EXPECT_DEATH(GrBatchSortType(GR_SORTS), "group < GR_SORTS");
}

struct OrderCase {
    const char* name;
    std::vector<Sub> subs;         // added in this order, submodel index = position
    std::vector<uint32_t> want;    // draw order by index
};

// In the shader class case, material 6 has a member at distance 1 and material 7 one at 2.
// Material 6 therefore goes first as a whole, and draw 1 at distance 40 comes before draw 2.
TEST_F(GrBatchFixture, GroupsAreSortedByTheirOrdering) {
    const OrderCase cases[] = {
        {"back to front; equal distances by shader, material, frustum",
         {{4, 5, 1, 1, 10}, {4, 2, 1, 1, 30}, {4, 3, 1, 1, 10}, {4, 3, 1, 0, 10}, {4, 3, 0, 9, 10}},
         {1, 4, 3, 2, 0}},
        {"by state: shader, material, frustum",
         {{12, 2, 1, 0, 1}, {12, 1, 9, 0, 2}, {12, 2, 0, 5, 3}, {12, 2, 0, 4, 4}},
         {1, 3, 2, 0}},
        // Shader 9's nearest member (2) is nearer than shader 1's (5): all of shader 9
        // comes first and stays together; within a shader materials by their nearest.
        {"front to back by shader class",
         {{1, 1, 4, 0, 5}, {1, 9, 6, 1, 40}, {1, 9, 7, 0, 2}, {1, 1, 4, 1, 6}, {1, 9, 6, 0, 1}},
         {4, 1, 2, 0, 3}},
        {"groups ascending; -0 equals +0",
         {{16, 1, 1, 0, 0.0f}, {4, 2, 1, 0, -0.0f}, {4, 1, 1, 0, 0.0f}, {2, 1, 1, 0, 3}},
         {3, 2, 1, 0}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Restarts the indices at 0 for each case. This is safe for the groups only because the
        // previous Write emptied them.
        m_subs.clear();
        for (const Sub& s : c.subs) Add(s);
        std::vector<Bytes> records = Write();
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(DrawOrder(records[0]), c.want);
    }
}

TEST(GrBatch, TheQuicksortAgreesWithAStableSortOnDistinctKeys) {
    std::vector<GrBatchItem> items(5000);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < items.size(); ++i) {
        // A fixed seed makes the input repeatable; the unsigned product wraps by design. The top
        // 12 bits allow at most 4096 first keys for 5000 items, so some must repeat and the later
        // keys have to decide.
        seed = seed * 214013 + 2531011;
        items[i] = {{(uint64_t)(seed >> 20), (uint64_t)(seed & 7)}, i % 3, i};  // many equal first keys
    }
    std::vector<GrBatchItem> want = items;
    // Leaves out the item's last member, its original position. Items with equal keys may
    // therefore end in either order.
    auto less = [](const GrBatchItem& a, const GrBatchItem& b) {
        return std::tie(a.key[0], a.key[1], a.key2) < std::tie(b.key[0], b.key[1], b.key2);
    };
    std::stable_sort(want.begin(), want.end(), less);
    GrBatchSortItems(items.data(), (uint32_t)items.size());
    // Neither item being less means their keys are equal, which is all that an unstable sort can
    // promise.
    for (size_t i = 0; i < items.size(); ++i) {
        ASSERT_FALSE(less(items[i], want[i]) || less(want[i], items[i])) << i;
    }
    // Sorted and reversed input take no more than the stack.
    std::sort(items.begin(), items.end(), less);
    GrBatchSortItems(items.data(), (uint32_t)items.size());
    std::reverse(items.begin(), items.end());
    GrBatchSortItems(items.data(), (uint32_t)items.size());
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end(), less));
}

TEST_F(GrBatchFixture, AFirstCallKeepingDistancesFindsThemAllZero) {
    // Kept distances are zero only on a first call, so the body runs apart from the Write calls of
    // other tests. Offset 32 lies past the batch header and the shader record, 16 bytes each, and
    // so finds the material record. It shows 0 although the submodel was added at distance 8.
    EXPECT_IN_CHILD({
        Add({2, 1, 1, 0, 8.0f});
        std::vector<Bytes> records = Write(GR_DRAW_KEEP_DISTANCES);
        ASSERT_EQ(records.size(), 1u);
        DdiCmdSetMaterial material = DdiRecordLoad<DdiCmdSetMaterial>(records[0].data() + 32);
        EXPECT_EQ(material.header.command, DDI_CMD_SET_MATERIAL);
        EXPECT_EQ(material.distance, 0.0f);
        TearDown();
    });
}

// --- Records ---------------------------------------------------------------------------------

TEST_F(GrBatchFixture, TheBatchBytesAreExact) {
    GrSubmodel* a = Add({4, 5, 6, 2, 20.0f});
    GrSubmodel* b = Add({4, 5, 6, 2, 10.0f});
    GrSubmodel* c = Add({12, 5, 8, 2, 30.0f});
    a->color = 0xFF80FF01;
    a->materialFlags = 0x2000;  // halved colour
    b->dynamicGeometryId = 11;
    b->constants.Add({4, {1, 2, 3, 4}});
    c->color = 0x12345678;
    std::vector<Bytes> records = Write();
    ASSERT_EQ(records.size(), 1u);
    // Submodel b's constants address is the one word the test cannot write down.
    Bytes got = records[0];
    // The draw record carries the address of the constants and their count, not their values, so
    // b's array must stay where it is until the record has been read.
    uint64_t constants = (uint64_t)(uintptr_t)b->constants.Ptr();
    // The fourth word is the size of the whole batch, 232 bytes. Draws a and b share shader 5 and
    // material 6, so those are set once; c changes only the material, so no second shader record
    // comes before it. The colour is halved byte by byte, alpha too: FF 80 FF 01 becomes 7F 40 7F
    // 00.
    Bytes want = CByteWriter()
                     .U32(16).U32(21).U32(0).U32(16 + 16 + 16 + 56 + 56 + 16 + 56)
                     .U32(16).U32(25).U32(5).U32(0)
                     .U32(16).U32(22).U32(6).F32(10.0f)
                     // a: back to front comes first; its colour halved per channel
                     .U32(56).U32(24).U32(7).U32(0).U32(3).U32(2).U32(0x2000).U32(0x7F407F00).U32(1).U32(0)
                     .U64(0).U32(0).U32(0)
                     // b: dynamic geometry; its own group number in a back-to-front group
                     .U32(56).U32(23).U32(7).U32(1).U32(11).U32(2).U32(0).U32(0xFFFFFFFF).U32(2).U32(0)
                     .U64(constants).U32(1).U32(0)
                     .U32(16).U32(22).U32(8).F32(30.0f)
                     .U32(56).U32(24).U32(7).U32(2).U32(3).U32(2).U32(0).U32(0x12345678).U32(3).U32(0)
                     .U64(0).U32(0).U32(0)
                     .Vec();
    EXPECT_EQ(got, want);
    EXPECT_EQ(a->lightMask, 0u) << "unlit draws get no lights";
}

TEST_F(GrBatchFixture, OneSortGroupSharesAGroupNumberUnlessBackToFront) {
    Add({1, 1, 1, 0, 1});
    Add({1, 1, 1, 1, 2});
    Add({13, 1, 1, 0, 1});
    Add({13, 1, 1, 1, 1});
    Add({15, 1, 1, 0, 1});
    Add({15, 1, 1, 0, 2});
    std::vector<Bytes> records = Write();
    ASSERT_EQ(records.size(), 1u);
    std::vector<uint32_t> groups;
    for (const DdiCmdDraw& d : Draws(records[0])) groups.push_back(d.group);
    // Numbers run on across sort groups: groups 1 and 13 take one number each, while the two draws
    // of back-to-front group 15 take 3 and 4.
    EXPECT_EQ(groups, (std::vector<uint32_t>{1, 1, 2, 2, 3, 4}));
}

TEST_F(GrBatchFixture, NothingQueuedWritesNothing) {
    EXPECT_TRUE(Write().empty());
    Add({0, 1, 1, 0, 1});
    EXPECT_DEATH(Write(), "!array\\[GR_SORT_DEFAULT\\].Count\\(\\)");
    // The death check ran Write in a child process, so here the submodel is still queued and has
    // to be dropped by hand.
    m_groups[0].SetCount(0);
}

// --- Lights ------------------------------------------------------------------------------------

TEST_F(GrBatchFixture, ABatchEndsWhereTheNextDrawsLightsNoLongerFit) {
    const uint32_t white = 0xFFFFFFFF;
    HGrLightZone zones[3];
    std::vector<HGrLight> lights;
    const int counts[3] = {20, 20, 33};
    for (int z = 0; z < 3; ++z) {
        zones[z] = GrLightZoneCreate(GR_LIGHT_ZONE_EXCLUSIVE);
        for (int i = 0; i < counts[z]; ++i) lights.push_back(GrLightCreateInZone(zones[z], GR_LIGHT_DIRECTIONAL, &white, 1));
    }
    // Draw 0 takes 20 slots; draw 1 needs 20 more and starts batch 2; draw 2 (unlit) joins
    // it; draw 3 is touched by 33 lights: first of batch 3, it stays with the 32 it got.
    GrSubmodel* subs[4];
    const uint32_t zoneOf[4] = {0, 1, 1, 2};
    for (uint32_t i = 0; i < 4; ++i) {
        // Group 12 sorts by shader, material and frustum. With the first two equal, the rising
        // frustum number keeps the draws in the order they were added.
        subs[i] = Add({12, 1, 1, i, 1});
        subs[i]->shaderFlags = i == 2 ? 0 : LIT;
        subs[i]->lightZone[0] = (CRefObj*)IGrLightZoneFromHandle(zones[zoneOf[i]]);
    }
    std::vector<Bytes> records = Write();
    std::vector<std::vector<uint32_t>> batches;
    uint32_t lightRecords = 0;
    for (const Bytes& record : records) {
        if (CommandOf(record) == DDI_CMD_SET_LIGHT) ++lightRecords;
        if (CommandOf(record) == DDI_CMD_DRAW_BATCH) batches.push_back(DrawOrder(record));
    }
    EXPECT_EQ(batches, (std::vector<std::vector<uint32_t>>{{0}, {1, 2}, {3}}));
    EXPECT_EQ(__builtin_popcount(subs[0]->lightMask), 20);
    EXPECT_EQ(__builtin_popcount(subs[1]->lightMask), 20);
    EXPECT_EQ(subs[2]->lightMask, 0u);
    EXPECT_EQ(subs[3]->lightMask, 0xFFFFFFFFu);
    // 20 + 20 + 32 lights are placed over the three batches, each needing at least one record.
    EXPECT_GE(lightRecords, 72u);
    // Light records must precede the batch that uses them, so the queue cannot end with one.
    EXPECT_EQ(CommandOf(records.back()), DDI_CMD_DRAW_BATCH);
    for (HGrLight light : lights) HandleClose(HandleOf(light));
    for (HGrLightZone zone : zones) HandleClose(HandleOf(zone));
}

}  // namespace
