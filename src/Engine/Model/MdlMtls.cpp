// Material sets and model textures: their least form. A set holds one-colour materials, one
// per material index, in grey tones that tell the materials apart; no texture is loaded.
// Sets are made per acquisition and go with their release.

#include "Base/Rtl/Mem.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"

namespace {

// Light greys, one per material index in turn.
constexpr uint32_t MODEL_MTL_TONES[] = {0xFFFFFFFF, 0xFFC8C8C8, 0xFFE6E6E6, 0xFFB4B4B4};

}  // namespace

void ModelMtlsAcquire(ModelGeom* geom, uint32_t, const HGrTexture*, uint32_t, ModelMtls** slot, uint32_t*) {
    ModelMtls* set = (ModelMtls*)MEM_ALLOC_ZERO(sizeof(ModelMtls));
    set->mtlCount = geom->m_layeredMtls.mtlCount + geom->m_binaryMtls.mtlCount;
    set->mtls = (HGrMaterial*)MEM_ALLOC_ZERO(sizeof(HGrMaterial) * (set->mtlCount + 1));
    for (uint32_t i = 0; i < set->mtlCount; ++i) {
        const uint32_t tone = MODEL_MTL_TONES[i % (sizeof(MODEL_MTL_TONES) / sizeof(MODEL_MTL_TONES[0]))];
        set->mtls[i] = GrMaterialCreateColorSimple(&tone);
    }
    *slot = set;
}

void ModelMtlsRelease(ModelGeom*, ModelMtls* set) {
    for (uint32_t i = 0; i < set->mtlCount; ++i) HandleClose(HandleOf(set->mtls[i]));
    MemFree(set->mtls);
    MemFree(set);
}

bool ModelMtlsAreReady(CModel* model) {
    const ModelMtls* set = model->m_iOpaqueMtls;
    if (!set) return true;
    bool ready = true;
    for (uint32_t i = 0; i < set->mtlCount; ++i) ready = ready && GrMaterialIsReady(set->mtls[i]);
    return ready;
}

void ModelMtlsPurge(int32_t) {}
void ModelGeomLoadTextures(ModelGeom*, uint32_t, HGrTexture*, uint32_t) {}
void ModelTexShutdown() {}
