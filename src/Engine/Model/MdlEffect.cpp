// Model effects: the two effect tables, the effect ids of an instance and what an effect
// does to its materials: layers appended to layered materials, another material file for
// binary ones, static constants per submodel, the model colour and the projected matrix.

#include <cstdlib>
#include <cstring>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrMatConst.h"
#include "Engine/Model/Amet/Amet.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace {

// Keeps two tables of loaded effects and applies them to model instances. ModelEffectsLoad fills
// table 0 from an archive file id and table 1 from a path. An instance holds up to four effect ids
// in descending order; inserting or erasing one makes Rebuild fetch the matching material set, set
// its constants and apply the materials. ModelEffectApplyLayers and ModelEffectFindBinary look an
// effect up in a table by key, the first for layered materials and the second for binary ones.
ModelEffectTable s_tables[MODEL_EFFECT_TABLES];
// Set again whenever an effects file has loaded. It is either empty, meaning no loose art, or ends
// in a slash, so names can be appended and prefixes compared directly.
char16_t s_artRoot[MDL_PATH_CHARS];

void SetArtRoot() {
    s_artRoot[0] = 0;
    const char* root = std::getenv("ArtRoot");
    if (!root || !root[0]) return;
    uint32_t n = 0;
    // Stopping at n + 2 leaves room for the closing slash and the terminator. A longer value is
    // cut. Bytes are widened one to one, without decoding.
    for (; root[n] && n + 2 < MDL_PATH_CHARS; ++n) s_artRoot[n] = root[n] == '\\' ? u'/' : (char16_t)(uint8_t)root[n];
    if (s_artRoot[n - 1] != u'/') s_artRoot[n++] = u'/';
    s_artRoot[n] = 0;
}

// A name of the effects file below the art root (no drive, no leading separator, no "..").
bool ArtPath(const uint8_t* string16, char16_t* out, uint32_t outChars) {
    if (!s_artRoot[0]) return false;
    char16_t name[MDL_PATH_CHARS];
    AmetCopyString(string16, name, MDL_PATH_CHARS);
    // An empty name is refused before the join, since it would otherwise name the root folder
    // itself.
    return name[0] && IMdlLoadDataPath(s_artRoot, name, out, outChars);
}

// First position whose id is not greater than id: the ids stand in descending order.
uint32_t FindPosition(const uint8_t effects[4], uint32_t id) {
    // With ids {9, 5, 2, 0}, looking for 5 narrows 0..4 to 0..2, then 0..1, and returns 1. The
    // result is 4 when the four ids are all greater. Free slots hold 0 and so sort last.
    uint32_t lo = 0, hi = 4;
    while (lo < hi) {
        const uint32_t mid = (lo + hi) / 2;
        if (effects[mid] > id) lo = mid + 1;
        else hi = mid;
    }
    return lo;
}

void Rebuild(CModel* model, bool colorAndMatrix) {
    ModelGeom* geom = model->m_geom;
    const uint32_t matrixBase = model->m_skel->m_dualTrackCount;
    // The material set must be acquired first: the constants below assert that it exists, and the
    // flag tests further down read the model flags passed in here.
    ModelMtlsAcquire(geom, ModelEffectKey(model), model->m_blitTexs, matrixBase, &model->m_iOpaqueMtls,
                     &model->m_flags);
    ModelEffectSetConsts(model, model->m_iOpaqueMtls);
    if (colorAndMatrix) {
        if (model->m_flags & MODEL_MTLS_FLAG_COLOR) ModelApplyColorParam(model);
        const uint32_t g = geom->m_geometryFlags;
        // The matrix slot follows the dual tracks, and moves one further if the geometry reserves
        // an identity transform: 6 tracks plus identity give slot 7. Geometry that reserves its
        // own projection transform is left alone.
        if ((model->m_flags & MODEL_MTLS_FLAG_PROJECTED) && !(g & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM))
            ModelSetProjectedMatrix(model->m_grModel,
                                    matrixBase + (g & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM ? 1 : 0));
    }
    ModelApplyMtls(model);
}

