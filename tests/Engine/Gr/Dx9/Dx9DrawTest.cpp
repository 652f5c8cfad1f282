#include "Engine/Gr/Dx9/Dx9Draw.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Base/Rtl/Math.h"
#include "CallLog.h"
#include "Dx9/Dx9ResourceTestRig.h"
#include "Engine/Gr/Ddi/DdiFvf.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "fakes/FakeDx9Shader.h"

// Direct3D 9 draw batches on the recording machine, over a scripted front end (dynamic
// objects of chosen formats, frusta, model matrices) and fake shader objects (scripted
// passes and constant maps, FakeDx9Shader.h). The shared rules are tested with DdiBatch;
// here: what reaches the device, in which order.

using namespace IDx9;
using namespace Dx9ResourceTestRig;

namespace {

// --- The scripted front end ----------------------------------------------------------------

std::map<uint32_t, uint32_t> s_formats;  // geometry id -> engine format; position only if absent
uint32_t s_indexCount = 3;
uint32_t s_transformed = 0;  // the object's vertices come out transformed on the CPU
std::map<uint32_t, uint32_t> s_counters;
float s_groups[2][16];  // the model's group matrices

uint32_t Format(uint32_t id) {
    auto found = s_formats.find(id);
    return found == s_formats.end() ? GR_FVF_POSITION : found->second;
}
uint32_t GeometryFvf(uint32_t id) { return Format(id); }
uint32_t GeometryIndexCount(uint32_t) { return s_indexCount; }
uint32_t GeometryVertexCount(uint32_t) { return 3; }
void GeometryOutput(uint32_t vertexCount, void* vertexDest, uint32_t fvf, uint32_t indexCount, uint16_t* indexDest,
                    uint32_t, uint32_t, const GrMatrix*, uint32_t* outTransformed, uint32_t) {
    memset(vertexDest, 0, (size_t)vertexCount * DdiFvfStride(fvf));
    for (uint32_t i = 0; i < indexCount; ++i) indexDest[i] = (uint16_t)(i % vertexCount);
    *outTransformed = s_transformed;
}
void SubmodelMatrix(uint32_t, uint32_t, const GrMatrix** matrices) { *matrices = nullptr; }
// Each draw names its model: the log shows which draw is drawn when.
void SubmodelMatrices(uint32_t modelId, uint32_t, uint32_t* count, const float** matrices) {
    CallLogAdd("model " + std::to_string(modelId));
    *count = 2;
    *matrices = &s_groups[0][0];
}
// Frustum f: the view moves the world by -f along z; a perspective projection.
void FrustumMatrices(uint32_t frustumId, float view[16], float projection[16], MathVec3* eye) {
    DdiMatrixIdentity(view);
    view[14] = -(float)frustumId;
    memset(projection, 0, 16 * sizeof(float));
    projection[0] = projection[5] = 1.0f;
    projection[10] = 1.0f;
    projection[11] = 1.0f;
    projection[14] = -0.1f;
    *eye = {0.0f, 0.0f, (float)frustumId};
}
void MaterialTextures(uint32_t, uint32_t* count, const uint32_t** ids) {
    *count = 0;
    *ids = nullptr;
}
void AddCounter(uint32_t counter, uint32_t amount) { s_counters[counter] += amount; }
const float* DeviceConstants(uint32_t, uint32_t* count) {
    *count = 0;
    return nullptr;
}

// Geosets: a triangle of positions; geoset 7 is instanced, three times.
constexpr uint32_t INSTANCED_GEOSET = 7, PLAIN_GEOSET = 8, INSTANCES = 3;
void GeosetData(uint32_t, uint32_t* indexCount, const uint16_t** indices, uint32_t* vertexCount) {
    static const uint16_t s_indices[3] = {0, 1, 2};
    *indexCount = 3;
    *indices = s_indices;
    *vertexCount = 3;
}
void GeosetBuffers(uint32_t, uint32_t* count, const uint8_t** vertices, uint32_t* fvf) {
    static const float s_vertices[9] = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    *count = 3;
    *vertices = reinterpret_cast<const uint8_t*>(s_vertices);
    *fvf = GR_FVF_POSITION;
}
void GeosetInstances(uint32_t id, uint32_t* count, const float** rows, uint32_t* codes) {
    static float s_rows[INSTANCES * DDI_INSTANCE_FLOATS] = {};
    *count = id == INSTANCED_GEOSET ? INSTANCES : 0;
    *rows = s_rows;
    *codes = 0;
}
void Convert(void* dest, uint32_t destFvf, const void* source, uint32_t, uint32_t count, const GrMatrix*) {
    memcpy(dest, source, (size_t)count * DdiFvfStride(destFvf));
}
void SetPending(uint32_t, uint32_t, uint32_t) {}

// --- Batches -------------------------------------------------------------------------------

struct Batch {
    std::vector<uint8_t> bytes;
    explicit Batch(uint32_t ambient = 0) { Put(DdiCmdDrawBatch{{sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH}, ambient, 0}); }
    template <typename T>
    void Put(const T& record) {
        const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
        bytes.insert(bytes.end(), p, p + sizeof(T));
    }
    Batch& Shader(uint32_t id, uint32_t flags = 0) {
        Put(DdiCmdSetShader{{sizeof(DdiCmdSetShader), DDI_CMD_SET_SHADER}, id, flags});
        Put(DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, 1, 10.0f});
        return *this;
    }
    // A draw of model `model` with a dynamic object of geometry `geometry`.
    Batch& Draw(uint32_t model, uint32_t geometry = 0, uint32_t drawFlags = 0, uint32_t group = 0,
                uint32_t lightMask = 0, uint32_t frustum = 1) {
        DdiCmdDraw cmd{};
        cmd.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_DYNASET};
        cmd.modelId = model;
        cmd.geometryId = geometry;
        cmd.frustumId = frustum;
        cmd.drawFlags = drawFlags;
        cmd.color = 0xFF336699;
        cmd.group = group;
        cmd.lightMask = lightMask;
        Put(cmd);
        return *this;
    }
    Batch& DrawGeoset(uint32_t model, uint32_t geoset) {
        DdiCmdDraw cmd{};
        cmd.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_GEOSET};
        cmd.modelId = model;
        cmd.geometryId = geoset;
        cmd.frustumId = 1;
        cmd.color = 0xFFFFFFFF;
        Put(cmd);
        return *this;
    }
    uint32_t Run(DxContext* context) {
        DdiCmdDrawBatch header = DdiRecordLoad<DdiCmdDrawBatch>(bytes.data());
        header.batchBytes = (uint32_t)bytes.size();
        memcpy(bytes.data(), &header, sizeof(header));
        return IDxDrawBatch(context, bytes.data(), (uint32_t)bytes.size());
    }
};

