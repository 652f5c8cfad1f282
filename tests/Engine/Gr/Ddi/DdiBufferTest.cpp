#include "Engine/Gr/Ddi/DdiBuffer.h"

#include <gtest/gtest.h>

#include <vector>

#include "Engine/Gr/Ddi/DdiFvf.h"

// The shared sub-allocator over a device that only counts: which buffers exist, of which
// size, and which were rewound.

namespace {

struct FakeDevice {
    std::vector<DdiBuffer*> live;
    uint32_t created = 0, destroyed = 0, rewound = 0;
    bool refuse = false;
};

bool Create(void* device, DdiBuffer* buffer) {
    FakeDevice* d = static_cast<FakeDevice*>(device);
    if (d->refuse) return false;
    buffer->name = ++d->created;
    d->live.push_back(buffer);
    return true;
}
void Destroy(void* device, DdiBuffer* buffer) {
    FakeDevice* d = static_cast<FakeDevice*>(device);
    if (!buffer->name) return;  // refused by Create
    ++d->destroyed;
    std::erase(d->live, buffer);
}
void Rewind(void* device, DdiBuffer*) { ++static_cast<FakeDevice*>(device)->rewound; }
const DdiBufferDevice FAKE = {Create, Destroy, Rewind};

class DdiBufferTest : public testing::Test {
protected:
    void SetUp() override { m_allocator = DdiBufferCreateAllocator(&FAKE, &m_device, "TestAlloc"); }
    void TearDown() override {
        DdiBufferDestroyAllocator(m_allocator);
        EXPECT_TRUE(m_device.live.empty());
    }
    DdiBufferAlloc* Allocate(uint32_t kind, uint32_t stride, uint32_t count, bool dynamic) {
        return DdiBufferAllocate(m_allocator, kind, stride, count, dynamic);
    }
    void EndFrames(uint32_t n) {
        for (uint32_t i = 0; i < n; ++i) DdiBufferEndFrame(m_allocator);
    }

    FakeDevice m_device;
    DdiBufferAllocator* m_allocator = nullptr;
};

}  // namespace

TEST_F(DdiBufferTest, SharesBlocksBelowTwoThirdsAndDedicatesFromThere) {
    // 87380 indices are 174760 bytes: shared. 87381 are 174762, the limit: a buffer of
    // exactly that size.
    DdiBufferAlloc* shared = Allocate(DDI_BUFFER_INDEX, 2, 87380, false);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->buffer->size, DDI_BUFFER_BLOCK_SIZE);
    EXPECT_EQ(shared->offset, 0u);
    DdiBufferAlloc* dedicated = Allocate(DDI_BUFFER_INDEX, 2, 87381, false);
    ASSERT_TRUE(dedicated);
    EXPECT_EQ(dedicated->buffer->size, 174762u);
    EXPECT_TRUE(DdiBufferIsDedicated(dedicated));
    EXPECT_FALSE(DdiBufferIsDedicated(shared));
    EXPECT_EQ(m_device.created, 2u);
    // A dedicated buffer is never searched: a small request goes to the shared block.
    DdiBufferAlloc* small = Allocate(DDI_BUFFER_INDEX, 2, 10, false);
    EXPECT_EQ(small->buffer, shared->buffer);
    EXPECT_EQ(small->offset, 174760u);
}

TEST_F(DdiBufferTest, AlignsRangesToWholeElements) {
    DdiBufferAlloc* first = Allocate(DDI_BUFFER_VERTEX, 20, 5, false);  // fill 100
    DdiBufferAlloc* second = Allocate(DDI_BUFFER_VERTEX, 24, 3, false);
    ASSERT_EQ(first->buffer, second->buffer);
    EXPECT_EQ(second->offset, 120u);  // a gap of 20
    EXPECT_EQ(second->reserved, 72u + 20u);
    EXPECT_EQ(second->buffer->fill, 120u + 72u);
    EXPECT_EQ(second->buffer->live, 100u + 92u);
    uint32_t firstElement, count;
    DdiBufferGetRange(second, &firstElement, &count);
    EXPECT_EQ(firstElement, 5u);
    EXPECT_EQ(count, 3u);
}

