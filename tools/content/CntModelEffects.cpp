/*
 * Validates the effect parts of a model description and appends them to a byte buffer as packed
 * records. The writers throw std::invalid_argument on a value they refuse, often after earlier
 * fields have gone out, so the buffer must be dropped after a throw. Apart from the cloth block,
 * the number of records is not part of what they append; a reader has to get it elsewhere, and
 * StreakEmitterCount and CountEmitters total the nested ones. Indices into materials and action
 * points are written unchecked by the record writers; EffectsCheck tests those against the whole
 * model.
 */
#include <cmath>
#include <set>
#include <stdexcept>

#include "CntModelInternal.h"

// The effect blocks of a model's geometry and the skeleton's colour and scale tracks, in
// both written forms. Most are the same bytes in both: the expansion copies them and only
// drops or rewrites the block headers. Cloths differ: the stored form holds the raw mesh,
// the expanded one adds the distance constraints the simulation keeps.

namespace {

[[noreturn]] void Bad(const std::string& what) { throw std::invalid_argument("effects: " + what); }

void Floats(const float* v, size_t n, CntBytes* out) {
    for (size_t i = 0; i < n; ++i) out->F32(v[i]);
}

// Vertices below c.locks are the locked ones and the rest are free; the checks, the soft weights
// and the constraints all rely on that order.
uint32_t VertexCount(const CntCloth& c) { return (uint32_t)c.positions.size(); }

// The lock weights the record holds: one per vertex with flag 0x40, else one per locked vertex.
uint32_t LockWeightCount(const CntCloth& c) { return (c.flags & 0x40) ? VertexCount(c) : c.locks; }

// Both forms open with these words and keep equal field widths through the index count. They part
// at the lock count, which is 16 bits stored and 32 expanded.
void ClothHead(const CntCloth& c, CntBytes* out) {
    out->U32((uint32_t)c.listA.size());
    out->U32((uint32_t)c.listB.size());
    out->U32(c.material);
}

// What both forms hold after their fixed parts, up to the indices: the two lists, the lock
// weights and the vertices (position, then the texture coordinate pairs).
void ClothMesh(const CntCloth& c, CntBytes* out) {
    for (uint32_t v : c.listA) out->U32(v);
    for (uint32_t v : c.listB) out->U32(v);
    // The number of weights is not written. It follows from flag 0x40 and the vertex or lock
    // count, which is why CheckCloth insists on the exact size.
    for (float w : c.lockWeights) out->F32(w);
    // Vertices are interleaved: with two texture sets each takes 12 + 2 x 8 = 28 bytes. The lookup
    // set[i] relies on CheckCloth having matched every set to the vertex count.
    for (size_t i = 0; i < c.positions.size(); ++i) {
        Floats(c.positions[i].data(), 3, out);
        for (const auto& set : c.uvSets) Floats(set[i].data(), 2, out);
    }
    for (uint16_t i : c.indices) out->U16(i);
}

void Spring(const CntClothSpring& s, CntBytes* out) {
    out->U32(s.vertices[0]);
    out->U32(s.vertices[1]);
    Floats(s.first, 3, out);
    Floats(s.second, 3, out);
    out->F32(s.value);
}

// Runs before either form is written, because the writers index the texture sets and positions
// without tests and narrow the counts to 8 or 16 bits.
void CheckCloth(const CntCloth& c) {
    const uint32_t vertices = VertexCount(c);
    if (!vertices || vertices > 0xFFFF || c.locks > vertices || c.locks > 0xFFFF) Bad("cloth vertex or lock count");
    if (c.uvSets.empty() || c.uvSets.size() > 4) Bad("a cloth has 1 to 4 texture coordinate sets");
    for (const auto& set : c.uvSets)
        if (set.size() != vertices) Bad("cloth texture set size differs from the vertex count");
    if (c.indices.empty() || c.indices.size() % 3) Bad("cloth indices must be whole triangles");
    std::vector<bool> used(vertices, false);
    for (uint16_t i : c.indices) {
        if (i >= vertices) Bad("cloth index past the vertices");
        used[i] = true;
    }
    // Constraints come from triangle edges alone, so a free vertex outside every triangle would
    // have none. Locked vertices may go unused.
    for (uint32_t v = c.locks; v < vertices; ++v)
        if (!used[v]) Bad("a free cloth vertex that no triangle uses");
    if (c.lockWeights.size() != LockWeightCount(c)) Bad("cloth lock weights: one per vertex with flag 0x40, else per lock");
    if (c.springs.size() > 255 || c.softLocks.size() > 0xFFFF) Bad("cloth spring or soft lock count");
    for (const CntClothSoftLock& s : c.softLocks)
        if (s.vertex < c.locks || s.vertex >= vertices) Bad("a soft lock names a locked vertex or none");
    // The negated comparison also refuses a NaN weight, which a plain test for 0 or less would let
    // through.
    if (c.rigidness < 1 || c.rigidness > 31 || !(c.weight > 0)) Bad("cloth rigidness is 1 to 31, its weight above 0");
}

// The level-0 constraints: every triangle edge once, in the order the triangles first name
// it, as (smaller, larger), except edges between two locked vertices; each with its length.
struct Constraints {
    std::vector<std::pair<uint16_t, uint16_t>> pairs;
    std::vector<float> lengths;
};

// With 2 locks and triangles (0,1,2) and (2,1,3), edge (0,1) is dropped as locked at both ends,
// and (2,1) is already known as (1,2). The result is (1,2), (0,2), (1,3), (2,3). The order of
// pairs follows the index list, so reordering triangles changes the output.
Constraints ClothConstraints(const CntCloth& c) {
    Constraints out;
    std::set<std::pair<uint16_t, uint16_t>> seen;
    for (size_t t = 0; t < c.indices.size(); t += 3)
        for (int e = 0; e < 3; ++e) {
            const uint16_t a = c.indices[t + e], b = c.indices[t + (e + 1) % 3];
            const std::pair<uint16_t, uint16_t> edge = {std::min(a, b), std::max(a, b)};
            // Locked vertices come first, so if the larger index is locked, the smaller one is
            // too.
            if (!seen.insert(edge).second || edge.second < c.locks) continue;
            const auto &p = c.positions[edge.first], &q = c.positions[edge.second];
            const float dx = q[0] - p[0], dy = q[1] - p[1], dz = q[2] - p[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // Refuses NaN and infinite lengths as well as short ones. A triangle that repeats a
            // free vertex ends here, its edge having length 0.
            if (!(d > 1e-3f && d < (float)HUGE_VAL)) Bad("a cloth edge shorter than 0.001");
            out.pairs.push_back(edge);
            out.lengths.push_back(d);
        }
    return out;
}

// Soft locks stay sparse here, a vertex number and a weight byte each, while the expanded form
// holds a float for every free vertex.
void RawCloth(const CntCloth& c, CntBytes* out) {
    ClothHead(c, out);
    out->U8(c.flags);
    out->F32(c.weight);
    out->U8(c.rigidness);
    out->U8(c.bend);
    out->U8((uint32_t)c.uvSets.size());
    out->U16(VertexCount(c));
    out->U32((uint32_t)c.indices.size());
    out->U16(c.locks);
    out->U8((uint32_t)c.springs.size());
    out->U16((uint32_t)c.softLocks.size());
    ClothMesh(c, out);
    for (const CntClothSpring& s : c.springs) Spring(s, out);
    for (const CntClothSoftLock& s : c.softLocks) {
        out->U16(s.vertex);
        out->U8(s.weight);
    }
}

// The expanded record of a cloth without a second level: the mesh as it was, the soft lock
// weights spread over the free vertices, the level-0 constraints, and empty level-1 parts.
void BloatedCloth(const CntCloth& c, CntBytes* out) {
    // A cloth without flag 0x2 gets through only if all its vertices are locked. It then has no
    // constraints, and CheckCloth has already refused any soft lock on it.
    const uint32_t vertices = VertexCount(c);
    if (!(c.flags & 0x2) && vertices != c.locks)
        Bad("only cloths without a second detail level are written expanded");
    if (c.bend) Bad("bend constraints follow the client's adjacency; expanded cloths are written without them");
    const Constraints level0 = ClothConstraints(c);
    if (level0.pairs.size() > 0xFFFF) Bad("too many cloth constraints");
    std::vector<float> soft;
    // Without soft locks the array stays empty and its count is 0; otherwise it covers all free
    // vertices, starting at the first one. With 5 vertices, 2 locks and a soft lock of weight 51
    // on vertex 3, it holds 0, 0.2, 0. If a vertex is named twice, the last entry wins.
    if (!c.softLocks.empty()) {
        soft.assign(vertices - c.locks, 0.0f);
        for (const CntClothSoftLock& s : c.softLocks) soft[s.vertex - c.locks] = (float)s.weight / 255.0f;
    }
    ClothHead(c, out);
    // Flag 0x2 is set whatever the source had, in keeping with the zero level-1 counts below. The
    // other bits pass through, so 0x40 still tells how many lock weights follow.
    out->U8(c.flags | 0x2);
    out->F32(c.weight);
    out->U8(c.rigidness);
    out->U8(c.bend);
    out->U8((uint32_t)c.uvSets.size());
    out->U16(vertices);
    out->U32((uint32_t)c.indices.size());
    out->U32(c.locks);
    out->U32((uint32_t)c.springs.size());
    out->U16((uint32_t)soft.size());
    out->U16((uint32_t)level0.pairs.size());
    out->U16(0);  // level-1 constraints
    out->U16(0);  // level-1 vertices
    out->U32(0);  // level-1 indices
    ClothMesh(c, out);
    for (const CntClothSpring& s : c.springs) Spring(s, out);
    for (float w : soft) out->F32(w);
    for (const auto& [a, b] : level0.pairs) {
        out->U16(a);
        out->U16(b);
    }
    // Lengths follow all the pairs and run parallel to them: length i belongs to pair i.
    for (float d : level0.lengths) out->F32(d);
}

// Records are gathered in their own buffer because their total byte size goes in front of them.
// That also leaves the output untouched if a cloth is refused. A geometry without cloths writes
// nothing at all, not even a zero size.
void Cloths(const CntGeometry& g, bool expanded, CntBytes* out) {
    if (g.cloths.empty()) return;
    CntBytes records;
    for (const CntCloth& c : g.cloths) {
        CheckCloth(c);
        if (expanded) BloatedCloth(c, &records);
        else RawCloth(c, &records);
    }
    out->U32((uint32_t)records.Size());
    out->U32((uint32_t)g.cloths.size());
    out->Bytes(records);
}

}  // namespace

namespace ICnt {

void LightAnims(const CntGeometry& g, CntBytes* out) {
    for (const CntLightAnim& a : g.lightAnims) {
        // Light numbers are 1-based: with 3 lights, 1 to 3 are valid and 0 is refused.
        if (a.light < 1 || a.light > g.lights.size()) Bad("a light animation names no light");
        out->U32(a.light);
        out->U32(0);
        out->U32((uint32_t)a.colors.size());
        out->U32((uint32_t)a.intensity.size());
        out->U32((uint32_t)a.nearRange.size());
        out->U32((uint32_t)a.farRange.size());
        // The first members of all the colour keys go out before the colour bytes, so the two
        // loops must not be merged.
        for (const auto& k : a.colors) out->F32(k.first);
        for (const auto& k : a.colors)
            for (uint8_t c : k.second) out->U8(c);
        SecondsTrack(a.intensity, out);
        SecondsTrack(a.nearRange, out);
        SecondsTrack(a.farRange, out);
    }
}

void StoredCloths(const CntGeometry& g, CntBytes* out) { Cloths(g, false, out); }
void ExpandedCloths(const CntGeometry& g, CntBytes* out) { Cloths(g, true, out); }

// Three runs: all systems, then all sources, then all targets. Sources and targets carry no system
// number, so the counts in the system records are what divides them. If two systems have 2 and 1
// sources, the third source belongs to the second system.
void LightningRecords(const CntGeometry& g, CntBytes* out) {
    for (const CntLightning& l : g.lightning) {
        if (!l.segments || l.targets.size() > 32 || !(l.lifetime[0] > 0) || l.lifetime[0] > l.lifetime[1])
            Bad("lightning needs segments, at most 32 targets and a lifetime range above 0");
        out->U32(l.flags);
        out->U32(l.material);
        Floats(l.lifetime, 2, out);
        out->F32(l.restrike);
        out->U32(l.segments);
        out->F32(l.scroll);
        out->F32(l.textureLength);
        out->F32(l.halfWidth);
        out->F32(l.jitter);
        out->U32((uint32_t)l.sources.size());
        out->U32((uint32_t)l.targets.size());
    }
    for (const CntLightning& l : g.lightning)
        for (const CntLightningSource& s : l.sources) {
            // Written as a negated comparison so that a NaN period is refused too.
            if (!(s.period >= 0.01f)) Bad("a lightning source fires at most every 0.01 s");
            out->U32(s.actionPoint);
            out->U32(s.kind);
            out->F32(s.period);
            Floats(s.range, 2, out);
            out->U32(s.targetMask);
        }
    for (const CntLightning& l : g.lightning)
        for (const CntLightningTarget& t : l.targets) {
            out->U32(t.actionPoint);
            out->U32(t.kind);
            Floats(t.range, 2, out);
        }
}

uint32_t StreakEmitterCount(const CntGeometry& g) {
    uint32_t n = 0;
    for (const CntStreakSystem& s : g.streaks) n += (uint32_t)s.emitters.size();
    return n;
}

void StreakRecords(const CntGeometry& g, CntBytes* out) {
    if (g.streaks.size() > 32 || StreakEmitterCount(g) > 255) Bad("at most 32 streak systems and 255 emitters");
    for (const CntStreakSystem& s : g.streaks) {
        if (s.emitters.empty()) Bad("a streak system without emitters");
        out->U32(s.material);
        out->U32(0);
        out->I32(s.transform);
        out->U32(0);
    }
    // Each emitter names its system and its place within it, and the place restarts at 0 per
    // system. Systems with 2 and 1 emitters give (0,0), (0,1), (1,0).
    for (size_t system = 0; system < g.streaks.size(); ++system)
        for (size_t i = 0; i < g.streaks[system].emitters.size(); ++i) {
            const CntStreakEmitter& e = g.streaks[system].emitters[i];
            if (!(e.lifetime > 0 && e.period > 0)) Bad("a streak emitter needs a lifetime and a period above 0");
            out->U32(e.flags);
            out->U32((uint32_t)system);
            out->U32((uint32_t)i);
            out->U32(e.actionPoints[0]);
            out->U32(e.actionPoints[1]);
            Floats(e.directions[0], 3, out);
            Floats(e.directions[1], 3, out);
            out->F32(e.lifetime);
            out->F32(e.period);
            out->F32(e.value);
            out->U32(e.colorHash);
            for (int pad = 0; pad < 6; ++pad) out->U32(0);
        }
}

void VisObjectLists(const CntGeometry& g, CntBytes* out) {
    for (const auto& list : g.visObjectLists) {
        // An empty list still writes its count of 0; leaving it out would shift every later list
        // onto the wrong track.
        out->U32((uint32_t)list.size());
        for (const CntVisObject& o : list) {
            if (o.type > 5) Bad("visibility object types are 0 to 5");
            out->U32(o.type);
            out->U32(o.index);
        }
    }
}

// The byte total must match the fields EmitterBlock writes: 88 per group, 80 per emitter, and 24
// per plane (16 for the plane, 4 for its drag, 4 for its type). One group with 2 emitters and 1
// plane takes 88 + 160 + 24 = 272. Change both together.
EmitterCounts CountEmitters(const CntGeometry& g) {
    EmitterCounts n;
    n.groups = (uint32_t)g.emitterGroups.size();
    for (const CntEmitterGroup& e : g.emitterGroups) {
        n.emitters += (uint32_t)e.emitters.size();
        n.codes += (uint32_t)e.planes.size();
    }
    n.bytes = n.groups ? 88 * n.groups + 80 * n.emitters + 24 * n.codes : 0;
    return n;
}

void EmitterBlock(const CntGeometry& g, CntBytes* out) {
    const size_t start = out->Size();
    for (const CntEmitterGroup& e : g.emitterGroups) {
        if (e.emitters.empty() || !(e.scale >= 0) || !(e.lifetime[0] > 0) || e.lifetime[0] > e.lifetime[1])
            Bad("an emitter group needs emitters, a scale of 0 or more and a lifetime range above 0");
        if (!e.flipbook[0] && (e.flipbook[1] || e.flipbook[2] || e.flipbook[3] || e.framesPerSecond != 0))
            Bad("a flipbook without cells across has no other flipbook values");
        out->U32(e.flags);
        out->I32(e.transform);
        out->U32(e.material);
        out->U32(e.scaleHash);
        out->F32(e.scale);
        out->U32(0);
        out->F32(e.value);
        Floats(e.force, 3, out);
        Floats(e.gravity, 3, out);
        Floats(e.lifetime, 2, out);
        for (uint32_t v : e.flipbook) out->U32(v);
        out->F32(e.framesPerSecond);
        out->U32((uint32_t)e.emitters.size());
        out->U32((uint32_t)e.planes.size());
    }
    // Emitters of all groups form one run in group order, divided only by the counts in the group
    // records.
    for (const CntEmitterGroup& group : g.emitterGroups)
        for (const CntEmitter& e : group.emitters) {
            if (!(e.period > 0) || !(e.mass[0] > 0) || e.spread[0] > e.spread[1] || e.inherit[0] > e.inherit[1] ||
                e.outward[0] > e.outward[1] || e.jitter[0] > e.jitter[1] || e.mass[0] > e.mass[1])
                Bad("an emitter needs a period and a mass above 0 and ordered ranges");
            for (int pad = 0; pad < 4; ++pad) out->U32(0);
            out->U32(e.actionPoint);
            out->U32(e.kind);
            out->F32(e.period);
            Floats(e.spread, 2, out);
            Floats(e.velocity, 3, out);
            Floats(e.inherit, 2, out);
            Floats(e.outward, 2, out);
            Floats(e.jitter, 2, out);
            Floats(e.mass, 2, out);
        }
    // Plane data is split into three parallel arrays over all groups: the four floats, the drags,
    // then the types. Entry i of each describes the same plane.
    for (const CntEmitterGroup& group : g.emitterGroups)
        for (const CntEmitterPlane& p : group.planes) Floats(p.plane, 4, out);
    for (const CntEmitterGroup& group : g.emitterGroups)
        for (const CntEmitterPlane& p : group.planes) out->F32(p.drag);
    for (const CntEmitterGroup& group : g.emitterGroups)
        for (const CntEmitterPlane& p : group.planes) {
            if (p.type > 3) Bad("emitter plane types are 0 to 3");
            out->U32(p.type);
        }
    // Compares only what was added since the start, as the buffer may already hold other blocks. A
    // field added above without a new size in CountEmitters is caught here.
    if (out->Size() - start != CountEmitters(g).bytes) Bad("emitter block size");
}

void ColorAnims(const CntSkeleton& s, CntBytes* out) {
    for (const CntColorAnim& a : s.colorAnims) {
        out->U32(a.hash);
        out->U32((uint32_t)a.keys.size());
        // Keys are split as in the light animations, all first members and then all values, but
        // here the first members are integers.
        for (const auto& k : a.keys) out->U32(k.first);
        for (const auto& k : a.keys) out->U32(k.second);  // ARGB as bytes blue, green, red, alpha
    }
}

void ScaleAnims(const CntSkeleton& s, CntBytes* out) {
    for (const CntScaleAnim& a : s.scaleAnims) {
        out->U32(a.hash);
        out->U32((uint32_t)a.keys.size());
        for (const auto& k : a.keys) out->U32(k.first);
        for (const auto& k : a.keys) out->F32(k.second);
    }
}

// Tests what the record writers cannot see from one record: whether indices point at something
// that exists in the model.
void EffectsCheck(const CntModel& m) {
    const CntGeometry& g = m.geometry;
    // Layered and binary materials share one index range here: with 2 layered and 1 binary, 0 to 2
    // are valid.
    const size_t materials = g.layered.size() + g.binary.size();
    // Without a skeleton the count is 0, so any effect that names an action point is refused.
    const size_t actionPoints = m.hasSkeleton ? m.skeleton.actionPoints.size() : 0;
    auto material = [&](uint32_t index) {
        if (index >= materials) Bad("an effect names a material the geometry lacks");
    };
    auto point = [&](uint32_t index) {
        if (index >= actionPoints) Bad("an effect names an action point the skeleton lacks");
    };
    for (const CntCloth& c : g.cloths) material(c.material);
    for (const CntLightning& l : g.lightning) {
        material(l.material);
        if (l.sources.empty() || l.targets.empty()) Bad("a lightning system needs sources and targets");
        for (const CntLightningSource& s : l.sources) point(s.actionPoint);
        for (const CntLightningTarget& t : l.targets) point(t.actionPoint);
    }
    for (const CntStreakSystem& s : g.streaks) {
        material(s.material);
        for (const CntStreakEmitter& e : s.emitters) point(e.actionPoints[0]), point(e.actionPoints[1]);
    }
    for (const CntEmitterGroup& e : g.emitterGroups) {
        material(e.material);
        for (const CntEmitter& emitter : e.emitters) point(emitter.actionPoint);
    }
    // The visibility update walks list i for track i.
    if (m.hasGeometry && m.hasSkeleton && m.skeleton.visTracks.size() != g.visObjectLists.size())
        Bad("one visibility object list per visibility track");
}

}  // namespace ICnt
