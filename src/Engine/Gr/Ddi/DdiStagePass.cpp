/*
 * Turns a shader's planned passes into flat lists of device state words that fixed-function
 * texture stages can run. DdiStagePassesBuild asks the query table for one pass at a time, and the
 * builder appends each pass to a single shared word vector, noting where it begins and how many
 * definitions it took. When a pass cannot be expressed, its words are cut off again and the
 * planner is asked for a shorter one. The result is whole or empty: words are kept only once a
 * pass marked as the last has been built. The remaining functions read that result by offset, so
 * they are for use after the build.
 */
#include "Engine/Gr/Ddi/DdiStagePass.h"

#include <bit>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/Ddi/DdiBatch.h"
#include "Engine/Gr/Ddi/DdiStateDefaults.h"
#include "Engine/Gr/Ddi/GrStageDef.h"

namespace {

constexpr uint32_t NONE = DDI_STAGE_NONE;
constexpr uint32_t TEXOP_COUNT = 24;  // GR_TEXOPS
constexpr uint32_t TEXOP_KEEP_ALPHA = 16;
constexpr uint32_t TEXOP_BUMP = 23;
constexpr uint32_t GR_METRIC_FILTERING = 12;  // 1: force anisotropic and trilinear filtering
constexpr uint32_t DDI_TYPE_SHADER = 7;

// The device states the blocks hold, in the numbering both back ends' state caches read.
constexpr uint32_t TSS_COLOROP = 1, TSS_COLORARG1 = 2, TSS_COLORARG2 = 3, TSS_ALPHAOP = 4, TSS_ALPHAARG1 = 5;
constexpr uint32_t TSS_ALPHAARG2 = 6, TSS_TEXTURETRANSFORMFLAGS = 24;
constexpr uint32_t SAMP_ADDRESSU = 1, SAMP_ADDRESSV = 2, SAMP_MAGFILTER = 5, SAMP_MINFILTER = 6;
constexpr uint32_t SAMP_MIPFILTER = 7, SAMP_MIPMAPLODBIAS = 8, SAMP_MAXANISOTROPY = 10;
constexpr uint32_t RS_FILLMODE = 8, RS_ALPHATESTENABLE = 15, RS_SRCBLEND = 19, RS_DESTBLEND = 20;
constexpr uint32_t RS_CULLMODE = 22, RS_ALPHAREF = 24, RS_ALPHAFUNC = 25, RS_ALPHABLENDENABLE = 27;
constexpr uint32_t RS_STENCILPASS = 55, RS_STENCILFUNC = 56;
constexpr uint32_t FILTER_POINT = 1, FILTER_LINEAR = 2, FILTER_ANISOTROPIC = 3;

constexpr uint32_t TA_DIFFUSE = 0, TA_CURRENT = 1, TA_TEXTURE = 2, TA_TFACTOR = 3, TA_COMPLEMENT = 0x10;
constexpr uint32_t TOP_SELECTARG2 = 3;

// Definition flags (texFlags) read here.
constexpr uint32_t TF_DIFFUSE = 0x60, TF_CLAMP_U = 0x80, TF_CLAMP_V = 0x100, TF_PROJECTED = 0x1000;
constexpr uint32_t TF_ANISOTROPIC = 0x2000, TF_BIAS_UP = 0x4000, TF_BIAS_DOWN = 0x8000, TF_MIP_NONE = 0x10000;
constexpr uint32_t TF_MIP_LINEAR = 0x20000, TF_ALPHA_REF_HIGH = 0x40000, TF_KEEP_DEPTH_RULE = 0x80000;
constexpr uint32_t TF_WIREFRAME = 0x400000, TF_BUMP_MATRIX = 0x800000, TF_PROCEDURAL_3D = 0x1000000;

constexpr uint32_t VS_DIFFUSE = 0x1;  // vertex-shader flag: the vertex shader supplies the diffuse colour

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
// The row index is the op number, so rows cannot be moved. One row serves two roles: BuildStage
// reads stageOp, swap and invert for a texture stage, while BuildRenderStates reads the blend
// factors and alpha test when the op closes a pass. An op with stageOp 0, such as 9, can therefore
// still close a pass. Ops 5 and 19 share stage operation 18 and differ there only in which
// argument comes first.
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
    // Left uninitialised: an entry means something only when its bit in mask is set. States must
    // stay below 64, and setting one twice keeps the later value.
    uint32_t value[64];
    uint64_t mask = 0;
    void Set(uint32_t state, uint32_t v) {
        value[state] = v;
        mask |= uint64_t{1} << state;
    }
    // Writes the mask of kept states, then one value per set bit. With states 1, 2 and 3 set and 2
    // equal to its default, the mask is 0xA and two values follow. With maskWords 1 the upper half
    // of the mask is not written, so such a block may hold only states below 32; the render states
    // 55 and 56 are why that block takes two.
    template <typename Default>
    void Append(std::vector<uint32_t>* words, uint32_t maskWords, Default defaultOf) const {
        uint64_t kept = 0;
        // m &= m - 1 clears the lowest set bit, so states come out in ascending order, the order
        // in which the values must match the mask.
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

// Copies the bit pattern rather than converting the number, because state values are stored as
// integers: 0.5f becomes 0x3F000000.
uint32_t FloatBits(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof(bits));
    return bits;
}

// Here words refers to the vector inside passes, so both names reach the same storage. Positions
// are kept as indices, since an append may move the vector's memory.
struct Builder {
    DdiStagePasses* passes;
    const DdiStageRules& rules;
    std::vector<uint32_t>& words;

