// The binary shader object of the Direct3D 9 back end. The chunk is read and checked by the
// shared chunk steps; here its programs go to the shader cache. A technique whose program
// the device refuses, or whose pass names a program of the wrong kind, is passed over for the
// next one the quality and shader versions allow.
#include "Engine/Gr/Dx9/Dx9ShaderBinary.h"

#include <bit>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderBinary.h"
#include "Engine/Gr/Ddi/DdiShaderChunk.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"
#include "Engine/Gr/Dx9/Dx9ShaderCache.h"

namespace IDx9 {

namespace {

constexpr uint32_t DDI_TYPE_SHADER = 7;
constexpr uint32_t GR_METRIC_FILTERING = 12;  // 1: force anisotropic filtering
constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr uint32_t PROJECTED_BLOCK[] = {0x1000000, 0x100};  // texture transform flags: projected
constexpr uint32_t EMPTY_BLOCK[] = {0};

// The cache the passes register their programs with.
DdiBinaryPrograms ProgramsOf(IDxShaderCache* cache) {
    return {cache,
        [](void* c, const DdiShaderProgram& program) {
            return IDxShaderCacheRegister(static_cast<IDxShaderCache*>(c), program);
        },
        [](void* c, uint32_t id) { IDxShaderCacheRelease(static_cast<IDxShaderCache*>(c), id); }};
}

class CBinary final : public DxShader {
public:
    const uint8_t* m_data = nullptr;  // the validated chunk, null without a technique
    DdiShaderMaterial m_material{};
    uint32_t m_technique = DDI_SHADER_NO_TECHNIQUE;
    std::vector<DdiBinaryPass> m_passes;
    std::vector<uint8_t> m_unusable;  // per technique: the device refused one of its programs

    using DxShader::DxShader;
    ~CBinary() override { ReleasePasses(); }

    uint32_t ApplyPass(uint32_t pass, DxShaderPassInfo* info) override;
    uint32_t GetPassCount() const override { return static_cast<uint32_t>(m_passes.size()); }
    void GetVertexShaderKey(uint32_t pass, uint32_t* vertexProgram, uint32_t* vertexFlags, uint32_t* texcoordCount,
        const uint32_t** texcoordWords) const override;
    uint32_t IsValid() const override { return m_technique != DDI_SHADER_NO_TECHNIQUE; }

