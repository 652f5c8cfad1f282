// The stage shader of the OpenGL ES 3 back end, over the pass records both back ends build
// (DdiStagePass.h). GL offers the planner 7 definitions whatever the device, accepts every
// pass it can build (bump mapping too), caps anisotropy at 4, refuses projected coordinates
// from anything but a generated 3-D source, and marks passes the planner wants sampled half
// a texel off.
#include "Engine/Gr/Gles3/GlStageShader.h"

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiStagePass.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderBinary.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Engine/Gr/Gles3/GlStage.h"

namespace IGles3 {

namespace {

constexpr uint32_t NONE = DDI_STAGE_NONE;
constexpr uint32_t GL_STAGE_ANISOTROPY = 4;

}  // namespace

class CGlShaderStage {
public:
    GlContext* m_context = nullptr;
    DdiStagePasses m_passes;
};

CGlShaderStage* IGlShaderStageCreate(GlContext* context, uint32_t shaderId) {
    auto* shader = new CGlShaderStage;
    shader->m_context = context;
    DdiStageRules rules{};
    rules.query = &g_query;
    rules.deviceIndex = context->deviceIndex;
    rules.stages = GL_STAGE_MAX_STAGES - 1;
    rules.maxAnisotropy = GL_STAGE_ANISOTROPY;
    rules.trilinear = context->trilinear;
    rules.bumpSampling = true;
    // Layer flags from a material file that claim projection without a generated 3-D source
    // make a stage GL cannot express.
    rules.refuseStrayProjection = true;
    rules.halfTexelFlag = GL_STAGE_PASS_HALF_TEXEL;
    DdiStagePassesBuild(&shader->m_passes, shaderId, rules);
    return shader;
}

void IGlShaderStageDestroy(CGlShaderStage* shader) { delete shader; }

uint32_t IGlShaderStageApplyPass(CGlShaderStage* shader, uint32_t pass, GlShaderPassInfo* info) {
    if (pass >= shader->m_passes.passCount)
        return 0;
    GlContext* context = shader->m_context;
    const DdiStagePass p = DdiStagePassesPass(shader->m_passes, pass);
    const uint32_t n = p.n;
    const uint32_t* w = p.w;

    if (context->fogOn) IGlShaderSetRenderState(context, GL_RS_FOGCOLOR, DdiStageFogColor(w[0], context->fogArgb));
    // The sampler blocks go to GL; the texture-stage blocks, from the first stage's to the
    // render-state block, are the fragment shader's key.
    const uint32_t* blocks = p.Blocks();
    const uint32_t* at = blocks;
    for (uint32_t s = 0; s < n; ++s) {
        at += DdiStageBlockWords(at, 1);
        const uint32_t samplerWords = DdiStageBlockWords(at, 1);
        IGlShaderApplySamplerStates(context, s, samplerWords, at);
        at += samplerWords;
    }
    const uint32_t stateWords = static_cast<uint32_t>(at - blocks);
    IGlShaderApplyRenderStates(context, DdiStageBlockWords(at, 2), at);

    uint32_t flipMask = 0, projectionMask = 0;
    for (uint32_t s = 0; s < n; ++s) {
        const uint32_t layer = p.Layers()[s];
        if (layer < 32 && (shader->m_passes.layerMask & (1u << layer)))
            flipMask |= 1u << s;
        const uint32_t texcoord = p.Texcoords()[s];
        if (texcoord != NONE && (texcoord & 0x100))
            projectionMask |= 1u << s;
    }
    context->currentFragmentShader = IGlShaderCacheGetStageShader(context->shaderCache, flipMask, projectionMask,
        w[2], w[1], stateWords, blocks);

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

uint32_t IGlShaderStageGetPassCount(const CGlShaderStage* shader) { return shader->m_passes.passCount; }

void IGlShaderStageGetProgramInfo(const CGlShaderStage* shader, uint32_t pass, uint32_t* pixelProgram,
    uint32_t* samplerCount) {
    ASSERT(pass < shader->m_passes.passCount);
    *pixelProgram = NONE;
    *samplerCount = shader->m_passes.stageCount[pass];
}

void IGlShaderStageGetVertexShaderKey(const CGlShaderStage* shader, uint32_t pass, uint32_t* vertexProgram,
    uint32_t* vertexFlags, uint32_t* texcoordCount, const uint32_t** texcoordWords) {
    ASSERT(pass < shader->m_passes.passCount);
    const DdiStagePass p = DdiStagePassesPass(shader->m_passes, pass);
    *vertexProgram = NONE;
    *vertexFlags = p.w[2];
    *texcoordCount = p.n - 1;
    *texcoordWords = p.Texcoords();
}

uint32_t IGlShaderStageIsValid(const CGlShaderStage* shader) { return shader->m_passes.passCount != 0; }

const uint32_t* IGlShaderStagePassWords(const CGlShaderStage* shader, uint32_t pass, uint32_t* count) {
    ASSERT(pass < shader->m_passes.passCount);
    return DdiStagePassesWords(shader->m_passes, pass, count);
}

}  // namespace IGles3
