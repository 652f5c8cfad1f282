/*
 * Builds a CntModel in memory from a parsed source tree. CntModelFromSource reads the file-level
 * lines and hands the geometry and skeleton blocks to Geometry and Skeleton, which offer each line
 * to the effect readers before trying their own keys. Shapes append to one geoset's shared vertex
 * and index arrays, so their indices are offset by the vertices already there. List entries keep
 * their source order, and lines with an unknown key are passed over here. Several limits are not
 * tested at this stage but by the writers, such as the header counts and the plane set kind.
 */
#include <cmath>

#include "CntContent.h"
#include "CntModelInternal.h"

// A model's source: file-level lines (type, signatures, texture and other path lists,
// collision records, plane sets, cameras), a geometry block and a skeleton block, whose
// effect lines CntModelEffectsSource.cpp reads. Geosets are made of shapes (boxes and
// cylinders with normals and texture coordinates), each shape one vertex group on one
// transform. Times are ticks (10 microseconds), camera key times seconds.

namespace {

constexpr double PI = 3.14159265358979323846;

// Closes a shape: the group size is the number of vertices added since firstVertex, so this must
// run after the shape's last AddVertex and before the next shape begins. The three arrays describe
// groups in the same order, one transform id for each group.
void AddShapeGroup(CntGeoset* g, size_t firstVertex, uint32_t transform) {
    g->groupVertexCounts.push_back((uint16_t)(g->positions.size() - firstVertex));
    g->groupTransformCounts.push_back(1);
    g->transformIds.push_back((uint8_t)transform);
}

// Keeps positions, normals and the first texture set equally long, so one index addresses all
// three. uvSets must already hold its first set, which Geoset creates before reading any shape.
void AddVertex(CntGeoset* g, std::array<float, 3> p, std::array<float, 3> n, float u, float v) {
    g->positions.push_back(p);
    g->normals.push_back(n);
    g->uvSets[0].push_back({u, v});
}

// box TRANSFORM CX CY CZ SX SY SZ [U0 V0 U1 V1]: six faces of four vertices, texture 0..1
// on each face, or the given rectangle of the texture (a part's place in a shared image).
void Box(const CntNode& line, CntGeoset* g) {
    const size_t first = g->positions.size();
    float c[3] = {line.F32(1), line.F32(2), line.F32(3)}, h[3] = {line.F32(4) / 2, line.F32(5) / 2, line.F32(6) / 2};
    float uv[4] = {0, 0, 1, 1};
    // Counts include the transform: 1 + 6 values without a texture rectangle, 1 + 6 + 4 with one.
    if (line.Count() == 11)
        for (int i = 0; i < 4; ++i) uv[i] = line.F32(7 + i);
    else if (line.Count() != 7)
        line.Fail("needs a transform, a centre, a size and optionally a texture rectangle");
    for (int axis = 0; axis < 3; ++axis)
        for (int sign = -1; sign <= 1; sign += 2) {
            // The axes a and b follow axis cyclically, so a cross b points along +axis.
            // Multiplying the a offset by sign mirrors the negative faces, which keeps the
            // triangle winding in line with the normal on both sides. For a box of size 2 at the
            // origin, the +x face starts with (1,-1,-1), (1,1,-1), (1,-1,1), whose edges cross to
            // +x. Without that factor the three negative faces would turn inside out.
            const int a = (axis + 1) % 3, b = (axis + 2) % 3;
            std::array<float, 3> n{0, 0, 0};
            n[axis] = (float)sign;
            // Faces do not share corners, since each needs its own normal: a box adds 24 vertices
            // and 36 indices.
            const uint16_t base = (uint16_t)g->positions.size();
            for (int corner = 0; corner < 4; ++corner) {
                const float su = (corner & 1) ? 1.0f : -1.0f, sv = (corner & 2) ? 1.0f : -1.0f;
                std::array<float, 3> p{};
                p[axis] = c[axis] + sign * h[axis];
                p[a] = c[a] + su * h[a] * sign;
                p[b] = c[b] + sv * h[b];
                AddVertex(g, p, n, (corner & 1) ? uv[2] : uv[0], (corner & 2) ? uv[3] : uv[1]);
            }
            for (uint16_t i : {0, 1, 2, 2, 1, 3}) g->indices.push_back((uint16_t)(base + i));
        }
    AddShapeGroup(g, first, line.U32(0));
}

// cylinder TRANSFORM CX CY CZ RADIUS HEIGHT SEGMENTS RINGS UREPEAT: standing on CZ, rising
// towards -z, with both caps; u runs 0..UREPEAT around the side.
void Cylinder(const CntNode& line, CntGeoset* g) {
    const size_t first = g->positions.size();
    const float cx = line.F32(1), cy = line.F32(2), cz = line.F32(3), r = line.F32(4), height = line.F32(5);
    const uint32_t segments = line.U32(6), rings = line.U32(7);
    const float repeat = line.F32(8);
    // Fewer than three segments enclose no area, and zero rings would divide by zero below.
    if (segments < 3 || rings < 1) line.Fail("needs 3 segments and 1 ring at least");
    const uint16_t side = (uint16_t)g->positions.size();
    // Both loops include their upper end. The last column repeats the position of the first but
    // has u = UREPEAT instead of 0, so the texture does not run backwards across the closing
    // segment. With 8 segments and 2 rings the side has 9 * 3 = 27 vertices.
    for (uint32_t ring = 0; ring <= rings; ++ring)
        for (uint32_t s = 0; s <= segments; ++s) {
            const double angle = 2 * PI * s / segments;
            const float ca = (float)std::cos(angle), sa = (float)std::sin(angle);
            // height * ring is evaluated first and is a float, so the division by rings keeps its
            // fraction.
            AddVertex(g, {cx + r * ca, cy + r * sa, cz - height * ring / rings}, {ca, sa, 0},
                      repeat * (float)s / (float)segments, (float)ring / (float)rings);
        }
    for (uint32_t ring = 0; ring < rings; ++ring)
        for (uint32_t s = 0; s < segments; ++s) {
            // A row is segments + 1 vertices long, so b is the vertex of the next ring at the same
            // angle as a.
            const uint16_t a = (uint16_t)(side + ring * (segments + 1) + s), b = (uint16_t)(a + segments + 1);
            for (uint16_t i : {a, (uint16_t)(a + 1), b, b, (uint16_t)(a + 1), (uint16_t)(b + 1)}) g->indices.push_back(i);
        }
    for (int cap = 0; cap < 2; ++cap) {
        const float z = cap ? cz - height : cz, nz = cap ? -1.0f : 1.0f;
        // The caps get vertices of their own because their normals differ from the side's. Their
        // texture is a disc centred on 0.5, 0.5 that ignores UREPEAT.
        const uint16_t centre = (uint16_t)g->positions.size();
        AddVertex(g, {cx, cy, z}, {0, 0, nz}, 0.5f, 0.5f);
        for (uint32_t s = 0; s < segments; ++s) {
            const double angle = 2 * PI * s / segments;
            AddVertex(g, {cx + r * (float)std::cos(angle), cy + r * (float)std::sin(angle), z}, {0, 0, nz},
                      0.5f + 0.5f * (float)std::cos(angle), 0.5f + 0.5f * (float)std::sin(angle));
        }
        for (uint32_t s = 0; s < segments; ++s) {
            // Unlike the side, a cap's rim has no repeated vertex, so the last triangle wraps
            // round to the first rim vertex. With 8 segments, s = 7 joins centre + 8 to centre +
            // 1.
            const uint16_t a = (uint16_t)(centre + 1 + s), b = (uint16_t)(centre + 1 + (s + 1) % segments);
            if (cap)
                for (uint16_t i : {centre, a, b}) g->indices.push_back(i);
            else
                for (uint16_t i : {centre, b, a}) g->indices.push_back(i);
        }
    }
    AddShapeGroup(g, first, line.U32(0));
}

// Reads the shapes in a first pass and the uv_set lines in a second, so a further set covers all
// vertices wherever its line stands in the block.
CntGeoset Geoset(const CntNode& node) {
    CntGeoset g;
    g.material = node.U32Or("material", 0);
    g.flags = node.U32Or("flags", 0);
    g.uvSets.resize(1);
    for (const CntNode& line : node.children) {
        if (line.key == "box") Box(line, &g);
        else if (line.key == "cylinder") Cylinder(line, &g);
        else if (line.key == "seam") g.seams.push_back({line.U32(0), (uint64_t)line.Num(1)});
    }
    if (g.positions.empty()) node.Fail("has no shapes");
    // Further sets repeat the first at another scale, so their integer parts differ.
    for (const CntNode* line : node.All("uv_set")) {
        const float scale = line->F32(0);
        std::vector<std::array<float, 2>> set;
        for (const auto& uv : g.uvSets[0]) set.push_back({uv[0] * scale, uv[1] * scale});
        g.uvSets.push_back(set);
    }
    return g;
}

// Missing values become 0, but a material needs at least one layer. Materials later splits the
// layers into columns, in the order kept here.
CntLayeredMaterial Layered(const CntNode& node) {
    CntLayeredMaterial m;
    m.flags = (uint8_t)node.U32Or("flags", 0);
    m.sortOrder = (uint8_t)node.U32Or("sort", 0);
    m.animHash = node.U32Or("anim_hash", 0);
    m.pixelShader = (uint8_t)node.U32Or("pixel_shader", 0);
    for (const CntNode* l : node.All("layer")) {
        CntLayer layer;
        layer.texFlags = (uint16_t)l->Pair("flags", 0);
        layer.texArray = (int8_t)l->Pair("array", 0);
        layer.transformHash = (uint32_t)l->Pair("transform_hash", 0);
        layer.op = (uint8_t)l->Pair("op", 0);
        layer.path = (uint8_t)l->Pair("path", 0);
        layer.slot = (uint8_t)l->Pair("slot", 0);
        m.layers.push_back(layer);
    }
    if (m.layers.empty()) node.Fail("has no layers");
    return m;
}

CntBinaryMaterial Binary(const CntNode& node) {
    CntBinaryMaterial m;
    m.flags = (uint8_t)node.U32Or("flags", 0);
    m.amatIndex = (uint8_t)node.U32Or("material_file", 0);
    m.animHash = node.U32Or("anim_hash", 0);
    for (const CntNode* t : node.All("texture"))
        m.textures.push_back({(uint16_t)t->Pair("flags", 0), (uint8_t)t->Pair("path", 0), (uint8_t)t->Pair("slot", 0)});
    // The name comes first on the source line but last in the structure. Unlike layers, textures,
    // constants and transforms may all be absent.
    for (const CntNode* c : node.All("constant")) m.constants.push_back({c->U32(1), c->U32(2), c->Str(0)});
    for (const CntNode* t : node.All("transform")) m.transforms.push_back({t->U32(0), t->U32(1)});
    return m;
}

// The signatures come from the file level, so geometry and skeleton carry the same pair. Of
// block_flags only bit 0 reaches the written header; CntModelBlockFlags works out the rest.
CntGeometry Geometry(const CntNode& node, const CntNode& root) {
    CntGeometry g;
    g.blockFlags = node.U32Or("block_flags", 0);
    g.optionWord = node.U32Or("option_word", 0);
    g.classFlags = node.U32Or("class_flags", 0);
    // The comma joins both assignments into one statement, so the if covers the two of them.
    if (const CntNode* r = node.Find("reduction")) g.reduction[0] = r->F32(0), g.reduction[1] = r->F32(1);
    const CntNode& sig = root.Need("signatures");
    g.modelSignature = sig.U32(0);
    g.visSignature = sig.U32(1);
    for (const CntNode& c : node.children) {
        if (ICnt::GeometryEffectLine(c, &g)) continue;
        if (c.key == "layered") g.layered.push_back(Layered(c));
        else if (c.key == "binary") g.binary.push_back(Binary(c));
        else if (c.key == "geoset") g.geosets.push_back(Geoset(c));
        else if (c.key == "light") {
            CntLight l;
            l.type = (uint8_t)c.U32(0);
            for (int i = 0; i < 3; ++i) l.rgb[i] = (uint8_t)c.U32(1 + i);
            l.intensity = c.F32(4);
            l.nearRange = c.F32(5);
            l.farRange = c.F32(6);
            for (int i = 0; i < 3; ++i) l.position[i] = c.F32(7 + i);
            g.lights.push_back(l);
        } else if (c.key == "collision_box") {
            // collision_box CX CY CZ SX SY SZ: the eight corners and twelve triangles.
            CntCollisionMesh m;
            // Bits 0, 1 and 2 of i choose the side on x, y and z. Corner 5 (binary 101) of a box
            // of size 2 at the origin is (1,-1,1).
            for (int i = 0; i < 8; ++i)
                m.positions.push_back({c.F32(0) + ((i & 1) ? 0.5f : -0.5f) * c.F32(3),
                                       c.F32(1) + ((i & 2) ? 0.5f : -0.5f) * c.F32(4),
                                       c.F32(2) + ((i & 4) ? 0.5f : -0.5f) * c.F32(5)});
            // Six indices a face, in the order -z, +z, -y, +y, -x, +x, wound so that the edges
            // cross to the outward direction. The corners are shared between faces, as a collision
            // mesh has no normals.
            for (uint16_t i : {0, 2, 1, 1, 2, 3, 4, 5, 6, 6, 5, 7, 0, 1, 4, 4, 1, 5, 2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6,
                               1, 3, 5, 5, 3, 7})
                m.indices.push_back(i);
            g.collisionMeshes.push_back(m);
        }
    }
    return g;
}

// The time is the first value and the N components follow. N has to be named at the call, since
// the argument does not determine it. A time of 100000 ticks is one second.
template <size_t N>
CntKey<N> Key(const CntNode& line) {
    CntKey<N> k{line.U32(0), {}};
    for (size_t i = 0; i < N; ++i) k.value[i] = line.F32(1 + i);
    return k;
}

// Accepts a block without sequences or tracks; SkeletonHeader is what refuses such a skeleton.
CntSkeleton Skeleton(const CntNode& node, const CntNode& root) {
    CntSkeleton s;
    const CntNode& sig = root.Need("signatures");
    s.modelSignature = sig.U32(0);
    s.visSignature = sig.U32(1);
    s.flags = node.U32Or("flags", 0);
    s.classFlags = node.U32Or("class_flags", 0);
    s.distance = (float)node.NumOr("distance", 0);
    s.linkPoint = node.U32Or("link_point", 0);
    s.linkScale = (float)node.NumOr("link_scale", 0);
    s.transformChunkFlags = node.U32Or("transform_chunk_flags", 0);
    s.wideSoundEvents = node.U32Or("wide_sound_events", 0) != 0;
    s.textureAnimWord = node.U32Or("texture_anim_word", 0);
    for (const CntNode& c : node.children) {
        if (ICnt::SkeletonEffectLine(c, &s)) continue;
        if (c.key == "cylinder") {
            s.cylinders.push_back({c.U32(0), c.F32(1), c.F32(2), c.F32(3)});
        } else if (c.key == "action_point") {
            s.actionPoints.push_back({c.U32(0), {c.F32(1), c.F32(2), c.F32(3)}, c.U32(4), c.U32(5)});
        } else if (c.key == "track") {
            CntTrack t;
            if (const CntNode* p = c.Find("pivot")) {
                auto v = p->Floats<3>();
                for (int i = 0; i < 3; ++i) t.pivot[i] = v[i];
            }
            t.boneFlags = c.U32Or("bone_flags", 0);
            for (const CntNode* k : c.All("translate")) t.translations.push_back(Key<3>(*k));
            for (const CntNode* k : c.All("scale")) t.scales.push_back(Key<3>(*k));
            // Rotation keys are taken as three 16-bit words, without conversion from angles, so
            // they do not go through Key.
            for (const CntNode* k : c.All("rotate"))
                t.rotations.push_back({k->U32(0), {(uint16_t)k->U32(1), (uint16_t)k->U32(2), (uint16_t)k->U32(3)}});
            s.tracks.push_back(t);
        } else if (c.key == "tag") {
            s.tags.push_back({c.U32(0), (uint8_t)c.U32(1)});
        } else if (c.key == "sequence") {
            // Takes 3, 5 or 7 values. The optional ones come in pairs, so a line that gives a
            // first tag must give the end tag too; pairs left out keep the structure's defaults.
            CntSequence q{c.U32(0), c.I32(1), c.I32(2)};
            if (c.Count() > 3) q.firstTag = (uint8_t)c.U32(3), q.endTag = (uint8_t)c.U32(4);
            if (c.Count() > 5) q.loopStart = c.U32(5), q.value = c.F32(6);
            s.sequences.push_back(q);
        } else if (c.key == "sound_event") {
            CntSoundEvent e{c.I32(0), c.U32(1), (uint16_t)c.U32(2), (uint8_t)c.U32(3), c.F32(4)};
            for (int i = 0; i < 3; ++i) e.position[i] = (int16_t)c.I32(5 + i);
            s.soundEvents.push_back(e);
        } else if (c.key == "sound_group") {
            s.soundGroups.push_back({c.U32(0), c.U32(1), c.U32(2)});
        } else if (c.key == "model_event") {
            s.modelEvents.push_back({c.U32(0), (uint8_t)c.U32(1), (uint8_t)c.U32(2)});
        } else if (c.key == "vis_track") {
            CntVisTrack v{c.U32(0), c.U32(1), {}};
            // Everything after the first two values is a time, so a line of five values has three
            // times.
            for (size_t i = 2; i < c.Count(); ++i) v.times.push_back(c.U32(i));
            s.visTracks.push_back(v);
        } else if (c.key == "texture_anim") {
            CntTextureAnim a;
            a.flags = c.U32Or("flags", 0);
            a.hash = c.U32Or("hash", 0);
            for (const CntNode* k : c.All("translate")) a.translations.push_back(Key<3>(*k));
            for (const CntNode* k : c.All("scale")) a.scales.push_back(Key<3>(*k));
            s.textureAnims.push_back(a);
        }
    }
    return s;
}

// A camera without keys is complete: its scalar defaults to 1, and the three key lists are
// independent and may differ in length.
CntCamera Camera(const CntNode& node) {
    CntCamera c;
    c.id = node.U32Or("id", 0);
    if (const CntNode* p = node.Find("position")) {
        auto v = p->Floats<3>();
        for (int i = 0; i < 3; ++i) c.position[i] = v[i];
    }
    if (const CntNode* r = node.Find("rotation")) {
        auto v = r->Floats<4>();
        for (int i = 0; i < 4; ++i) c.rotation[i] = v[i];
    }
    c.scalar = (float)node.NumOr("scalar", 1);
    for (const CntNode* k : node.All("key_position"))
        c.positions.push_back({k->F32(0), {k->F32(1), k->F32(2), k->F32(3)}});
    for (const CntNode* k : node.All("key_rotation"))
        c.rotations.push_back({k->F32(0), {k->F32(1), k->F32(2), k->F32(3), k->F32(4)}});
    for (const CntNode* k : node.All("key_scalar")) c.scalars.push_back({k->F32(0), {k->F32(1)}});
    return c;
}

}  // namespace

