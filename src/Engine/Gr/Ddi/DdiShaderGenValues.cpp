// The intermediate values: each is computed on its first request into a temporary that stays
// reserved to the end of the shader; later requests reuse it. A value's temporary is taken
// when it is first written, after the values it is made from.
#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiShaderGenInternal.h"

namespace IDdiShaderGen {

// Returns the token of the first row; callers add 1 and 2 for the others. That works for bones
// too, because the relative flag lies above the register number. For a skinned vertex a0.x must be
// loaded before any instruction reads through this token.
uint32_t CShaderGen::Matrix() {
    if (m_format.skinned) return AllocConst(DDI_CONST_BONES, 3 * m_key.boneCount) | REG_RELATIVE;
    return AllocConst(DDI_CONST_WORLD, 3);
}

// Sums the rows of M weighted by d.x, d.y and d.z, which turns a world direction back into object
// space. The swizzle of d is replaced but its negation is kept. The length follows the scale of M,
// so a scale of 2 doubles it, and w only collects the translation column. The caller owns the
// returned temporary and must free it.
uint32_t CShaderGen::ObjectDirection(const Src& d) {
    uint32_t m = Matrix();
    uint32_t r = AllocTemp();
    Src x = d, y = d, z = d;
    x.swizzle = SW_X, y.swizzle = SW_Y, z.swizzle = SW_Z;
    Op(OP_MUL, r, XYZW, x, Src{m});
    Op(OP_MAD, r, XYZW, y, Src{m + 1}, Src{r});
    Op(OP_MAD, r, XYZW, z, Src{m + 2}, Src{r});
    return r;
}

uint32_t CShaderGen::ViewDepth(uint32_t* scratch) {
    *scratch = NONE;
    // Takes the cheapest route to the depth: a view position already made, else one DP4 with the
    // row that yields z. When *scratch stays NONE the register belongs to the value cache and must
    // not be freed; otherwise the caller frees it, and only its z is written.
    if (m_temp[VAL_POS_VIEW] != NONE) return m_temp[VAL_POS_VIEW];
    uint32_t t = AllocTemp();
    if (m_temp[VAL_POS_WORLD] == NONE)
        Op(OP_DP4, t, Z, Src{V_POSITION}, Src{AllocConst(DDI_CONST_WORLD_VIEW, 3) + 2});
    else
        Op(OP_DP4, t, Z, Src{m_temp[VAL_POS_WORLD]}, Src{AllocConst(DDI_CONST_VIEW, 3) + 2});
    *scratch = t;
    return t;
}

// Recurses for the values a value depends on, so those dependencies must never form a cycle. The
// register returned is shared by later requests: callers read it but neither write nor free it.
uint32_t CShaderGen::Value(uint32_t value) {
    // VAL_COUNT also marks the position input in the texture-coordinate table, so callers must
    // sort that out before asking.
    ASSERT(value < VAL_COUNT);
    if (m_temp[value] != NONE) return m_temp[value];
    uint32_t r = NONE;
    switch (value) {
    case VAL_NORMAL:
    case VAL_TANGENT:
    case VAL_BINORMAL:
        // A vector the vertex lacks reads as zero, as a missing vertex element would; reading
        // an undeclared input would make a shader no device accepts.
        r = Literal(0.0f);
        break;
    case VAL_POS_WORLD: {
        Src one = Lit(1.0f);
        uint32_t m = Matrix();
        r = AllocTemp();
        Op(OP_M4X3, r, XYZ, Src{V_POSITION}, Src{m});
        // M4X3 writes only xyz. Without w = 1 a later multiply by the view matrix would lose its
        // translation.
        Op(OP_MOV, r, W, one);
        break;
    }
    case VAL_POS_VIEW:
        // The combined world-view matrix knows nothing of bones, so a skinned position goes
        // through world space first; a rigid one needs a single transform.
        if (m_format.skinned) {
            uint32_t posWorld = Value(VAL_POS_WORLD);
            uint32_t view = AllocConst(DDI_CONST_VIEW, 3);
            r = AllocTemp();
            Op(OP_M4X3, r, XYZ, Src{posWorld}, Src{view});
        } else {
            uint32_t worldView = AllocConst(DDI_CONST_WORLD_VIEW, 3);
            r = AllocTemp();
            Op(OP_M4X3, r, XYZ, Src{V_POSITION}, Src{worldView});
        }
        Op(OP_MOV, r, W, Lit(1.0f));
        break;
    case VAL_NORMAL_WORLD: {
        uint32_t m = Matrix();
        r = AllocTemp();
        Op(OP_M3X3, r, XYZ, Src{Value(VAL_NORMAL)}, Src{m});
        Normalize(r);
        break;
    }
    case VAL_NORMAL_VIEW:
        // Same split as for the view position: the bones apply only on the way to world space.
        if (m_format.skinned) {
            uint32_t normalWorld = Value(VAL_NORMAL_WORLD);
            uint32_t view = AllocConst(DDI_CONST_VIEW, 3);
            r = AllocTemp();
            Op(OP_M3X3, r, XYZ, Src{normalWorld}, Src{view});
        } else {
            uint32_t worldView = AllocConst(DDI_CONST_WORLD_VIEW, 3);
            r = AllocTemp();
            Op(OP_M3X3, r, XYZ, Src{Value(VAL_NORMAL)}, Src{worldView});
        }
        // Computed directions are normalized: a world matrix may scale.
        Normalize(r);
        break;
    case VAL_NORMAL_TANGENT: {
        // In tangent space the normal is the z axis itself, so this is the constant (0, 0, 1, 1)
        // for every vertex.
        Src zero = Lit(0.0f), one = Lit(1.0f);
        r = AllocTemp();
        Op(OP_MOV, r, XY, zero);
        Op(OP_MOV, r, ZW, one);
        break;
    }
    case VAL_EYE_DIR_WORLD: {
        uint32_t posWorld = Value(VAL_POS_WORLD);
        uint32_t camera = AllocConst(DDI_CONST_CAMERA_POSITION, 1);
        r = AllocTemp();
        // Points from the surface to the camera.
        Op(OP_ADD, r, XYZ, Src{camera}, Neg(Src{posWorld}));
        Normalize(r);
        break;
    }
    case VAL_EYE_DIR_VIEW: {
        uint32_t posView = Value(VAL_POS_VIEW);
        r = AllocTemp();
        // The camera is the origin of view space, so the negated position already points to it.
        // The length is worked out in r.w, which keeps 1 / length afterwards.
        Op(OP_DP3, r, W, Src{posView}, Src{posView});
        Op(OP_RSQ, r, W, Swz(r, SW_W));
        Op(OP_MUL, r, XYZ, Neg(Src{posView}), Swz(r, SW_W));
        break;
    }
    case VAL_EYE_DIR_TANGENT: {
        uint32_t eye = Value(VAL_EYE_DIR_WORLD);
        // Tangent, binormal and normal are object-space inputs, so the world direction is brought
        // back to object space before it is projected on them.
        uint32_t t = ObjectDirection(Src{eye});
        r = AllocTemp();
        Op(OP_DP3, r, X, Src{Value(VAL_TANGENT)}, Neg(Src{t}));
        Op(OP_DP3, r, Y, Src{Value(VAL_BINORMAL)}, Neg(Src{t}));
        Op(OP_DP3, r, Z, Src{Value(VAL_NORMAL)}, Neg(Src{t}));
        FreeTemp(t);
        Normalize(r);
        break;
    }
    case VAL_HALF_ANGLE_WORLD: {
        uint32_t eye = Value(VAL_EYE_DIR_WORLD);
        uint32_t light = AllocConst(DDI_CONST_LIGHT_DIR_DIR0, 1);
        r = AllocTemp();
        // Eye direction plus direction to light 0, whose constant points away from the light. Eye
        // (0, 0, 1) and light (0, -1, 0) sum to (0, 1, 1), normalized to about (0, 0.71, 0.71).
        Op(OP_ADD, r, XYZ, Src{eye}, Neg(Src{light}));
        Normalize(r);
        break;
    }
    case VAL_HALF_ANGLE_TANGENT: {
        uint32_t half = Value(VAL_HALF_ANGLE_WORLD);
        uint32_t t = ObjectDirection(Src{half});
        r = AllocTemp();
        Op(OP_DP3, r, X, Src{Value(VAL_TANGENT)}, Src{t});
        Op(OP_DP3, r, Y, Src{Value(VAL_BINORMAL)}, Src{t});
        Op(OP_DP3, r, Z, Src{Value(VAL_NORMAL)}, Src{t});
        FreeTemp(t);
        Normalize(r);
        break;
    }
    case VAL_HALF_ANGLE_VIEW: {
        uint32_t half = Value(VAL_HALF_ANGLE_WORLD);
        uint32_t view = AllocConst(DDI_CONST_VIEW, 3);
        r = AllocTemp();
        // Rotates by the three view rows. The result is not normalized again, so it has unit
        // length only while grView is a pure rotation.
        Op(OP_DP3, r, X, Src{half}, Src{view});
        Op(OP_DP3, r, Y, Src{half}, Src{view + 1});
        Op(OP_DP3, r, Z, Src{half}, Src{view + 2});
        break;
    }
    case VAL_LIGHT_DIR_WORLD: {
        uint32_t light = AllocConst(DDI_CONST_LIGHT_DIR_DIR0, 1);
        r = AllocTemp();
        Op(OP_MOV, r, XYZW, Src{light});
        Op(OP_MOV, r, XYZW, Neg(Src{r}));
        break;
    }
    case VAL_LIGHT_DIR_OBJECT: {
        uint32_t light = AllocConst(DDI_CONST_LIGHT_DIR_DIR0, 1);
        // The copy is needed because ObjectDirection multiplies by matrix constants, and one
        // vs_1_1 instruction cannot read a second constant register.
        uint32_t u = AllocTemp();
        Op(OP_MOV, u, XYZW, Src{light});
        r = ObjectDirection(Neg(Src{u}));
        FreeTemp(u);
        break;
    }
    case VAL_LIGHT_DIR_TANGENT: {
        uint32_t light = AllocConst(DDI_CONST_LIGHT_DIR_DIR0, 1);
        // r first carries the copy of the light constant and is overwritten with the result once
        // ObjectDirection has read it.
        r = AllocTemp();
        Op(OP_MOV, r, XYZW, Src{light});
        uint32_t t = ObjectDirection(Neg(Src{r}));
        Op(OP_DP3, r, X, Src{Value(VAL_TANGENT)}, Src{t});
        Op(OP_DP3, r, Y, Src{Value(VAL_BINORMAL)}, Src{t});
        Op(OP_DP3, r, Z, Src{Value(VAL_NORMAL)}, Src{t});
        FreeTemp(t);
        Normalize(r);
        break;
    }
    case VAL_FACING: {
        uint32_t normal = Value(VAL_NORMAL_WORLD);
        uint32_t eye = Value(VAL_EYE_DIR_WORLD);
        r = AllocTemp();
        // Positive when the surface is turned to the camera, negative when seen from behind. Only
        // x is written, so readers must swizzle to x.
        Op(OP_DP3, r, X, Src{eye}, Src{normal});
        break;
    }
    default:
        // The lighting sums are set by their step, never asked.
        FATAL_SWITCH(value);
    }
    // Stored only after the code for the value is written; from here on requests return at the
    // top.
    m_temp[value] = r;
    return r;
}

}  // namespace IDdiShaderGen
