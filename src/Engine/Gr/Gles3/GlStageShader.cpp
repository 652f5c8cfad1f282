// The stage shader of the OpenGL ES 3 back end. Its pass records are those of the Direct3D 9
// stage shader, except that GL offers the planner 7 definitions whatever the device, accepts
// every pass it can build (bump mapping too), caps anisotropy at 4, and marks passes the
// planner wants sampled half a texel off.
#include "Engine/Gr/Gles3/GlStageShader.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/GrStageDef.h"
#include "Engine/Gr/Gles3/GlInternal.h"
#include "Engine/Gr/Gles3/GlShaderBinary.h"
#include "Engine/Gr/Gles3/GlShaderCache.h"
#include "Engine/Gr/Gles3/GlShaderState.h"
#include "Engine/Gr/Gles3/GlStage.h"

namespace IGles3 {

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr uint32_t TEXOP_COUNT = 24;
constexpr uint32_t TEXOP_BUMP = 23;
constexpr uint32_t GR_METRIC_FILTERING = 12;
constexpr uint32_t GL_STAGE_ANISOTROPY = 4;

// Texture-stage states.
constexpr uint32_t TSS_COLOROP = 1, TSS_COLORARG1 = 2, TSS_COLORARG2 = 3, TSS_ALPHAOP = 4, TSS_ALPHAARG1 = 5;
constexpr uint32_t TSS_ALPHAARG2 = 6, TSS_TEXCOORDINDEX = 11, TSS_TEXTURETRANSFORMFLAGS = 24;
constexpr uint32_t TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_COMPLEMENT = 0x10;
constexpr uint32_t TOP_SELECTARG2 = 3;

// Definition flags (texFlags) read here.
constexpr uint32_t TF_DIFFUSE = 0x60, TF_CLAMP_U = 0x80, TF_CLAMP_V = 0x100, TF_PROJECTED = 0x1000;
constexpr uint32_t TF_ANISOTROPIC = 0x2000, TF_BIAS_UP = 0x4000, TF_BIAS_DOWN = 0x8000, TF_MIP_NONE = 0x10000;
constexpr uint32_t TF_MIP_LINEAR = 0x20000, TF_ALPHA_REF_HIGH = 0x40000, TF_KEEP_DEPTH_RULE = 0x80000;
constexpr uint32_t TF_WIREFRAME = 0x400000, TF_BUMP_MATRIX = 0x800000, TF_PROCEDURAL_3D = 0x1000000;

// One texture op: the stage operation (0: none, cannot be a stage), whether its arguments
// swap, whether argument A is inverted unless the flag says so, the blend factors as a pass's
// blend op (0: no blending), the alpha test, and the fog colour (NONE: the device's).
struct TexOp {
    uint8_t stageOp;
    bool swap, invert;
    uint8_t srcBlend, destBlend;
    bool alphaTest;
    uint32_t fogColor;
};
constexpr TexOp TEX_OPS[TEXOP_COUNT] = {
    {2, false, false, 0, 0, false, NONE},          {0, false, false, 2, 1, true, NONE},
    {0, false, false, 2, 1, true, NONE},           {7, false, false, 2, 2, false, 0},
    {0, false, false, 5, 2, true, 0},              {18, false, false, 2, 5, true, 0},
    {11, false, false, 2, 4, false, 0},            {13, false, false, 5, 6, true, NONE},
    {0, false, false, 6, 5, true, NONE},           {0, false, false, 3, 4, false, 0},
    {0, false, false, 4, 3, false, 0xFFFFFFFF},    {15, false, false, 2, 6, false, 0},
    {0, false, false, 6, 2, true, 0},              {4, false, false, 9, 1, false, 0xFFFFFFFF},
    {5, false, false, 9, 3, false, 0xFF7F7F7F},    {4, false, true, 1, 4, false, 0},
    {3, false, false, 1, 2, false, NONE},          {0, false, false, 2, 1, true, NONE},
    {0, false, false, 2, 1, true, NONE},           {18, true, false, 5, 2, true, 0},
    {0, false, false, 2, 5, true, 0},              {16, false, false, 5, 6, true, NONE},
    {16, true, false, 6, 5, true, NONE},           {22, false, false, 1, 1, false, NONE},
};

uint32_t StageDefault(uint32_t stage, uint32_t state) {
    switch (state) {
    case TSS_COLOROP: return stage ? 1 : 4;
    case TSS_ALPHAOP: return stage ? 1 : 2;
    case TSS_COLORARG1:
    case TSS_ALPHAARG1: return TA_TEXTURE;
    case TSS_COLORARG2:
    case TSS_ALPHAARG2: return TA_CURRENT;
    case TSS_TEXCOORDINDEX: return stage;
    case 7: case 8: case 9: case 10: case TSS_TEXTURETRANSFORMFLAGS: return 0;
    default: return NONE;
    }
}

uint32_t SamplerDefault(uint32_t state) {
    switch (state) {
    case GL_SAMP_ADDRESSU: case GL_SAMP_ADDRESSV: case GL_SAMP_MAGFILTER: case GL_SAMP_MINFILTER:
    case GL_SAMP_MAXANISOTROPY: return 1;
    case GL_SAMP_MIPFILTER: case GL_SAMP_MIPMAPLODBIAS: return 0;
    default: return NONE;
    }
}

uint32_t RenderDefault(uint32_t state) {
    switch (state) {
    case GL_RS_FILLMODE: return 3;
    case GL_RS_SRCBLEND: return 2;
    case GL_RS_DESTBLEND: return 1;
    case GL_RS_CULLMODE: return 3;
    case GL_RS_ALPHAFUNC: case GL_RS_STENCILFUNC: return 8;
    case GL_RS_STENCILPASS: return 1;
    case GL_RS_ALPHATESTENABLE: case GL_RS_ALPHAREF: case GL_RS_ALPHABLENDENABLE: case GL_RS_FOGCOLOR: return 0;
    default: return NONE;
    }
}

// States being gathered for one block: set in any order, written lowest first without the
// states equal to their defaults.
struct BlockBuilder {
    uint32_t value[64];
    uint64_t mask = 0;
    void Set(uint32_t state, uint32_t v) {
        value[state] = v;
        mask |= uint64_t{1} << state;
    }
    template <typename Default>
    void Append(std::vector<uint32_t>* words, uint32_t maskWords, Default defaultOf) {
        uint64_t kept = 0;
        for (uint64_t m = mask; m; m &= m - 1) {
            const uint32_t state = static_cast<uint32_t>(std::countr_zero(m));
            if (value[state] != defaultOf(state))
                kept |= uint64_t{1} << state;
        }
        words->push_back(static_cast<uint32_t>(kept));
        if (maskWords == 2)
            words->push_back(static_cast<uint32_t>(kept >> 32));
        for (uint64_t m = kept; m; m &= m - 1) words->push_back(value[std::countr_zero(m)]);
    }
};

uint32_t FloatBits(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Blocks are walked word by word: a mask (or two) and one value per set bit.
uint32_t BlockWords(const uint32_t* block, uint32_t maskWords) {
    uint32_t n = maskWords;
    for (uint32_t i = 0; i < maskWords; ++i) n += static_cast<uint32_t>(std::popcount(block[i]));
    return n;
}

}  // namespace

class CGlShaderStage {
public:
    GlContext* m_context = nullptr;
    uint32_t m_shaderId = 0;
    uint32_t m_passCount = 0;
    uint32_t m_stageCount[GL_SHADER_MAX_PASSES] = {};
    uint32_t m_stateOffset[GL_SHADER_MAX_PASSES] = {};
    uint32_t m_layerMask = 0;
    std::vector<uint32_t> m_words;

