// Material files from outside: the bytes are bound as an embedded material (the header's
// eight bytes are not checked there, so every input reaches the chunk reader), then every
// pass the layer table gives is built for a few back-end capacities, and the shader data
// chunk is looked up. Textures are fakes: the engine's texture files are left out.
#include <cstddef>
#include <cstdint>

#include "Base/Rtl/Handle.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrMatShader.h"
#include "support/fakes/FakeGrTexture.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!size || size > (1u << 20)) return 0;
    static HGrTexture s_textures[3] = {FakeGrTextureCreate(DDI_TEXTURE_2D, 1), FakeGrTextureCreate(DDI_TEXTURE_CUBE, 2),
                                       FakeGrTextureCreate(DDI_TEXTURE_2D, 3, DDI_TEXTURE_RENDER_TARGET)};
    static const int32_t TRANSFORMS[3] = {0, 4, 1};
    // The first byte picks how many textures and transforms the material is made with.
    uint32_t textures = data[0] % 4, transforms = (data[0] >> 2) % 4;
    HGrMaterial handle =
        GrMaterialCreateFromData((uint32_t)size, data, textures, s_textures, transforms, TRANSFORMS, 0);
    GrMaterial* material = IGrMaterialFromHandle(handle);
    uint32_t shaderId, traits, collageId, flags, sortOrder, rtMask, last;
    GrMaterialGetDrawInfo(material, &shaderId, &traits, &collageId, &flags, &sortOrder);
    GrMaterialIsValid(material);
    GrMaterialGetTexArrayRange(material);
    for (uint32_t capacity = 2; capacity <= 8; capacity += 3) {
        GrStageDef stages[8];
        uint32_t counts[16];
        for (uint32_t pass = 0; pass < 16; ++pass) {
            counts[pass] = capacity;
            bool built = DdiShaderGetPass(shaderId, pass, counts, stages, &traits, &rtMask, &last) != 0;
            if (!built || last) break;
        }
    }
    uint32_t count;
    const int32_t* list;
    DdiShaderGetBinary(shaderId, 0x53395844, &traits, &rtMask, &count, &list);
    HandleClose(HandleOf(handle));
    return 0;
}