// The kinds the fake shader binds, at these registers.
constexpr uint32_t REG_PROJECTION = 0, REG_AMBIENT = 4, REG_DIR_DIFFUSE0 = 5, REG_DIR_DIR0 = 13, REG_PT_DIFFUSE0 = 21,
                   REG_PT_POS0 = 29, REG_WORLD = 37, REG_COLOR = 41, REG_BONES = 53;

class Dx9Draw : public ::testing::Test {
protected:
    void SetUp() override {
        s_formats.clear();
        s_indexCount = 3;
        s_transformed = 0;
        s_counters.clear();
        DdiMatrixIdentity(s_groups[0]);
        DdiMatrixIdentity(s_groups[1]);
        s_groups[0][12] = 5.0f;  // the first group moves x by 5
        g_query = {};
        g_query.DdiGeometryGetFvf = GeometryFvf;
        g_query.DdiGeometryGetIndexCount = GeometryIndexCount;
        g_query.DdiGeometryGetVertexCount = GeometryVertexCount;
        g_query.DdiGeometryOutput = GeometryOutput;
        g_query.DdiModelGetSubmodelMatrix = SubmodelMatrix;
        g_query.DdiModelGetSubmodelMatrices4x4 = SubmodelMatrices;
        g_query.DdiFrustumGetMatrices = FrustumMatrices;
        g_query.DdiMaterialGetTextures = MaterialTextures;
        g_query.DdiPerfAddCounter = AddCounter;
        g_query.DdiDeviceGetShaderConstants = DeviceConstants;
        g_query.DdiGeosetGetData = GeosetData;
        g_query.DdiGeosetGetBuffers = GeosetBuffers;
        g_query.DdiGeosetGetInstances = GeosetInstances;
        g_query.DdiFvfConvert = Convert;
        g_query.DdiIdSetPending = SetPending;
        FakeDx9ShaderReset();
        g_fakeDx9Shader.passes[1] = {FakeDx9ShaderPass{}};
        uint32_t* map = g_fakeDx9Shader.constantMap;
        map[DDI_CONST_PROJECTION] = 4u << 16 | REG_PROJECTION;
        map[DDI_CONST_LIGHT_AMBIENT] = 1u << 16 | REG_AMBIENT;
        for (uint32_t i = 0; i < DDI_CONST_LIGHTS; ++i) {
            map[DDI_CONST_LIGHT_DIR_DIFFUSE0 + i] = 1u << 16 | (REG_DIR_DIFFUSE0 + i);
            map[DDI_CONST_LIGHT_DIR_DIR0 + i] = 1u << 16 | (REG_DIR_DIR0 + i);
            map[DDI_CONST_LIGHT_PT_DIFFUSE0 + i] = 1u << 16 | (REG_PT_DIFFUSE0 + i);
            map[DDI_CONST_LIGHT_PT_POS0 + i] = 1u << 16 | (REG_PT_POS0 + i);
        }
        map[DDI_CONST_WORLD] = 4u << 16 | REG_WORLD;
        map[DDI_CONST_MODEL_COLOR] = 1u << 16 | REG_COLOR;
        map[DDI_CONST_BONES] = 6u << 16 | REG_BONES;
        m_context.deviceIndex = 0;
        IDxTextureInit(&m_context);
        RigOpen(&m_rig, &m_context);
        m_context.clipFrustum = DDI_INVALID_ID;
        m_context.fogOn = 1;
        IDxDrawResetState(&m_context);
        CallLogTake();
    }
    void TearDown() override {
        if (m_context.inScene) m_context.device->EndScene();
        IDxBufferDestroyAll(&m_context);
        IDxFvfDestroyCache(&m_context);
        IDxTextureReleaseAll(&m_context, 1);
        RigClose(&m_rig);
    }
    // The fake shader's lines and the models drawn, in order.
    static std::vector<std::string> Order() {
        std::vector<std::string> out;
        for (const std::string& line : CallLogTake())
            if (line.rfind("select", 0) == 0 || line.rfind("model", 0) == 0) out.push_back(line);
        return out;
    }
    const float* Reg(uint32_t reg) { return m_context.vsConstants[reg]; }
    // A light in slot `slot`: directional along (slot, 0, 0) or omni at (slot, 1, 0), colour
    // (slot, 0, 0), second colour (1, 2, 3) x (slot + 1), far distance 64.
    void Light(uint32_t slot, uint32_t type) {
        DdiCmdSetLight cmd{};
        cmd.header = {sizeof(cmd), DDI_CMD_SET_LIGHT};
        cmd.slot = slot;
        cmd.lightWord = type;
        cmd.first[2] = (float)slot;
        for (uint32_t c = 0; c < 3; ++c) cmd.second[2 - c] = (float)((c + 1) * (slot + 1));
        const float vector[3] = {(float)slot, type == DDI_LIGHT_OMNI ? 1.0f : 0.0f, 0.0f};
        memcpy(cmd.words, vector, sizeof(vector));
        cmd.range = 64.0f;
        ASSERT_EQ(DdiBatchSetLight(m_context.lights, (const uint8_t*)&cmd, sizeof(cmd)), (uint32_t)DDI_RESULT_OK);
    }

