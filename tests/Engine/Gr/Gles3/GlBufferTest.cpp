/*
 * Runs the geoset and dynamic-object paths of the buffer code against a live GL context and checks
 * what reaches GL. A test puts geosets into file-level tables, the functions installed in g_query
 * answer from those tables, and DrawGeoset prepares the ranges and then binds them. Results are
 * judged from call counts, recorded notifications and bytes mapped back from the buffers.
 * IGlBufferEndFrame marks the frame boundary, and tests that compare frames clear s_calls after it
 * so that the counts cover the later draws alone.
 */
#include "Engine/Gr/Gles3/GlBuffer.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Gles3/HeadlessGl.h"

// GL buffers in Mesa over a scripted front end: geosets and dynamic objects are answered
// from tables here, and the GL calls that upload or specify attributes are counted through
// the linker's --wrap (see CMakeLists.txt).

using namespace IGles3;

namespace {

struct GlCalls {
    uint32_t uploads = 0, attribPointers = 0, arrayBinds = 0, bufferCreates = 0;
};
GlCalls s_calls;

}  // namespace

extern "C" {
// With --wrap, the linker sends calls of a GL function to its __wrap_ name and resolves the
// __real_ name to the library's own function. Both names must match exactly, which is why they
// need C linkage.
void __real_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data);
void __real_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  const void* pointer);
void __real_glBindVertexArray(GLuint array);
void __real_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage);
void __wrap_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void* data) {
    // The wrappers count first and then forward their arguments unchanged, so the buffers hold
    // real data for ReadBack to compare.
    ++s_calls.uploads;
    __real_glBufferSubData(target, offset, size, data);
}
void __wrap_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                  const void* pointer) {
    ++s_calls.attribPointers;
    __real_glVertexAttribPointer(index, size, type, normalized, stride, pointer);
}
void __wrap_glBindVertexArray(GLuint array) {
    ++s_calls.arrayBinds;
    __real_glBindVertexArray(array);
}
void __wrap_glBufferData(GLenum target, GLsizeiptr size, const void* data, GLenum usage) {
    // glBufferData allocates storage for a buffer that already has a name, so giving an existing
    // buffer new storage counts here too.
    ++s_calls.bufferCreates;
    __real_glBufferData(target, size, data, usage);
}
}

