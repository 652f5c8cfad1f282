// The stage record the front end's texture-stage planner writes and the back ends' stage
// shaders read (query slot 23): nine 32-bit words.
#pragma once

#include <cstdint>

// One texture stage, or the record that closes a pass (alphaOp GR_TEXOPS; colorOp is then
// how the pass is combined with the frame). Words as the back ends read them.
struct GrStageDef {
    uint32_t argBits;  // GR_STAGE_ARG_* sources
    uint32_t colorOp;
    uint32_t alphaOp;
    uint32_t flags;        // GR_TEXFLAG_*
    int32_t texLayer;      // texture slot in the material, -1 none
    int32_t texArray;      // coordinate array; -1 none, -2/-3 generated, 0x7FFFFFFF unused
    int32_t texTransform;  // -1 none
    int32_t programId;
    int32_t program2Id;
};
