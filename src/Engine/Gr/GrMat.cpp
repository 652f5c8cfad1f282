/*
 * Builds materials from interned parts and answers questions about them. A creator turns texture
 * handles into an ordered list, interns that as a collage, has a shader made from the converted
 * flags, and interns the resulting material behind a handle. Interning returns objects without a
 * reference for the caller, so the creators hold their own while they work and drop them at the
 * end. Materials over a file or data source start unresolved, and queries that depend on their
 * final state bind them first. Texture ids are cached in the collage and reread when the global
 * copy count has moved.
 */
#include "Engine/Gr/GrMat.h"

#include <cstring>
#include <unordered_map>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Str.h"
#include "Engine/Gr/GrMatInternal.h"
#include "Engine/Gr/GrTexHolders.h"

// Materials, collages and programs, each interned in a table of its own (the tables never
// own their objects: an object leaves its table when its last reference goes).

namespace {

// The keys are 32-bit hashes, so different objects can share one. That is why these are multimaps
// and why every lookup compares the real contents after the hash.
typedef std::unordered_multimap<uint32_t, GrMaterial*> MaterialTable;
typedef std::unordered_multimap<uint32_t, GrCollage*> CollageTable;
typedef std::unordered_multimap<uint32_t, GrMaterialProgram*> ProgramTable;
typedef std::unordered_multimap<uint32_t, GrProgramConstants*> ConstantsTable;

// File materials apart from the others: their sort order is not theirs until bound.
MaterialTable& Materials(bool file) {
    static MaterialTable s_tables[2];
    return s_tables[file ? 1 : 0];
}
CollageTable& Collages() {
    static CollageTable s_table;
    return s_table;
}
ProgramTable& Programs() {
    static ProgramTable s_table;
    return s_table;
}
ConstantsTable& ConstantLists() {
    static ConstantsTable s_table;
    return s_table;
}

// Erases the one entry that points at this object. Others filed under the same hash stay, and an
// object that is not found changes nothing. The hash must be the one used at insertion.
template <typename Table, typename T>
void Unlink(Table& table, uint32_t hash, T* object) {
    auto range = table.equal_range(hash);
    for (auto it = range.first; it != range.second; ++it) {
        if (it->second != object) continue;
        table.erase(it);
        return;
    }
}

// The byte hash continued over more bytes (the runtime's rule, started from its seed).
uint32_t HashPointers(const void* const* pointers, size_t count) {
    // Hashes the addresses themselves, not what they point at, so the result depends on the order
    // of the pointers and means nothing outside this run.
    return HashBytes(pointers, (uint32_t)(count * sizeof(void*)));
}

// Finds or makes the collage for this exact list: the same textures in another order, or with a
// repeat, are a different collage. The result carries no reference for the caller, who must AddRef
// it before anything could let it go.
GrCollage* InternCollage(std::vector<CIGrTexture*> textures) {
    uint32_t hash = HashPointers((const void* const*)textures.data(), textures.size());
    auto range = Collages().equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->m_textures == textures) return it->second;
    GrCollage* collage = new GrCollage;
    // Only a new collage takes references, one per position, so a texture listed twice is held
    // twice. The destructor releases by the same walk.
    for (uint32_t i = 0; i < textures.size(); ++i) {
        textures[i]->AddRef();
        // One bit per position: cubes at positions 0 and 2 give mask 5. The & 31 keeps the shift
        // count below the width of the word.
        if (IGrTextureGetType(textures[i]) == DDI_TEXTURE_CUBE) collage->m_cubeMask |= 1u << (i & 31);
    }
    // The list is moved away here, so the id array on the next line has to take its size from the
    // member, not from the parameter.
    collage->m_textures = std::move(textures);
    collage->m_ids.assign(collage->m_textures.size(), DDI_INVALID_ID);
    collage->m_stamp = IGrTextureGetCopyCount() - 1;  // stale: ids are read on first use
    collage->m_hash = hash;
    collage->m_interned = true;
    Collages().emplace(hash, collage);
    // The collage, not the material, is what gets the material id. DdiMaterialGetTextures relies
    // on this when it resolves an id back to a collage.
    GrIdObjectRegister(collage, DDI_ID_MATERIAL);
    return collage;
}

// Mixes the two addresses and the flags, cut to 32 bits. The sort order is left out because
// binding can change it; InternMaterial compares it separately where it counts.
uint32_t MaterialHash(const GrMaterial* m) {
    return (uint32_t)((uintptr_t)m->m_collage ^ m->m_flags ^ (uintptr_t)m->m_shader);
}

