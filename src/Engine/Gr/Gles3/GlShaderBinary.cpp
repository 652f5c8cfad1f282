// The binary shader object of the OpenGL ES 3 back end. The chunk is read and checked by the
// shared chunk steps; here its programs go to the shader cache, whose translation the device
// may still refuse: such a technique is passed over for the next one the quality allows.
#include "Engine/Gr/Gles3/GlShaderBinary.h"

#include <bit>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderBinary.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderState.h"

namespace IGles3 {

namespace {

constexpr uint32_t DDI_TYPE_SHADER = 7;
constexpr uint32_t GR_METRIC_FILTERING = 12;  // 1: force anisotropic filtering

// The cache the passes register their programs with.
DdiBinaryPrograms ProgramsOf(IGlShaderCache* cache) {
    return {cache,
        [](void* c, const DdiShaderProgram& program) {
            return IGlShaderCacheRegister(static_cast<IGlShaderCache*>(c), program);
        },
        [](void* c, uint32_t id) { IGlShaderCacheRelease(static_cast<IGlShaderCache*>(c), id); }};
}

}  // namespace

class CGlShaderBinary {
public:
    GlContext* m_context = nullptr;
    uint32_t m_shaderId = 0;
    const uint8_t* m_data = nullptr;  // the validated chunk, null without one
    uint32_t m_flipMask = 0;          // material layers stored upside down
    DdiShaderMaterial m_material{};
    uint32_t m_technique = DDI_SHADER_NO_TECHNIQUE;
    std::vector<DdiBinaryPass> m_passes;
    std::vector<uint8_t> m_unusable;  // per technique: the device refused one of its programs

