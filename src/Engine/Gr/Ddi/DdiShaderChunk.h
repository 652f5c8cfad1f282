// Material shader chunks ("DX9S" in material files): precompiled shader programs grouped into
// techniques of passes, with each pass's render, sampler and texture set-up. Both render back
// ends read the chunk through these steps: validate it once, choose a technique, build one
// pass record per pass. The chunk comes from the archive, so validation bounds every offset,
// size and index before anything else reads it; after a successful validation the readers
// below trust it. The back end's calling thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint32_t DDI_SHADER_CHUNK_TAG = 0x53395844;       // 'D','X','9','S'
constexpr uint32_t DDI_SHADER_TECHNIQUE_ID = 0x48434554;    // 'T','E','C','H'
constexpr uint32_t DDI_SHADER_PASS_ID = 0x53534150;         // 'P','A','S','S'
constexpr uint32_t DDI_SHADER_NO_TECHNIQUE = 0xFFFFFFFFu;
constexpr uint32_t DDI_SHADER_NO_PROGRAM = 0xFFFFFFFFu;
constexpr uint32_t DDI_SHADER_NO_WORD = 0xFFFFFFFFu;        // texture-coordinate or transform word unused
constexpr uint32_t DDI_SHADER_MAX_TEXCOORDS = 7;
constexpr uint32_t DDI_SHADER_PIXEL_VERSION = 0xFFFF0000u;  // version tokens at or above: pixel

// Sampler states whose bits the anisotropic forcing touches, and their values.
constexpr uint32_t DDI_SAMP_MINFILTER_BIT = 0x40;
constexpr uint32_t DDI_SAMP_MIPFILTER_BIT = 0x80;
constexpr uint32_t DDI_SAMP_MAXANISOTROPY_BIT = 0x400;
constexpr uint32_t DDI_TEXF_NONE = 0, DDI_TEXF_POINT = 1, DDI_TEXF_LINEAR = 2, DDI_TEXF_ANISOTROPIC = 3;

// Pass flags.
constexpr uint32_t DDI_SHADER_PASS_CULL_CCW = 0x1;
constexpr uint32_t DDI_SHADER_PASS_CULL_CW = 0x2;
constexpr uint32_t DDI_SHADER_PASS_FOG_BLACK = 0x80;
constexpr uint32_t DDI_SHADER_PASS_FOG_GREY = 0x100;
constexpr uint32_t DDI_SHADER_PASS_FOG_WHITE = 0x200;
constexpr uint32_t DDI_SHADER_PROJECTED = 0x100;  // texture-coordinate and transform words

// Cull modes (the device's numbering).
constexpr uint32_t DDI_CULL_NONE = 1, DDI_CULL_CW = 2, DDI_CULL_CCW = 3;

// A program of the chunk, as pointers into the validated chunk.
struct DdiShaderProgram {
    const uint8_t* blob;         // the whole blob: blobBytes bytes (first word and size included)
    uint32_t blobBytes;
    const uint8_t* tokens;       // tokenCount little-endian words; the first is the version
    uint32_t tokenCount;
    uint32_t constantCount;
    const uint8_t* registers;    // constantCount words: first register low 16 bits, count high 16
    const uint8_t* nameOffsets;  // constantCount self-relative offsets of NUL-terminated names
    uint32_t isPixel;
};

// One pass of the chosen technique, built once.
struct DdiShaderPass {
    uint32_t cullMode;
    uint32_t pixelProgram;   // program index in the chunk
    uint32_t vertexProgram;  // program index, or DDI_SHADER_NO_PROGRAM (generated vertex shader)
    uint32_t vertexFlags;
    uint32_t passFlags;
    const uint8_t* renderStates;  // renderStateWords words inside the chunk, or null
    uint32_t renderStateWords;
    std::vector<uint32_t> layers;          // per stage: the material layer it samples
    std::vector<uint32_t> texcoordWords;   // per texture coordinate
    std::vector<uint32_t> transformWords;  // per texture coordinate, resolved to material transforms
    // [stage count, start of each stage's block, blocks...]; each block is a mask of sampler
    // states 0-31 and one value per set bit, lowest bit first.
    std::vector<uint32_t> samplers;
};

// What the material adds to the passes.
struct DdiShaderMaterial {
    uint32_t flags;  // 0x4/0x8/0x10 force the cull mode; 0x1000 adds vertex flag 0x10
    uint32_t transformCount;
    const uint32_t* transforms;  // transformCount material transform indices
};

// 1 when the chunk of `bytes` bytes (what the material file holds from the chunk's start) is
// whole and consistent: every offset inside the chunk with its item's full size, every index
// below its count, every record id right, every name terminated inside the chunk, every
// state block exactly its masks and values long and setting only states with a default.
uint32_t DdiShaderChunkValidate(const uint8_t* chunk, size_t bytes);

uint32_t DdiShaderChunkProgramCount(const uint8_t* chunk);
uint32_t DdiShaderChunkTechniqueCount(const uint8_t* chunk);
DdiShaderProgram DdiShaderChunkProgram(const uint8_t* chunk, uint32_t index);
const char* DdiShaderChunkTechniqueName(const uint8_t* chunk, uint32_t technique);
uint32_t DdiShaderChunkPassCount(const uint8_t* chunk, uint32_t technique);
// The name and register word of a program's constant.
const char* DdiShaderProgramConstantName(const DdiShaderProgram& program, uint32_t index);
uint32_t DdiShaderProgramConstantRegister(const DdiShaderProgram& program, uint32_t index);

// The technique for a shader quality (0 = none wanted) or DDI_SHADER_NO_TECHNIQUE. With
// checkVersions, techniques needing more than the adapter's pixel or vertex shader version
// (major in the high byte of the low 16 bits, minor in the low byte) are passed over. A name
// that is not 'h', 'm' or 'l' takes that technique at once and sets *badName. Techniques
// whose entry in `unusable` is non-zero (their programs were refused) are passed over too.
uint32_t DdiShaderChunkChooseTechnique(const uint8_t* chunk, uint32_t quality, uint32_t checkVersions,
    uint32_t pixelVersion, uint32_t vertexVersion, uint32_t* badName,
    const std::vector<uint8_t>* unusable = nullptr);

// The anisotropic level forced on sampler blocks: 16, 8 or 4 by the capability bits 0x8, 0x4,
// 0x2 when forcing is on (filterMetric == 1), else 0.
uint32_t DdiShaderAnisoLevel(uint32_t filterMetric, uint32_t anisoCaps);

// The pass records of a technique of a validated chunk.
std::vector<DdiShaderPass> DdiShaderChunkBuildPasses(const uint8_t* chunk, uint32_t technique,
    const DdiShaderMaterial& material, uint32_t anisoLevel);

// The sampler list of the stages' blocks (each mask and values; empty = no states), forced to
// the anisotropic level when it is not 0.
std::vector<uint32_t> DdiShaderSamplerList(const std::vector<std::vector<uint32_t>>& blocks, uint32_t anisoLevel);

// GL: the stages whose layer the material stores upside down, and the stages whose texture
// coordinates are projected.
uint32_t DdiShaderPassFlipMask(const DdiShaderPass& pass, uint32_t materialFlipMask);
uint32_t DdiShaderPassProjectiveMask(const DdiShaderPass& pass);
// The fog colour of a pass: its override, or the device's.
uint32_t DdiShaderPassFogColor(const DdiShaderPass& pass, uint32_t deviceFogArgb);
