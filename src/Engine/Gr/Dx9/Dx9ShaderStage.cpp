// The stage shader of the Direct3D 9 back end, over the pass records both back ends build
// (DdiStagePass.h). The planner is offered as many definitions as the adapter has texture
// stages (plus the closing one); a pass whose stages the device cannot express (an operation
// with no stage form, bump mapping on an adapter that cannot sample it, more stages than it
// has) is planned again with one definition less.
#include "Engine/Gr/Dx9/Dx9ShaderStage.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiStagePass.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

namespace IDx9 {

namespace {

class CStage final : public DxShader {
public:
    DdiStagePasses m_passes;

    CStage(DxContext* context, uint32_t shaderId) : DxShader(context, shaderId) {}

    uint32_t ApplyPass(uint32_t pass, DxShaderPassInfo* info) override;
    uint32_t GetPassCount() const override { return m_passes.passCount; }
    void GetVertexShaderKey(uint32_t pass, uint32_t* vertexProgram, uint32_t* vertexFlags, uint32_t* texcoordCount,
        const uint32_t** texcoordWords) const override;
    uint32_t IsValid() const override { return m_passes.passCount != 0; }
};

uint32_t CStage::ApplyPass(uint32_t pass, DxShaderPassInfo* info) {
    if (pass >= m_passes.passCount)
        return 0;
    DxContext* context = m_context;
    const DdiStagePass p = DdiStagePassesPass(m_passes, pass);
    const uint32_t n = p.n;
    const uint32_t* w = p.w;

    if (context->fogOn) {
        // The fog colour is the blend op's own; the state cache keeps it without a mask bit.
        const uint32_t fog = DdiStageFogColor(w[0], context->fogArgb);
        if (context->rsValue[DX_RS_FOGCOLOR] != fog) {
            context->rsValue[DX_RS_FOGCOLOR] = fog;
            DX_CHECK(context->device->SetRenderState(DX_RS_FOGCOLOR, fog));
        }
    }
    const uint32_t* at = p.Blocks();
    for (uint32_t s = 0; s < n; ++s) {
        const uint32_t stageWords = DdiStageBlockWords(at, 1);
        IDxShaderApplyStageStates(context, s, stageWords, at);
        at += stageWords;
        const uint32_t samplerWords = DdiStageBlockWords(at, 1);
        IDxShaderApplySamplerStates(context, s, samplerWords, at);
        at += samplerWords;
    }
    IDxShaderApplyRenderStates(context, DdiStageBlockWords(at, 2), at);
    IDxShaderUnbindPixelShader(context);

    info->bindingCount = 0;
    info->bindings = nullptr;
    info->stageCount = n - 1;
    info->layers = p.Layers();
    info->texcoordCount = n - 1;
    info->texcoordWords = p.Texcoords();
    info->transformWords = p.Transforms();
    info->passFlags = w[1];
    return 1;
}

void CStage::GetVertexShaderKey(uint32_t pass, uint32_t* vertexProgram, uint32_t* vertexFlags,
    uint32_t* texcoordCount, const uint32_t** texcoordWords) const {
    ASSERT(pass < m_passes.passCount);
    const DdiStagePass p = DdiStagePassesPass(m_passes, pass);
    *vertexProgram = DDI_STAGE_NONE;
    *vertexFlags = p.w[2];
    *texcoordCount = p.n - 1;
    *texcoordWords = p.Texcoords();
}

}  // namespace

DxShader* IDxShaderStageCreate(DxContext* context, uint32_t shaderId) {
    auto* shader = new CStage(context, shaderId);
    const DxAdapter& adapter = context->adapter;
    const uint32_t caps = adapter.caps;
    DdiStageRules rules{};
    rules.query = &g_query;
    rules.deviceIndex = context->deviceIndex;
    rules.stages = adapter.textureStages;
    rules.maxAnisotropy =
        !(caps & DX_CAP_ANISO_4) ? 0 : (caps & DX_CAP_ANISO_16) ? 16 : (caps & DX_CAP_ANISO_8) ? 8 : 4;
    rules.trilinear = context->trilinear;
    rules.bumpSampling = !(adapter.compatFlags & COMPAT_NO_INTZ_READ);
    rules.refuseStrayProjection = false;
    rules.halfTexelFlag = 0;
    DdiStagePassesBuild(&shader->m_passes, shaderId, rules);
    return shader;
}

const uint32_t* IDxShaderStagePassWords(const DxShader* shader, uint32_t pass, uint32_t* count) {
    const auto* s = dynamic_cast<const CStage*>(shader);
    if (!s || pass >= s->m_passes.passCount) {
        *count = 0;
        return nullptr;
    }
    return DdiStagePassesWords(s->m_passes, pass, count);
}

}  // namespace IDx9