    // Builds and registers the passes of technique t. False (nothing kept) when one of its
    // pixel programs is refused or a program has the wrong kind.
    bool BuildTechnique(uint32_t t);
    void ReleasePasses();
};

void CGlShaderBinary::ReleasePasses() {
    if (!m_passes.empty())
        DdiShaderBinaryReleasePasses(ProgramsOf(m_context->shaderCache), &m_passes);
}

bool CGlShaderBinary::BuildTechnique(uint32_t t) {
    uint32_t filtering = 0;
    if (!g_query.DdiDeviceGetMetric(m_context->deviceIndex, GR_METRIC_FILTERING, &filtering))
        filtering = 0;
    const std::vector<DdiShaderPass> passes =
        DdiShaderChunkBuildPasses(m_data, t, m_material, DdiShaderAnisoLevel(filtering, m_context->caps));
    IGlShaderCache* cache = m_context->shaderCache;
    const GLuint refused = IGlShaderCacheGetDefaultFragment(cache);
    for (const DdiShaderPass& pass : passes) {
        if (!DdiShaderBinaryAddPass(ProgramsOf(cache), m_data, pass, m_shaderId, t, &m_passes)) {
            ReleasePasses();
            return false;
        }
        // Translated and compiled now, with the masks the pass draws with: the device's
        // answer decides the technique before anything is drawn with it.
        GlShaderBindings bindings{};
        const GLuint shader = IGlShaderCacheGetPixelShader(cache, &bindings, m_passes.back().pixelId,
            DdiShaderPassFlipMask(pass, m_flipMask), DdiShaderPassProjectiveMask(pass));
        if (shader == refused) {
            LogMsgA(LOG_ERROR, "Shader %u technique %u: the device refused a program; technique not used.",
                m_shaderId, t);
            ReleasePasses();
            return false;
        }
    }
    return true;
}

CGlShaderBinary* IGlShaderBinaryCreate(GlContext* context, uint32_t shaderId) {
    auto* shader = new CGlShaderBinary;
    shader->m_context = context;
    shader->m_shaderId = shaderId;
    const uint8_t* chunk = DdiShaderBinaryFetch(g_query, shaderId, &shader->m_material, &shader->m_flipMask);
    if (!chunk)
        return shader;
    shader->m_data = chunk;
    // No version check: GL has no adapter shader versions to compare with.
    const DdiBinaryChoice choice{context->shaderQuality, 0, 0, 0, shader,
        [](void* user, uint32_t t, bool* hasPasses) {
            auto* binary = static_cast<CGlShaderBinary*>(user);
            const bool built = binary->BuildTechnique(t);
            *hasPasses = !binary->m_passes.empty();
            return built;
        }};
    shader->m_technique = DdiShaderBinaryChoose(chunk, shaderId, choice, &shader->m_unusable);
    if (shader->m_technique == DDI_SHADER_NO_TECHNIQUE) {
        shader->m_data = nullptr;
        return shader;
    }
    g_query.DdiIdSetPending(context->deviceIndex, DDI_TYPE_SHADER, shaderId);
    return shader;
}

void IGlShaderBinaryDestroy(CGlShaderBinary* shader) {
    if (!shader)
        return;
    shader->ReleasePasses();
    delete shader;
}

uint32_t IGlShaderBinaryApplyPass(CGlShaderBinary* shader, uint32_t pass, GlShaderPassInfo* info) {
    if (pass >= shader->m_passes.size())
        return 0;
    ASSERT(shader->m_data);
    ASSERT(shader->m_technique != DDI_SHADER_NO_TECHNIQUE);
    GlContext* context = shader->m_context;
    const DdiBinaryPass& p = shader->m_passes[pass];
    const DdiShaderPass& d = p.pass;

    IGlShaderApplyRenderStates(context, static_cast<uint32_t>(p.renderStates.size()), p.renderStates.data());
    IGlShaderSetRenderState(context, GL_RS_CULLMODE, d.cullMode);
    const uint32_t stages = d.samplers.empty() ? 0 : d.samplers[0];
    for (uint32_t s = 0; s < stages; ++s) {
        const uint32_t* block = d.samplers.data() + d.samplers[1 + s];
        IGlShaderApplySamplerStates(context, s, 1 + static_cast<uint32_t>(std::popcount(block[0])), block);
    }

    GlShaderBindings bindings{};
    context->currentFragmentShader = IGlShaderCacheGetPixelShader(context->shaderCache, &bindings, p.pixelId,
        DdiShaderPassFlipMask(d, shader->m_flipMask), DdiShaderPassProjectiveMask(d));
    if (context->fogOn)
        IGlShaderSetRenderState(context, GL_RS_FOGCOLOR, DdiShaderPassFogColor(d, context->fogArgb));

    info->bindingCount = bindings.count;
    info->bindings = bindings.pairs;
    info->stageCount = static_cast<uint32_t>(d.layers.size());
    info->layers = d.layers.data();
    info->texcoordCount = static_cast<uint32_t>(d.texcoordWords.size());
    info->texcoordWords = d.texcoordWords.data();
    info->transformWords = d.transformWords.data();
    info->passFlags = d.passFlags;
    return 1;
}

uint32_t IGlShaderBinaryGetPassCount(const CGlShaderBinary* shader) {
    return static_cast<uint32_t>(shader->m_passes.size());
}

void IGlShaderBinaryGetProgramInfo(const CGlShaderBinary* shader, uint32_t pass, uint32_t* pixelProgram,
    uint32_t* stageCount) {
    ASSERT(pass < shader->m_passes.size());
    ASSERT(shader->m_technique != DDI_SHADER_NO_TECHNIQUE);
    *pixelProgram = shader->m_passes[pass].pixelId;
    *stageCount = static_cast<uint32_t>(shader->m_passes[pass].pass.layers.size());
}

void IGlShaderBinaryGetVertexShaderKey(const CGlShaderBinary* shader, uint32_t pass, uint32_t* vertexProgram,
    uint32_t* vertexFlags, uint32_t* texcoordCount, const uint32_t** texcoordWords) {
    ASSERT(pass < shader->m_passes.size());
    ASSERT(shader->m_technique != DDI_SHADER_NO_TECHNIQUE);
    const DdiBinaryPass& p = shader->m_passes[pass];
    *vertexProgram = p.vertexId;
    *vertexFlags = p.pass.vertexFlags;
    *texcoordCount = static_cast<uint32_t>(p.pass.texcoordWords.size());
    *texcoordWords = p.pass.texcoordWords.data();
}

uint32_t IGlShaderBinaryIsValid(const CGlShaderBinary* shader) {
    return shader->m_technique != DDI_SHADER_NO_TECHNIQUE;
}

uint32_t IGlShaderBinaryGetTechnique(const CGlShaderBinary* shader) { return shader->m_technique; }

}  // namespace IGles3
