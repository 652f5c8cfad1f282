/*
 * Registers small meshes in s_geosets, lets the buffer code fetch them through the callbacks put
 * into g_query, then compares the device log, the resource bytes and the fields of DxBufferDraw
 * with expected values. The callbacks and the tests talk through the static maps, which SetUp
 * empties before each test. Taking the log also drains it, so a test takes it once just before the
 * step it wants to watch. Tests that loop over cases destroy all buffers after each case, so that
 * no range, cache entry or binding of one case reaches the next.
 */
#include "Engine/Gr/Dx9/Dx9Buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Dx9/Dx9ResourceTestRig.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Dx9/Dx9Fvf.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

// Direct3D 9 buffers on the recording machine over a scripted front end. What the shared
// allocator decides is tested with it (DdiBufferTest); here: how ranges reach the device
// (lock flags, creation fallbacks, driver failures), the geoset caches and binding filters.

using namespace IDx9;
using namespace Dx9ResourceTestRig;

namespace {

// --- The scripted front end ----------------------------------------------------------------

struct Geoset {
    uint32_t fvf;
    // Raw bytes, packed at the stride of fvf; GetBuffers divides by that stride to get the count,
    // so the size must be a multiple of it.
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    // Reported by GetData, while GetBuffers works out its own count from the byte size. MakeGeoset
    // gives both the same value.
    uint32_t drawVertexCount;
};
std::map<uint32_t, Geoset> s_geosets;
std::vector<std::pair<uint32_t, uint32_t>> s_pending;  // (type, id)
std::map<uint32_t, uint32_t> s_counters;               // counter -> amount
// Zeros are enough here, because Depths ignores its plane argument and reads x instead.
std::vector<float> s_depthRows(4 * 4, 0.0f);
float s_matrices[4][16];

// An id that was never registered makes at() throw, so a test fills s_geosets before it prepares a
// draw. The pointers handed out lead into the map's entry and hold until that entry is replaced or
// cleared.
void GetData(uint32_t id, uint32_t* indexCount, const uint16_t** indices, uint32_t* vertexCount) {
    const Geoset& g = s_geosets.at(id);
    *indexCount = (uint32_t)g.indices.size();
    *indices = g.indices.data();
    *vertexCount = g.drawVertexCount;
}
void GetBuffers(uint32_t id, uint32_t* count, const uint8_t** vertices, uint32_t* fvf) {
    const Geoset& g = s_geosets.at(id);
    *fvf = g.fvf;
    *count = (uint32_t)(g.vertices.size() / DdiFvfStride(g.fvf));
    *vertices = g.vertices.data();
}
// Positions are copied; every other destination field is zero.
void Convert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count, const GrMatrix*) {
    uint8_t* d = static_cast<uint8_t*>(dest);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    // Source and destination advance by their own strides, since the formats may differ: a source
    // with a group word is 4 bytes wider per vertex than a destination with positions only.
    for (uint32_t v = 0; v < count; ++v, d += DdiFvfStride(destFvf), s += DdiFvfStride(sourceFvf)) {
        // The clearing comes first, as it covers the whole vertex, and the 12 bytes of position
        // are then laid over its start. The matrices are ignored, so a skinned position equals its
        // source.
        memset(d, 0, DdiFvfStride(destFvf));
        memcpy(d, s, 12);
    }
}
void SetPending(uint32_t, uint32_t type, uint32_t id) { s_pending.push_back({type, id}); }
void AddCounter(uint32_t counter, uint32_t amount) { s_counters[counter] += amount; }
void SubmodelMatrix(uint32_t, uint32_t, const GrMatrix** matrices) {
    *matrices = reinterpret_cast<const GrMatrix*>(s_matrices);
}
void DepthRows(uint32_t, uint32_t, uint32_t, const float** rows) { *rows = s_depthRows.data(); }
// The depth of a vertex is its x.
void Depths(float* out, const void* vertices, uint32_t fvf, uint32_t count, const MathPlane*) {
    // Works for any format, because x is the first float of each vertex and the stride comes from
    // fvf.
    for (uint32_t k = 0; k < count; ++k)
        memcpy(&out[k], static_cast<const uint8_t*>(vertices) + (size_t)k * DdiFvfStride(fvf), 4);
}
// A dynamic object of three positions and three indices.
uint32_t GeometryFvf(uint32_t) { return GR_FVF_POSITION; }
uint32_t GeometryIndexCount(uint32_t) { return 3; }
uint32_t GeometryVertexCount(uint32_t) { return 3; }
void GeometryOutput(uint32_t vertexCount, void* vertexDest, uint32_t, uint32_t indexCount, uint16_t* indexDest,
                    uint32_t, uint32_t, const GrMatrix*, uint32_t* outTransformed, uint32_t) {
    // The 12 is the stride of the position-only format that GeometryFvf reports; a richer format
    // there needs a larger size here.
    memset(vertexDest, 0, (size_t)vertexCount * 12);
    for (uint16_t i = 0; i < indexCount; ++i) indexDest[i] = i;
    *outTransformed = 0;
}

