// Model combination: part model files made against one skeleton become one geometry. Each
// part's clouds, cloths and geosets go to the combination set of their material and
// visibility track (sets of equal materials merge), then the other MdlCombine files weld the
// seams, rewrite the skeleton and write the tables. Parts come from files: a part this engine
// cannot combine is left out with a log, and a result that would not fit its fields refuses
// the whole combination, which leaves the geometry empty (the instance shows its placeholder).

#include <cstring>

#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Log.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlCombine.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace IMdlCombine {

namespace {

// The type word of an entry in a part's visibility lists. VisTracks handles geosets, clouds and
// cloths, skips action points, and turns down a part that lists a light or an unknown type.
constexpr uint32_t VIS_GEOSET = 0, VIS_LIGHT = 1, VIS_CLOUD = 2, VIS_ACTION_POINT = 3, VIS_CLOTH = 4;
constexpr uint32_t VIS_NONE = 0xFFFFFFFF;

// Rotates rather than shifts, so no bits are lost and the set hash depends on the order of the
// layers or textures: 0x80000001 becomes 0x0000000C, the top bit coming back in as 4.
uint32_t Rotl3(uint32_t x) { return (x << 3) | (x >> 29); }

// Gives the part's folder without its trailing slash. A name that is an archive file id, or one
// without a slash, gives an empty string, which makes Joined pass paths through unchanged.
std::u16string Folder(const char16_t* fileName) {
    uint32_t stream;
    if (ExtractArchiveFileId(fileName, &stream)) return u"";
    std::u16string name(fileName);
    const size_t slash = name.find_last_of(u"/\\");
    return slash == std::u16string::npos ? u"" : name.substr(0, slash);
}

// Makes a part's relative path independent of the part, so that InternTexture and FindOrAddSet can
// compare paths of parts from different folders. Absolute paths keep their text, as do all paths
// of a part without a folder.
std::u16string Joined(const std::u16string& folder, const char16_t* path) {
    if (folder.empty() || !PathIsRelative(path)) return path;
    char16_t joined[MDL_PATH_CHARS];
    PathCombine(joined, folder.c_str(), path, MDL_PATH_CHARS);
    return joined;
}

// The kind is the low five bits, 0 to 31; a slot word of 0x65 gives kind 5. The bits above are
// ignored when sets are compared and dropped when the materials are written.
uint32_t TexKind(uint32_t slotWord) { return slotWord & 0x1F; }

// A set's textures as (kind, path index within the part) pairs.
struct Texture {
    // A kind below BLIT_SLOTS marks a texture that the combined model supplies itself; path is 0
    // to 127 and still has to be checked against the part's m_texPathCount before use.
    uint32_t kind, path;
};

// mtl counts within the table that type selects, not across both. The result keeps layer or
// reference order, because entry k becomes texPathIndex[k] of the set and the writers pair it with
// source layer k again. The path words carry other bits above the low seven, so they are masked
// here and those bits restored by PathWord.
std::vector<Texture> Textures(const ModelGeom* part, uint32_t type, uint32_t mtl) {
    std::vector<Texture> out;
    if (type == LAYERED_MTL) {
        const MdlLayeredMtls& l = part->m_layeredMtls;
        const MdlLayeredMtl& m = l.mtls[mtl];
        for (uint32_t k = 0; k < m.shaderCount; ++k)
            out.push_back({TexKind(l.texSlot[m.firstLayer + k]), l.texPath[m.firstLayer + k] & 0x7F});
    } else {
        const MdlBinaryMtls& b = part->m_binaryMtls;
        const MdlBinaryMtl& m = b.mtls[mtl];
        for (uint32_t k = 0; k < m.texRefCount; ++k)
            out.push_back({TexKind(b.texRefs[m.texRefFirst + k].slotWord), b.texRefs[m.texRefFirst + k].pathWord & 0x7F});
    }
    return out;
}

// Blit kinds share one path for the whole combination: the first texture of such a kind fixes the
// index, and later ones get it back whatever their own path is. Other kinds are de-duplicated by
// joined path. The caller must have checked t.path against the part's path count.
uint32_t InternTexture(Table* tbl, const std::u16string& folder, const ModelGeom* part, const Texture& t) {
    const bool blit = t.kind < BLIT_SLOTS;
    if (blit && tbl->blitPath[t.kind] >= 0) return (uint32_t)tbl->blitPath[t.kind];
    const uint32_t index = tbl->texPaths.Intern(Joined(folder, part->m_texPaths[t.path]));
    if (blit) {
        tbl->blitPath[t.kind] = (int32_t)index;
        if (!tbl->blitUsed[t.kind]) {
            // The number of distinct blit kinds in use ends up in the layered table's optionWord.
            tbl->blitUsed[t.kind] = true;
            ++tbl->blitSlotCount;
        }
    }
    return index;
}

// Decides whether two objects can share one material and be drawn under one visibility track.
// First layers, references and constants sit at different offsets in each part, so ranges are
// compared by length and then entry by entry from their own starts, never by offset.
bool SetEqual(const Set& a, const Set& b) {
    if (a.mtlType != b.mtlType || a.visTrack != b.visTrack || a.texCount != b.texCount) return false;
    for (uint32_t k = 0; k < a.texCount; ++k)
        if (a.texPathIndex[k] != b.texPathIndex[k]) return false;
    if (a.mtlType == LAYERED_MTL) {
        const MdlLayeredMtls &la = a.part->m_layeredMtls, &lb = b.part->m_layeredMtls;
        const MdlLayeredMtl &ma = la.mtls[a.srcMtl], &mb = lb.mtls[b.srcMtl];
        if (ma.flags != mb.flags || ma.stageFlags != mb.stageFlags || ma.shaderCount != mb.shaderCount ||
            ma.sortOrder != mb.sortOrder || ma.animHash != mb.animHash || ma.pixelShaderId != mb.pixelShaderId)
            return false;
        for (uint32_t k = 0; k < ma.shaderCount; ++k) {
            const uint32_t i = ma.firstLayer + k, j = mb.firstLayer + k;
            // The source path words are compared whole, including the part's own path index in the
            // low bits, in addition to the combined indices above. texParam takes no part, since
            // the written material holds 0 there.
            if (la.texPath[i] != lb.texPath[j] || TexKind(la.texSlot[i]) != TexKind(lb.texSlot[j]) ||
                la.texFlags[i] != lb.texFlags[j] || la.texArray[i] != lb.texArray[j] ||
                la.texTransformHash[i] != lb.texTransformHash[j] || la.texOp[i] != lb.texOp[j])
                return false;
        }
        return true;
    }
    const MdlBinaryMtls &ba = a.part->m_binaryMtls, &bb = b.part->m_binaryMtls;
    const MdlBinaryMtl &ma = ba.mtls[a.srcMtl], &mb = bb.mtls[b.srcMtl];
    // Both indices count: the one into the combined material-file table and the one the part
    // itself stored.
    if (a.amatIndex != b.amatIndex || ma.flags != mb.flags || ma.stageFlags != mb.stageFlags ||
        ma.amatIndex != mb.amatIndex || ma.texRefCount != mb.texRefCount || ma.animHash != mb.animHash ||
        ma.transformCount != mb.transformCount || ma.constEnd - ma.constFirst != mb.constEnd - mb.constFirst)
        return false;
    for (uint32_t k = 0; k < ma.texRefCount; ++k) {
        const MdlTexRef &ta = ba.texRefs[ma.texRefFirst + k], &tb = bb.texRefs[mb.texRefFirst + k];
        if (ta.flags != tb.flags || ta.pathWord != tb.pathWord || TexKind(ta.slotWord) != TexKind(tb.slotWord))
            return false;
    }
    // Constants match on flags and hash; the names are left out, and a merged material takes them
    // from the set that was added first.
    for (uint32_t k = 0; k < ma.constEnd - ma.constFirst; ++k) {
        const MdlMtlConst &ca = ba.consts[ma.constFirst + k], &cb = bb.consts[mb.constFirst + k];
        if (ca.flags != cb.flags || ca.hash != cb.hash) return false;
    }
    for (uint32_t k = 0; k < ma.transformCount; ++k) {
        const MdlTexTransform &ua = ba.transforms[ma.transformFirst + k], &ub = bb.transforms[mb.transformFirst + k];
        if (ua.flags != ub.flags || ua.hash != ub.hash) return false;
    }
    return true;
}

// The set of an object of the part: found, added, or null when the material needs a blit
// texture the model lacks (then the object is left out) or the combination was refused.
Set* FindOrAddSet(Table* tbl, const ModelGeom* part, uint32_t mtlIndex, uint32_t visTrack) {
    const uint32_t layered = part->m_layeredMtls.mtlCount;
    auto set = std::make_unique<Set>();
    set->part = part;
    set->visTrack = visTrack;
    // A part numbers its layered materials first and its binary ones after them: with 3 layered
    // materials, index 2 is layered 2 and index 4 is binary 1.
    set->mtlType = mtlIndex < layered ? LAYERED_MTL : BINARY_MTL;
    set->srcMtl = mtlIndex < layered ? mtlIndex : mtlIndex - layered;
    const std::vector<Texture> textures = Textures(part, set->mtlType, set->srcMtl);
    // This test comes before anything is interned or counted, so an object left out for want of a
    // blit texture leaves no path or material behind.
    if (tbl->dst->m_geometryFlags & MODEL_GEOMETRY_FLAG_COMBINED)
        for (const Texture& t : textures)
            if (t.kind < BLIT_SLOTS && !tbl->blitTexs[t.kind]) return nullptr;
    // texPathIndex has a fixed size, so the count must be checked before the loop below fills it.
    if (textures.size() > MAX_SET_TEXTURES) {
        Refuse(tbl, u"a material with more than 15 textures");
        return nullptr;
    }
    // The seven-bit path index comes from the file and is used to read m_texPaths in
    // InternTexture, so all of them are checked before the first is interned.
    for (const Texture& t : textures)
        if (t.path >= part->m_texPathCount) {
            Refuse(tbl, u"a texture path index past the part's paths");
            return nullptr;
        }
    const std::u16string folder = Folder(part->m_name);
    set->texCount = (uint32_t)textures.size();
    uint32_t x;
    if (set->mtlType == LAYERED_MTL) {
        const MdlLayeredMtls& l = part->m_layeredMtls;
        const MdlLayeredMtl& m = l.mtls[set->srcMtl];
        // The layered hash mixes flags and per-layer operations but no paths; SetEqual tells apart
        // the sets that collide.
        x = m.flags;
        for (uint32_t k = 0; k < m.shaderCount; ++k) x = Rotl3(x ^ l.texOp[m.firstLayer + k] ^ l.texFlags[m.firstLayer + k]);
    } else {
        const MdlBinaryMtl& m = part->m_binaryMtls.mtls[set->srcMtl];
        if (m.amatIndex >= part->m_amatPathCount) {
            Refuse(tbl, u"a material file index past the part's paths");
            return nullptr;
        }
        set->amatIndex = tbl->amatPaths.Intern(Joined(folder, part->m_amatPaths[m.amatIndex]));
        // The binary hash starts from the material file and mixes in each texture: file 2 with
        // textures 5 and 1 gives Rotl3(2 ^ 5) = 56, then Rotl3(56 ^ 1) = 456.
        x = set->amatIndex;
    }
    // Runs for both material types, as SetEqual and the writers need texPathIndex filled; only the
    // binary hash takes the indices in.
    for (uint32_t k = 0; k < set->texCount; ++k) {
        set->texPathIndex[k] = InternTexture(tbl, folder, part, textures[k]);
        if (set->mtlType == BINARY_MTL) x = Rotl3(x ^ set->texPathIndex[k]);
    }
    set->hash = x;
    // The visibility track is not hashed, so equal materials under different tracks land in one
    // bucket and are separated by SetEqual. On a match the new set is dropped, and the material
    // keeps the part that first brought it as its source.
    auto range = tbl->setHash.equal_range(x);
    for (auto it = range.first; it != range.second; ++it)
        if (SetEqual(*tbl->sets[it->second], *set)) return tbl->sets[it->second].get();

    // These totals grow only for a set that is really added. WriteLayered and WriteBinary size
    // their blocks from them and assert at the end that they wrote exactly as many entries.
    if (set->mtlType == LAYERED_MTL) {
        ++tbl->layeredCount;
        tbl->shaderCount += set->texCount;
    } else {
        const MdlBinaryMtl& m = part->m_binaryMtls.mtls[set->srcMtl];
        ++tbl->binaryCount;
        tbl->binaryTexCount += set->texCount;
        tbl->binaryConstCount += m.constEnd - m.constFirst;
        tbl->binaryUvCount += m.transformCount;
    }
    // The hash maps to a position in sets, so it is entered before the push, while size() is still
    // the new set's index. Sets are held by pointer, which keeps a returned Set valid when the
    // vector grows.
    tbl->setHash.emplace(x, (uint32_t)tbl->sets.size());
    tbl->sets.push_back(std::move(set));
    return tbl->sets.back().get();
}

// Drops one part and lets the combination go on, whereas Refuse ends it for all parts.
void LeaveOut(const ModelGeom* part, const char16_t* why) {
    LogMsg(LOG_ERROR, u"Model: combine leaves out '%s': %s", PrintableName(part->m_name).c_str(), why);
}

// Ids are unsigned, so a stored -1 reads as 0xFFFFFFFF and fails like any other id past the
// skeleton's bones.
bool BoneValid(const Table* tbl, uint32_t id) { return id < tbl->skel->m_geoAnimCount; }

// What the gathering and the vertex walk rely on of one part geoset.
const char16_t* GeosetProblem(const Table* tbl, const MdlGeoset& g) {
    const uint32_t f = g.fvf;
    // Position, group and normal are required; diffuse colour and a tangent frame are not
    // accepted.
    if (!(f & GR_FVF_POSITION) || !(f & GR_FVF_GROUP) || !(f & GR_FVF_NORMAL) || (f & GR_FVF_DIFFUSE) ||
        (f & GR_FVF_TANGENT_FRAME))
        return u"unsupported vertex format";
    // Summed in 64 bits, so large counts from a file cannot wrap round to a matching total: two
    // counts of 0x80000000 would add up to 0 in 32 bits.
    uint64_t listed = 0;
    for (uint32_t k = 0; k < g.groupCount; ++k) listed += g.groupCounts[k];
    if (listed != g.groupTransformCount) return u"group transforms do not add up";
    for (uint32_t k = 0; k < g.groupTransformCount; ++k)
        if (!BoneValid(tbl, g.groupTransforms[k])) return u"a group names a bone the skeleton lacks";
    for (int d = 0; d < 3; ++d)
        for (uint32_t k = 0; k < g.indexCount[d]; ++k)
            if (g.indices[d][k] >= g.vertexCount) return u"an index past the vertices";
    // Seam records are 12 bytes and begin with their vertex. Vertices must rise strictly, so that
    // one walk over the vertices can meet the records in order: 4, 7 passes, but a second 7 fails
    // because next is then 8.
    uint32_t next = 0;
    for (uint32_t s = 0; s < g.seamCount; ++s) {
        const uint32_t v = ByteLoadLe32(g.seams + 12ull * s);
        if (v < next || v >= g.vertexCount) return u"seam records out of order";
        next = v + 1;
    }
    return nullptr;
}

// Checks the cloth's counts before its bones: the per-group counts in listA must add up to the
// length of listB, which holds the bone ids of all groups one after the other.
const char16_t* ClothProblem(const Table* tbl, const uint8_t* c) {
    MdlClothCounts n;
    IMdlClothCounts(c, &n);
    MdlClothParts p;
    IMdlClothParts(c, n, &p);
    uint64_t listed = 0;
    for (uint32_t k = 0; k < n.a; ++k) {
        const uint32_t count = IMdlU32(p.listA + 4 * k);
        if (count > MAX_TRANSFORM_IDS) return u"a cloth group of more than four bones";
        listed += count;
    }
    if (listed != n.b) return u"cloth group transforms do not add up";
    for (uint32_t k = 0; k < n.b; ++k)
        if (!BoneValid(tbl, IMdlU32(p.listB + 4 * k))) return u"a cloth names a bone the skeleton lacks";
    // A collider record takes 36 bytes and starts with its bone id.
    for (uint32_t k = 0; k < n.colliders; ++k)
        if (!BoneValid(tbl, IMdlU32(p.colliders + 36ull * k))) return u"a cloth collider names a bone the skeleton lacks";
    return nullptr;
}

// Gives the first reason why the part cannot be used, or null. It only reads, and GatherPart calls
// it before touching any set, so a part turned down here leaves nothing in the tables.
const char16_t* PartProblem(const Table* tbl, const ModelGeom* part) {
    if (part->m_lightCount || part->m_lightningSystemCount || part->m_streakSystemCount)
        return u"lights, lightning or streaks";
    for (uint32_t i = 0; i < part->m_geoCount; ++i)
        if (const char16_t* why = GeosetProblem(tbl, part->m_geoHdrs[i])) return why;
    for (uint32_t i = 0; i < part->m_clothCount; ++i)
        if (const char16_t* why = ClothProblem(tbl, part->m_clothHdrs[i])) return why;
    for (uint32_t i = 0; i < part->m_emitterGroupCount; ++i) {
        // A cloud's bone is signed and a negative value is accepted as no bone. The emitters below
        // have no such exception: each must name a real bone.
        const int32_t t = (int32_t)IMdlU32(part->m_sClouds + (size_t)MDL_GROUP_BYTES * i + MDL_GROUP_TRANSFORM);
        if (t >= 0 && !BoneValid(tbl, (uint32_t)t)) return u"a cloud names a bone the skeleton lacks";
    }
    for (uint32_t i = 0; i < part->m_emitterCount; ++i)
        if (!BoneValid(tbl, IMdlU32(part->m_emitters + (size_t)MDL_EMITTER_BYTES * i)))
            return u"an emitter names a bone the skeleton lacks";
    return nullptr;
}

// The visibility track of every geoset, cloth and cloud of the part (0 always visible).
const char16_t* VisTracks(const Table* tbl, const ModelGeom* part, std::vector<uint32_t>* geosets,
                          std::vector<uint32_t>* cloths, std::vector<uint32_t>* clouds) {
    // Objects that no list mentions keep track 0.
    geosets->assign(part->m_geoCount, 0);
    cloths->assign(part->m_clothCount, 0);
    clouds->assign(part->m_emitterGroupCount, 0);
    // A list is a count word followed by 8-byte pairs of type and index. List n stands for track n
    // + 1, since 0 is taken: an object in the first list gets track 1. An object named in several
    // lists ends up with the last one.
    for (uint32_t n = 0; n < part->m_visObjectListCount; ++n) {
        const uint8_t* list = part->m_visObjectLists[n];
        const uint32_t count = ByteLoadLe32(list);
        for (uint32_t k = 0; k < count; ++k) {
            const uint32_t type = ByteLoadLe32(list + 4 + 8 * k), index = ByteLoadLe32(list + 8 + 8 * k);
            std::vector<uint32_t>* table = nullptr;
            switch (type) {
                case VIS_GEOSET: table = geosets; break;
                case VIS_CLOUD: table = clouds; break;
                case VIS_CLOTH: table = cloths; break;
                // Skipped before the range checks, so neither the index nor the track of an action
                // point is tested here.
                case VIS_ACTION_POINT: continue;
                default: return u"unsupported visobject";
            }
            if (index >= table->size()) return u"a visibility object past the part's objects";
            // Tested per stored entry, so extra lists that are empty or hold just action points do
            // not turn a part down.
            if (n + 1 > tbl->skel->m_visTrackCount) return u"a visibility track the skeleton lacks";
            (*table)[index] = n + 1;
        }
    }
    return nullptr;
}

// Cloud k's emitters: the part stores them sorted, each with its cloud and its ordinal there.
std::vector<std::vector<const uint8_t*>> CloudEmitters(const ModelGeom* part) {
    std::vector<std::vector<const uint8_t*>> out(part->m_emitterGroupCount);
    // Each cloud's row is sized from the emitter count in its record before the emitters are
    // placed by ordinal, so their storage order does not matter. The fill relies on the group
    // indices and ordinals agreeing with those counts.
    for (uint32_t g = 0; g < part->m_emitterGroupCount; ++g)
        out[g].resize(IMdlU32(part->m_sClouds + (size_t)MDL_GROUP_BYTES * g + MDL_GROUP_EMITTERS));
    for (uint32_t e = 0; e < part->m_emitterCount; ++e)
        out[part->m_emitterGroupIndex[e]][part->m_emitterGroupOrdinal[e]] =
            part->m_emitters + (size_t)MDL_EMITTER_BYTES * e;
    return out;
}

}  // namespace