    Rig m_rig;
    DxContext m_context{};
};

std::vector<std::string> Lines(const char* prefix) { return D9TestCallsStarting(prefix); }

std::string Hex(uint32_t v) {
    char text[16];
    snprintf(text, sizeof(text), "0x%X", v);
    return text;
}

}  // namespace

TEST_F(Dx9Draw, DrawsOfAGroupComeTogetherByFormat) {
    const uint32_t A = GR_FVF_POSITION, B = A | GR_FVF_DIFFUSE, C = A | GR_FVF_NORMAL, D = A | GR_FVF_TEXCOORDS(1),
                   E = A | GR_FVF_NORMAL | GR_FVF_DIFFUSE;
    s_formats = {{1, A}, {2, B}, {3, C}, {4, D}, {5, E}};
    const struct {
        std::vector<uint32_t> geometries, groups;
        std::vector<uint32_t> order;  // models (= draws, from 1) in drawing order
    } cases[] = {
        {{1, 2, 3, 4, 1}, {0, 0, 0, 0, 0}, {1, 5, 2, 3, 4}},  // A B C D A -> A A B C D
        {{1, 2, 3, 4, 5}, {0, 0, 0, 0, 0}, {1, 2, 3, 4, 5}},  // D and E share the fourth list
        {{1, 2, 1}, {0, 0, 1}, {1, 2, 3}},                    // a new group keeps its place
    };
    for (const auto& c : cases) {
        Batch batch;
        batch.Shader(1);
        for (size_t i = 0; i < c.geometries.size(); ++i) batch.Draw((uint32_t)i + 1, c.geometries[i], 0, c.groups[i]);
        EXPECT_EQ(batch.Run(&m_context), (uint32_t)DDI_RESULT_OK);
        std::vector<std::string> expected = {"select 1 0"};
        for (uint32_t model : c.order) expected.push_back("model " + std::to_string(model));
        EXPECT_EQ(Order(), expected);
    }
}