// Vertex k of a geoset sits at (x[k], 0, 0); the group word, when the format has one, is
// `group` in every vertex.
Geoset MakeGeoset(uint32_t fvf, const std::vector<float>& x, std::vector<uint16_t> indices, uint32_t group = 0) {
    // The vertex bytes start as zeros, so y, z and any field not written below stay 0.
    Geoset g{fvf, std::vector<uint8_t>(x.size() * DdiFvfStride(fvf)), std::move(indices), (uint32_t)x.size()};
    for (size_t k = 0; k < x.size(); ++k) {
        uint8_t* v = &g.vertices[k * DdiFvfStride(fvf)];
        memcpy(v, &x[k], 4);
        // The offset of the group word depends on the other fields in the format, so it is looked
        // up. Without the format bit the group argument has no effect.
        if (fvf & GR_FVF_GROUP) memcpy(v + DdiFvfFieldOffset(fvf, GR_FVF_GROUP), &group, 4);
    }
    return g;
}

// Fields not set here stay zero, including the frustum id and the colour; the scripted callbacks
// ignore the ids they are not interested in.
DdiCmdDraw DrawOf(uint32_t command, uint32_t id, uint32_t drawFlags = 0) {
    DdiCmdDraw cmd{};
    cmd.header = {sizeof(DdiCmdDraw), command};
    cmd.geometryId = id;
    cmd.drawFlags = drawFlags;
    return cmd;
}

// Log number of the device buffer behind an allocation.
int32_t NumberOf(const char* kind, const DxBufferAlloc* alloc) {
    // Log numbers start at 1, which leaves 0 to mean that nothing was found. The match is by kind,
    // liveness and size, so among equal sizes the lowest number is returned.
    for (int32_t n = 1; n <= D9TestCount(kind); ++n) {
        D9TestResourceInfo info;
        if (D9TestResource(kind, n, &info) && info.alive && info.width == alloc->buffer->size) return n;
    }
    return 0;
}

int CountStarting(const std::vector<std::string>& lines, const char* prefix) {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, which makes
    // this a prefix test; the bool adds 1 or 0.
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

// Counts the records in the allocator's own list, so ranges waiting for the end of the frame are
// included.
int LiveRecords(DxContext* context) {
    int n = 0;
    const List<DxBufferAlloc>& allocs = context->bufferAllocator->ranges->allocs;
    for (DxBufferAlloc* a = allocs.Head(); a; a = allocs.Next(a)) ++n;
    return n;
}

class Dx9BufferTest : public ::testing::Test {
protected:
    void SetUp() override {
        s_geosets.clear();
        s_pending.clear();
        s_counters.clear();
        memset(s_matrices, 0, sizeof(s_matrices));
        // Emptied first, so that a callback left over from another test can't be called by
        // accident.
        g_query = {};
        g_query.DdiGeosetGetData = GetData;
        g_query.DdiGeosetGetBuffers = GetBuffers;
        g_query.DdiFvfConvert = Convert;
        g_query.DdiIdSetPending = SetPending;
        g_query.DdiPerfAddCounter = AddCounter;
        g_query.DdiModelGetSubmodelMatrix = SubmodelMatrix;
        g_query.DdiGeometryGetFvf = GeometryFvf;
        g_query.DdiGeometryGetIndexCount = GeometryIndexCount;
        g_query.DdiGeometryGetVertexCount = GeometryVertexCount;
        g_query.DdiGeometryOutput = GeometryOutput;
        g_query.DdiFrustumGetDepthRows = DepthRows;
        g_query.DdiFvfComputeDepths = Depths;
        m_context = new DxContext{};
        // Group numbers 0 to 19 fit this palette. SKIN_CASES tests both sides of that limit and
        // must change with it.
        m_context->paletteSize = 20;
        RigOpen(&m_rig, m_context);
    }
    void TearDown() override {
        // The buffers go first, as destroying them needs the context, and the rig is closed last,
        // once nothing made on its device is left.
        IDxBufferDestroyAll(m_context);
        delete m_context;
        RigClose(&m_rig);
    }
    DxBufferDraw PrepareGeoset(uint32_t id, uint32_t drawFlags = 0) {
        DxBufferDraw draw;
        IDxBufferPrepareGeoset(m_context, 0, DrawOf(DDI_CMD_DRAW_GEOSET, id, drawFlags), &draw);
        return draw;
    }

    Rig m_rig;
    DxContext* m_context = nullptr;
};

}  // namespace

