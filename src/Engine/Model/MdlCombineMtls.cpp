// The material and path tables of a combined geometry: one material per combination set
// (layered sets numbered first), the parts' texture and material-file paths de-duplicated into
// one table each, and of the skeleton's texture animations only those a combined material
// still names. The words the combination always clears (animation indices, layer parameters)
// are written 0; the first build resolves what needs resolving, as for a loaded file.

#include <cstring>
#include <unordered_set>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Model/Intern/MdlCombine.h"

namespace IMdlCombine {

namespace {

// One block: the count of pointers, then the terminated strings in table order.
const char16_t* const* PathBlock(const PathTable& table, void** block) {
    const uint32_t n = (uint32_t)table.paths.size();
    // An empty table gives null and leaves *block as it was.
    if (!n) return nullptr;
    // The pointers come first to keep them aligned. With 8-byte pointers, paths of 5 and 3
    // characters take 16 + 12 + 8 = 36 bytes, terminators included. The pointers lead into the
    // same block, so it is released as a whole and cannot be moved by a plain copy.
    uint64_t bytes = sizeof(char16_t*) * (uint64_t)n;
    for (const std::u16string& p : table.paths) bytes += 2ull * (p.size() + 1);
    uint8_t* b = (uint8_t*)MEM_ALLOC(bytes);
    const char16_t** pointers = (const char16_t**)b;
    char16_t* at = (char16_t*)(b + sizeof(char16_t*) * (uint64_t)n);
    for (uint32_t i = 0; i < n; ++i) {
        pointers[i] = at;
        memcpy(at, table.paths[i].c_str(), 2ull * (table.paths[i].size() + 1));
        at += table.paths[i].size() + 1;
    }
    *block = b;
    return pointers;
}

// Swaps the part's path index in the low seven bits for the combined one and keeps the upper bits:
// source 0x183 with combined index 5 gives 0x185. It needs combined to be at most 127, which
// NumberMaterials makes sure of before anything is written.
uint32_t PathWord(uint32_t combined, uint32_t source) { return combined | (source & ~0x7Fu); }

void WriteLayered(Table* tbl) {
    if (!tbl->layeredCount) return;
    const uint32_t m = tbl->layeredCount, t = tbl->shaderCount;
    // One block holds the materials and then seven columns of t four-byte words each, in the order
    // the pointers are set below.
    const uint64_t bytes = sizeof(MdlLayeredMtl) * (uint64_t)m + 7 * 4ull * t;
    uint8_t* block = (uint8_t*)MEM_ALLOC_ZERO(bytes ? bytes : 1);
    MdlLayeredMtls& l = tbl->dst->m_layeredMtls;
    l.mtlCount = m;
    l.texCount = t;
    l.optionWord = tbl->blitSlotCount;
    l.mtls = (MdlLayeredMtl*)block;
    uint32_t* columns = (uint32_t*)(block + sizeof(MdlLayeredMtl) * (uint64_t)m);
    l.texSlot = columns;
    l.texFlags = columns + t;
    l.texArray = (int32_t*)(columns + 2ull * t);
    l.texTransformHash = columns + 3ull * t;
    l.texParam = columns + 4ull * t;
    l.texOp = columns + 5ull * t;
    l.texPath = columns + 6ull * t;
    // Walks sets in the same order as NumberMaterials, so the position of a material here equals
    // the mtlIndex its set was given.
    uint32_t mtl = 0, layer = 0;
    for (auto& set : tbl->sets) {
        if (set->mtlType != LAYERED_MTL) continue;
        const MdlLayeredMtls& s = set->part->m_layeredMtls;
        const MdlLayeredMtl& src = s.mtls[set->srcMtl];
        MdlLayeredMtl& d = l.mtls[mtl++];
        // Copies the whole record and then replaces what belonged to the part. firstLayer restarts
        // at the running total: materials of 2 and 3 layers begin at 0 and 2.
        d = src;
        d.animIndex = 0;
        d.firstLayer = layer;
        for (uint32_t k = 0; k < src.shaderCount; ++k, ++layer) {
            const uint32_t i = src.firstLayer + k;
            l.texSlot[layer] = s.texSlot[i] & 0x1F;
            l.texFlags[layer] = s.texFlags[i];
            l.texArray[layer] = s.texArray[i];
            l.texTransformHash[layer] = s.texTransformHash[i];
            l.texParam[layer] = 0;
            l.texOp[layer] = s.texOp[i];
            l.texPath[layer] = PathWord(set->texPathIndex[k], s.texPath[i]);
        }
    }
    ASSERT_TEXT(mtl == m, "tbl.layeredMtlCount==mtlIndex");
    ASSERT_TEXT(layer == t, "tbl.shaderCount==shaderIndex");
    tbl->dst->m_blocks[ModelGeom::BLOCK_LAYERED] = block;
}

void WriteBinary(Table* tbl) {
    if (!tbl->binaryCount) return;
    const uint32_t n = tbl->binaryCount, x = tbl->binaryTexCount, c = tbl->binaryConstCount, u = tbl->binaryUvCount;
    // The names are measured in a first pass, because the set totals count constants but not the
    // length of their names.
    uint64_t nameBytes = 0;
    for (auto& set : tbl->sets) {
        if (set->mtlType != BINARY_MTL) continue;
        const MdlBinaryMtls& s = set->part->m_binaryMtls;
        for (uint32_t k = s.mtls[set->srcMtl].constFirst; k < s.mtls[set->srcMtl].constEnd; ++k)
            nameBytes += strlen(s.consts[k].name) + 1;
    }
    const uint64_t bytes = sizeof(MdlBinaryMtl) * (uint64_t)n + sizeof(MdlTexRef) * (uint64_t)x +
                           sizeof(MdlMtlConst) * (uint64_t)c + sizeof(MdlTexTransform) * (uint64_t)u + nameBytes;
    uint8_t* block = (uint8_t*)MEM_ALLOC_ZERO(bytes);
    MdlBinaryMtls& b = tbl->dst->m_binaryMtls;
    b.mtlCount = n;
    b.texCount = x;
    b.constCount = c;
    b.transformCount = u;
    // The sections follow each other in the order of the size sum above. The names come last, as
    // characters need no alignment and their odd lengths would upset any records behind them.
    b.mtls = (MdlBinaryMtl*)block;
    b.texRefs = (MdlTexRef*)(b.mtls + n);
    b.consts = (MdlMtlConst*)(b.texRefs + x);
    b.transforms = (MdlTexTransform*)(b.consts + c);
    char* names = (char*)(b.transforms + u);
    uint32_t mtl = 0, tex = 0, con = 0, uv = 0;
    for (auto& set : tbl->sets) {
        if (set->mtlType != BINARY_MTL) continue;
        const MdlBinaryMtls& s = set->part->m_binaryMtls;
        const MdlBinaryMtl& src = s.mtls[set->srcMtl];
        MdlBinaryMtl& d = b.mtls[mtl++];
        d = src;
        // The set's index refers to the combined material-file table; the copied one was valid
        // only within the part.
        d.amatIndex = set->amatIndex;
        d.animIndex = 0;
        d.texRefFirst = tex;
        d.transformFirst = uv;
        d.constFirst = con;
        // Moves the constant range while keeping its length: a source range of 10 to 13 written
        // when con is 4 becomes 4 to 7, with the end exclusive.
        d.constEnd = con + (src.constEnd - src.constFirst);
        for (uint32_t k = 0; k < src.texRefCount; ++k) {
            const MdlTexRef& r = s.texRefs[src.texRefFirst + k];
            b.texRefs[tex++] = {r.flags, PathWord(set->texPathIndex[k], r.pathWord), r.slotWord & 0x1F};
        }
        for (uint32_t k = src.constFirst; k < src.constEnd; ++k) {
            const MdlMtlConst& r = s.consts[k];
            const size_t len = strlen(r.name) + 1;
            // Names are copied into the block so that the combined geometry does not point into a
            // part's memory.
            memcpy(names, r.name, len);
            b.consts[con++] = {r.flags, r.hash, 0, r.regIndex, names};
            names += len;
        }
        for (uint32_t k = 0; k < src.transformCount; ++k) {
            const MdlTexTransform& r = s.transforms[src.transformFirst + k];
            b.transforms[uv++] = {r.flags, 0, r.hash};
        }
    }
    ASSERT_TEXT(mtl == n && tex == x && con == c && uv == u, "tbl.binaryMtlCount==mtlIndex");
    tbl->dst->m_blocks[ModelGeom::BLOCK_BINARY] = block;
}

}  // namespace

// Checks the table sizes and then gives out the indices, layered sets first and binary ones after,
// the numbering FindOrAddSet expects of a part. Sets in the order layered, binary, layered get 0,
// 2 and 1. It can refuse, so it belongs before the first write.
void NumberMaterials(Table* tbl) {
    if (tbl->texPaths.paths.size() > MAX_TEX_PATHS) return Refuse(tbl, u"more than 128 texture paths");
    if (tbl->amatPaths.paths.size() > 255) return Refuse(tbl, u"more than 255 material files");
    if (tbl->layeredCount >= 255 || tbl->binaryCount >= 255) return Refuse(tbl, u"more than 254 materials");
    int32_t next = 0;
    for (auto& set : tbl->sets)
        if (set->mtlType == LAYERED_MTL) set->mtlIndex = next++;
    for (auto& set : tbl->sets)
        if (set->mtlType == BINARY_MTL) set->mtlIndex = next++;
}

void WritePathTables(Table* tbl) {
    ModelGeom* dst = tbl->dst;
    dst->m_texPaths = PathBlock(tbl->texPaths, &dst->m_blocks[ModelGeom::BLOCK_TEX_PATHS]);
    dst->m_texPathCount = (uint32_t)tbl->texPaths.paths.size();
    dst->m_amatPaths = PathBlock(tbl->amatPaths, &dst->m_blocks[ModelGeom::BLOCK_AMAT_PATHS]);
    dst->m_amatPathCount = (uint32_t)tbl->amatPaths.paths.size();
}

void WriteMaterials(Table* tbl) {
    WriteLayered(tbl);
    WriteBinary(tbl);
}

// Drops the skeleton's texture animations that no written material names by hash. A hash of 0 in a
// material means no animation and is not collected.
void CompactTexAnims(Table* tbl) {
    ModelSkel* skel = tbl->skel;
    const ModelGeom* dst = tbl->dst;
    std::unordered_set<uint32_t> used;
    for (uint32_t k = 0; k < dst->m_layeredMtls.texCount; ++k)
        if (dst->m_layeredMtls.texTransformHash[k]) used.insert(dst->m_layeredMtls.texTransformHash[k]);
    for (uint32_t k = 0; k < dst->m_binaryMtls.transformCount; ++k)
        if (dst->m_binaryMtls.transforms[k].hash) used.insert(dst->m_binaryMtls.transforms[k].hash);
    // The first animation with a named key is the one kept.
    std::vector<uint32_t> kept;
    std::unordered_set<uint32_t> taken;
    // The insert into taken runs only for used hashes and succeeds once per hash: with hashes 7,
    // 9, 7 and only 7 in use, kept holds just index 0.
    for (uint32_t i = 0; i < skel->m_dualTrackCount; ++i) {
        const uint32_t hash = skel->m_dualTracks[i].hash;
        if (used.count(hash) && taken.insert(hash).second) kept.push_back(i);
    }
    // Nothing to drop, which includes a skeleton without any, so the present block stays.
    if (kept.size() == skel->m_dualTrackCount) return;
    if (kept.empty()) {
        ReplaceSkelBlock(skel, MdlSkelDesc::BLOCK_TEX_ANIMS, nullptr);
        skel->m_dualTracks = nullptr;
        skel->m_dualTrackCount = 0;
        return;
    }
    // Room for the records and then their tracks. TrackBytes must get the same component count as
    // CopyTrack below, or the copies would not fit the space measured.
    uint64_t bytes = sizeof(MdlTexAnim) * (uint64_t)kept.size();
    for (uint32_t i : kept) bytes += TrackBytes(skel->m_dualTracks[i].translate, 3) + TrackBytes(skel->m_dualTracks[i].scale, 3);
    uint8_t* block = (uint8_t*)MEM_ALLOC(bytes);
    MdlTexAnim* anims = (MdlTexAnim*)block;
    uint8_t* at = block + sizeof(MdlTexAnim) * (uint64_t)kept.size();
    for (size_t j = 0; j < kept.size(); ++j) {
        // The record copy still points at the old tracks, so both are replaced by copies in the
        // new block, with at moving on past each.
        anims[j] = skel->m_dualTracks[kept[j]];
        anims[j].translate = CopyTrack(skel->m_dualTracks[kept[j]].translate, 3, &at);
        anims[j].scale = CopyTrack(skel->m_dualTracks[kept[j]].scale, 3, &at);
    }
    // Done after the copying, because the loop above still reads records and tracks through
    // m_dualTracks.
    ReplaceSkelBlock(skel, MdlSkelDesc::BLOCK_TEX_ANIMS, block);
    skel->m_dualTracks = anims;
    skel->m_dualTrackCount = (uint32_t)kept.size();
}

}  // namespace IMdlCombine
