// The pass records of a stage shader, as both render back ends build them: a material without
// programs of its own, drawn by the passes the front end's texture-stage planner (query slot
// 23) splits its layers into. Each pass is built once, at creation, into words: blend op,
// pass flags, vertex-shader flags, texture-coordinate words, layer map, transform words,
// every stage's texture-stage and sampler blocks, and the pass's render-state block. A pass
// with a stage the device cannot express is planned again with one definition less. What a
// device can express comes from the back end's DdiStageRules; blocks keep only the states
// that differ from their defaults (DdiStateDefaults.h).
// The back end's calling thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/GrDdi.h"

constexpr uint32_t DDI_STAGE_MAX_PASSES = 8;
constexpr uint32_t DDI_STAGE_MAX_DEFS = 7;  // definitions of a pass, the closing one included
constexpr uint32_t DDI_STAGE_NONE = 0xFFFFFFFFu;

// What the device can express and where its states rest.
struct DdiStageRules {
    const DdiQueryTable* query;
    uint32_t deviceIndex;
    uint32_t stages;          // texture stages a pass may use (below DDI_STAGE_MAX_DEFS)
    uint32_t maxAnisotropy;   // what anisotropic filtering asks for; 0: the device has none
    uint32_t trilinear;       // the device's setting: linear mip filtering everywhere
    bool bumpSampling;        // bump-mapping stages can be sampled
    // Projected coordinates from anything but a generated 3-D source: refused as a stage the
    // device cannot express, or (false) a fault of the planner.
    bool refuseStrayProjection;
    uint32_t halfTexelFlag;   // the pass flag of a pass the planner wants sampled half a texel off; 0 none
};

// The built passes of one stage shader.
struct DdiStagePasses {
    uint32_t passCount = 0;  // 0: planning ended without a last pass; draws skip the shader
    uint32_t stageCount[DDI_STAGE_MAX_PASSES] = {};   // definitions of each pass
    uint32_t stateOffset[DDI_STAGE_MAX_PASSES] = {};  // where each pass's words start
    uint32_t layerMask = 0;  // the layers the planner marked, over all passes
    std::vector<uint32_t> words;
};

// Where the parts of a pass record lie.
struct DdiStagePass {
    const uint32_t* w;  // w[0] blend op, w[1] pass flags, w[2] vertex-shader flags
    uint32_t n;         // definitions, the closing one included
    const uint32_t* Texcoords() const { return w + 3; }
    const uint32_t* Layers() const { return w + 3 + n; }
    const uint32_t* Transforms() const { return w + 3 + 2 * n; }
    const uint32_t* Blocks() const { return w + 3 + 3 * n; }
};

// Plans and builds every pass of shader `shaderId`, then marks the id pending for the device.
// Never fails: without a last pass *passes holds no pass.
void DdiStagePassesBuild(DdiStagePasses* passes, uint32_t shaderId, const DdiStageRules& rules);
// Pass `pass`, below passCount.
DdiStagePass DdiStagePassesPass(const DdiStagePasses& passes, uint32_t pass);
// The words of pass `pass`, below passCount (from its blend op to the end of its
// render-state block), and their count.
const uint32_t* DdiStagePassesWords(const DdiStagePasses& passes, uint32_t pass, uint32_t* count);

// A block's length: its masks and one value per set bit.
uint32_t DdiStageBlockWords(const uint32_t* block, uint32_t maskWords);
// The fog colour a pass draws with: its blend op's own, else the device's.
uint32_t DdiStageFogColor(uint32_t blendOp, uint32_t deviceFog);
