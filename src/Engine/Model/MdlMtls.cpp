// Material sets: the cache of built sets per geometry, their identity (key, blit textures,
// build flags), the dispatch of a new set's materials to the builders by key, and the
// release list that keeps unreferenced sets for ten seconds of material clock.

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrTexHolders.h"
#include "Engine/Gr/GrTexture.h"
#include "Engine/Model/Intern/MdlEffect.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Model.h"
#include "Engine/Model/Intern/MdlObject.h"

namespace {

// Shares built material sets between the instances of a geometry, so that models of the same look
// build their materials once. Acquire looks along the geometry's own list for a match and
// otherwise creates and builds a set. Release drops a reference and, at zero, stamps the set with
// the clock and also links it on the released list. Purge advances the clock and destroys what has
// waited long enough. A set is on the released list exactly while its reference count is zero, and
// the purges and Destroy rely on that.
int32_t s_clock;

List<ModelMtls>& Released() {
    static List<ModelMtls> s_released(LINK_OFFSET(ModelMtls, releaseLink));
    return s_released;
}

// The list is made on first use and belongs to the geometry until ModelGeomDestroyMtls deletes it
// and clears the pointer, so a later call would start a new one.
List<ModelMtls>* GeomList(ModelGeom* geom) {
    if (!geom->m_lMtls) geom->m_lMtls = new List<ModelMtls>(LINK_OFFSET(ModelMtls, geomLink));
    return geom->m_lMtls;
}

bool SameLook(const ModelMtls* set, uint32_t key, const HGrTexture* blitTexs, uint32_t buildFlags) {
    if (set->key != key || set->buildFlags != buildFlags) return false;
    for (uint32_t i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i) {
        // Both slots must be filled or both empty, which also keeps the next line from resolving a
        // null handle.
        if (!set->blitTexs[i] != !blitTexs[i]) return false;
        // The set holds the results of HandleDup, so the textures behind the handles are compared,
        // not the handle values.
        if (blitTexs[i] && IGrTextureFromHandle(set->blitTexs[i]) != IGrTextureFromHandle(blitTexs[i])) return false;
    }
    return true;
}

// The set starts with one reference, meant for the caller's slot. Its material arrays are still
// blank and it is in no list: Build fills it and ModelMtlsAcquire links it.
ModelMtls* Create(uint32_t key, const HGrTexture* blitTexs, uint32_t buildFlags, uint32_t count) {
    ModelMtls* set = new ModelMtls;
    set->key = key;
    for (uint32_t i = 0; i < MODEL_NUM_TEX_BLITIDS; ++i)
        set->blitTexs[i] = blitTexs[i] ? (HGrTexture)HandleDup(HandleOf(blitTexs[i])) : nullptr;
    set->buildFlags = buildFlags;
    set->modelFlags = 0;
    set->mtlCount = count;
    // One zero-filled block for the four per-material arrays.
    uint8_t* block = (uint8_t*)MEM_ALLOC_ZERO(32ull * (count + 1));
    // With 3 materials the block has 128 bytes: mtls at 0, effectEntries at 32, animFirst at 64
    // and animLast at 80. The mtls pointer doubles as the address to free, so it must stay first.
    // The zero fill matters: layered materials never get an entry or a range written, and so read
    // as a null entry and the empty range 0 to 0.
    set->mtls = (HGrMaterial*)block;
    set->effectEntries = (const uint8_t**)(block + 8ull * (count + 1));
    set->animFirst = (uint32_t*)(block + 16ull * (count + 1));
    set->animLast = set->animFirst + count + 1;
    set->effectData = nullptr;
    set->refCount = 1;
    set->releaseTime = 0;
    return set;
}

// The animated constants of a binary material with an effect entry: one per parameter of
// type 4 (its value index past the material's first constant; 0 when past its constants).
void AddEntryConsts(ModelMtls* set, const ModelGeom* geom, const MdlBinaryMtl& b, const uint8_t* entry, bool keepPast) {
    const uint32_t n = AmetU32(entry + AMET_BIN_PARAM_COUNT);
    for (uint32_t p = 0; p < n; ++p) {
        if (AmetAt(entry + AMET_BIN_PARAM_TYPES, p) != 4) continue;
        // The sum is taken in 64 bits so that it cannot wrap round and pass the check. The limit
        // is the geometry's whole constant count: value 3 with constFirst 10 gives 13, which is
        // kept if constCount is 14. If constCount is 12, it becomes 0 with keepPast and is left
        // out without it.
        const uint64_t index = (uint64_t)AmetAt(entry + AMET_BIN_PARAM_VALUES, p) + b.constFirst;
        if (index < geom->m_binaryMtls.constCount) set->animIndices.Add((uint32_t)index);
        else if (keepPast) set->animIndices.Add(0);
    }
}

// Layered materials take the first slots and binary ones follow, so a material's index in the set
// is its index over both lists. The layered and translucent builders may also add bits to the
// set's modelFlags.
void Build(ModelMtls* set, ModelGeom* geom, uint32_t key, const HGrTexture* blitTexs, uint32_t matrixBase) {
    const ModelEffectTable* table = ModelEffectTableGet(geom->m_geometryFlags & MODEL_GEOMETRY_FLAG_LOOSE_FILE ? 1 : 0);
    const MdlLayeredMtls& l = geom->m_layeredMtls;
    const MdlBinaryMtls& b = geom->m_binaryMtls;
    const uint32_t flags = set->buildFlags;
    // The builders for these two keys are not given the effect table, so their sets carry no
    // effect data.
    if (key != MODEL_MTL_KEY_MIPVIEW && key != MODEL_MTL_KEY_COMPLEXITY) set->effectData = table->data;
    // This comes before the loops because the mip view builders receive only the geometry and the
    // material record.
    if (key == MODEL_MTL_KEY_MIPVIEW) ModelGeomLoadMipViewTextures(geom);

    for (uint32_t i = 0; i < l.mtlCount; ++i) {
        const MdlLayeredMtl& r = l.mtls[i];
        ASSERT_TEXT(r.shaderCount < MDLEXP_MAX_MTL_SHADERS, "mtlData->shaderCount < MDLEXP_MAX_MTL_SHADERS");
        HGrMaterial m;
        switch (key) {
            case MODEL_MTL_KEY_MIPVIEW: m = ModelMtlBuildMipView(geom, r); break;
            case MODEL_MTL_KEY_COMPLEXITY: m = ModelBuiltinMtlNew(MODEL_MTL_PLAIN); break;
            case MODEL_MTL_KEY_TRANSLUCENT:
                m = ModelMtlBuildTranslucent(geom, r, blitTexs, matrixBase, flags, table, &set->modelFlags);
                break;
            case MODEL_MTL_KEY_IMPOSTOR: m = ModelMtlBuildImpostor(geom, r, blitTexs, flags); break;
            default: m = ModelMtlBuildLayered(geom, r, key, blitTexs, matrixBase, flags, table, &set->modelFlags);
        }
        ASSERT_TEXT(m, "newMtls->mtls[i]");
        set->mtls[i] = m;
    }
    for (uint32_t i = 0; i < b.mtlCount; ++i) {
        const MdlBinaryMtl& r = b.mtls[i];
        const uint32_t at = l.mtlCount + i;
        // The range is half open, from animFirst up to but not including animLast. In a set with 2
        // layered materials whose first binary one adds 3 indices and second none, slot 2 gets 0
        // to 3 and slot 3 gets 3 to 3.
        set->animFirst[at] = set->animIndices.Count();
        const uint8_t* entry = nullptr;
        switch (key) {
            case MODEL_MTL_KEY_MIPVIEW:
                set->mtls[at] = ModelMtlBuildBinaryMipView(geom, r);
                ASSERT_TEXT(set->mtls[at], "newMtls->mtls[m_layeredMtls.mtlCount + i]");
                for (uint32_t c = r.constFirst; c < r.constEnd; ++c) set->animIndices.Add(c);
                break;
            case MODEL_MTL_KEY_COMPLEXITY: set->mtls[at] = ModelBuiltinMtlNew(MODEL_MTL_PLAIN); break;
            default:
                set->mtls[at] = ModelMtlBuildBinary(geom, r, blitTexs, flags, key, table, &entry);
                set->effectEntries[at] = entry;
                // Impostor materials keep their effect entry but leave the range of animated
                // constants empty.
                if (key == MODEL_MTL_KEY_IMPOSTOR) break;
                if (entry) {
                    AddEntryConsts(set, geom, r, entry, key != MODEL_MTL_KEY_TRANSLUCENT);
                } else if (key != MODEL_MTL_KEY_TRANSLUCENT) {
                    // Without an entry there are no parameter types to select by, so all of the
                    // material's constants are listed. A translucent set lists none in this case.
                    for (uint32_t c = r.constFirst; c < r.constEnd; ++c) set->animIndices.Add(c);
                }
        }
        set->animLast[at] = set->animIndices.Count();
    }
    if (key == MODEL_MTL_KEY_TRANSLUCENT) set->modelFlags |= MODEL_MTLS_FLAG_TRANSLUCENT;
    if (key != MODEL_MTL_KEY_TRANSLUCENT && key != MODEL_MTL_KEY_IMPOSTOR && key != MODEL_MTL_KEY_MIPVIEW &&
        key != MODEL_MTL_KEY_COMPLEXITY && table->data) {
        const int32_t e = AmetFindEffect(table->data, key);
        // The test for a negative index must come first, as the index is cast to unsigned to find
        // the entry.
        if (e >= 0 && (AmetU32(AmetLayeredEntry(table->data, (uint32_t)e) + AMET_LAYER_FLAGS) & 1))
            set->modelFlags |= MODEL_MTLS_FLAG_COLOR;
    }
}

// A released set waits for a model of the same look, which must show the same blit
// textures. A texture that only released sets still name (a player's composite, made for one
// model that has gone) can never be shown by a new model: such sets go at once, and the
// texture with them, instead of holding it for ten seconds.
void PurgeUnreachable() {
    // The static vectors keep their capacity from one purge to the next, so they are cleared on
    // each use and the function must not be entered again while it runs.
    static std::vector<std::pair<CIGrTexture*, ModelMtls*>> s_named;  // the released sets' blits
    s_named.clear();
    for (ModelMtls* set = Released().Head(); set; set = Released().Next(set))
        for (HGrTexture t : set->blitTexs)
            if (t) s_named.emplace_back(IGrTextureFromHandle(t), set);
    if (s_named.empty()) return;
    // Sorting by texture puts equal textures side by side, which the grouping below needs. Pairs
    // (A, s1), (A, s2), (B, s1) give textures A, B with handle counts 2, 1.
    std::sort(s_named.begin(), s_named.end());
    // Each texture once, with the handles the released sets hold on it.
    static std::vector<CIGrTexture*> s_textures;
    static std::vector<uint32_t> s_handles;
    s_textures.clear();
    s_handles.clear();
    for (const auto& named : s_named) {
        if (s_textures.empty() || s_textures.back() != named.first) {
            s_textures.push_back(named.first);
            s_handles.push_back(0);
        }
        ++s_handles.back();
    }
    // A plain array is used because std::vector<bool> packs its bits and has no bool pointer to
    // hand out.
    std::unique_ptr<bool[]> only(new bool[s_textures.size()]);
    IGrTextureFindOnlyHeldBy(s_textures.data(), s_handles.data(), (uint32_t)s_textures.size(), only.get());
    static std::vector<ModelMtls*> s_dead;
    s_dead.clear();
    // Both sequences are in texture order, so k moves through the pairs once. It must advance past
    // a texture's pairs even when that texture is still held elsewhere, or the next texture would
    // find none of its own.
    for (size_t i = 0, k = 0; i < s_textures.size(); ++i)
        for (; k < s_named.size() && s_named[k].first == s_textures[i]; ++k)
            if (only[i]) s_dead.push_back(s_named[k].second);
    // A set that names two such textures, or one twice, is listed more than once.
    std::sort(s_dead.begin(), s_dead.end());
    // Without this a set listed twice would be destroyed twice. The sort is needed because
    // std::unique drops only neighbouring duplicates.
    s_dead.erase(std::unique(s_dead.begin(), s_dead.end()), s_dead.end());
    for (ModelMtls* set : s_dead) ModelMtlsDestroy(set);
}

}  // namespace

