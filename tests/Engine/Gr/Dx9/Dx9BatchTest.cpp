// A whole draw batch on the recording machine with the real shader objects: a stage shader
// planned by the scripted front end (Dx9ShaderTestRig.h), its vertex shader generated and
// cached, a dynamic object's geometry in the buffers. The device sees the pass's states, the
// shader, the declaration, the constants, the stream and the draw, in that order, and the
// batch's end lets go of everything it bound.
#include "Engine/Gr/Dx9/Dx9Draw.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Dx9/Dx9ShaderTestRig.h"
#include "Engine/Gr/Ddi/DdiFvf.h"

using namespace IDx9;
using namespace Dx9ShaderTestRig;

namespace {

uint32_t GeometryFvf(uint32_t) { return GR_FVF_POSITION | GR_FVF_TEXCOORDS(1); }
uint32_t GeometryCount(uint32_t) { return 3; }
void GeometryOutput(uint32_t vertexCount, void* vertexDest, uint32_t fvf, uint32_t indexCount, uint16_t* indexDest,
                    uint32_t, uint32_t, const GrMatrix*, uint32_t* outTransformed, uint32_t) {
    memset(vertexDest, 0, (size_t)vertexCount * DdiFvfStride(fvf));
    for (uint32_t i = 0; i < indexCount; ++i) indexDest[i] = (uint16_t)i;
    *outTransformed = 1;
}
void SubmodelMatrix(uint32_t, uint32_t, const GrMatrix** matrices) { *matrices = nullptr; }
void FrustumMatrices(uint32_t, float view[16], float projection[16], MathVec3* eye) {
    DdiMatrixIdentity(view);
    DdiMatrixIdentity(projection);
    *eye = {0.0f, 0.0f, 0.0f};
}
// One layer without a texture.
void MaterialTextures(uint32_t, uint32_t* count, const uint32_t** ids) {
    static const uint32_t s_none = DDI_INVALID_ID;
    *count = 1;
    *ids = &s_none;
}
void AddCounter(uint32_t, uint32_t) {}

class BatchTest : public ShaderTest {
protected:
    void SetUp() override {
        ShaderTest::SetUp();
        g_query.DdiGeometryGetFvf = GeometryFvf;
        g_query.DdiGeometryGetIndexCount = GeometryCount;
        g_query.DdiGeometryGetVertexCount = GeometryCount;
        g_query.DdiGeometryOutput = GeometryOutput;
        g_query.DdiModelGetSubmodelMatrix = SubmodelMatrix;
        g_query.DdiFrustumGetMatrices = FrustumMatrices;
        g_query.DdiMaterialGetTextures = MaterialTextures;
        g_query.DdiPerfAddCounter = AddCounter;
        IDxTextureInit(m_context);
        m_context->clipFrustum = DDI_INVALID_ID;
        IDxDrawResetState(m_context);
    }
    void TearDown() override {
        if (m_context->inScene) m_context->device->EndScene();
        IDxBufferDestroyAll(m_context);
        IDxTextureReleaseAll(m_context, 1);
        ShaderTest::TearDown();
    }
    // A batch of one shader, one material and one draw of a dynamic object.
    uint32_t RunBatch(uint32_t shaderId) {
        std::vector<uint8_t> bytes;
        auto put = [&](const auto& record) {
            const uint8_t* p = reinterpret_cast<const uint8_t*>(&record);
            bytes.insert(bytes.end(), p, p + sizeof(record));
        };
        put(DdiCmdDrawBatch{{sizeof(DdiCmdDrawBatch), DDI_CMD_DRAW_BATCH}, 0, 0});
        put(DdiCmdSetShader{{sizeof(DdiCmdSetShader), DDI_CMD_SET_SHADER}, shaderId, 0});
        put(DdiCmdSetMaterial{{sizeof(DdiCmdSetMaterial), DDI_CMD_SET_MATERIAL}, 1, 1.0f});
        DdiCmdDraw draw{};
        draw.header = {sizeof(DdiCmdDraw), DDI_CMD_DRAW_DYNASET};
        draw.frustumId = 1;
        draw.color = 0xFFFFFFFF;
        put(draw);
        const uint32_t size = (uint32_t)bytes.size();
        memcpy(bytes.data() + offsetof(DdiCmdDrawBatch, batchBytes), &size, sizeof(size));
        return IDxDrawBatch(m_context, bytes.data(), size);
    }
};

// Each of `wanted` (line prefixes) appears in `lines`, in this order.
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& wanted) {
    size_t at = 0;
    for (const std::string& w : wanted) {
        while (at < lines.size() && lines[at].rfind(w, 0) != 0) ++at;
        ASSERT_LT(at, lines.size()) << "missing, or out of order: " << w;
        ++at;
    }
}

}  // namespace

TEST_F(BatchTest, AStageShaderDrawReachesTheDeviceInOrder) {
    TheFront().passes = {{{Stage(0x1 | 0x400, 13, 0), Closing(0)}, 0x4}};
    ASSERT_EQ(RunBatch(5), (uint32_t)DDI_RESULT_OK);
    const std::vector<std::string> calls = Dx9ResourceTestRig::TakeCalls("Device.");
    ExpectInOrder(calls, {
                             "Device.BeginScene()",
                             "Device.SetTextureStageState(0, 3, 0x0)",  // argument 2: diffuse
                             "Device.SetVertexShader(VertexShader",
                             "Device.SetFVF(0x102)",
                             "Device.SetVertexShaderConstantF(",
                             "Device.SetStreamSource(0, VertexBuffer",
                             "Device.SetIndices(IndexBuffer",
                             "Device.DrawIndexedPrimitive(4, 0, 0, 3, 0, 1)",
                             "Device.SetStreamSource(0, null, 0, 0)",
                             "Device.SetIndices(null)",
                             "Device.SetPixelShader(null)",
                             "Device.SetVertexShader(null)",
                         });
    // The same batch again: the pass's states and the constants are where they were.
    ASSERT_EQ(RunBatch(5), (uint32_t)DDI_RESULT_OK);
    const std::vector<std::string> again = Dx9ResourceTestRig::TakeCalls("Device.");
    for (const std::string& line : again) {
        EXPECT_NE(line.rfind("Device.SetTextureStageState", 0), 0u) << line;
        EXPECT_NE(line.rfind("Device.SetVertexShaderConstantF", 0), 0u) << line;
    }
    ExpectInOrder(again, {"Device.SetVertexShader(VertexShader", "Device.DrawIndexedPrimitive("});
}
