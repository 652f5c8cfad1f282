#include <gtest/gtest.h>

#include "Engine/Gr/GrMat.h"
#include "Engine/Model/Intern/MdlMtls.h"
#include "MdlTestKit.h"

// Links: children at action points, the reference each link holds, the opacity parents pass
// on and the material set it selects.

using namespace MdlTest;

namespace {

constexpr uint32_t KEY_HAND = 7, KEY_BACK = 9;

// A quad whose bone carries three action points: keys 7, 7 again and 9.
CntModel Parent() {
    CntModel m = Quad();
    m.skeleton.actionPoints = {CntActionPoint{KEY_HAND, {0, 0, -10}, 0, 0}, CntActionPoint{KEY_HAND, {0, 0, -20}, 0, 0},
                               CntActionPoint{KEY_BACK, {0, 0, -30}, 0, 0}};
    m.skeleton.tracks[0].boneFlags = 3u << 8;
    return m;
}

using Link = MdlTest::ModelFiles;

const Array<CModel*>* Children(const CModel* parent, uint32_t point) { return parent->m_actionPoints[point].children; }

GrMaterial* SubmodelMaterial(const CModel* m) { return IGrModelGetSubmodel(IGrModelFromHandle(m->m_grModel), 0)->material; }

// Linking twice leaves one link; of two points with one key the first takes the child;
// unlinking puts everything back but the flags a link leaves.
TEST_F(Link, OneLinkAtTheFirstPointOfAKey) {
    HModel parent = CreateHandle(Parent());
    HModel child = CreateHandle(Quad());
    CModel* p = Object(parent);
    CModel* c = Object(child);
    EXPECT_TRUE(ModelLink(parent, KEY_HAND, child, MODEL_LINK_ALWAYS_UPDATE));
    EXPECT_FALSE(ModelLink(parent, KEY_BACK, child, 0));  // logged, left as it was
    ASSERT_NE(Children(p, 0), nullptr);
    EXPECT_EQ(Children(p, 0)->Count(), 1u);
    EXPECT_EQ(Children(p, 1), nullptr);
    EXPECT_EQ(Children(p, 2), nullptr);
    EXPECT_EQ(p->m_linkCount, 1u);
    EXPECT_EQ(c->m_refCount.load(), 2);
    EXPECT_TRUE(c->m_flags & (MODEL_FLAG_LINKED | MODEL_FLAG_INHERIT_OPACITY | MODEL_FLAG_INHERIT_SEQUENCE));

    ModelUnlink(parent, KEY_BACK, child);  // not linked there: ignored
    EXPECT_EQ(p->m_linkCount, 1u);
    ModelUnlink(parent, KEY_HAND, child);
    EXPECT_EQ(Children(p, 0)->Count(), 0u);
    EXPECT_EQ(p->m_linkCount, 0u);
    EXPECT_EQ(c->m_refCount.load(), 1);
    EXPECT_FALSE(c->m_flags & (MODEL_FLAG_LINKED | MODEL_FLAG_INHERIT_OPACITY | MODEL_FLAG_INHERIT_SEQUENCE));
    EXPECT_TRUE(c->m_flags & MODEL_FLAG_ALWAYS_UPDATE);  // stays
}

// A child that is not ready, linked to be released when done, is refused: no flag, no
// reference, no entry.
TEST_F(Link, ANotReadyChildToReleaseWhenDoneIsRefused) {
    HModel parent = CreateHandle(Parent());
    const float origin[3] = {0, 0, 0};
    m_models.push_back(ModelCreateFromFile(m_dir.Path16("missing.mdl").c_str(), origin, 0, nullptr));
    HModel child = m_models.back();
    ASSERT_TRUE(IsPlaceholder(child));
    EXPECT_FALSE(ModelLink(parent, KEY_HAND, child, MODEL_LINK_RELEASE_WHEN_DONE));
    const CModel* c = Object(child);
    EXPECT_FALSE(c->m_flags & (MODEL_FLAG_LINKED | MODEL_FLAG_RELEASE_WHEN_DONE));
    EXPECT_EQ(c->m_refCount.load(), 1);
    EXPECT_EQ(Object(parent)->m_linkCount, 0u);
    const Array<CModel*>* children = Children(Object(parent), 0);
    EXPECT_TRUE(!children || !children->Count());
}

// Opacity 128 reaches a child that inherits it and not one linked with 0x2; from 255 to
// 200 the translucent materials come, from 200 to 100 only the value, back at 255 the opaque.
TEST_F(Link, OpacityPassesDownAndSwitchesMaterialSets) {
    HModel parent = CreateHandle(Parent());
    HModel inheriting = CreateHandle(Quad()), own = CreateHandle(Quad());
    ModelLink(parent, KEY_HAND, inheriting, 0);
    ModelLink(parent, KEY_BACK, own, MODEL_LINK_NO_OPACITY);
    ModelSetOpacity(parent, 128);
    EXPECT_EQ(Object(inheriting)->m_opacity, 128u);
    EXPECT_EQ(Object(own)->m_opacity, 255u);

    CModel* p = Object(parent);
    GrMaterial* opaque = IGrMaterialFromHandle(p->m_iOpaqueMtls->mtls[0]);
    GrMaterial* translucent = IGrMaterialFromHandle(p->m_iTranslucentMtls->mtls[0]);
    ASSERT_NE(opaque, translucent);
    struct {
        uint32_t applied;
        GrMaterial* want;
    } steps[] = {{200, translucent}, {100, translucent}, {255, opaque}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.applied);
        p->m_flags &= ~MODEL_FLAG_COLORS_DIRTY;
        ModelApplyOpacity(p, s.applied, false);
        EXPECT_EQ(p->m_appliedOpacity, s.applied);
        EXPECT_EQ(SubmodelMaterial(p), s.want);
        EXPECT_TRUE(p->m_flags & MODEL_FLAG_COLORS_DIRTY);
    }
}

