// Material file images ("AMAT" version 4) laid out in code: a description chunk ("GRMT") and
// a shader chunk ("DX9S") with one technique ("high" unless the recipe names another) of
// one pass that draws with one pixel and one vertex program over the material's textures. The one writer of such images: the
// post-processing passes and the model code make their built-in materials with it, and the
// content tool its fixture materials. A pure function of its recipe: any thread.
#pragma once

#include <cstdint>
#include <vector>

// Lays the image out field by field; a recipe with no pixel or no vertex program is fatal.
struct GrMatImageRecipe;
std::vector<uint8_t> GrMatImageBuild(const GrMatImageRecipe& recipe);

// A named material constant a program reads: its first register and how many it takes (a
// matrix kind such as grWorldViewProj takes 4).
struct GrMatImageConst {
    const char* name;
    uint32_t reg;
    uint32_t registers = 1;
};

struct GrMatImageProgram {
    const uint32_t* tokens;  // the assembled token stream
    uint32_t tokenCount;
    const GrMatImageConst* constants;
    uint32_t constantCount;
};

// Sampler address modes and filters of the shader chunk's sampler states.
constexpr uint32_t GR_MAT_IMAGE_ADDRESS_WRAP = 1;
constexpr uint32_t GR_MAT_IMAGE_ADDRESS_CLAMP = 3;
constexpr uint32_t GR_MAT_IMAGE_FILTER_POINT = 1;
constexpr uint32_t GR_MAT_IMAGE_FILTER_LINEAR = 2;

struct GrMatImageRecipe {
    GrMatImageProgram pixel;
    GrMatImageProgram vertex;
    uint32_t textures;                    // layer i is sampled by sampler i
    const uint32_t* renderStates;         // the pass's render state words (mask words, then values)
    uint32_t renderStateCount;
    uint16_t version = 0x0200;            // shader model the technique asks for
    const char* technique = "high";       // the technique's name
    uint32_t address = GR_MAT_IMAGE_ADDRESS_CLAMP;
    uint32_t filter = GR_MAT_IMAGE_FILTER_LINEAR;
    // The description chunk's fields (the material file's format gives their meaning).
    uint8_t texArrayRange = 1;
    uint8_t texTransformRange = 0;
    uint8_t sortCode = 1;
    uint16_t flags = 0;
    uint16_t textureTypes = 0;  // bit i: texture i is a cube texture
    // The pass's flags and, per texture-coordinate set, its word and transform word (a slot
    // of the material's texture transforms): what sends a set's transform to the programs.
    uint32_t passFlags = 0;
    uint32_t texcoordCount = 0;
    const uint32_t* texcoordWords = nullptr;
    const uint32_t* transformWords = nullptr;
};
