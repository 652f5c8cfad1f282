// The skeleton side of a combination: one action point table for the skeleton's points and
// the parts' emitters, the bones the result needs (each needed bone keeps its ancestors) re-
// encoded as a matrix stack program, the animation files' skeletons and the deformer records
// compacted the same way; then the combined geometry's visibility lists, clouds and cloths.
// Everything that can refuse runs before CommitSkeleton changes the skeleton.

#include <algorithm>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Model/Intern/MdlCombine.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace IMdlCombine {

namespace {

constexpr uint32_t MAX_BONE_DEPTH = 24;  // the pose's transform stack, as the loader allows it
// Bits of a source bone's flags that survive the remap. Its low byte, which holds the parent
// number on the way in, is replaced by a pop count, and the action point count goes in from bit 8.
constexpr uint32_t BONE_KEEP_FLAGS = 0xC0000000;
// First word of each pair in a visibility list. The second word is the object's index in the
// combined output, counted separately per kind.
constexpr uint32_t VIS_GEOSET = 0, VIS_CLOUD = 2, VIS_ACTION_POINT = 3, VIS_CLOTH = 4;
constexpr uint32_t EMITTER_BONE = 0, EMITTER_PLACE = 4;

// For a combined destination the skeleton's present action points are not carried over:
// BuildActionPoints starts from the emitters alone and WriteVisLists skips the points.
bool Composite(const Table* tbl) { return tbl->dst->m_geometryFlags & MODEL_GEOMETRY_FLAG_COMBINED; }

// The kept bones of `from` with the remap's flags and pivots of `pivots`, tracks copied.
void CompactBones(Table* tbl, ModelSkel* skel, const MdlBone* pivots) {
    // The first pass only sizes the block, so it must visit the same bones with the same track
    // widths (3, 4, 3) as the copying pass below. Otherwise CopyTrack would run past the end.
    uint64_t bytes = sizeof(MdlBone) * (uint64_t)tbl->keptBones;
    for (uint32_t i = 0; i < tbl->bones.size(); ++i)
        if (tbl->bones[i].newNumber >= 0) {
            const MdlBone& b = skel->m_bones[i];
            bytes += TrackBytes(b.translate, 3) + TrackBytes(b.rotate, 4) + TrackBytes(b.scale, 3);
        }
    uint8_t* block = (uint8_t*)MEM_ALLOC_ZERO(bytes ? bytes : 1);
    MdlBone* out = (MdlBone*)block;
    uint8_t* at = block + sizeof(MdlBone) * (uint64_t)tbl->keptBones;
    for (uint32_t i = 0; i < tbl->bones.size(); ++i) {
        const Bone& r = tbl->bones[i];
        if (r.newNumber < 0) continue;
        const MdlBone& b = skel->m_bones[i];
        MdlBone& n = out[r.newNumber];
        // The pivot is taken by the old bone number from the array passed in, while the tracks
        // come from this skeleton. This is how an animation file's skeleton takes the main
        // skeleton's pivots.
        memcpy(n.pivot, pivots[i].pivot, sizeof(n.pivot));
        n.flags = r.flags;
        n.translate = CopyTrack(b.translate, 3, &at);
        n.rotate = CopyTrack(b.rotate, 4, &at);
        n.scale = CopyTrack(b.scale, 3, &at);
    }
    // Replaced only after the copy loop, because the loop still reads bones and tracks through the
    // old pointers and this call may free their block.
    ReplaceSkelBlock(skel, MdlSkelDesc::BLOCK_BONES, block);
    skel->m_bones = out;
    skel->m_geoAnimCount = tbl->keptBones;
    // The low byte of the flags repeats the final stack depth, so it changes together with
    // m_boneDepth. The higher bits are kept.
    skel->m_geoAnimFlags = (skel->m_geoAnimFlags & ~0xFFu) | tbl->finalDepth;
    skel->m_boneDepth = tbl->finalDepth;
}

// Deformer records: {three words, count k, k 1-based bone numbers}; a dropped bone becomes 0.
void CompactDeformers(Table* tbl, ModelSkel* skel) {
    if (!skel->m_deformerCount) return;
    uint64_t bytes = sizeof(uint8_t*) * (uint64_t)skel->m_deformerCount;
    // A record is 16 bytes of head plus 4 per bone reference, so one with k = 3 takes 28 bytes.
    for (uint32_t i = 0; i < skel->m_deformerCount; ++i) bytes += 16 + 4ull * ByteLoadLe32(skel->m_deformers[i] + 12);
    uint8_t* block = (uint8_t*)MEM_ALLOC(bytes);
    const uint8_t** table = (const uint8_t**)block;
    uint8_t* at = block + sizeof(uint8_t*) * (uint64_t)skel->m_deformerCount;
    for (uint32_t i = 0; i < skel->m_deformerCount; ++i) {
        const uint8_t* d = skel->m_deformers[i];
        const uint32_t k = ByteLoadLe32(d + 12);
        memcpy(at, d, 16);
        for (uint32_t j = 0; j < k; ++j) {
            const uint32_t ref = ByteLoadLe32(d + 16 + 4 * j);
            // References are 1-based on both sides: ref 5 reads bones[4], and a newNumber of 2 is
            // stored as 3. A ref of 0, or one past the bone count, is written as 0, and the record
            // keeps its length and slot positions.
            const uint32_t mapped = ref && ref <= tbl->bones.size() ? (uint32_t)(tbl->bones[ref - 1].newNumber + 1) : 0;
            ByteStoreLe32(at + 16 + 4 * j, mapped);
        }
        table[i] = at;
        at += 16 + 4ull * k;
    }
    // The pointer table and the records share one block, so this single replacement covers both.
    // It follows the loop because the loop reads the old records.
    ReplaceSkelBlock(skel, MdlSkelDesc::BLOCK_DEFORMERS, block);
    skel->m_deformers = table;
}

}  // namespace

