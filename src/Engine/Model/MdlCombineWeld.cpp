// Seam welding and the merged geosets of a combination: every set's bone groups, the runs of
// source vertices each group copies, the seam points where parts meet (one position, normal
// and bone set for all their copies, one output vertex for the copies of one set that agree
// in texture coordinates), and the vertices, index lists and geoset records written last.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Model/Intern/MdlCombine.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Intern/MdlRecords.h"

namespace IMdlCombine {

namespace {

// Byte offsets within a vertex: the position comes first, then the group index and the normal.
// Texture coordinates are found from the vertex's end instead.
constexpr uint32_t VERTEX_GROUP = 12, VERTEX_NORMAL = 16;

uint32_t Rotl3(uint32_t x) { return (x << 3) | (x >> 29); }

// Returns the index of the set's group with exactly these bones, adding it if needed. The ids are
// sorted first, so {7, 2} and {2, 7} share one group. It may grow set->groups, so callers must not
// hold a reference to a group across the call. A new group has no flags, and without one it gets
// no number.
uint32_t FindOrAddGroup(Set* set, const uint32_t* ids, uint32_t count) {
    Group g;
    g.count = count;
    std::copy(ids, ids + count, g.ids);
    std::sort(g.ids, g.ids + count);
    uint32_t x = 0;
    // For ids {2, 7}: Rotl3(0 ^ 2) = 16, then Rotl3(16 ^ 7) = 184.
    for (uint32_t k = 0; k < count; ++k) x = Rotl3(x ^ g.ids[k]);
    // Different bone sets can hash alike, so each candidate is compared in full.
    auto range = set->groupHash.equal_range(x);
    for (auto it = range.first; it != range.second; ++it) {
        const Group& o = set->groups[it->second];
        if (o.count == count && std::equal(o.ids, o.ids + count, g.ids)) return it->second;
    }
    set->groupHash.emplace(x, (uint32_t)set->groups.size());
    set->groups.push_back(std::move(g));
    return (uint32_t)set->groups.size() - 1;
}

void MarkNeeded(Table* tbl, const Group& g) {
    // Sets mark 1 even over a 2: the bone now needs a transform index, not just a place in the
    // hierarchy.
    for (uint32_t k = 0; k < g.count; ++k) tbl->bones[g.ids[k]].boneFlags = 1;
}

void AddRun(Table* tbl, Set* set, uint32_t group, const Run& run) {
    tbl->runs.push_back(run);
    // Groups refer to runs by index into tbl->runs, since that vector grows and pointers into it
    // would go stale.
    set->groups[group].runs.push_back((uint32_t)tbl->runs.size() - 1);
    set->groups[group].flags |= GROUP_VERTICES;
}

bool SameUvs(const Set& set, const uint8_t* a, const uint8_t* b) {
    // Texture coordinates are the last floats of a vertex: with one pair and a stride of 36 they
    // start at byte 28. A format without any compares as equal.
    const uint32_t n = 2 * GR_FVF_TEXCOORD_COUNT(set.fvf), at = set.stride - 4 * n;
    for (uint32_t k = 0; k < n; ++k)
        if (!(std::fabs(ByteLoadLeF32(a + at + 4 * k) - ByteLoadLeF32(b + at + 4 * k)) <= UV_WELD)) return false;
    return true;
}

const uint8_t* RunVertex(const Table* tbl, const Set& set, uint32_t run) {
    const Run& r = tbl->runs[run];
    return r.src + (size_t)r.first * set.stride;
}

// One seam vertex: its seam point, the point's record of its group, and either the copy
// command of this set it welds into or a new one.
void SeamVertex(Table* tbl, uint32_t setIndex, uint32_t geoset, uint32_t group, uint32_t v, const uint8_t* seam) {
    Set* set = tbl->sets[setIndex].get();
    const MdlGeoset& g = *set->geosets[geoset].src;
    const uint8_t* vertex = g.vertices + (size_t)v * set->stride;
    // A seam record is 12 bytes: the vertex number and the two words that identify the seam point
    // across parts.
    const uint32_t lo = ByteLoadLe32(seam + 4), hi = ByteLoadLe32(seam + 8);
    int32_t point = -1;
    // The hash is the wrapping sum, so the pairs (1, 2) and (2, 1) collide and both words have to
    // be compared.
    auto range = tbl->seamHash.equal_range(lo + hi);
    for (auto it = range.first; it != range.second && point < 0; ++it)
        if (tbl->seams[it->second].lo == lo && tbl->seams[it->second].hi == hi) point = (int32_t)it->second;
    if (point < 0) {
        // The first copy met supplies the position and normal that CopyVertices later writes for
        // all copies of this point.
        SeamPoint p;
        p.lo = lo;
        p.hi = hi;
        for (int k = 0; k < 3; ++k) {
            p.position[k] = ByteLoadLeF32(vertex + 4 * k);
            p.normal[k] = ByteLoadLeF32(vertex + VERTEX_NORMAL + 4 * k);
        }
        point = (int32_t)tbl->seams.size();
        tbl->seamHash.emplace(lo + hi, (uint32_t)point);
        tbl->seams.push_back(std::move(p));
    }
    SeamPoint& p = tbl->seams[point];
    // Recorded for welded copies too, so that MergeSeamBones sees the bones of every copy and not
    // only of those that produce a vertex.
    p.groups.push_back({setIndex, group});
    const Run run = {g.vertices, v, 1, geoset};
    for (uint32_t c : p.cmds) {
        SeamCmd& cmd = tbl->cmds[c];
        if (cmd.set != setIndex || !SameUvs(*set, RunVertex(tbl, *set, cmd.run), vertex)) continue;
        // A welded copy gets a run but joins no group, so it adds no output vertex. CopyVertices
        // uses the run only to point the copy's vertex map at the surviving vertex.
        tbl->runs.push_back(run);
        cmd.dups.push_back((uint32_t)tbl->runs.size() - 1);
        return;
    }
    Run own = run;
    own.seam = point;
    // The run and its command refer to each other by index. Each index is taken from the vector's
    // size at a fixed moment, so the order of AddRun and the two pushes matters.
    own.cmd = (int32_t)tbl->cmds.size();
    AddRun(tbl, set, group, own);
    tbl->cmds.push_back({(uint32_t)tbl->runs.size() - 1, setIndex, group, {}});
    p.cmds.push_back((uint32_t)own.cmd);
}

}  // namespace

// First step of the bone marking: gives each set its groups and marks the bones that cloths and
// clouds use. Geoset groups are only registered here, because their bones become needed when a
// vertex turns out to use them.
void CollectGroups(Table* tbl) {
    for (auto& setPtr : tbl->sets) {
        Set* set = setPtr.get();
        for (const uint8_t* c : set->cloths) {
            MdlClothCounts n;
            IMdlClothCounts(c, &n);
            MdlClothParts p;
            IMdlClothParts(c, n, &p);
            uint32_t at = 0;
            for (uint32_t k = 0; k < n.a; ++k) {
                uint32_t ids[MAX_TRANSFORM_IDS];
                const uint32_t count = IMdlU32(p.listA + 4 * k);
                for (uint32_t i = 0; i < count; ++i) ids[i] = IMdlU32(p.listB + 4ull * (at + i));
                // listA holds group sizes and listB their bones end to end: sizes 2 and 3 take
                // entries 0 to 1 and 2 to 4.
                at += count;
                Group& g = set->groups[FindOrAddGroup(set, ids, count)];
                // The flag gets the group a number in NumberGroups even if no vertex uses it.
                g.flags |= GROUP_CLOTH;
                MarkNeeded(tbl, g);
            }
            for (uint32_t k = 0; k < n.colliders; ++k) {
                const uint32_t id = IMdlU32(p.colliders + 36ull * k);
                Group& g = set->groups[FindOrAddGroup(set, &id, 1)];
                g.flags |= GROUP_CLOTH;
                MarkNeeded(tbl, g);
            }
        }
        for (SetGeoset& sg : set->geosets) {
            const MdlGeoset& g = *sg.src;
            uint32_t at = 0;
            for (uint32_t k = 0; k < g.groupCount; ++k) {
                // Maps the geoset's own group number to the set's group index, which
                // GatherVertices looks up for each vertex.
                sg.groupMap.push_back(FindOrAddGroup(set, g.groupTransforms + at, g.groupCounts[k]));
                at += g.groupCounts[k];
            }
        }
        for (const Cloud& cloud : set->clouds) {
            const int32_t t = (int32_t)IMdlU32(cloud.record + MDL_GROUP_TRANSFORM);
            if (t >= 0) tbl->bones[(uint32_t)t].boneFlags = 1;
        }
    }
}

// Splits each geoset into seam vertices and runs of ordinary vertices that share a group. It needs
// the group maps from CollectGroups.
void GatherVertices(Table* tbl) {
    for (uint32_t s = 0; s < tbl->sets.size(); ++s) {
        Set* set = tbl->sets[s].get();
        for (uint32_t gi = 0; gi < set->geosets.size(); ++gi) {
            SetGeoset& sg = set->geosets[gi];
            const MdlGeoset& g = *sg.src;
            sg.vertexMap.assign(g.vertexCount, 0);
            // This cursor only moves forward, so the seam records must be in ascending vertex
            // order.
            uint32_t seam = 0;
            auto groupOf = [&](uint32_t v) {
                return sg.groupMap[ByteLoadLe32(g.vertices + (size_t)v * set->stride + VERTEX_GROUP)];
            };
            auto seamVertex = [&](uint32_t at) {
                // Past the last record this yields a number no vertex has, so the remaining
                // vertices form ordinary runs.
                return at < g.seamCount ? ByteLoadLe32(g.seams + 12ull * at) : 0xFFFFFFFFu;
            };
            for (uint32_t v = 0; v < g.vertexCount;) {
                const uint32_t group = groupOf(v);
                if (seamVertex(seam) == v) {
                    // Bones of seam vertices are not marked here. MergeSeamBones decides on them
                    // once all ordinary vertices have had their say.
                    SeamVertex(tbl, s, gi, group, v, g.seams + 12ull * seam);
                    ++seam;
                    ++v;
                    continue;
                }
                // A run ends at a group change, at the next seam vertex or at the end. Ten
                // vertices of one group with a seam at 4 give runs 0 to 3 and 5 to 9.
                const uint32_t first = v++;
                while (v < g.vertexCount && v != seamVertex(seam) && groupOf(v) == group) ++v;
                AddRun(tbl, set, group, {g.vertices, first, v - first, gi});
                MarkNeeded(tbl, set->groups[group]);
            }
        }
    }
}

// Gives all copies of a seam point one bone set, so that the parts move together where they meet.
// It must follow GatherVertices, whose marks tell which bones are needed anyway, and precede
// RemapBones, since it can add marks.
void MergeSeamBones(Table* tbl) {
    for (SeamPoint& p : tbl->seams) {
        uint32_t ids[MAX_TRANSFORM_IDS];
        uint32_t count = 0;
        for (const auto& sg : p.groups) {
            const Group& g = tbl->sets[sg.first]->groups[sg.second];
            for (uint32_t k = 0; k < g.count; ++k) {
                const uint32_t id = g.ids[k];
                // Takes the union of the copies' bones, without repeats, but only of those already
                // marked 1. A seam therefore does not keep a bone that nothing else needs.
                if (tbl->bones[id].boneFlags != 1 || std::find(ids, ids + count, id) != ids + count) continue;
                if (count == MAX_TRANSFORM_IDS) {
                    LogMsg(LOG_ERROR, u"too many seam groups for combine");
                    // Bones beyond the limit are left out and logged. The combination still goes
                    // on with the ones found first.
                    continue;
                }
                ids[count++] = id;
            }
        }
        if (!count) {
            // If none of the bones is needed yet, the copies keep their own groups and those bones
            // become needed. Later seam points then see these marks, so the order of the points
            // affects the result.
            for (const auto& sg : p.groups) MarkNeeded(tbl, tbl->sets[sg.first]->groups[sg.second]);
            continue;
        }
        for (uint32_t c : p.cmds) {
            SeamCmd& cmd = tbl->cmds[c];
            Set* set = tbl->sets[cmd.set].get();
            const uint32_t group = FindOrAddGroup(set, ids, count);
            if (group == cmd.group) continue;
            // Taken after FindOrAddGroup, which can reallocate the groups and would leave an
            // earlier reference dangling.
            std::vector<uint32_t>& old = set->groups[cmd.group].runs;
            old.erase(std::find(old.begin(), old.end(), cmd.run));
            // A group emptied this way loses its vertex flag, and unless a cloth uses it
            // NumberGroups leaves it out of the output.
            if (old.empty()) set->groups[cmd.group].flags &= ~GROUP_VERTICES;
            set->groups[group].runs.push_back(cmd.run);
            set->groups[group].flags |= GROUP_VERTICES;
            cmd.group = group;
        }
    }
}

// Numbers the groups in use and settles vertex counts, so it comes after MergeSeamBones has moved
// runs between groups and before the writers that rely on outVertexCount.
void NumberGroups(Table* tbl) {
    for (auto& set : tbl->sets) {
        int32_t next = 0;
        for (Group& g : set->groups)
            if (g.flags) g.number = next++;
        if ((uint32_t)next > MAX_SET_GROUPS) Refuse(tbl, u"more than 256 bone groups in one material");
        uint32_t outVertices = set->vertexCount;
        // Each welded copy removes one vertex: 100 source vertices with 3 welded copies leave 97.
        for (const SeamCmd& cmd : tbl->cmds)
            if (tbl->sets[cmd.set].get() == set.get()) outVertices -= (uint32_t)cmd.dups.size();
        set->outVertexCount = outVertices;
        // Indices are written as 16 bits, so 65535 is the highest vertex number an index list can
        // hold.
        if (outVertices > MAX_SET_VERTICES) Refuse(tbl, u"more than 65536 vertices in one material");
    }
}

// --- Output -------------------------------------------------------------------------------

namespace {

// The set's output vertices, grouped by bone set, into `out` (outVertexCount x stride).
void CopyVertices(Table* tbl, Set* set, uint8_t* verts) {
    uint32_t out = 0;
    for (const Group& g : set->groups) {
        for (uint32_t r : g.runs) {
            const Run& run = tbl->runs[r];
            uint8_t* dst = verts + (size_t)out * set->stride;
            memcpy(dst, run.src + (size_t)run.first * set->stride, (size_t)run.count * set->stride);
            std::vector<uint32_t>& map = set->geosets[run.geoset].vertexMap;
            for (uint32_t k = 0; k < run.count; ++k) {
                // The source group index meant something only in its own geoset; it is replaced by
                // the set-wide number.
                ByteStoreLe32(dst + (size_t)k * set->stride + VERTEX_GROUP, (uint32_t)g.number);
                map[run.first + k] = out + k;
            }
            // A seam run is a single vertex. Its position and normal are overwritten with the
            // point's, so that the copies in different sets coincide exactly.
            if (run.seam >= 0) {
                const SeamPoint& p = tbl->seams[run.seam];
                for (int k = 0; k < 3; ++k) {
                    ByteStoreLeF32(dst + 4 * k, p.position[k]);
                    ByteStoreLeF32(dst + VERTEX_NORMAL + 4 * k, p.normal[k]);
                }
                for (uint32_t d : tbl->cmds[run.cmd].dups) {
                    const Run& dup = tbl->runs[d];
                    set->geosets[dup.geoset].vertexMap[dup.first] = out;
                }
            }
            out += run.count;
        }
    }
    ASSERT_TEXT(out == set->outVertexCount, "dstVert <= combo.verts.Term()");
}

// Level d's list: the geosets' lists in turn through their vertex maps (indexCounts[d] entries).
void IndexList(const Set* set, int d, uint16_t* out) {
    // Reads the maps CopyVertices fills, so it must run after it for the same set. The cast loses
    // nothing because NumberGroups refuses sets above 65536 vertices.
    for (const SetGeoset& sg : set->geosets)
        for (uint32_t k = 0; k < sg.src->indexCount[d]; ++k) *out++ = (uint16_t)sg.vertexMap[sg.src->indices[d][k]];
}

// Rounds up to a multiple of 8: 13 becomes 16, and 16 stays 16.
size_t Align8(size_t n) { return (n + 7) & ~(size_t)7; }

// The entries of the set's group table: its numbered groups and their ids.
void GroupTableSize(const Set& set, uint32_t* numbered, uint32_t* transforms) {
    *numbered = *transforms = 0;
    for (const Group& g : set.groups)
        if (g.number >= 0) {
            ++*numbered;
            *transforms += g.count;
        }
}

}  // namespace

// One block holds the geoset records and, per set with vertices, its vertices, its three
// index lists and its group table, written in place.
void WriteGeosets(Table* tbl) {
    // The writing pass must take exactly the pieces sized in this first pass, each rounded up on
    // its own. Group numbers, transform indices and output counts have to be final by now.
    std::vector<Set*> drawn;
    size_t bytes = 0;
    for (auto& setPtr : tbl->sets) {
        Set* set = setPtr.get();
        if (!set->outVertexCount) continue;
        drawn.push_back(set);
        uint32_t numbered, transforms;
        GroupTableSize(*set, &numbered, &transforms);
        bytes += Align8((size_t)set->outVertexCount * set->stride) + Align8(4ull * numbered) + Align8(4ull * transforms);
        for (int d = 0; d < 3; ++d) bytes += Align8(2ull * set->indexCounts[d]);
    }
    if (drawn.empty()) return;
    const size_t head = Align8(sizeof(MdlGeoset) * drawn.size());
    uint8_t* block = (uint8_t*)MEM_ALLOC(head + bytes);
    MdlGeoset* geosets = (MdlGeoset*)block;
    uint8_t* at = block + head;
    auto take = [&at](size_t n) {
        uint8_t* p = at;
        at += Align8(n);
        return p;
    };
    for (size_t i = 0; i < drawn.size(); ++i) {
        Set* set = drawn[i];
        MdlGeoset& g = geosets[i];
        g = MdlGeoset{};
        g.materialIndex = (uint32_t)set->mtlIndex;
        g.fvf = set->fvf;
        g.vertexCount = set->outVertexCount;
        uint8_t* verts = take((size_t)set->outVertexCount * set->stride);
        CopyVertices(tbl, set, verts);
        g.vertices = verts;
        for (int d = 0; d < 3; ++d) {
            g.indexCount[d] = set->indexCounts[d];
            // The space is taken and filled even if the level ends up sharing the previous list,
            // which keeps the cursor in step with the sizes added up above.
            uint16_t* list = (uint16_t*)take(2ull * set->indexCounts[d]);
            IndexList(set, d, list);
            // A level as long as the one before it draws that one's list.
            g.indices[d] = d && g.indexCount[d] == g.indexCount[d - 1] ? g.indices[d - 1] : list;
        }
        uint32_t numbered, transforms;
        GroupTableSize(*set, &numbered, &transforms);
        uint32_t* c = (uint32_t*)take(4ull * numbered);
        uint32_t* t = (uint32_t*)take(4ull * transforms);
        g.groupCount = numbered;
        g.groupTransformCount = transforms;
        g.groupCounts = c;
        g.groupTransforms = t;
        // Groups are visited in the order NumberGroups counted them, so entry n of this table
        // belongs to the vertices whose group field is n.
        for (const Group& grp : set->groups) {
            if (grp.number < 0) continue;
            *c++ = grp.count;
            for (uint32_t k = 0; k < grp.count; ++k) {
                // Bones in a numbered group must be marked 1. A bone kept only as an ancestor has
                // no transform index and would trip the assertion.
                const int32_t transform = tbl->bones[grp.ids[k]].transform;
                ASSERT_TEXT(transform >= 0, "(unsigned)-1!=transformRemap[group->transforms[i]].transform");
                *t++ = (uint32_t)transform;
            }
        }
    }
    tbl->dst->m_blocks[ModelGeom::BLOCK_GEOSETS] = block;
    tbl->dst->m_geoHdrs = geosets;
    tbl->dst->m_geoCount = (uint32_t)drawn.size();
}

}  // namespace IMdlCombine