// Every pass of a run's shader over the whole run, then the next run; later passes compare
// EQUAL and, with shader flag 0x40000000, take a depth bias of -pass / 65535.
TEST_F(Dx9Draw, RunsDrawEveryPassInTurn) {
    g_fakeDx9Shader.passes[7] = {FakeDx9ShaderPass{}, FakeDx9ShaderPass{}};
    Batch batch;
    batch.Shader(7, DDI_SHADER_DEPTH_BIAS).Draw(1).Draw(2);
    batch.Shader(7, DDI_SHADER_DEPTH_BIAS).Draw(3);  // a new record: a new run
    D9TestTakeCalls();
    EXPECT_EQ(batch.Run(&m_context), (uint32_t)DDI_RESULT_OK);
    EXPECT_EQ(Order(), (std::vector<std::string>{"select 7 0", "model 1", "model 2", "select 7 1", "model 1", "model 2",
                                                 "select 7 0", "model 3", "select 7 1", "model 3"}));
    const std::string bias = Hex(std::bit_cast<uint32_t>(-1.0f / 65535.0f));
    EXPECT_EQ(Lines("Device.SetRenderState(23,"),
              (std::vector<std::string>{"Device.SetRenderState(23, 0x3)", "Device.SetRenderState(23, 0x4)",
                                        "Device.SetRenderState(23, 0x3)"}));
    EXPECT_EQ(Lines("Device.SetRenderState(195,"),
              (std::vector<std::string>{"Device.SetRenderState(195, " + bias + ")", "Device.SetRenderState(195, 0x0)",
                                        "Device.SetRenderState(195, " + bias + ")"}));
    EXPECT_EQ(Lines("Device.DrawIndexedPrimitive").size(), 6u);
    EXPECT_EQ(s_counters[2], 6u);  // draws
    EXPECT_EQ(s_counters[6], 2u);  // materials bound in pass 0: once per run
    EXPECT_EQ(s_counters[7], 4u);  // texture bindings: each run and pass
}

