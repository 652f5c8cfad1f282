#include "Engine/Gr/Ddi/DdiShaderGen.h"

#include <bit>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiShaderGenInternal.h"

namespace IDdiShaderGen {

namespace {
constexpr uint32_t USAGE_POSITION = 0, USAGE_BLENDINDICES = 2, USAGE_NORMAL = 3, USAGE_TEXCOORD = 5,
                   USAGE_TANGENT = 6, USAGE_BINORMAL = 7, USAGE_COLOR = 10;
constexpr uint32_t REG_NUMBER_MASK = 0x7FF, REG_TYPE_MASK = 0x70000000;
// The bone index is stored so that this scale yields three registers per bone.
constexpr float BONE_INDEX_SCALE = 768.0f;

uint32_t SrcToken(const Src& s) { return 0x80000000u | s.reg | (s.swizzle << 16) | (s.negate ? 0x01000000u : 0); }
uint32_t DstToken(uint32_t reg, uint32_t mask) { return 0x80000000u | reg | (mask << 16); }
}  // namespace

CShaderGen::CShaderGen(const DdiShaderGenKey& key, const DdiShaderGenFormat& format, std::vector<uint32_t>& tokens,
    std::vector<uint32_t>& bindings)
    : m_key(key), m_format(format), m_tokens(tokens), m_bindings(bindings) {
    std::memset(m_constMap, 0xFF, sizeof m_constMap);
    std::memset(m_temp, 0xFF, sizeof m_temp);
}

uint32_t CShaderGen::AllocTemp() {
    ASSERT(m_tempRegisters != (unsigned)-1);
    uint32_t n = std::countr_one(m_tempRegisters);
    m_tempRegisters |= 1u << n;
    return REG_TEMP | n;
}

void CShaderGen::FreeTemp(uint32_t reg) {
    ASSERT((reg & REG_TYPE_MASK) == REG_TEMP && (reg & REG_NUMBER_MASK) < 32);
    uint32_t bit = 1u << (reg & REG_NUMBER_MASK);
    ASSERT(bit & m_tempRegisters);
    m_tempRegisters &= ~bit;
}

uint32_t CShaderGen::AllocConst(uint32_t kind, uint32_t count) {
    ASSERT(kind < DDI_CONST_KIND_COUNT);
    if (m_constMap[kind] != NONE) return m_constMap[kind];
    uint32_t regIndex;
    if (kind == DDI_CONST_BONES) {
        regIndex = SHADER_MAX_VS_CONST;
    } else {
        regIndex = m_constRegIndex;
        m_constRegIndex += count;
        // Too many lights or texture matrices for c0 - c52: a refusal the caller reduces,
        // never a kind spilling into the bones.
        if (regIndex + count > SHADER_MAX_VS_CONST) Refuse(DDI_SHADER_GEN_TOO_MANY_CONSTANTS);
    }
    m_bindings.push_back(kind);
    m_bindings.push_back(regIndex | count << 16);
    m_constMap[kind] = REG_CONST | regIndex;
    return m_constMap[kind];
}

uint32_t CShaderGen::Literal(float value) {
    uint32_t index = 0;
    // Exact compare: literals are shared by value, bit for bit.
    while (index < m_literals.size() && !(m_literals[index] == value)) ++index;
    if (index == m_literals.size()) m_literals.push_back(value);
    ASSERT(CONST_FLOAT_OFFSET + index <= REG_NUMBER_MASK);
    return REG_CONST | (CONST_FLOAT_OFFSET + index);
}

void CShaderGen::Op(uint32_t op, uint32_t dst, uint32_t mask, const Src& a) {
    m_tokens.insert(m_tokens.end(), {op, DstToken(dst, mask), SrcToken(a)});
}

void CShaderGen::Op(uint32_t op, uint32_t dst, uint32_t mask, const Src& a, const Src& b) {
    m_tokens.insert(m_tokens.end(), {op, DstToken(dst, mask), SrcToken(a), SrcToken(b)});
}

void CShaderGen::Op(uint32_t op, uint32_t dst, uint32_t mask, const Src& a, const Src& b, const Src& c) {
    m_tokens.insert(m_tokens.end(), {op, DstToken(dst, mask), SrcToken(a), SrcToken(b), SrcToken(c)});
}

void CShaderGen::Dcl(uint32_t usage, uint32_t index, uint32_t reg) {
    m_tokens.insert(m_tokens.end(), {uint32_t{OP_DCL}, 0x80000000u | usage | index << 16, DstToken(reg, XYZW)});
}

void CShaderGen::Normalize(uint32_t reg) {
    Op(OP_DP3, reg, W, Src{reg}, Src{reg});
    Op(OP_RSQ, reg, W, Swz(reg, SW_W));
    Op(OP_MUL, reg, XYZ, Src{reg}, Swz(reg, SW_W));
}

void CShaderGen::Position(uint32_t keep) {
    uint32_t dest = OUT_POS;
    if (keep) dest = m_temp[VAL_OPOS] = AllocTemp();
    if (m_format.skinned) {
        uint32_t posWorld = Value(VAL_POS_WORLD);
        Op(OP_M4X4, dest, XYZW, Src{posWorld}, Src{AllocConst(DDI_CONST_VIEW_PROJ, 4)});
    } else {
        Op(OP_M4X4, dest, XYZW, Src{V_POSITION}, Src{AllocConst(DDI_CONST_WORLD_VIEW_PROJ, 4)});
    }
    if (keep) Op(OP_MOV, OUT_POS, XYZW, Src{dest});
}

void CShaderGen::PlaceLiterals() {
    while (m_literals.size() % 4) m_literals.push_back(0.0f);
    uint32_t base = m_constRegIndex;
    uint32_t registers = uint32_t(m_literals.size() / 4);
    m_constRegIndex += registers;
    ASSERT(m_constRegIndex <= CONST_FLOAT_OFFSET);
    // Literals share c0 - c52 with the ordinary kinds: past that they would overwrite bones.
    if (m_constRegIndex > SHADER_MAX_VS_CONST) Refuse(DDI_SHADER_GEN_TOO_MANY_CONSTANTS);
    static constexpr uint32_t REPLICATE[4] = {SW_X << 16, SW_Y << 16, SW_Z << 16, SW_W << 16};
    for (uint32_t& token : m_tokens) {
        if ((token & 0x80000000u) && (token & REG_TYPE_MASK) == REG_CONST &&
            (token & REG_NUMBER_MASK) >= CONST_FLOAT_OFFSET) {
            uint32_t n = (token & REG_NUMBER_MASK) - CONST_FLOAT_OFFSET;
            token = 0xA0000000u | (base + n / 4) | REPLICATE[n % 4];
        }
    }
    std::vector<uint32_t> defs;
    defs.reserve(registers * 6);
    for (uint32_t k = 0; k < registers; ++k) {
        defs.push_back(OP_DEF);
        defs.push_back(0xA00F0000u | (base + k));
        for (uint32_t c = 0; c < 4; ++c) defs.push_back(std::bit_cast<uint32_t>(m_literals[4 * k + c]));
    }
    m_tokens.insert(m_tokens.begin() + 1, defs.begin(), defs.end());
}

}  // namespace IDdiShaderGen