// Keeps a new material or answers the equal one (with the new one's references dropped).
GrMaterial* InternMaterial(GrMaterial* m) {
    // The hash is stored once and kept, so the destructor finds the entry under the same key
    // whatever happens to other fields later.
    m->m_hash = MaterialHash(m);
    MaterialTable& table = Materials(m->m_fileTable);
    auto range = table.equal_range(m->m_hash);
    for (auto it = range.first; it != range.second; ++it) {
        GrMaterial* kept = it->second;
        // Collage and shader are interned themselves, so comparing pointers compares contents. For
        // binary shaders the sort order is skipped: a bound material may already have its final
        // order while the new one still has the starting value.
        if (kept->m_collage == m->m_collage && kept->m_shader == m->m_shader && kept->m_flags == m->m_flags &&
            (m->m_shader->IsBinary() || kept->m_sortOrder == m->m_sortOrder)) {
            // The duplicate was never entered in the table, so its destructor only releases the
            // collage and shader. Both survive, because the kept material refers to the same two
            // objects.
            delete m;
            return kept;
        }
    }
    table.emplace(m->m_hash, m);
    m->m_interned = true;
    return m;
}

// The sort order a layered, multipass or program material gets: the default chosen by its
// flags and translucency, and an order that does not fit the translucency corrected.
uint32_t ChooseSortOrder(uint32_t sortOrder, uint32_t flags, uint32_t traits) {
    // Never returns GR_SORT_DEFAULT, which GrMaterialGetDrawInfo asserts on.
    ASSERT(sortOrder < GR_SORTS);
    bool translucent = (traits & GR_SHADER_TRANSLUCENT) != 0;
    // The flags are tested before translucency and the first match wins: 0x300000 gives 12, not
    // 13, and a translucent material with 0x200000 gets 13 rather than 11.
    if (sortOrder == GR_SORT_DEFAULT) {
        if (flags & 0x100000) return 12;
        if (flags & 0x200000) return 13;
        if (flags & 0x400000) return 14;
        return translucent ? 11 : 2;
    }
    // Only 1 to 3 are refused for a translucent material. An explicit 12, for example, is kept,
    // while 2 is logged and becomes 11.
    if (translucent) {
        if (sortOrder >= 1 && sortOrder <= 3) {
            LogMsg(LOG_ERROR, u"Sort order %u not valid for translucent material", sortOrder);
            return 11;
        }
        return sortOrder;
    }
    // An opaque material may use just the six listed orders. Asking for 11 or 16 logs an error and
    // yields 2, so a bad order is corrected instead of stopping the program.
    switch (sortOrder) {
        case 1:
        case 2:
        case 3:
        case 12:
        case 13:
        case 14: return sortOrder;
        default: LogMsg(LOG_ERROR, u"Sort order %u not valid for opaque material", sortOrder); return 2;
    }
}

// The handle keeps the material alive by itself: GrMaterialCreate drops its own reference right
// after this call and still returns the handle.
HGrMaterial NewHandle(GrMaterial* material) {
    ASSERT(PropIsInteractive());
    return (HGrMaterial)HandleCreate(material, "HGrMaterial", GR_MATERIAL_KEY, nullptr, nullptr);
}

// Builds, interns and hands out a layered, multipass or program material.
GrMaterial* MakeMaterial(GrCollage* collage, GrShader* shader, uint32_t flags, uint32_t sortOrder) {
    // The shader has to exist already, because its traits decide both the sort order and which
    // flag bits are kept. The material takes its own references to collage and shader, separate
    // from those the caller holds.
    GrMaterial* m = new GrMaterial;
    collage->AddRef();
    m->m_collage = collage;
    shader->AddRef();
    m->m_shader = shader;
    m->m_sortOrder = ChooseSortOrder(sortOrder, flags, shader->m_traits);
    // The second-source bits only mean something to shaders with mixed blends.
    m->m_flags = (shader->m_traits & GR_SHADER_MIXED_BLEND) ? flags : flags & ~0xE0000u;
    // The flags were masked before this call, so materials that differ only in ignored bits become
    // one: without mixed blends, 0xA0080 is stored and hashed as 0x80. No reference is added for
    // the caller.
    return InternMaterial(m);
}

CIGrTexture* TextureOf(HGrTexture texture) {
    ASSERT_TEXT(texture, "tex");
    return IGrTextureFromHandle(texture);
}