namespace {

// --- The scripted front end ----------------------------------------------------------------

struct Geoset {
    // GetData reports drawVertexCount as stored, while GetBuffers derives its count from the byte
    // size and the stride of fvf. MakeGeoset keeps the two equal.
    uint32_t fvf;
    std::vector<uint8_t> vertices;
    std::vector<uint16_t> indices;
    uint32_t drawVertexCount;
};
// Keyed by geoset id. The callbacks hand out pointers into these vectors, so an entry must not be
// replaced or resized while the buffer code still reads from it.
std::map<uint32_t, Geoset> s_geosets;
std::vector<std::pair<uint32_t, uint32_t>> s_pending;  // (type, id)
std::map<uint32_t, uint32_t> s_counters;               // counter -> amount
std::vector<float> s_depthRows(4 * 4, 0.0f);
float s_matrices[4][16];

void GetData(uint32_t id, uint32_t* indexCount, const uint16_t** indices, uint32_t* vertexCount) {
    // at() throws for an id that is not in the table, so a draw of an unregistered geoset fails at
    // once instead of inserting an empty one.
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
// Field by field: what both formats have is copied, the rest is zero.
void Convert(void* dest, uint32_t destFvf, const void* source, uint32_t sourceFvf, uint32_t count, const GrMatrix*) {
    uint8_t* d = static_cast<uint8_t*>(dest);
    const uint8_t* s = static_cast<const uint8_t*>(source);
    // The two formats advance by their own strides. From 0x103 to 0x101, bits 0x1 and 0x100 are
    // copied and bit 0x2 is skipped because the destination lacks it. The matrix is ignored, so
    // positions come through unmoved.
    for (uint32_t v = 0; v < count; ++v, d += DdiFvfStride(destFvf), s += DdiFvfStride(sourceFvf))
        for (uint32_t bit = 1; bit <= 0x8000; bit <<= 1) {
            if (!(destFvf & bit)) continue;
            uint8_t* field = d + DdiFvfFieldOffset(destFvf, bit);
            if (sourceFvf & bit) memcpy(field, s + DdiFvfFieldOffset(sourceFvf, bit), DdiFvfFieldSize(bit));
            else memset(field, 0, DdiFvfFieldSize(bit));
        }
}
// Instance rows by geoset id (none where absent), and how often they were asked for.
std::map<uint32_t, std::vector<float>> s_instances;
uint32_t s_instanceQueries = 0;
void GetInstances(uint32_t id, uint32_t* count, const float** rows, uint32_t* codes) {
    // Counted before the lookup, so a query for an id without rows is counted as well.
    ++s_instanceQueries;
    auto found = s_instances.find(id);
    *count = found == s_instances.end() ? 0 : (uint32_t)(found->second.size() / DDI_INSTANCE_FLOATS);
    *rows = found == s_instances.end() ? nullptr : found->second.data();
    *codes = 0;
}
// Appends without looking for duplicates, so a geoset stored a second time shows up as a longer
// list.
void SetPending(uint32_t, uint32_t type, uint32_t id) { s_pending.push_back({type, id}); }
// A counter that was never added to reads as zero, because operator[] creates the missing entry.
void AddCounter(uint32_t counter, uint32_t amount) { s_counters[counter] += amount; }
void SubmodelMatrix(uint32_t, uint32_t, const GrMatrix** matrices) {
    *matrices = reinterpret_cast<const GrMatrix*>(s_matrices);
}
// The same zero rows answer every request. Depths ignores its plane argument, so they have no
// effect on the keys it writes.
void DepthRows(uint32_t, uint32_t, uint32_t, const float** rows) { *rows = s_depthRows.data(); }
// The depth of a vertex is its x.
void Depths(float* out, const void* vertices, uint32_t fvf, uint32_t count, const MathPlane*) {
    // Copies the first four bytes of each vertex, where MakeGeoset puts x. memcpy keeps this valid
    // whatever the alignment of the vertex data.
    for (uint32_t k = 0; k < count; ++k)
        memcpy(&out[k], static_cast<const uint8_t*>(vertices) + (size_t)k * DdiFvfStride(fvf), 4);
}
// A dynamic object of three vertices (position only) and three indices.
uint32_t GeometryFvf(uint32_t) { return GR_FVF_POSITION; }
uint32_t GeometryIndexCount(uint32_t) { return 3; }
uint32_t GeometryVertexCount(uint32_t) { return 3; }
void GeometryOutput(uint32_t vertexCount, void* vertexDest, uint32_t, uint32_t indexCount, uint16_t* indexDest,
                    uint32_t geometryId, uint32_t, const GrMatrix*, uint32_t* outTransformed, uint32_t) {
    float* v = static_cast<float*>(vertexDest);
    // The floats run on from the object's id: object 7 gets 7 to 15 across its three vertices, so
    // its first x is 7.
    for (uint32_t i = 0; i < vertexCount * 3; ++i) v[i] = (float)(geometryId + i);
    for (uint16_t i = 0; i < indexCount; ++i) indexDest[i] = i;
    *outTransformed = 1;
}

// A geoset of position-and-texture vertices, each position (k, k, k) for vertex k.
Geoset MakeGeoset(uint32_t fvf, uint32_t vertexCount, uint32_t indexCount) {
    // The vertex bytes start as zero, so fields other than the position stay zero unless a test
    // overwrites them. The draw vertex count equals the number of vertices stored.
    Geoset g{fvf, std::vector<uint8_t>((size_t)vertexCount * DdiFvfStride(fvf)), {}, vertexCount};
    for (uint32_t k = 0; k < vertexCount; ++k) {
        float p[3] = {(float)k, (float)k, (float)k};
        memcpy(&g.vertices[(size_t)k * DdiFvfStride(fvf)], p, sizeof(p));
    }
    // Indices wrap at the vertex count to stay in range: with 40 vertices and 60 indices, index 40
    // refers to vertex 0 again.
    for (uint32_t i = 0; i < indexCount; ++i) g.indices.push_back((uint16_t)(i % vertexCount));
    return g;
}

DdiCmdDraw DrawOf(uint32_t command, uint32_t id, uint32_t drawFlags = 0) {
    // Value-initialised, so the fields not set below are zero.
    DdiCmdDraw cmd{};
    cmd.header = {sizeof(DdiCmdDraw), command};
    cmd.geometryId = id;
    cmd.drawFlags = drawFlags;
    return cmd;
}

// The bytes a GL buffer holds in [offset, offset + bytes), read through a target no vertex
// array object records.
std::vector<uint8_t> ReadBack(GLuint name, uint32_t offset, uint32_t bytes) {
    glBindBuffer(GL_COPY_READ_BUFFER, name);
    const void* mapped = glMapBufferRange(GL_COPY_READ_BUFFER, offset, bytes, GL_MAP_READ_BIT);
    std::vector<uint8_t> out(bytes);
    // An ASSERT macro needs a function returning void, so this reports the failure and goes on.
    // The bytes returned are then zeros.
    EXPECT_TRUE(mapped);
    if (mapped) memcpy(out.data(), mapped, bytes);
    glUnmapBuffer(GL_COPY_READ_BUFFER);
    return out;
}

class GlBufferTest : public HeadlessGl {
protected:
    void SetUp() override {
        HeadlessGl::SetUp();
        // These tables outlive a single test when several run in one process, so entries left by
        // an earlier test have to go before the next one draws.
        s_geosets.clear();
        s_pending.clear();
        s_counters.clear();
        s_calls = {};
        s_instances.clear();
        s_instanceQueries = 0;
        memset(s_matrices, 0, sizeof(s_matrices));
        g_query = {};
        g_query.DdiGeosetGetData = GetData;
        g_query.DdiGeosetGetBuffers = GetBuffers;
        g_query.DdiFvfConvert = Convert;
        g_query.DdiIdSetPending = SetPending;
        g_query.DdiGeosetGetInstances = GetInstances;
        g_query.DdiPerfAddCounter = AddCounter;
        g_query.DdiModelGetSubmodelMatrix = SubmodelMatrix;
        g_query.DdiGeometryGetFvf = GeometryFvf;
        g_query.DdiGeometryGetIndexCount = GeometryIndexCount;
        g_query.DdiGeometryGetVertexCount = GeometryVertexCount;
        g_query.DdiGeometryOutput = GeometryOutput;
        g_query.DdiFrustumGetDepthRows = DepthRows;
        g_query.DdiFvfComputeDepths = Depths;
        m_context = new GlContext{};
        m_context->paletteSize = GL_PALETTE_SIZE;
    }
    void TearDown() override {
        // The buffers are destroyed while both the context record and the GL context still exist.
        // The error check comes after it, so that an error raised by the cleanup is caught along
        // with one left by the test.
        IGlBufferDestroyAll(m_context);
        delete m_context;
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        HeadlessGl::TearDown();
    }
    // Prepares and binds a geoset draw as the draw code does.
    GlBufferDraw DrawGeoset(uint32_t id, uint32_t shaderFlags = 0, uint32_t drawFlags = 0) {
        GlBufferDraw draw;
        DdiCmdDraw cmd = DrawOf(DDI_CMD_DRAW_GEOSET, id, drawFlags);
        // Prepare has to come first, since it supplies the vertex and index ranges that the bind
        // takes.
        IGlBufferPrepareGeoset(m_context, shaderFlags, cmd, &draw);
        EXPECT_TRUE(draw.vertex);
        if (draw.vertex) IGlBufferBindArrays(m_context, cmd, draw.vertex, draw.index);
        return draw;
    }

    GlContext* m_context = nullptr;
};

}  // namespace

TEST_F(GlBufferTest, AStaticSceneUploadsNothingInItsSecondFrame) {
    s_geosets[3] = MakeGeoset(0x101, 40, 60);
    s_geosets[5] = MakeGeoset(0x10D, 10, 12);
    GlBufferDraw first = DrawGeoset(3);
    DrawGeoset(5);
    EXPECT_EQ(s_calls.uploads, 4u);  // vertices and indices of each
    EXPECT_GT(s_calls.attribPointers, 0u);
    EXPECT_EQ(s_pending, (std::vector<std::pair<uint32_t, uint32_t>>{{DDI_ID_GEOSET, 3}, {DDI_ID_GEOSET, 5}}));
    // 40 vertices of geoset 3 plus 10 of geoset 5.
    EXPECT_EQ(s_counters[DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM], 50u);
    // The data reached the buffers.
    const Geoset& g = s_geosets[3];
    // Comparing whole vectors also checks that used equals the full byte size of the source
    // vertices.
    EXPECT_EQ(ReadBack((GLuint)first.vertex->buffer->name, first.vertex->offset, first.vertex->used), g.vertices);
    IGlBufferEndFrame(m_context);

    s_calls = {};
    GlBufferDraw again = DrawGeoset(3);
    DrawGeoset(5);
    EXPECT_EQ(s_calls.uploads, 0u);
    EXPECT_EQ(s_calls.attribPointers, 0u);
    EXPECT_EQ(s_calls.bufferCreates, 0u);
    EXPECT_EQ(s_calls.arrayBinds, 2u);  // only the array objects, since the other was bound between
    EXPECT_EQ(again.vertex, first.vertex);
    EXPECT_EQ(again.index, first.index);
    EXPECT_EQ(again.vertexCount, 40u);
    // s_pending is not cleared with s_calls, so the two entries are those of the first frame.
    EXPECT_EQ(s_pending.size(), 2u);  // nothing newly stored
}

TEST_F(GlBufferTest, ADedicatedStaticBufferDropsItsShadowAfterTheUpload) {
    // 16667 positions are 200004 bytes: past the shared limit.
    s_geosets[1] = MakeGeoset(GR_FVF_POSITION, 16667, 3);
    GlBufferDraw draw = DrawGeoset(1);
    ASSERT_TRUE(DdiBufferIsDedicated(draw.vertex));
    EXPECT_EQ(draw.vertex->buffer->size, 200004u);
    // The shadow is gone, so the comparison below has to read the data back from GL. The range is
    // dedicated, hence offset 0.
    EXPECT_EQ(draw.vertex->buffer->memory, nullptr);
    EXPECT_NE(draw.index->buffer->memory, nullptr);  // a shared static buffer keeps its shadow
    EXPECT_EQ(ReadBack((GLuint)draw.vertex->buffer->name, 0, 200004), s_geosets[1].vertices);
}

TEST_F(GlBufferTest, AReleasedGeosetUploadsAgainIntoNewRangesWithTheSameArrayObject) {
    s_geosets[2] = MakeGeoset(0x101, 8, 6);
    // Kept by value, since the comparison at the end needs the offset from before the release.
    uint32_t beforeOffset = DrawGeoset(2).vertex->offset;
    GLuint array = m_context->geosetArrays[2].array;
    IGlBufferReleaseGeoset(m_context, 2);
    IGlBufferReleaseGeoset(m_context, 999);  // no entry: ignored
    IGlBufferEndFrame(m_context);
    s_calls = {};
    GlBufferDraw after = DrawGeoset(2);
    EXPECT_EQ(s_calls.uploads, 2u);
    // The array object keeps its name but still records the old offset, so the attributes must be
    // specified again for the new range.
    EXPECT_GT(s_calls.attribPointers, 0u);
    EXPECT_EQ(m_context->geosetArrays[2].array, array);
    EXPECT_EQ(m_context->geosetArrays[2].boundVertex, after.vertex);
    EXPECT_GT(after.vertex->offset, beforeOffset);  // freed space is not handed out again
}

TEST_F(GlBufferTest, AKeptGeosetWithoutInstancesIsNotAskedAgainUntilItsIdIsReleased) {
    s_geosets[6] = MakeGeoset(0x101, 8, 6);
    EXPECT_EQ(DrawGeoset(6).instanceCount, 0u);
    EXPECT_EQ(DrawGeoset(6).instanceCount, 0u);
    // Both draws found zero instances but asked once: the empty answer is remembered until the
    // release.
    EXPECT_EQ(s_instanceQueries, 1u);
    // The id dies and comes back as an instanced geoset: its instances must be found.
    IGlBufferReleaseGeoset(m_context, 6);
    s_instances[6] = std::vector<float>(2 * DDI_INSTANCE_FLOATS, 1.0f);
    GlBufferDraw after = DrawGeoset(6);
    EXPECT_EQ(s_instanceQueries, 2u);
    EXPECT_EQ(after.instanceCount, 2u);
    EXPECT_TRUE(after.instances);
}

TEST_F(GlBufferTest, AnAgedOutRangeIsRebuiltAndItsOrphanFreed) {
    s_geosets[4] = MakeGeoset(0x101, 8, 6);
    GlBufferDraw before = DrawGeoset(4);
    for (int i = 0; i < 602; ++i) IGlBufferEndFrame(m_context);  // never drawn: destroyed
    // The range record outlives its GL buffer and shows this by a null buffer. It must not be read
    // through before once the orphans are freed below.
    EXPECT_EQ(before.vertex->buffer, nullptr);
    s_calls = {};
    GlBufferDraw after = DrawGeoset(4);
    EXPECT_NE(after.vertex->buffer, nullptr);
    EXPECT_EQ(s_calls.uploads, 2u);
    EXPECT_GT(s_calls.attribPointers, 0u);  // attributes at the new range
    EXPECT_EQ(m_context->geosetArrays[4].boundVertex, after.vertex);
    IGlBufferEndFrame(m_context);  // frees the orphans: the two new ranges remain
    // The two orphaned records would make this four if they were still in the list.
    uint32_t records = 0;
    for (DdiBufferAlloc* a = m_context->bufferAllocator->allocs.Head(); a;
         a = m_context->bufferAllocator->allocs.Next(a))
        ++records;
    EXPECT_EQ(records, 2u);
}

TEST_F(GlBufferTest, GroupsPastThePaletteAreSkinnedEveryFrame) {
    Geoset g = MakeGeoset(0x103, 4, 6);
    // Valid palette groups end at GL_PALETTE_SIZE - 1, so this is the first one outside. The other
    // three vertices keep group 0, yet all four are expected to be transformed in software.
    uint32_t group = GL_PALETTE_SIZE;  // the last vertex's group
    // Vertex 3 at a stride of 24, then 12 bytes of position: the group is at byte 84.
    memcpy(&g.vertices[3 * 24 + 12], &group, 4);
    s_geosets[6] = g;
    GlBufferDraw draw = DrawGeoset(6);
    // The group field is gone from the drawn format, as the skinning has already used it.
    EXPECT_EQ(draw.fvf, 0x101u);
    EXPECT_EQ(draw.softwareTransformed, 1u);
    EXPECT_TRUE(draw.vertex->buffer->dynamic);
    EXPECT_EQ(s_counters[DDI_COUNTER_VERTICES_SOFTWARE_TRANSFORM], 4u);
    EXPECT_EQ(s_counters[DDI_COUNTER_VERTICES_HARDWARE_TRANSFORM], 0u);
    IGlBufferEndFrame(m_context);
    s_calls = {};
    DrawGeoset(6);
    EXPECT_EQ(s_calls.uploads, 1u);  // the vertices again; the indices stay cached
}

TEST_F(GlBufferTest, SortedIndicesAreUploadedFarFirstEveryFrame) {
    Geoset g = MakeGeoset(0x101, 6, 0);
    // Three triangles, reordered as whole units: descending keys 5, 3, 2 put the second first,
    // then the third, then the first, with the index order inside each unchanged.
    g.indices = {0, 1, 2, 3, 4, 5, 1, 2, 3};  // keys by the largest x: 2, 5, 3
    s_geosets[8] = g;
    GlBufferDraw draw = DrawGeoset(8, 0, DDI_SORT_MAX);
    EXPECT_TRUE(draw.index->buffer->dynamic);
    std::vector<uint8_t> bytes = ReadBack((GLuint)draw.index->buffer->name, draw.index->offset, 18);
    std::vector<uint16_t> sorted(9);
    memcpy(sorted.data(), bytes.data(), 18);
    EXPECT_EQ(sorted, (std::vector<uint16_t>{3, 4, 5, 1, 2, 3, 0, 1, 2}));
    IGlBufferEndFrame(m_context);
    s_calls = {};
    DrawGeoset(8, 0, DDI_SORT_MAX);
    EXPECT_EQ(s_calls.uploads, 1u);  // the indices; the vertices stay cached
}

TEST_F(GlBufferTest, DynamicObjectsWriteIntoPerFrameRanges) {
    GlBufferDraw draw;
    DdiCmdDraw cmd = DrawOf(DDI_CMD_DRAW_DYNASET, 7);
    IGlBufferPrepareDynaset(m_context, cmd, &draw);
    IGlBufferBindArrays(m_context, cmd, draw.vertex, draw.index);
    EXPECT_EQ(draw.vertexCount, 3u);
    EXPECT_EQ(draw.softwareTransformed, 1u);
    EXPECT_TRUE(draw.vertex->buffer->dynamic);
    // Three positions of three floats are 36 bytes.
    std::vector<uint8_t> bytes = ReadBack((GLuint)draw.vertex->buffer->name, draw.vertex->offset, 36);
    float first;
    memcpy(&first, bytes.data(), 4);
    EXPECT_EQ(first, 7.0f);
    DdiBuffer* buffer = draw.vertex->buffer;
    IGlBufferEndFrame(m_context);
    IGlBufferPrepareDynaset(m_context, cmd, &draw);
    EXPECT_EQ(draw.vertex->buffer, buffer);  // the rewound per-frame buffer again
    EXPECT_EQ(draw.vertex->offset, 0u);
}

TEST_F(GlBufferTest, DestroyingEverythingDeletesTheArrayObjects) {
    s_geosets[0] = MakeGeoset(0x101, 3, 3);
    DrawGeoset(0);
    GLuint array = m_context->geosetArrays[0].array;
    // GL reports a generated name as a vertex array only after it has been bound, so this also
    // shows that the draw bound it.
    ASSERT_TRUE(glIsVertexArray(array));
    // TearDown calls this again on the same context, so it must accept one that is already
    // emptied.
    IGlBufferDestroyAll(m_context);
    EXPECT_FALSE(glIsVertexArray(array));
    EXPECT_EQ(m_context->bufferAllocator, nullptr);
    // Deleting the bound array object returns GL's binding to zero, and the cached name has to
    // agree with that.
    EXPECT_EQ(m_context->bufferActiveArray, 0u);
    EXPECT_EQ(m_context->geosetArrays.Count(), 0u);
}