// Returns the position of the path in paths, adding it when new. Only the letters A to Z are
// folded, and the first spelling is the one stored: "Skin/A.tex" and later "skin/a.tex" share an
// index and are written as "Skin/A.tex". Slashes are not unified, so the two kinds make different
// keys.
uint32_t PathTable::Intern(const std::u16string& path) {
    std::u16string key = path;
    for (char16_t& c : key)
        if (c >= u'A' && c <= u'Z') c = (char16_t)(c - u'A' + u'a');
    auto found = index.find(key);
    if (found != index.end()) return found->second;
    const uint32_t n = (uint32_t)paths.size();
    index.emplace(std::move(key), n);
    paths.push_back(path);
    return n;
}

std::u16string PrintableName(const char16_t* fileName) {
    char16_t name[MDL_PATH_CHARS];
    IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
    return name;
}

// Logs the first reason only, since later ones may just follow from it. It sets a flag and unwinds
// nothing: callers have to return by themselves, and the loops in GatherPart test failed before
// each object.
void Refuse(Table* tbl, const char16_t* what) {
    if (!tbl->failed)
        LogMsg(LOG_ERROR, u"Model: combine on '%s' refused: %s", PrintableName(tbl->skel->m_name).c_str(), what);
    tbl->failed = true;
}

