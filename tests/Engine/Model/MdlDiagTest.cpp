#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
    const uint32_t cases[][2] = {{0, 0xFF000000},  {1, 0x6000FF00}, {3, 0x6000FF00}, {2, 0x600000FF},
                                 {12, 0x60CF6060}, {4, 0x60FFFF00}, {20, 0x60FFFF00}, {8, 0x6000FFFF}};
    for (const auto& c : cases) EXPECT_EQ(IMdlDiagPieceColor(c[0]), c[1]) << c[0];
}

TEST(MdlDiagShapes, APieceIsItsPlanesClippedByEachOther) {
    // A box from (-1, -2, -3) to (1, 2, 3): inside where n.p + w <= 0.
    const float planes[] = {1, 0, 0, -1, -1, 0, 0, -1, 0, 1, 0, -2, 0, -1, 0, -2, 0, 0, 1, -3, 0, 0, -1, -3};
    std::vector<float> positions;
    std::vector<uint16_t> indices;
    IMdlDiagPiece(planes, 6, &positions, &indices);
    EXPECT_EQ(positions.size(), 6u * 4 * 3);
    EXPECT_EQ(indices.size(), 6u * 2 * 3);
    const float limit[3] = {1, 2, 3};
    for (size_t i = 0; i < positions.size(); ++i) EXPECT_NEAR(std::fabs(positions[i]), limit[i % 3], 1e-3f) << i;
    // A plane that is not a unit normal's is left out; a piece of one plane is its square.
    const float scaled[] = {2, 0, 0, -1};
    positions.clear();
    indices.clear();
    IMdlDiagPiece(scaled, 1, &positions, &indices);
    EXPECT_TRUE(indices.empty());
}

// Sizes the graphics engine could not bound show nothing.
TEST(MdlDiagShapes, ACylinderOfNoDrawableSizeIsLeftOut) {
    const float bad[][3] = {{NAN, 72, 0}, {-5, 72, 0}, {30, INFINITY, 0}, {30, 72, 3e7f}};
    for (const auto& c : bad) {
        ModelSkel skel(u"s");
        skel.m_cylinders[0] = {c[0], c[1], c[2]};
        ModelGeom geom(u"g");
        std::vector<MdlDiagShape> shapes;
        IMdlDiagShapes(&geom, &skel, 7, &shapes);
        EXPECT_TRUE(shapes.empty()) << c[0] << " " << c[1] << " " << c[2];
    }
}

TEST(MdlDiagShapes, BoundingCylindersSpanTheirHeights) {
    struct Case {
        float top, bottom, z0, z1;
    } cases[] = {{180, 0, -180, 0}, {10, 40, -40, -10}, {-20, 5, 0, 20}};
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
    e.distance = 0;
    e.position[0] = 10;
    e.position[1] = 20;
    e.position[2] = -30;
    m.skeleton.soundEvents = {e};
    HModel model = CreateHandle(m);
    const CModel* o = Object(model);
    std::vector<MdlDiagShape> shapes;
    IMdlDiagShapes(o->m_geom, o->m_skel, 10, &shapes);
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
    EXPECT_EQ(IGrModelGetSubmodelCount(IGrModelFromHandle(Object(model)->m_grEffectModel)), 2u);
    ModelSetEffectModel(model, 0);
    EXPECT_EQ(Object(model)->m_grEffectModel, nullptr);
}

TEST_F(MdlDiag, ThePropsCollisionPiecesShowInTheirColours) {
    CContentArchive archive;
    const float at[3] = {0, 0, 0};
    HModel prop = ModelCreateFromFile(CContentArchive::Path(TvContent::MODEL_PROP).c_str(), at, MODEL_FLAG_SILENT,
                                      nullptr);
    m_models.push_back(prop);
    ModelSetEffectModel(prop, 1);
    const CModel* o = Object(prop);
    ASSERT_NE(o->m_grEffectModel, nullptr);
    GrModel* g = IGrModelFromHandle(o->m_grEffectModel);
    ASSERT_EQ(IGrModelGetSubmodelCount(g), 2u);
    // Its plane sets: a sight blocker (flags 4) and a kind-0 set (flags 12).
    EXPECT_EQ(IGrModelGetSubmodel(g, 0)->color, 0x60FFFF00u);
    EXPECT_EQ(IGrModelGetSubmodel(g, 1)->color, 0x60CF6060u);
    EXPECT_EQ(IGrModelGetTag(g), TvContent::MODEL_PROP | 0xD0000000u);
    EXPECT_TRUE(o->m_flags & MODEL_FLAG_ACTIVE);
}

TEST_F(MdlDiag, ModelsWithoutTheDataShowNothing) {
    HModel model = CreateHandle(Quad());
    CLogCapture log;  // the missing collision file is logged
    for (uint32_t type : {1u, 2u, 9u, 10u}) {
        ModelSetEffectModel(model, type);
        EXPECT_EQ(Object(model)->m_grEffectModel, nullptr) << type;
    }
    ModelSetEffectModel(model, 7);  // every skeleton has its cylinders
    EXPECT_NE(Object(model)->m_grEffectModel, nullptr);
}

}  // namespace