TEST_F(DdiBufferTest, KeepsKindsAndLifetimesApart) {
    DdiBufferAlloc* staticVertices = Allocate(DDI_BUFFER_VERTEX, 12, 10, false);
    DdiBufferAlloc* dynamicVertices = Allocate(DDI_BUFFER_VERTEX, 12, 10, true);
    DdiBufferAlloc* indices = Allocate(DDI_BUFFER_INDEX, 2, 10, false);
    EXPECT_NE(staticVertices->buffer, dynamicVertices->buffer);
    EXPECT_NE(staticVertices->buffer, indices->buffer);
    EXPECT_EQ(m_device.created, 3u);
    // A block that would fit only after the whole range is refused: a new one.
    DdiBufferAlloc* big = Allocate(DDI_BUFFER_VERTEX, 4, (DDI_BUFFER_SHARED_LIMIT - 1) / 4, false);
    DdiBufferAlloc* next = Allocate(DDI_BUFFER_VERTEX, 4, (DDI_BUFFER_SHARED_LIMIT - 1) / 4, false);
    EXPECT_EQ(big->buffer, staticVertices->buffer);
    EXPECT_NE(next->buffer, big->buffer);
    // The newest block is tried first.
    EXPECT_EQ(Allocate(DDI_BUFFER_VERTEX, 12, 1, false)->buffer, next->buffer);
}

TEST_F(DdiBufferTest, DiscardsOnlyTheFirstWriteOfAFrameToAPerFrameBuffer) {
    DdiBufferAlloc* a = Allocate(DDI_BUFFER_VERTEX, 16, 4, true);
    DdiBufferAlloc* b = Allocate(DDI_BUFFER_VERTEX, 16, 4, true);
    ASSERT_EQ(a->buffer, b->buffer);
    EXPECT_TRUE(DdiBufferWriteDiscards(m_allocator, a));
    DdiBufferWriteDone(m_allocator, a);
    EXPECT_FALSE(DdiBufferWriteDiscards(m_allocator, b));  // a is still to be drawn
    DdiBufferWriteDone(m_allocator, b);
    DdiBufferTouch(m_allocator, b);
    DdiBufferEndFrame(m_allocator);  // frees both, rewinds the buffer
    DdiBufferAlloc* c = Allocate(DDI_BUFFER_VERTEX, 16, 4, true);
    EXPECT_EQ(c->offset, 0u);
    EXPECT_TRUE(DdiBufferWriteDiscards(m_allocator, c));
    // Static buffers keep live ranges: never discarded.
    DdiBufferAlloc* s = Allocate(DDI_BUFFER_VERTEX, 16, 4, false);
    EXPECT_FALSE(DdiBufferWriteDiscards(m_allocator, s));
}

TEST_F(DdiBufferTest, FreesReleasedRangesAtTheEndOfTheFrame) {
    DdiBufferAlloc* kept = Allocate(DDI_BUFFER_VERTEX, 12, 100, false);
    DdiBufferAlloc* released = Allocate(DDI_BUFFER_VERTEX, 12, 100, false);
    DdiBufferAlloc* dedicated = Allocate(DDI_BUFFER_VERTEX, 4, 50000, false);  // 200000 bytes
    DdiBuffer* shared = kept->buffer;
    DdiBufferReleaseLater(m_allocator, released);
    DdiBufferReleaseLater(m_allocator, dedicated);
    EXPECT_EQ(shared->live, 2400u);  // nothing before the frame ends
    EXPECT_EQ(m_device.live.size(), 2u);
    DdiBufferEndFrame(m_allocator);
    EXPECT_EQ(shared->live, 1200u);
    EXPECT_EQ(shared->fill, 2400u);       // freed space inside a buffer is not handed out again
    EXPECT_EQ(m_device.live.size(), 1u);  // the dedicated buffer went with its range
    EXPECT_EQ(kept->guardValue, DDI_BUFFER_GUARD_VALUE);
    EXPECT_EQ(kept->buffer, shared);
}

