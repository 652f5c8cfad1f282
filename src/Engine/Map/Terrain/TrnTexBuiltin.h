// The terrain's built-in materials: one material file image per chunk form (detailed: the
// atlas three times and the light map; simple: the colour texture and the light map) and
// material variant, and the shiny forms that add the cube map (and above texture quality 2
// the shiny texture before it). The programs are assembly beside this module, assembled at build time;
// the images are laid out once by the graphics engine's material image writer and live as
// long as the process. Game thread.
#pragma once

#include <cstdint>

enum TrnBuiltinMaterial : uint32_t {
    TRN_BUILTIN_DETAILED_V0,
    TRN_BUILTIN_DETAILED_V1,
    TRN_BUILTIN_SIMPLE_V0,
    TRN_BUILTIN_SIMPLE_V1,
    TRN_BUILTIN_DETAILED_SHINY,     // texture quality up to 2: the chunk's textures and the cube map
    TRN_BUILTIN_DETAILED_SHINY_HQ,  // above 2: the chunk's textures, the shiny texture, the cube map
    TRN_BUILTIN_SIMPLE_SHINY,
    TRN_BUILTIN_SIMPLE_SHINY_HQ,
    TRN_BUILTIN_MATERIALS
};

// The plain material of a chunk form and variant (0 or 1).
inline TrnBuiltinMaterial TrnBuiltinPlain(bool detailed, uint32_t variant) {
    return (TrnBuiltinMaterial)((detailed ? TRN_BUILTIN_DETAILED_V0 : TRN_BUILTIN_SIMPLE_V0) + (variant ? 1 : 0));
}
// The shiny material of a chunk form, for texture quality above 2 or not.
inline TrnBuiltinMaterial TrnBuiltinShiny(bool detailed, bool highQuality) {
    return (TrnBuiltinMaterial)((detailed ? TRN_BUILTIN_DETAILED_SHINY : TRN_BUILTIN_SIMPLE_SHINY) + (highQuality ? 1 : 0));
}
// The texture count a material is made with.
uint32_t TrnBuiltinTextureCount(uint32_t material);
// The image of a built-in material; fatal for a number of TRN_BUILTIN_MATERIALS or more.
const uint8_t* TrnBuiltinMaterialData(uint32_t material, uint32_t* bytes);
