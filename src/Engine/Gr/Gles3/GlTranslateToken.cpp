/*
 * Reads a Direct3D shader token stream and interprets its parts for the translator. Tokens come
 * one at a time from a cursor held in the translator. An opcode and the shader's version select a
 * table row, and register types are unpacked from parameter tokens.
 */
#include "Engine/Gr/Gles3/GlTranslateInternal.h"

namespace IGles3 {

namespace {

// Pixel versions (0xFFFF in the high half) compare above every vertex version (0xFFFE), so a VS_20
// minimum also admits all pixel shaders, while PS_14 and PS_20 rows never match a vertex shader.
constexpr uint32_t VS_20 = 0xFFFE0200, VS_30 = 0xFFFE0300, PS_14 = 0xFFFF0104, PS_20 = 0xFFFF0200;

// Scanned in order: the first row with the opcode whose minimum version the shader meets.
const GlOpcode s_opcodes[] = {
    {0, 0, "nop", 0},
    {0, 1, "mov", 2},
    {0, 2, "add", 3},
    {0, 3, "sub", 3},
    {0, 4, "mad", 4},
    {0, 5, "mul", 3},
    {0, 6, "rcp", 2},
    {0, 7, "rsq", 2},
    {0, 8, "dp3", 3},
    {0, 9, "dp4", 3},
    {0, 10, "min", 3},
    {0, 11, "max", 3},
    {0, 12, "slt", 3},
    {0, 13, "sge", 3},
    {0, 14, "exp", 2},
    {0, 15, "log", 2},
    {0, 16, "lit", 2},
    {0, 17, "dst", 3},
    {0, 18, "lrp", 4},
    {0, 19, "frc", 2},
    {0, 20, "m4x4", 3},
    {0, 21, "m4x3", 3},
    {0, 22, "m3x4", 3},
    {0, 23, "m3x3", 3},
    {0, 24, "m3x2", 3},
    {0, 31, "dcl", -1},
    {VS_20, 32, "pow", 3},
    {0, 33, "crs", 3},
    {0, 34, "sgn", 4},
    {VS_20, 35, "abs", 2},
    {0, 36, "nrm", 2},
    {0, 37, "sincos", 2},
    {0, 38, "rep", 1},
    {0, 39, "endrep", 0},
    {0, 40, "if", 2},
    {0, 41, "ifc", 2},
    {0, 42, "else", 0},
    {0, 43, "endif", 0},
    {VS_20, 46, "mova", 2},
    {0, 47, "defb", 2},
    {0, 48, "defi", 5},
    {PS_14, 64, "texcrd", 2},
    {0, 64, "texcoord", 1},
    {0, 65, "texkill", 1},
    {PS_20, 66, "texld", 3},
    {PS_14, 66, "texld", 2},
    {0, 66, "tex", 1},
    {0, 67, "texbem", 2},
    {0, 68, "texbeml", 2},
    {0, 69, "texreg2ar", 2},
    {0, 70, "texreg2gb", 2},
    {0, 71, "texm3x2pad", 2},
    {0, 72, "texm3x2tex", 2},
    {0, 73, "texm3x3pad", 2},
    {0, 74, "texm3x3tex", 2},
    {0, 76, "texm3x3spec", 3},
    {0, 77, "texm3x3vspec", 2},
    {0, 78, "expp", 2},
    {0, 79, "logp", 2},
    {0, 80, "cnd", 4},
    {0, 81, "def", 5},
    {0, 88, "cmp", 4},
    {0, 89, "bem", 3},
    {0, 90, "dp2add", 4},
    {0, 91, "dsx", 2},
    {0, 92, "dsy", 2},
    {0, 93, "texldd", 5},
    {0, 94, "setp", 3},
    {VS_30, 95, "texldl", 3},
    {PS_14, 0xFFFD, "phase", -1},
    {0, 0xFFFE, "comment", -1},
    {0, 0xFFFF, "end", 0},
};

}  // namespace

uint32_t GlNextToken(GlTranslator& t) {
    // Past the end the cursor stays put and 0 is returned. Since 0 is also a valid token (nop),
    // only the failed flag tells them apart.
    if (t.pos >= t.count) {
        t.failed = 1;
        return 0;
    }
    return t.tokens[t.pos++];
}

// Rows sharing an opcode must run from highest minimum to lowest: for opcode 66, version
// 0xFFFF0104 skips the PS_20 row and takes the two-operand "texld".
const GlOpcode* GlFindOpcode(uint32_t opcode, uint32_t version) {
    for (const GlOpcode& row : s_opcodes)
        if (row.opcode == opcode && row.minVersion <= version)
            return &row;
    return nullptr;
}

// The five-bit type is split: bits 28-30 give its low three bits, bits 11-12 its high two.
// 0x800F0800 gives 0 | 8 = 8.
uint32_t GlRegisterType(uint32_t token) { return ((token >> 28) & 0x7) | ((token >> 8) & 0x18); }

}  // namespace IGles3
