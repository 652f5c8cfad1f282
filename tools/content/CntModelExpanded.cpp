/*
 * Turns one CntModel into two chunk files held in memory, the expanded model and its collision
 * data. CntModelExpand checks the input, gathers the borrowed skeletons and calls Geometry,
 * Skeleton and List for the payloads of the expanded file's larger chunks. Within a payload the
 * counts come first and the records follow back to back, so the order of the writes is the format.
 * Skeleton must merge the sequences before it binds sound events, because the events are stored by
 * index into the merged list. Inputs these functions reject end in std::invalid_argument, so no
 * partial result is returned.
 */
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "CntCodes.h"
#include "CntModel.h"
#include "CntModelInternal.h"

// The expanded model file and the collision file as the expansion writes them for a model
// without reduced lists: graphics vertex buffers with the unpacked normals and texture
// coordinates, quaternion rotation keys, sound events bound to sequence indices, effect
// blocks without their stored headers and cloths with their constraints.

namespace {

// An event with this id that finds no sequence of its own is kept under index 0x10000 instead of
// being dropped.
constexpr uint32_t SOUND_EVENT_ANY_SEQUENCE = 0xD3BDF2C9;

// Writes one geoset: counts, indices, interleaved vertices, transform lists, then seams. The
// fields of each vertex must agree with CntModelVertexCode, since the code written in the header
// tells which of them are present.
void ExpandedGeoset(const CntGeoset& s, uint32_t blockFlags, CntBytes* out) {
    const uint32_t vertices = (uint32_t)s.positions.size();
    const uint32_t indices = (uint32_t)s.indices.size();
    if (!vertices || !indices || s.normals.size() != vertices || s.groupVertexCounts.empty() ||
        s.transformIds.empty() || s.uvSets.size() > 8)
        throw std::invalid_argument("geoset without vertices, indices, normals, groups or transforms");
    // The group walk below reads the next count whenever a group runs out. A sum smaller than the
    // vertex count would take it past the end of the list.
    uint32_t covered = 0;
    for (uint16_t n : s.groupVertexCounts) covered += n;
    if (covered != vertices) throw std::invalid_argument("geoset groups must cover every vertex");
    const uint32_t code = CntModelVertexCode(s, blockFlags);
    out->U16(s.material & 0xFFFF);
    out->U16((s.flags & 0x20) ? 1 : 0);
    out->U32(indices);
    out->U32(indices);  // no reduced lists: both counts stay the full count
    out->U32(indices);
    out->U32(vertices);
    out->U32(code);
    out->U32((uint32_t)s.groupVertexCounts.size());
    out->U32((uint32_t)s.transformIds.size());
    out->U32((uint32_t)s.seams.size());
    for (uint16_t i : s.indices) out->U16(i);

    // The coordinates as the runs code them, set by set.
    std::vector<float> us, vs;
    // All sets are joined into one u list and one v list before encoding, so runs may cross from
    // one set into the next. Vertex i of a set is later found at set * vertices + i.
    for (const auto& set : s.uvSets) {
        if (set.size() != vertices) throw std::invalid_argument("texture set size differs from the vertex count");
        for (const auto& uv : set) {
            us.push_back(uv[0]);
            vs.push_back(uv[1]);
        }
    }
    // Encodes and decodes again, so the floats written are those the run coding gives back, not
    // the source values. Each fraction is paired with the integer part of the current run, and the
    // run advances once its length is used up: lengths 2 and 3 give fractions 0-1 the first
    // integer part and fractions 2-4 the second.
    auto decoded = [](const std::vector<float>& values) {
        const CntUvRuns runs = CntUvRunsEncode(values);
        std::vector<float> out;
        size_t run = 0, inRun = 0;
        for (uint16_t fraction : runs.fractions) {
            out.push_back(CntUvValue(fraction, runs.integerParts[run]));
            if (++inRun == runs.runLengths[run]) ++run, inRun = 0;
        }
        return out;
    };
    const std::vector<float> u = decoded(us), v = decoded(vs);

    // Vertices are stored group after group, so the group number follows from the counts alone.
    // Empty groups are skipped but keep their number: counts 2, 0, 3 put vertices 0-1 in group 0
    // and vertices 2-4 in group 2.
    uint32_t group = 0, leftInGroup = s.groupVertexCounts[0];
    for (uint32_t i = 0; i < vertices; ++i) {
        while (leftInGroup == 0) leftInGroup = s.groupVertexCounts[++group];
        --leftInGroup;
        for (float c : s.positions[i]) out->F32(c);
        if (code & 0x2) out->U32(group);
        float normal[3];
        // Packing and unpacking gives the normal the precision of its packed form, which is what
        // an expansion of the packed file would hold.
        CntUnpackNormal(CntPackNormal(s.normals[i][0], s.normals[i][1], s.normals[i][2]), normal);
        for (float c : normal) out->F32(c);
        for (size_t set = 0; set < s.uvSets.size(); ++set) {
            out->F32(u[set * vertices + i]);
            out->F32(v[set * vertices + i]);
        }
    }
    // Both lists are bytes in the geoset but take 32 bits per entry here.
    for (uint8_t n : s.groupTransformCounts) out->U32(n);
    for (uint8_t n : s.transformIds) out->U32(n);
    for (const CntSeam& seam : s.seams) ICnt::Seam(seam, out);
}

// Builds the geometry payload. The totals of emitters and streaks are counted up front because
// they stand in the header, ahead of the records they describe.
std::vector<uint8_t> Geometry(const CntGeometry& g) {
    if (g.reduction[0] != 0 || g.reduction[1] != 0)
        throw std::invalid_argument("only models with reduction factors 0 are written expanded");
    const ICnt::EmitterCounts emitters = ICnt::CountEmitters(g);
    const uint32_t streakEmitters = ICnt::StreakEmitterCount(g);  // StreakRecords bounds it
    CntBytes out;
    ICnt::GeometryHeader(g, &out);
    out.U8((uint32_t)g.lights.size());
    out.U8((uint32_t)g.streaks.size());
    out.U8(streakEmitters);
    out.U8(0);
    for (uint32_t word : {emitters.bytes, emitters.groups, emitters.emitters, emitters.codes}) out.U32(word);
    out.U32((uint32_t)g.geosets.size());
    out.U32((uint32_t)g.visObjectLists.size());
    out.U16((uint32_t)g.collisionMeshes.size());
    out.U16(0);  // records of block 0x400
    out.U16((uint32_t)g.lightAnims.size());
    out.U16((uint32_t)g.lightning.size());
    for (const CntLight& l : g.lights) ICnt::Light(l, &out);
    ICnt::LightAnims(g, &out);
    ICnt::Materials(g, &out);
    ICnt::ExpandedCloths(g, &out);
    ICnt::LightningRecords(g, &out);
    for (const CntGeoset& s : g.geosets) ExpandedGeoset(s, g.blockFlags, &out);
    ICnt::CollisionMeshes(g, &out);
    ICnt::StreakRecords(g, &out);
    ICnt::VisObjectLists(g, &out);
    ICnt::EmitterBlock(g, &out);
    return out.Data();
}

// Writes all times first and then all values, not key by key. The caller writes the key count
// beforehand.
template <size_t N>
void Keys(const std::vector<CntKey<N>>& keys, CntBytes* out) {
    for (const auto& k : keys) out->U32(k.time);
    for (const auto& k : keys)
        for (float v : k.value) out->F32(v);
}

// Writes one track's three key counts, then its translation, rotation and scale keys. Rotations
// are converted from packed angles to quaternions, again with the times ahead of the values.
void TrackKeys(const CntTrack& t, CntBytes* out) {
    out->U16((uint32_t)t.translations.size());
    out->U16((uint32_t)t.rotations.size());
    out->U16((uint32_t)t.scales.size());
    Keys(t.translations, out);
    for (const CntRotationKey& k : t.rotations) out->U32(k.time);
    std::array<float, 4> previous{};
    for (size_t i = 0; i < t.rotations.size(); ++i) {
        std::array<float, 4> q = CntModelRotationQuat(t.rotations[i].angles);
        // q and -q are the same rotation, but blending between keys of opposite sign would take
        // the long way round. The first key gets a non-negative w, and each later key the sign
        // that makes its dot product with the previous one non-negative. The comparison uses the
        // previous key as written, after its own flip, so the choice carries along the track.
        const bool flip = i == 0 ? q[3] < 0
                                 : q[0] * previous[0] + q[1] * previous[1] + q[2] * previous[2] + q[3] * previous[3] < 0;
        if (flip)
            for (float& c : q) c = -c;
        for (float c : q) out->F32(c);
        previous = q;
    }
    Keys(t.scales, out);
}

// A sound event with the index of the sequence it plays in. The pointer refers into the skeleton's
// soundEvents, so the skeleton must outlive the list and stay unchanged.
struct BoundEvent {
    uint32_t sequence;
    const CntSoundEvent* event;
    int32_t time;
};

// Resolves each event's sequence id and occurrence to an index. The sequences must be sorted by
// id, as Merge returns them, for the binary search to work.
std::vector<BoundEvent> BindSoundEvents(const CntSkeleton& s, const std::vector<CntSequence>& sequences) {
    std::vector<BoundEvent> bound;
    for (const CntSoundEvent& e : s.soundEvents) {
        size_t first = std::lower_bound(sequences.begin(), sequences.end(), e.sequenceId,
                                        [](const CntSequence& q, uint32_t id) { return q.id < id; }) -
                       sequences.begin();
        // Sequences sharing an id lie side by side, so the occurrence counts on from the first.
        // With ids 3, 7, 7, 9, an event for id 7 and occurrence 1 gets index 2; occurrence 2 lands
        // on id 9, fails the id check and is dropped.
        const size_t index = first + e.occurrence;
        if (index < sequences.size() && sequences[index].id == e.sequenceId)
            bound.push_back({(uint32_t)index, &e, e.time});
        else if (e.sequenceId == SOUND_EVENT_ANY_SEQUENCE)
            bound.push_back({0x10000, &e, 0});
    }
    // Orders by sequence, then time; the stable sort leaves events equal in both in the skeleton's
    // order.
    std::stable_sort(bound.begin(), bound.end(), [](const BoundEvent& a, const BoundEvent& b) {
        return a.sequence != b.sequence ? a.sequence < b.sequence : a.time < b.time;
    });
    return bound;
}

// The merged sequence list and tag table of a skeleton and the skeletons it borrows:
// sequences by id, then by list position; of an id only the first position's records stay.
struct Merged {
    std::vector<std::pair<uint8_t, CntSequence>> sequences;  // skeleton index, record
    std::vector<CntTag> tags;
};

// The skeleton index of a record is 0 for the model's own skeleton and 1 onwards for the borrowed
// ones in the order given, so on a shared id the model's own sequences win.
Merged Merge(const CntSkeleton& own, const std::vector<const CntSkeleton*>& borrowed) {
    Merged merged;
    std::vector<const CntSkeleton*> list = {&own};
    list.insert(list.end(), borrowed.begin(), borrowed.end());
    // With nothing borrowed the tag table is taken over whole, so the sequences' tag ranges stay
    // valid as they are.
    if (list.size() == 1) {
        for (const CntSequence& q : ICnt::SortedSequences(own)) merged.sequences.push_back({0, q});
        merged.tags = own.tags;
        return merged;
    }
    struct Record {
        uint8_t skeleton;
        CntSequence q;
    };
    std::vector<Record> records;
    for (size_t i = 0; i < list.size(); ++i)
        for (const CntSequence& q : ICnt::SortedSequences(*list[i])) records.push_back({(uint8_t)i, q});
    // Sequences of one skeleton with the same id keep their relative order, on which the
    // occurrence numbers of sound events depend.
    std::stable_sort(records.begin(), records.end(), [](const Record& a, const Record& b) {
        return a.q.id != b.q.id ? a.q.id < b.q.id : a.skeleton < b.skeleton;
    });
    uint32_t total = 0;
    for (size_t i = 0; i < records.size(); ++i) {
        // Because dropped records are erased at once, the one before i is always a kept one.
        // Several records of an id from the same skeleton all stay: id 7 from skeletons 0, 0, 1, 2
        // keeps the first two. The i-- undoes the loop's increment, so the record that moved into
        // the slot is examined next.
        if (i && records[i].q.id == records[i - 1].q.id && records[i].skeleton != records[i - 1].skeleton) {
            // A later position of an id already taken: dropped, as are its further records.
            records.erase(records.begin() + (ptrdiff_t)i--);
            continue;
        }
        // The tags of a kept sequence are copied to the end of the merged table and its range is
        // moved to match. Kept ranges 4-6 and 0-3 (end exclusive) become 0-2 and 2-5.
        CntSequence q = records[i].q;
        const uint32_t count = (uint32_t)(q.endTag - q.firstTag);
        const std::vector<CntTag>& tags = list[records[i].skeleton]->tags;
        for (uint32_t t = q.firstTag; t < q.endTag && t < tags.size(); ++t) merged.tags.push_back(tags[t]);
        q.firstTag = (uint8_t)total;
        q.endTag = (uint8_t)(total + count);
        total += count;
        merged.sequences.push_back({records[i].skeleton, q});
    }
    return merged;
}

// Builds the skeleton payload. Sequences and tags come from the merged lists, while tracks, sound
// events and the rest come from the model's own skeleton only.
std::vector<uint8_t> Skeleton(const CntSkeleton& s, const std::vector<const CntSkeleton*>& borrowed) {
    const Merged merged = Merge(s, borrowed);
    std::vector<CntSequence> sequences;
    for (const auto& q : merged.sequences) sequences.push_back(q.second);
    const std::vector<BoundEvent> events = BindSoundEvents(s, sequences);
    CntBytes out;
    ICnt::SkeletonHeader(s, &out);
    // The sequence count in the header must be that of the merged list, which can differ from the
    // skeleton's own. The offset holds because the header is the first thing in the buffer.
    out.PatchU32(0x18, (uint32_t)sequences.size());
    out.U32((uint32_t)s.tracks.size());
    out.U32(s.transformChunkFlags);
    out.U32((uint32_t)s.actionPoints.size());
    out.U32((uint32_t)s.visTracks.size());
    out.U16((uint32_t)merged.tags.size());
    out.U16((uint32_t)s.modelEvents.size());
    out.U32((uint32_t)events.size());
    out.U32((uint32_t)s.soundGroups.size());
    out.U32((uint32_t)s.textureAnims.size());
    out.U32(s.textureAnims.empty() ? 0 : s.textureAnimWord);
    // The two counts are stored in 16 and 8 bits, so larger lists are refused rather than cut off.
    if (s.colorAnims.size() > 0xFFFF || s.scaleAnims.size() > 255) throw std::invalid_argument("too many tracks");
    out.U16((uint32_t)s.colorAnims.size());
    out.U16(0);  // deformers
    out.U8((uint32_t)s.scaleAnims.size());
    for (int i = 0; i < 3; ++i) out.U8(0);  // constant animations
    for (const CntCylinder& c : s.cylinders) ICnt::Cylinder(c, &out);
    for (const CntActionPoint& p : s.actionPoints) ICnt::ActionPoint(p, &out);
    // The fixed part of every track comes before the keys of any, hence two passes in the same
    // order.
    for (const CntTrack& t : s.tracks) {
        for (float p : t.pivot) out.F32(p);
        out.U32(t.boneFlags);
    }
    for (const CntTrack& t : s.tracks) TrackKeys(t, &out);
    for (const CntVisTrack& v : s.visTracks) ICnt::VisTrack(v, &out);
    for (const CntTag& t : merged.tags) out.U32(t.time);
    for (const CntTag& t : merged.tags) out.U8(t.tag);
    for (const auto& [skeleton, q] : merged.sequences) {
        out.U8(skeleton);
        ICnt::Sequence(q, &out);
    }
    // The sequence indices form a column of their own ahead of the event records; both loops must
    // run over the same sorted list to stay paired.
    for (const BoundEvent& e : events) out.U32(e.sequence);
    for (const BoundEvent& e : events) {
        out.I32(e.time);
        out.U32(e.event->soundPath);
        out.F32(e.event->distance);
        for (int16_t c : e.event->position) out.I16(c);
    }
    for (const CntSoundGroup& g : s.soundGroups) ICnt::SoundGroup(g, &out);
    for (const CntTextureAnim& a : s.textureAnims) ICnt::TextureAnimDescriptor(a, &out);
    for (const CntTextureAnim& a : s.textureAnims) {
        out.U16((uint32_t)a.translations.size());
        out.U16((uint32_t)a.scales.size());
        Keys(a.translations, &out);
        Keys(a.scales, &out);
    }
    ICnt::ColorAnims(s, &out);
    ICnt::ScaleAnims(s, &out);
    for (const CntModelEvent& e : s.modelEvents) out.U32(e.time);
    for (const CntModelEvent& e : s.modelEvents) {
        out.U32(e.flags);
        out.U32(e.fileIndex);
    }
    return out.Data();
}

// An empty list gives an empty payload, not a string list with a count of zero.
std::vector<uint8_t> List(const std::vector<std::u16string>& names) {
    if (names.empty()) return {};
    CntBytes out;
    ICnt::StringList(names, &out);
    return out.Data();
}

}  // namespace

