// Diagnostic models: an instance may carry one extra graphics model that shows what its look
// hides: its collision pieces (type 1, each in its flags' colour), its position-only geosets
// and path lines (2, with the pieces 3), its flat paths (4), a posed copy of itself showing
// normal lines (5) or bone counts (6), its bounding cylinders (7 and 8), the range of its
// lights (9) and its sound events' places and ranges (10). A collision piece comes from its
// plane set: each plane's large square clipped by every other plane.

#include <cmath>

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"
#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrMat.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrShape.h"
#include "Engine/Gr/GrTransform.h"
#include "Engine/Model/Intern/MdlDiag.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "Engine/Model/Intern/MdlObject.h"
#include "Engine/Model/Model.h"

namespace {

// Combined by OR with the file id in ModelEffectModelBuild, which sets the top bits of a
// diagnostic model's tag.
constexpr uint32_t MODEL_DIAG_TAG = 0xD0000000;
constexpr uint32_t MODEL_DIAG_SEGMENTS = 30;
// The reach from the centre along each of the two axes, so a side is twice this long.
constexpr float MODEL_DIAG_SQUARE = 100000;
constexpr uint32_t MODEL_DIAG_MAX_PLANES = 256;  // keeps a piece within 16-bit indices
constexpr uint32_t MODEL_SOUND_EVENT_BYTES = 18;
constexpr float MODEL_DIAG_SOUND_RANGE = 1080;  // an event without its own range

// Doubles: the squares are far larger than the pieces they are clipped down to.
struct V3 {
    double x, y, z;
};
V3 operator+(V3 a, V3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
V3 operator*(V3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
V3 Unit(V3 a) {
    const double l = std::sqrt(Dot(a, a));
    // A zero vector comes back unchanged instead of being divided by zero.
    return l > 0 ? a * (1 / l) : a;
}

// Keeps the part of the polygon where n.p + w < 0; points within 1e-8 of the plane are on it.
std::vector<V3> Clip(const std::vector<V3>& poly, V3 n, double w) {
    std::vector<V3> out;
    for (size_t i = 0; i < poly.size(); ++i) {
        // The last corner pairs with the first, so the closing edge is clipped too.
        const V3 p = poly[i], q = poly[(i + 1) % poly.size()];
        const double dp = Dot(n, p) + w, dq = Dot(n, q) + w;
        const bool pin = dp <= 1e-8, qin = dq <= 1e-8;
        // Pushing the kept corner before the crossing point on its edge preserves the order around
        // the polygon. A polygon wholly outside comes back empty.
        if (pin) out.push_back(p);
        if (pin != qin && std::fabs(dp - dq) > 0) {
            // The share of the way from p to q at which the distance becomes zero: with dp = -1
            // and dq = 3 it is 0.25.
            const double t = dp / (dp - dq);
            out.push_back(p + (q + p * -1) * t);
        }
    }
    return out;
}

// The submodels of a diagnostic model as they are gathered; geosets made here are closed
// once the model holds its own references.
struct Parts {
    std::vector<HGrGeoset> geosets, made;
    std::vector<HGrMaterial> materials;
    std::vector<uint32_t> colors;

    // The three lists must stay parallel, so a null geoset adds to none of them. Pass own only for
    // a geoset created here; Create closes those, and borrowed ones stay with their owner.
    void Add(HGrGeoset g, HGrMaterial m, uint32_t color, bool own) {
        if (!g) return;
        geosets.push_back(g);
        materials.push_back(m);
        colors.push_back(color);
        if (own) made.push_back(g);
    }
    void AddPositions(const std::vector<float>& positions, const std::vector<uint16_t>& indices, HGrMaterial m,
                      uint32_t color) {
        Add(GrGeosetCreate((uint32_t)positions.size() / 3, GR_FVF_POSITION, positions.data(), (uint32_t)indices.size(),
                           indices.data(), 0),
            m, color, true);
    }
    void AddMeshes(const MdlDiagMeshes& meshes, HGrMaterial m) {
        for (const MdlDiagMesh& mesh : meshes) AddPositions(mesh.positions, mesh.indices, m, 0xFFFFFFFF);
    }
    HGrModel Create() {
        // Nothing gathered gives null rather than an empty model.
        HGrModel out = geosets.empty() ? nullptr
                                       : GrModelCreate((uint32_t)geosets.size(), geosets.data(), materials.data(),
                                                       nullptr, colors.data());
        for (HGrGeoset g : made) HandleClose(HandleOf(g));
        // Keeps a second call from closing the same handles again.
        made.clear();
        return out;
    }
};

void AddCollisionPieces(HFile file, Parts* parts) {
    Array<uint32_t> flags, counts;
    Array<float> planes;
    ModelReadCollisionPlanes(file, &flags, &counts, &planes);
    uint32_t at = 0;
    for (uint32_t i = 0; i < flags.Count(); ++i) {
        // The planes of all pieces lie in one run, four floats each. With counts 6 and 4, the
        // second piece starts at plane 6, which is float 24. The position must advance even for
        // pieces skipped below.
        const float* set = planes.Ptr() + 4ull * at;
        at += counts[i];
        std::vector<float> positions;
        std::vector<uint16_t> indices;
        IMdlDiagPiece(set, counts[i], &positions, &indices);
        if (indices.empty()) continue;
        parts->AddPositions(positions, indices, ModelBuiltinMtl(MODEL_MTL_PLAIN), IMdlDiagPieceColor(flags[i]));
    }
}

std::vector<MdlDiagPoint> PathPoints(HFile file) {
    Array<uint8_t> records;
    ModelReadCollision(file, nullptr, nullptr, &records, nullptr);
    std::vector<MdlDiagPoint> points;
    IMdlDiagPathPoints(records.Ptr(), records.Count() / MODEL_DIAG_POINT_BYTES, &points);
    return points;
}

// Types 1 to 4: the collision pieces, the position-only geosets, the path lines.
HGrModel CollisionModel(const CModel* model, uint32_t type) {
    const ModelGeom* geom = model->m_geom;
    Parts parts;
    // These meshes belong to the geometry and are only borrowed, hence the false. They need no
    // collision file, so types 2 and 3 can show something even if the load fails.
    if (type == 2 || type == 3)
        for (uint32_t i = 0; i < geom->m_collisionCount; ++i)
            parts.Add(geom->m_collisionMeshes[i], ModelBuiltinMtl(MODEL_MTL_TRANS_BLUE), 0xFFFFFFFF, false);
    uint32_t error = 0;
    HFile file = ModelLoadCollision(geom->m_name, &error);
    if (file) {
        if (type == 2 || type == 3) {
            MdlDiagMeshes lines[2];
            IMdlDiagPathQuads(PathPoints(file), lines);
            parts.AddMeshes(lines[0], ModelBuiltinMtl(MODEL_MTL_TRANS_RED));
            parts.AddMeshes(lines[1], ModelBuiltinMtl(MODEL_MTL_TRANS_GREEN));
        } else if (type == 4) {
            MdlDiagMeshes flat[3];
            IMdlDiagFlatPaths(PathPoints(file), flat);
            parts.AddMeshes(flat[0], ModelBuiltinMtl(MODEL_MTL_RED));
            parts.AddMeshes(flat[1], ModelBuiltinMtl(MODEL_MTL_GREEN));
            parts.AddMeshes(flat[2], ModelBuiltinMtl(MODEL_MTL_WHITE));
        }
        // Type 3 is type 2 with the pieces added. The file must stay open until this last read.
        if (type == 1 || type == 3) AddCollisionPieces(file, &parts);
        HandleClose(HandleOf(file));
    }
    return parts.Create();
}

// Types 5 and 6: a copy of the built model whose geosets with normals (5) or skinning (6)
// show their lines or bone counts instead; the copy is posed with the model every frame.
HGrModel MeshModel(CModel* model, uint32_t type) {
    const ModelGeom* geom = model->m_geom;
    // Without a ready model and its geosets there is nothing to copy, and the caller ends up with
    // no diagnostic model.
    if (!(model->m_flags & MODEL_FLAG_READY) || !model->m_grModel || !geom->m_geosets) return nullptr;
    HGrModel copy = GrModelClone(model->m_grModel);
    const uint32_t submodels = IGrModelGetSubmodelCount(IGrModelFromHandle(copy));
    const ModelMtls* opaque = model->m_iOpaqueMtls;
    // Submodel i is paired with geoset i; the smaller of the two counts ends the loop.
    for (uint32_t i = 0; i < geom->m_geoCount && i < submodels; ++i) {
        const MdlGeoset& s = geom->m_geoHdrs[i];
        MdlDiagVertices v;
        const bool replaced = type == 5 ? IMdlDiagNormalLines(s, &v) : IMdlDiagSkinView(s, &v);
        HGrGeoset g = nullptr;
        if (replaced && !v.indices.empty()) {
            // The vertex data is a flat list of 32-bit words, so its length divided by the words
            // per vertex gives the vertex count: 70 words at 28 bytes per vertex make 10 vertices.
            const uint32_t words = GrFvfGetVertexSize(v.fvf) / 4;
            // Takes over the source geoset's groups and transforms, so the replacement is bound to
            // the same bones as the mesh it stands in for.
            g = GrGeosetCreateGrouped((uint32_t)(v.words.size() / words), v.fvf, v.words.data(),
                                      (uint32_t)v.indices.size(), v.indices.data(), s.groupCount, s.groupCounts,
                                      s.groupTransformCount, s.groupTransforms, 0);
        }
        if (g) {
            GrModelSetGeometry(copy, i, g);
            GrModelSetMaterial(copy, i, ModelBuiltinMtl(type == 5 ? MODEL_MTL_WHITE_400000 : MODEL_MTL_ERROR));
            HandleClose(HandleOf(g));
        } else if (opaque && s.materialIndex < opaque->mtlCount && opaque->mtls[s.materialIndex]) {
            // A submodel without a replacement keeps its geometry and gets its opaque material,
            // provided the table exists and has an entry for it.
            GrModelSetMaterial(copy, i, opaque->mtls[s.materialIndex]);
        }
    }
    // ModelEffectModelRebuild clears this flag again before it builds another type.
    model->m_flags |= MODEL_FLAG_EFFECT_MODEL_POSED;
    return copy;
}

// Makes one geoset and one material per shape, in the same order, so that equal indices belong
// together.
HGrModel ShapeModel(const std::vector<MdlDiagShape>& shapes) {
    if (shapes.empty()) return nullptr;
    std::vector<HGrGeoset> geosets;
    std::vector<HGrMaterial> materials;
    for (const MdlDiagShape& s : shapes) {
        // The meaning of a and b depends on the kind: for a box they are its two corners; for a
        // cylinder a holds x, y and radius, and b the lower and upper z.
        if (s.kind == MdlDiagShape::BOX) {
            const MathVec3 lo = {s.a[0], s.a[1], s.a[2]}, hi = {s.b[0], s.b[1], s.b[2]};
            geosets.push_back(GrGeosetCreateBox(&lo, &hi));
        } else {
            const float z[2] = {s.b[0], s.b[1]};
            geosets.push_back(GrGeosetCreateCylinder(s.a[0], s.a[1], s.a[2], z, MODEL_DIAG_SEGMENTS));
        }
        materials.push_back(GrMaterialCreateColor(&s.color, s.materialFlags, 0));
    }
    HGrModel out = GrModelCreate((uint32_t)geosets.size(), geosets.data(), materials.data(), nullptr, nullptr);
    for (HGrGeoset g : geosets) HandleClose(HandleOf(g));
    // Unlike the built-in materials used by Parts, these were created here and so must be closed
    // too.
    for (HGrMaterial m : materials) HandleClose(HandleOf(m));
    return out;
}

// Accepts the two heights in either order and stores the smaller first, as IMdlDiagShapes passes
// negated values.
MdlDiagShape Cylinder(float x, float y, float radius, float z0, float z1, uint32_t color, uint32_t flags) {
    MdlDiagShape s = {MdlDiagShape::CYLINDER, {x, y, radius}, {std::fmin(z0, z1), std::fmax(z0, z1), 0}, color, flags};
    return s;
}

}  // namespace

uint32_t IMdlDiagPieceColor(uint32_t flags) {
    // Flags of zero give opaque black. Flags with none of the tested bits, such as 0x10, give a
    // translucent black instead.
    if (!flags) return 0xFF000000;
    uint32_t rgb = 0;
    // The first match wins, so 0x1 hides all other bits. The test for exactly 12 has to precede
    // the one for 0x4, which 12 also contains; 28 is not 12 and therefore falls through to the
    // colour of 0x4.
    if (flags & 0x1) rgb = 0x00FF00;
    else if (flags & 0x2) rgb = 0x0000FF;
    else if (flags == 12) rgb = 0xCF6060;
    else if (flags & 0x4) rgb = 0xFFFF00;
    else if (flags & 0x8) rgb = 0x00FFFF;
    return 0x60000000 | rgb;
}

void IMdlDiagPiece(const float* planes, uint32_t planeCount, std::vector<float>* positions,
                   std::vector<uint16_t>* indices) {
    // Leaves both lists as they were, so AddCollisionPieces sees no indices and skips the piece.
    if (planeCount > MODEL_DIAG_MAX_PLANES) return;
    for (uint32_t i = 0; i < planeCount; ++i) {
        const V3 n = {planes[4 * i], planes[4 * i + 1], planes[4 * i + 2]};
        const double w = planes[4 * i + 3];
        // For the normal (2, 0, 0) and w = 1 this gives (-2, 0, 0), where the plane equation
        // yields -3 instead of 0, so the plane is skipped. The negated comparison below also
        // rejects a NaN.
        const V3 centre = n * -w;
        // The plane's point nearest the origin lies on it only for a unit normal.
        if (!IMdlDiagDrawable((float)w) || !(std::fabs(Dot(n, centre) + w) < 1e-2)) continue;
        const V3 down = {0, 0, -1};
        // A cross product with a nearly parallel vector is too short to give a reliable direction,
        // so a normal within 0.95 of vertical uses the x axis instead. Together u and v span the
        // plane.
        const V3 u = Unit(Cross(n, std::fabs(Dot(n, down)) > 0.95 ? V3{1, 0, 0} : down));
        const V3 v = Cross(n, u);
        std::vector<V3> poly = {centre + u * MODEL_DIAG_SQUARE + v * MODEL_DIAG_SQUARE,
                                centre + u * -MODEL_DIAG_SQUARE + v * MODEL_DIAG_SQUARE,
                                centre + u * -MODEL_DIAG_SQUARE + v * -MODEL_DIAG_SQUARE,
                                centre + u * MODEL_DIAG_SQUARE + v * -MODEL_DIAG_SQUARE};
        // Stops as soon as fewer than three corners remain; such a plane adds no face to the
        // piece.
        for (uint32_t j = 0; j < planeCount && poly.size() >= 3; ++j)
            if (j != i) poly = Clip(poly, {planes[4 * j], planes[4 * j + 1], planes[4 * j + 2]}, planes[4 * j + 3]);
        if (poly.size() < 3) continue;
        // Faces share no corners: each appends its own, and its indices count from here.
        const uint16_t first = (uint16_t)(positions->size() / 3);
        for (const V3& p : poly) positions->insert(positions->end(), {(float)p.x, (float)p.y, (float)p.z});
        // A fan around the first corner, which works because a clipped square stays convex. Four
        // corners give the triangles 0, 1, 2 and 0, 2, 3.
        for (uint16_t k = 1; k + 1u < poly.size(); ++k)
            indices->insert(indices->end(), {first, (uint16_t)(first + k), (uint16_t)(first + k + 1)});
    }
}

void IMdlDiagShapes(const ModelGeom* geom, const ModelSkel* skel, uint32_t type, std::vector<MdlDiagShape>* out) {
    if (type == 7 || type == 8) {
        const MdlCylinder& c = skel->m_cylinders[type - 7];
        const float a = c.top, b = c.bottom;
        // The span runs from the top to the bottom if the bottom is above 0, otherwise to 0; a
        // negative top spans 0 to the top and ignores the bottom. Both ends are then negated: top
        // 50 and bottom 10 give z from -50 to -10, and top -20 gives 0 to 20.
        float from = a, to = 0;
        if (a < 0) {
            from = 0;
            to = a;
        } else if (b > 0) {
            to = b;
        }
        if (c.radius > 0 && IMdlDiagDrawable(c.radius) && IMdlDiagDrawable(a) && IMdlDiagDrawable(b))
            out->push_back(Cylinder(0, 0, c.radius, -from, -to, 0x80808080, 0));
    } else if (type == 9 && geom->m_lightCount) {
        // One fixed cylinder, however many lights there are; their own values are not read.
        out->push_back(Cylinder(0, 0, 100, -5000, 5000, 0xA8FFFF00, 0));
    } else if (type == 10 && skel->m_soundEventCount) {
        // The sequence indices, 4 bytes per event, come first; with 3 events the records start at
        // byte 12.
        const uint8_t* records = skel->m_soundEvents + 4ull * skel->m_soundEventCount;
        for (uint32_t i = 0; i < skel->m_soundEventCount; ++i) {
            const uint8_t* e = records + (size_t)MODEL_SOUND_EVENT_BYTES * i;
            const float range = ByteLoadLeF32(e + 8);
            // The coordinates are signed 16-bit values, so the cast must come before the widening:
            // 0xFFF6 is -10, not 65526.
            const float x = (int16_t)ByteLoadLe16(e + 12), y = (int16_t)ByteLoadLe16(e + 14),
                        z = (int16_t)ByteLoadLe16(e + 16);
            out->push_back({MdlDiagShape::BOX, {x - 5, y - 5, z - 5}, {x + 5, y + 5, z + 5}, 0xA80000FF, 384});
            // Only a range of exactly 0 takes the default. A negative or undrawable one shows the
            // box without a cylinder.
            const float radius = range != 0 ? range : MODEL_DIAG_SOUND_RANGE;
            if (radius > 0 && IMdlDiagDrawable(radius))
                out->push_back(Cylinder(x, y, radius, z - 50, z, 0x7F00FF00, 320));
        }
    }
}

uint32_t ModelEffectModelBuild(CModel* model, uint32_t type) {
    // Assigning over an existing model would lose its handle, so ModelEffectModelRebuild closes
    // and clears it first.
    ASSERT_TEXT(!model->m_grEffectModel, "!m_grEffectModel");
    if (type < 1 || type > 10) return 0;
    HGrModel built = nullptr;
    if (type <= 4) {
        built = CollisionModel(model, type);
    } else if (type <= 6) {
        built = MeshModel(model, type);
    } else {
        std::vector<MdlDiagShape> shapes;
        IMdlDiagShapes(model->m_geom, model->m_skel, type, &shapes);
        built = ShapeModel(shapes);
        // The bounding cylinders get an identity world transform here, and the push and pop leave
        // the current world matrix as it was. Types 9 and 10 are not given a transform at this
        // point.
        if (built && type <= 8) {
            GrTransformPush(GR_TRANSFORM_WORLD);
            GrTransformIdentity(GR_TRANSFORM_WORLD);
            GrModelSetTransform(built, 0);
            GrTransformPop(GR_TRANSFORM_WORLD, 1);
        }
    }
    // May be null when there was nothing to show. The function still returns 1, as 0 is kept for
    // types outside 1 to 10.
    model->m_grEffectModel = built;
    if (built) {
        uint32_t stream = 0;
        model->m_flags |= MODEL_FLAG_ACTIVE;
        GrModelSetTag(built, ExtractArchiveFileId(model->m_geom->m_name, &stream) | MODEL_DIAG_TAG);
    }
    return 1;
}

void ModelEffectModelRebuild(CModel* model) {
    if (model->m_grEffectModel) HandleClose(HandleOf(model->m_grEffectModel));
    // Must be null before the build, which asserts it. With type 0 nothing is built and the
    // instance is left without a diagnostic model.
    model->m_grEffectModel = nullptr;
    // Only types 5 and 6 set this flag, so it must not survive a change to another type.
    model->m_flags &= ~MODEL_FLAG_EFFECT_MODEL_POSED;
    if (model->m_effectModelType) ModelEffectModelBuild(model, model->m_effectModelType);
}