    bool PlanPass(uint32_t pass);
    bool BuildPass(uint32_t pass, uint32_t n, const GrStageDef* defs, uint32_t plannerFlags);
    bool BuildStage(uint32_t stage, const GrStageDef& d, uint32_t* alphaRefFlag);
    void BuildRenderStates(const GrStageDef& last, uint32_t plannerFlags, uint32_t alphaRefFlag);

    // Offsets inside a pass record.
    struct Layout {
        const uint32_t* w;
        uint32_t n;
        const uint32_t* Texcoords() const { return w + 3; }
        const uint32_t* Layers() const { return w + 3 + n; }
        const uint32_t* Transforms() const { return w + 3 + 2 * n; }
        const uint32_t* Blocks() const { return w + 3 + 3 * n; }
    };
    Layout Pass(uint32_t pass) const { return {m_words.data() + m_stateOffset[pass], m_stageCount[pass]}; }
};

bool CGlShaderStage::BuildStage(uint32_t stage, const GrStageDef& d, uint32_t* alphaRefFlag) {
    ASSERT(d.colorOp < TEXOP_COUNT && d.alphaOp < TEXOP_COUNT);
    const TexOp& color = TEX_OPS[d.colorOp];
    if (!color.stageOp)
        return false;
    BlockBuilder tss;
    const uint32_t a = d.argBits;
    ASSERT(stage > 0 || (a & 0x15));
    uint32_t argA = (a & 0x1) ? TA_TEXTURE : (a & 0x10) ? TA_DIFFUSE : (a & 0x4) ? TA_TFACTOR : TA_CURRENT;
    if (((a & 0x40) != 0) != color.invert)
        argA |= TA_COMPLEMENT;
    uint32_t argB = (a & 0x400) ? TA_DIFFUSE : (a & 0x100) ? TA_TFACTOR : TA_CURRENT;
    if (a & 0x1000)
        argB |= TA_COMPLEMENT;
    tss.Set(TSS_COLOROP, color.stageOp);
    tss.Set(color.swap ? TSS_COLORARG2 : TSS_COLORARG1, argA);
    tss.Set(color.swap ? TSS_COLORARG1 : TSS_COLORARG2, argB);

    if (d.alphaOp == 16) {
        // The stage passes the incoming alpha on.
        tss.Set(TSS_ALPHAOP, TOP_SELECTARG2);
        tss.Set(TSS_ALPHAARG1, TA_TEXTURE);
        tss.Set(TSS_ALPHAARG2, TA_CURRENT);
    } else {
        const TexOp& alpha = TEX_OPS[d.alphaOp];
        if (!alpha.stageOp)
            return false;
        uint32_t alphaA = (a & 0x2) ? TA_TEXTURE : (a & 0x20) ? TA_DIFFUSE : (a & 0x8) ? TA_TFACTOR : TA_CURRENT;
        if (((a & 0x80) != 0) != alpha.invert)
            alphaA |= TA_COMPLEMENT;
        uint32_t alphaB = (a & 0x800) ? TA_DIFFUSE : (a & 0x200) ? TA_TFACTOR : TA_CURRENT;
        if (a & 0x2000)
            alphaB |= TA_COMPLEMENT;
        tss.Set(TSS_ALPHAOP, alpha.stageOp);
        tss.Set(alpha.swap ? TSS_ALPHAARG2 : TSS_ALPHAARG1, alphaA);
        tss.Set(alpha.swap ? TSS_ALPHAARG1 : TSS_ALPHAARG2, alphaB);
        *alphaRefFlag = d.flags & TF_ALPHA_REF_HIGH;
    }

    uint32_t filtering = 0;
    if (!g_query.DdiDeviceGetMetric(m_context->deviceIndex, GR_METRIC_FILTERING, &filtering))
        filtering = 0;
    BlockBuilder samp;
    samp.Set(GL_SAMP_MAGFILTER, 2);
    if ((d.flags & TF_ANISOTROPIC || filtering == 1) && d.colorOp != TEXOP_BUMP && d.alphaOp != TEXOP_BUMP) {
        samp.Set(GL_SAMP_MINFILTER, 3);
        samp.Set(GL_SAMP_MAXANISOTROPY, GL_STAGE_ANISOTROPY);
    } else {
        samp.Set(GL_SAMP_MINFILTER, 2);
    }
    const bool linearMips = (m_context->trilinear || (d.flags & TF_MIP_LINEAR) || filtering == 1) &&
        !(d.flags & TF_MIP_NONE);
    samp.Set(GL_SAMP_MIPFILTER, linearMips ? 2 : 1);
    if (d.flags & TF_BIAS_DOWN)
        samp.Set(GL_SAMP_MIPMAPLODBIAS, FloatBits(-0.5f));
    else if (d.flags & TF_BIAS_UP)
        samp.Set(GL_SAMP_MIPMAPLODBIAS, FloatBits(0.5f));

    if (d.texLayer != -1) {
        if (d.flags & TF_PROJECTED) {
            // Projected coordinates come only from generated 3-D sources; layer flags from a
            // material file that claim otherwise make the stage one GL cannot express.
            if (!(d.flags & TF_PROCEDURAL_3D) || d.texArray >= 0)
                return false;
            tss.Set(TSS_TEXTURETRANSFORMFLAGS, 0x100);
        }
        if (d.flags & TF_CLAMP_U)
            samp.Set(GL_SAMP_ADDRESSU, 3);
        if (d.flags & TF_CLAMP_V)
            samp.Set(GL_SAMP_ADDRESSV, 3);
    }
    tss.Append(&m_words, 1, [stage](uint32_t s) { return StageDefault(stage, s); });
    samp.Append(&m_words, 1, SamplerDefault);
    return true;
}

void CGlShaderStage::BuildRenderStates(const GrStageDef& last, uint32_t plannerFlags, uint32_t alphaRefFlag) {
    const uint32_t b = last.colorOp;
    ASSERT(b < TEXOP_COUNT);
    const TexOp& op = TEX_OPS[b];
    BlockBuilder rs;
    if (b != 0) {
        rs.Set(GL_RS_ALPHABLENDENABLE, 1);
        rs.Set(GL_RS_SRCBLEND, op.srcBlend);
        rs.Set(GL_RS_DESTBLEND, op.destBlend);
        if (op.alphaTest) {
            rs.Set(GL_RS_ALPHATESTENABLE, 1);
            if (b == 5) {
                rs.Set(GL_RS_ALPHAFUNC, 7);
                rs.Set(GL_RS_ALPHAREF, 0);
            } else {
                const uint32_t r = alphaRefFlag ? 0xC0 : (b == 1 || b == 2) ? 0x80 : 1;
                const bool below = b == 2 || b == 8;
                rs.Set(GL_RS_ALPHAFUNC, below ? 4 : 7);
                rs.Set(GL_RS_ALPHAREF, below ? 255 - r : r);
            }
        }
    }
    rs.Set(GL_RS_CULLMODE, (plannerFlags & 0x4) ? 3 : (plannerFlags & 0x8) ? 2 : 1);
    if (plannerFlags & 0x800000)
        rs.Set(GL_RS_STENCILPASS, 4);
    else if (plannerFlags & 0x1000000)
        rs.Set(GL_RS_STENCILPASS, 5);
    else if (plannerFlags & 0x2000000)
        rs.Set(GL_RS_STENCILFUNC, 2);
    else
        rs.Set(GL_RS_STENCILPASS, 3);
    if (last.flags & TF_WIREFRAME)
        rs.Set(GL_RS_FILLMODE, 2);
    // The closing definition's empty blocks end the cascade.
    m_words.push_back(0);
    m_words.push_back(0);
    rs.Append(&m_words, 2, RenderDefault);
}

bool CGlShaderStage::BuildPass(uint32_t pass, uint32_t n, const GrStageDef* defs, uint32_t plannerFlags) {
    ASSERT_TEXT(n >= 2, "stage");
    const GrStageDef& last = defs[n - 1];
    m_words.push_back(last.colorOp);
    if (last.programId != -1 || last.program2Id != -1)
        return false;
    const size_t w1 = m_words.size();
    m_words.push_back(0);
    m_words.push_back(0);
    uint32_t flags = 0;
    if (pass > 0 && (plannerFlags & 0x44000000))
        flags |= 0x10;
    if (plannerFlags & 0x1800020)
        flags |= 0x4;
    else if (plannerFlags & 0x40)
        flags |= 0x8;
    if (plannerFlags & 0x80000000u)
        flags |= GL_STAGE_PASS_HALF_TEXEL;
    uint32_t vertexFlags = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const GrStageDef& d = defs[i];
        if ((d.flags & TF_DIFFUSE) || (d.argBits & 0x30))
            vertexFlags |= GL_STAGE_VS_DIFFUSE;
        if (d.texLayer == -1) {
            m_words.push_back(NONE);
            continue;
        }
        if (d.flags & TF_KEEP_DEPTH_RULE)
            flags &= ~0x10u;
        uint32_t word;
        const bool generated = d.texArray < 0;
        switch (d.texArray) {
        case -1: word = 0x2C; break;
        case -2: word = 0x2B; break;
        case -3: word = 0x2028; break;
        default:
            if (d.texArray < 0)
                FATAL_SWITCH(texArray);
            word = static_cast<uint32_t>(d.texArray);
            break;
        }
        if (d.flags & TF_PROJECTED)
            word += 0x100;
        if (d.texTransform != -1)
            word += (d.flags & TF_PROCEDURAL_3D) ? 0x10000 : 0x8000;
        else if (generated)
            word += 0x200;
        m_words.push_back(word);
    }
    for (uint32_t i = 0; i < n; ++i) m_words.push_back(static_cast<uint32_t>(defs[i].texLayer));
    for (uint32_t i = 0; i < n; ++i) {
        const GrStageDef& d = defs[i];
        if (d.texTransform == -1) {
            m_words.push_back(NONE);
            continue;
        }
        flags |= GL_STAGE_PASS_TRANSFORM;
        uint32_t word = static_cast<uint32_t>(d.texTransform);
        if (d.flags & TF_BUMP_MATRIX) {
            word += 0x100;
            flags |= GL_STAGE_PASS_BUMP_MATRIX;
        }
        m_words.push_back(word);
    }
    uint32_t alphaRefFlag = 0;
    for (uint32_t s = 0; s + 1 < n; ++s) {
        if (!BuildStage(s, defs[s], &alphaRefFlag))
            return false;
    }
    BuildRenderStates(last, plannerFlags, alphaRefFlag);
    m_words[w1 + 1] = vertexFlags;
    m_words[w1] |= flags;
    return true;
}

