// The generator's state and the steps its files share: register allocation, literals and
// instruction writing (DdiShaderGen.cpp), the intermediate values (DdiShaderGenValues.cpp),
// lighting (DdiShaderGenLight.cpp), texture coordinates and fog (DdiShaderGenTexFog.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGen.h"

namespace IDdiShaderGen {

constexpr uint32_t NONE = 0xFFFFFFFFu;

// Register tokens of the published token format without the high bit.
constexpr uint32_t REG_TEMP = 0x00000000, REG_INPUT = 0x10000000, REG_CONST = 0x20000000, REG_ADDR = 0x30000000,
                   REG_RASTOUT = 0x40000000, REG_ATTROUT = 0x50000000, REG_TEXCRDOUT = 0x60000000;
constexpr uint32_t REG_RELATIVE = 0x2000;  // vs_1_1: read relative to a0.x, no extra token
constexpr uint32_t OUT_POS = REG_RASTOUT | 0, OUT_FOG = REG_RASTOUT | 1;
constexpr uint32_t V_POSITION = REG_INPUT | 0, V_BLEND = REG_INPUT | 1, V_NORMAL = REG_INPUT | 2,
                   V_TANGENT = REG_INPUT | 3, V_BINORMAL = REG_INPUT | 4, V_COLOR = REG_INPUT | 5,
                   V_TEXCOORD0 = REG_INPUT | 7;

// Write masks and swizzles.
constexpr uint32_t X = 0x1, Y = 0x2, Z = 0x4, W = 0x8, XY = 0x3, ZW = 0xC, XYZ = 0x7, XYZW = 0xF;
constexpr uint32_t SW_XYZW = 0xE4, SW_X = 0x00, SW_Y = 0x55, SW_Z = 0xAA, SW_W = 0xFF, SW_WYZX = 0x27;

// Opcodes of vs_1_1 that generated code uses.
enum DdiShaderGenOp : uint32_t {
    OP_MOV = 1, OP_ADD = 2, OP_MAD = 4, OP_MUL = 5, OP_RCP = 6, OP_RSQ = 7, OP_DP3 = 8, OP_DP4 = 9, OP_MIN = 10,
    OP_MAX = 11, OP_SLT = 12, OP_M4X4 = 20, OP_M4X3 = 21, OP_M3X3 = 23, OP_DCL = 0x1F, OP_DEF = 0x51,
};
constexpr uint32_t TOKEN_VS_11 = 0xFFFE0101, TOKEN_END = 0x0000FFFF;

// A source operand: register token, swizzle, negation.
struct Src {
    uint32_t reg;
    uint32_t swizzle = SW_XYZW;
    uint32_t negate = 0;
};
inline Src Neg(Src s) { s.negate ^= 1; return s; }
inline Src Swz(uint32_t reg, uint32_t swizzle) { return Src{reg, swizzle, 0}; }

// Intermediate values, each computed once into a temporary kept to the end.
enum DdiShaderGenValue : uint32_t {
    VAL_BINORMAL, VAL_FACING, VAL_EYE_DIR_TANGENT, VAL_EYE_DIR_VIEW, VAL_EYE_DIR_WORLD, VAL_HALF_ANGLE_TANGENT,
    VAL_HALF_ANGLE_VIEW, VAL_HALF_ANGLE_WORLD, VAL_LIGHT_ACCUM, VAL_LIGHT_ACCUM_DUAL, VAL_LIGHT_DIR_OBJECT,
    VAL_LIGHT_DIR_TANGENT, VAL_LIGHT_DIR_WORLD, VAL_NORMAL, VAL_NORMAL_TANGENT, VAL_NORMAL_VIEW, VAL_NORMAL_WORLD,
    VAL_OPOS, VAL_POS_VIEW, VAL_POS_WORLD, VAL_TANGENT, VAL_COUNT,
};

struct CShaderGen {
    const DdiShaderGenKey& m_key;
    const DdiShaderGenFormat& m_format;
    std::vector<uint32_t>& m_tokens;
    std::vector<uint32_t>& m_bindings;
    uint32_t m_constMap[DDI_CONST_KIND_COUNT];
    std::vector<float> m_literals;
    uint32_t m_constRegIndex = 0;
    uint32_t m_tempRegisters = 0;
    uint32_t m_temp[VAL_COUNT];
    uint32_t m_result = DDI_SHADER_GEN_OK;  // the first refusal; generation runs on to the end

    CShaderGen(const DdiShaderGenKey& key, const DdiShaderGenFormat& format, std::vector<uint32_t>& tokens,
        std::vector<uint32_t>& bindings);

    // Registers.
    uint32_t AllocTemp();
    void FreeTemp(uint32_t reg);
    uint32_t AllocConst(uint32_t kind, uint32_t count);  // register token of the kind's first row
    uint32_t Literal(float value);                       // register token, read as .x
    Src Lit(float value) { return Swz(Literal(value), SW_X); }
    void Refuse(uint32_t result) {
        if (m_result == DDI_SHADER_GEN_OK) m_result = result;
    }

    // Instructions.
    void Op(uint32_t op, uint32_t dst, uint32_t mask, const Src& a);
    void Op(uint32_t op, uint32_t dst, uint32_t mask, const Src& a, const Src& b);
    void Op(uint32_t op, uint32_t dst, uint32_t mask, const Src& a, const Src& b, const Src& c);
    void Dcl(uint32_t usage, uint32_t index, uint32_t reg);
    void Normalize(uint32_t reg);

    // Values (DdiShaderGenValues.cpp).
    uint32_t Matrix();  // M: grBones relative to a0.x when skinned, else grWorld
    uint32_t ObjectDirection(const Src& d);  // new temporary: d through the transpose of M
    uint32_t Value(uint32_t value);
    uint32_t ViewDepth(uint32_t* scratch);  // register whose .z is the view depth

    // Steps.
    void Position(uint32_t keep);
    void Lighting();                              // DdiShaderGenLight.cpp
    void TexCoords();                             // DdiShaderGenTexFog.cpp
    void Fog();
    void PlaceLiterals();
};

}  // namespace IDdiShaderGen
