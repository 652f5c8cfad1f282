// The fixed-function vertex-shader generator both render back ends share: a small key (how
// the vertex is lit, which vertex fields exist, how fog and each texture-coordinate output are
// made, how many bones) becomes a vs_1_1 token stream in the published shader-model token
// format and a binding list saying which constant kind lives in which constant registers. The
// back ends differ only in how their vertex-format word is coded; each decodes it into
// DdiShaderGenFormat and calls DdiShaderGenVertex. Runs on the back end's calling thread;
// the caller owns both output arrays.
#pragma once

#include <cstdint>
#include <vector>

#include "Engine/Gr/Ddi/DdiShaderGenConst.h"

struct DdiShaderGenKey;
struct DdiShaderGenFormat;

// Clears *tokens and writes the shader into it; appends a pair {kind, first register | count
// << 16} per bound constant kind to *bindings, in order of allocation. key.vertexFormat is not
// read (the caller decoded it into `format`). Answers DDI_SHADER_GEN_OK, or a refusal: then
// *tokens is empty and *bindings is as it was, and the caller may retry with a smaller key.
uint32_t DdiShaderGenVertex(const DdiShaderGenKey& key, const DdiShaderGenFormat& format,
    std::vector<uint32_t>* tokens, std::vector<uint32_t>* bindings);

// A short name of a result code for logs ("ok", "too many constants", ...).
const char* DdiShaderGenResultName(uint32_t result);

enum DdiShaderGenResult : uint32_t {
    DDI_SHADER_GEN_OK = 0,
    // The ordinary kinds and the literals need more than c0 - c52, so literals or kinds would
    // overlap grBones at c53: fewer lights or texture matrices are needed.
    DDI_SHADER_GEN_TOO_MANY_CONSTANTS = 1,
    // A texture-coordinate word names no vector (14 or 15), or 13 inside a larger word.
    // These words can come from material files.
    DDI_SHADER_GEN_BAD_TEXGEN = 2,
    // texGenCount above DDI_SHADER_GEN_MAX_TEXGEN.
    DDI_SHADER_GEN_TOO_MANY_TEXGEN = 3,
    DDI_SHADER_GEN_RESULT_COUNT = 4,
};

constexpr uint32_t DDI_SHADER_GEN_MAX_TEXGEN = 7;  // texture-coordinate entries per key
constexpr uint32_t DDI_SHADER_GEN_NO_TEXGEN = 0xFFFFFFFFu;  // entry: a set without coordinates, (0, 0)

// Lighting key: bits 0-2 directional lights, 3-5 omni lights, 6-7 haze mode, 8-12 flags; the
// other bits only tell keys apart.
constexpr uint32_t DDI_SHADER_GEN_DIR_MASK = 0x7;
constexpr uint32_t DDI_SHADER_GEN_OMNI_SHIFT = 3;
constexpr uint32_t DDI_SHADER_GEN_OMNI_MASK = 0x38;
constexpr uint32_t DDI_SHADER_GEN_HAZE_SHIFT = 6;
constexpr uint32_t DDI_SHADER_GEN_HAZE_MASK = 0xC0;
constexpr uint32_t DDI_SHADER_GEN_HAZE_LINEAR = 0, DDI_SHADER_GEN_HAZE_HEIGHT = 1, DDI_SHADER_GEN_HAZE_NONE = 2;
constexpr uint32_t DDI_SHADER_GEN_DIFFUSE = 0x100;   // lighting into oD0
constexpr uint32_t DDI_SHADER_GEN_DUAL = 0x200;      // a second lighting sum into oD1
constexpr uint32_t DDI_SHADER_GEN_FACING = 0x400;    // light terms times N.E instead of clamped
constexpr uint32_t DDI_SHADER_GEN_WRAPPED = 0x800;   // directional terms ((N.L) * 0.5 + 0.5)^2
constexpr uint32_t DDI_SHADER_GEN_HALVED = 0x1000;   // lighting outputs times 0.5

// Texture-coordinate entry bits: 0-3 coordinate index (set 0-7, or 8-13 a computed vector:
// eye, half-angle, light, normal, position, projected depth), 4-7 space (object, tangent,
// view, world), 8 four components, 9 three, 10 screen mapping, 13 reflect, 15 texture matrix
// as 2-D, 16 as 3-D, 17 write as colour, 18 with 17: swizzle .wyzx.
constexpr uint32_t DDI_TEXGEN_COMPUTED = 0x8;
constexpr uint32_t DDI_TEXGEN_EYE = 8, DDI_TEXGEN_HALF_ANGLE = 9, DDI_TEXGEN_LIGHT = 10, DDI_TEXGEN_NORMAL = 11,
                   DDI_TEXGEN_POSITION = 12, DDI_TEXGEN_DEPTH = 13;
constexpr uint32_t DDI_TEXGEN_SPACE_SHIFT = 4;
constexpr uint32_t DDI_TEXGEN_OBJECT = 0, DDI_TEXGEN_TANGENT = 1, DDI_TEXGEN_VIEW = 2, DDI_TEXGEN_WORLD = 3;
constexpr uint32_t DDI_TEXGEN_XYZW = 0x100;
constexpr uint32_t DDI_TEXGEN_XYZ = 0x200;
constexpr uint32_t DDI_TEXGEN_SCREEN = 0x400;
constexpr uint32_t DDI_TEXGEN_REFLECT = 0x2000;
constexpr uint32_t DDI_TEXGEN_MATRIX_2D = 0x8000;
constexpr uint32_t DDI_TEXGEN_MATRIX_3D = 0x10000;
constexpr uint32_t DDI_TEXGEN_COLOR = 0x20000;
constexpr uint32_t DDI_TEXGEN_COLOR_WYZX = 0x40000;

// The key of one generated shader; the caches file shaders under it (entries beyond
// texGenCount are 0). vertexFormat is in the calling back end's coding.
struct DdiShaderGenKey {
    uint32_t lightingKey;
    uint32_t vertexFormat;
    uint32_t texGenCount;
    uint32_t texGen[DDI_SHADER_GEN_MAX_TEXGEN + 1];
    uint32_t boneCount;  // sizes grBones: 3 registers per bone
};

// The vertex fields the generator tests, decoded from either coding.
struct DdiShaderGenFormat {
    uint32_t skinned;       // one bone index per vertex (v1)
    uint32_t normal;        // v2
    uint32_t tangent;       // v3
    uint32_t binormal;      // v4
    uint32_t packedFrame;   // normal, tangent, binormal stored in [0, 1]: unpacked first
    uint32_t color;         // v5: replaces lighting
    uint32_t texSetCount;   // texture-coordinate sets v7 ... v(7 + n - 1)
};