// Bit i stands for position i in the list, so render targets at positions 1 and 3 give 0xA.
// Positions from 32 on have no bit.
uint32_t RenderTargetMask(const std::vector<CIGrTexture*>& textures) {
    uint32_t mask = 0;
    for (uint32_t i = 0; i < textures.size() && i < 32; ++i)
        if (IGrTextureGetFlags(textures[i]) & DDI_TEXTURE_RENDER_TARGET) mask |= 1u << i;
    return mask;
}

GrMaterialProgram* ProgramOf(HGrMaterialProgram program) {
    CRefObj* obj = HandleGet(HandleOf(program), GR_MATERIAL_PROGRAM_KEY);
    ASSERT_TEXT(obj, "ptr");
    return static_cast<GrMaterialProgram*>(obj);
}

}  // namespace

// --- Holders of textures --------------------------------------------------------------------------

void IGrMaterialCountTextureRefs(CIGrTexture* const* textures, uint32_t count, uint32_t* refs) {
    // Counts how many references the collages hold on each given texture. If the input names a
    // texture twice, emplace keeps the first index, so the first slot gets the whole count and the
    // second stays 0.
    std::unordered_map<CIGrTexture*, uint32_t> index;
    for (uint32_t i = 0; i < count; ++i) {
        index.emplace(textures[i], i);
        refs[i] = 0;
    }
    // One pass over all collages, with a map lookup per texture. Each position counts, which
    // matches the one AddRef per position taken in InternCollage.
    for (const auto& entry : Collages())
        for (CIGrTexture* t : entry.second->m_textures) {
            auto found = index.find(t);
            if (found != index.end()) ++refs[found->second];
        }
}

// --- Objects ---------------------------------------------------------------------------------------

GrCollage::~GrCollage() {
    // Leaves the table first, so no lookup can find a collage whose textures are already being
    // released.
    if (m_interned) Unlink(Collages(), m_hash, this);
    for (CIGrTexture* t : m_textures) t->Release();
}

GrMaterial::~GrMaterial() {
    // m_fileTable picks the table, so it must still have the value it had when the material was
    // interned. Duplicates dropped by InternMaterial skip this step.
    if (m_interned) Unlink(Materials(m_fileTable), m_hash, this);
    if (m_collage) m_collage->Release();
    if (m_shader) m_shader->Release();
}

GrProgramConstants::~GrProgramConstants() {
    // The hash doubles as the mark for being in the table. GrMaterialProgramCreate forces its
    // lowest bit on, so a listed object never has 0 here.
    if (m_hash) Unlink(ConstantLists(), m_hash, this);
    // m_names owns the copies. m_view holds the same pointers and must not be freed as well.
    for (char* name : m_names) delete[] name;
}

GrMaterialProgram::~GrMaterialProgram() {
    if (m_interned) Unlink(Programs(), m_hash, this);
    if (m_constants) m_constants->Release();
}

// --- Flags -----------------------------------------------------------------------------------------

uint32_t IGrMat::ConvertFlags(uint32_t f, uint32_t sortOrder) {
    // Translates public flags into the shader's own flag word. Bits with no rule here are dropped,
    // and some rules combine several bits: 0 gives 0x4, and 0x300000 gives 0x800008.
    uint32_t t = 0;
    if (f & 0x1) t |= 0x2;
    if (f & 0x8) t |= 0x20;
    if (f & 0x10) t |= 0x40;
    if (f & 0x20) t |= 0x80;
    if (f & 0x40) t |= 0x100;
    // Exactly one of 0x10, 0x8 and 0x4 comes out of the culling rules: 0x10 when culling is
    // disabled, otherwise 0x8 with flag 0x200000, otherwise 0x4.
    if (f & GR_MATERIAL_DISABLE_CULLING) t |= 0x10;
    if (f & 0x200000) {
        if (!(f & GR_MATERIAL_DISABLE_CULLING)) t |= 0x8;
        if (!(f & 0x100000)) t |= 0x1000000;
    }
    if (!(f & (GR_MATERIAL_DISABLE_CULLING | 0x200000))) t |= 0x4;
    // Flags 0x100000, 0x200000, 0x400000 and 0x10000 rank in that order and only the highest one
    // present gets its output bit. The first three rank the same way in ChooseSortOrder, so keep
    // the two in step.
    if (f & 0x100000) t |= 0x800000;
    if ((f & 0x400000) && !(f & 0x300000)) t |= 0x2000000;
    if ((f & 0x10000) && !(f & 0x700000)) t |= 0x10000;
    // This flag and 0x8000 each have a bit of their own and also turn on the shared bit
    // 0x20000000.
    if (f & 0x400) t |= 0x800 | 0x20000000;
    if (f & 0x8000) t |= 0x8000 | 0x20000000;
    if (f & 0x800000) t |= 0x20000;
    if (f & 0x1000000) t |= 0x80000;
    if (f & 0x2000000) t |= 0x80000000;
    // Looks at the order the caller asked for, since the shader is made before MakeMaterial
    // settles the final one. Order 1 therefore leads to a different shader flag word than order 2.
    if (sortOrder == 1) t |= 0x2000;
    return t;
}