// Sets one bit from 0x10 upwards per texture set, and 0x2 when vertices carry a group number. Two
// sets and two groups give 0x5 | 0x30 | 0x2 = 0x37. The eight-set limit in ExpandedGeoset keeps
// the set bits below 0x1000.
uint32_t CntModelVertexCode(const CntGeoset& geoset, uint32_t blockFlags) {
    uint32_t code = 0x1 | 0x4 | (((1u << geoset.uvSets.size()) - 1) << 4);
    if ((blockFlags & 0x1) || geoset.groupVertexCounts.size() > 1) code |= 0x2;
    return code;
}

// Bytes per vertex for a code. Position and normal are counted without testing their bits. Code
// 0x37 gives 24 + 4 + 2 * 8 = 44, which is what ExpandedGeoset writes per vertex.
uint32_t CntModelVertexSize(uint32_t code) {
    uint32_t size = 12 + 12;  // position, normal
    if (code & 0x2) size += 4;
    if (code & 0x1000) size += 12;
    if (code & 0x2000) size += 12;
    for (uint32_t bit = 4; bit < 12; ++bit)
        if (code & (1u << bit)) size += 8;
    return size;
}

std::array<float, 4> CntModelRotationQuat(const uint16_t angles[3]) {
    constexpr double PI = 3.14159265358979323846;
    float t[3];
    // Maps 0 to -PI and 65535 to PI. Zero lies between 32767 and 32768, so no stored angle gives
    // it exactly.
    for (int i = 0; i < 3; ++i) t[i] = (float)((double)angles[i] * (2.0 * PI / 65535.0) - PI);
    using M = std::array<std::array<float, 3>, 3>;
    auto mul = [](const M& a, const M& b) {
        M r{};
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
        return r;
    };
    const float ca = std::cos(t[0]), sa = std::sin(t[0]), cb = std::cos(t[1]), sb = std::sin(t[1]);
    const float cc = std::cos(t[2]), sc = std::sin(t[2]);
    const M identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    const M x = {{{1, 0, 0}, {0, ca, sa}, {0, -sa, ca}}};
    const M y = {{{cb, 0, -sb}, {0, 1, 0}, {sb, 0, cb}}};
    const M z = {{{cc, sc, 0}, {-sc, cc, 0}, {0, 0, 1}}};
    // The matrices are laid out for row vectors, so the x rotation applies first, then y, then z.
    // Changing the order changes the result.
    const M m = mul(mul(mul(identity, x), y), z);
    float qx, qy, qz, qw;
    // The square root is taken of the trace or, if that is not positive, of the largest diagonal
    // element, which keeps the divisor s away from zero. A half turn about x has the diagonal 1,
    // -1, -1: the trace is -1, the x branch gets s = 2 and qx = 1.
    const float trace = m[0][0] + m[1][1] + m[2][2];
    if (trace > 0) {
        const float s = std::sqrt(trace + 1), k = 0.5f / s;
        qw = s / 2;
        qx = (m[1][2] - m[2][1]) * k;
        qy = (m[2][0] - m[0][2]) * k;
        qz = (m[0][1] - m[1][0]) * k;
    } else if (m[1][1] < m[0][0] && m[2][2] < m[0][0]) {
        const float s = std::sqrt(m[0][0] - m[1][1] - m[2][2] + 1), k = s == 0 ? 0 : 0.5f / s;
        qx = s / 2;
        qw = (m[1][2] - m[2][1]) * k;
        qy = (m[1][0] + m[0][1]) * k;
        qz = (m[2][0] + m[0][2]) * k;
    } else if (m[1][1] <= m[2][2]) {
        const float s = std::sqrt(m[2][2] - m[0][0] - m[1][1] + 1), k = s == 0 ? 0 : 0.5f / s;
        qz = s / 2;
        qw = (m[0][1] - m[1][0]) * k;
        qx = (m[2][0] + m[0][2]) * k;
        qy = (m[2][1] + m[1][2]) * k;
    } else {
        const float s = std::sqrt(m[1][1] - m[2][2] - m[0][0] + 1), k = s == 0 ? 0 : 0.5f / s;
        qy = s / 2;
        qw = (m[2][0] - m[0][2]) * k;
        qz = (m[2][1] + m[1][2]) * k;
        qx = (m[1][0] + m[0][1]) * k;
    }
    return {qx, qy, qz, qw};
}