bool CGlShaderStage::PlanPass(uint32_t pass) {
    ASSERT_TEXT(pass < GL_SHADER_MAX_PASSES, "pass < SHADER_MAX_PASSES");
    ASSERT(m_stateOffset[pass] == 0);
    GrStageDef defs[GL_STAGE_MAX_STAGES];
    m_stateOffset[pass] = static_cast<uint32_t>(m_words.size());
    for (uint32_t offer = GL_STAGE_MAX_STAGES; offer >= 2; --offer) {
        m_stageCount[pass] = offer;
        uint32_t plannerFlags = 0, layerMask = 0, isLast = 0;
        if (!g_query.DdiShaderGetPass(m_shaderId, pass, m_stageCount, defs, &plannerFlags, &layerMask, &isLast))
            return false;
        const uint32_t n = m_stageCount[pass];
        ASSERT(n >= 2 && n <= GL_STAGE_MAX_STAGES);
        m_layerMask |= layerMask;
        if (BuildPass(pass, n, defs, plannerFlags)) {
            if (isLast)
                m_passCount = pass + 1;
            return true;
        }
        // A stage GL cannot express: ask again with one definition less.
        m_words.resize(m_stateOffset[pass]);
        m_stageCount[pass] = offer;
        if (n < offer)
            offer = n;
    }
    return false;
}