// Path-mode material keys: lower-case paths compared folding 'A'-'Z', either separator.
int CompareKey(const char16_t* a, const uint8_t* key16) {
    // Returns the order of the two strings after folding, so a backslash sorts as a slash and
    // capitals as small letters. The key is put together from two bytes per character and needs no
    // alignment. Both strings must end in a zero.
    for (;; ++a, key16 += 2) {
        char16_t x = *a, y = (char16_t)(key16[0] | key16[1] << 8);
        if (x >= u'A' && x <= u'Z') x += 32;
        if (y >= u'A' && y <= u'Z') y += 32;
        if (x == u'\\') x = u'/';
        if (y == u'\\') y = u'/';
        if (x != y) return x < y ? -1 : 1;
        if (!x) return 0;
    }
}

// Bisects the file's key list by path when one is given, otherwise by file id. The keys must stand
// in ascending order under that same comparison, or existing keys are missed. Returns -1 when
// nothing matches.
int32_t FindKey(const uint8_t* data, uint32_t fileId, const char16_t* path) {
    uint32_t lo = 0, hi = AmetU32(data + AMET_KEY_COUNT);
    while (lo < hi) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint8_t* field = AmetRel(data + AMET_KEYS) + 4ull * mid;
        const int c = path ? CompareKey(path, AmetRel(field))
                           : (fileId == AmetU32(field) ? 0 : fileId < AmetU32(field) ? -1 : 1);
        if (!c) return (int32_t)mid;
        if (c < 0) hi = mid;
        else lo = mid + 1;
    }
    return -1;
}

}  // namespace

ModelEffectTable* ModelEffectTableGet(uint32_t index) {
    ASSERT(index < MODEL_EFFECT_TABLES);
    return &s_tables[index];
}

const char16_t* ModelArtRoot() { return s_artRoot; }

// Closes one handle per slot, which works because the loader gives each slot a handle of its own.
// Clearing data marks the table as not loaded for ModelEffectApplyLayers. An empty table passes
// through unchanged.
void ModelEffectTableFree(ModelEffectTable* table) {
    for (uint32_t i = 0; i < table->textures.Count(); ++i) HandleClose(HandleOf(table->textures[i]));
    for (uint32_t i = 0; i < table->colors.Count(); ++i) HandleClose(HandleOf(table->colors[i]));
    table->textures.SetCountExact(0);
    table->colors.SetCountExact(0);
    table->data = nullptr;
    table->buffer.SetCount(0);
}

void ModelEffectsLoad(uint32_t fileId, const char16_t* path) {
    // Both tables are emptied whatever the arguments are, so a call with id 0 and a null path
    // simply unloads the effects.
    for (ModelEffectTable& t : s_tables) ModelEffectTableFree(&t);
    if (fileId) {
        char16_t idPath[3];
        MakeArchiveFilePath(fileId, idPath);
        ModelEffectsInitialize(&s_tables[0], idPath);
    }
    if (path) ModelEffectsInitialize(&s_tables[1], path);
}

// Expects a table that ModelEffectTableFree has emptied, because it closes no earlier handles
// itself. On failure the table stays without data and the error is logged.
void ModelEffectsInitialize(ModelEffectTable* table, const char16_t* path) {
    if (!AmetRead(path, &table->buffer, &table->data) ||
        !IMdlLoadConvertEffects(table->buffer.Ptr(), table->buffer.Count())) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(path, name, MDL_PATH_CHARS);
        LogMsg(LOG_ERROR, u"ModelEffectsInitialize() failed on file '%s'", name);
        table->data = nullptr;
        table->buffer.SetCount(0);
        return;
    }
    const uint8_t* data = table->data;
    // ArtPath below depends on the root, so it has to be set before the texture names are
    // resolved.
    SetArtRoot();
    const bool fileIds = AmetU32(data + AMET_FLAGS) & AMET_FLAG_FILE_IDS;
    const uint32_t texCount = AmetU32(data + AMET_TEX_COUNT), colorCount = AmetU32(data + AMET_COLOR_COUNT);
    table->textures.SetCountExact(texCount);
    for (uint32_t i = 0; i < texCount; ++i) {
        const uint8_t* field = AmetRel(data + AMET_TEXTURES) + 4ull * i;
        char16_t texPath[MDL_PATH_CHARS];
        if (fileIds) {
            MakeArchiveFilePath(AmetU32(field), texPath);
        } else if (!ArtPath(AmetRel(field), texPath, MDL_PATH_CHARS)) {
            // Without an art folder, or a name that would leave it: the missing texture.
            table->textures[i] = (HGrTexture)HandleDup(HandleOf(ModelBuiltinTex(MODEL_TEX_MISSING)));
            // The slot got a duplicated handle, so ModelEffectTableFree can close it like a
            // texture loaded from file, and the following textures keep their indices.
            continue;
        }
        table->textures[i] = GrTextureCreateFromFile(texPath, 0);
    }
    table->colors.SetCountExact(colorCount);
    for (uint32_t i = 0; i < colorCount; ++i) {
        const uint32_t color = AmetAt(data + AMET_COLORS, i);
        table->colors[i] = GrTextureCreateColor(&color);
    }
}