// --- Locks -----------------------------------------------------------------------------------

struct LockCase {
    // Set on the adapter before the first allocation of the case.
    uint32_t compatFlags;
    const char* firstDynamic;  // flags of each lock as the log prints them
    const char* laterDynamic;
    const char* staticRange;
};
constexpr LockCase LOCK_CASES[] = {
    {0, "NOSYSLOCK|DISCARD", "NOSYSLOCK|NOOVERWRITE", "NOSYSLOCK|NOOVERWRITE"},
    {COMPAT_NO_DYNAMIC_LOCK_FLAGS, "0", "0", "0"},  // the driver gets no hints at all
};

// Each range is 24 * 4 = 96 bytes, so the second per-frame range of a frame starts at 96.
// Discarding on that second lock too would throw away the vertices just written for the first.
TEST_F(Dx9BufferTest, APerFrameBufferIsDiscardedByItsFirstLockOfAFrameOnly) {
    for (const LockCase& c : LOCK_CASES) {
        SCOPED_TRACE(c.compatFlags);
        m_context->adapter.compatFlags = c.compatFlags;
        std::vector<std::string> want;
        // Buffers are numbered across the cases.
        const std::string dynamicBuffer = "VertexBuffer" + std::to_string(D9TestCount("VertexBuffer") + 1);
        // The first allocation of a case creates the per-frame buffer and the third creates the
        // static one, hence one number further on.
        const std::string staticBuffer = "VertexBuffer" + std::to_string(D9TestCount("VertexBuffer") + 2);
        // The second frame shows that the per-frame buffer starts over at offset 0 and is
        // discarded again.
        for (int frame = 0; frame < 2; ++frame) {
            DxBufferAlloc* a = IDxBufferAllocate(m_context, DDI_BUFFER_VERTEX, 24, 4, true);
            DxBufferAlloc* b = IDxBufferAllocate(m_context, DDI_BUFFER_VERTEX, 24, 4, true);
            ASSERT_TRUE(a && b);
            ASSERT_TRUE(IDxBufferLock(m_context, a));
            IDxBufferUnlock(a);
            ASSERT_TRUE(IDxBufferLock(m_context, b));
            IDxBufferUnlock(b);
            DxBufferAlloc* s = IDxBufferAllocate(m_context, DDI_BUFFER_VERTEX, 24, 4, false);
            ASSERT_TRUE(IDxBufferLock(m_context, s));
            IDxBufferUnlock(s);
            // The range is given up only after the frame, because draws already issued may still
            // read it.
            IDxBufferReleaseLater(m_context, s);
            IDxBufferEndFrame(m_context);
            // The per-frame buffer was made first, the static one second; ranges of the
            // static buffer keep moving up until it is released.
            want.push_back(dynamicBuffer + ".Lock(0, 96, " + c.firstDynamic + ")");
            want.push_back(dynamicBuffer + ".Lock(96, 96, " + c.laterDynamic + ")");
            want.push_back(staticBuffer + ".Lock(" + (frame ? "96" : "0") + ", 96, " + c.staticRange + ")");
        }
        // The second filter keeps the lock lines and drops the unlocks.
        EXPECT_EQ(TakeCalls("VertexBuffer", ".Lock("), want);
        IDxBufferDestroyAll(m_context);
        D9TestTakeCalls();
    }
}

