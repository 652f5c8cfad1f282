/*
 * Turns a CntModel into a chunk container: each section is serialized into a byte buffer of its
 * own, then added to a CntRiff under its number. Bytes are only ever appended, so the order of the
 * calls is the layout of the stored data. Most optional blocks are skipped whole when their lists
 * are empty, leaving no zero count behind. Many record layouts come from the ICnt helpers; this
 * code settles the order of blocks, the counts in front of them and the packed forms of normals,
 * texture coordinates and keys.
 */
#include <algorithm>
#include <stdexcept>

#include "CntCodes.h"
#include "CntModel.h"
#include "CntModelInternal.h"

// The stored model file: geometry 3000 with packed normals, run-coded texture coordinates
// and raw cloths, skeleton 3001 with delta-delta key times and delta-coded rotation angles,
// and the version-prefixed lists 3002-3009.

namespace {

void Lights(const CntGeometry& g, CntBytes* out) {
    if (g.lights.empty()) return;
    out->U32((uint32_t)g.lights.size());
    for (const CntLight& l : g.lights) ICnt::Light(l, out);
}

// Writes all counts first, then the arrays. Normals and group transform counts have no count of
// their own, so the geoset must hold one normal per position and one transform count per group
// vertex count.
void StoredGeoset(const CntGeoset& s, CntBytes* out) {
    const uint32_t vertices = (uint32_t)s.positions.size();
    out->U32(s.flags);
    out->U32(s.material);
    out->U32((uint32_t)s.indices.size());
    out->U32(vertices);
    out->U32((uint32_t)s.uvSets.size());
    out->U32((uint32_t)s.groupVertexCounts.size());
    out->U32((uint32_t)s.transformIds.size());
    out->U32((uint32_t)s.seams.size());
    for (uint16_t i : s.indices) out->U16(i);
    for (const auto& p : s.positions)
        for (float c : p) out->F32(c);
    for (const auto& n : s.normals) out->U32(CntPackNormal(n[0], n[1], n[2]));
    // All UV sets are joined, one after the other, into a single list per axis, so the encoder
    // sees no border between sets. Two sets of 4 vertices give 8 u values and 8 v values.
    std::vector<float> us, vs;
    for (const auto& set : s.uvSets)
        for (const auto& uv : set) {
            us.push_back(uv[0]);
            vs.push_back(uv[1]);
        }
    const CntUvRuns u = CntUvRunsEncode(us), v = CntUvRunsEncode(vs);
    out->U16((uint32_t)u.runLengths.size());
    out->U16((uint32_t)v.runLengths.size());
    for (uint16_t n : u.runLengths) out->U16(n);
    for (uint16_t n : v.runLengths) out->U16(n);
    for (int16_t n : u.integerParts) out->I16(n);
    for (int16_t n : v.integerParts) out->I16(n);
    // Fractions alternate u, v, while the run lengths and integer parts above are stored axis by
    // axis. The loop is bounded by u alone and so relies on both encodings having equally many
    // fractions; their inputs always have the same length.
    for (size_t i = 0; i < u.fractions.size(); ++i) {
        out->U16(u.fractions[i]);
        out->U16(v.fractions[i]);
    }
    for (uint16_t n : s.groupVertexCounts) out->U16(n);
    for (uint8_t n : s.groupTransformCounts) out->U8(n);
    for (uint8_t n : s.transformIds) out->U8(n);
    for (const CntSeam& seam : s.seams) ICnt::Seam(seam, out);
}

std::vector<uint8_t> Geometry(const CntGeometry& g) {
    CntBytes out;
    ICnt::GeometryHeader(g, &out);
    Lights(g, &out);
    if (!g.lightAnims.empty()) {
        out.U32((uint32_t)g.lightAnims.size());
        ICnt::LightAnims(g, &out);
    }
    ICnt::Materials(g, &out);
    ICnt::StoredCloths(g, &out);
    if (!g.lightning.empty()) {
        // The totals over all records go in front of the first one, so they are summed beforehand.
        // Two records with 1 and 3 sources and 2 targets each write 2, 4, 4.
        uint32_t sources = 0, targets = 0;
        for (const CntLightning& l : g.lightning) {
            sources += (uint32_t)l.sources.size();
            targets += (uint32_t)l.targets.size();
        }
        out.U32((uint32_t)g.lightning.size());
        out.U32(sources);
        out.U32(targets);
        ICnt::LightningRecords(g, &out);
    }
    if (!g.geosets.empty()) {
        out.U32((uint32_t)g.geosets.size());
        for (const CntGeoset& s : g.geosets) StoredGeoset(s, &out);
    }
    if (!g.collisionMeshes.empty()) {
        out.U32((uint32_t)g.collisionMeshes.size());
        ICnt::CollisionMeshes(g, &out);
    }
    if (!g.streaks.empty()) {
        out.U32((uint32_t)g.streaks.size());
        out.U32(ICnt::StreakEmitterCount(g));
        ICnt::StreakRecords(g, &out);
    }
    if (!g.visObjectLists.empty()) {
        out.U32((uint32_t)g.visObjectLists.size());
        ICnt::VisObjectLists(g, &out);
    }
    if (!g.emitterGroups.empty()) {
        const ICnt::EmitterCounts n = ICnt::CountEmitters(g);
        for (uint32_t word : {n.bytes, n.groups, n.emitters, n.codes}) out.U32(word);
        ICnt::EmitterBlock(g, &out);
    }
    return out.Data();
}

// Copies the times into a list because the encoder takes the whole sequence at once. Every caller
// writes the values after it, so a list's times all precede its first value.
template <size_t N>
void KeyTimes(const std::vector<CntKey<N>>& keys, CntBytes* out) {
    std::vector<uint32_t> times;
    for (const auto& k : keys) times.push_back(k.time);
    CntDeltaDeltaEncode(times, out);
}

template <size_t N>
void KeyValues(const std::vector<CntKey<N>>& keys, CntBytes* out) {
    for (const auto& k : keys)
        for (float v : k.value) out->F32(v);
}

void Tracks(const CntSkeleton& s, CntBytes* out) {
    out->U32((uint32_t)s.tracks.size());
    out->U32(s.transformChunkFlags);
    for (const CntTrack& t : s.tracks) {
        for (float p : t.pivot) out->F32(p);
        out->U32(t.boneFlags);
        // The three key counts stand together ahead of all key data, so the lists below must
        // follow in this same order.
        out->U16((uint32_t)t.translations.size());
        out->U16((uint32_t)t.rotations.size());
        out->U16((uint32_t)t.scales.size());
        KeyTimes(t.translations, out);
        KeyValues(t.translations, out);
        std::vector<uint32_t> times;
        for (const CntRotationKey& k : t.rotations) times.push_back(k.time);
        CntDeltaDeltaEncode(times, out);
        // Each axis is coded against the same axis of the key before. The start at 0 lets the
        // first key carry its full angles, and it is renewed for every track, so no track depends
        // on another. Angles 100, 130, 120 on one axis are passed as the pairs (0, 100), (100,
        // 130), (130, 120).
        uint16_t previous[3] = {0, 0, 0};
        for (const CntRotationKey& k : t.rotations)
            for (int i = 0; i < 3; ++i) {
                CntSignedDeltaEncode(previous[i], k.angles[i], out);
                previous[i] = k.angles[i];
            }
        KeyTimes(t.scales, out);
        KeyValues(t.scales, out);
    }
}

void SoundEvents(const CntSkeleton& s, CntBytes* out) {
    // Bit 16 marks the wide form and shares the word with the count, so the count must stay below
    // 65536. Three wide events write 0x10003.
    out->U32((uint32_t)s.soundEvents.size() | (s.wideSoundEvents ? 0x10000u : 0));
    out->U32((uint32_t)s.soundGroups.size());
    for (const CntSoundEvent& e : s.soundEvents) {
        out->I32(e.time);
        out->U32(e.sequenceId);
        if (s.wideSoundEvents) {
            out->U16(e.occurrence);
        } else {
            // The narrow form has one byte for the occurrence: 255 still fits, 256 is refused
            // rather than cut to 0.
            if (e.occurrence > 255) throw std::invalid_argument("sound event occurrence needs the wide form");
            out->U8(e.occurrence);
        }
        out->U8(e.soundPath);
        out->F32(e.distance);
        for (int16_t c : e.position) out->I16(c);
    }
    for (const CntSoundGroup& g : s.soundGroups) ICnt::SoundGroup(g, out);
}

void TextureAnims(const CntSkeleton& s, CntBytes* out) {
    out->U32((uint32_t)s.textureAnims.size());
    out->U32(s.textureAnimWord);
    for (const CntTextureAnim& a : s.textureAnims) {
        ICnt::TextureAnimDescriptor(a, out);
        out->U16((uint32_t)a.translations.size());
        out->U16((uint32_t)a.scales.size());
        KeyTimes(a.translations, out);
        KeyValues(a.translations, out);
        KeyTimes(a.scales, out);
        KeyValues(a.scales, out);
    }
}

// Cylinders and sequences go out with no count in front of them here, unlike the optional blocks
// around them.
std::vector<uint8_t> Skeleton(const CntSkeleton& s) {
    CntBytes out;
    ICnt::SkeletonHeader(s, &out);
    for (const CntCylinder& c : s.cylinders) ICnt::Cylinder(c, &out);
    if (!s.actionPoints.empty()) {
        out.U32((uint32_t)s.actionPoints.size());
        for (const CntActionPoint& p : s.actionPoints) ICnt::ActionPoint(p, &out);
    }
    // Tracks are written unconditionally: a skeleton without any still stores a zero count and the
    // flags word.
    Tracks(s, &out);
    if (!s.tags.empty()) {
        out.U32((uint32_t)s.tags.size());
        ICnt::Tags(s, &out);
    }
    for (const CntSequence& q : ICnt::SortedSequences(s)) ICnt::Sequence(q, &out);
    // One non-empty list is enough to write the block; the other then appears as a zero count.
    if (!s.soundEvents.empty() || !s.soundGroups.empty()) SoundEvents(s, &out);
    if (!s.colorAnims.empty()) {
        out.U32((uint32_t)s.colorAnims.size());
        ICnt::ColorAnims(s, &out);
    }
    if (!s.textureAnims.empty()) TextureAnims(s, &out);
    if (!s.modelEvents.empty()) {
        out.U32((uint32_t)s.modelEvents.size());
        // Stored field by field, not event by event: two events give two times, then two flags,
        // then two file indices.
        for (const CntModelEvent& e : s.modelEvents) out.U32(e.time);
        for (const CntModelEvent& e : s.modelEvents) out.U8(e.flags);
        for (const CntModelEvent& e : s.modelEvents) out.U8(e.fileIndex);
    }
    if (!s.visTracks.empty()) {
        out.U32((uint32_t)s.visTracks.size());
        for (const CntVisTrack& v : s.visTracks) ICnt::VisTrack(v, &out);
    }
    if (!s.scaleAnims.empty()) {
        out.U32((uint32_t)s.scaleAnims.size());
        ICnt::ScaleAnims(s, &out);
    }
    return out.Data();
}

std::vector<uint8_t> List(uint32_t version, const std::vector<std::u16string>& names) {
    // Returning no bytes, not even the version, makes CntRiff::Write leave the chunk out.
    if (names.empty()) return {};
    CntBytes out;
    out.U32(version);
    ICnt::StringList(names, &out);
    return out.Data();
}

}  // namespace

