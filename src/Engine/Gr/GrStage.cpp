/*
 * Works out which texture stages draw one requested pass of a layered material, given an op and
 * flags for each layer. Run lets Gather pick the next group, then the Place functions move its
 * layers from bit masks into stages through Write, which stores them only for the requested pass.
 * The caller's stageCount ties the calls together: an entry holds a pass's stage limit before its
 * call and the number used after it. Passes must therefore be requested in rising order from 0,
 * with the same layers and the same stageCount array.
 */
#include "Engine/Gr/GrStage.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Math.h"

// The planner walks the layers in groups: runs of layers that one pass can combine
// (chained with one op, holding at most one argument that cannot be merged into that op).
// Each round of a group places a load stage, a texture stage and an argument stage where
// they fit, until the pass is full or cannot take more of the group. Earlier passes are
// replayed on every call, so the only state is the replay itself.

namespace {

// Indexed by op 0-15.
constexpr bool CHAINABLE[16] = {0, 0, 0, 1, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0};
// Ops 3, 4, 6 and 13 may repeat through a group that opens with a load layer. Only 3 and 13 may
// also do so without one, or keep a pass open while layers of the group are left.
constexpr bool REGROUPABLE[16] = {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0};
// The op to use when the two inputs change places: 3 stays 3, while 4 becomes 20. GR_TEXOPS as an
// entry means that the op cannot be turned round.
constexpr uint32_t REVERSED[16] = {0, 18, 17, 3, 20, 19, 6, 22, 21, 10, 9, 12, 11, 13, 14, 24};

// Group masks are 32-bit: a group never holds more layers.
constexpr uint32_t GROUP_MAX_LAYERS = 32;

// Isolates the lowest set bit: 12 gives 4, and 0 gives 0.
uint32_t LowBit(uint32_t mask) { return mask & (0u - mask); }

// Bit i in a mask stands for layer m_first + i and is cleared once that part of the layer has its
// stage. A textured layer with an argument is in two masks and can take two stages. The group is
// finished when every mask is empty.
struct Group {
    uint32_t count = 0;
    uint32_t texture = 0;
    uint32_t identity = 0;
    uint32_t argument = 0;
    // At most one bit: the textured layer whose argument does not merge into the group's op. It
    // can only be loaded at the start of a pass.
    uint32_t nonCommutativeColor = 0;
    bool brk = false;   // ended before a layer with GR_TEXFLAG_NEW_PASS
    bool last = false;  // holds the last layer
};

class CPlanner {
public:
    CPlanner(uint32_t layerCount, const uint32_t* ops, const uint32_t* flags, uint32_t pass, uint32_t* stageCount,
             GrStageDef* stages, uint32_t* outDone, bool checked)
        : m_n(layerCount),
          m_ops(ops),
          m_flags(flags),
          m_pass(pass),
          m_stageCount(stageCount),
          m_stages(stages),
          m_outDone(outDone),
          m_checked(checked) {}

    bool Run();

private:
    // A failed check ends the program for the engine's own layers; for layers from outside
    // it fails the plan.
    bool Check(bool cond, const char* text, int line) {
        if (cond) return true;
        if (!m_checked) ErrAssertFailed(text, __FILE__, line);
        return false;
    }
    // For the requested pass this is the caller's limit; for a replayed one it is the count that
    // its own call stored, which makes the replay close at the same stage.
    uint32_t Capacity() const { return m_stageCount[m_currentPass]; }
    uint32_t Op(uint32_t layer) const { return m_ops[layer]; }
    bool Gather();
    bool Write(uint32_t colorOp, uint32_t alphaOp, uint32_t flags, int32_t texLayer);
    bool PlaceLoad();
    bool PlaceTexture();
    bool PlaceArgument();

    uint32_t m_n;
    const uint32_t* m_ops;
    const uint32_t* m_flags;
    uint32_t m_pass;
    uint32_t* m_stageCount;
    GrStageDef* m_stages;
    uint32_t* m_outDone;
    bool m_checked;

