/*
 * Appends the common parts of a model to a byte buffer: block headers, material tables, collision
 * shapes, skeleton records and cameras. The writers only add at the end of the buffer and keep no
 * state between calls, so the order of calls is the order of the bytes. Headers carry the totals
 * and flags for the lists written after them, and several lists are written by column, one field
 * for all entries before the next field. Unfit input throws std::invalid_argument, before the
 * first byte in the two headers but possibly after some output in CollisionMeshes and PlaneSets.
 */
#include <algorithm>
#include <stdexcept>

#include "CntModelInternal.h"

// Only bit 0 comes from the stored flags; the other bits follow from which lists have entries, so
// they cannot disagree with the content. With blockFlags 3, one light and one geoset the result is
// 0x1 | 0x2 | 0x8 = 0xB: the stored 0x2 is masked off and set again by the light.
uint32_t CntModelBlockFlags(const CntGeometry& g) {
    uint32_t flags = g.blockFlags & 0x1;
    if (!g.lights.empty()) flags |= 0x2;
    if (!g.emitterGroups.empty()) flags |= 0x4;
    if (!g.geosets.empty()) flags |= 0x8;
    if (!g.collisionMeshes.empty()) flags |= 0x10;
    if (!g.cloths.empty()) flags |= 0x20;
    if (!g.lightAnims.empty()) flags |= 0x40;
    if (!g.lightning.empty()) flags |= 0x80;
    if (!g.visObjectLists.empty()) flags |= 0x100;
    if (!g.streaks.empty()) flags |= 0x200;
    return flags;
}

