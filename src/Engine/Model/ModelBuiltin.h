// The model code's built-in shader data: the model vertex program that two-layer shader
// materials are made with, and the material file images of the shader materials (two
// layers, opaque or blended, in both lighting modes; three layers in mode 1) and of the
// impostor image. The programs are assembly beside this file, assembled at build time; the
// images are laid out once by the graphics engine's material image writer and live as long
// as the process. Interactive thread.
#pragma once

#include <cstdint>

enum ModelBuiltinMaterial : uint32_t {
    MODEL_BUILTIN_TWO_LAYER_OPAQUE_MODE0,  // sort order 2, not translucent
    MODEL_BUILTIN_TWO_LAYER_OPAQUE_MODE1,
    MODEL_BUILTIN_TWO_LAYER_BLEND_MODE0,   // any other sort order, or translucent
    MODEL_BUILTIN_TWO_LAYER_BLEND_MODE1,
    MODEL_BUILTIN_THREE_LAYER_MODE1,       // three layers whose third op is 14
    MODEL_BUILTIN_IMPOSTOR,                // the impostor image on its quad
    MODEL_BUILTIN_MATERIALS
};

// The image of a built-in material; fatal for a number of MODEL_BUILTIN_MATERIALS or more.
const uint8_t* ModelBuiltinMaterialData(uint32_t material, uint32_t* bytes);
// The model vertex program's tokens; its constants take registers in the order of
// MODEL_VERTEX_PROGRAM_CONSTANTS.
const uint32_t* ModelBuiltinVertexProgram(uint32_t* tokenCount);
constexpr uint32_t MODEL_VERTEX_PROGRAM_CONSTANT_COUNT = 12;
extern const char* const MODEL_VERTEX_PROGRAM_CONSTANTS[MODEL_VERTEX_PROGRAM_CONSTANT_COUNT];
