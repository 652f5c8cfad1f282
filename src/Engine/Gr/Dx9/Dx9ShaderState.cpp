// The device-state cache: state blocks applied with redundant-state filtering, defaults put
// back for the states a block drops, the reset of every state and the fixed overlay states.
#include <bit>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiStateDefaults.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9Shader.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

namespace IDx9 {

namespace {

constexpr uint32_t NODEF = SHADER_NODEF;
static_assert(NODEF == DDI_STATE_NODEF);

uint32_t RenderDefault(uint32_t state) { return DdiRenderStateDefault(state); }
uint32_t SamplerDefault(uint32_t state) { return DdiSamplerStateDefault(state); }
// The reset leaves the texture-coordinate index of stages 1 and up alone.
uint32_t StageTable(uint32_t stage, uint32_t state) {
    return state == DX_TSS_TEXCOORDINDEX && stage ? NODEF : DdiStageStateDefault(stage, state);
}

uint32_t CheckedDefault(uint32_t value, uint32_t state) {
    if (value == NODEF) {
        LogMsgA(LOG_ERROR, "index %u", state);
        ASSERT_TEXT(value != NODEF, "result != NODEF");
    }
    return value;
}

void SetRender(DxContext* context, uint32_t state, uint32_t value) {
    DX_CHECK(context->device->SetRenderState(state, value));
}
void SetSampler(DxContext* context, uint32_t sampler, uint32_t state, uint32_t value) {
    // Sampler blocks come from material files too, and the device knows no state past its
    // last one: such a state is cached like any other but never sent, rather than failing.
    if (state >= D9_SAMPLER_STATE_COUNT)
        return;
    DX_CHECK(context->device->SetSamplerState(sampler, state, value));
}
void SetStage(DxContext* context, uint32_t stage, uint32_t state, uint32_t value) {
    DX_CHECK(context->device->SetTextureStageState(stage, state, value));
}

// One mask of a block: states dropped go back to their defaults (through `reset`), states set
// are sent when they are new or changed. `values` walks the block's values.
template <typename Reset, typename Send>
void ApplyMask(uint32_t oldMask, uint32_t newMask, uint32_t base, uint32_t* cache, const uint32_t*& values,
    Reset reset, Send send) {
    for (uint32_t dropped = oldMask & ~newMask; dropped; dropped &= dropped - 1)
        reset(base + static_cast<uint32_t>(std::countr_zero(dropped)));
    for (uint32_t set = newMask; set; set &= set - 1) {
        const uint32_t bit = static_cast<uint32_t>(std::countr_zero(set));
        const uint32_t value = *values++;
        if (!(oldMask & (1u << bit)) || cache[bit] != value) {
            send(base + bit, value);
            cache[bit] = value;
        }
    }
}

// One mask of states and its values: the sampler and texture-stage blocks.
template <typename Default, typename Send>
void ApplySingle(uint32_t count, const uint32_t* block, uint32_t* mask, uint32_t* cache, Default defaultOf,
    Send send) {
    ASSERT_TEXT(count >= 1, "count >= 1");
    const uint32_t newMask = block[0];
    ASSERT_TEXT(count == 1 + static_cast<uint32_t>(std::popcount(newMask)), "count == 1 + bits");
    const uint32_t* values = block + 1;
    ApplyMask(*mask, newMask, 0, cache, values, [&](uint32_t state) { send(state, defaultOf(state)); }, send);
    ASSERT_TEXT(values == block + count, "state == term");
    *mask = newMask;
}

}  // namespace

uint32_t IDxShaderRenderStateDefault(uint32_t state) {
    ASSERT_TEXT(state < SHADER_RS_COUNT, "index < SHADER_RS_COUNT");
    return RenderDefault(state);
}

uint32_t IDxShaderSamplerStateDefault(uint32_t state) {
    ASSERT_TEXT(state < SHADER_SAMPLER_STATE_COUNT, "index < SHADER_SAMPLER_STATE_COUNT");
    return SamplerDefault(state);
}

uint32_t IDxShaderStageStateDefault(uint32_t stage, uint32_t state) {
    ASSERT_TEXT(state < SHADER_TSS_COUNT, "index < SHADER_TSS_COUNT");
    return DdiStageStateDefault(stage, state);
}

void IDxShaderApplyRenderStates(DxContext* context, uint32_t count, const uint32_t* block) {
    ASSERT_TEXT(count >= 2, "count >= 2");
    const uint32_t low = block[0], high = block[1];
    ASSERT_TEXT(count == 2 + static_cast<uint32_t>(std::popcount(low) + std::popcount(high)), "count == 2 + bits");
    const uint32_t* values = block + 2;
    auto reset = [&](uint32_t state) {
        SetRender(context, state, CheckedDefault(IDxShaderRenderStateDefault(state), state));
    };
    auto send = [&](uint32_t state, uint32_t value) { SetRender(context, state, value); };
    // Dropped states of both masks go first, low mask before high, as the device saw them set.
    const uint32_t* none = nullptr;
    ApplyMask(context->rsMask[0] & ~low, 0, 0, context->rsValue, none, reset, send);
    ApplyMask(context->rsMask[1] & ~high, 0, 32, context->rsValue + 32, none, reset, send);
    ApplyMask(context->rsMask[0] & low, low, 0, context->rsValue, values, reset, send);
    ApplyMask(context->rsMask[1] & high, high, 32, context->rsValue + 32, values, reset, send);
    ASSERT_TEXT(values == block + count, "state == term");
    context->rsMask[0] = low;
    context->rsMask[1] = high;
}

void IDxShaderApplySamplerStates(DxContext* context, uint32_t sampler, uint32_t count, const uint32_t* block) {
    ASSERT_TEXT(sampler < SHADER_MAX_STAGES, "sampler < SHADER_MAX_STAGES");
    ApplySingle(count, block, &context->samplerMask[sampler], context->samplerValue[sampler],
        [](uint32_t state) { return CheckedDefault(IDxShaderSamplerStateDefault(state), state); },
        [&](uint32_t state, uint32_t value) { SetSampler(context, sampler, state, value); });
}

void IDxShaderApplyStageStates(DxContext* context, uint32_t stage, uint32_t count, const uint32_t* block) {
    ASSERT_TEXT(stage < SHADER_MAX_STAGES, "stage < SHADER_MAX_STAGES");
    ApplySingle(count, block, &context->stageMask[stage], context->stageValue[stage],
        [&](uint32_t state) { return CheckedDefault(IDxShaderStageStateDefault(stage, state), state); },
        [&](uint32_t state, uint32_t value) { SetStage(context, stage, state, value); });
}

uint32_t IDxShaderGetRenderState(const DxContext* context, uint32_t state) {
    ASSERT_TEXT(state < SHADER_RS_COUNT, "renderState < SHADER_RS_COUNT");
    if (context->rsMask[state >> 5] & (1u << (state & 31)))
        return context->rsValue[state];
    return RenderDefault(state);
}

void IDxShaderSetRenderState(DxContext* context, uint32_t state, uint32_t value) {
    ASSERT_TEXT(state < SHADER_RS_COUNT, "renderState < SHADER_RS_COUNT");
    if (IDxShaderGetRenderState(context, state) == value)
        return;
    context->device->SetRenderState(state, value);
    const uint32_t bit = 1u << (state & 31);
    if (value == RenderDefault(state)) {
        context->rsMask[state >> 5] &= ~bit;
    } else {
        context->rsMask[state >> 5] |= bit;
        context->rsValue[state] = value;
    }
}

void IDxShaderResetStates(DxContext* context) {
    context->rsMask[0] = context->rsMask[1] = 0;
    for (uint32_t i = 0; i < SHADER_MAX_STAGES; ++i)
        context->samplerMask[i] = context->stageMask[i] = 0;
    if (!context->shaderCache)
        context->shaderCache = IDxShaderCacheCreate(context->device);
    for (uint32_t& value : context->rsValue)
        value = 0;
    D9Device* device = context->device;
    for (uint32_t state = 0; state < SHADER_RS_COUNT; ++state)
        if (RenderDefault(state) != NODEF)
            device->SetRenderState(state, RenderDefault(state));
    // Eight samplers and stages, one more than the cache covers, so a stage the cache never
    // reaches still ends a cascade.
    for (uint32_t stage = 0; stage < SHADER_MAX_STAGES + 1; ++stage) {
        for (uint32_t state = 0; state < SHADER_SAMPLER_STATE_COUNT; ++state)
            if (SamplerDefault(state) != NODEF)
                device->SetSamplerState(stage, state, SamplerDefault(state));
        for (uint32_t state = 0; state < SHADER_TSS_COUNT; ++state)
            if (StageTable(stage, state) != NODEF)
                device->SetTextureStageState(stage, state, StageTable(stage, state));
    }
    // A reset unbinds the device's shaders; what the context thinks is bound must not keep a
    // draw from binding them again.
    context->currentVertexShader = nullptr;
    context->currentPixelShader = nullptr;
    context->currentVertexFormat = 0;
    device->SetPixelShaderConstantF(0, &context->psConstants[0][0], DX_PS_CONST_CACHE);
    device->SetVertexShaderConstantF(0, &context->vsConstants[0][0], DX_VS_CONST_CACHE);
}

void IDxShaderUnbindPixelShader(DxContext* context) {
    if (!context->currentPixelShader)
        return;
    DX_CHECK(context->device->SetPixelShader(nullptr));
    context->currentPixelShader = nullptr;
}

void IDxShaderSetOverlayStates(DxContext* context) {
    // Alpha blending; point filtering on sampler 0; texture times vertex colour on stage 0.
    static const uint32_t RENDER[] = {0x08180000, 0, 5, 6, 1};
    static const uint32_t SAMPLER[] = {0x60, 1, 1};
    static const uint32_t STAGE[] = {0x3E, 4, 2, 0, 4, 2};
    IDxShaderUnbindPixelShader(context);
    IDxShaderApplyRenderStates(context, 5, RENDER);
    IDxShaderApplySamplerStates(context, 0, 3, SAMPLER);
    IDxShaderApplyStageStates(context, 0, 6, STAGE);
}

}  // namespace IDx9