CntRiff CntModelStored(const CntModel& model) {
    // Runs before anything is serialized. The Add calls after it set the chunk order in the file.
    ICnt::EffectsCheck(model);
    CntRiff riff(model.type);
    if (model.hasGeometry) riff.Add(3000, Geometry(model.geometry));
    if (model.hasSkeleton) riff.Add(3001, Skeleton(model.skeleton));
    if (!model.collisionRecords.empty()) {
        CntBytes c;
        // The version word of this list is 2, where the other lists here use 1.
        c.U32(2);
        ICnt::CollisionRecords(model, &c);
        riff.Add(3002, c);
    }
    riff.Add(3003, List(1, model.texturePaths));
    riff.Add(3004, List(1, model.soundPaths));
    riff.Add(3005, List(1, model.animFiles));
    if (!model.cameras.empty()) {
        CntBytes c;
        c.U32(1);
        ICnt::Cameras(model, &c);
        riff.Add(3006, c);
    }
    if (!model.planeSets.empty()) {
        CntBytes c;
        c.U32(1);
        ICnt::PlaneSets(model, &c);
        riff.Add(3007, c);
    }
    riff.Add(3008, List(1, model.materialPaths));
    riff.Add(3009, List(1, model.modelEventFiles));
    // A type 5 model always carries its two UI images; another carries them when its entry
    // lists them (an item's icon stored with the model the character wears).
    if (model.type == 5 || !model.uiImages[0].empty()) {
        // For types other than 5 the first image alone decides. An empty image may still be added,
        // since Write skips chunks without data.
        riff.Add(4003, model.uiImages[0]);
        riff.Add(4010, model.uiImages[1]);
    }
    return riff;
}
