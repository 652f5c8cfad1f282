// The terrain's built-in materials: one material file image per chunk form (detailed: the
// atlas three times and the light map; simple: the colour texture and the light map) and
// material variant. The programs are assembly beside this module, assembled at build time;
// the images are laid out once by the graphics engine's material image writer and live as
// long as the process. Game thread.
#pragma once

#include <cstdint>

enum TrnBuiltinMaterial : uint32_t {
    TRN_BUILTIN_DETAILED_V0,
    TRN_BUILTIN_DETAILED_V1,
    TRN_BUILTIN_SIMPLE_V0,
    TRN_BUILTIN_SIMPLE_V1,
    TRN_BUILTIN_MATERIALS
};

// The plain material of a chunk form and variant (0 or 1).
inline TrnBuiltinMaterial TrnBuiltinPlain(bool detailed, uint32_t variant) {
    return (TrnBuiltinMaterial)((detailed ? TRN_BUILTIN_DETAILED_V0 : TRN_BUILTIN_SIMPLE_V0) + (variant ? 1 : 0));
}
// The texture count a material is made with.
uint32_t TrnBuiltinTextureCount(uint32_t material);
// The image of a built-in material; fatal for a number of TRN_BUILTIN_MATERIALS or more.
const uint8_t* TrnBuiltinMaterialData(uint32_t material, uint32_t* bytes);