TEST_F(Dx9Draw, LaterPassesKeepLessEqualWhenThePassOrDrawAsks) {
    const struct {
        uint32_t passFlags, drawFlags;
        const char* function;  // of pass 1
    } cases[] = {{0, 0, "0x3"}, {DDI_PASS_DEPTH_LESSEQUAL, 0, "0x4"}, {0, DDI_DRAW_DEPTH_LESSEQUAL, "0x4"},
                 {DDI_PASS_DEPTH_LESSEQUAL, DDI_DRAW_DEPTH_EQUAL, "0x3"}};
    for (const auto& c : cases) {
        FakeDx9ShaderPass second;
        second.passFlags = c.passFlags;
        g_fakeDx9Shader.passes[7] = {FakeDx9ShaderPass{}, second};
        IDxDrawResetState(&m_context);
        Batch batch;
        batch.Shader(7).Draw(1, 0, c.drawFlags);
        D9TestTakeCalls();
        batch.Run(&m_context);
        const std::vector<std::string> set = Lines("Device.SetRenderState(23,");
        const std::string last = set.empty() ? "0x4" : set.back().substr(26, set.back().size() - 27);
        EXPECT_EQ(last, c.function) << c.passFlags << " " << c.drawFlags;
        EXPECT_TRUE(Lines("Device.SetRenderState(195,").empty());  // no bias without the shader flag
    }
}

TEST_F(Dx9Draw, ShaderWithoutPassSkipsItsFirstDrawOnly) {
    Batch batch;
    batch.Shader(9).Draw(1).Draw(2);  // shader 9 has no pass at all
    batch.Run(&m_context);
    EXPECT_EQ(Order(), (std::vector<std::string>{"select 9 0", "select 9 0"}));
    EXPECT_TRUE(Lines("Device.DrawIndexedPrimitive").empty());
}