uint32_t ModelMtlsBuildFlags(uint32_t modelFlags) {
    // The conditional covers the whole "or": either condition removes the wait flag. Without
    // forced sync, model flags 0xC0 give the wait flag plus 0x1000 and 0x100.
    uint32_t flags = (modelFlags & 0x20) || ModelForceSyncCount() ? 0 : GR_MATERIAL_WAIT_FOR_TEXTURES;
    if (modelFlags & 0x40) flags |= 0x1000;
    if (modelFlags & 0x80) flags |= 0x100;
    if (modelFlags & 0x100) flags |= 0x800;
    return flags;
}

void ModelMtlsAcquire(ModelGeom* geom, uint32_t key, const HGrTexture* blitTexs, uint32_t matrixBase,
                      ModelMtls** slot, uint32_t* modelFlags) {
    ASSERT_TEXT(blitTexs, "blitTexs");
    if (!ModelTexIsInitialized()) ModelTexInitialize();
    const uint32_t buildFlags = ModelMtlsBuildFlags(*modelFlags);
    List<ModelMtls>* list = GeomList(geom);
    ModelMtls* set = list->Head();
    while (set && !SameLook(set, key, blitTexs, buildFlags)) set = list->Next(set);
    if (set) {
        // A set coming back into use must leave the released list before it is counted, or a later
        // purge would reach a set that is in use.
        if (!set->refCount) Released().Unlink(set);
        ++set->refCount;
    } else {
        set = Create(key, blitTexs, buildFlags, geom->m_layeredMtls.mtlCount + geom->m_binaryMtls.mtlCount);
        Build(set, geom, key, blitTexs, matrixBase);
        list->Link(set, LIST_LINK_BEFORE, nullptr);
    }
    // The old set is let go only after the new one holds its reference. If both are the same set
    // with one reference, the count goes 1, 2, 1 and the set never reaches the released list. The
    // old set's flag bits are cleared before the new ones are added.
    if (*slot) {
        *modelFlags &= ~(*slot)->modelFlags;
        ModelMtlsRelease(geom, *slot);
    }
    *slot = set;
    *modelFlags |= set->modelFlags;
}