TEST_F(DdiBufferTest, DestroysBuffersUnusedForMoreThan600Frames) {
    DdiBufferAlloc* old = Allocate(DDI_BUFFER_VERTEX, 12, 1, false);
    DdiBufferAlloc* used = Allocate(DDI_BUFFER_INDEX, 2, 3, false);
    // Last used in frame 1; the pass at the end of frame 601 sees it 600 frames back: kept.
    for (uint32_t i = 0; i < 601; ++i) {
        DdiBufferTouch(m_allocator, used);
        DdiBufferEndFrame(m_allocator);
    }
    EXPECT_EQ(m_device.live.size(), 2u);
    EXPECT_EQ(old->buffer->lastUse, 1u);
    DdiBufferTouch(m_allocator, used);
    DdiBufferEndFrame(m_allocator);  // frame 602: 601 frames back
    EXPECT_EQ(m_device.live.size(), 1u);
    EXPECT_EQ(old->buffer, nullptr);  // an orphan: its owner rebuilds and releases it
    EXPECT_EQ(old->guardValue, DDI_BUFFER_GUARD_VALUE);
    EXPECT_EQ(used->buffer->kind, DDI_BUFFER_INDEX);
    DdiBufferReleaseLater(m_allocator, old);
    DdiBufferEndFrame(m_allocator);
}

TEST_F(DdiBufferTest, FrameCounterSkipsZero) {
    m_allocator->frame = 0xFFFFFFFF;
    DdiBufferEndFrame(m_allocator);
    EXPECT_EQ(m_allocator->frame, 1u);
    DdiBufferEndFrame(m_allocator);
    EXPECT_EQ(m_allocator->frame, 2u);
}

TEST_F(DdiBufferTest, RewindsAStaticBufferThatIsMostlyHandedOutAndMostlyDead) {
    // 3/4 of a block is 196608 bytes: fill must pass it while under 65536 stay live.
    std::vector<DdiBufferAlloc*> ranges;
    for (int i = 0; i < 25; ++i) ranges.push_back(Allocate(DDI_BUFFER_VERTEX, 8, 1000, false));  // 200000
    DdiBuffer* buffer = ranges[0]->buffer;
    ASSERT_EQ(ranges.back()->buffer, buffer);
    for (int i = 0; i < 17; ++i) DdiBufferReleaseLater(m_allocator, ranges[i]);  // 64000 stay live
    DdiBufferTouch(m_allocator, ranges[24]);
    DdiBufferEndFrame(m_allocator);
    EXPECT_EQ(m_device.rewound, 1u);
    EXPECT_EQ(buffer->fill, 0u);
    for (int i = 17; i < 25; ++i) EXPECT_EQ(ranges[i]->buffer, nullptr);
    // The rewound block serves the next request from its start.
    EXPECT_EQ(Allocate(DDI_BUFFER_VERTEX, 8, 1, false)->offset, 0u);
    for (int i = 17; i < 25; ++i) DdiBufferReleaseLater(m_allocator, ranges[i]);
}

TEST_F(DdiBufferTest, ARefusedBufferGivesNoRange) {
    m_device.refuse = true;
    EXPECT_EQ(Allocate(DDI_BUFFER_VERTEX, 12, 10, true), nullptr);
    EXPECT_EQ(Allocate(DDI_BUFFER_VERTEX, 12, 20000, false), nullptr);
    EXPECT_TRUE(m_allocator->allocs.IsEmpty());
    EXPECT_TRUE(m_allocator->release.IsEmpty());
    EXPECT_TRUE(m_allocator->lru.IsEmpty());
}

TEST(DdiBufferDeathTest, FreedRecordsAndBrokenRangesAreFatal) {
    FakeDevice device;
    DdiBufferAllocator* allocator = DdiBufferCreateAllocator(&FAKE, &device, "TestAlloc");
    DdiBufferAlloc* alloc = DdiBufferAllocate(allocator, DDI_BUFFER_VERTEX, 12, 1, false);
    alloc->offset = 6;
    EXPECT_DEATH(DdiBufferGetRange(alloc, nullptr, nullptr), "\\(alloc->offset % alloc->stride\\) == 0");
    alloc->guardValue = DDI_BUFFER_GUARD_FREED;
    EXPECT_DEATH(DdiBufferReleaseLater(allocator, alloc), "alloc->guardValue == BUFFER_GUARD_VALUE");
    alloc->guardValue = DDI_BUFFER_GUARD_VALUE;
    DdiBufferDestroyAllocator(allocator);
}