// Frees a skeleton's block unless it is its parent's, then takes the new one.
void ReplaceSkelBlock(ModelSkel* skel, uint32_t which, void* block) {
    // A private skeleton begins with its parent's block pointers, so an equal pointer means the
    // parent still owns the memory and it must not be freed here. ModelSkelClear applies the same
    // test, which is why a new block has to be a separate allocation in the same slot.
    void* old = skel->m_blocks[which];
    if (old && (!skel->m_parent || skel->m_parent->m_blocks[which] != old)) MemFree(old);
    skel->m_blocks[which] = block;
}

// Each key has a 4-byte time and `width` 4-byte values: 5 rotation keys of width 4 take 5 * (4 +
// 16) = 100 bytes.
uint64_t TrackBytes(const MdlKeyTrack& t, uint32_t width) { return (4ull + 4ull * width) * t.count; }

// Writes the times and then the values at *at and moves *at past them. The caller's block must
// have been sized by TrackBytes with the same width. An empty track yields null pointers and
// leaves *at where it was.
MdlKeyTrack CopyTrack(const MdlKeyTrack& t, uint32_t width, uint8_t** at) {
    if (!t.count) return {0, nullptr, nullptr};
    int32_t* times = (int32_t*)*at;
    memcpy(times, t.times, 4ull * t.count);
    float* values = (float*)(*at + 4ull * t.count);
    memcpy(values, t.values, 4ull * width * t.count);
    *at += TrackBytes(t, width);
    return {t.count, times, values};
}