// One way for buffer creation to fail, with the attempts, evictions and final pool expected from
// it.
struct CreateCase {
    const char* name;
    D9_RESULT result;
    uint32_t times;        // failing calls; 0: every call
    uint32_t wantCreates;  // attempts
    uint32_t wantEvicts;
    int32_t wantPool;  // -1: no buffer
    bool wantReset;
};
// In the second row the first attempt fails, managed resources are evicted, the second attempt
// fails as well and the third succeeds in system memory: three creates and one eviction. A driver
// error ends the attempts at once, as the device has to be reset anyway.
constexpr CreateCase CREATE_CASES[] = {
    {"video memory short once", D9_ERR_OUTOFVIDEOMEMORY, 1, 2, 1, D9_POOL_DEFAULT, false},
    {"video memory short twice", D9_ERR_OUTOFVIDEOMEMORY, 2, 3, 1, D9_POOL_SYSTEMMEM, false},
    {"no memory anywhere", D9_ERR_OUTOFVIDEOMEMORY, 0, 3, 1, -1, false},
    {"driver error", D9_ERR_DRIVERINTERNALERROR, 1, 1, 0, -1, true},
};

TEST_F(Dx9BufferTest, CreationRetriesAfterEvictionThenInSystemMemoryButNotAfterADriverError) {
    for (const CreateCase& c : CREATE_CASES) {
        SCOPED_TRACE(c.name);
        // Cleared for each row, so that a request raised by one row can't satisfy or spoil the
        // check of another.
        m_context->resetRequested = 0;
        D9TestFail("Device.CreateIndexBuffer", c.result, c.times);
        DxBufferAlloc* alloc = IDxBufferAllocate(m_context, DDI_BUFFER_INDEX, 2, 30, false);
        // Ends the scripted failure. The row with 0 times would otherwise go on failing every
        // later creation.
        D9TestFail("Device.CreateIndexBuffer", D9_OK);
        std::vector<std::string> calls = D9TestTakeCalls();
        EXPECT_EQ(CountStarting(calls, "Device.CreateIndexBuffer"), (int)c.wantCreates);
        EXPECT_EQ(CountStarting(calls, "Device.EvictManagedResources"), (int)c.wantEvicts);
        EXPECT_EQ(m_context->resetRequested != 0, c.wantReset);
        ASSERT_EQ(alloc != nullptr, c.wantPool >= 0);
        if (alloc) {
            D9TestResourceInfo info;
            ASSERT_TRUE(D9TestResource("IndexBuffer", NumberOf("IndexBuffer", alloc), &info));
            EXPECT_EQ((int32_t)info.pool, c.wantPool);
            EXPECT_EQ(info.format, (uint32_t)D9_FMT_INDEX16);
            EXPECT_EQ(info.usage, DX_BUFFER_USAGE);
        }
        // Without this the next row would be served from the buffer that already exists and would
        // attempt no creation.
        IDxBufferDestroyAll(m_context);
    }
}

TEST_F(Dx9BufferTest, SoftwareVertexProcessingAddsItsUsage) {
    // Has to be set before the allocation, because a buffer's usage is fixed when it is created.
    m_context->softwareVertexProcessing = true;
    DxBufferAlloc* alloc = IDxBufferAllocate(m_context, DDI_BUFFER_VERTEX, 12, 3, false);
    ASSERT_TRUE(alloc);
    D9TestResourceInfo info;
    ASSERT_TRUE(D9TestResource("VertexBuffer", 1, &info));
    EXPECT_EQ(info.usage, DX_BUFFER_USAGE_SOFTWARE);
}

TEST_F(Dx9BufferTest, ADriverErrorWhileLockingAsksForAResetAndCachesNothing) {
    s_geosets[7] = MakeGeoset(GR_FVF_POSITION, {0, 1, 2}, {0, 1, 2});
    D9TestFail("VertexBuffer.Lock", D9_ERR_DRIVERINTERNALERROR, 1);
    // Only the vertex lock fails. The indices are uploaded and stay cached, which is why the
    // second draw below makes no index buffer calls.
    DxBufferDraw draw = PrepareGeoset(7);
    EXPECT_FALSE(draw.vertex);  // the draw is skipped
    EXPECT_TRUE(draw.index);
    EXPECT_TRUE(m_context->resetRequested);
    // The next draw uploads the vertices, and only them.
    D9TestTakeCalls();
    draw = PrepareGeoset(7);
    EXPECT_TRUE(draw.vertex);
    std::vector<std::string> calls = D9TestTakeCalls();
    EXPECT_EQ(CountStarting(calls, "VertexBuffer"), 2);  // lock and unlock
    EXPECT_EQ(CountStarting(calls, "IndexBuffer"), 0);
}