uint32_t IGrMat::ConvertFileFlags(uint32_t f) {
    // File materials use a smaller set of flags and get no default culling bit: 0 stays 0, and
    // 0x81 becomes 0x12.
    uint32_t t = 0;
    if (f & 0x1) t |= 0x2;
    if (f & 0x20) t |= 0x80;
    if (f & 0x40) t |= 0x100;
    if (f & 0x80) t |= 0x10;
    if (f & 0x4000) t |= 0x1000;
    return t;
}

// --- Creation --------------------------------------------------------------------------------------

GrMaterial* GrMaterialCreateObject(uint32_t layerCount, CIGrTexture* const* textures, const uint32_t* texOp,
                                   const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                                   uint32_t flags, uint32_t sortOrder) {
    ASSERT(layerCount);
    ASSERT_TEXT(textures, "texture");
    ASSERT(texOp);
    ASSERT_TEXT(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    std::vector<CIGrTexture*> list(textures, textures + layerCount);
    for (CIGrTexture* t : list) ASSERT_TEXT(t, "tex");
    // Must be computed before the list is moved into InternCollage, which leaves the local vector
    // without its contents.
    uint32_t rtMask = RenderTargetMask(list);
    GrCollage* collage = InternCollage(std::move(list));
    collage->AddRef();  // held while the shader is made
    GrShader* shader = IGrShaderCreateLayered(layerCount, texOp, texFlags, texArray, texTransform,
                                              IGrMat::ConvertFlags(flags, sortOrder), rtMask);
    shader->AddRef();
    GrMaterial* m = MakeMaterial(collage, shader, flags, sortOrder);
    // This is the reference handed to the caller, who gives it back with GrMaterialRelease. The
    // two releases below drop only the local holds, as the material has its own.
    m->AddRef();
    shader->Release();
    collage->Release();
    return m;
}

HGrMaterial GrMaterialCreate(uint32_t layerCount, const HGrTexture* texture, const uint32_t* texOp,
                             const uint32_t* texFlags, const int32_t* texArray, const int32_t* texTransform,
                             uint32_t flags, uint32_t sortOrder) {
    ASSERT(layerCount);
    ASSERT(texture);
    ASSERT(texOp);
    ASSERT_TEXT(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    // Nothing below the last load layer shows: start there (layer 0 is never examined).
    uint32_t start = 0;
    // Walks down from the top layer and stops at the first load. With five layers and loads at 1
    // and 3, start becomes 3 and two layers remain. Ops below that load are not checked, and a
    // single layer skips the loop.
    for (uint32_t layer = layerCount; layer-- > 1;) {
        ASSERT_TEXT(texOp[layer] < GR_TEXOP_FIRST_EFFECT, "texOp[layer] < GR_TEXOP_FIRST_EFFECT");
        if (texOp[layer] == GR_TEXOP_LOAD) {
            start = layer;
            break;
        }
    }
    uint32_t count = layerCount - start;
    std::vector<CIGrTexture*> textures;
    // Dropped layers are never looked up, so a null texture handle below the load is not an error.
    for (uint32_t i = start; i < layerCount; ++i) textures.push_back(TextureOf(texture[i]));
    // Every per-layer array moves by the same start so that the entries stay matched. A null
    // optional array must stay null and not become an offset from null.
    GrMaterial* m = GrMaterialCreateObject(count, textures.data(), texOp + start, texFlags ? texFlags + start : nullptr,
                                           texArray ? texArray + start : nullptr,
                                           texTransform ? texTransform + start : nullptr, flags, sortOrder);
    HGrMaterial handle = NewHandle(m);
    m->Release();
    return handle;
}

HGrMaterial GrMaterialCreateMultipass(uint32_t passCount, const uint32_t* bufferOp, const uint32_t* stageCount,
                                      uint32_t stageTotalCount, const uint32_t* stageArg, const HGrTexture* texture,
                                      const uint32_t* texColorOp, const uint32_t* texAlphaOp, const uint32_t* texFlags,
                                      const int32_t* texArray, const int32_t* texTransform, uint32_t flags,
                                      uint32_t sortOrder) {
    ASSERT(passCount);
    ASSERT(bufferOp);
    ASSERT(stageCount);
    ASSERT(stageTotalCount);
    ASSERT(stageArg);
    ASSERT(texture);
    ASSERT(texColorOp);
    ASSERT(texAlphaOp);
    ASSERT_TEXT(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    // The stage arrays have no length of their own, so the per-pass counts must add up to the
    // total the caller states before anything is read by stage index.
    uint32_t total = 0;
    for (uint32_t p = 0; p < passCount; ++p) total += stageCount[p];
    ASSERT_TEXT(total == stageTotalCount, "stageTotalCount");
    // The collage holds only the stages' textures, in order; a stage names its position there.
    std::vector<CIGrTexture*> textures;
    std::vector<int32_t> texLayer;
    // Textures A, null, B give a collage of A and B and texLayer 0, -1, 1. A texture used by two
    // stages gets two positions.
    for (uint32_t s = 0; s < stageTotalCount; ++s) {
        if (!texture[s]) {
            texLayer.push_back(-1);
            continue;
        }
        // Taken before the push, so the current size is the position the texture is about to get.
        texLayer.push_back((int32_t)textures.size());
        textures.push_back(IGrTextureFromHandle(texture[s]));
    }
    // The bits follow collage positions, not stages: in the case of A, null, B, a render target B
    // sets bit 1.
    uint32_t rtMask = RenderTargetMask(textures);
    GrCollage* collage = InternCollage(std::move(textures));
    collage->AddRef();
    GrShader* shader =
        IGrShaderCreateMultipass(passCount, bufferOp, stageCount, stageArg, texLayer.data(), texColorOp, texAlphaOp,
                                 texFlags, texArray, texTransform, IGrMat::ConvertFlags(flags, sortOrder), rtMask);
    shader->AddRef();
    GrMaterial* m = MakeMaterial(collage, shader, flags, sortOrder);
    HGrMaterial handle = NewHandle(m);
    shader->Release();
    collage->Release();
    return handle;
}

HGrMaterial GrMaterialCreateWithProgram(uint32_t passCount, const HGrMaterialProgram* pixelProgram,
                                        const HGrMaterialProgram* secondProgram, const uint32_t* textureCount,
                                        const HGrTexture* texture, const uint32_t* texFlags, const int32_t* texArray,
                                        const int32_t* texTransform, const uint32_t* frameBlend, uint32_t flags,
                                        uint32_t sortOrder) {
    ASSERT(passCount);
    ASSERT(pixelProgram);
    ASSERT(textureCount);
    ASSERT(frameBlend);
    ASSERT_TEXT(sortOrder < GR_SORTS, "sortOrder < GR_SORTS");
    uint32_t total = 0;
    for (uint32_t p = 0; p < passCount; ++p) total += textureCount[p];
    // Passes may use no textures at all; only then may the texture array be null.
    ASSERT(!total || texture);
    std::vector<CIGrTexture*> textures;
    for (uint32_t t = 0; t < total; ++t) textures.push_back(TextureOf(texture[t]));
    std::vector<GrMaterialProgram*> pixel, second;
    for (uint32_t p = 0; p < passCount; ++p) {
        pixel.push_back(ProgramOf(pixelProgram[p]));
        // The second list always has one entry per pass, null where there is no program, whether
        // the whole array or just that entry is missing.
        second.push_back(secondProgram && secondProgram[p] ? ProgramOf(secondProgram[p]) : nullptr);
    }
    uint32_t rtMask = RenderTargetMask(textures);
    GrCollage* collage = InternCollage(std::move(textures));
    collage->AddRef();
    GrShader* shader =
        IGrShaderCreateWithProgram(passCount, pixel.data(), second.data(), textureCount, texFlags, texArray,
                                   texTransform, frameBlend, IGrMat::ConvertFlags(flags, sortOrder), rtMask);
    shader->AddRef();
    GrMaterial* m = MakeMaterial(collage, shader, flags, sortOrder);
    HGrMaterial handle = NewHandle(m);
    shader->Release();
    collage->Release();
    return handle;
}

// File and embedded materials: a binary shader over the source, sort order 2 until bound.
static HGrMaterial CreateBinary(GrMaterialSource* source, uint32_t textureCount, const HGrTexture* texture,
                                uint32_t texTransformCount, const int32_t* texTransform, uint32_t flags,
                                GrMaterial** out) {
    // Only the low 24 bits are checked and passed on to the shader. The top byte is still stored
    // in the material's flags, so it counts when materials are compared.
    ASSERT_TEXT(!((flags & 0xFFFFFF) & IGrMat::FILE_INVALID_FLAGS), "!(materialFlags & invalidFlags)");
    std::vector<CIGrTexture*> textures;
    for (uint32_t t = 0; t < textureCount; ++t) textures.push_back(TextureOf(texture[t]));
    uint32_t rtMask = RenderTargetMask(textures);
    GrCollage* collage = InternCollage(std::move(textures));
    collage->AddRef();
    // The source is held only while the shader is made; this function keeps no claim on it
    // afterwards.
    source->AddRef();
    GrShader* shader = IGrShaderCreateBinary(source, IGrMat::ConvertFileFlags(flags & 0xFFFFFF), rtMask, textureCount,
                                             texTransformCount, texTransform);
    shader->AddRef();
    source->Release();
    // Does not go through MakeMaterial, so the flags are stored as given and no sort order is
    // chosen. The unresolved mark makes the first query bind the material.
    GrMaterial* m = new GrMaterial;
    collage->AddRef();
    m->m_collage = collage;
    shader->AddRef();
    m->m_shader = shader;
    m->m_flags = flags;
    m->m_sortOrder = 2;
    m->m_resolved = false;
    m->m_fileTable = true;
    m->m_transformCount = texTransformCount;
    // May return an older equal material, perhaps already bound. The starting values set above are
    // then thrown away with the new object, so use only the returned pointer from here on.
    m = InternMaterial(m);
    HGrMaterial handle = NewHandle(m);
    shader->Release();
    collage->Release();
    *out = m;
    return handle;
}

HGrMaterial GrMaterialCreateFromFile(const char16_t* filename, uint32_t textureCount, const HGrTexture* texture,
                                     uint32_t texTransformCount, const int32_t* texTransform, uint32_t flags) {
    ASSERT(filename);
    ASSERT_TEXT(!textureCount || texture, "!textureCount || texture");
    ASSERT_TEXT(!texTransformCount || texTransform, "!texTransformCount || texTransform");
    GrMaterial* m = nullptr;
    return CreateBinary(IGrMatSourceForFile(filename), textureCount, texture, texTransformCount, texTransform, flags,
                        &m);
}

HGrMaterial GrMaterialCreateFromData(uint32_t bytes, const void* data, uint32_t textureCount, const HGrTexture* texture,
                                     uint32_t texTransformCount, const int32_t* texTransform, uint32_t flags) {
    ASSERT_TEXT(bytes && data, "bytes && data");
    ASSERT_TEXT(!textureCount || texture, "!textureCount || texture");
    ASSERT_TEXT(!texTransformCount || texTransform, "!texTransformCount || texTransform");
    GrMaterial* m = nullptr;
    HGrMaterial handle = CreateBinary(IGrMatSourceForData(bytes, data), textureCount, texture, texTransformCount,
                                      texTransform, flags, &m);
    // Called directly and not through Bind, so it runs even when interning returned an existing
    // material. The handle made before it keeps the material alive.
    IGrMatBind(m);
    return handle;
}

HGrMaterial GrMaterialCreateColor(const uint32_t* color, uint32_t flags, uint32_t textureFlags) {
    ASSERT(color);
    HGrTexture texture = GrTextureCreateColorEx(color, textureFlags);
    // The top byte is alpha: 0xFF336699 is opaque and loads, while 0x80336699 takes op 7.
    uint32_t op = (*color >> 24) == 0xFF ? GR_TEXOP_LOAD : 7;
    HGrMaterial material = GrMaterialCreate(1, &texture, &op, nullptr, nullptr, nullptr, flags, GR_SORT_DEFAULT);
    // The collage holds its own reference to the texture, so closing this handle leaves the
    // material intact.
    HandleClose(HandleOf(texture));
    return material;
}

HGrMaterial GrMaterialCreateColorSimple(const uint32_t* color) { return GrMaterialCreateColor(color, 0, 0); }

HGrMaterialProgram GrMaterialProgramCreate(uint32_t kind, uint32_t size, const void* data, uint32_t constantCount,
                                           const char* const* constants) {
    ASSERT(size);
    ASSERT(data);
    ASSERT_TEXT(!constantCount || constants, "!constantCount || constants");
    std::vector<uint8_t> bytes((const uint8_t*)data, (const uint8_t*)data + size);
    // The kind is added to the hashed bytes, lowest byte first, so the same data under two kinds
    // normally lands under different hashes. The comparison below checks both anyway.
    std::vector<uint8_t> keyed = bytes;
    for (int i = 0; i < 4; ++i) keyed.push_back((uint8_t)(kind >> (8 * i)));
    uint32_t hash = HashBytes(keyed.data(), (uint32_t)keyed.size());
    GrMaterialProgram* program = nullptr;
    auto range = Programs().equal_range(hash);
    for (auto it = range.first; it != range.second; ++it)
        if (it->second->m_kind == kind && it->second->m_bytes == bytes) program = it->second;
    if (!program) {
        program = new GrMaterialProgram;
        program->m_bytes = std::move(bytes);
        program->m_kind = kind;
        if (constantCount) {
            // The constant list is interned by its names.
            std::vector<uint8_t> chars;
            // The names are joined without separators, so "ab", "c" and "a", "bc" share a hash.
            // The comparison name by name below tells them apart.
            for (uint32_t i = 0; i < constantCount; ++i)
                chars.insert(chars.end(), constants[i], constants[i] + strlen(constants[i]));
            uint32_t listHash = HashBytes(chars.data(), (uint32_t)chars.size()) | 1;  // 0: not in the table
            GrProgramConstants* list = nullptr;
            auto lists = ConstantLists().equal_range(listHash);
            for (auto it = lists.first; it != lists.second && !list; ++it) {
                GrProgramConstants* c = it->second;
                // The number and order of names must match; the same names in another order make a
                // separate list.
                bool equal = c->m_names.size() == constantCount;
                for (uint32_t i = 0; equal && i < constantCount; ++i) equal = !strcmp(c->m_names[i], constants[i]);
                if (equal) list = c;
            }
            if (!list) {
                list = new GrProgramConstants;
                for (uint32_t i = 0; i < constantCount; ++i) {
                    size_t n = strlen(constants[i]) + 1;
                    // The list keeps its own copies, so the caller's strings need not outlive the
                    // call.
                    char* copy = new char[n];
                    memcpy(copy, constants[i], n);
                    list->m_names.push_back(copy);
                    list->m_view.push_back(copy);
                }
                list->m_hash = listHash;
                ConstantLists().emplace(listHash, list);
            }
            // Several programs can share one list. Each holds a reference, which its destructor
            // releases.
            list->AddRef();
            program->m_constants = list;
        }
        program->m_hash = hash;
        program->m_interned = true;
        Programs().emplace(hash, program);
        // Every kind other than 0 is registered as a vertex program. The two data queries must
        // resolve with the same type that was used here.
        GrIdObjectRegister(program, kind == 0 ? DDI_ID_PIXEL_PROGRAM : DDI_ID_VERTEX_PROGRAM);
    }
    ASSERT(PropIsInteractive());
    return (HGrMaterialProgram)HandleCreate(program, "HGrMaterialProgram", GR_MATERIAL_PROGRAM_KEY, nullptr, nullptr);
}

// --- Queries ---------------------------------------------------------------------------------------

GrMaterial* IGrMaterialFromHandle(HGrMaterial material) {
    CRefObj* obj = HandleGet(HandleOf(material), GR_MATERIAL_KEY);
    ASSERT_TEXT(obj, "ptr");
    return static_cast<GrMaterial*>(obj);
}

void GrMaterialAddRef(GrMaterial* material) { material->AddRef(); }
void GrMaterialRelease(GrMaterial* material) { material->Release(); }

// Puts off the work for file materials until someone needs the result. Call it before reading
// validity, the sort order or shader ranges, which may not be final earlier.
static void Bind(GrMaterial* m) {
    if (!m->m_resolved) IGrMatBind(m);
}

bool GrMaterialIsDrawable(GrMaterial* m) {
    Bind(m);
    if (!m->m_valid) return false;
    if (!(m->m_flags & GR_MATERIAL_WAIT_FOR_TEXTURES)) return true;
    GrCollage* c = m->m_collage;
    // The answer is kept on the collage, so every material with the same texture set benefits from
    // one complete check.
    if (c->m_ready) return true;
    // Stops at the first texture still loading and remembers nothing, so the next call checks
    // again. An empty collage counts as ready at once.
    for (CIGrTexture* t : c->m_textures)
        if (!IGrTextureIsReady(t)) return false;
    c->m_ready = true;
    return true;
}

bool GrMaterialIsReady(HGrMaterial material) { return GrMaterialIsDrawable(IGrMaterialFromHandle(material)); }

void GrMaterialGetDrawInfo(GrMaterial* m, uint32_t* shaderId, uint32_t* shaderTraits, uint32_t* collageId,
                           uint32_t* flags, uint32_t* sortOrder) {
    Bind(m);
    // Holds for both kinds of material: ChooseSortOrder never returns the default, and file
    // materials start at 2.
    ASSERT(m->m_sortOrder != GR_SORT_DEFAULT);
    ASSERT(m->m_shader);
    *shaderId = m->m_shader->m_id;
    *shaderTraits = m->m_shader->m_traits;
    *collageId = m->m_collage->m_id;
    *flags = m->m_flags;
    *sortOrder = m->m_sortOrder;
}

uint32_t GrMaterialGetTexArrayRange(GrMaterial* m) {
    Bind(m);
    return m->m_shader->m_texArrayRange;
}

uint32_t GrMaterialGetTexTransformRange(GrMaterial* m) {
    Bind(m);
    return m->m_shader->m_texTransformRange;
}

// Says nothing about textures: a material can be valid here while GrMaterialIsDrawable still waits
// for them.
bool GrMaterialIsValid(GrMaterial* m) {
    Bind(m);
    return m->m_valid;
}

static void RefreshIds(GrCollage* c) {
    // The count covers all textures, so any change elsewhere also causes a reread. A collage made
    // at count 7 starts with stamp 6 and so reads its ids on first use. If the count moves during
    // the loop, the older stamp stored makes the next call read again.
    uint32_t stamp = IGrTextureGetCopyCount();
    if (stamp == c->m_stamp) return;
    for (size_t i = c->m_textures.size(); i-- > 0;) c->m_ids[i] = IGrTextureGetId(c->m_textures[i]);
    c->m_stamp = stamp;
}

void GrMaterialMarkTextures(GrMaterial* m, uint32_t deviceId, uint32_t detailLevel, float distance) {
    GrCollage* c = m->m_collage;
    // The ids must be current before the array is passed on. The mask then picks positions in that
    // same array, so ids and shader share one numbering.
    RefreshIds(c);
    uint32_t mask = m->m_shader->GetValue(detailLevel);
    GrIdMarkTexturesUsed(deviceId, (uint32_t)c->m_ids.size(), c->m_ids.data(), mask, distance);
}

// --- Query slots -----------------------------------------------------------------------------------

void DdiMaterialGetTextures(uint32_t collageId, uint32_t* count, const uint32_t** ids) {
    // The pointer handed out is the collage's own array: it is good only while the collage lives,
    // and a later refresh rewrites its entries in place.
    GrCollage* c = static_cast<GrCollage*>(GrIdResolve(DDI_ID_MATERIAL, collageId));
    RefreshIds(c);
    *count = (uint32_t)c->m_ids.size();
    *ids = c->m_ids.data();
}

// Gives out pointers into the program and its constant list without copying, so they last no
// longer than the program does and are not the caller's to free.
static void ProgramData(uint32_t type, uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                        const char* const** constantNames) {
    GrMaterialProgram* p = static_cast<GrMaterialProgram*>(GrIdResolve(type, programId));
    *bytes = (uint32_t)p->m_bytes.size();
    *data = p->m_bytes.data();
    *constantCount = p->m_constants ? (uint32_t)p->m_constants->m_view.size() : 0;
    *constantNames = p->m_constants ? p->m_constants->m_view.data() : nullptr;
}

void DdiProgramGetPixelData(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                            const char* const** constantNames) {
    ProgramData(DDI_ID_PIXEL_PROGRAM, programId, bytes, data, constantCount, constantNames);
}

void DdiProgramGetVertexData(uint32_t programId, uint32_t* bytes, const void** data, uint32_t* constantCount,
                             const char* const** constantNames) {
    ProgramData(DDI_ID_VERTEX_PROGRAM, programId, bytes, data, constantCount, constantNames);
}