// At most eight lights in each list, highest slots first; every light of the mask adds its
// second colour to the sum. Flag 0x1000 keeps directional lights out of the list only.
TEST_F(Dx9Draw, LightListsHoldEightButTheSumHoldsAll) {
    for (uint32_t slot = 0; slot < 9; ++slot) Light(slot, DDI_LIGHT_DIRECTIONAL);
    Light(20, DDI_LIGHT_OMNI);
    const uint32_t mask = 0x1FF | 1u << 20;
    Batch batch;
    batch.Shader(1, DDI_SHADER_LIT).Draw(1, 0, 0, 0, mask);
    batch.Run(&m_context);
    std::vector<std::string> log = CallLogTake();
    EXPECT_EQ(log[1], "bind 1 pass 0 fvf 0x2 flags 0x0 lights 8 1");
    // Second colours (1, 2, 3) x (slot + 1) for slots 0 - 8 and 20: 66 x (1, 2, 3).
    EXPECT_EQ(std::vector<float>(Reg(REG_AMBIENT), Reg(REG_AMBIENT) + 4), (std::vector<float>{66, 132, 198, 0}));
    EXPECT_EQ(Reg(REG_DIR_DIR0)[0], 8.0f);  // slot 8 first
    EXPECT_EQ(Reg(REG_DIR_DIR0 + 7)[0], 1.0f);
    EXPECT_EQ(Reg(REG_DIR_DIFFUSE0)[0], 8.0f);
    EXPECT_EQ(std::vector<float>(Reg(REG_PT_POS0), Reg(REG_PT_POS0) + 4), (std::vector<float>{20, 1, 0, 2}));
    EXPECT_EQ(Reg(REG_PT_DIFFUSE0)[3], 64.0f);  // w: the range

    Batch noDirectional;
    noDirectional.Shader(1, DDI_SHADER_LIT).Draw(1, 0, DDI_DRAW_NO_DIRECTIONAL, 0, 0x1FF);
    noDirectional.Run(&m_context);
    log = CallLogTake();
    EXPECT_EQ(log[1], "bind 1 pass 0 fvf 0x2 flags 0x1000 lights 0 0");
    EXPECT_EQ(Reg(REG_AMBIENT)[0], 45.0f);
    EXPECT_EQ(std::vector<float>(Reg(REG_DIR_DIR0), Reg(REG_DIR_DIR0) + 4), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(std::vector<float>(Reg(REG_DIR_DIFFUSE0), Reg(REG_DIR_DIFFUSE0) + 4), (std::vector<float>{0, 0, 0, 0}));

    // A format with a diffuse colour is not lit: no lists, no light constants.
    s_formats[2] = GR_FVF_POSITION | GR_FVF_DIFFUSE;
    Batch diffuse;
    diffuse.Shader(1, DDI_SHADER_LIT).Draw(1, 2, 0, 0, 0x1FF);
    D9TestTakeCalls();
    diffuse.Run(&m_context);
    log = CallLogTake();
    EXPECT_EQ(log[1], "bind 1 pass 0 fvf 0x42 flags 0x0 lights 0 0");
    for (const std::string& line : Lines("Device.SetVertexShaderConstantF"))
        EXPECT_NE(line, "Device.SetVertexShaderConstantF(" + std::to_string(REG_AMBIENT) + ", 1)");
}

// A user clip plane: folded into the projection as its near plane when the driver's clip
// planes are not used; otherwise the device's planes move to each new frustum's clip space.
TEST_F(Dx9Draw, ClipPlanesFoldOrFollowTheFrustum) {
    const float plane[4] = {0.0f, 0.0f, 1.0f, -2.0f};
    m_context.clipStore.SetCount(1);
    memcpy(m_context.clipStore.Ptr()[0].v, plane, sizeof(plane));
    m_context.clipPlanes = 1;

    m_context.adapter.compatFlags = COMPAT_NO_CLIP_PLANES;
    Batch batch;
    batch.Shader(1).Draw(1, 0, 0, 0, 0, 3);
    D9TestTakeCalls();
    batch.Run(&m_context);
    float view[16], projection[16];
    MathVec3 eye;
    FrustumMatrices(3, view, projection, &eye);
    DdiMatrixFoldClipPlane(view, projection, plane);
    DdiMatrixTranspose(projection);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Reg(REG_PROJECTION)[i], projection[i]) << i;
    EXPECT_TRUE(Lines("Device.SetClipPlane").empty());

    m_context.adapter.compatFlags = 0;
    IDxDrawResetState(&m_context);
    Batch twice;
    twice.Shader(1).Draw(1, 0, 0, 0, 0, 3).Draw(2, 0, 0, 0, 0, 3).Draw(3, 0, 0, 0, 0, 4);
    D9TestTakeCalls();
    twice.Run(&m_context);
    FrustumMatrices(3, view, projection, &eye);
    DdiMatrixTranspose(projection);
    for (uint32_t i = 0; i < 16; ++i) EXPECT_FLOAT_EQ(Reg(REG_PROJECTION)[i], projection[i]) << i;
    EXPECT_EQ(Lines("Device.SetClipPlane").size(), 2u);  // frustum 3 once, then frustum 4
    EXPECT_EQ(m_context.clipFrustum, 4u);
}

TEST_F(Dx9Draw, EqualConstantsAreNotSentAgain) {
    s_transformed = 1;  // no bones, which are sent uncached
    Batch batch;
    batch.Shader(1).Draw(1).Draw(2);
    D9TestTakeCalls();
    batch.Run(&m_context);
    const size_t first = Lines("Device.SetVertexShaderConstantF").size();
    EXPECT_GT(first, 0u);
    D9TestTakeCalls();
    batch.Run(&m_context);
    EXPECT_TRUE(Lines("Device.SetVertexShaderConstantF").empty());
    // CPU-transformed vertices: an identity world and no bones.
    EXPECT_EQ(std::vector<float>(Reg(REG_WORLD), Reg(REG_WORLD) + 4), (std::vector<float>{1, 0, 0, 0}));
    EXPECT_EQ(Reg(REG_WORLD + 3)[3], 1.0f);
}

