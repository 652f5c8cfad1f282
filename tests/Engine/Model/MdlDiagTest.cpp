/*
 * Checks the diagnostic views in three layers. Pure helpers come first, turning flags, planes,
 * cylinders, path points and vertex words into colours and small meshes that are compared number
 * by number. The tests on instances then switch a loaded model between views with
 * ModelSetEffectModel, where a numeric type picks the view and 0 removes it, and look at the
 * graphics model it leaves in m_grEffectModel. A view with nothing to draw leaves that handle
 * null, so the tests assert it before they read submodels or vertex buffers from it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Gr/GrFvf.h"
#include "Engine/Gr/GrGeoset.h"
#include "Engine/Gr/GrModel.h"
#include "Engine/Gr/GrModelTypes.h"
#include "Engine/Model/Intern/MdlDiag.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/LogCapture.h"

// Diagnostic models: the shapes and colours they show, and the models built on instances of
// the test archive's prop (which has collision plane sets) and of small loose files.

using namespace MdlTest;

namespace {

using MdlDiag = ModelFiles;

TEST(MdlDiagShapes, CollisionPiecesTakeTheColourOfTheirFlags) {
    // The pairs pin down which flag wins. 3 gives the colour of 1, so bit 1 is ignored once bit 0
    // is set. 12 has a colour of its own rather than that of 4 or 8, so the two bits together must
    // be told apart before either alone. 20 is 16 + 4 and looks like 4.
    const uint32_t cases[][2] = {{0, 0xFF000000},  {1, 0x6000FF00}, {3, 0x6000FF00},  {2, 0x600000FF},
                                 {12, 0x60CF6060}, {4, 0x60FFFF00}, {20, 0x60FFFF00}, {8, 0x6000FFFF}};
    for (const auto& c : cases) EXPECT_EQ(IMdlDiagPieceColor(c[0]), c[1]) << c[0];
}

TEST(MdlDiagShapes, APieceIsItsPlanesClippedByEachOther) {
    // A box from (-1, -2, -3) to (1, 2, 3): inside where n.p + w <= 0.
    const float planes[] = {1, 0, 0, -1, -1, 0, 0, -1, 0, 1, 0, -2, 0, -1, 0, -2, 0, 0, 1, -3, 0, 0, -1, -3};
    // Each of the six planes yields one face with four corners of its own, not shared with its
    // neighbours: 6 * 4 corners * 3 floats = 72 positions, and two triangles a face = 36 indices.
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    IMdlDiagPiece(planes, 6, &positions, &indices);
    EXPECT_EQ(positions.size(), 6u * 4 * 3);
    EXPECT_EQ(indices.size(), 6u * 2 * 3);
    const float limit[3] = {1, 2, 3};
    // i % 3 is the axis, so every coordinate must lie on a box side: x at 1, y at 2, z at 3, in
    // either sign. A face left unclipped would have corners further out and fail here.
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(std::fabs(positions[i]), limit[i % 3], 1e-3f) << i;
    // A plane that is not a unit normal's is left out; a piece of one plane is its square.
    const float scaled[] = {2, 0, 0, -1};
    // Both vectors still hold the box, so they are emptied for the final check to speak of the
    // second call alone.
    positions.clear();
    indices.clear();
    IMdlDiagPiece(scaled, 1, &positions, &indices);
    EXPECT_TRUE(indices.empty());
}

// Sizes the graphics engine could not bound show nothing.
TEST(MdlDiagShapes, ACylinderOfNoDrawableSizeIsLeftOut) {
    // Values are radius, top and bottom. They cover a radius that is no number, a negative one, an
    // infinite top, and a bottom that is finite but too large at 3e7.
    const float bad[][3] = {{NAN, 72, 0}, {-5, 72, 0}, {30, INFINITY, 0}, {30, 72, 3e7f}};
    for (const auto& c : bad) {
        ModelSkel skel(u"s");
        skel.m_cylinders[0] = {c[0], c[1], c[2]};
        ModelGeom geom(u"g");
        std::vector<MdlDiagShape> shapes;
        // Type 7 draws m_cylinders[0]; type 8, used in the next test, draws m_cylinders[1]. The
        // geometry stays empty because these two views need the skeleton's data only.
        IMdlDiagShapes(&geom, &skel, 7, &shapes);
        EXPECT_TRUE(shapes.empty()) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST(MdlDiagShapes, BoundingCylindersSpanTheirHeights) {
    struct Case {
        float top, bottom, z0, z1;
    } cases[] = {{180, 0, -180, 0}, {10, 40, -40, -10}, {-20, 5, 0, 20}};
    // Heights count upwards while z grows downwards, so they change sign, and the lower z comes
    // first whichever way round the file has them: 10 and 40 become -40 to -10. The third case is
    // not a plain negation: -20 and 5 would give -5 to 20, but the expected span is 0 to 20.
    for (const Case& c : cases) {
        ModelSkel skel(u"s");
        skel.m_cylinders[1] = {30, c.top, c.bottom};
        ModelGeom geom(u"g");
        std::vector<MdlDiagShape> shapes;
        IMdlDiagShapes(&geom, &skel, 8, &shapes);
        ASSERT_EQ(shapes.size(), 1u);
        EXPECT_EQ(shapes[0].kind, MdlDiagShape::CYLINDER);
        EXPECT_EQ(shapes[0].a[2], 30.0f);
        EXPECT_EQ(shapes[0].b[0], c.z0) << c.top;
        EXPECT_EQ(shapes[0].b[1], c.z1) << c.top;
        EXPECT_EQ(shapes[0].color, 0x80808080u);
    }
}

TEST_F(MdlDiag, ASoundEventWithoutARangeShowsOneOf1080) {
    CntModel m = Quad();
    m.soundPaths = {u"chime.wav"};
    CntSoundEvent e;
    e.time = 0;
    e.sequenceId = 0x1234;
    // A distance of 0 stands for no range, which is what brings in the radius of 1080 checked
    // below.
    e.distance = 0;
    e.position[0] = 10;
    e.position[1] = 20;
    e.position[2] = -30;
    m.skeleton.soundEvents = {e};
    HModel model = CreateHandle(m);
    const CModel* o = Object(model);
    std::vector<MdlDiagShape> shapes;
    IMdlDiagShapes(o->m_geom, o->m_skel, 10, &shapes);
    // One event makes two shapes, in this order. The box reaches 5 units from the event's point,
    // so x = 10 starts at 5 and z = -30 ends at -25. The cylinder stands on the point and rises 50
    // units, from z = -30 up to -80.
    ASSERT_EQ(shapes.size(), 2u);
    EXPECT_EQ(shapes[0].kind, MdlDiagShape::BOX);
    EXPECT_EQ(shapes[0].a[0], 5.0f);
    EXPECT_EQ(shapes[0].b[2], -25.0f);
    EXPECT_EQ(shapes[0].color, 0xA80000FFu);
    EXPECT_EQ(shapes[0].materialFlags, 384u);
    EXPECT_EQ(shapes[1].kind, MdlDiagShape::CYLINDER);
    EXPECT_EQ(shapes[1].a[2], 1080.0f);
    EXPECT_EQ(shapes[1].b[0], -80.0f);
    EXPECT_EQ(shapes[1].b[1], -30.0f);
    EXPECT_EQ(shapes[1].color, 0x7F00FF00u);
    EXPECT_EQ(shapes[1].materialFlags, 320u);

    ModelSetEffectModel(model, 10);
    ASSERT_NE(Object(model)->m_grEffectModel, nullptr);
    // Each shape becomes one submodel, so the box and the cylinder give two. Type 0 afterwards
    // must leave no handle behind.
    EXPECT_EQ(IGrModelGetSubmodelCount(IGrModelFromHandle(Object(model)->m_grEffectModel)), 2u);
    ModelSetEffectModel(model, 0);
    EXPECT_EQ(Object(model)->m_grEffectModel, nullptr);
}

TEST_F(MdlDiag, ThePropsCollisionPiecesShowInTheirColours) {
    CContentArchive archive;
    const float at[3] = {0, 0, 0};
    HModel prop =
        ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_PROP).c_str(), at, MODEL_FLAG_SILENT, nullptr);
    m_models.push_back(prop);
    ModelSetEffectModel(prop, 1);
    const CModel* o = Object(prop);
    ASSERT_NE(o->m_grEffectModel, nullptr);
    GrModel* g = IGrModelFromHandle(o->m_grEffectModel);
    // Stops the test here if the count differs, since the lines below index submodels 0 and 1.
    ASSERT_EQ(IGrModelGetSubmodelCount(g), 2u);
    // Its plane sets: a sight blocker (flags 4) and a kind-0 set (flags 12).
    EXPECT_EQ(IGrModelGetSubmodel(g, 0)->color, 0x60FFFF00u);
    EXPECT_EQ(IGrModelGetSubmodel(g, 1)->color, 0x60CF6060u);
    // The tag is the prop's own content id with high bits set on top, which keeps it different
    // from the plain id.
    EXPECT_EQ(IGrModelGetTag(g), TvContent::MODEL_PROP | 0xD0000000u);
    EXPECT_TRUE(o->m_flags & MODEL_FLAG_ACTIVE);
}

TEST_F(MdlDiag, ModelsWithoutTheDataShowNothing) {
    HModel model = CreateHandle(Quad());
    CLogCapture log;  // the missing collision file is logged
    // The plain quad has no collision pieces, paths or sound events. Setting a type that finds no
    // data must end with a null handle, not with an empty model.
    for (uint32_t type : {1u, 2u, 9u, 10u}) {
        ModelSetEffectModel(model, type);
        EXPECT_EQ(Object(model)->m_grEffectModel, nullptr) << type;
    }
    ModelSetEffectModel(model, 7);  // every skeleton has its cylinders
    EXPECT_NE(Object(model)->m_grEffectModel, nullptr);
}

// --- Path lines ------------------------------------------------------------------------------

constexpr uint8_t SINGLE = MODEL_FLAG_COLLISION_SINGLE, END = MODEL_FLAG_COLLISION_END;

// The z range of a quad of four corners, and whether it stands upright over (x0, y0)-(x1, y1).
struct QuadSpan {
    float x0, y0, x1, y1, zTop, zBottom;
};
QuadSpan Span(const MdlDiagMesh& m, size_t quad) {
    // A quad is four corners of three floats, hence the 12. The corners run top start, top end,
    // bottom end, bottom start, so c[2] is the top at the start and c[8] the bottom at the end. On
    // a sloping line the two heights belong to different ends.
    const float* c = m.positions.data() + 12 * quad;
    return {c[0], c[1], c[3], c[4], c[2], c[8]};
}

TEST(MdlDiagPath, LinesStandAsQuadsByTheirKind) {
    // A wide line of three points, a single point, a narrow line of two.
    const std::vector<MdlDiagPoint> points = {{0, 0, -10, 0, 0},    {100, 0, -20, 0, 0}, {100, 50, -30, END, 0},
                                              {7, 7, 7, SINGLE, 0}, {0, 0, 0, 0, 3},     {0, 80, 0, END, 3}};
    MdlDiagMeshes out[2];
    // A point is x, y, z, flags and kind. Kind 0 goes to out[0] as wide quads and kind 3 to out[1]
    // as narrow ones. The single point adds no quad, which is why out[0] holds just the two
    // segments of the first line.
    IMdlDiagPathQuads(points, out);
    ASSERT_EQ(out[0].size(), 1u);
    ASSERT_EQ(out[1].size(), 1u);
    ASSERT_EQ(out[0][0].positions.size(), 2u * 4 * 3);
    // Every quad is two triangles over its own four vertices, so the second repeats the pattern of
    // the first with 4 added.
    EXPECT_EQ(out[0][0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
    const QuadSpan wide = Span(out[0][0], 1);
    EXPECT_EQ(wide.x0, 100.0f);
    EXPECT_EQ(wide.y1, 50.0f);
    EXPECT_EQ(wide.zTop, -120.0f);  // 100 above and below the line at each end
    // Float 8 of the second quad is the z of its third corner, the bottom under the line's end:
    // -30 + 100 = 70, written here as the top at -130 plus the full height of 200.
    EXPECT_EQ(out[0][0].positions[12 + 8], -130.0f + 200);
    ASSERT_EQ(out[1][0].positions.size(), 4u * 3);
    const QuadSpan narrow = Span(out[1][0], 0);
    EXPECT_EQ(narrow.zTop, -25.0f);  // z grows downwards: 25 units above
    EXPECT_EQ(narrow.zBottom, 0.0f);
}

// Lines that break the data's own rules end there, logged, with what came before kept.
TEST(MdlDiagPath, BrokenLinesEndWithALogLine) {
    // In the second case the first point ends a line at once and gives nothing, then 10 to 20 is a
    // proper line with one quad. In the last, the two segments touching the NAN point are dropped
    // and 20 to 30 remains, without a log line.
    struct Case {
        const char* what;
        std::vector<MdlDiagPoint> points;
        size_t quads;
        const char* logged;  // null: nothing
    } cases[] = {
        {"no end point", {{0, 0, 0, 0, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, 0, 0}}, 2, "has no end point"},
        {"begins at its end", {{0, 0, 0, END, 0}, {10, 0, 0, 0, 0}, {20, 0, 0, END, 0}}, 1, "begins at its end"},
        {"a lone start", {{0, 0, 0, 0, 0}}, 0, "has no end point"},
        {"unbounded point", {{0, 0, 0, 0, 0}, {NAN, 0, 0, 0, 0}, {20, 0, 0, 0, 0}, {30, 0, 0, END, 0}}, 1, nullptr},
    };
    for (const Case& c : cases) {
        // One capture covers both builders, so a case that should log nothing fails if either of
        // them writes a line.
        CLogCapture log;
        MdlDiagMeshes out[2];
        IMdlDiagPathQuads(c.points, out);
        // No quads means no mesh at all, so the list is tested for empty before its first mesh is
        // read. Twelve floats make one quad.
        EXPECT_EQ(out[0].empty() ? 0 : out[0][0].positions.size() / 12, c.quads) << c.what;
        MdlDiagMeshes flat[3];
        IMdlDiagFlatPaths(c.points, flat);
        EXPECT_EQ(flat[0].empty() ? 0 : flat[0][0].positions.size() / 12, c.quads) << c.what;
        if (c.logged) EXPECT_TRUE(log.Contains(c.logged)) << c.what;
        else EXPECT_TRUE(log.Lines().empty()) << c.what;
    }
}

// 16-bit indices reach 65536 vertices: a longer line goes on in a second mesh.
TEST(MdlDiagPath, ALongLineSpillsIntoASecondMesh) {
    std::vector<MdlDiagPoint> points;
    // 16386 points make 16385 segments. The first mesh takes 65536 / 4 = 16384 of them, with 4 *
    // 16383 + 3 = 65535 as its last index, and one quad is left for the second mesh, whose indices
    // start again at 0.
    for (uint32_t i = 0; i < 16386; ++i) points.push_back({(float)i, 0, 0, 0, 0});
    points.back().flags = END;
    MdlDiagMeshes out[2];
    IMdlDiagPathQuads(points, out);
    ASSERT_EQ(out[0].size(), 2u);
    EXPECT_EQ(out[0][0].positions.size(), 65536u * 3);
    EXPECT_EQ(out[0][1].positions.size(), 4u * 3);
    EXPECT_EQ(out[0][1].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(out[0][0].indices.back(), 65535u);
}

TEST(MdlDiagPath, FlatPathsAreStripsAndMarkers) {
    const std::vector<MdlDiagPoint> points = {
        {0, 0, -5, 0, 0}, {0, 100, -5, END, 0}, {30, 40, -9, SINGLE, 0}, {0, 0, 0, 0, 1}, {100, 0, 0, END, 1}};
    // The side is the direction turned a quarter, 10 units long for kind 0 and 5 for kind 1: along
    // +y it is (-10, 0), along +x it is (0, 5). A single point goes to out[2] whatever its kind,
    // as a square reaching 20 units each way, so (30, 40) spans 10 to 50 and 20 to 60. Heights
    // stay as given.
    MdlDiagMeshes out[3];
    IMdlDiagFlatPaths(points, out);
    ASSERT_EQ(out[0].size(), 1u);
    ASSERT_EQ(out[1].size(), 1u);
    ASSERT_EQ(out[2].size(), 1u);
    // Corners: start + side, end + side, end - side, start - side.
    EXPECT_EQ(out[0][0].positions, (std::vector<float>{-10, 0, -5, -10, 100, -5, 10, 100, -5, 10, 0, -5}));
    EXPECT_EQ(out[1][0].positions, (std::vector<float>{0, 5, 0, 100, 5, 0, 100, -5, 0, 0, -5, 0}));
    EXPECT_EQ(out[2][0].positions, (std::vector<float>{10, 20, -9, 50, 20, -9, 50, 60, -9, 10, 60, -9}));
}

TEST(MdlDiagPath, PointsAreReadFromCollisionRecords) {
    // Sixteen bytes: kind, flags, two bytes that reach no field of the point (the 9s), then three
    // little-endian floats. 0, 0, 0x80, 0x3F is 0x3F800000, which is 1.0.
    const uint8_t record[16] = {2, END, 9, 9, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40, 0, 0, 0x40, 0x40};
    std::vector<MdlDiagPoint> points;
    IMdlDiagPathPoints(record, 1, &points);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].x, 1.0f);
    EXPECT_EQ(points[0].y, 2.0f);
    EXPECT_EQ(points[0].z, 3.0f);
    EXPECT_EQ(points[0].flags, END);
    EXPECT_EQ(points[0].kind, 2);
}

// --- Normal lines and skin views ----------------------------------------------------------------

// A geoset header over vertices packed as 32-bit words.
MdlGeoset Geoset(uint32_t fvf, const std::vector<uint32_t>& words, const uint16_t* indices, uint32_t indexCount,
                 uint32_t groups, const uint32_t* groupCounts) {
    // The header only points into the caller's words, indices and group counts, so these must
    // outlive its use. Fields not set below stay zero.
    MdlGeoset s = {};
    s.fvf = fvf;
    s.vertices = (const uint8_t*)words.data();
    // The count follows from the format's vertex size: ten words of position, group, normal and
    // tangent are 40 bytes, so they make one vertex.
    s.vertexCount = (uint32_t)(words.size() * 4 / GrFvfGetVertexSize(fvf));
    s.indexCount[0] = indexCount;
    s.indices[0] = indices;
    s.groupCount = groups;
    s.groupCounts = groupCounts;
    return s;
}
uint32_t W(float f) {
    // Copies the bits without converting the value, so that floats can stand among integer words
    // in one vector: 1.0f becomes 0x3F800000. F is the way back.
    uint32_t w;
    std::memcpy(&w, &f, 4);
    return w;
}
float F(uint32_t w) {
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}

TEST(MdlDiagMesh, EachVertexGetsALineAlongItsNormalAndTangent) {
    // Position, group, normal, tangent.
    const std::vector<uint32_t> words = {W(1), W(2), W(3), 1, W(0), W(0), W(-1), W(1), W(0), W(0)};
    // The one vertex is used by all three indices, yet it gets its lines once: they are made per
    // vertex, not per index.
    const uint16_t indices[3] = {0, 0, 0};
    const uint32_t groupCounts[2] = {1, 1};
    const MdlGeoset s =
        Geoset(GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_NORMAL | GR_FVF_TANGENT, words, indices, 3, 2, groupCounts);
    MdlDiagVertices v;
    ASSERT_TRUE(IMdlDiagNormalLines(s, &v));
    EXPECT_EQ(v.fvf, GR_FVF_POSITION | GR_FVF_GROUP);
    ASSERT_EQ(v.words.size(), 4u * 4);
    // Lines are 4 units long: the normal (0, 0, -1) leads from z = 3 to -1, and the tangent (1, 0,
    // 0) from x = 1 to 5. Each line has a start vertex of its own, so there are four vertices of
    // four words.
    const float expect[4][3] = {{1, 2, 3}, {1, 2, -1}, {1, 2, 3}, {5, 2, 3}};
    for (uint32_t i = 0; i < 4; ++i) {
        for (uint32_t k = 0; k < 3; ++k) EXPECT_EQ(F(v.words[4 * i + k]), expect[i][k]) << i << " " << k;
        EXPECT_EQ(v.words[4 * i + 3], 1u);  // the line follows its vertex's bones
    }
    // Degenerate triangles, which the engine draws as lines.
    EXPECT_EQ(v.indices, (std::vector<uint16_t>{0, 1, 1, 2, 3, 3}));

    // Without normals there is nothing to draw, which the function reports by returning false.
    const std::vector<uint32_t> bare = {W(0), W(0), W(0)};
    EXPECT_FALSE(IMdlDiagNormalLines(Geoset(GR_FVF_POSITION, bare, indices, 3, 1, groupCounts), &v));
}

TEST(MdlDiagMesh, SkinColoursCountTheVertexsBones) {
    const uint32_t cases[][2] = {{1, 0xFFFFFFFF}, {2, 0xFFFF0000}, {3, 0xFF00FF00}, {4, 0xFF0000FF}};
    for (const auto& c : cases) EXPECT_EQ(IMdlDiagSkinColor(c[0]), c[1]) << c[0];

    // Three vertices in groups of 1, 2 and (past the table) an unknown group.
    const std::vector<uint32_t> words = {W(1), W(0), W(0), 0, W(2), W(0), W(0), 1, W(3), W(0), W(0), 0x107};
    const uint16_t indices[3] = {0, 1, 2};
    const uint32_t groupCounts[2] = {1, 2};
    const MdlGeoset s = Geoset(GR_FVF_POSITION | GR_FVF_GROUP, words, indices, 3, 2, groupCounts);
    MdlDiagVertices v;
    ASSERT_TRUE(IMdlDiagSkinView(s, &v));
    EXPECT_EQ(v.fvf, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE);
    // The colour is added as a fifth word after each vertex's position and group, and the group
    // word is kept as it was. The unknown group 0x107 gets white, the colour of a single bone.
    EXPECT_EQ(v.words, (std::vector<uint32_t>{W(1), W(0), W(0), 0, 0xFFFFFFFF, W(2), W(0), W(0), 1, 0xFFFF0000, W(3),
                                              W(0), W(0), 0x107, 0xFFFFFFFF}));
    EXPECT_EQ(v.indices, (std::vector<uint16_t>{0, 1, 2}));
    // A format without a group word is refused. The temporary vector lives until the whole call
    // has ended, so the header's pointer into it still holds.
    EXPECT_FALSE(IMdlDiagSkinView(Geoset(GR_FVF_POSITION, {W(0), W(0), W(0)}, indices, 3, 1, groupCounts), &v));
}

// --- On instances ----------------------------------------------------------------------------

uint32_t VertexCount(HGrModel model, uint32_t submodel, uint32_t* fvf = nullptr) {
    // Starting from zero means that buffers left unfilled count as no vertices and no format.
    uint32_t count = 0, format = 0;
    const uint8_t* bytes = nullptr;
    DdiGeosetGetBuffers(IGrModelGetSubmodel(IGrModelFromHandle(model), submodel)->geosetId, &count, &bytes, &format);
    if (fvf) *fvf = format;
    return count;
}

class MdlDiagFile : public ModelFiles {
protected:
    // A loose file that holds its collision chunks as well.
    HModel CreateWithCollision(const CntModel& m) {
        // Expanding splits the model into a main part and a collision part. The chunks are copied
        // from the second into the first when the model has them, so that a single file carries
        // both.
        CntModelExpanded e = CntModelExpand(m);
        for (uint32_t id : {4004u, 4011u})
            if (const auto* c = e.collision.Find(id)) e.expanded.Add(id, *c);
        const float at[3] = {0, 0, 0};
        // Numbered by the models made so far, so a second model in the same test gets a file of
        // its own.
        const std::string name = "c" + std::to_string(m_models.size()) + ".mdl";
        m_models.push_back(ModelCreateFromFile(WriteFile(m_dir, name, e.expanded.Write()).c_str(), at, 0, nullptr));
        return m_models.back();
    }
    static CntModel WithPaths() {
        CntModel m = Quad();
        m.geometry.collisionMeshes = {CntCollisionMesh{{0, 1, 2}, {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}}}};
        // Records: u8 kind, u8 flags, two bytes, then x, y, z. A wide line, a narrow one,
        // a single point.
        auto point = [](uint32_t kind, uint32_t flags, float x, float y) {
            // Packs the first four bytes of a record into one word, kind in the low byte and flags
            // in the next. z is 0 for every point.
            return CntCollisionRecord{kind | flags << 8, x, y, 0};
        };
        m.collisionRecords = {point(0, 0, 0, 0), point(0, 0, 100, 0),  point(0, END, 100, 100),
                              point(1, 0, 0, 0), point(1, END, 0, 50), point(0, SINGLE, 5, 5)};
        m.planeSets = {CntPlaneSet{
            0, {{1, 0, 0, -1}, {-1, 0, 0, -1}, {0, 1, 0, -1}, {0, -1, 0, -1}, {0, 0, 1, -1}, {0, 0, -1, -1}}}};
        return m;
    }
};

TEST_F(MdlDiagFile, PathLinesShowWithThePositionOnlyGeosets) {
    HModel model = CreateWithCollision(WithPaths());
    struct Case {
        uint32_t type;
        std::vector<uint32_t> vertices;  // per submodel
    } cases[] = {
        {2, {3, 8, 4}},      // the collision mesh, two wide quads, one narrow
        {3, {3, 8, 4, 24}},  // and the cube piece: six squares
        {4, {8, 4, 4}},      // wide strips, narrow strip, the point's marker
    };
    // The types are set one after another on the same model, so each pass also checks that a new
    // view replaces the one before. The single point shows in type 4 alone, as the third submodel.
    for (const Case& c : cases) {
        ModelSetEffectModel(model, c.type);
        HGrModel g = Object(model)->m_grEffectModel;
        ASSERT_NE(g, nullptr) << c.type;
        ASSERT_EQ(IGrModelGetSubmodelCount(IGrModelFromHandle(g)), c.vertices.size()) << c.type;
        for (uint32_t i = 0; i < c.vertices.size(); ++i)
            EXPECT_EQ(VertexCount(g, i), c.vertices[i]) << c.type << " " << i;
        EXPECT_FALSE(Object(model)->m_flags & MODEL_FLAG_EFFECT_MODEL_POSED);
    }
    // The piece (kind 0: flags 12) keeps its colour beside the white of the paths.
    ModelSetEffectModel(model, 3);
    GrModel* g = IGrModelFromHandle(Object(model)->m_grEffectModel);
    // Submodels follow the order of the table above: 0 is the mesh, 1 and 2 the paths, 3 the
    // piece.
    EXPECT_EQ(IGrModelGetSubmodel(g, 1)->color, 0xFFFFFFFFu);
    EXPECT_EQ(IGrModelGetSubmodel(g, 3)->color, 0x60CF6060u);
}

TEST_F(MdlDiagFile, NormalLinesAndSkinViewsArePosedCopiesOfTheModel) {
    CntModel m = Quad();
    m.geometry.blockFlags = 0x1;  // a group word in every vertex
    HModel model = CreateHandle(m);
    const uint32_t originalSubmodels = IGrModelGetSubmodelCount(IGrModelFromHandle(Object(model)->m_grModel));

    ModelSetEffectModel(model, 5);
    HGrModel lines = Object(model)->m_grEffectModel;
    ASSERT_NE(lines, nullptr);
    EXPECT_TRUE(Object(model)->m_flags & MODEL_FLAG_EFFECT_MODEL_POSED);
    EXPECT_EQ(IGrModelGetSubmodelCount(IGrModelFromHandle(lines)), originalSubmodels);
    uint32_t fvf = 0;
    EXPECT_EQ(VertexCount(lines, 0, &fvf), 8u);  // a line for each of the quad's four normals
    EXPECT_EQ(fvf, GR_FVF_POSITION | GR_FVF_GROUP);

    ModelSetEffectModel(model, 6);
    HGrModel skin = Object(model)->m_grEffectModel;
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(Object(model)->m_flags & MODEL_FLAG_EFFECT_MODEL_POSED);
    uint32_t count = 0;
    const uint8_t* bytes = nullptr;
    DdiGeosetGetBuffers(IGrModelGetSubmodel(IGrModelFromHandle(skin), 0)->geosetId, &count, &bytes, &fvf);
    ASSERT_EQ(count, 4u);
    ASSERT_TRUE(fvf & GR_FVF_DIFFUSE);
    // Offset and stride come from the format the buffer reports, so the loop does not depend on
    // where the colour sits in a vertex.
    const uint32_t colourAt = DdiFvfFieldOffset(fvf, GR_FVF_DIFFUSE), stride = GrFvfGetVertexSize(fvf);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t colour;
        std::memcpy(&colour, bytes + stride * i + colourAt, 4);
        EXPECT_EQ(colour, 0xFFFFFFFFu) << i;  // one bone each
    }

    ModelSetEffectModel(model, 0);
    EXPECT_FALSE(Object(model)->m_flags & MODEL_FLAG_EFFECT_MODEL_POSED);
    // Without skinning a geoset keeps its own look in the copy.
    HModel plain = CreateHandle(Quad());
    // This quad has no group word, so no coloured geoset can be made for it. The view still
    // exists, and its submodel uses the same geoset id as the original model.
    ModelSetEffectModel(plain, 6);
    ASSERT_NE(Object(plain)->m_grEffectModel, nullptr);
    EXPECT_EQ(IGrModelGetSubmodel(IGrModelFromHandle(Object(plain)->m_grEffectModel), 0)->geosetId,
              IGrModelGetSubmodel(IGrModelFromHandle(Object(plain)->m_grModel), 0)->geosetId);
}

}  // namespace
