// Binary materials: a material file with the material's texture references and texture
// transforms, or the file and textures an effect swaps in. A material file named by a model
// file is an archive id path or a path confined below the model's folder; any other name
// gives the error material, logged once per geometry.

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Model.h"

namespace {

// Callers pass an empty path when the record's file index lies outside the geometry's table, as
// there is then no name to log.
HGrMaterial Refused(const ModelGeom* geom, const char16_t* path) {
    char16_t name[MDL_PATH_CHARS];
    IMdlLoadPrintableName(geom->m_name, name, MDL_PATH_CHARS);
    LOG_ONCE(LOG_ERROR, u"Model: material file '%s' of '%s' refused", path, name);
    return ModelBuiltinMtlNew(MODEL_MTL_ERROR);
}

// Appends in record order without clearing, so the caller's vector must start empty.
void Transforms(const ModelGeom* geom, const MdlBinaryMtl& record, std::vector<int32_t>* out) {
    for (uint32_t k = 0; k < record.transformCount; ++k)
        out->push_back((int32_t)geom->m_binaryMtls.transforms[record.transformFirst + k].animIndex);
}

}  // namespace

// With a base file the path is resolved against it, and a failure there gives null. With a null
// base the path is passed on as it stands, so the caller must already have a complete one.
HGrMaterial ModelMtlCreateFromFile(const char16_t* baseFile, const char16_t* path, uint32_t texCount,
                                   const HGrTexture* textures, uint32_t transformCount, const int32_t* transforms,
                                   uint32_t flags) {
    // Declared outside the branch because path may point into it up to the create call.
    char16_t full[MDL_PATH_CHARS];
    if (baseFile) {
        if (!IMdlLoadDataPath(baseFile, path, full, MDL_PATH_CHARS)) return nullptr;
        path = full;
    }
    if (!ModelGetTextureQuality()) flags |= 0x4000;
    return GrMaterialCreateFromFile(path, texCount, textures, transformCount, transforms, flags);
}

// With no key, or a table without data, the record's own file and references are used; otherwise
// the effect found for the key supplies both. The table may be null only when key is zero, since
// it is read right after that test. entry ends non-null only when an effect's material was made.
HGrMaterial ModelMtlBuildBinary(const ModelGeom* geom, const MdlBinaryMtl& record, const HGrTexture* blitTexs,
                                uint32_t buildFlags, uint32_t key, const ModelEffectTable* table,
                                const uint8_t** entry) {
    *entry = nullptr;
    const MdlTexRef* refs = geom->m_binaryMtls.texRefs + record.texRefFirst;
    std::vector<HGrTexture> textures;
    char16_t effectPath[MDL_PATH_CHARS];
    const char16_t* base = geom->m_name;
    const char16_t* path;
    if (!key || !table->data) {
        if (record.amatIndex >= geom->m_amatPathCount) return Refused(geom, u"");
        path = geom->m_amatPaths[record.amatIndex];
        for (uint32_t k = 0; k < record.texRefCount; ++k)
            textures.push_back(ModelMtlTexture(geom, blitTexs, refs[k].pathWord, refs[k].slotWord));
    } else {
        const uint8_t* e = nullptr;
        if (!ModelEffectFindBinary(table, geom, record, key, &e, effectPath, MDL_PATH_CHARS))
            return ModelBuiltinMtlNew(MODEL_MTL_ERROR);
        const uint32_t n = AmetU32(e + AMET_BIN_TEX_COUNT);
        for (uint32_t k = 0; k < n; ++k) {
            // Type 1 indexes the effect table's textures, other types index the record's
            // references. With types {1, 0} and indices {5, 0}, the first texture is table texture
            // 5 and the second is the record's first reference.
            const uint32_t index = AmetAt(e + AMET_BIN_TEX_INDICES, k);
            if (AmetAt(e + AMET_BIN_TEX_TYPES, k) == 1) {
                textures.push_back(table->textures[index]);
            } else {
                // The effect names one of the material's own references.
                if (index >= record.texRefCount) return ModelBuiltinMtlNew(MODEL_MTL_ERROR);
                textures.push_back(ModelMtlTexture(geom, blitTexs, refs[index].pathWord, refs[index].slotWord));
            }
        }
        *entry = e;
        // A null base makes ModelMtlCreateFromFile take the effect's path without resolving it
        // against the model's name.
        base = nullptr;
        path = effectPath;
    }
    std::vector<int32_t> transforms;
    Transforms(geom, record, &transforms);
    HGrMaterial m = ModelMtlCreateFromFile(base, path, (uint32_t)textures.size(), textures.data(),
                                           (uint32_t)transforms.size(), transforms.data(), record.flags | buildFlags);
    // entry may already point at the effect here, so it is cleared to keep the caller from
    // applying an effect to the error material.
    if (!m) {
        *entry = nullptr;
        return Refused(geom, path);
    }
    return m;
}

HGrMaterial ModelMtlBuildBinaryMipView(const ModelGeom* geom, const MdlBinaryMtl& record) {
    if (record.amatIndex >= geom->m_amatPathCount) return Refused(geom, u"");
    const MdlTexRef* refs = geom->m_binaryMtls.texRefs + record.texRefFirst;
    std::vector<HGrTexture> textures;
    for (uint32_t k = 0; k < record.texRefCount; ++k) {
        // The low seven bits are the path index: 0x83 selects path 3. The range is tested before
        // the array is read, and an absent view texture becomes the missing texture.
        const uint32_t path = refs[k].pathWord & 0x7F;
        textures.push_back(path < geom->m_texPathCount && geom->m_mipViewTexs && geom->m_mipViewTexs[path]
                               ? geom->m_mipViewTexs[path]
                               : ModelBuiltinTex(MODEL_TEX_MISSING));
    }
    std::vector<int32_t> transforms;
    Transforms(geom, record, &transforms);
    const char16_t* path = geom->m_amatPaths[record.amatIndex];
    HGrMaterial m = ModelMtlCreateFromFile(geom->m_name, path, (uint32_t)textures.size(), textures.data(),
                                           (uint32_t)transforms.size(), transforms.data(), record.flags);
    return m ? m : Refused(geom, path);
}