TEST_F(Dx9Draw, BonesGoUncachedFromC53AndTheFirstGroupIsTheWorld) {
    Batch batch;
    batch.Shader(1).Draw(1);
    D9TestTakeCalls();
    batch.Run(&m_context);
    batch.Run(&m_context);
    EXPECT_EQ(Lines("Device.SetVertexShaderConstantF(53, 6)").size(), 2u);  // two groups, every draw
    // The world is the transpose of the first group: its translation ends row 0.
    EXPECT_EQ(Reg(REG_WORLD)[3], 5.0f);
}

TEST_F(Dx9Draw, IndexedAndPlainDrawsAndTheBatchEnd) {
    s_indexCount = 300;
    Batch indexed;
    indexed.Shader(1).Draw(1);
    D9TestTakeCalls();
    EXPECT_EQ(indexed.Run(&m_context), (uint32_t)DDI_RESULT_OK);
    const std::vector<std::string> draws = Lines("Device.DrawIndexedPrimitive");
    ASSERT_EQ(draws.size(), 1u);
    EXPECT_EQ(draws[0], "Device.DrawIndexedPrimitive(4, 0, 0, 3, 0, 100)");
    // The batch lets go of what it bound; the next batch binds again.
    const std::vector<std::string> streams = Lines("Device.SetStreamSource");
    ASSERT_EQ(streams.size(), 2u);
    EXPECT_EQ(streams[1], "Device.SetStreamSource(0, null, 0, 0)");
    EXPECT_EQ(Lines("Device.SetIndices").back(), "Device.SetIndices(null)");
    EXPECT_EQ(Lines("Device.SetVertexShader").back(), "Device.SetVertexShader(null)");
    EXPECT_EQ(Lines("Device.SetPixelShader").back(), "Device.SetPixelShader(null)");
    EXPECT_EQ(m_context.drawInBatch, 0u);
    EXPECT_EQ(m_context.drawSelected.frustumId, DDI_INVALID_ID);

    s_indexCount = 0;
    Batch plain;
    plain.Shader(1).Draw(1);
    D9TestTakeCalls();
    plain.Run(&m_context);
    EXPECT_EQ(Lines("Device.SetStreamSource").size(), 2u);
    // The range follows the first batch's in the same per-frame buffer: from vertex 3.
    EXPECT_EQ(Lines("Device.DrawPrimitive("), std::vector<std::string>{"Device.DrawPrimitive(4, 3, 1)"});
}

TEST_F(Dx9Draw, DriverFailureEndsTheBatchAndAsksForAReset) {
    Batch batch;
    batch.Shader(1).Draw(1).Draw(2);
    D9TestFail("Device.DrawIndexedPrimitive", D9_ERR_DRIVERINTERNALERROR, 1);
    D9TestTakeCalls();
    EXPECT_EQ(batch.Run(&m_context), (uint32_t)DDI_RESULT_DEVICE_RESET);
    EXPECT_EQ(Order(), (std::vector<std::string>{"select 1 0", "model 1"}));
    EXPECT_EQ(m_context.resetRequested, 1u);
    EXPECT_EQ(Lines("Device.SetStreamSource").back(), "Device.SetStreamSource(0, null, 0, 0)");
    // While the reset is pending, a batch draws nothing.
    D9TestTakeCalls();
    EXPECT_EQ(batch.Run(&m_context), (uint32_t)DDI_RESULT_DEVICE_RESET);
    EXPECT_TRUE(Lines("Device.DrawIndexedPrimitive").empty());
}

TEST_F(Dx9Draw, WithoutADeviceABatchAnswersNoDevice) {
    Batch batch;
    batch.Shader(1).Draw(1);
    D9Device* device = m_context.device;
    m_context.device = nullptr;
    EXPECT_EQ(batch.Run(&m_context), (uint32_t)DDI_RESULT_NO_DEVICE);
    m_context.device = device;
    EXPECT_TRUE(Order().empty());
}