// --- Geometry ------------------------------------------------------------------------------

TEST(DdiBufferGeometry, ShaderFlagsShapeTheUploadedFormat) {
    struct Case {
        uint32_t source, shaderFlags, want;
    };
    const Case cases[] = {
        {0x101, 0, 0x101},
        {0x101, DDI_SHADER_NEEDS_NORMAL_UNLIT, 0x105},
        {0x109, DDI_SHADER_NEEDS_NORMAL_UNLIT, 0x109},  // has a colour: no normal
        {0x109, DDI_SHADER_NEEDS_NORMAL, 0x10D},
        {0x135, DDI_SHADER_NEEDS_TANGENT_FRAME, 0x141},
        {0x101, DDI_SHADER_NEEDS_TANGENT_FRAME, 0x141},
        {0x141, DDI_SHADER_NEEDS_TANGENT_FRAME, 0x141},
        // The frame carries the normal: one asked for beside it would break the format.
        {0x141, DDI_SHADER_NEEDS_NORMAL, 0x141},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.source << " " << c.shaderFlags);
        EXPECT_EQ(DdiBufferGeosetFvf(c.source, c.shaderFlags), c.want);
        EXPECT_TRUE(DdiFvfIsValid(DdiBufferGeosetFvf(c.source, c.shaderFlags)));
    }
}

TEST(DdiBufferGeometry, LastGroupIsTheGroupWordOfTheLastVertex) {
    // Position, group, one texture set: 24 bytes, the group at 12.
    uint8_t vertices[48] = {};
    vertices[24 + 12] = 70;
    EXPECT_EQ(DdiBufferLastGroup(vertices, 0x103, 2), 70u);
    EXPECT_EQ(DdiBufferLastGroup(vertices, 0x103, 1), 0u);
    EXPECT_EQ(DdiBufferLastGroup(vertices, 0x101, 2), 0u);  // no group
    EXPECT_EQ(DdiBufferLastGroup(vertices, 0x103, 0), 0u);
}

TEST(DdiBufferGeometry, SortsTrianglesFarFirstByTheModesKey) {
    const float depths[] = {1, 5, 3, 2, 4, 0};
    struct Case {
        uint32_t mode;
        std::vector<uint16_t> want;
    };
    // Triangles {0,1,2}: min 1 sum 9 max 5; {3,4,5}: min 0 sum 6 max 4; {2,3,4}: 2, 9, 4.
    const Case cases[] = {
        {DDI_SORT_MIN, {2, 3, 4, 0, 1, 2, 3, 4, 5}},
        {DDI_SORT_SUM, {0, 1, 2, 2, 3, 4, 3, 4, 5}},  // equal sums: ascending indices
        {DDI_SORT_MAX, {0, 1, 2, 2, 3, 4, 3, 4, 5}},
        {DDI_SORT_MAX | DDI_SORT_MIN, {2, 3, 4, 0, 1, 2, 3, 4, 5}},  // the lowest bit wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        std::vector<uint16_t> indices = {3, 4, 5, 2, 3, 4, 0, 1, 2};
        EXPECT_TRUE(DdiBufferSortTriangles(indices.data(), 9, depths, 6, c.mode));
        EXPECT_EQ(indices, c.want);
    }
}

TEST(DdiBufferGeometry, SortLeavesShortAndOutOfRangeListsAlone) {
    const float depths[] = {0, 1, 2, 3};
    std::vector<uint16_t> one = {0, 1, 2, 3, 2};  // fewer than 6 indices
    EXPECT_TRUE(DdiBufferSortTriangles(one.data(), 5, depths, 4, DDI_SORT_MAX));
    EXPECT_EQ(one, (std::vector<uint16_t>{0, 1, 2, 3, 2}));
    std::vector<uint16_t> beyond = {0, 1, 2, 1, 2, 9};  // 9 has no depth
    EXPECT_FALSE(DdiBufferSortTriangles(beyond.data(), 6, depths, 4, DDI_SORT_MAX));
    EXPECT_EQ(beyond, (std::vector<uint16_t>{0, 1, 2, 1, 2, 9}));
    EXPECT_DEATH(DdiBufferSortTriangles(beyond.data(), 6, depths, 4, 0x1000), "func");
}