// --- Geosets ---------------------------------------------------------------------------------

TEST_F(Dx9BufferTest, AStaticGeosetIsUploadedOnceUntilItsIdIsReleased) {
    s_geosets[4] = MakeGeoset(GR_FVF_POSITION, {0, 1, 2, 3}, {0, 1, 2, 2, 1, 3});
    DxBufferDraw first = PrepareGeoset(4);
    ASSERT_TRUE(first.vertex && first.index);
    EXPECT_EQ(first.fvf, DX_FVF_XYZ);
    EXPECT_EQ(first.vertexCount, 4u);
    // Vertices and indices are cached separately, yet the id is announced only once for both.
    EXPECT_EQ(s_pending, (std::vector<std::pair<uint32_t, uint32_t>>{{DDI_ID_GEOSET, 4}}));
    D9TestTakeCalls();

    DxBufferDraw again = PrepareGeoset(4);
    EXPECT_EQ(again.vertex, first.vertex);
    EXPECT_EQ(again.index, first.index);
    EXPECT_TRUE(D9TestTakeCalls().empty());
    // Both draws count their 4 vertices, whether or not anything was uploaded: 2 * 4 = 8.
    EXPECT_EQ(s_counters[DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM], 8u);

    // Each cache is released by its own call. The log was drained above, so the counts below also
    // prove that releasing touches neither buffer.
    IDxBufferReleaseGeosetIndices(m_context, 4);
    IDxBufferReleaseGeosetVertices(m_context, 4);
    IDxBufferReleaseGeosetVertices(m_context, 400);  // past the caches: ignored
    DxBufferDraw rebuilt = PrepareGeoset(4);
    EXPECT_TRUE(rebuilt.vertex && rebuilt.index);
    std::vector<std::string> calls = D9TestTakeCalls();
    EXPECT_EQ(CountStarting(calls, "VertexBuffer"), 2);  // lock and unlock
    EXPECT_EQ(CountStarting(calls, "IndexBuffer"), 2);
}

struct SkinCase {
    const char* name;
    uint32_t compatFlags;
    uint32_t group;  // of the last vertex
    bool wantCpu;
};
// With a palette of 20, group 19 is the last that fits and 20 the first that does not. The last
// row has a group that fits, so the flag alone forces the CPU path.
constexpr SkinCase SKIN_CASES[] = {
    {"group inside the palette", 0, 19, false},
    {"group at the palette's size", 0, 20, true},
    {"drivers that skin wrongly", COMPAT_NO_GPU_SKINNING, 0, true},
};

TEST_F(Dx9BufferTest, GeosetsBeyondThePaletteAreSkinnedIntoAPerFrameRange) {
    for (const SkinCase& c : SKIN_CASES) {
        SCOPED_TRACE(c.name);
        m_context->adapter.compatFlags = c.compatFlags;
        // Each case expects exactly one counter to exist at its end, so those of the case before
        // must go.
        s_counters.clear();
        s_geosets[2] = MakeGeoset(GR_FVF_POSITION | GR_FVF_GROUP, {0, 1, 2}, {0, 1, 2}, c.group);
        // The second frame covers both lifetimes: a CPU-skinned range ends with its frame and is
        // written again, while a static one is reused. Either way 3 vertices are counted per
        // frame, 6 in all.
        for (int frame = 0; frame < 2; ++frame) {
            DxBufferDraw draw = PrepareGeoset(2);
            ASSERT_TRUE(draw.vertex);
            EXPECT_EQ(draw.softwareTransformed, c.wantCpu ? 1u : 0u);
            EXPECT_EQ(draw.vertex->buffer->dynamic, c.wantCpu ? 1u : 0u);
            // Skinning on the CPU uses up the group word, leaving bare positions; on the hardware
            // path it stays in the vertex as the last beta.
            EXPECT_EQ(draw.fvf, c.wantCpu ? DX_FVF_XYZ : (DX_FVF_XYZB1 | DX_FVF_LASTBETA_D3DCOLOR));
            IDxBufferEndFrame(m_context);
        }
        const uint32_t counter =
            c.wantCpu ? DDI_COUNTER_VERTICES_SOFTWARE_TRANSFORM : DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM;
        EXPECT_EQ(s_counters[counter], 6u);
        EXPECT_EQ(s_counters.size(), 1u);
        // All cases use id 2, so the cached upload has to go before the next case registers other
        // vertices under it.
        IDxBufferDestroyAll(m_context);
    }
}

