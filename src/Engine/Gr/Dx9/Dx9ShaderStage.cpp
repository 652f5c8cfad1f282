// The stage shader of the Direct3D 9 back end. The planner is offered as many definitions as
// the adapter has texture stages (plus the closing one); a pass whose stages the device cannot
// express (an operation with no stage form, bump mapping on an adapter that cannot sample it,
// more stages than it has) is planned again with one definition less.
#include "Engine/Gr/Dx9/Dx9ShaderStage.h"

#include <bit>
#include <cstring>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/GrStageDef.h"
#include "Engine/Gr/Dx9/Dx9Internal.h"

namespace IDx9 {

namespace {

constexpr uint32_t NONE = 0xFFFFFFFFu;
constexpr uint32_t TEXOP_COUNT = 24;  // GR_TEXOPS
constexpr uint32_t TEXOP_KEEP_ALPHA = 16;
constexpr uint32_t TEXOP_BUMP = 23;
constexpr uint32_t GR_METRIC_FILTERING = 12;  // 1: force anisotropic and trilinear filtering
constexpr uint32_t DDI_TYPE_SHADER = 7;

constexpr uint32_t TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_COMPLEMENT = 0x10;
constexpr uint32_t TOP_SELECTARG2 = 3;

// Definition flags (texFlags) read here.
constexpr uint32_t TF_DIFFUSE = 0x60, TF_CLAMP_U = 0x80, TF_CLAMP_V = 0x100, TF_PROJECTED = 0x1000;
constexpr uint32_t TF_ANISOTROPIC = 0x2000, TF_BIAS_UP = 0x4000, TF_BIAS_DOWN = 0x8000, TF_MIP_NONE = 0x10000;
constexpr uint32_t TF_MIP_LINEAR = 0x20000, TF_ALPHA_REF_HIGH = 0x40000, TF_KEEP_DEPTH_RULE = 0x80000;
constexpr uint32_t TF_WIREFRAME = 0x400000, TF_BUMP_MATRIX = 0x800000, TF_PROCEDURAL_3D = 0x1000000;

// One texture op: the stage operation (0: none, it cannot be a stage), whether its arguments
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
    {2, false, false, 0, 0, false, NONE},        // 0
    {0, false, false, 2, 1, true, NONE},         // 1
    {0, false, false, 2, 1, true, NONE},         // 2
    {7, false, false, 2, 2, false, 0},           // 3
    {0, false, false, 5, 2, true, 0},            // 4
    {18, false, false, 2, 5, true, 0},           // 5
    {11, false, false, 2, 4, false, 0},          // 6
    {13, false, false, 5, 6, true, NONE},        // 7
    {0, false, false, 6, 5, true, NONE},         // 8
    {0, false, false, 3, 4, false, 0},           // 9
    {0, false, false, 4, 3, false, 0xFFFFFFFF},  // 10
    {15, false, false, 2, 6, false, 0},          // 11
    {0, false, false, 6, 2, true, 0},            // 12
    {4, false, false, 9, 1, false, 0xFFFFFFFF},  // 13
    {5, false, false, 9, 3, false, 0xFF7F7F7F},  // 14
    {4, false, true, 1, 4, false, 0},            // 15
    {3, false, false, 1, 2, false, NONE},        // 16
    {0, false, false, 2, 1, true, NONE},         // 17
    {0, false, false, 2, 1, true, NONE},         // 18
    {18, true, false, 5, 2, true, 0},            // 19
    {0, false, false, 2, 5, true, 0},            // 20
    {16, false, false, 5, 6, true, NONE},        // 21
    {16, true, false, 6, 5, true, NONE},         // 22
    {22, false, false, 1, 1, false, NONE},       // 23
};

// States gathered for one block in any order, written lowest first without the states equal
// to their defaults.
struct BlockBuilder {
    uint32_t value[64];
    uint64_t mask = 0;
    void Set(uint32_t state, uint32_t v) {
        value[state] = v;
        mask |= uint64_t{1} << state;
    }
    template <typename Default>
    void Append(std::vector<uint32_t>* words, uint32_t maskWords, Default defaultOf) const {
        uint64_t kept = 0;
        for (uint64_t m = mask; m; m &= m - 1) {
            const uint32_t state = static_cast<uint32_t>(std::countr_zero(m));
            if (value[state] != defaultOf(state))
                kept |= uint64_t{1} << state;
        }
        words->push_back(static_cast<uint32_t>(kept));
        if (maskWords == 2)
            words->push_back(static_cast<uint32_t>(kept >> 32));
        for (uint64_t m = kept; m; m &= m - 1)
            words->push_back(value[std::countr_zero(m)]);
    }
};

uint32_t FloatBits(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// A block's length: its masks and one value per set bit.
uint32_t BlockWords(const uint32_t* block, uint32_t maskWords) {
    uint32_t n = maskWords;
    for (uint32_t i = 0; i < maskWords; ++i)
        n += static_cast<uint32_t>(std::popcount(block[i]));
    return n;
}

class CStage final : public DxShader {
public:
    uint32_t m_passCount = 0;
    uint32_t m_stageCount[SHADER_MAX_PASSES] = {};
    uint32_t m_stateOffset[SHADER_MAX_PASSES] = {};
    std::vector<uint32_t> m_words;

    CStage(DxContext* context, uint32_t shaderId) : DxShader(context, shaderId) { m_words.reserve(64); }

    uint32_t ApplyPass(uint32_t pass, DxShaderPassInfo* info) override;
    uint32_t GetPassCount() const override { return m_passCount; }
    void GetVertexShaderKey(uint32_t pass, uint32_t* vertexProgram, uint32_t* vertexFlags, uint32_t* texcoordCount,
        const uint32_t** texcoordWords) const override;
    uint32_t IsValid() const override { return m_passCount != 0; }

    bool PlanPass(uint32_t pass);
    bool BuildPass(uint32_t pass, uint32_t n, const GrStageDef* defs, uint32_t plannerFlags);
    bool BuildStage(uint32_t stage, const GrStageDef& d, uint32_t* alphaRefFlag);
    void BuildRenderStates(const GrStageDef& last, uint32_t plannerFlags, uint32_t alphaRefFlag);

    // Where the parts of a pass record lie.
    struct Layout {
        const uint32_t* w;
        uint32_t n;  // definitions, the closing one included
        const uint32_t* Texcoords() const { return w + 3; }
        const uint32_t* Layers() const { return w + 3 + n; }
        const uint32_t* Transforms() const { return w + 3 + 2 * n; }
        const uint32_t* Blocks() const { return w + 3 + 3 * n; }
    };
    Layout Pass(uint32_t pass) const { return {m_words.data() + m_stateOffset[pass], m_stageCount[pass]}; }
};

bool CStage::BuildStage(uint32_t stage, const GrStageDef& d, uint32_t* alphaRefFlag) {
    ASSERT(d.colorOp < TEXOP_COUNT && d.alphaOp < TEXOP_COUNT);
    const DxAdapter& adapter = m_context->adapter;
    const bool bump = d.colorOp == TEXOP_BUMP || d.alphaOp == TEXOP_BUMP;
    if (bump && (adapter.compatFlags & COMPAT_NO_INTZ_READ))
        return false;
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
    tss.Set(DX_TSS_COLOROP, color.stageOp);
    tss.Set(color.swap ? DX_TSS_COLORARG2 : DX_TSS_COLORARG1, argA);
    tss.Set(color.swap ? DX_TSS_COLORARG1 : DX_TSS_COLORARG2, argB);

    if (d.alphaOp == TEXOP_KEEP_ALPHA) {
        // The stage passes the incoming alpha on.
        tss.Set(DX_TSS_ALPHAOP, TOP_SELECTARG2);
        tss.Set(DX_TSS_ALPHAARG1, TA_TEXTURE);
        tss.Set(DX_TSS_ALPHAARG2, TA_CURRENT);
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
        tss.Set(DX_TSS_ALPHAOP, alpha.stageOp);
        tss.Set(alpha.swap ? DX_TSS_ALPHAARG2 : DX_TSS_ALPHAARG1, alphaA);
        tss.Set(alpha.swap ? DX_TSS_ALPHAARG1 : DX_TSS_ALPHAARG2, alphaB);
        *alphaRefFlag = d.flags & TF_ALPHA_REF_HIGH;
    }

    uint32_t filtering = 0;
    if (!g_query.DdiDeviceGetMetric(m_context->deviceIndex, GR_METRIC_FILTERING, &filtering))
        filtering = 0;
    const uint32_t caps = adapter.caps;
    BlockBuilder samp;
    samp.Set(DX_SAMP_MAGFILTER, D9_TEXF_LINEAR);
    if ((d.flags & TF_ANISOTROPIC || filtering == 1) && (caps & DX_CAP_ANISO_4) && !bump) {
        samp.Set(DX_SAMP_MINFILTER, 3);  // anisotropic
        samp.Set(DX_SAMP_MAXANISOTROPY, (caps & DX_CAP_ANISO_16) ? 16 : (caps & DX_CAP_ANISO_8) ? 8 : 4);
    } else {
        samp.Set(DX_SAMP_MINFILTER, D9_TEXF_LINEAR);
    }
    const bool linearMips =
        (m_context->trilinear || (d.flags & TF_MIP_LINEAR) || filtering == 1) && !(d.flags & TF_MIP_NONE);
    samp.Set(DX_SAMP_MIPFILTER, linearMips ? D9_TEXF_LINEAR : D9_TEXF_POINT);
    if (d.flags & TF_BIAS_DOWN)
        samp.Set(DX_SAMP_MIPMAPLODBIAS, FloatBits(-0.5f));
    else if (d.flags & TF_BIAS_UP)
        samp.Set(DX_SAMP_MIPMAPLODBIAS, FloatBits(0.5f));

    if (d.texLayer != -1) {
        if (d.flags & TF_PROJECTED) {
            ASSERT_TEXT(d.flags & TF_PROCEDURAL_3D, "stageDef.texFlags & DDI_TEXFLAG_PROCEDURAL_3D");
            ASSERT_TEXT(d.texArray < 0, "stageDef.texArray < 0");
            tss.Set(DX_TSS_TEXTURETRANSFORMFLAGS, 0x100);  // projected
        }
        if (d.flags & TF_CLAMP_U)
            samp.Set(DX_SAMP_ADDRESSU, 3);
        if (d.flags & TF_CLAMP_V)
            samp.Set(DX_SAMP_ADDRESSV, 3);
    }
    tss.Append(&m_words, 1, [stage](uint32_t s) { return IDxShaderStageStateDefault(stage, s); });
    samp.Append(&m_words, 1, IDxShaderSamplerStateDefault);
    return true;
}

void CStage::BuildRenderStates(const GrStageDef& last, uint32_t plannerFlags, uint32_t alphaRefFlag) {
    const uint32_t b = last.colorOp;
    ASSERT(b < TEXOP_COUNT);
    const TexOp& op = TEX_OPS[b];
    BlockBuilder rs;
    if (b != 0) {
        rs.Set(DX_RS_ALPHABLENDENABLE, 1);
        rs.Set(DX_RS_SRCBLEND, op.srcBlend);
        rs.Set(DX_RS_DESTBLEND, op.destBlend);
        if (op.alphaTest) {
            rs.Set(DX_RS_ALPHATESTENABLE, 1);
            if (b == 5) {
                rs.Set(DX_RS_ALPHAFUNC, 7);  // greater-or-equal
                rs.Set(DX_RS_ALPHAREF, 0);
            } else {
                const uint32_t r = alphaRefFlag ? 0xC0 : (b == 1 || b == 2) ? 0x80 : 1;
                const bool below = b == 2 || b == 8;
                rs.Set(DX_RS_ALPHAFUNC, below ? 4 : 7);  // less-or-equal, greater-or-equal
                rs.Set(DX_RS_ALPHAREF, below ? 255 - r : r);
            }
        }
    }
    rs.Set(DX_RS_CULLMODE, (plannerFlags & 0x4) ? 3 : (plannerFlags & 0x8) ? 2 : 1);
    if (plannerFlags & 0x800000)
        rs.Set(DX_RS_STENCILPASS, 4);  // increment-saturate
    else if (plannerFlags & 0x1000000)
        rs.Set(DX_RS_STENCILPASS, 5);  // decrement-saturate
    else if (plannerFlags & 0x2000000)
        rs.Set(DX_RS_STENCILFUNC, 2);  // less
    else
        rs.Set(DX_RS_STENCILPASS, 3);  // replace
    if (last.flags & TF_WIREFRAME)
        rs.Set(DX_RS_FILLMODE, 2);
    // The closing definition's empty blocks put its stage back to disable, ending the cascade.
    m_words.push_back(0);
    m_words.push_back(0);
    rs.Append(&m_words, 2, IDxShaderRenderStateDefault);
}

bool CStage::BuildPass(uint32_t pass, uint32_t n, const GrStageDef* defs, uint32_t plannerFlags) {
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
        flags |= DDI_PASS_DEPTH_LESSEQUAL;
    if (plannerFlags & 0x1800020)
        flags |= DDI_PASS_NO_COLOR;
    else if (plannerFlags & 0x40)
        flags |= DDI_PASS_ALPHA_ONLY;
    uint32_t vertexFlags = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const GrStageDef& d = defs[i];
        if ((d.flags & TF_DIFFUSE) || (d.argBits & 0x30))
            vertexFlags |= 0x1;
        if (d.texLayer == -1) {
            m_words.push_back(NONE);
            continue;
        }
        if (d.flags & TF_KEEP_DEPTH_RULE)
            flags &= ~DDI_PASS_DEPTH_LESSEQUAL;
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
    for (uint32_t i = 0; i < n; ++i)
        m_words.push_back(static_cast<uint32_t>(defs[i].texLayer));
    for (uint32_t i = 0; i < n; ++i) {
        const GrStageDef& d = defs[i];
        if (d.texTransform == -1) {
            m_words.push_back(NONE);
            continue;
        }
        flags |= DDI_PASS_TEXTURE_TRANSFORMS;
        uint32_t word = static_cast<uint32_t>(d.texTransform);
        if (d.flags & TF_BUMP_MATRIX) {
            word += 0x100;
            flags |= DDI_PASS_BUMP;
        }
        m_words.push_back(word);
    }
    uint32_t alphaRefFlag = 0;
    for (uint32_t s = 0; s + 1 < n; ++s)
        if (!BuildStage(s, defs[s], &alphaRefFlag))
            return false;
    BuildRenderStates(last, plannerFlags, alphaRefFlag);
    m_words[w1 + 1] = vertexFlags;
    m_words[w1] |= flags;
    return true;
}

bool CStage::PlanPass(uint32_t pass) {
    ASSERT_TEXT(pass < SHADER_MAX_PASSES, "pass < SHADER_MAX_PASSES");
    ASSERT(m_stateOffset[pass] == 0);
    const uint32_t stages = m_context->adapter.textureStages;
    GrStageDef defs[SHADER_MAX_STAGES];
    m_stateOffset[pass] = static_cast<uint32_t>(m_words.size());
    // A pass needs one texture stage and its closing definition; fewer cannot be offered.
    for (uint32_t offer = stages + 1 < SHADER_MAX_STAGES ? stages + 1 : SHADER_MAX_STAGES; offer >= 2; --offer) {
        m_stageCount[pass] = offer;
        uint32_t plannerFlags = 0, layerMask = 0, isLast = 0;
        if (!g_query.DdiShaderGetPass(m_shaderId, pass, m_stageCount, defs, &plannerFlags, &layerMask, &isLast))
            return false;
        const uint32_t n = m_stageCount[pass];
        ASSERT(n >= 2 && n <= SHADER_MAX_STAGES);
        if (BuildPass(pass, n, defs, plannerFlags) && n - 1 <= stages) {
            if (isLast) {
                m_passCount = pass + 1;
                m_words.shrink_to_fit();
            }
            return true;
        }
        // A stage the device cannot express: ask again with one definition less.
        m_words.resize(m_stateOffset[pass]);
        if (n < offer)
            offer = n;
    }
    return false;
}

uint32_t CStage::ApplyPass(uint32_t pass, DxShaderPassInfo* info) {
    if (pass >= m_passCount)
        return 0;
    DxContext* context = m_context;
    const Layout p = Pass(pass);
    const uint32_t n = p.n;
    const uint32_t* w = p.w;

    if (context->fogOn) {
        // The fog colour is the blend op's own; the state cache keeps it without a mask bit.
        const uint32_t own = TEX_OPS[w[0] < TEXOP_COUNT ? w[0] : 0].fogColor;
        const uint32_t fog = own != NONE ? own : context->fogArgb;
        if (context->rsValue[DX_RS_FOGCOLOR] != fog) {
            context->rsValue[DX_RS_FOGCOLOR] = fog;
            DX_CHECK(context->device->SetRenderState(DX_RS_FOGCOLOR, fog));
        }
    }
    const uint32_t* at = p.Blocks();
    for (uint32_t s = 0; s < n; ++s) {
        const uint32_t stageWords = BlockWords(at, 1);
        IDxShaderApplyStageStates(context, s, stageWords, at);
        at += stageWords;
        const uint32_t samplerWords = BlockWords(at, 1);
        IDxShaderApplySamplerStates(context, s, samplerWords, at);
        at += samplerWords;
    }
    IDxShaderApplyRenderStates(context, BlockWords(at, 2), at);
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
    ASSERT(pass < m_passCount);
    const Layout p = Pass(pass);
    *vertexProgram = NONE;
    *vertexFlags = p.w[2];
    *texcoordCount = p.n - 1;
    *texcoordWords = p.Texcoords();
}

}  // namespace

DxShader* IDxShaderStageCreate(DxContext* context, uint32_t shaderId) {
    auto* shader = new CStage(context, shaderId);
    for (uint32_t pass = 0; pass < SHADER_MAX_PASSES && !shader->m_passCount; ++pass)
        if (!shader->PlanPass(pass))
            break;
    if (!shader->m_passCount)
        shader->m_words.clear();
    g_query.DdiIdSetPending(context->deviceIndex, DDI_TYPE_SHADER, shaderId);
    return shader;
}

const uint32_t* IDxShaderStagePassWords(const DxShader* shader, uint32_t pass, uint32_t* count) {
    const auto* s = dynamic_cast<const CStage*>(shader);
    if (!s || pass >= s->m_passCount) {
        *count = 0;
        return nullptr;
    }
    const uint32_t end = pass + 1 < s->m_passCount ? s->m_stateOffset[pass + 1]
                                                   : static_cast<uint32_t>(s->m_words.size());
    *count = end - s->m_stateOffset[pass];
    return s->m_words.data() + s->m_stateOffset[pass];
}

}  // namespace IDx9