void ModelMtlsRelease(ModelGeom* geom, ModelMtls* set) {
    ASSERT_TEXT(set->refCount, "mtl->refCount");
    ASSERT_TEXT(geom->m_lMtls && set->geomLink.IsLinked(), "m_lMtls.IsLinked(mtl)");
    --set->refCount;
    geom->m_lMtls->Unlink(set);
    geom->m_lMtls->Link(set, LIST_LINK_BEFORE, nullptr);
    if (set->refCount) return;
    // Stamping and appending together keep the released list ordered by release time, which lets
    // ModelMtlsPurge stop at the first set that is too young.
    set->releaseTime = s_clock;
    Released().Link(set, LIST_LINK_BEFORE, nullptr);
}

void ModelMtlsDestroy(ModelMtls* set) {
    ASSERT_TEXT(!set->refCount, "!refCount");
    for (uint32_t i = 0; i < set->mtlCount; ++i)
        if (set->mtls[i]) HandleClose(HandleOf(set->mtls[i]));
    for (HGrTexture t : set->blitTexs)
        if (t) HandleClose(HandleOf(t));
    MemFree(set->mtls);
    delete set;  // the links unlink themselves
}

// Each destroyed set unlinks itself, which is what ends the loop. All instances must have released
// their sets by now, since ModelMtlsDestroy asserts a zero count.
void ModelGeomDestroyMtls(ModelGeom* geom) {
    if (!geom->m_lMtls) return;
    while (ModelMtls* set = geom->m_lMtls->Head()) ModelMtlsDestroy(set);
    delete geom->m_lMtls;
    geom->m_lMtls = nullptr;
}