// Six vertices at depths 0 to 5 and four triangles whose keys differ by mode, with ties.
struct SortCase {
    uint32_t mode;
    uint16_t want[12];
};
// A vertex's depth equals its index, so the triangles (0,1,5), (2,3,4), (1,2,3) and (0,4,2) have
// the least depths 0, 2, 1, 0, the sums 6, 9, 6, 6 and the greatest depths 5, 4, 3, 4. Larger keys
// are written first.
constexpr uint16_t SORT_INDICES[12] = {0, 1, 5, 2, 3, 4, 1, 2, 3, 0, 4, 2};
constexpr SortCase SORT_CASES[] = {
    // least depth: 2, 1, then two at 0 in index order
    {DDI_SORT_MIN, {2, 3, 4, 1, 2, 3, 0, 1, 5, 0, 4, 2}},
    // sum: 9, then three at 6 in index order
    {DDI_SORT_SUM, {2, 3, 4, 0, 1, 5, 0, 4, 2, 1, 2, 3}},
    // greatest depth: 5, two at 4 in index order, 3
    {DDI_SORT_MAX, {0, 1, 5, 0, 4, 2, 2, 3, 4, 1, 2, 3}},
    // the lowest mode bit wins
    {DDI_SORT_MIN | DDI_SORT_MAX, {2, 3, 4, 1, 2, 3, 0, 1, 5, 0, 4, 2}},
};

TEST_F(Dx9BufferTest, SortedIndicesAreWrittenFarFirstWithTiesInIndexOrderEveryFrame) {
    s_geosets[9] =
        MakeGeoset(GR_FVF_POSITION, {0, 1, 2, 3, 4, 5}, std::vector<uint16_t>(SORT_INDICES, SORT_INDICES + 12));
    // The same geoset is drawn in each mode without a release in between, so a sorted list kept
    // from an earlier mode would show up as a wrong order.
    for (const SortCase& c : SORT_CASES) {
        SCOPED_TRACE(c.mode);
        DxBufferDraw draw = PrepareGeoset(9, c.mode);
        ASSERT_TRUE(draw.index);
        EXPECT_TRUE(draw.index->buffer->dynamic);
        std::vector<uint8_t> bytes = D9TestResourceBytes("IndexBuffer", NumberOf("IndexBuffer", draw.index));
        // Twelve 16-bit indices take 24 bytes; the check stops the copy below from reading past
        // the end.
        ASSERT_GE(bytes.size(), draw.index->offset + 24u);
        uint16_t got[12];
        memcpy(got, &bytes[draw.index->offset], sizeof(got));
        EXPECT_EQ(std::vector<uint16_t>(got, got + 12), std::vector<uint16_t>(c.want, c.want + 12));
        IDxBufferEndFrame(m_context);
    }
    // The source list is never reordered.
    EXPECT_EQ(s_geosets[9].indices, std::vector<uint16_t>(SORT_INDICES, SORT_INDICES + 12));
}

TEST_F(Dx9BufferTest, DynamicObjectsWriteIntoPerFrameRanges) {
    DxBufferDraw draw;
    IDxBufferPrepareDynaset(m_context, DrawOf(DDI_CMD_DRAW_DYNASET, 3), &draw);
    ASSERT_TRUE(draw.vertex && draw.index);
    EXPECT_TRUE(draw.vertex->buffer->dynamic && draw.index->buffer->dynamic);
    EXPECT_EQ(draw.vertexCount, 3u);
    // A failed index lock skips the draw; both ranges still go at the frame's end.
    D9TestFail("IndexBuffer.Lock", D9_ERR_INVALIDCALL, 1);
    IDxBufferPrepareDynaset(m_context, DrawOf(DDI_CMD_DRAW_DYNASET, 3), &draw);
    EXPECT_FALSE(draw.vertex);
    // Two draws with a vertex and an index range each. The failed draw's pair is still held, since
    // ranges are not handed back on failure but at the end of the frame.
    EXPECT_EQ(LiveRecords(m_context), 4);
    IDxBufferEndFrame(m_context);
    EXPECT_EQ(LiveRecords(m_context), 0);
}