using namespace IDdiShaderGen;

uint32_t DdiShaderGenVertex(const DdiShaderGenKey& key, const DdiShaderGenFormat& format, std::vector<uint32_t>* tokens,
    std::vector<uint32_t>* bindings) {
    tokens->clear();
    if (key.texGenCount > DDI_SHADER_GEN_MAX_TEXGEN) return DDI_SHADER_GEN_TOO_MANY_TEXGEN;
    size_t bindingsBefore = bindings->size();
    tokens->reserve(512);
    CShaderGen gen(key, format, *tokens, *bindings);

    tokens->push_back(TOKEN_VS_11);
    gen.Dcl(USAGE_POSITION, 0, V_POSITION);
    if (format.skinned) gen.Dcl(USAGE_BLENDINDICES, 0, V_BLEND);
    if (format.normal) gen.Dcl(USAGE_NORMAL, 0, V_NORMAL);
    if (format.tangent) gen.Dcl(USAGE_TANGENT, 0, V_TANGENT);
    if (format.binormal) gen.Dcl(USAGE_BINORMAL, 0, V_BINORMAL);
    if (format.color) gen.Dcl(USAGE_COLOR, 0, V_COLOR);
    for (uint32_t n = 0; n < format.texSetCount; ++n) gen.Dcl(USAGE_TEXCOORD, n, V_TEXCOORD0 + n);

    if (format.skinned) {
        uint32_t t = gen.AllocTemp();
        gen.Op(OP_MUL, t, X, Swz(V_BLEND, SW_Z), gen.Lit(BONE_INDEX_SCALE));
        gen.Op(OP_MOV, REG_ADDR, X, Swz(t, SW_X));
        gen.FreeTemp(t);
    }
    if (format.packedFrame) {
        uint32_t tangent = gen.m_temp[VAL_TANGENT] = gen.AllocTemp();
        uint32_t binormal = gen.m_temp[VAL_BINORMAL] = gen.AllocTemp();
        uint32_t normal = gen.m_temp[VAL_NORMAL] = gen.AllocTemp();
        // Stored in [0, 1]: x * 2 - 1.
        Src two = gen.Lit(2.0f), minusOne = gen.Lit(-1.0f);
        gen.Op(OP_MAD, tangent, XYZ, Src{V_TANGENT}, two, minusOne);
        gen.Op(OP_MAD, binormal, XYZ, Src{V_BINORMAL}, two, minusOne);
        gen.Op(OP_MAD, normal, XYZ, Src{V_NORMAL}, two, minusOne);
    } else {
        if (format.tangent) gen.m_temp[VAL_TANGENT] = V_TANGENT;
        if (format.binormal) gen.m_temp[VAL_BINORMAL] = V_BINORMAL;
        if (format.normal) gen.m_temp[VAL_NORMAL] = V_NORMAL;
    }

    uint32_t keep = 0;
    for (uint32_t i = 0; i < key.texGenCount; ++i) keep |= key.texGen[i] == DDI_TEXGEN_DEPTH;
    gen.Position(keep);
    if (key.lightingKey & (DDI_SHADER_GEN_DIFFUSE | DDI_SHADER_GEN_DUAL)) gen.Lighting();
    if (key.texGenCount) gen.TexCoords();
    gen.Fog();
    tokens->push_back(TOKEN_END);
    gen.PlaceLiterals();

    if (gen.m_result != DDI_SHADER_GEN_OK) {
        tokens->clear();
        bindings->resize(bindingsBefore);
    }
    return gen.m_result;
}

const char* DdiShaderGenResultName(uint32_t result) {
    static const char* const s_names[DDI_SHADER_GEN_RESULT_COUNT] = {
        "ok", "too many constants", "bad texture-coordinate word", "too many texture-coordinate entries"};
    return result < DDI_SHADER_GEN_RESULT_COUNT ? s_names[result] : "unknown";
}