    // Builds and registers the passes of technique t. False (nothing kept) when a pass names a
    // program of the wrong kind or the device refuses one of its programs.
    bool BuildTechnique(uint32_t t);
    void ReleasePasses();
};

void CBinary::ReleasePasses() {
    if (!m_passes.empty())
        DdiShaderBinaryReleasePasses(ProgramsOf(m_context->shaderCache), &m_passes);
}

bool CBinary::BuildTechnique(uint32_t t) {
    uint32_t filtering = 0;
    if (!g_query.DdiDeviceGetMetric(m_context->deviceIndex, GR_METRIC_FILTERING, &filtering))
        filtering = 0;
    const std::vector<DdiShaderPass> passes =
        DdiShaderChunkBuildPasses(m_data, t, m_material, DdiShaderAnisoLevel(filtering, m_context->adapter.caps));
    IDxShaderCache* cache = m_context->shaderCache;
    for (const DdiShaderPass& pass : passes) {
        if (!DdiShaderBinaryAddPass(ProgramsOf(cache), m_data, pass, m_shaderId, t, &m_passes)) {
            ReleasePasses();
            return false;
        }
        // A registered vertex program is made now: the key words do not count for it, and a
        // program the device refuses must not reach a draw, where no shader is fatal.
        const DdiBinaryPass& kept = m_passes.back();
        if (kept.vertexId != NONE) {
            DxShaderBindings bindings{};
            if (!IDxShaderCacheGetVertexShader(cache, &bindings, kept.vertexId, 0, 0, 0, nullptr,
                    m_context->paletteSize)) {
                LogMsgA(LOG_ERROR, "Shader %u technique %u: the device refused a vertex program; technique not used.",
                    m_shaderId, t);
                ReleasePasses();
                return false;
            }
        }
    }
    return true;
}

uint32_t CBinary::ApplyPass(uint32_t pass, DxShaderPassInfo* info) {
    if (pass >= m_passes.size())
        return 0;
    ASSERT_TEXT(m_data, "m_data");
    ASSERT_TEXT(m_technique != DDI_SHADER_NO_TECHNIQUE, "m_technique != (unsigned)-1");
    DxContext* context = m_context;
    const DdiBinaryPass& p = m_passes[pass];
    const DdiShaderPass& d = p.pass;
    const uint32_t stages = d.samplers.empty() ? 0 : d.samplers[0];
    const uint32_t coords = static_cast<uint32_t>(d.texcoordWords.size());

    IDxShaderApplyRenderStates(context, static_cast<uint32_t>(p.renderStates.size()), p.renderStates.data());
    IDxShaderSetRenderState(context, DX_RS_CULLMODE, d.cullMode);
    // The state cache covers seven stages; a chunk's pass may name more, and those are left
    // to the device as they are.
    const uint32_t cached = stages < SHADER_MAX_STAGES ? stages : SHADER_MAX_STAGES;
    for (uint32_t s = 0; s < cached; ++s) {
        const bool projected = s < coords && d.texcoordWords[s] != NONE && (d.texcoordWords[s] & DDI_SHADER_PROJECTED);
        if (projected)
            IDxShaderApplyStageStates(context, s, 2, PROJECTED_BLOCK);
        else
            IDxShaderApplyStageStates(context, s, 1, EMPTY_BLOCK);
    }
    for (uint32_t s = 0; s < cached; ++s) {
        const uint32_t* block = d.samplers.data() + d.samplers[1 + s];
        IDxShaderApplySamplerStates(context, s, 1 + static_cast<uint32_t>(std::popcount(block[0])), block);
    }

    DxShaderBindings bindings{};
    D9PixelShader* shader = IDxShaderCacheGetPixelShader(context->shaderCache, p.pixelId, &bindings);
    if (shader != context->currentPixelShader) {
        context->currentPixelShader = shader;
        DX_CHECK(context->device->SetPixelShader(shader));
    }
    if (context->fogOn) {
        const uint32_t fog = DdiShaderPassFogColor(d, context->fogArgb);
        if (context->rsValue[DX_RS_FOGCOLOR] != fog) {
            context->rsValue[DX_RS_FOGCOLOR] = fog;
            DX_CHECK(context->device->SetRenderState(DX_RS_FOGCOLOR, fog));
        }
    }

    info->bindingCount = bindings.count;
    info->bindings = bindings.pairs;
    info->stageCount = static_cast<uint32_t>(d.layers.size());
    info->layers = d.layers.data();
    info->texcoordCount = coords;
    info->texcoordWords = d.texcoordWords.data();
    info->transformWords = d.transformWords.data();
    info->passFlags = d.passFlags;
    return 1;
}

void CBinary::GetVertexShaderKey(uint32_t pass, uint32_t* vertexProgram, uint32_t* vertexFlags,
    uint32_t* texcoordCount, const uint32_t** texcoordWords) const {
    ASSERT_TEXT(pass < m_passes.size(), "passIndex < m_passes.Count()");
    ASSERT_TEXT(m_technique != DDI_SHADER_NO_TECHNIQUE, "m_technique != (unsigned)-1");
    const DdiBinaryPass& p = m_passes[pass];
    *vertexProgram = p.vertexId;
    *vertexFlags = p.pass.vertexFlags;
    *texcoordCount = static_cast<uint32_t>(p.pass.texcoordWords.size());
    *texcoordWords = p.pass.texcoordWords.data();
}

}  // namespace

DxShader* IDxShaderBinaryCreate(DxContext* context, uint32_t shaderId) {
    auto* shader = new CBinary(context, shaderId);
    uint32_t flipMask = 0;
    const uint8_t* chunk = DdiShaderBinaryFetch(g_query, shaderId, &shader->m_material, &flipMask);
    if (!chunk)
        return shader;
    if (!context->shaderCache)
        context->shaderCache = IDxShaderCacheCreate(context->device);
    shader->m_data = chunk;
    const DdiBinaryChoice choice{context->shaderQuality, 1, context->adapter.psVersion, context->adapter.vsVersion,
        shader, [](void* user, uint32_t t, bool* hasPasses) {
            auto* binary = static_cast<CBinary*>(user);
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

uint32_t IDxShaderBinaryGetTechnique(const DxShader* shader) {
    const auto* binary = dynamic_cast<const CBinary*>(shader);
    return binary ? binary->m_technique : DDI_SHADER_NO_TECHNIQUE;
}

}  // namespace IDx9
