// The device-state cache: blocks send only what changes, dropped states return to their
// defaults, the reset and the overlay states.
#include "Engine/Gr/Dx9/Dx9Shader.h"

#include <gtest/gtest.h>

#include "Dx9/Dx9ShaderTestRig.h"

using namespace IDx9;
using Dx9ResourceTestRig::TakeCalls;
using Dx9ShaderTestRig::ShaderTest;

namespace {

using StateTest = ShaderTest;
using Lines = std::vector<std::string>;

// A render-state block is two mask words, for states 0 to 31 and 32 to 63, then one value for each
// set bit, lowest bit first. Here bits 19 and 27 take 5 and 1.
TEST_F(StateTest, DroppedRenderStatesReturnToTheirDefaultsLowestFirst) {
    // Alpha blending on with source alpha, then a block without either.
    const uint32_t blend[] = {1u << 19 | 1u << 27, 0, 5, 1};
    IDxShaderApplyRenderStates(m_context, 4, blend);
    EXPECT_EQ(TakeCalls("Device.SetRenderState"),
              (Lines{"Device.SetRenderState(19, 0x5)", "Device.SetRenderState(27, 0x1)"}));
    // With both masks empty, the states the previous block set are the dropped ones, so each is
    // sent its default: 2 for state 19 and 0 for state 27.
    const uint32_t none[] = {0, 0};
    IDxShaderApplyRenderStates(m_context, 2, none);
    EXPECT_EQ(TakeCalls("Device.SetRenderState"),
              (Lines{"Device.SetRenderState(19, 0x2)", "Device.SetRenderState(27, 0x0)"}));
    EXPECT_EQ(m_context->rsMask[0], 0u);
}

TEST_F(StateTest, RedundantStatesAreNotSentAgain) {
    // Culling clockwise and stencil pass replace (a high-mask state).
    const uint32_t first[] = {1u << 22, 1u << (55 - 32), 2, 3};
    IDxShaderApplyRenderStates(m_context, 4, first);
    // Taking the calls also empties the record, so the next check sees only what the repeated
    // block sends.
    TakeCalls("");
    IDxShaderApplyRenderStates(m_context, 4, first);
    EXPECT_TRUE(TakeCalls("Device.").empty());
    // Only the stencil pass changes.
    const uint32_t second[] = {1u << 22, 1u << (55 - 32), 2, 4};
    // State 55 is bit 23 of the second mask word, so its value follows that of state 22. State 22
    // is still 2; only the step from 3 to 4 goes out.
    IDxShaderApplyRenderStates(m_context, 4, second);
    EXPECT_EQ(TakeCalls("Device."), (Lines{"Device.SetRenderState(55, 0x4)"}));

    // A sampler block has a single mask word before its values. The second apply must add no calls
    // to the two of the first.
    const uint32_t sampler[] = {1u << 5 | 1u << 6, 2, 2};
    IDxShaderApplySamplerStates(m_context, 2, 3, sampler);
    IDxShaderApplySamplerStates(m_context, 2, 3, sampler);
    EXPECT_EQ(TakeCalls("Device."), (Lines{"Device.SetSamplerState(2, 5, 0x2)", "Device.SetSamplerState(2, 6, 0x2)"}));
}

TEST_F(StateTest, ADroppedTextureCoordinateIndexReturnsToTheStageNumber) {
    const uint32_t set[] = {1u << 11, 0};
    const uint32_t empty[] = {0};
    // Stage 0 alone could not tell the stage number from a fixed default of 0; stages 3 and 6 can.
    for (uint32_t stage : {0u, 3u, 6u}) {
        SCOPED_TRACE(stage);
        IDxShaderApplyStageStates(m_context, stage, 2, set);
        IDxShaderApplyStageStates(m_context, stage, 1, empty);
        EXPECT_EQ(Device().stageStates[stage][DX_TSS_TEXCOORDINDEX], stage);
    }
    EXPECT_EQ(IDxShaderStageStateDefault(0, DX_TSS_COLOROP), 4u);
    EXPECT_EQ(IDxShaderStageStateDefault(1, DX_TSS_COLOROP), 1u);
}

TEST_F(StateTest, ASingleRenderStateIsSentOnlyWhenItChangesAndClearsItsBitAtTheDefault) {
    IDxShaderSetRenderState(m_context, DX_RS_CULLMODE, 3);  // already the default
    EXPECT_TRUE(TakeCalls("Device.").empty());
    IDxShaderSetRenderState(m_context, DX_RS_CULLMODE, 1);
    // A mask bit stands for a state away from its default, so going back to 3 clears it although
    // the value was sent explicitly.
    EXPECT_EQ(m_context->rsMask[0], 1u << DX_RS_CULLMODE);
    IDxShaderSetRenderState(m_context, DX_RS_CULLMODE, 3);
    EXPECT_EQ(m_context->rsMask[0], 0u);
    EXPECT_EQ(TakeCalls("Device."), (Lines{"Device.SetRenderState(22, 0x1)", "Device.SetRenderState(22, 0x3)"}));
}

TEST_F(StateTest, TheResetWritesDefaultsToEightSamplersAndStagesButNoLaterCoordinateIndex) {
    IDxShaderResetStates(m_context);
    // SetUp has already reset this device once and dropped the calls, so the snapshot reflects
    // both resets, while the call list below belongs to this one.
    const D9TestDeviceState s = Device();
    for (uint32_t stage = 0; stage < 8; ++stage) {
        SCOPED_TRACE(stage);
        EXPECT_TRUE(s.samplerStateSet[stage][DX_SAMP_MINFILTER]);
        EXPECT_EQ(s.stageStates[stage][DX_TSS_COLOROP], stage ? 1u : 4u);
        EXPECT_EQ(s.stageStateSet[stage][DX_TSS_TEXCOORDINDEX], stage == 0);
    }
    EXPECT_EQ(s.renderStates[DX_RS_ALPHAFUNC], 8u);
    EXPECT_EQ(TakeCalls("Device.SetVertexShaderConstantF"), (Lines{"Device.SetVertexShaderConstantF(0, 53)"}));
}

TEST_F(StateTest, OverlayStatesUnbindThePixelShaderAndKeepOtherStages) {
    const uint32_t stage1[] = {1u << DX_TSS_COLOROP, 7};
    IDxShaderApplyStageStates(m_context, 1, 2, stage1);
    D9PixelShader* shader = nullptr;
    const uint32_t tokens[] = {0xFFFF0200, D9_SHADER_END};
    ASSERT_EQ(m_context->device->CreatePixelShader(tokens, &shader), D9_OK);
    m_context->device->SetPixelShader(shader);
    // The shader was bound on the device directly, so the context's record of it has to be set by
    // hand to agree.
    m_context->currentPixelShader = shader;
    IDxShaderSetOverlayStates(m_context);
    const D9TestDeviceState s = Device();
    EXPECT_EQ(s.pixelShader, 0);
    EXPECT_EQ(s.renderStates[DX_RS_SRCBLEND], 5u);
    EXPECT_EQ(s.renderStates[DX_RS_DESTBLEND], 6u);
    EXPECT_EQ(s.renderStates[DX_RS_ALPHABLENDENABLE], 1u);
    EXPECT_EQ(s.samplerStates[0][DX_SAMP_MAGFILTER], 1u);
    EXPECT_EQ(s.stageStates[0][DX_TSS_COLORARG2], 0u);  // diffuse
    EXPECT_EQ(s.stageStates[1][DX_TSS_COLOROP], 7u);
    shader->Release();
}

TEST_F(StateTest, SamplerStatesTheDeviceDoesNotKnowAreCachedButNotSent) {
    // A material file's block naming sampler state 20.
    const uint32_t block[] = {1u << 20 | 1u << 5, 2, 9};
    // Values follow bit order: state 5 gets 2 and state 20 gets 9.
    IDxShaderApplySamplerStates(m_context, 0, 3, block);
    EXPECT_EQ(TakeCalls("Device."), (Lines{"Device.SetSamplerState(0, 5, 0x2)"}));
}

using StateDeathTest = ShaderTest;

// Two masks and two set bits need four words, but three are given; 0x60 has two bits and needs
// three words, but two are given.
TEST_F(StateDeathTest, ABlockWhoseLengthDoesNotMatchItsMasksIsFatal) {
    const uint32_t shortBlock[] = {1u << 19 | 1u << 27, 0, 5};
    EXPECT_DEATH(IDxShaderApplyRenderStates(m_context, 3, shortBlock), "count == 2 \\+ bits");
    const uint32_t sampler[] = {0x60, 1};
    EXPECT_DEATH(IDxShaderApplySamplerStates(m_context, 0, 2, sampler), "count == 1 \\+ bits");
}

TEST_F(StateDeathTest, DroppingAStateWithoutADefaultIsFatal) {
    const uint32_t zenable[] = {1u << 7, 0, 1};  // render state 7 has no default
    // Setting the state is legal and must survive here, outside the death check; only the empty
    // block that drops it dies.
    IDxShaderApplyRenderStates(m_context, 3, zenable);
    const uint32_t none[] = {0, 0};
    EXPECT_DEATH(IDxShaderApplyRenderStates(m_context, 2, none), "result != NODEF");
}

}  // namespace
