// Shader objects by shader id, and the binding of a draw's vertex shader and material constants.
#include "Engine/Gr/Dx9/Dx9Shader.h"

#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/DdiShaderGenConst.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"
#include "Engine/Gr/Dx9/Dx9ShaderStage.h"

namespace IDx9 {

namespace {

// Keeps one shader object per id in the context's shaderArray and sets up the vertex stage for a
// draw. Objects enter the array in their constructor and leave it in their destructor, so deleting
// one is enough to empty its slot. IDxShaderGet creates them on demand, and IDxShaderSelectPass
// and IDxShaderValidate go through it. IDxShaderBindVertexShader does not create: the shader must
// already be in the array. It mixes the pass's key with the draw's state, takes a vertex shader
// from the cache, and skips device calls whose value is already set.
constexpr uint32_t DRAW_VS_FLAG_8 = 0x800;  // draw flag that adds vertex-shader flag 0x8
// These go into two bits of the vertex shader key, so a value must stay below 4.
constexpr uint32_t FOG_LINEAR = 0, FOG_HAZE = 1, FOG_NONE = 2;

}  // namespace

// The array must already reach this id; IDxShaderGet grows it before creating anything.
DxShader::DxShader(DxContext* context, uint32_t shaderId) : m_context(context), m_shaderId(shaderId) {
    ASSERT_TEXT(shaderId < context->shaderArray.size(), "index < m_count");
    context->shaderArray[shaderId] = this;
}

DxShader::~DxShader() {
    ASSERT_TEXT(m_context->shaderArray[m_shaderId] == this, "m_context->shaderArray[m_shaderId] == this");
    m_context->shaderArray[m_shaderId] = nullptr;
}

DxShader* IDxShaderGet(DxContext* context, uint32_t shaderId) {
    // Shader 7 in an empty array makes it 8 entries long, the new ones null. The cast comes before
    // the addition so that the largest id can't wrap to 0.
    if (context->shaderArray.size() <= shaderId)
        context->shaderArray.resize(static_cast<size_t>(shaderId) + 1, nullptr);
    if (DxShader* existing = context->shaderArray[shaderId])
        return existing;
    if (g_query.DdiShaderIsBinary(shaderId)) {
        // The constructor has already put the object in the slot, so the delete below must empty
        // it before the stage shader takes the same id.
        DxShader* binary = IDxShaderBinaryCreate(context, shaderId);
        if (binary->GetPassCount())
            return binary;
        // No technique the device takes: the material's layers draw it.
        delete binary;
        ASSERT_TEXT(!context->shaderArray[shaderId], "!shader");
    }
    DxShader* stage = IDxShaderStageCreate(context, shaderId);
    ASSERT_TEXT(stage && context->shaderArray[shaderId] == stage, "shader");
    return stage;
}

uint32_t IDxShaderSelectPass(DxContext* context, uint32_t shaderId, uint32_t pass, DxShaderPassInfo* info,
    bool* last) {
    DxShader* shader = IDxShaderGet(context, shaderId);
    // For a shader without passes or a pass past the end the result is 0, and info and last are
    // left untouched.
    const uint32_t count = shader->GetPassCount();
    if (!count || pass >= count)
        return 0;
    *last = count == pass + 1;
    return shader->ApplyPass(pass, info);
}

// Creates the shader if it does not exist yet, so a check can cost a full build.
uint32_t IDxShaderValidate(DxContext* context, uint32_t shaderId) {
    return IDxShaderGet(context, shaderId)->IsValid() ? DDI_RESULT_OK : DDI_RESULT_UNSUPPORTED;
}

void IDxShaderRelease(DxContext* context, uint32_t shaderId) {
    // An id past the array, or one whose slot is empty, is accepted and does nothing.
    if (shaderId < context->shaderArray.size())
        delete context->shaderArray[shaderId];
    ASSERT_TEXT(shaderId >= context->shaderArray.size() || !context->shaderArray[shaderId],
        "context->shaderArray[shaderId] == NULL");
}

// The shaders go before the array is cleared because each destructor reads and writes its own
// slot. The bound pointers are reset because a new shader could get a freed one's address, and the
// comparison when binding would then skip setting it.
void IDxShaderDestroyAll(DxContext* context) {
    for (DxShader* shader : context->shaderArray)
        delete shader;
    context->shaderArray.clear();
    IDxShaderCacheDestroy(context->shaderCache);
    context->shaderCache = nullptr;
    // The cache's shaders are gone: nothing bound may be compared with a new one.
    context->currentVertexShader = nullptr;
    context->currentPixelShader = nullptr;
}

void IDxShaderBindVertexShader(DxContext* context, uint32_t shaderId, uint32_t drawFlags, uint32_t pass,
    uint32_t vertexFormat, uint32_t dirCount, uint32_t omniCount, const void* constants, uint32_t constantCount,
    uint32_t* constantMap) {
    ASSERT_TEXT(shaderId < context->shaderArray.size(), "shaderId < context->shaderArray.Count()");
    DxShader* shader = context->shaderArray[shaderId];
    ASSERT_TEXT(shader, "shader");
    uint32_t vertexProgram, flags, texcoordCount;
    const uint32_t* texcoordWords;
    shader->GetVertexShaderKey(pass, &vertexProgram, &flags, &texcoordCount, &texcoordWords);
    if (drawFlags & DRAW_VS_FLAG_8)
        flags |= 0x8;
    // A draw that opts out of fog wins over the context's state, and haze matters only while fog
    // is on.
    const uint32_t fog = (!context->fogOn || (drawFlags & DDI_DRAW_NO_FOG)) ? FOG_NONE
                         : context->hazeOn                                  ? FOG_HAZE
                                                                            : FOG_LINEAR;
    // Directional lights fill bits 0 to 2, omni lights 3 to 5, fog 6 and 7, and the flags start at
    // bit 8. Flags 0x8 with no fog, one omni and two directional lights give 0x88A.
    const uint32_t key = flags << 8 | fog << 6 | (omniCount & 7) << 3 | (dirCount & 7);
    DxShaderBindings bindings{};
    D9VertexShader* vertexShader = IDxShaderCacheGetVertexShader(context->shaderCache, &bindings, vertexProgram, key,
        vertexFormat, texcoordCount, texcoordWords, context->paletteSize);
    ASSERT_TEXT(vertexShader, "vertexShader");
    if (vertexShader != context->currentVertexShader) {
        DX_CHECK(context->device->SetVertexShader(vertexShader));
        context->currentVertexShader = vertexShader;
    }
    if (vertexFormat != context->currentVertexFormat) {
        IDxFvfSet(context, vertexFormat);
        context->currentVertexFormat = vertexFormat;
    }

    // Marks a kind as unused by this vertex shader; the loop below overwrites those that have a
    // register.
    for (uint32_t kind = 0; kind < DDI_CONST_KIND_COUNT; ++kind)
        constantMap[kind] = 0xFFFFFFFFu;
    uint32_t deviceCount = 0;
    const float* deviceValues = nullptr;
    bool deviceAsked = false;
    for (uint32_t i = 0; i < bindings.count; ++i) {
        const uint32_t kind = bindings.pairs[2 * i];
        const uint32_t reg = bindings.pairs[2 * i + 1];
        // Kinds below the count are only reported to the caller through constantMap. Higher ones
        // are material constants, numbered from the count up, and are uploaded here.
        if (kind < DDI_CONST_KIND_COUNT) {
            constantMap[kind] = reg;
            continue;
        }
        // The device's constants are fetched at most once a call, and only if a material constant
        // needs them. The separate flag keeps a null result from being asked for again.
        if (!deviceAsked) {
            deviceValues = g_query.DdiDeviceGetShaderConstants(context->deviceIndex, &deviceCount);
            deviceAsked = true;
        }
        float value[4];
        if (!DdiBatchMaterialConstant(constants, constantCount, deviceValues, deviceCount,
                kind - DDI_CONST_KIND_COUNT, value))
            continue;  // neither the draw nor the device has it: the register keeps its value
        const uint32_t r = reg & 0xFFFF;
        // vsConstants mirrors the device's low registers, so code that sets one of them elsewhere
        // must update it too, or a needed upload is skipped here. Registers past the mirror are
        // sent each time.
        if (r < DX_VS_CONST_CACHE) {
            float* cached = context->vsConstants[r];
            // Compared as floats, so a NaN always counts as a change.
            if (cached[0] == value[0] && cached[1] == value[1] && cached[2] == value[2] && cached[3] == value[3])
                continue;
            memcpy(cached, value, sizeof(value));
        }
        DX_CHECK(context->device->SetVertexShaderConstantF(r, value, 1));
    }
}

uint32_t IDxShaderConstKind(const char* name) { return DdiShaderConstKindFromName(name); }

}  // namespace IDx9
