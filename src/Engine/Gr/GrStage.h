// Texture stages: the nine-word stage record a back end executes, the texture operation
// and layer-flag constants materials are made of, and the pass planner that splits a
// layered material's layers into passes of stages that fit the back end's per-pass stage
// count. Interactive thread only (the back ends plan while flushing, on that thread).
#pragma once

#include <cstdint>

#include "Engine/Gr/Ddi/GrStageDef.h"

// --- Texture operations ----------------------------------------------------------------------

constexpr uint32_t GR_TEXOP_LOAD = 0;           // replaces whatever the layers below produced
constexpr uint32_t GR_TEXOP_FIRST_EFFECT = 16;  // layer ops lie below; 16-23 only as reversed ops
constexpr uint32_t GR_TEXOP_KEEP_ALPHA = 16;    // as an alpha op: keep the alpha of the stages before
constexpr uint32_t GR_TEXOP_SECONDARY = 23;     // needs the secondary matrices of models
constexpr uint32_t GR_TEXOPS = 24;              // no operation; the alpha op of a pass's closing record

// --- Layer and stage flags -------------------------------------------------------------------

constexpr uint32_t GR_TEXFLAG_OP_ARG_MASK = 0x7;  // add, modulate, modulate 2x an argument
constexpr uint32_t GR_TEXFLAG_MODULATE_2X_ARG = 0x4;
constexpr uint32_t GR_TEXFLAG_ARG_COLOR_MASK = 0x28;  // 0x8 the constant colour, 0x20 the second source
constexpr uint32_t GR_TEXFLAG_ARG_ALPHA_MASK = 0x50;  // 0x10 the constant alpha, 0x40 the second source
constexpr uint32_t GR_TEXFLAG_TRANSFORM = 0x800;
constexpr uint32_t GR_TEXFLAG_HAS_TEX_ARRAY = 0x1000;  // cleared whenever the layer has a coordinate array
constexpr uint32_t GR_TEXFLAG_OPAQUE = 0x40000;
constexpr uint32_t GR_TEXFLAG_SECOND_SOURCE_PASS = 0x80000;  // carried to every later stage
constexpr uint32_t GR_TEXFLAG_DXTL = 0x100000;
constexpr uint32_t GR_TEXFLAG_TEXTURE_IDENTITY = 0x200000;  // no texture of its own
constexpr uint32_t GR_TEXFLAG_NEW_PASS = 0x400000;          // starts a group, ends its pass
constexpr uint32_t GR_TEXFLAG_SECONDARY = 0x800000;         // the stage uses GR_TEXOP_SECONDARY
constexpr uint32_t GR_TEXFLAG_NO_TEX_ARRAY = 0x1000000;

// --- Stage records ---------------------------------------------------------------------------

// The stage record (GrStageDef) is shared with the back ends: Engine/Gr/Ddi/GrStageDef.h.
constexpr int32_t GR_STAGE_NO_ARRAY = 0x7FFFFFFF;

// --- The pass planner ------------------------------------------------------------------------

// Ops 0, 1 and 2 replace what lies below them (load-type ops).
inline bool CheckLoadOp(uint32_t op) { return op <= 2; }
// The op reads or writes alpha of its own (itself or its reversed form an effect op, or 11/12).
bool GrStageOpUsesAlpha(uint32_t op);
// The op with which a layer's own argument is loaded: 0x1 → 3, DXTL → 7, 0x2 → 13, 0x4 → 14,
// else GR_TEXOPS.
uint32_t GrStageLoadOp(uint32_t layerFlags);

// Writes the stage records of pass `pass` of `layerCount` layers (ops below
// GR_TEXOP_FIRST_EFFECT). stageCount[p] for p < pass must hold what earlier calls gave those
// passes; stageCount[pass] holds the records `stages` can take (the closing one included)
// and receives the number written. The planner writes words 1-4 and 7 of each record and
// leaves the others to the caller. *outDone = 1 when the pass is the last. Every earlier
// pass is planned again (no state between calls). Inconsistent arguments are fatal.
void GrStageBuildPass(uint32_t layerCount, const uint32_t* layerOps, const uint32_t* layerFlags, uint32_t pass,
                      uint32_t* stageCount, GrStageDef* stages, uint32_t* outDone);
// The same for layers that came from outside (material files): where GrStageBuildPass would
// end the program, answers false, leaving the records of the pass undefined.
bool IGrStageTryBuildPass(uint32_t layerCount, const uint32_t* layerOps, const uint32_t* layerFlags, uint32_t pass,
                          uint32_t* stageCount, GrStageDef* stages, uint32_t* outDone);