void ModelMtlsPurge(int32_t ticks) {
    const int64_t sum = (int64_t)s_clock + ticks;
    // When the sum leaves the 32-bit range the clock restarts at 0. All released sets go with it,
    // because their old stamps would lie far ahead of the new clock and keep them waiting.
    if (sum < 0 || sum > INT32_MAX) {
        s_clock = 0;
        ModelMtlsPurgeAll();
        return;
    }
    s_clock = (int32_t)sum;
    while (ModelMtls* set = Released().Head()) {
        if ((int64_t)s_clock - set->releaseTime < MODEL_MTL_CLOCK_KEEP) break;
        ModelMtlsDestroy(set);
    }
    PurgeUnreachable();
}

void ModelMtlsPurgeAll() {
    while (ModelMtls* set = Released().Head()) ModelMtlsDestroy(set);
}

int32_t ModelMtlsClock() { return s_clock; }

uint32_t ModelMtlsReleasedCount() {
    uint32_t n = 0;
    for (ModelMtls* set = Released().Head(); set; set = Released().Next(set)) ++n;
    return n;
}

bool ModelMtlsAreReady(CModel* model) {
    if (ModelForceSyncCount()) return true;
    const ModelMtls* set = model->m_iOpaqueMtls;
    if (!set) return true;
    const ModelGeom* geom = model->m_geom;
    bool ready = true;
    for (uint32_t i = 0; i < geom->m_geoCount; ++i) {
        const uint32_t index = geom->m_geoHdrs[i].materialIndex;
        ASSERT_TEXT(index < set->mtlCount && set->mtls[index], "mtls[mtlIndex]");
        // The call stands before "&& ready" so that every geo's material is asked, even after one
        // has answered no.
        ready = GrMaterialIsReady(set->mtls[index]) && ready;
    }
    return ready;
}