// Gathers the skeleton's points and one point per cloud emitter, checks them, counts them per bone
// and sorts them by bone. It also marks the bones they need, so it has to run before RemapBones,
// which reads both the marks and the counts. The skeleton itself stays unchanged until
// CommitSkeleton.
void BuildActionPoints(Table* tbl) {
    const ModelSkel* skel = tbl->skel;
    struct Entry {
        MdlActionPoint rec;
        uint32_t origin;  // skeleton points first, then the emitters
    };
    std::vector<Entry> entries;
    const uint32_t own = Composite(tbl) ? 0 : skel->m_actionPointCount;
    for (uint32_t i = 0; i < own; ++i) entries.push_back({skel->m_actionPointRecs[i], i});
    uint32_t clouds = 0, emitters = 0;
    for (auto& set : tbl->sets)
        for (const Cloud& cloud : set->clouds) {
            ++clouds;
            if (cloud.emitters.size() > MAX_CLOUD_EMITTERS) Refuse(tbl, u"more than 256 emitters in one cloud");
            for (const uint8_t* e : cloud.emitters) {
                // An emitter's point carries just its bone and place. With key 0 it is passed over
                // by the visibility track check below and by WriteVisLists.
                MdlActionPoint rec = {0, {}, IMdlU32(e + EMITTER_BONE), 0};
                for (int k = 0; k < 3; ++k) rec.position[k] = IMdlF32(e + EMITTER_PLACE + 4 * k);
                // The origin records the emitter's number in set, cloud, emitter order: with own =
                // 5 the third emitter gets 7. WriteClouds counts emitters in the same order, so
                // the two walks must stay alike.
                entries.push_back({rec, own + emitters++});
            }
        }
    if (clouds > MAX_CLOUDS) Refuse(tbl, u"more than 256 clouds");
    for (const Entry& e : entries) {
        // Checked before the track is used as an index into tbl->bones a few lines down.
        if (e.rec.track >= tbl->bones.size()) return Refuse(tbl, u"an action point on a bone the skeleton lacks");
        // visTrack is 1-based and 0 means none, so a value equal to the count is valid.
        // WriteVisLists later indexes with visTrack - 1 and relies on this check.
        if (e.origin < own && e.rec.key && e.rec.visTrack > skel->m_visTrackCount)
            return Refuse(tbl, u"an action point on a visibility track the skeleton lacks");
        Bone& b = tbl->bones[e.rec.track];
        // Mark 2 keeps a bone without giving it a transform index. A bone already marked 1,
        // because geometry uses it, keeps that stronger mark.
        if (!b.boneFlags) b.boneFlags = 2;
        if (++b.actionPtCount >= MAX_BONE_ACTION_POINTS) return Refuse(tbl, u"31 or more action points on one bone");
    }
    // Sorting makes each bone's points contiguous and in bone order, to match the per-bone counts
    // in the flags. Being stable, it leaves the skeleton's points ahead of the emitters' on the
    // same bone.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.rec.track < b.rec.track; });
    tbl->actionPoints.clear();
    tbl->emitterActPt.assign(emitters, 0);
    for (uint32_t i = 0; i < entries.size(); ++i) {
        tbl->actionPoints.push_back(entries[i].rec);
        // Inverts the sort for the emitters: with own = 5, an entry of origin 7 that lands at
        // index 3 sets emitterActPt[2] = 3.
        if (entries[i].origin >= own) tbl->emitterActPt[entries[i].origin - own] = i;
    }
}

// Works in two passes: backwards to mark ancestors, then forwards to number the kept bones and
// turn parent numbers into pop counts. Run it once the geometry and action points have set their
// marks, since a bone marked later would get no number.
void RemapBones(Table* tbl) {
    const ModelSkel* skel = tbl->skel;
    const uint32_t n = (uint32_t)tbl->bones.size();
    // CompactBones indexes an animation file's skeleton with the main skeleton's bone numbers, so
    // the counts must agree. Null lineage entries are skipped here and in CommitSkeleton.
    for (uint32_t i = 0; i < skel->m_lineageCount; ++i)
        if (skel->m_lineage[i] && skel->m_lineage[i]->m_geoAnimCount != n)
            return Refuse(tbl, u"an animation file's skeleton with other bones");
    tbl->keptBones = 0;
    // Parents come before their children, so walking backwards carries the mark up a whole chain
    // in one pass.
    for (uint32_t i = n; i-- > 0;) {
        Bone& b = tbl->bones[i];
        if (!b.boneFlags) continue;
        ++tbl->keptBones;
        const uint32_t parent = skel->m_bones[i].flags & 0xFF;
        if (!parent) continue;
        // The parent number is 1-based and i is 0-based: bone 3 may name parent 3, which is
        // bones[2], but parent 4 would be the bone itself.
        if (parent > i) return Refuse(tbl, u"a bone whose parent comes after it");
        if (!tbl->bones[parent - 1].boneFlags) tbl->bones[parent - 1].boneFlags = 2;
    }
    std::vector<uint32_t> stack;  // 1-based bone numbers
    uint32_t number = 0, transform = 0, deepest = 0;
    for (uint32_t i = 0; i < n; ++i) {
        Bone& b = tbl->bones[i];
        if (!b.boneFlags) continue;
        uint32_t flags = skel->m_bones[i].flags & BONE_KEEP_FLAGS;
        if (b.boneFlags == 1) {
            // Transform indices are dense and go only to bones marked 1. The rest are kept for
            // their place in the hierarchy and flagged auxiliary.
            b.transform = (int32_t)transform++;
        } else {
            flags |= MDL_BONE_AUXILIARY;
        }
        b.newNumber = (int32_t)number++;
        const uint32_t parent = skel->m_bones[i].flags & 0xFF;
        // The distance from the top of the stack is the number of entries to pop. With 1, 2, 3
        // stacked, a bone 4 whose parent is 1 pops 2 and leaves 1, 4. A root's parent 0 is never
        // on the stack, so a root pops everything.
        auto at = std::find(stack.rbegin(), stack.rend(), parent);
        uint32_t pop = (uint32_t)stack.size();
        if (at != stack.rend()) {
            pop = (uint32_t)(at - stack.rbegin());
        } else if (parent) {
            return Refuse(tbl, u"a bone whose parent is no longer on the stack");
        }
        stack.resize(stack.size() - pop);
        stack.push_back(i + 1);
        deepest = std::max(deepest, (uint32_t)stack.size());
        if (pop > MAX_POP || deepest > MAX_BONE_DEPTH) return Refuse(tbl, u"bones nested too deep");
        // Pop count in the low byte, action point count from bit 8: popping 2 with 3 points gives
        // 0x302 before the high flags are added.
        b.flags = flags | pop | (b.actionPtCount << 8);
    }
    if (transform > GR_GEOSET_MAX_TRANSFORM_INDEX + 1) return Refuse(tbl, u"too many transforms");
    // The depth left after the last bone, which can be less than the deepest level reached.
    // CompactBones stores it in the skeleton.
    tbl->finalDepth = (uint32_t)stack.size();
    tbl->transformCount = transform;
}