    uint32_t m_currentPass = 0;
    uint32_t m_currentStage = 0;
    uint32_t m_first = 0;
    uint32_t m_passOp = 0;
    uint32_t m_loadReversedOp = 0;
    // Set by a layer with GR_TEXFLAG_NEW_PASS: the remaining stages of the pass get the flag too,
    // and Run closes the pass at the end of the round.
    bool m_carry22 = false;
    bool m_carry19 = false;
    Group m_group;
};

// A macro rather than a function, because it has to return from the method that uses it and report
// that line.
#define PLAN_CHECK(cond, text)                              \
    do {                                                    \
        if (!Check((cond), (text), __LINE__)) return false; \
    } while (0)

// Collects the longest run of layers from m_first that may share a group and sorts them into the
// masks. The first layer is never turned away, so a group has at least one layer and m_first moves
// on.
bool CPlanner::Gather() {
    Group& g = m_group;
    g = Group();
    uint32_t left = m_n - m_first;
    // A leading load layer does not set the chain's op; the layer after it does. With no flags
    // set, the ops load, 3, 3, 6 give refOp 3 and a group of three layers.
    uint32_t k = CheckLoadOp(Op(m_first)) ? 1 : 0;
    uint32_t refOp = k < left ? Op(m_first + k) : GR_TEXOPS;
    bool refChainable = refOp < GR_TEXOP_FIRST_EFFECT && CHAINABLE[refOp];
    bool hasOddArgument = false;
    for (uint32_t i = 0; i < left && i < GROUP_MAX_LAYERS; ++i) {
        uint32_t layer = m_first + i;
        uint32_t flags = m_flags[layer];
        uint32_t op = Op(layer);
        if (i > 0 && (flags & GR_TEXFLAG_NEW_PASS)) {
            g.brk = true;
            break;
        }
        uint32_t loadOp = GrStageLoadOp(flags);
        bool textureless = (flags & GR_TEXFLAG_TEXTURE_IDENTITY) != 0;
        // An argument merges if its load op is the chain's own chainable op. Flag 0x1 yields load
        // op 3, which merges into a chain of op 3 but is odd in a chain of op 6.
        bool odd = textureless || (loadOp != GR_TEXOPS && !(loadOp == refOp && refChainable));
        bool marked = false;
        if (odd) {
            // A second odd argument ends the group, and so does one behind the first layer whose
            // op has no reversed form to let it go first.
            if (hasOddArgument || (i > 0 && REVERSED[op] == GR_TEXOPS)) break;
            hasOddArgument = true;
            marked = true;
        }
        if (i > k && !(op == refOp && CHAINABLE[op] && (k == 1 || REGROUPABLE[op]))) break;
        uint32_t bit = 1u << i;
        if (textureless) {
            PLAN_CHECK(loadOp != GR_TEXOPS, "colorOp != GR_TEXOPS");
            g.identity |= bit;
        } else {
            g.texture |= bit;
            if (loadOp != GR_TEXOPS) g.argument |= bit;
            if (marked) g.nonCommutativeColor |= bit;
        }
        g.count = i + 1;
    }
    g.last = m_first + g.count == m_n;
    return true;
}

// Stages of earlier passes are only counted, not stored; Run compares their number when such a
// pass closes.
bool CPlanner::Write(uint32_t colorOp, uint32_t alphaOp, uint32_t flags, int32_t texLayer) {
    if (m_currentPass == m_pass) {
        PLAN_CHECK(m_currentStage < m_stageCount[m_pass], "state.currentStage <= stageCount[state.currentPass]");
        GrStageDef& s = m_stages[m_currentStage];
        s.colorOp = colorOp;
        s.alphaOp = alphaOp;
        s.flags = flags | (m_carry22 ? GR_TEXFLAG_NEW_PASS : 0) | (m_carry19 ? GR_TEXFLAG_SECOND_SOURCE_PASS : 0);
        s.texLayer = texLayer;
        s.programId = -1;
    }
    ++m_currentStage;
    if (flags & GR_TEXFLAG_NEW_PASS) m_carry22 = true;
    if (flags & GR_TEXFLAG_SECOND_SOURCE_PASS) m_carry19 = true;
    return true;
}

// The group's argument layer that must come first: loaded by its own load op, its op turned
// round (reversed) when the group starts with a load-type layer that has to follow it.
bool CPlanner::PlaceLoad() {
    Group& g = m_group;
    uint32_t chosen = g.nonCommutativeColor;
    if (chosen) {
        PLAN_CHECK(chosen == LowBit(chosen), "bits->nonCommutativeColor == MathLowBitValue(bits->nonCommutativeColor)");
        PLAN_CHECK(chosen & g.texture, "bits->nonCommutativeColor & bits->texture");
    } else {
        // Without an odd argument, the lowest layer that still has both texture and argument goes
        // first. Run calls this only if there is one, so chosen is not 0.
        chosen = LowBit(g.texture & g.argument);
    }
    uint32_t layer = m_first + MathLowBitPos(chosen);
    bool reversedNow = false;
    if (chosen != 1 && CheckLoadOp(Op(m_first))) {
        uint32_t r = REVERSED[Op(layer)];
        PLAN_CHECK(r != GR_TEXOPS, "loadReversedOp != GR_TEXOPS");
        // Nothing is placed if the reversed op needs a second stage and the pass has just one.
        if (r >= GR_TEXOP_FIRST_EFFECT && Capacity() < 2) return true;
        m_loadReversedOp = r;
        reversedNow = true;
    }
    uint32_t loadOp = GrStageLoadOp(m_flags[layer]);
    bool alpha = (reversedNow && GrStageOpUsesAlpha(m_loadReversedOp)) || GrStageOpUsesAlpha(m_passOp);
    if (!Write(loadOp, alpha ? loadOp : GR_TEXOP_KEEP_ALPHA, m_flags[layer], (int32_t)layer)) return false;
    g.texture &= ~chosen;
    g.argument &= ~chosen;
    g.nonCommutativeColor &= ~chosen;
    return true;
}

bool CPlanner::PlaceTexture() {
    Group& g = m_group;
    // The odd argument's layer is passed over, since it is left to PlaceLoad at stage 0.
    uint32_t bit = LowBit((g.texture | g.identity) & ~g.nonCommutativeColor);
    if (!bit) return true;
    uint32_t layer = m_first + MathLowBitPos(bit);
    uint32_t colorOp = GR_TEXOP_LOAD;
    uint32_t alphaOp = GR_TEXOP_KEEP_ALPHA;
    if (m_currentStage == 0) {
        if (GrStageOpUsesAlpha(m_passOp)) alphaOp = GR_TEXOP_LOAD;
    } else {
        uint32_t op = Op(layer);
        PLAN_CHECK(CheckLoadOp(op) || m_currentStage != 1 || m_loadReversedOp == GR_TEXOP_LOAD,
                   "CheckLoadOp(colorOp) || state->currentStage != 1 || state->loadReversedOp == GR_TEXOP_LOAD");
        // A load layer that follows PlaceLoad's stage takes the reversed op: if the layer moved
        // ahead had op 4, this one is written with op 20.
        colorOp = op == GR_TEXOP_LOAD ? m_loadReversedOp : op;
    }
    bool textured = (g.texture & bit) != 0;
    if (!Write(colorOp, alphaOp, m_flags[layer], textured ? (int32_t)layer : -1)) return false;
    if (textured) g.texture &= ~bit;
    else g.identity &= ~bit;
    return true;
}

bool CPlanner::PlaceArgument() {
    Group& g = m_group;
    uint32_t bit = LowBit(g.argument & ~g.nonCommutativeColor);
    uint32_t layer = m_first + MathLowBitPos(bit);
    uint32_t flags = m_flags[layer];
    uint32_t loadOp = GrStageLoadOp(flags);
    uint32_t colorOp = loadOp;
    uint32_t alphaOp = GR_TEXOP_KEEP_ALPHA;
    if (m_currentStage == 0) {
        PLAN_CHECK((flags & 0x1) || (flags & GR_TEXFLAG_DXTL) || (flags & 0x2) || (flags & GR_TEXFLAG_MODULATE_2X_ARG),
                   "layerFlags & GR_TEXFLAG_MODULATE_2X_ARG");
        // The argument opens the pass, its texture having gone into an earlier one. It is simply
        // loaded here, and its load op is applied by the closing stage instead.
        m_passOp = loadOp;
        colorOp = GR_TEXOP_LOAD;
        if (GrStageOpUsesAlpha(m_passOp)) alphaOp = GR_TEXOP_LOAD;
    }
    if (!Write(colorOp, alphaOp, flags, -1)) return false;
    g.identity &= ~bit;
    g.argument &= ~bit;
    g.nonCommutativeColor &= ~bit;
    return true;
}

bool CPlanner::Run() {
    PLAN_CHECK(m_n, "layerCount");
    for (uint32_t i = 0; i < m_n; ++i)
        PLAN_CHECK(m_ops[i] < GR_TEXOP_FIRST_EFFECT, "texOp[layer] < GR_TEXOP_FIRST_EFFECT");
    *m_outDone = 0;
    for (;;) {
        // Only a plan that reported done runs out of layers.
        PLAN_CHECK(m_first < m_n, "first < layerCount");
        if (!Gather()) return false;
        if (m_currentStage == 0) m_passOp = Op(m_first);
        m_loadReversedOp = 0;
        Group& g = m_group;
        for (;;) {
            uint32_t placedBefore = m_currentStage;
            // Comparing m_currentStage + 1 with the capacity in the next steps holds one stage
            // back for the closing Write.
            if (m_currentStage == 0 && (g.texture & g.argument) && !PlaceLoad()) return false;
            if (m_currentStage + 1 != Capacity() && !PlaceTexture()) return false;
            // Arguments wait until the mergeable textures are placed. Stage 1 after a reversed
            // load is also barred, because it belongs to the layer which that op was turned round
            // for.
            if (m_currentStage + 1 != Capacity() && !(g.texture & ~g.nonCommutativeColor) &&
                (g.argument & ~g.nonCommutativeColor) && !(m_loadReversedOp != 0 && m_currentStage == 1) &&
                !PlaceArgument())
                return false;

            // Texture-less layers count as left too: closing the plan before them would drop
            // them from the material without a word.
            uint32_t s = m_currentStage + 1;
            uint32_t c = g.argument | g.texture | g.identity;
            bool regroupable = m_passOp < GR_TEXOP_FIRST_EFFECT && REGROUPABLE[m_passOp];
            // The pass closes when only the held-back stage is left, when just the odd argument
            // remains and needs a new stage 0, when the pass op cannot go on, when the last or a
            // broken-off group is used up, or after a new-pass layer. Otherwise the next round or
            // group continues in the same pass.
            bool end = s == Capacity() || (g.nonCommutativeColor && !(c & ~g.nonCommutativeColor)) ||
                       (!CheckLoadOp(m_passOp) && (!regroupable || !c)) || (g.last && !c) || (g.brk && !c) || m_carry22;
            if (end) {
                // A pass that closes without a stage while layers remain would repeat forever.
                PLAN_CHECK(m_currentStage > placedBefore || m_currentStage > 0 || !c, "a pass places a stage");
                if (!Write(m_passOp, GR_TEXOPS, 0, -1)) return false;
                g.identity &= ~1u;
                c = g.argument | g.texture | g.identity;
                PLAN_CHECK(
                    m_currentPass == m_pass || m_currentStage == m_stageCount[m_currentPass],
                    "(state.currentPass == state.pass) || (state.currentStage == stageCount[state.currentPass])");
                PLAN_CHECK(m_currentStage <= m_stageCount[m_currentPass],
                           "state.currentStage <= stageCount[state.currentPass]");
                // Replaces the limit by the number used, which later calls need for their replay.
                if (m_currentPass == m_pass) m_stageCount[m_pass] = m_currentStage;
                m_currentStage = 0;
                m_loadReversedOp = 0;
                m_carry22 = false;
                // What is left of the group goes on under its last layer's op, so a group of load,
                // 3, 3 resumes with 3. A new group at stage 0 sets its own.
                m_passOp = Op(m_first + g.count - 1);
                g.brk = false;
                bool done = !c && g.last;
                *m_outDone = done ? 1 : 0;
                // The layers may run out before the requested pass is reached; its stages and
                // stageCount entry are then left untouched.
                if (m_currentPass == m_pass || done) return true;
                ++m_currentPass;
            } else {
                // Without this a round that placed nothing would repeat forever.
                PLAN_CHECK(m_currentStage > placedBefore, "a round places a stage");
            }
            if (!(g.texture | g.identity | g.argument | g.nonCommutativeColor)) break;
        }
        m_first += g.count;
    }
}

}  // namespace