void ModelEffectInsert(CModel* model, uint32_t id) {
    ASSERT_TEXT(id <= 255, "id<=255");
    // A model that is not ready drops the request; nothing is queued for later.
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    uint8_t* e = model->m_effects;
    const uint32_t p = FindPosition(e, id);
    // Position 4 means four greater ids already fill the list, so the new one is ignored. An id
    // that is present needs no rebuild, and id 0 ends here too, as it matches a free slot.
    if (p >= 4 || e[p] == id) return;
    // Shifting from the back keeps the order and pushes out the smallest id of a full list: {9, 5,
    // 3, 1} with 7 inserted becomes {9, 7, 5, 3}.
    for (uint32_t k = 3; k > p; --k) e[k] = e[k - 1];
    e[p] = (uint8_t)id;
    Rebuild(model, true);
}

void ModelEffectErase(CModel* model, uint32_t id) {
    ASSERT_TEXT(id <= 255, "id<=255");
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    uint8_t* e = model->m_effects;
    const uint32_t p = FindPosition(e, id);
    // Zero marks a free slot and cannot be erased as an id.
    if (p >= 4 || e[p] != id || !id) return;
    for (uint32_t k = p; k < 3; ++k) e[k] = e[k + 1];
    e[3] = 0;
    // The colour and the projected matrix are not applied again on this path, unlike after an
    // insert.
    Rebuild(model, false);
}

bool ModelEffectApplyLayers(const ModelEffectTable* table, uint32_t key, ModelMtlLayers* layers, uint32_t matrixBase,
                            uint32_t* modelFlags, const uint8_t** entry) {
    ASSERT_TEXT(table, "effectTable");
    if (!table->data) return false;
    const int32_t e = AmetFindEffect(table->data, key);
    if (e < 0) return false;
    const uint8_t* effect = AmetLayeredEntry(table->data, (uint32_t)e);
    const uint32_t flags = AmetU32(effect + AMET_LAYER_FLAGS), n = AmetU32(effect + AMET_LAYER_COUNT);
    // Layers beyond the material's limit are dropped without a message, and the call still returns
    // true.
    for (uint32_t k = 0; k < n && layers->count < MDLEXP_MAX_MTL_SHADERS; ++k) {
        const uint32_t at = layers->count, index = AmetAt(effect + AMET_LAYER_INDICES, k);
        switch (AmetAt(effect + AMET_LAYER_TYPES, k)) {
            // The handle is borrowed from the table, not duplicated, so the table has to outlive
            // its use in the layers.
            case 0: layers->textures[at] = table->colors[index]; break;
            case 1: layers->textures[at] = table->textures[index]; break;
            // 2, no texture: the graphics engine wants one in every layer, so white stands in.
            default: layers->textures[at] = ModelBuiltinTex(MODEL_TEX_WHITE); break;
        }
        layers->texOp[at] = AmetAt(effect + AMET_LAYER_OPS, k);
        layers->texFlags[at] = ModelMtlLayerFlags(AmetAt(effect + AMET_LAYER_TEXFLAGS, k));
        layers->texArray[at] = (int32_t)AmetAt(effect + AMET_LAYER_ARRAYS, k);
        layers->texParam[at] = flags & 2 ? (int32_t)matrixBase : 0;
        ++layers->count;
    }
    // Bits are added and none are cleared, so calls for several materials can gather their needs
    // in one flag word.
    if (flags & 1) *modelFlags |= MODEL_MTLS_FLAG_COLOR;
    if (flags & 2) *modelFlags |= MODEL_MTLS_FLAG_PROJECTED;
    *entry = effect;
    return true;
}