// Changes the skeleton in place, using the numbers and flags from RemapBones and the table from
// BuildActionPoints. Both must have finished without a refusal, as nothing here can be undone.
void CommitSkeleton(Table* tbl) {
    ModelSkel* skel = tbl->skel;
    const MdlBone* pivots = skel->m_bones;
    // The animation files keep their own tracks under the skeleton's pivots and flags; the
    // skeleton's own bones go last, since theirs are the pivots the others take.
    for (uint32_t i = 0; i < skel->m_lineageCount; ++i) {
        ModelSkel* kin = skel->m_lineage[i];
        if (!kin) continue;
        CompactBones(tbl, kin, pivots);
        CompactDeformers(tbl, kin);
    }
    std::vector<MdlBone> ownPivots(pivots, pivots + tbl->bones.size());
    CompactBones(tbl, skel, ownPivots.data());
    CompactDeformers(tbl, skel);

    const uint32_t count = (uint32_t)tbl->actionPoints.size();
    // With no points the block slot and the record pointer both become null, and the old table is
    // released unless it is the parent's.
    MdlActionPoint* points = count ? (MdlActionPoint*)MEM_ALLOC(sizeof(MdlActionPoint) * count) : nullptr;
    if (count) memcpy(points, tbl->actionPoints.data(), sizeof(MdlActionPoint) * count);
    ReplaceSkelBlock(skel, MdlSkelDesc::BLOCK_ACTION_POINTS, points);
    skel->m_actionPointRecs = points;
    skel->m_actionPointCount = count;
}