bool GrStageOpUsesAlpha(uint32_t op) {
    // Must come before the lookup, as the table has only 16 entries. Ops 11 and 12 are named below
    // because they reverse into each other and the table test misses them.
    if (op >= GR_TEXOP_FIRST_EFFECT) return true;
    return REVERSED[op] >= GR_TEXOP_FIRST_EFFECT || op == 11 || op == 12;
}

// The order of the tests decides when several flags are set: 0x1 together with 0x2 gives 3.
// GR_TEXOPS means that the layer has no argument.
uint32_t GrStageLoadOp(uint32_t layerFlags) {
    if (layerFlags & 0x1) return 3;
    if (layerFlags & GR_TEXFLAG_DXTL) return 7;
    if (layerFlags & 0x2) return 13;
    if (layerFlags & GR_TEXFLAG_MODULATE_2X_ARG) return 14;
    return GR_TEXOPS;
}

void GrStageBuildPass(uint32_t layerCount, const uint32_t* layerOps, const uint32_t* layerFlags, uint32_t pass,
                      uint32_t* stageCount, GrStageDef* stages, uint32_t* outDone) {
    // The result is dropped: a failed check goes to ErrAssertFailed instead.
    CPlanner(layerCount, layerOps, layerFlags, pass, stageCount, stages, outDone, false).Run();
}

bool IGrStageTryBuildPass(uint32_t layerCount, const uint32_t* layerOps, const uint32_t* layerFlags, uint32_t pass,
                          uint32_t* stageCount, GrStageDef* stages, uint32_t* outDone) {
    // When this returns false, stages may already hold some entries of the failed plan.
    return CPlanner(layerCount, layerOps, layerFlags, pass, stageCount, stages, outDone, true).Run();
}