// --- Binding and lifetime --------------------------------------------------------------------

TEST_F(Dx9BufferTest, StreamAndIndicesAreSetOnlyWhenTheyChange) {
    s_geosets[1] = MakeGeoset(GR_FVF_POSITION, {0, 1, 2}, {0, 1, 2});
    // The texture coordinates widen the vertex from 12 to 20 bytes, which gives the two streams
    // different strides within one buffer.
    s_geosets[2] = MakeGeoset(GR_FVF_POSITION | GR_FVF_TEXCOORD0, {0, 1, 2}, {0, 1, 2});
    DxBufferDraw a = PrepareGeoset(1), b = PrepareGeoset(2);
    D9TestTakeCalls();
    IDxBufferSetStream(m_context, a.vertex);
    IDxBufferSetIndices(m_context, a.index);
    IDxBufferSetStream(m_context, a.vertex);
    IDxBufferSetIndices(m_context, b.index);  // the same shared index buffer
    IDxBufferSetStream(m_context, b.vertex);  // same buffer, another stride
    // Five calls leave three. The repeated stream and the second index range, which lies in the
    // buffer already bound, are filtered; a new stride alone is enough to bind the stream again.
    // The stream offset is 0 both times, so where a range lies in its buffer plays no part.
    EXPECT_EQ(TakeCalls("Device.Set"), (std::vector<std::string>{
                                           "Device.SetStreamSource(0, VertexBuffer1, 0, 12)",
                                           "Device.SetIndices(IndexBuffer1)",
                                           "Device.SetStreamSource(0, VertexBuffer1, 0, 20)",
                                       }));
    // Once the buffers are gone, a new buffer is bound even where the old one lay.
    IDxBufferDestroyAll(m_context);
    // The new buffer may get the address of the old one, so a filter that still remembered the old
    // pointer would wrongly skip this binding.
    a = PrepareGeoset(1);
    D9TestTakeCalls();
    IDxBufferSetStream(m_context, a.vertex);
    EXPECT_EQ(TakeCalls("Device.SetStreamSource").size(), 1u);
}

TEST_F(Dx9BufferTest, AMostlyDeadStaticBufferIsDiscardedWholeAndItsGeosetsUploadAgain) {
    // Four geosets of 52800 bytes fill a block past three quarters.
    const uint32_t vertices = 4400;
    // At 12 bytes a position, 4400 vertices make 52800 bytes, and four geosets 211200.
    std::vector<float> x(vertices, 1.0f);
    for (uint32_t id = 1; id <= 4; ++id) {
        s_geosets[id] = MakeGeoset(GR_FVF_POSITION, x, {0, 1, 2});
        ASSERT_TRUE(PrepareGeoset(id).vertex);
    }
    // Leaves 158400 bytes dead and 52800 live. Nothing is discarded yet; that is decided at the
    // end of the frame.
    for (uint32_t id = 1; id <= 3; ++id) IDxBufferReleaseGeosetVertices(m_context, id);
    D9TestTakeCalls();
    IDxBufferEndFrame(m_context);
    // An offset and size of 0 lock the entire buffer, and the discard gives up its contents,
    // geoset 4 included.
    EXPECT_EQ(TakeCalls("VertexBuffer"),
              (std::vector<std::string>{"VertexBuffer1.Lock(0, 0, DISCARD)", "VertexBuffer1.Unlock()"}));
    // Geoset 4 survived the release but lost its range: it is uploaded again.
    DxBufferDraw draw = PrepareGeoset(4);
    ASSERT_TRUE(draw.vertex);
    // Offset 0 shows that the emptied buffer is filled from its start again, not after the old
    // ranges.
    EXPECT_EQ(draw.vertex->offset, 0u);
    EXPECT_EQ(TakeCalls("VertexBuffer").size(), 2u);
}