// Sorts the objects of one part into sets. False means that the part was not used; true can also
// come back after a refusal in the middle of the part, so the caller has to look at failed as
// well.
bool GatherPart(Table* tbl, const ModelGeom* part) {
    if (part->m_modelSignature != tbl->skel->m_modelSignature || part->m_visSignature != tbl->skel->m_visSignature)
        return false;  // made for another skeleton: nothing of it is used
    std::vector<uint32_t> geoVis, clothVis, cloudVis;
    // Both checks finish before the first set is looked up, so a part is either turned down whole
    // or gathered.
    const char16_t* why = PartProblem(tbl, part);
    if (!why) why = VisTracks(tbl, part, &geoVis, &clothVis, &cloudVis);
    if (why) {
        LeaveOut(part, why);
        return false;
    }

    const std::vector<std::vector<const uint8_t*>> emitters = CloudEmitters(part);
    // Planes, drags and types of all clouds lie in shared arrays, and code is where the current
    // cloud starts. After clouds with 2 and 3 codes the next one starts at 5, which is byte 80 of
    // the planes and byte 20 of the drags and types.
    uint32_t code = 0;
    for (uint32_t i = 0; i < part->m_emitterGroupCount && !tbl->failed; ++i) {
        const uint8_t* rec = part->m_sClouds + (size_t)MDL_GROUP_BYTES * i;
        const uint32_t codes = IMdlU32(rec + MDL_GROUP_CODES);
        Set* set = FindOrAddSet(tbl, part, IMdlU32(rec + MDL_GROUP_MATERIAL), cloudVis[i]);
        if (set)
            set->clouds.push_back({rec, emitters[i], part->m_emitterPlanes + 16ull * code,
                                   part->m_emitterDrags + 4ull * code, part->m_emitterTypes + 4ull * code, codes});
        // Counted even when the cloud was left out; otherwise the clouds after it would read the
        // wrong codes.
        code += codes;
    }
    for (uint32_t i = 0; i < part->m_clothCount && !tbl->failed; ++i) {
        const uint8_t* c = part->m_clothHdrs[i];
        // The set stores pointers into the part's own data, so the parts must stay loaded until
        // the writers have run.
        if (Set* set = FindOrAddSet(tbl, part, IMdlU32(c + MDL_CLOTH_MATERIAL), clothVis[i])) set->cloths.push_back(c);
    }
    for (uint32_t i = 0; i < part->m_geoCount && !tbl->failed; ++i) {
        const MdlGeoset& g = part->m_geoHdrs[i];
        Set* set = FindOrAddSet(tbl, part, g.materialIndex, geoVis[i]);
        if (!set) continue;
        // The set may already exist through a cloud or cloth, which give it no vertex format, so
        // the test is for the first geoset and not for a new set.
        if (set->geosets.empty()) {
            set->fvf = g.fvf;
            set->stride = GrFvfGetVertexSize(g.fvf);
        } else if (set->fvf != g.fvf) {
            // Geosets of a set are joined under one format and stride, so a second format cannot
            // be taken in.
            Refuse(tbl, u"geosets of one material with different vertex formats");
            break;
        }
        set->geosets.push_back({&g, {}, {}});
        // The three index lists are totalled separately, each on its own.
        for (int d = 0; d < 3; ++d) set->indexCounts[d] += g.indexCount[d];
        set->vertexCount += g.vertexCount;
    }
    return true;
}

}  // namespace IMdlCombine