namespace ICnt {

void Light(const CntLight& l, CntBytes* out) {
    out->U8(l.type);
    for (uint8_t c : l.rgb) out->U8(c);
    out->F32(l.intensity);
    out->F32(l.nearRange);
    out->F32(l.farRange);
    for (float p : l.position) out->F32(p);
}

// The material counts are totals over all materials, since Materials writes the layers, textures,
// constants and transforms as shared tables.
void GeometryHeader(const CntGeometry& g, CntBytes* out) {
    uint32_t layeredTextures = 0, binaryTextures = 0, constants = 0, transforms = 0;
    for (const CntLayeredMaterial& m : g.layered) layeredTextures += (uint32_t)m.layers.size();
    for (const CntBinaryMaterial& m : g.binary) {
        binaryTextures += (uint32_t)m.textures.size();
        constants += (uint32_t)m.constants.size();
        transforms += (uint32_t)m.transforms.size();
    }
    // Checked before anything is written, because the narrow fields below would drop high bits.
    // Bounding the totals also bounds the counts per material, which Materials writes as single
    // bytes.
    if (g.layered.size() >= 255 || g.binary.size() >= 255 || layeredTextures >= 128 || binaryTextures > 255 ||
        constants >= 256 || transforms >= 256 || g.optionWord > 7 || g.lights.size() > 4 || g.geosets.size() > 254 ||
        g.lightAnims.size() > 0xFFFF || g.lightning.size() > 0xFFFF)
        throw std::invalid_argument("geometry counts beyond the format's fields");
    out->U32(38);
    out->U32(0);
    out->U32(CntModelBlockFlags(g));
    out->U32(g.modelSignature);
    out->U32(g.visSignature);
    out->U32(0);
    out->U8((uint32_t)g.layered.size());
    out->U8((uint32_t)g.binary.size());
    out->U16(constants);
    out->U8(layeredTextures);
    out->U8(binaryTextures);
    out->U16(transforms);
    out->U32(g.optionWord);
    out->U32(g.classFlags);
    out->F32(g.reduction[0]);
    out->F32(g.reduction[1]);
}

// Writes the fixed records of all materials first, then their layers field by field. Two materials
// with 2 and 1 layers give two records, three texFlags words, three texArray bytes and so on; the
// layer count in each record tells which entries belong to it. The binary materials follow in the
// same way. The collected pointers refer into g, which must not change meanwhile.
void Materials(const CntGeometry& g, CntBytes* out) {
    std::vector<const CntLayer*> layers;
    for (const CntLayeredMaterial& m : g.layered) {
        out->U8(m.flags);
        out->U8(m.sortOrder);
        out->U32(m.animHash);
        out->U8(m.pixelShader);
        out->U8((uint32_t)m.layers.size());
        for (const CntLayer& l : m.layers) layers.push_back(&l);
    }
    for (const CntLayer* l : layers) out->U16(l->texFlags);
    for (const CntLayer* l : layers) out->I8(l->texArray);
    for (const CntLayer* l : layers) out->U32(l->transformHash);
    for (const CntLayer* l : layers) out->U8(l->op);
    for (const CntLayer* l : layers) out->U8(l->path);
    // The slot columns exist only with a nonzero option word, which the header also stores; the
    // same test guards the texture slots below.
    if (g.optionWord)
        for (const CntLayer* l : layers) out->U8(l->slot);

    std::vector<const CntTextureRef*> textures;
    std::vector<const CntMaterialConstant*> constants;
    std::vector<const CntTextureTransform*> transforms;
    for (const CntBinaryMaterial& m : g.binary) {
        out->U8(m.flags);
        out->U8(m.amatIndex);
        out->U32(m.animHash);
        out->U8((uint32_t)m.textures.size());
        out->U8((uint32_t)m.constants.size());
        out->U8((uint32_t)m.transforms.size());
        for (const CntTextureRef& t : m.textures) textures.push_back(&t);
        for (const CntMaterialConstant& c : m.constants) constants.push_back(&c);
        for (const CntTextureTransform& t : m.transforms) transforms.push_back(&t);
    }
    for (const CntTextureRef* t : textures) out->U16(t->flags);
    for (const CntTextureRef* t : textures) out->U8(t->path);
    if (g.optionWord)
        for (const CntTextureRef* t : textures) out->U8(t->slot);
    for (const CntMaterialConstant* c : constants) out->U32(c->flags);
    for (const CntMaterialConstant* c : constants) out->U32(c->hash);
    for (const CntMaterialConstant* c : constants) out->Str8(c->name);
    for (const CntTextureTransform* t : transforms) out->U32(t->flags);
    for (const CntTextureTransform* t : transforms) out->U32(t->hash);
}

// The first count is of indices, not triangles: a box of twelve triangles writes 36 and 8. The
// caller writes the number of meshes.
void CollisionMeshes(const CntGeometry& g, CntBytes* out) {
    for (const CntCollisionMesh& m : g.collisionMeshes) {
        if (m.indices.empty() || m.positions.empty()) throw std::invalid_argument("empty collision mesh");
        out->U32((uint32_t)m.indices.size());
        out->U32((uint32_t)m.positions.size());
        for (uint16_t i : m.indices) out->U16(i);
        for (const auto& p : m.positions)
            for (float c : p) out->F32(c);
    }
}

// The 64-bit key goes out as two words, low half first: 0x1122334455667788 gives 0x55667788, then
// 0x11223344.
void Seam(const CntSeam& seam, CntBytes* out) {
    out->U32(seam.vertex);
    out->U32((uint32_t)seam.key);
    out->U32((uint32_t)(seam.key >> 32));
}

void SkeletonHeader(const CntSkeleton& s, CntBytes* out) {
    if (s.sequences.empty() || s.tracks.empty()) throw std::invalid_argument("a skeleton needs sequences and tracks");
    // Only the low three bits of the source flags pass through and 0x10 is always set; the rest
    // follow from the lists. Source flags of 0xF without any optional list give 0x17, as 0x8 needs
    // an action point.
    uint32_t flags = (s.flags & 0x7) | 0x10;
    if (!s.actionPoints.empty()) flags |= 0x8;
    if (!s.textureAnims.empty()) flags |= 0x20;
    if (!s.colorAnims.empty()) flags |= 0x40;
    if (!s.visTracks.empty()) flags |= 0x80;
    if (!s.tags.empty()) flags |= 0x100;
    if (!s.soundEvents.empty() || !s.soundGroups.empty()) flags |= 0x200;
    if (!s.scaleAnims.empty()) flags |= 0x400;
    if (!s.modelEvents.empty()) flags |= 0x8000;
    out->U32(38);
    out->U32(0);
    out->U32(flags);
    out->U32(s.modelSignature);
    out->U32(s.visSignature);
    out->U32((uint32_t)s.cylinders.size());
    out->U32((uint32_t)s.sequences.size());
    out->U32(s.classFlags);
    out->F32(s.distance);
    out->U32(s.linkPoint);
    out->F32(s.linkScale);
}

void Cylinder(const CntCylinder& c, CntBytes* out) {
    out->U32(c.index);
    out->F32(c.radius);
    out->F32(c.top);
    out->F32(c.bottom);
}

void ActionPoint(const CntActionPoint& p, CntBytes* out) {
    out->U32(p.key);
    for (float c : p.position) out->F32(c);
    out->U32(p.track);
    out->U32(p.visTrack);
}

// Two columns, so three tags take twelve bytes of times and then three tag bytes, with no padding
// after them.
void Tags(const CntSkeleton& s, CntBytes* out) {
    for (const CntTag& t : s.tags) out->U32(t.time);
    for (const CntTag& t : s.tags) out->U8(t.tag);
}

// Sorts a copy and leaves the model's own order alone. Sequences with equal ids keep their source
// order, which an unstable sort would not guarantee.
std::vector<CntSequence> SortedSequences(const CntSkeleton& s) {
    std::vector<CntSequence> sorted = s.sequences;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const CntSequence& a, const CntSequence& b) { return a.id < b.id; });
    return sorted;
}