// The animation files must come in the order of model.animFiles: only their number and their
// skeletons are checked, not their names, and the position becomes the skeleton index stored with
// each sequence.
CntModelExpanded CntModelExpand(const CntModel& model, const std::vector<const CntModel*>& animFiles) {
    ICnt::EffectsCheck(model);
    if (animFiles.size() != model.animFiles.size())
        throw std::invalid_argument("the animation files the model borrows must be given");
    std::vector<const CntSkeleton*> borrowed;
    for (const CntModel* a : animFiles) {
        if (!a->hasSkeleton || !a->animFiles.empty() || a->skeleton.modelSignature != model.skeleton.modelSignature ||
            a->skeleton.visSignature != model.skeleton.visSignature ||
            a->skeleton.tracks.size() != model.skeleton.tracks.size())
            throw std::invalid_argument("an animation file must match its model's skeleton and borrow nothing");
        borrowed.push_back(&a->skeleton);
    }
    CntModelExpanded out;
    out.expanded = CntRiff(model.type);
    // Chunks in the order the expansion begins them.
    if (model.hasGeometry) out.expanded.Add(4000, Geometry(model.geometry));
    // The four list chunks are added even when their lists are empty, unlike the cameras and the
    // animation file names below.
    out.expanded.Add(4005, List(model.texturePaths));
    out.expanded.Add(4006, List(model.soundPaths));
    out.expanded.Add(4013, List(model.materialPaths));
    out.expanded.Add(4014, List(model.modelEventFiles));
    if (!model.cameras.empty()) {
        CntBytes c;
        c.U32(1);
        ICnt::Cameras(model, &c);
        out.expanded.Add(4009, c);
    }
    if (model.hasSkeleton) out.expanded.Add(4001, Skeleton(model.skeleton, borrowed));
    if (!model.animFiles.empty()) {
        CntBytes names;
        ICnt::StringList(model.animFiles, &names);
        out.expanded.Add(4008, names);
    }

    // The collision file gets this chunk for every model, with 0 in place of the flags of an
    // absent geometry or skeleton.
    CntBytes flags;
    flags.U32(1);
    flags.U32(model.hasGeometry ? model.geometry.classFlags : 0);
    flags.U32(model.hasSkeleton ? model.skeleton.classFlags : 0);
    out.collision.Add(4012, flags);
    if (!model.collisionRecords.empty()) {
        CntBytes c;
        c.U32(2);
        ICnt::CollisionRecords(model, &c);
        out.collision.Add(4004, c);
    }
    // The cylinders are written twice, here and inside the skeleton chunk of the expanded file.
    if (model.hasSkeleton && !model.skeleton.cylinders.empty()) {
        CntBytes c;
        c.U32(1);
        c.U32((uint32_t)model.skeleton.cylinders.size());
        for (const CntCylinder& cyl : model.skeleton.cylinders) ICnt::Cylinder(cyl, &c);
        out.collision.Add(4007, c);
    }
    if (!model.planeSets.empty()) {
        CntBytes c;
        c.U32(1);
        ICnt::PlaneSets(model, &c);
        out.collision.Add(4011, c);
    }
    return out;
}