CGlShaderStage* IGlShaderStageCreate(GlContext* context, uint32_t shaderId) {
    auto* shader = new CGlShaderStage;
    shader->m_context = context;
    shader->m_shaderId = shaderId;
    for (uint32_t pass = 0; pass < GL_SHADER_MAX_PASSES && !shader->m_passCount; ++pass) {
        if (!shader->PlanPass(pass))
            break;
    }
    if (!shader->m_passCount)
        shader->m_words.clear();
    g_query.DdiIdSetPending(context->deviceIndex, 7, shaderId);
    return shader;
}

void IGlShaderStageDestroy(CGlShaderStage* shader) { delete shader; }

uint32_t IGlShaderStageApplyPass(CGlShaderStage* shader, uint32_t pass, GlShaderPassInfo* info) {
    if (pass >= shader->m_passCount)
        return 0;
    GlContext* context = shader->m_context;
    const CGlShaderStage::Layout p = shader->Pass(pass);
    const uint32_t n = p.n;
    const uint32_t* w = p.w;

    if (context->fogOn) {
        const uint32_t fog = TEX_OPS[w[0] < TEXOP_COUNT ? w[0] : 0].fogColor;
        IGlShaderSetRenderState(context, GL_RS_FOGCOLOR, fog != NONE ? fog : context->fogArgb);
    }
    // The sampler blocks go to GL; the texture-stage blocks, from the first stage's to the
    // render-state block, are the fragment shader's key.
    const uint32_t* blocks = p.Blocks();
    const uint32_t* at = blocks;
    for (uint32_t s = 0; s < n; ++s) {
        at += BlockWords(at, 1);
        const uint32_t samplerWords = BlockWords(at, 1);
        IGlShaderApplySamplerStates(context, s, samplerWords, at);
        at += samplerWords;
    }
    const uint32_t stateWords = static_cast<uint32_t>(at - blocks);
    IGlShaderApplyRenderStates(context, BlockWords(at, 2), at);

    uint32_t flipMask = 0, projectionMask = 0;
    for (uint32_t s = 0; s < n; ++s) {
        const uint32_t layer = p.Layers()[s];
        if (layer < 32 && (shader->m_layerMask & (1u << layer)))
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

uint32_t IGlShaderStageGetPassCount(const CGlShaderStage* shader) { return shader->m_passCount; }

void IGlShaderStageGetProgramInfo(const CGlShaderStage* shader, uint32_t pass, uint32_t* pixelProgram,
    uint32_t* samplerCount) {
    ASSERT(pass < shader->m_passCount);
    *pixelProgram = NONE;
    *samplerCount = shader->m_stageCount[pass];
}

void IGlShaderStageGetVertexShaderKey(const CGlShaderStage* shader, uint32_t pass, uint32_t* vertexProgram,
    uint32_t* vertexFlags, uint32_t* texcoordCount, const uint32_t** texcoordWords) {
    ASSERT(pass < shader->m_passCount);
    const CGlShaderStage::Layout p = shader->Pass(pass);
    *vertexProgram = NONE;
    *vertexFlags = p.w[2];
    *texcoordCount = p.n - 1;
    *texcoordWords = p.Texcoords();
}

uint32_t IGlShaderStageIsValid(const CGlShaderStage* shader) { return shader->m_passCount != 0; }

const uint32_t* IGlShaderStagePassWords(const CGlShaderStage* shader, uint32_t pass, uint32_t* count) {
    ASSERT(pass < shader->m_passCount);
    const uint32_t end = pass + 1 < shader->m_passCount ? shader->m_stateOffset[pass + 1]
                                                        : static_cast<uint32_t>(shader->m_words.size());
    *count = end - shader->m_stateOffset[pass];
    return shader->m_words.data() + shader->m_stateOffset[pass];
}

}  // namespace IGles3