bool ModelEffectFindBinary(const ModelEffectTable* table, const ModelGeom* geom, const MdlBinaryMtl& record,
                           uint32_t key, const uint8_t** entry, char16_t* path, uint32_t pathChars) {
    // The table must be loaded, since data is used here without the test ModelEffectApplyLayers
    // makes.
    const uint8_t* data = table->data;
    const int32_t e = AmetFindEffect(data, key);
    if (e < 0) {
        LogMsgA(LOG_ERROR, "no effect found for 0x%x", key);
        return false;
    }
    const char16_t* own = record.amatIndex < geom->m_amatPathCount ? geom->m_amatPaths[record.amatIndex] : u"";
    if (AmetU32(data + AMET_FLAGS) & AMET_FLAG_FILE_IDS) {
        uint32_t stream = 0;
        const uint32_t fileId = ExtractArchiveFileId(own, &stream);
        const int32_t k = fileId ? FindKey(data, fileId, nullptr) : -1;
        const uint8_t* found = k >= 0 ? AmetBinaryEntry(data, (uint32_t)e, (uint32_t)k) : nullptr;
        // A zero file field means the effect has no replacement for this material, which is
        // handled like a key that was not found.
        if (!found || !AmetU32(found + AMET_BIN_FILE)) {
            LogMsgA(LOG_PERF, "binary material 0x%x lacks effect entry for for 0x%x", fileId, key);
            return false;
        }
        char16_t idPath[3];
        MakeArchiveFilePath(AmetU32(found + AMET_BIN_FILE), idPath);
        StrCopy(path, idPath, pathChars);
        *entry = found;
        return true;
    }
    // Loose art: the material file's path below the art root is its key.
    char16_t full[MDL_PATH_CHARS];
    // The file must lie under the art root, because keys are relative to it: with root "d:/art/",
    // the file "d:/art/units/Stone" gives the key "units/stone".
    const uint32_t rootChars = StrLen(s_artRoot);
    if (!rootChars || !IMdlLoadDataPath(geom->m_name, own, full, MDL_PATH_CHARS) ||
        StrCmp(full, s_artRoot, rootChars) != 0) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(geom->m_name, name, MDL_PATH_CHARS);
        LogMsg(LOG_PERF, u"unable to create effect key for model %s", name);
        return false;
    }
    char16_t* relative = full + rootChars;
    for (char16_t* c = relative; *c; ++c)
        if (*c >= u'A' && *c <= u'Z') *c += 32;
    const int32_t k = FindKey(data, 0, relative);
    const uint8_t* found = k >= 0 ? AmetBinaryEntry(data, (uint32_t)e, (uint32_t)k) : nullptr;
    // In this mode the same field is a relative reference to a name, not a file id. Zero is tested
    // first because there would be no name to follow.
    if (!found || !AmetU32(found + AMET_BIN_FILE) || !ArtPath(AmetRel(found + AMET_BIN_FILE), path, pathChars)) {
        LogMsg(LOG_PERF, u"binary material '%s' lacks effect entry for 0x%x", relative, key);
        return false;
    }
    *entry = found;
    return true;
}

