// Texture-coordinate outputs, in entry order, and the fog factor.
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/Ddi/DdiShaderGenInternal.h"

namespace IDdiShaderGen {

namespace {
// Computed colours start at oD0; each further colour entry takes the next attribute output.
constexpr uint32_t OUT_D0 = REG_ATTROUT | 0;

// The vector of a computed entry by coordinate index 8-12 and space 0-3; NONE: no such vector.
constexpr uint32_t COMPUTED[5][4] = {
    {NONE, VAL_EYE_DIR_TANGENT, VAL_EYE_DIR_VIEW, VAL_EYE_DIR_WORLD},
    {NONE, VAL_HALF_ANGLE_TANGENT, VAL_HALF_ANGLE_VIEW, VAL_HALF_ANGLE_WORLD},
    {VAL_LIGHT_DIR_OBJECT, VAL_LIGHT_DIR_TANGENT, NONE, VAL_LIGHT_DIR_WORLD},
    {VAL_NORMAL, VAL_NORMAL_TANGENT, VAL_NORMAL_VIEW, VAL_NORMAL_WORLD},
    {VAL_COUNT, VAL_COUNT, VAL_POS_VIEW, VAL_POS_WORLD},  // VAL_COUNT: the position input v0
};
// Normal by space in the order object, tangent, view, world. The index must be checked to be below
// 4 first.
constexpr uint32_t SPACE_NORMAL[4] = {VAL_NORMAL, VAL_NORMAL_TANGENT, VAL_NORMAL_VIEW, VAL_NORMAL_WORLD};
}  // namespace

// Each entry picks a source vector v, passes it through the optional reflection, screen and matrix
// steps in that order, and writes one output. Colour and coordinate outputs are counted apart, so
// an output number can differ from the entry number. scratch names the one temporary the entry
// owns: a step that replaces v allocates its result first, and frees the old scratch only after
// the last read of v.
void CShaderGen::TexCoords() {
    uint32_t colorOut = 0, coordOut = 0;
    for (uint32_t i = 0; i < m_key.texGenCount; ++i) {
        uint32_t w = m_key.texGen[i];
        if (w == DDI_SHADER_GEN_NO_TEXGEN) {
            // An empty entry still uses up a coordinate output, so later entries keep their
            // numbers: set 0, empty, set 1 write oT0, zero to oT1, and oT2.
            Op(OP_MOV, REG_TEXCRDOUT | coordOut++, XY, Lit(0.0f));
            continue;
        }
        uint32_t coordIndex = w & 0xF, space = (w >> DDI_TEXGEN_SPACE_SHIFT) & 0xF;
        uint32_t scratch = NONE;  // this entry's own temporary, freed at its end
        Src v;
        if (!(coordIndex & DDI_TEXGEN_COMPUTED)) {
            if (coordIndex >= m_format.texSetCount) {
                // The vertex lacks the set: zero, and the output still advances.
                if (w & DDI_TEXGEN_COLOR)
                    Op(OP_MOV, OUT_D0 + colorOut++, XYZW, Lit(0.0f));
                else
                    Op(OP_MOV, REG_TEXCRDOUT | coordOut++, XY, Lit(0.0f));
                continue;
            }
            v = Src{V_TEXCOORD0 + coordIndex};
        } else if (coordIndex == DDI_TEXGEN_DEPTH) {
            // (z / w, 1 / w) of the projected position, kept when an entry is exactly 13.
            if (m_temp[VAL_OPOS] == NONE) {
                Refuse(DDI_SHADER_GEN_BAD_TEXGEN);
                continue;
            }
            scratch = AllocTemp();
            // The reciprocal comes first because the next instruction multiplies by it: z 5 and w
            // 10 give y = 0.1, then x = 0.5.
            Op(OP_RCP, scratch, Y, Swz(m_temp[VAL_OPOS], SW_W));
            Op(OP_MUL, scratch, X, Swz(m_temp[VAL_OPOS], SW_Z), Swz(scratch, SW_Y));
            v = Src{scratch};
        } else if (coordIndex > DDI_TEXGEN_DEPTH) {
            // 14 and 15 name nothing; the word may come from a material file.
            Refuse(DDI_SHADER_GEN_BAD_TEXGEN);
            continue;
        } else {
            // The space field is four bits wide while the table has four columns, so the test
            // keeps the lookup in bounds. A pair without a vector is logged and reads as zero, and
            // is not refused by itself.
            uint32_t value = space < 4 ? COMPUTED[coordIndex - DDI_TEXGEN_EYE][space] : NONE;
            if (value == NONE) {
                LogMsgA(LOG_ERROR, "Unhandled vector / space combination %u, %u.", coordIndex, space);
                v = Lit(0.0f);
            } else if (value == VAL_COUNT) {
                v = Src{V_POSITION};
            } else {
                v = Src{Value(value)};
            }
        }

        // Number of components the coordinate output receives. Vectors that need a third component
        // get it without the flag, and the XYZW flag overrides both.
        uint32_t components = 2;
        if ((w & DDI_TEXGEN_XYZ) || coordIndex == DDI_TEXGEN_HALF_ANGLE || coordIndex == DDI_TEXGEN_LIGHT ||
            (coordIndex == DDI_TEXGEN_EYE && space == DDI_TEXGEN_TANGENT))
            components = 3;
        if (w & DDI_TEXGEN_XYZW) components = 4;

        if (w & DDI_TEXGEN_REFLECT) {
            // The reflection needs the normal of the entry's space; no other space has one.
            if (space >= 4) {
                Refuse(DDI_SHADER_GEN_BAD_TEXGEN);
                if (scratch != NONE) FreeTemp(scratch);
                continue;
            }
            // Builds 2 * (v . n) * n - v, the mirror of v about the normal. For v = (0.6, 0, 0.8)
            // and n = (0, 0, 1) the doubled dot of -v is -1.6, and the result is (-0.6, 0, 0.8).
            uint32_t t = AllocTemp();
            uint32_t n = Value(SPACE_NORMAL[space]);
            Op(OP_DP3, t, XYZW, Neg(v), Src{n});
            Op(OP_ADD, t, XYZW, Src{t}, Src{t});
            Op(OP_MAD, t, XYZ, Neg(Src{t}), Src{n}, Neg(v));
            if (scratch != NONE) FreeTemp(scratch);
            scratch = t;
            v = Src{t};
        }
        if (w & DDI_TEXGEN_SCREEN) {
            uint32_t t = AllocTemp();
            // Maps -1..1 to 0..1 with y flipped: (-1, 1) becomes (0, 0) and (1, -1) becomes (1,
            // 1). There is no divide by w here.
            Src half = Lit(0.5f);
            Src x = v, y = Neg(v);
            x.swizzle = SW_X, y.swizzle = SW_Y;
            Op(OP_MAD, t, X, x, half, half);
            Op(OP_MAD, t, Y, y, half, half);
            if (scratch != NONE) FreeTemp(scratch);
            scratch = t;
            v = Src{t};
            components = 2;
        }
        if (w & (DDI_TEXGEN_MATRIX_2D | DDI_TEXGEN_MATRIX_3D)) {
            // The matrix belongs to the entry index i, not to the coordinate set or the output
            // number. There are eight such kinds, so i must stay below 8.
            uint32_t rows = AllocConst(DDI_CONST_TEX_TRANS0 + i, 3);
            Src one = Lit(1.0f);
            uint32_t q = AllocTemp(), r = AllocTemp();
            uint32_t as2d = w & DDI_TEXGEN_MATRIX_2D;
            // q is v filled up with ones: (x, y, 1, 1) for a 2D matrix, (x, y, z, 1) for a 3D one.
            // In the 2D case the third column therefore acts as a translation: x 0.25 with row (2,
            // 0, 0.1, 0) gives 0.6.
            Op(OP_MOV, q, as2d ? XY : XYZ, v);
            Op(OP_MOV, q, as2d ? ZW : W, one);
            Op(OP_DP4, r, X, Src{q}, Src{rows});
            Op(OP_DP4, r, Y, Src{q}, Src{rows + 1});
            if (components == 4 || (components == 3 && !as2d)) Op(OP_DP4, r, ZW, Src{q}, Src{rows + 2});
            // The third row was not evaluated for this case, so r.z is unwritten and must not be
            // output.
            if (as2d && components == 3) components = 2;
            FreeTemp(q);
            if (scratch != NONE) FreeTemp(scratch);
            scratch = r;
            v = Src{r};
        }

        if (w & DDI_TEXGEN_COLOR) {
            // Colour outputs hold 0..1, so a signed vector is packed as 0.5 * v + 0.5: -1 becomes
            // 0 and 1 becomes 1.
            Src half = Lit(0.5f);
            if (w & DDI_TEXGEN_COLOR_WYZX) v.swizzle = SW_WYZX;
            Op(OP_MAD, OUT_D0 + colorOut++, XYZW, v, half, half);
        } else {
            Op(OP_MOV, REG_TEXCRDOUT | coordOut++, components == 4 ? XYZW : components == 3 ? XYZ : XY, v);
        }
        // Frees only what the entry allocated itself. Registers returned by Value() are shared
        // with later steps and never land in scratch.
        if (scratch != NONE) FreeTemp(scratch);
    }
}

void CShaderGen::Fog() {
    uint32_t mode = (m_key.lightingKey & DDI_SHADER_GEN_HAZE_MASK) >> DDI_SHADER_GEN_HAZE_SHIFT;
    switch (mode) {
    case DDI_SHADER_GEN_HAZE_LINEAR: {
        uint32_t p = AllocConst(DDI_CONST_HAZE_PARAMS, 1);
        uint32_t scratch;
        uint32_t z = ViewDepth(&scratch);
        // The factor is P.w - z * P.z: with P.z 0.01 and P.w 1.5, depth 50 gives 1 and depth 150
        // gives 0.
        Op(OP_MAD, OUT_FOG, XYZW, Neg(Swz(z, SW_Z)), Swz(p, SW_Z), Swz(p, SW_W));
        if (scratch != NONE) FreeTemp(scratch);
        break;
    }
    case DDI_SHADER_GEN_HAZE_HEIGHT: {
        // max(min(linear fog, height fog), 1 - z * H.y)
        uint32_t posWorld = Value(VAL_POS_WORLD);
        uint32_t p = AllocConst(DDI_CONST_HAZE_PARAMS, 1);
        uint32_t h = AllocConst(DDI_CONST_HAZE_HEIGHT, 1);
        Src one = Lit(1.0f);
        uint32_t d = AllocTemp();
        uint32_t scratch;
        uint32_t z = ViewDepth(&scratch);
        Op(OP_MAD, d, X, Neg(Swz(z, SW_Z)), Swz(p, SW_Z), Swz(p, SW_W));
        Op(OP_MAD, d, Y, Neg(Swz(posWorld, SW_Z)), Swz(h, SW_Z), Swz(h, SW_W));
        // A vs_1_1 instruction can read only one constant register, so the literal is first moved
        // into d.w; the next MAD can then combine it with H.
        Op(OP_MOV, d, W, one);
        Op(OP_MAD, d, Z, Neg(Swz(z, SW_Z)), Swz(h, SW_Y), Swz(d, SW_W));
        Op(OP_MIN, d, X, Swz(d, SW_X), Swz(d, SW_Y));
        // The last term is a floor under the other two: linear 0.3 and height 0.6 give 0.3, but a
        // floor of 0.5 raises the result to 0.5.
        Op(OP_MAX, OUT_FOG, XYZW, Swz(d, SW_X), Swz(d, SW_Z));
        FreeTemp(d);
        if (scratch != NONE) FreeTemp(scratch);
        break;
    }
    case DDI_SHADER_GEN_HAZE_NONE:
        break;
    default:
        // The back ends build the haze mode from their fog state: 0, 1 or 2 only.
        FATAL_SWITCH(hazeMode);
    }
}

}  // namespace IDdiShaderGen