// Needs outVertexCount from NumberGroups. The point indices it stores refer to the table the
// skeleton holds at the time of the call.
void WriteVisLists(Table* tbl) {
    const ModelSkel* skel = tbl->skel;
    const uint32_t tracks = skel->m_visTrackCount;
    if (!tracks) return;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> lists(tracks);
    if (!Composite(tbl))
        for (uint32_t i = 0; i < skel->m_actionPointCount; ++i) {
            const MdlActionPoint& p = skel->m_actionPointRecs[i];
            if (p.key && p.visTrack) lists[p.visTrack - 1].push_back({VIS_ACTION_POINT, i});
        }
    uint32_t geoset = 0, cloth = 0, cloud = 0;
    for (auto& set : tbl->sets) {
        const uint32_t t = set->visTrack;
        // Geosets are numbered only for sets with vertices, as WriteGeosets drops the others.
        // Cloths and clouds are numbered across all sets, in the order WriteCloths and WriteClouds
        // lay them out.
        if (set->outVertexCount) {
            if (t) lists[t - 1].push_back({VIS_GEOSET, geoset});
            ++geoset;
        }
        for (size_t k = 0; k < set->cloths.size(); ++k, ++cloth)
            if (t) lists[t - 1].push_back({VIS_CLOTH, cloth});
        for (size_t k = 0; k < set->clouds.size(); ++k, ++cloud)
            if (t) lists[t - 1].push_back({VIS_CLOUD, cloud});
    }
    uint64_t bytes = sizeof(uint8_t*) * (uint64_t)tracks;
    // Each list is a count and 8 bytes per object: tracks with 3 and 0 objects need 28 and 4 bytes
    // after the pointer table. An empty list still gets its pointer and a zero count.
    for (const auto& l : lists) bytes += 4 + 8ull * l.size();
    uint8_t* block = (uint8_t*)MEM_ALLOC(bytes);
    const uint8_t** table = (const uint8_t**)block;
    uint8_t* at = block + sizeof(uint8_t*) * (uint64_t)tracks;
    for (uint32_t i = 0; i < tracks; ++i) {
        table[i] = at;
        ByteStoreLe32(at, (uint32_t)lists[i].size());
        at += 4;
        for (const auto& o : lists[i]) {
            ByteStoreLe32(at, o.first);
            ByteStoreLe32(at + 4, o.second);
            at += 8;
        }
    }
    tbl->dst->m_blocks[ModelGeom::BLOCK_VIS_LISTS] = block;
    tbl->dst->m_visObjectLists = table;
    tbl->dst->m_visObjectListCount = tracks;
}

// Packs cloud records, emitters and three parallel code arrays into one block, with a separate
// index from emitters back to clouds. It must follow BuildActionPoints and RemapBones, whose
// action point and transform numbers it writes.
void WriteClouds(Table* tbl) {
    uint32_t clouds = 0, emitters = 0, codes = 0;
    for (auto& set : tbl->sets)
        for (const Cloud& c : set->clouds) {
            ++clouds;
            emitters += (uint32_t)c.emitters.size();
            codes += c.codeCount;
        }
    if (!clouds) return;
    ModelGeom* dst = tbl->dst;
    // The 24 bytes per code are 16 for its plane, 4 for its drag and 4 for its type, each kind in
    // its own array.
    const uint64_t bytes = (uint64_t)MDL_GROUP_BYTES * clouds + (uint64_t)MDL_EMITTER_BYTES * emitters + 24ull * codes;
    uint8_t* block = (uint8_t*)MEM_ALLOC_ZERO(bytes);
    uint8_t* cloudAt = block;
    uint8_t* emitterBase = block + (size_t)MDL_GROUP_BYTES * clouds;
    uint8_t* planes = emitterBase + (size_t)MDL_EMITTER_BYTES * emitters;
    uint8_t* drags = planes + 16ull * codes;
    uint8_t* types = drags + 4ull * codes;
    struct Placed {
        uint32_t key, cloud;
        const uint8_t* bytes;
    };
    std::vector<Placed> placed;
    // Sized once for all emitters, so the pointers kept in `placed` stay valid while it fills.
    std::vector<uint8_t> copies((size_t)MDL_EMITTER_BYTES * emitters);
    uint32_t cloud = 0, emitter = 0, code = 0;
    for (auto& set : tbl->sets)
        for (const Cloud& c : set->clouds) {
            memcpy(cloudAt, c.record, MDL_GROUP_BYTES);
            const int32_t t = (int32_t)IMdlU32(c.record + MDL_GROUP_TRANSFORM);
            // A negative transform means no bone and is left as copied. Otherwise the old bone
            // number becomes a transform index, which exists because CollectGroups marked that
            // bone 1.
            if (t >= 0) ByteStoreLe32(cloudAt + MDL_GROUP_TRANSFORM, (uint32_t)tbl->bones[(uint32_t)t].transform);
            ByteStoreLe32(cloudAt + MDL_GROUP_MATERIAL, (uint32_t)set->mtlIndex);
            cloudAt += MDL_GROUP_BYTES;
            for (const uint8_t* e : c.emitters) {
                uint8_t* copy = copies.data() + (size_t)MDL_EMITTER_BYTES * emitter;
                memcpy(copy, e, MDL_EMITTER_BYTES);
                ByteStoreLe32(copy + MDL_EMITTER_ACTION_POINT, tbl->emitterActPt[emitter]);
                placed.push_back({tbl->emitterActPt[emitter] & 0xFF, cloud, copy});
                ++emitter;
            }
            memcpy(planes + 16ull * code, c.planes, 16ull * c.codeCount);
            memcpy(drags + 4ull * code, c.drags, 4ull * c.codeCount);
            memcpy(types + 4ull * code, c.types, 4ull * c.codeCount);
            code += c.codeCount;
            ++cloud;
        }
    // Emitters by the action point that carries them, as the pose walks them, then by cloud.
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        return a.key != b.key ? a.key < b.key : a.cloud < b.cloud;
    });
    // Two arrays in one allocation: each sorted emitter's cloud, then its ordinal within that
    // cloud. Sorted clouds 0, 1, 0 give ordinals 0, 0, 1.
    uint32_t* index = (uint32_t*)MEM_ALLOC(8ull * emitters);
    std::vector<uint32_t> seen(clouds, 0);
    for (uint32_t i = 0; i < emitters; ++i) {
        memcpy(emitterBase + (size_t)MDL_EMITTER_BYTES * i, placed[i].bytes, MDL_EMITTER_BYTES);
        index[i] = placed[i].cloud;
        index[emitters + i] = seen[placed[i].cloud]++;
    }
    dst->m_blocks[ModelGeom::BLOCK_EMITTERS] = block;
    dst->m_blocks[ModelGeom::BLOCK_EMITTER_INDEX] = index;
    dst->m_sClouds = block;
    dst->m_emitters = emitterBase;
    dst->m_emitterPlanes = planes;
    dst->m_emitterDrags = drags;
    dst->m_emitterTypes = types;
    dst->m_emitterGroupIndex = index;
    dst->m_emitterGroupOrdinal = index + emitters;
    dst->m_emitterGroupCount = clouds;
    dst->m_emitterCount = emitters;
    dst->m_emitterCodeCount = codes;
}