void ModelEffectSetConsts(CModel* model, const ModelMtls* set) {
    ASSERT_TEXT(set && model->m_iOpaqueMtls, "iMtls&&m_iOpaqueMtls");
    const ModelGeom* geom = model->m_geom;
    // The submodels in the order the build made them, with their material indices.
    Array<uint32_t> materials;
    // The position in this list becomes the submodel number below, so the order of these loops
    // matters. With 3 geosets and 2 emitter groups, the first cloth is submodel 5.
    for (uint32_t i = 0; i < geom->m_geoCount; ++i) materials.Add(geom->m_geoHdrs[i].materialIndex);
    for (uint32_t i = 0; i < model->m_emitters.Count(); ++i)
        materials.Add(IMdlU32(geom->m_sClouds + (size_t)MDL_GROUP_BYTES * i + MDL_GROUP_MATERIAL));
    for (uint32_t i = 0; i < model->m_iCloths.Count(); ++i) materials.Add(IMdlU32(geom->m_clothHdrs[i] + MDL_CLOTH_MATERIAL));
    for (uint32_t i = 0; i < model->m_iLightnings.Count(); ++i)
        materials.Add(IMdlU32(geom->m_lightningSystems + (size_t)MDL_LIGHTNING_BYTES * i + MDL_LIGHTNING_MATERIAL));
    for (uint32_t i = 0; i < model->m_streaks.Count(); ++i)
        materials.Add(IMdlU32(geom->m_streakSystems + (size_t)MDL_STREAK_SYSTEM_BYTES * i + MDL_STREAK_SYSTEM_MATERIAL));
    const uint8_t* data = set->effectData;
    for (uint32_t s = 0; s < materials.Count(); ++s) {
        // A material index past the set has no entry, and the submodel is skipped.
        const uint8_t* entry = materials[s] < set->mtlCount ? set->effectEntries[materials[s]] : nullptr;
        if (!entry || !data) continue;
        const uint32_t n = AmetU32(entry + AMET_BIN_PARAM_COUNT);
        for (uint32_t p = 0; p < n; ++p) {
            // Parameters of other types are not constants for this call and are passed over.
            if (AmetAt(entry + AMET_BIN_PARAM_TYPES, p) != 3) continue;
            // Names are reached through 4-byte references and values are blocks of four floats, so
            // index 2 means byte 8 in one table and byte 32 in the other.
            const uint8_t* nameField = AmetRel(data + AMET_NAMES) + 4ull * AmetAt(entry + AMET_BIN_PARAM_NAMES, p);
            const uint8_t* value = AmetRel(data + AMET_VALUES) + 16ull * AmetAt(entry + AMET_BIN_PARAM_VALUES, p);
            float v[4];
            for (uint32_t c = 0; c < 4; ++c) {
                const uint32_t bits = AmetU32(value + 4 * c);
                std::memcpy(&v[c], &bits, 4);
            }
            GrModelSetSubmodelConstant(model->m_grModel, s, GrMatConstRegister((const char*)AmetRel(nameField)), v);
        }
    }
}

void ModelSetParamInternal(CModel* model, uint32_t index, const float value[4]) {
    ASSERT_TEXT(index < 4, "No valid case for switch variable 'param'");
    // The value is stored before the ready test, so one set early is kept in the model.
    for (uint32_t c = 0; c < 4; ++c) model->m_params[index][c] = value[c];
    if (!(model->m_flags & MODEL_FLAG_READY)) return;
    if (index == 0 && (model->m_flags & MODEL_MTLS_FLAG_COLOR)) ModelApplyColorParam(model);
    // Parameter 3 takes effect later: the flag makes the next ModelUpdateColors reapply the base
    // colour.
    if (index == 3) model->m_flags |= MODEL_FLAG_COLORS_DIRTY;
}

void ModelApplyColorParam(CModel* model) {
    const float* p = model->m_params[0];
    // Clamps to 0..255 and cuts the fraction, so 0.5 gives 127. The test for v > 0 also turns a
    // NaN into 0, which keeps the integer conversion defined.
    auto byte = [](float f) {
        const float v = f * 255;
        return v > 0 ? (uint32_t)(v < 255 ? v : 255) : 0u;
    };
    // Alpha is fixed at full; the fourth component of the parameter has no influence.
    const uint32_t color = 0xFF000000 | byte(p[0]) << 16 | byte(p[1]) << 8 | byte(p[2]);
    const uint32_t count = IGrModelGetSubmodelCount(IGrModelFromHandle(model->m_grModel));
    for (uint32_t i = 0; i < count; ++i) GrModelSetSubmodelColor(model->m_grModel, i, &color);
}