// Both blocks are optional, and hasGeometry and hasSkeleton record which were present. The
// signatures line is needed only when at least one of them is.
CntModel CntModelFromSource(const CntNode& root, const CntCatalog& catalog) {
    CntModel m;
    m.type = root.U32Or("type", 2);
    const CntNode* geometry = root.Find("geometry");
    const CntNode* skeleton = root.Find("skeleton");
    m.hasGeometry = geometry != nullptr;
    m.hasSkeleton = skeleton != nullptr;
    if (geometry) m.geometry = Geometry(*geometry, root);
    if (skeleton) m.skeleton = Skeleton(*skeleton, root);
    for (const CntNode& c : root.children) {
        if (c.key == "texture") m.texturePaths.push_back(catalog.IdPath(c.Str(0), c.where));
        else if (c.key == "sound") m.soundPaths.push_back(catalog.IdPath(c.Str(0), c.where));
        else if (c.key == "material_file") m.materialPaths.push_back(catalog.IdPath(c.Str(0), c.where));
        else if (c.key == "event_file") m.modelEventFiles.push_back(catalog.IdPath(c.Str(0), c.where));
        else if (c.key == "anim_file") {
            // These two lists run in parallel, the resolved path and the name as written, so they
            // must be extended together.
            m.animFiles.push_back(catalog.IdPath(c.Str(0), c.where));
            m.animFileNames.push_back(c.Str(0));
        }
        else if (c.key == "collision_record") m.collisionRecords.push_back({c.U32(0), c.F32(1), c.F32(2), c.F32(3)});
        else if (c.key == "outline_point") {
            // outline_point GROUP FLAGS PORTAL PORTALGROUP X Y Z: a path outline point, which
            // shares the collision records' 16 bytes: four bytes, then three floats.
            uint32_t head = 0;
            for (size_t i = 0; i < 4; ++i) {
                if (c.U32(i) > 0xFF) c.Fail("outline point bytes are 0-255");
                // The first value lands in the low byte, as 8 * i is computed before the shift: 1
                // 2 0 3 gives 0x03000201. The range test above keeps a value from spilling into
                // its neighbour.
                head |= c.U32(i) << 8 * i;
            }
            m.collisionRecords.push_back({head, c.F32(4), c.F32(5), c.F32(6)});
        }
        else if (c.key == "camera") m.cameras.push_back(Camera(c));
        else if (c.key == "plane_box") {
            // plane_box KIND CX CY CZ SX SY SZ: the six outward planes (n . p + d <= 0 inside).
            CntPlaneSet set{c.U32(0), {}};
            for (int axis = 0; axis < 3; ++axis)
                for (int sign = -1; sign <= 1; sign += 2) {
                    std::array<float, 4> p{0, 0, 0, 0};
                    p[axis] = (float)sign;
                    // The distance is minus the projection of the face centre on the normal. For
                    // centre 10 and size 4 on x, the positive side gives -(10 + 2) = -12, so x <=
                    // 12 is inside; the negative side gives -(-10 + 2) = 8, so -x + 8 <= 0 means x
                    // >= 8.
                    p[3] = -(sign * c.F32(1 + axis) + c.F32(4 + axis) / 2);
                    set.planes.push_back(p);
                }
            m.planeSets.push_back(set);
        }
    }
    return m;
}