void WriteCloths(Table* tbl) {
    uint32_t count = 0;
    uint64_t bytes = 0;
    for (auto& set : tbl->sets)
        for (const uint8_t* c : set->cloths) {
            MdlClothCounts n;
            IMdlClothCounts(c, &n);
            bytes += MDL_CLOTH_FIXED_BYTES + n.variableBytes;
            ++count;
        }
    if (!count) return;
    uint8_t* block = (uint8_t*)MEM_ALLOC(sizeof(uint8_t*) * (uint64_t)count + bytes);
    const uint8_t** table = (const uint8_t**)block;
    uint8_t* at = block + sizeof(uint8_t*) * (uint64_t)count;
    uint32_t cloth = 0;
    for (auto& set : tbl->sets)
        for (const uint8_t* c : set->cloths) {
            MdlClothCounts n;
            IMdlClothCounts(c, &n);
            const uint64_t size = MDL_CLOTH_FIXED_BYTES + n.variableBytes;
            memcpy(at, c, size);
            ByteStoreLe32(at + MDL_CLOTH_MATERIAL, (uint32_t)set->mtlIndex);
            MdlClothParts p;
            // The parts are located inside the fresh copy, so the writes through const_cast below
            // leave the source cloth unchanged.
            IMdlClothParts(at, n, &p);
            uint8_t* ids = const_cast<uint8_t*>(p.listB);
            for (uint32_t k = 0; k < n.b; ++k)
                ByteStoreLe32(ids + 4 * k, (uint32_t)tbl->bones[ByteLoadLe32(ids + 4 * k)].transform);
            uint8_t* colliders = const_cast<uint8_t*>(p.colliders);
            for (uint32_t k = 0; k < n.colliders; ++k)
                ByteStoreLe32(colliders + 36ull * k,
                              (uint32_t)tbl->bones[ByteLoadLe32(colliders + 36ull * k)].transform);
            table[cloth++] = at;
            at += size;
        }
    tbl->dst->m_blocks[ModelGeom::BLOCK_CLOTHS] = block;
    tbl->dst->m_clothHdrs = table;
    tbl->dst->m_clothCount = count;
}

}  // namespace IMdlCombine
