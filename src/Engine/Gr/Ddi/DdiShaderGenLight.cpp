// Lighting into oD0 (and oD1 in dual mode): ambient plus directional and omni terms, or a
// copy of the vertex colour, or white when the vertex has no normal.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiShaderGenInternal.h"

namespace IDdiShaderGen {

namespace {
// The two vertex colour outputs of vs_1_1, oD0 and oD1.
constexpr uint32_t OUT_D0 = REG_ATTROUT | 0, OUT_D1 = REG_ATTROUT | 1;
}

// Picks the source by what the vertex carries, colour before normal, so a vertex with colour
// ignores the light counts. In the lit path the key must ask for diffuse or dual, since the sums
// exist only for those bits. In dual mode directional light 0 goes to accum, while ambient and the
// other lights go to accumDual.
void CShaderGen::Lighting() {
    uint32_t key = m_key.lightingKey;
    uint32_t diffuse = key & DDI_SHADER_GEN_DIFFUSE, dual = key & DDI_SHADER_GEN_DUAL;
    uint32_t facing = key & DDI_SHADER_GEN_FACING, halved = key & DDI_SHADER_GEN_HALVED;
    uint32_t dirCount = key & DDI_SHADER_GEN_DIR_MASK;
    uint32_t omniCount = (key & DDI_SHADER_GEN_OMNI_MASK) >> DDI_SHADER_GEN_OMNI_SHIFT;

    // Asked for before the early returns, so the facing value and the world normal, position and
    // eye direction behind it hold their registers even when the colour is merely copied.
    uint32_t facingReg = facing ? Value(VAL_FACING) : NONE;
    if (m_format.color) {
        if (diffuse) Op(OP_MOV, OUT_D0, XYZW, Src{V_COLOR});
        if (dual) Op(OP_MOV, OUT_D1, XYZW, Src{V_COLOR});
        return;
    }
    if (!m_format.normal) {
        if (diffuse) Op(OP_MOV, OUT_D0, XYZW, Lit(1.0f));
        if (dual) Op(OP_MOV, OUT_D1, XYZW, Lit(1.0f));
        return;
    }

    uint32_t ambient = AllocConst(DDI_CONST_LIGHT_AMBIENT, 1);
    Src zero = Lit(0.0f);
    uint32_t accum = NONE, accumDual = NONE;
    if (diffuse) accum = m_temp[VAL_LIGHT_ACCUM] = AllocTemp();
    if (dual) {
        accumDual = m_temp[VAL_LIGHT_ACCUM_DUAL] = AllocTemp();
        // With both sums in use ambient seeds accumDual alone, so accum has to start from zero; a
        // temporary has no defined content before its first write.
        if (diffuse) Op(OP_MOV, accum, XYZW, zero);
    }
    Op(OP_MOV, dual ? accumDual : accum, XYZW, Src{ambient});

    // Without `diffuse` the first directional light has no output of its own: it is skipped.
    uint32_t first = diffuse ? 0 : 1;
    // With dirCount 3 and no diffuse bit, lights 1 and 2 are summed and light 0 is left out.
    if (first < dirCount) {
        uint32_t normal = Value(VAL_NORMAL_WORLD);
        uint32_t t = AllocTemp();
        zero = Lit(0.0f);
        for (uint32_t i = first; i < dirCount; ++i) {
            // The constant points the way the light travels, so it is negated to get the cosine
            // between the normal and the direction to the light.
            Op(OP_DP3, t, X, Src{normal}, Neg(Src{AllocConst(DDI_CONST_LIGHT_DIR_DIR0 + i, 1)}));
            if (key & DDI_SHADER_GEN_WRAPPED) {
                // Wrapped lighting is (0.5 * cos + 0.5) squared: cosine 1 gives 1, 0 gives 0.25
                // and -1 gives 0.
                Src half = Lit(0.5f);
                Op(OP_MAD, t, X, Swz(t, SW_X), half, half);
                Op(OP_MUL, t, X, Swz(t, SW_X), Swz(t, SW_X));
            }
            // The facing factor takes the place of the clamp: a cosine of -0.5 with facing -0.8
            // gives 0.4, so a surface seen from behind is lit from behind.
            if (facing)
                Op(OP_MUL, t, X, Swz(t, SW_X), Swz(facingReg, SW_X));
            else
                Op(OP_MAX, t, X, Swz(t, SW_X), zero);
            uint32_t target = dual && i > 0 ? accumDual : accum;
            Op(OP_MAD, target, XYZW, Swz(t, SW_X), Src{AllocConst(DDI_CONST_LIGHT_DIR_DIFFUSE0 + i, 1)}, Src{target});
        }
        FreeTemp(t);
    }

    if (omniCount) {
        uint32_t posWorld = Value(VAL_POS_WORLD);
        uint32_t normal = Value(VAL_NORMAL_WORLD);
        uint32_t s = AllocTemp(), t = AllocTemp(), l = AllocTemp();
        zero = Lit(0.0f);
        uint32_t target = dual ? accumDual : accum;
        ASSERT(target != NONE);
        for (uint32_t i = 0; i < omniCount; ++i) {
            uint32_t pos = AllocConst(DDI_CONST_LIGHT_PT_POS0 + i, 1);
            Op(OP_ADD, l, XYZW, Src{pos}, Neg(Src{posWorld}));
            // l.w first holds the squared distance, then 1 / distance, which both normalizes l and
            // serves as the falloff below.
            Op(OP_DP3, l, W, Src{l}, Src{l});
            Op(OP_RSQ, l, W, Swz(l, SW_W));
            Op(OP_MUL, l, XYZ, Src{l}, Swz(l, SW_W));
            Op(OP_DP3, t, XYZW, Src{normal}, Src{l});
            if (facing)
                Op(OP_MUL, t, XYZW, Src{t}, Swz(facingReg, SW_X));
            else
                Op(OP_MAX, t, XYZW, Src{t}, zero);
            // term / distance x attenuation numerator, nothing at or beyond the range.
            Op(OP_MUL, t, XYZW, Src{t}, Swz(l, SW_W));
            // Turns 1 / distance back into distance for the range test, so it must follow the
            // multiply that still needs the reciprocal. With cosine 0.5, distance 4, numerator 2
            // and range 10 the term is 0.5 * 0.25 * 2 = 0.25, and 4 < 10 keeps it.
            Op(OP_RCP, l, W, Swz(l, SW_W));
            Op(OP_MUL, t, XYZW, Src{t}, Swz(pos, SW_W));
            uint32_t color = AllocConst(DDI_CONST_LIGHT_PT_DIFFUSE0 + i, 1);
            Op(OP_SLT, s, X, Swz(l, SW_W), Swz(color, SW_W));
            Op(OP_MUL, t, XYZW, Src{t}, Swz(s, SW_X));
            Op(OP_MAD, target, XYZW, Src{t}, Src{color}, Src{target});
        }
        FreeTemp(s), FreeTemp(t), FreeTemp(l);
    }

    if (!dual) {
        Src one = Lit(1.0f);
        if (halved)
            Op(OP_MUL, OUT_D0, XYZ, Src{accum}, Lit(0.5f));
        else
            Op(OP_MOV, OUT_D0, XYZ, Src{accum});
        Op(OP_MOV, OUT_D0, W, one);
    } else {
        // The empty operand is a placeholder; each use of half below is guarded by halved.
        Src half = halved ? Lit(0.5f) : Src{};
        if (diffuse && dirCount + omniCount == 1) {
            // One light: oD0 is its sum alone.
            if (halved)
                Op(OP_MUL, OUT_D0, XYZW, Src{accum}, half);
            else
                Op(OP_MOV, OUT_D0, XYZW, Src{accum});
        } else if (diffuse) {
            uint32_t d = AllocTemp();
            Op(OP_MIN, d, XYZW, Src{accumDual}, Lit(0.0f));
            if (halved) {
                Op(OP_ADD, d, XYZW, Src{accum}, Src{d});
                Op(OP_MUL, OUT_D0, XYZW, Src{d}, half);
            } else {
                Op(OP_ADD, OUT_D0, XYZW, Src{accum}, Src{d});
            }
            FreeTemp(d);
        }
        if (halved)
            Op(OP_MUL, OUT_D1, XYZ, Src{accumDual}, half);
        else
            Op(OP_MOV, OUT_D1, XYZ, Src{accumDual});
        Op(OP_MOV, OUT_D1, W, Lit(1.0f));
    }
    // Unlike the cached values, the sums are finished once the outputs are written, so their
    // registers go back to the allocator.
    if (accum != NONE) FreeTemp(accum);
    if (accumDual != NONE) FreeTemp(accumDual);
}

}  // namespace IDdiShaderGen