TEST_F(Dx9Draw, AmbientFogAndAnEmptyBatch) {
    Batch empty(0x00102030);
    D9TestTakeCalls();
    EXPECT_EQ(empty.Run(&m_context), (uint32_t)DDI_RESULT_OK);
    EXPECT_EQ(Lines("Device.SetRenderState(139,"), std::vector<std::string>{"Device.SetRenderState(139, 0x102030)"});
    D9TestTakeCalls();
    empty.Run(&m_context);  // the same ambient: not sent again
    EXPECT_TRUE(Lines("Device.SetRenderState(139,").empty());
    // The device starts without fog: the first draw that wants it turns it on, a draw
    // without turns it off.
    Batch fog;
    fog.Shader(1).Draw(1).Draw(2, 0, DDI_DRAW_NO_FOG);
    fog.Run(&m_context);
    EXPECT_EQ(Lines("Device.SetRenderState(28,"),
              (std::vector<std::string>{"Device.SetRenderState(28, 0x1)", "Device.SetRenderState(28, 0x0)"}));
}

TEST_F(Dx9Draw, AnInstancedGeosetDrawsOnceWithItsRowsAsAStepPerInstanceStream) {
    Batch batch;
    batch.Shader(1).DrawGeoset(1, INSTANCED_GEOSET).DrawGeoset(2, PLAIN_GEOSET);
    D9TestTakeCalls();
    ASSERT_EQ(batch.Run(&m_context), (uint32_t)DDI_RESULT_OK);
    std::vector<std::string> calls;
    for (const std::string& line : D9TestTakeCalls())
        for (const char* kind : {"Device.SetStreamSource", "Device.Draw", "Device.CreateVertexDeclaration",
                                 "Device.SetFVF", "Device.SetVertexDeclaration"})
            if (line.rfind(kind, 0) == 0) calls.push_back(line);
    // The positions on stream 0; the rows, 72 bytes an instance, as texture coordinates 8
    // to 12 on stream 1 (three FLOAT4, two FLOAT3), stepped once per instance while stream 0
    // is drawn three times; then plain drawing again.
    const std::vector<std::string> expected = {
        "Device.SetStreamSource(0, ",
        "Device.CreateVertexDeclaration(0:0:2:0:0, 1:0:3:5:8, 1:16:3:5:9, 1:32:3:5:10, 1:48:2:5:11, 1:60:2:5:12)",
        "Device.SetVertexDeclaration(",
        "Device.SetStreamSource(1, ",
        "Device.SetStreamSourceFreq(0, 0x40000003)",
        "Device.SetStreamSourceFreq(1, 0x80000001)",
        "Device.DrawIndexedPrimitive(4, ",
        "Device.SetStreamSourceFreq(0, 0x1)",
        "Device.SetStreamSourceFreq(1, 0x1)",
        "Device.SetStreamSource(1, null, 0, 0)",
        "Device.DrawIndexedPrimitive(4, ",  // the plain geoset, from stream 0 alone
        "Device.SetStreamSource(0, null, 0, 0)",
    };
    size_t at = 0;
    for (const std::string& line : calls) {
        if (at < expected.size() && line.rfind(expected[at], 0) == 0) {
            ++at;
            continue;
        }
        // Nothing else about streams, formats or draws comes between.
        ADD_FAILURE() << "unexpected " << line << " before " << (at < expected.size() ? expected[at] : "the end");
    }
    EXPECT_EQ(at, expected.size()) << ::testing::PrintToString(calls);
    for (const std::string& line : calls) {
        if (line.rfind("Device.SetStreamSource(1, ", 0) == 0 && line.find("null") == std::string::npos) {
            EXPECT_EQ(line.substr(line.size() - 5), ", 72)") << line;
        }
    }
}