// Packed without padding: the two tag bytes put loopStart at offset 14.
void Sequence(const CntSequence& q, CntBytes* out) {
    out->U32(q.id);
    out->I32(q.start);
    out->I32(q.end);
    out->U8(q.firstTag);
    out->U8(q.endTag);
    out->U32(q.loopStart);
    out->F32(q.value);
}

void SoundGroup(const CntSoundGroup& g, CntBytes* out) {
    out->U32(g.soundPath);
    out->U32(g.unknown);
    out->U32(g.group);
}

void TextureAnimDescriptor(const CntTextureAnim& a, CntBytes* out) {
    for (float b : a.base) out->F32(b);
    out->U32(a.flags);
    out->U32(a.hash);
}

// Variable length: three times make 12 + 12 = 24 bytes.
void VisTrack(const CntVisTrack& v, CntBytes* out) {
    out->U32(v.bit);
    out->U32((uint32_t)v.times.size());
    out->U32(v.parity);
    for (uint32_t t : v.times) out->U32(t);
}

void StringList(const std::vector<std::u16string>& names, CntBytes* out) {
    out->U32((uint32_t)names.size());
    for (const std::u16string& n : names) out->Str16(n);
}

void CollisionRecords(const CntModel& m, CntBytes* out) {
    out->U32((uint32_t)m.collisionRecords.size());
    for (const CntCollisionRecord& r : m.collisionRecords) {
        out->U32(r.kind);
        out->F32(r.a);
        out->F32(r.b);
        out->F32(r.c);
    }
}

void Cameras(const CntModel& m, CntBytes* out) {
    out->U32((uint32_t)m.cameras.size());
    for (const CntCamera& c : m.cameras) {
        out->U32(c.id);
        for (float v : c.position) out->F32(v);
        for (float v : c.rotation) out->F32(v);
        out->F32(c.scalar);
        // All three counts come before the first track, because SecondsTrack writes none itself.
        // Two position keys then take two times and six floats, 32 bytes.
        out->U32((uint32_t)c.positions.size());
        out->U32((uint32_t)c.rotations.size());
        out->U32((uint32_t)c.scalars.size());
        SecondsTrack(c.positions, out);
        SecondsTrack(c.rotations, out);
        SecondsTrack(c.scalars, out);
    }
}

void PlaneSets(const CntModel& m, CntBytes* out) {
    out->U32((uint32_t)m.planeSets.size());
    for (const CntPlaneSet& set : m.planeSets) {
        // Thrown after the set count and any earlier sets are already in the buffer, so a caller
        // that catches this must discard the output.
        if (set.kind > 4) throw std::invalid_argument("plane set kind above 4");
        out->U32(set.kind);
        out->U32((uint32_t)set.planes.size());
        for (const auto& p : set.planes)
            for (float v : p) out->F32(v);
    }
}

}  // namespace ICnt
