// Cluster information for the zones' ground cover: of each model file its one geoset, its
// one texture (shared between files that name the same texture file, letter case aside)
// and two flags. The geometries are loaded for the call and released at its end.

#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

// Loads the geometries of the named files, checks that each is simple enough for ground cover, and
// hands out a geoset per file plus a list of distinct textures. The geometries are all held until
// the end, because the shared texture entries borrow their path strings. What the caller receives
// is therefore duplicated or loaded separately. A file that cannot be loaded or has nothing to
// draw yields a null geometry, and the others are still processed.
ModelGeom* LoadGeom(const char16_t* name) {
    HFile file = ModelFileOpen(name, FILE_OPEN_READ);
    if (!file) return nullptr;
    ModelGeom* geom = nullptr;
    ModelFileLoad(name, &geom, nullptr, nullptr);
    HandleClose(HandleOf(file));
    if (!geom) return nullptr;
    ModelDataAcquire(geom);
    // A geometry with no geosets and no effects counts as a failed load, and the reference just
    // taken is given back.
    if (!geom->m_geoCount && !geom->m_emitterGroupCount && !geom->m_streakSystemCount &&
        !geom->m_lightningSystemCount && !geom->m_clothCount) {
        ModelDataRelease(geom, true);
        return nullptr;
    }
    return geom;
}

bool Qualifies(const ModelGeom* geom) {
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    const MdlBinaryMtls& b = geom->m_binaryMtls;
    // The one material may come from either list, so the two counts are added.
    if (geom->m_geoCount != 1 || l.mtlCount + b.mtlCount != 1 || l.optionWord || b.optionWord) return false;
    // No layered material means the single one is binary, and the layer tests below do not apply
    // to it.
    if (!l.mtlCount) return true;
    const MdlLayeredMtl& m = l.mtls[0];
    // Flag 0x80 is the only one accepted, and only the first layer is examined after this.
    if ((m.flags & ~0x80u) || !m.shaderCount) return false;
    const uint32_t first = m.firstLayer;
    if ((l.texFlags[first] & ~0x40000u) || l.texOp[first] != 7) return false;
    // Culling is only logged; the model still qualifies.
    if (!(m.flags & GR_MATERIAL_DISABLE_CULLING)) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(geom->m_name, name, MDL_PATH_CHARS);
        LogMsg(LOG_PERF, u"ClusterModel '%s' doesn't use GR_MATERIAL_DISABLE_CULLING", name);
    }
    return true;
}

// The length of a file name's folder part, its last separator included.
uint32_t FolderChars(const char16_t* name) {
    // "units/tree" gives 6, and a name without a separator gives 0.
    uint32_t folder = 0;
    for (uint32_t i = 0; name[i]; ++i)
        if (name[i] == u'/' || name[i] == u'\\') folder = i + 1;
    return folder;
}

// An entry for one distinct texture. The strings are borrowed from a loaded geometry, so entries
// must not outlive it.
struct Shared {
    const char16_t* path;
    const char16_t* prefix;  // the model file whose folder a relative path lies in
    uint32_t prefixChars;    // its folder's length, 0 for an archive id path
};

}  // namespace

void ModelGetClusterInfo(uint32_t fileNameCount, const char16_t* const* fileNames, HGrGeoset* geosets,
                         uint32_t* textureCount, uint32_t* textureIndices, HGrTexture* textures,
                         uint32_t* clusterFlags) {
    ASSERT_TEXT(fileNameCount, "fileNameCount");
    ASSERT_TEXT(fileNames, "fileNames");
    ASSERT_TEXT(geosets, "geosets");
    ASSERT_TEXT(textureIndices, "textureIndices");
    ASSERT_TEXT(textures, "textures");
    ASSERT_TEXT(clusterFlags, "clusterFlags");
    ASSERT_TEXT(textureCount, "textureCount");
    std::vector<ModelGeom*> geoms(fileNameCount);
    for (uint32_t i = 0; i < fileNameCount; ++i) geoms[i] = LoadGeom(fileNames[i]);

    std::vector<Shared> shared;
    for (uint32_t i = 0; i < fileNameCount; ++i) {
        ModelGeom* geom = geoms[i];
        textureIndices[i] = 0;
        if (!geom) {
            geosets[i] = nullptr;
            continue;
        }
        if (!Qualifies(geom)) {
            char16_t name[MDL_PATH_CHARS];
            IMdlLoadPrintableName(geom->m_name, name, MDL_PATH_CHARS);
            LogMsg(LOG_ERROR, u"Model: GetClusterInfo failed on '%s' %s", name, u"(undefined)");
            continue;
        }
        if (!geom->m_geosets) ModelGeomCreateGeosets(geom);
        ASSERT_TEXT(geom->m_geoCount == 1, "m_geoCount == 1");
        // The caller gets a handle of its own, since the geometry is released at the end of this
        // call.
        geosets[i] = geom->m_geosets[0] ? (HGrGeoset)HandleDup(HandleOf(geom->m_geosets[0])) : nullptr;
        // Bit 0 comes from the class flag, bit 1 is set if either bit of 0x300 is in the vertex
        // format; a model with both gives 3.
        clusterFlags[i] = (geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_CLASS_1000 ? 1 : 0) |
                          (geom->m_geoHdrs[0].fvf & 0x300 ? 2 : 0);
        if (!geom->m_texPathCount) continue;
        const char16_t* t = geom->m_texPaths[0];
        uint32_t stream = 0;
        // A relative path means a different file in each folder, so "bark" named from "a/x" and
        // from "b/x" makes two entries. An archive id means the same file everywhere, so its
        // prefix length is 0 and the folder comparison drops out.
        const uint32_t prefixChars =
            ExtractArchiveFileId(t, &stream) ? 0 : FolderChars(geom->m_name);
        uint32_t k = 0;
        for (; k < shared.size(); ++k) {
            const Shared& s = shared[k];
            if (!StrCmpI(s.path, t) && s.prefixChars == prefixChars && !StrCmpI(s.prefix, geom->m_name, prefixChars))
                break;
        }
        // When the search found nothing, k equals the list's size, which is the slot the new entry
        // takes below.
        textureIndices[i] = k;
        if (k < shared.size()) continue;
        shared.push_back({t, geom->m_name, prefixChars});
        HGrTexture texture = ModelTexLoad(geom->m_name, t, false, 2);
        if (!texture) {
            LOG_ONCE(LOG_ERROR, u"Model: texture '%s' of a cluster model refused", t);
            // Duplicated so that this slot holds its own handle, like one that was loaded.
            texture = (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_MISSING)));
        }
        textures[k] = texture;
    }
    *textureCount = (uint32_t)shared.size();
    // The array needs room for fileNameCount textures, as the files may all differ; slots beyond
    // the distinct ones are cleared.
    for (uint32_t k = (uint32_t)shared.size(); k < fileNameCount; ++k) textures[k] = nullptr;
    for (ModelGeom* geom : geoms)
        if (geom) ModelDataRelease(geom, true);
}