// A child whose creator closed its handle lives on its link and goes with the last unlink.
TEST_F(Link, AChildLivesOnItsLinkAlone) {
    HModel parent = CreateHandle(Parent());
    const float origin[3] = {0, 0, 0};
    HModel child = ModelCreateFromFile(Write("child.mdl", Quad()).c_str(), origin, 0, nullptr);
    ModelGeom* geom = Object(child)->m_geom;
    CModel* c = Object(child);
    ModelLink(parent, KEY_HAND, child, 0);
    HandleClose(HandleOf(child));
    EXPECT_EQ(geom->m_instanceCount, 1u);
    ModelUnlinkObject(Object(parent), c, KEY_HAND);
    EXPECT_EQ(geom->m_instanceCount, 0u);  // destroyed: its geometry has no holder left
}

// A linked child plays the parent's sequence, and later plays of the parent pass down.
TEST_F(Link, ChildrenFollowTheParentsSequences) {
    CntModel both = Parent();
    both.skeleton.sequences = {CntSequence{0x10, 0, 100000}, CntSequence{0x20, 100000, 300000}};
    CntModel childFile = Quad();
    childFile.skeleton.sequences = both.skeleton.sequences;
    HModel parent = CreateHandle(both);
    HModel child = CreateHandle(childFile), fixed = CreateHandle(childFile);
    ModelPlaySequenceById(parent, 0x20, MODEL_PLAY_NO_BLEND);
    ModelLink(parent, KEY_HAND, child, 0);
    ModelLink(parent, KEY_BACK, fixed, MODEL_LINK_NO_SEQUENCE);
    EXPECT_EQ(Object(child)->m_seq.seq->id, 0x20u);
    EXPECT_EQ(Object(fixed)->m_seq.seq->id, 0x10u);
    ModelPlaySequenceById(parent, 0x10, MODEL_PLAY_NO_BLEND);
    EXPECT_EQ(Object(child)->m_seq.seq->id, 0x10u);
}

}  // namespace