    bool BuildStage(uint32_t stage, const GrStageDef& d, uint32_t* alphaRefFlag);
    void BuildRenderStates(const GrStageDef& last, uint32_t plannerFlags, uint32_t alphaRefFlag);
    bool BuildPass(uint32_t pass, uint32_t n, const GrStageDef* defs, uint32_t plannerFlags);
    bool PlanPass(uint32_t shaderId, uint32_t pass);
};

// Appends one stage's two blocks, texture stage states and then sampler states, each with a
// one-word mask. Every refusal returns before this stage has appended anything, but earlier stages
// of the pass have already written theirs; PlanPass removes those.
bool Builder::BuildStage(uint32_t stage, const GrStageDef& d, uint32_t* alphaRefFlag) {
    ASSERT(d.colorOp < TEXOP_COUNT && d.alphaOp < TEXOP_COUNT);
    const bool bump = d.colorOp == TEXOP_BUMP || d.alphaOp == TEXOP_BUMP;
    if (bump && !rules.bumpSampling)
        return false;
    const TexOp& color = TEX_OPS[d.colorOp];
    if (!color.stageOp)
        return false;
    BlockBuilder tss;
    const uint32_t a = d.argBits;
    // Stage 0 has no earlier stage whose result it could take, so its colour argument A must name
    // a source.
    ASSERT(stage > 0 || (a & 0x15));
    // When several source bits are set, texture wins over diffuse and diffuse over the factor;
    // with none set the stage takes the current value.
    uint32_t argA = (a & 0x1) ? TA_TEXTURE : (a & 0x10) ? TA_DIFFUSE : (a & 0x4) ? TA_TFACTOR : TA_CURRENT;
    // The flag toggles the op's own inversion. With argBits 0x1, op 15 gives 0x12, the inverted
    // texture; with 0x41 the two cancel and leave 0x2.
    if (((a & 0x40) != 0) != color.invert)
        argA |= TA_COMPLEMENT;
    uint32_t argB = (a & 0x400) ? TA_DIFFUSE : (a & 0x100) ? TA_TFACTOR : TA_CURRENT;
    if (a & 0x1000)
        argB |= TA_COMPLEMENT;
    tss.Set(TSS_COLOROP, color.stageOp);
    tss.Set(color.swap ? TSS_COLORARG2 : TSS_COLORARG1, argA);
    tss.Set(color.swap ? TSS_COLORARG1 : TSS_COLORARG2, argB);

    if (d.alphaOp == TEXOP_KEEP_ALPHA) {
        // The stage passes the incoming alpha on.
        tss.Set(TSS_ALPHAOP, TOP_SELECTARG2);
        tss.Set(TSS_ALPHAARG1, TA_TEXTURE);
        tss.Set(TSS_ALPHAARG2, TA_CURRENT);
    } else {
        const TexOp& alpha = TEX_OPS[d.alphaOp];
        if (!alpha.stageOp)
            return false;
        // The alpha arguments follow the colour rules with their own bits, each one position above
        // its colour counterpart: 0x2 beside 0x1, 0x80 beside 0x40.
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
    // A failed query counts as no forcing, whatever it may have left in the variable.
    if (!rules.query->DdiDeviceGetMetric(rules.deviceIndex, GR_METRIC_FILTERING, &filtering))
        filtering = 0;
    BlockBuilder samp;
    samp.Set(SAMP_MAGFILTER, FILTER_LINEAR);
    // The flag or the metric can ask for anisotropic filtering, but a zero maxAnisotropy or a bump
    // stage falls back to linear.
    if ((d.flags & TF_ANISOTROPIC || filtering == 1) && rules.maxAnisotropy && !bump) {
        samp.Set(SAMP_MINFILTER, FILTER_ANISOTROPIC);
        samp.Set(SAMP_MAXANISOTROPY, rules.maxAnisotropy);
    } else {
        samp.Set(SAMP_MINFILTER, FILTER_LINEAR);
    }
    // TF_MIP_NONE overrides all three reasons for linear mips, the forcing metric included, and
    // leaves point filtering between levels.
    const bool linearMips =
        (rules.trilinear || (d.flags & TF_MIP_LINEAR) || filtering == 1) && !(d.flags & TF_MIP_NONE);
    samp.Set(SAMP_MIPFILTER, linearMips ? FILTER_LINEAR : FILTER_POINT);
    if (d.flags & TF_BIAS_DOWN)
        samp.Set(SAMP_MIPMAPLODBIAS, FloatBits(-0.5f));
    else if (d.flags & TF_BIAS_UP)
        samp.Set(SAMP_MIPMAPLODBIAS, FloatBits(0.5f));

    // A stage without a texture layer skips projection and clamping, so those flags have no effect
    // on it.
    if (d.texLayer != -1) {
        if (d.flags & TF_PROJECTED) {
            // Projected coordinates come only from generated 3-D sources.
            if (rules.refuseStrayProjection && (!(d.flags & TF_PROCEDURAL_3D) || d.texArray >= 0))
                return false;
            ASSERT_TEXT(d.flags & TF_PROCEDURAL_3D, "stageDef.texFlags & DDI_TEXFLAG_PROCEDURAL_3D");
            ASSERT_TEXT(d.texArray < 0, "stageDef.texArray < 0");
            tss.Set(TSS_TEXTURETRANSFORMFLAGS, 0x100);  // projected
        }
        if (d.flags & TF_CLAMP_U)
            samp.Set(SAMP_ADDRESSU, 3);
        if (d.flags & TF_CLAMP_V)
            samp.Set(SAMP_ADDRESSV, 3);
    }
    // Stage state defaults depend on the stage number, hence the capture; sampler defaults do not.
    tss.Append(&words, 1, [stage](uint32_t s) { return DdiStageStateDefault(stage, s); });
    samp.Append(&words, 1, DdiSamplerStateDefault);
    return true;
}

// The closing definition's colour op is the pass's blend op here. alphaRefFlag comes from the
// texture stages: the last one with an alpha op other than TEXOP_KEEP_ALPHA decides it, so a later
// stage without the flag clears an earlier one's.
void Builder::BuildRenderStates(const GrStageDef& last, uint32_t plannerFlags, uint32_t alphaRefFlag) {
    const uint32_t b = last.colorOp;
    ASSERT(b < TEXOP_COUNT);
    const TexOp& op = TEX_OPS[b];
    BlockBuilder rs;
    // Op 0 sets neither blending nor alpha test, so those states stay at their defaults.
    if (b != 0) {
        rs.Set(RS_ALPHABLENDENABLE, 1);
        rs.Set(RS_SRCBLEND, op.srcBlend);
        rs.Set(RS_DESTBLEND, op.destBlend);
        if (op.alphaTest) {
            rs.Set(RS_ALPHATESTENABLE, 1);
            if (b == 5) {
                rs.Set(RS_ALPHAFUNC, 7);  // greater-or-equal
                rs.Set(RS_ALPHAREF, 0);
            } else {
                // For ops 2 and 8 the test is mirrored, so the reference is taken from 255. Op 1
                // passes alpha of 128 or more and op 2 alpha of 127 or less; op 8 uses 254, or 63
                // when the high reference is asked for.
                const uint32_t r = alphaRefFlag ? 0xC0 : (b == 1 || b == 2) ? 0x80 : 1;
                const bool below = b == 2 || b == 8;
                rs.Set(RS_ALPHAFUNC, below ? 4 : 7);  // less-or-equal, greater-or-equal
                rs.Set(RS_ALPHAREF, below ? 255 - r : r);
            }
        }
    }
    // Bit 0x4 takes precedence over 0x8. The stencil bits below are likewise tried in order, and
    // only the first match counts.
    rs.Set(RS_CULLMODE, (plannerFlags & 0x4) ? 3 : (plannerFlags & 0x8) ? 2 : 1);
    if (plannerFlags & 0x800000)
        rs.Set(RS_STENCILPASS, 4);  // increment-saturate
    else if (plannerFlags & 0x1000000)
        rs.Set(RS_STENCILPASS, 5);  // decrement-saturate
    else if (plannerFlags & 0x2000000)
        rs.Set(RS_STENCILFUNC, 2);  // less
    else
        rs.Set(RS_STENCILPASS, 3);  // replace
    if (last.flags & TF_WIREFRAME)
        rs.Set(RS_FILLMODE, 2);
    // The closing definition's empty blocks put its stage back to disable, ending the cascade.
    words.push_back(0);
    words.push_back(0);
    rs.Append(&words, 2, DdiRenderStateDefault);
}

// Appends a pass in this order: the blend op, the pass flags, the vertex flags, three lists of n
// words (coordinate source, layer, transform), the blocks of n - 1 stages, two empty blocks and
// the render states. With n = 2 the blocks start at word 9. A false return can leave a partial
// pass behind for PlanPass to cut.
bool Builder::BuildPass(uint32_t pass, uint32_t n, const GrStageDef* defs, uint32_t plannerFlags) {
    ASSERT_TEXT(n >= 2, "stage");
    const GrStageDef& last = defs[n - 1];
    words.push_back(last.colorOp);
    // A closing definition that names a program is refused, as this path only writes
    // fixed-function stages.
    if (last.programId != -1 || last.program2Id != -1)
        return false;
    // Both flag words are reserved now and filled in at the end, because the loops below still
    // change the flags.
    const size_t w1 = words.size();
    words.push_back(0);
    words.push_back(0);
    uint32_t flags = 0;
    if (pass > 0 && (plannerFlags & 0x44000000))
        flags |= DDI_PASS_DEPTH_LESSEQUAL;
    // The mask includes 0x800000 and 0x1000000, the bits BuildRenderStates turns into stencil
    // increment and decrement, so those passes get DDI_PASS_NO_COLOR, and it wins over
    // DDI_PASS_ALPHA_ONLY.
    if (plannerFlags & 0x1800020)
        flags |= DDI_PASS_NO_COLOR;
    else if (plannerFlags & 0x40)
        flags |= DDI_PASS_ALPHA_ONLY;
    if (plannerFlags & 0x80000000u)
        flags |= rules.halfTexelFlag;
    uint32_t vertexFlags = 0;
    for (uint32_t i = 0; i < n; ++i) {
        const GrStageDef& d = defs[i];
        if ((d.flags & TF_DIFFUSE) || (d.argBits & 0x30))
            vertexFlags |= VS_DIFFUSE;
        if (d.texLayer == -1) {
            // The placeholder keeps the list at n entries, so later lists stay at fixed positions.
            // A definition without a layer also has no say in the depth rule below.
            words.push_back(NONE);
            continue;
        }
        if (d.flags & TF_KEEP_DEPTH_RULE)
            flags &= ~DDI_PASS_DEPTH_LESSEQUAL;
        uint32_t word;
        const bool generated = d.texArray < 0;
        // Negative values select a generated source and others are used as they are. For -1 the
        // word ends as 0x22C without a transform, 0x32C if also projected, and 0x802C with a
        // transform but neither projection nor TF_PROCEDURAL_3D.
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
        words.push_back(word);
    }
    for (uint32_t i = 0; i < n; ++i)
        words.push_back(static_cast<uint32_t>(defs[i].texLayer));
    for (uint32_t i = 0; i < n; ++i) {
        const GrStageDef& d = defs[i];
        if (d.texTransform == -1) {
            words.push_back(NONE);
            continue;
        }
        flags |= DDI_PASS_TEXTURE_TRANSFORMS;
        uint32_t word = static_cast<uint32_t>(d.texTransform);
        // The bump mark counts only alongside a transform: transform 3 becomes 0x103, while a
        // definition without one has already been skipped.
        if (d.flags & TF_BUMP_MATRIX) {
            word += 0x100;
            flags |= DDI_PASS_BUMP;
        }
        words.push_back(word);
    }
    uint32_t alphaRefFlag = 0;
    // The closing definition is left out: it gives the pass its blending and list entries but is
    // no texture stage.
    for (uint32_t s = 0; s + 1 < n; ++s)
        if (!BuildStage(s, defs[s], &alphaRefFlag))
            return false;
    BuildRenderStates(last, plannerFlags, alphaRefFlag);
    words[w1 + 1] = vertexFlags;
    words[w1] |= flags;
    return true;
}

// Plans one pass by offering the planner ever fewer definitions until the answer can be built.
// False means the planner refused or no offer of at least two definitions worked. Passes must be
// planned in ascending order, since each begins where the words end now.
bool Builder::PlanPass(uint32_t shaderId, uint32_t pass) {
    ASSERT_TEXT(pass < DDI_STAGE_MAX_PASSES, "pass < SHADER_MAX_PASSES");
    ASSERT(passes->stateOffset[pass] == 0);
    const uint32_t stages = rules.stages;
    GrStageDef defs[DDI_STAGE_MAX_DEFS];
    passes->stateOffset[pass] = static_cast<uint32_t>(words.size());
    // A pass needs one texture stage and its closing definition; fewer cannot be offered.
    for (uint32_t offer = stages + 1 < DDI_STAGE_MAX_DEFS ? stages + 1 : DDI_STAGE_MAX_DEFS; offer >= 2; --offer) {
        // The slot carries the offer in and the planner's answer out, so n is read back from it
        // after the call.
        passes->stageCount[pass] = offer;
        uint32_t plannerFlags = 0, layerMask = 0, isLast = 0;
        if (!rules.query->DdiShaderGetPass(shaderId, pass, passes->stageCount, defs, &plannerFlags, &layerMask,
                &isLast))
            return false;
        const uint32_t n = passes->stageCount[pass];
        ASSERT(n >= 2 && n <= DDI_STAGE_MAX_DEFS);
        passes->layerMask |= layerMask;
        if (BuildPass(pass, n, defs, plannerFlags) && n - 1 <= stages) {
            if (isLast) {
                passes->passCount = pass + 1;
                words.shrink_to_fit();
            }
            return true;
        }
        // A stage the device cannot express: ask again with one definition less.
        words.resize(passes->stateOffset[pass]);
        // Makes the next offer smaller than what the planner just returned. If 5 were offered and
        // 3 came back, the loop goes on with 2 rather than asking for 4.
        if (n < offer)
            offer = n;
    }
    return false;
}

}  // namespace

// Expects an unused record: a passCount already set would end the loop at once. passCount stays 0
// until the last pass is built, so it both stops the loop and tells success from failure.
// DdiIdSetPending is called on either outcome.
void DdiStagePassesBuild(DdiStagePasses* passes, uint32_t shaderId, const DdiStageRules& rules) {
    Builder builder{passes, rules, passes->words};
    passes->words.reserve(64);
    for (uint32_t pass = 0; pass < DDI_STAGE_MAX_PASSES && !passes->passCount; ++pass)
        if (!builder.PlanPass(shaderId, pass))
            break;
    if (!passes->passCount)
        passes->words.clear();
    rules.query->DdiIdSetPending(rules.deviceIndex, DDI_TYPE_SHADER, shaderId);
}

// The pointer leads into the record's own words and lasts only while they are unchanged. The count
// is the number of definitions, the closing one included.
DdiStagePass DdiStagePassesPass(const DdiStagePasses& passes, uint32_t pass) {
    return {passes.words.data() + passes.stateOffset[pass], passes.stageCount[pass]};
}

// Passes lie back to back, so one ends where the next begins, and the last ends with the vector.
// Needs pass below passCount.
const uint32_t* DdiStagePassesWords(const DdiStagePasses& passes, uint32_t pass, uint32_t* count) {
    const uint32_t end = pass + 1 < passes.passCount ? passes.stateOffset[pass + 1]
                                                     : static_cast<uint32_t>(passes.words.size());
    *count = end - passes.stateOffset[pass];
    return passes.words.data() + passes.stateOffset[pass];
}

// Gives the length of a block, masks included, so a reader can step to the next one. A one-word
// mask of 0xA gives 3, and an empty block still takes its mask words.
uint32_t DdiStageBlockWords(const uint32_t* block, uint32_t maskWords) {
    uint32_t n = maskWords;
    for (uint32_t i = 0; i < maskWords; ++i)
        n += static_cast<uint32_t>(std::popcount(block[i]));
    return n;
}

// An op beyond the table is read as op 0, whose row names no colour of its own, so the device's
// fog colour is returned.
uint32_t DdiStageFogColor(uint32_t blendOp, uint32_t deviceFog) {
    const uint32_t own = TEX_OPS[blendOp < TEXOP_COUNT ? blendOp : 0].fogColor;
    return own != NONE ? own : deviceFog;
}
