// The well-known vertex-shader constant kinds: values the draw side knows how to compute and
// uploads by kind. Generated vertex shaders bind them through their binding list; material
// shaders name them by these names. Kinds from DDI_CONST_KIND_COUNT on are material
// constants (kind - DDI_CONST_KIND_COUNT is the material-constant index). Constant data only.
#pragma once

#include <cstdint>

// The kind's name as shaders and uniforms spell it ("grProjection" ...), or null for a kind
// at or above DDI_CONST_KIND_COUNT.
const char* DdiShaderConstKindName(uint32_t kind);

// Registers the generator reserves for a kind (0 for the kinds generated code never reads;
// grBones answers 3, its size per bone).
uint32_t DdiShaderConstKindRegisters(uint32_t kind);

// The kind of a constant name: a bisection over the names in byte order, case-sensitive; a
// name that does not begin with "gr" or is not a well-known name answers DDI_CONST_KIND_COUNT
// (a material constant). Null answers DDI_CONST_KIND_COUNT.
uint32_t DdiShaderConstKindFromName(const char* name);

// The well-known value one register of a program names, for programs that list their
// constants one register each: a kind's own name (its row 0), one row of a kind of several
// rows ("grWorldViewProjT2": row 2 of grWorldViewProj), or "grConstColor", the draw's colour
// (grModelColor) by the name such programs give it. *row is the row within the kind. A name
// that is none of these answers DDI_CONST_KIND_COUNT (a material constant) with *row 0.
uint32_t DdiShaderConstKindOfRegister(const char* name, uint32_t* row);

// Ordinary kinds live in c0 - c52 (literals too, placed after them); grBones always starts
// at c53, 3 registers per bone.
constexpr uint32_t SHADER_MAX_VS_CONST = 53;
// Literals are numbered from this register while a shader is written and moved down after.
constexpr uint32_t CONST_FLOAT_OFFSET = 512;

// The numbering is shared with material files and the draw side's constant map: keep it.
enum DdiShaderConstKind : uint32_t {
    DDI_CONST_PROJECTION = 0,          // grProjection
    DDI_CONST_VIEW = 1,                // grView, 3 rows
    DDI_CONST_VIEW_PROJ = 2,           // grViewProj, 4 rows
    DDI_CONST_WORLD = 3,               // grWorld, 3 rows
    DDI_CONST_WORLD_VIEW = 4,          // grWorldView, 3 rows
    DDI_CONST_WORLD_VIEW_PROJ = 5,     // grWorldViewProj, 4 rows
    DDI_CONST_LIGHT_AMBIENT = 6,       // grLightAmbient
    DDI_CONST_LIGHT_DIR_DIFFUSE0 = 7,  // grLightDirDiffuse0 - 7
    DDI_CONST_LIGHT_DIR_DIR0 = 15,     // grLightDirDir0 - 7
    DDI_CONST_LIGHT_PT_DIFFUSE0 = 23,  // grLightPtDiffuse0 - 7 (w: range)
    DDI_CONST_LIGHT_PT_POS0 = 31,      // grLightPtPos0 - 7 (w: attenuation numerator)
    DDI_CONST_TEX_TRANS0 = 39,         // grTexTrans0 - 7, 3 rows each
    DDI_CONST_CAMERA_POSITION = 47,    // grCameraPosition
    DDI_CONST_MODEL_COLOR = 48,        // grModelColor
    DDI_CONST_TIME = 49,               // grTime
    DDI_CONST_HAZE_COLOR = 50,         // grHazeColor
    DDI_CONST_HAZE_HEIGHT = 51,        // grHazeHeight
    DDI_CONST_HAZE_PARAMS = 52,        // grHazeParams
    DDI_CONST_BONES = 53,              // grBones, 3 rows per bone from c53
    DDI_CONST_KIND_COUNT = 54,
};
constexpr uint32_t DDI_CONST_LIGHTS = 8;  // per light list; kinds of light i are kind0 + i