using namespace IMdlCombine;

// Runs in two stages: gather and number everything in tbl, where a refusal is still possible, then
// write dst and the skeleton. out receives the class flags of each part used and 0 for the others,
// or 0 throughout when the combination fails.
bool ModelCombineParts(ModelGeom* dst, uint32_t count, ModelGeom* const* parts, ModelSkel* skel,
                       HGrTexture* blitTexs, int32_t* out) {
    // The geometry must be empty, because the writers set its tables and counts without looking at
    // earlier contents.
    ASSERT_TEXT(!dst->m_geoCount && !dst->m_geoHdrs && !dst->m_geosets && !dst->m_clothCount &&
                    !dst->m_lightningSystemCount && !dst->m_emitterGroupCount,
                "!m_geoCount");
    Table tbl;
    tbl.dst = dst;
    tbl.skel = skel;
    tbl.blitTexs = blitTexs;
    uint32_t classFlags = 0, geometryFlags = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const bool used = GatherPart(&tbl, parts[i]);
        out[i] = used ? (int32_t)parts[i]->m_classFlags : 0;
        if (!used) continue;
        classFlags |= parts[i]->m_classFlags;
        geometryFlags |= parts[i]->m_geometryFlags;
    }
    // Sets the flag directly instead of through Refuse, so no refusal is logged for this case.
    if (!tbl.failed && tbl.sets.empty()) tbl.failed = true;  // nothing to show: the placeholder
    if (!tbl.failed) {
        tbl.bones.assign(skel->m_geoAnimCount, Bone{});
        CollectGroups(&tbl);
        GatherVertices(&tbl);
        MergeSeamBones(&tbl);
        NumberGroups(&tbl);
    }
    if (!tbl.failed) BuildActionPoints(&tbl);
    if (!tbl.failed) RemapBones(&tbl);
    if (!tbl.failed) NumberMaterials(&tbl);
    // The last test of failed. Any step that can refuse has to come before it, since the writing
    // below has no way back.
    if (tbl.failed) {
        for (uint32_t i = 0; i < count; ++i) out[i] = 0;
        return false;
    }

    dst->m_modelSignature = skel->m_modelSignature;
    dst->m_visSignature = skel->m_visSignature;
    dst->m_classFlags |= classFlags;
    // The parts' effect and reserve flags hold for the combination; what their roots and
    // transforms needed is worked out again below.
    dst->m_geometryFlags |= geometryFlags & ~(MODEL_GEOMETRY_FLAG_LOOSE_FILE | MODEL_GEOMETRY_FLAG_COMBINED);
    // WriteMaterials must precede CompactTexAnims, which reads the animation hashes from the
    // finished material tables of dst.
    CommitSkeleton(&tbl);
    WritePathTables(&tbl);
    WriteMaterials(&tbl);
    CompactTexAnims(&tbl);
    WriteGeosets(&tbl);
    WriteVisLists(&tbl);
    WriteClouds(&tbl);
    WriteCloths(&tbl);
    dst->m_transformCount = tbl.transformCount;
    // A geometry flagged for a root transform needs at least one transform, even if its groups
    // came to none.
    if ((dst->m_geometryFlags & MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM) && dst->m_transformCount < 1) dst->m_transformCount = 1;
    return true;
}
