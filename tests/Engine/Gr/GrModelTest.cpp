/*
 * Builds small models through the public handle calls, then turns the handles into GrModel
 * pointers to check fields, matrices and reference counts directly. The queue tests share one
 * path: place a model, set its frustum, add it to the queue under DeviceId(), read the results
 * from a Queue, and release. The order matters, because queuing needs a frustum, and a queued
 * model refuses material, geometry, frustum and light zone changes as well as closing until its
 * reference is released. Broken calling rules are expected to kill the process, while geometry
 * that cannot be merged or instanced gives a null handle and a log line.
 */
#include "Engine/Gr/GrModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Engine/Gr/GrDynamic.h"
#include "Engine/Gr/GrLightInternal.h"
#include "Engine/Gr/GrShape.h"
#include "GrModelTestKit.h"
#include "support/LogCapture.h"

// Models: creation and editing, the render queue with its layers and filters, picking,
// clones, merged models, shape models, the extent and the back ends' model queries.

namespace {

using namespace GrTest;

// Receives everything one GrModelRenderQueueAdd call writes. It starts zeroed and empty, so a test
// that uses a new one for each call can compare exact counts instead of differences.
struct Queue {
    float sums[GR_LAYER_SUMS] = {};
    GrModelQueueStats stats = {};
    Array<GrSubmodel*> groups[GR_SORTS];
    uint32_t Queued() const {
        // Adds up the submodels over all sort groups, so a test can also notice one that landed in
        // the wrong group.
        uint32_t n = 0;
        for (const Array<GrSubmodel*>& g : groups) n += g.Count();
        return n;
    }
};

// --- Creation and editing ------------------------------------------------------------------------

TEST_F(GrModelFixture, CreationFillsSubmodelsInOrder) {
    // The two geosets have one and two groups, which makes the matrix ranges start at 0 and 1 and
    // end at 3. That end is what m_combinedRange[2] is compared with below.
    HGrGeoset a = Triangle(), b = Grouped({{0}, {1}});
    HGrMaterial opaque = Material(3), glass = Material(11, true);
    const HGrGeoset geometry[2] = {a, b};
    const HGrMaterial materials[2] = {opaque, glass};
    const uint32_t visible[2] = {0, 1}, colors[2] = {0x11223344, 0x55667788};
    HGrModel model = Keep(GrModelCreate(2, geometry, materials, visible, colors));
    GrModel* m = IGrModelFromHandle(model);
    ASSERT_EQ(IGrModelGetSubmodelCount(m), 2u);
    const GrSubmodel& s1 = m->m_submodel[1];
    EXPECT_EQ(s1.modelId, m->m_id);
    EXPECT_EQ(s1.index, 1u);
    EXPECT_EQ(s1.geosetId, IGrGeosetFromHandle(b)->m_id);
    // A static geoset leaves the dynamic id invalid; a dynaset does the reverse, as the dynamic
    // geometry test shows.
    EXPECT_EQ(s1.dynamicGeometryId, DDI_INVALID_ID);
    // The sort order is taken from the material, 11 for the glass one and 3 for the opaque one,
    // not from the position in the model.
    EXPECT_EQ(s1.sortOrder, 11u);
    EXPECT_EQ(m->m_submodel[0].sortOrder, 3u);
    EXPECT_EQ(s1.frustumId, DDI_INVALID_ID);
    EXPECT_EQ(m->m_submodel[0].visible, 0u);
    EXPECT_EQ(s1.color, 0x55667788u);
    EXPECT_EQ(m->m_combiner.m_combinedRange[2], 3u);  // one group, then two

    // With no colours or visibility given, a submodel starts opaque white and visible.
    HGrModel plain = Model(a, opaque);
    EXPECT_EQ(IGrModelFromHandle(plain)->m_submodel[0].color, 0xFFFFFFFFu);
    EXPECT_EQ(IGrModelFromHandle(plain)->m_submodel[0].visible, 1u);
    EXPECT_DEATH(GrModelCreate(1, nullptr, materials, nullptr, nullptr), "geoset");
    const HGrMaterial none[1] = {nullptr};
    EXPECT_DEATH(GrModelCreate(1, geometry, none, nullptr, nullptr), "result");
}

TEST_F(GrModelFixture, ColoursVisibilityAndConstants) {
    HGrGeoset t = Triangle();
    HGrMaterial mat = Material(2);
    const HGrGeoset geometry[2] = {t, t};
    const HGrMaterial materials[2] = {mat, mat};
    HGrModel model = Keep(GrModelCreate(2, geometry, materials, nullptr, nullptr));
    GrModel* m = IGrModelFromHandle(model);
    // The alpha is the top byte: setting 0x40 on 0x80112233 gives 0x40112233 and keeps the other
    // three bytes. Submodel 1 gets its own colour last, so the model-wide calls before it do not
    // show there.
    uint32_t color = 0x80112233;
    GrModelSetColor(model, &color);
    GrModelSetAlpha(model, 0x40);
    uint32_t other = 0x01020304;
    GrModelSetSubmodelColor(model, 1, &other);
    EXPECT_EQ(m->m_submodel[0].color, 0x40112233u);
    EXPECT_EQ(m->m_submodel[1].color, 0x01020304u);
    // The model-wide call writes to both submodels, so the single-submodel call has to come second
    // to leave submodel 1 visible.
    GrModelSetVisible(model, 0);
    GrModelSetSubmodelVisible(model, 1, 1);
    EXPECT_EQ(m->m_submodel[0].visible, 0u);
    EXPECT_EQ(m->m_submodel[1].visible, 1u);

    // Kept in ascending unsigned key order; the same key is overwritten.
    const uint32_t keys[] = {5, 0x80000000u, 1, 5, 3};
    // The value records which write it was. Key 5 is written at i = 0 and again at i = 3, so one
    // entry with the value 3 must remain and five writes give four entries.
    for (uint32_t i = 0; i < 5; ++i) {
        const float value[4] = {(float)i, 0, 0, 0};
        GrModelSetSubmodelConstant(model, 0, keys[i], value);
    }
    const Array<GrModelConstant>& table = m->m_submodel[0].constants;
    ASSERT_EQ(table.Count(), 4u);
    // 0x80000000 has to come last. Compared as a signed number it would be negative and sort
    // first.
    const uint32_t sorted[] = {1, 3, 5, 0x80000000u};
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(table[i].key, sorted[i]);
    EXPECT_EQ(table[2].value[0], 3);  // the second write of key 5
    // The model has submodels 0 and 1, so index 2 is the first one out of range.
    EXPECT_DEATH(GrModelSetSubmodelVisible(model, 2, 1), "index < m_submodel.Count\\(\\)");
}

TEST_F(GrModelFixture, MatrixArraysGrowWithZeroEntries) {
    HGrModel model = Model(Triangle(), Material(2));
    GrModel* m = IGrModelFromHandle(model);
    const float row0[4] = {2, 0, 0, 7}, row1[4] = {0, 3, 0, 8}, row2[4] = {0, 0, 1, 0};
    // GrModelSetMatrix takes no matrix argument: it stores what the current texture transform
    // holds, so the transform must be set up first.
    GrTransformMultiply(GR_TRANSFORM_TEXTURE, row0, row1, row2);
    GrModelSetMatrix(model, 1);
    // Slot 1 makes the array two entries long and slot 5 makes it six. The entries that were
    // skipped, 0 and 2 to 4, are filled with zeros and not with the identity.
    GrModelSetMatrix(model, 5);
    ASSERT_EQ(m->m_texMatrices.Count(), 6u);
    for (uint32_t i : {0u, 2u, 3u, 4u}) {
        SCOPED_TRACE(i);
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(m->m_texMatrices[i].m[r][c], 0);
    }
    EXPECT_EQ(m->m_texMatrices[5].m[1][3], 8);
    GrModelSetBumpMatrix(model, 0);
    EXPECT_EQ(m->m_bumpMatrices.Count(), 1u);
    // The bump transform is a slot of its own, so the texture rows multiplied in above do not
    // reach it.
    EXPECT_EQ(m->m_bumpMatrices[0].m[0][0], 1);  // the bump slot's identity
}

// --- Render queue ----------------------------------------------------------------------------------

TEST_F(GrModelFixture, QueuingSortsCountsAndForbidsEdits) {
    HGrMaterial opaque = Material(2);
    HGrModel model = Model(Triangle(), opaque);
    // Places group 0 ten units along positive z, in front of the camera; the same model at z = -10
    // is culled further down.
    Place(model, 0, {0, 0, 10});
    GrModelSetFrustum(model);
    GrModel* m = IGrModelFromHandle(model);
    Queue q;
    // A mask with all bits set and flags of 0 filter nothing out, so only visibility and culling
    // decide here.
    GrModelRenderQueueAdd(DeviceId(), m, q.sums, 0xFFFFFFFF, 0, q.groups, &q.stats);
    ASSERT_EQ(q.groups[2].Count(), 1u);
    GrSubmodel* sub = q.groups[2][0];
    // The group holds a pointer to the model's own submodel, not a copy. This is why the model
    // must not change or close while it is queued.
    EXPECT_EQ(sub, m->m_submodel.At(0));
    EXPECT_GT(sub->distance, 0);
    // Queuing stamps the frustum's id on the submodel, which held the invalid id after creation.
    EXPECT_EQ(sub->frustumId, m->m_frustum->m_id);
    EXPECT_EQ(q.sums[0], 1);
    EXPECT_EQ(q.stats.triangles, 1u);
    EXPECT_EQ(q.stats.vertices, 3u);
    EXPECT_EQ(q.stats.submodels, 1u);
    EXPECT_EQ(q.stats.submodelsQueued, 1u);
    EXPECT_EQ(q.stats.matrices, 1u);  // no texture matrix, one world transform

    EXPECT_EQ(m->m_renderRefCount, 1u);
    // The same material is passed on purpose: the call is refused because the model is queued,
    // even though it would change nothing.
    EXPECT_DEATH(GrModelSetMaterial(model, 0, opaque), "m_renderRefCount == 0");
    EXPECT_DEATH(GrModelSetGeometry(model, 0, Triangle()), "m_renderRefCount == 0");
    EXPECT_DEATH(GrModelSetFrustum(model), "m_renderRefCount == 0");
    // Release drops the references of the whole device row. Calling it again must not lower the
    // count a second time, and a device that never queued anything is accepted.
    GrModelRenderQueueRelease(DeviceId());
    GrModelRenderQueueRelease(DeviceId());  // twice: nothing more
    GrModelRenderQueueRelease(DeviceId() + 50);  // no row: nothing
    EXPECT_EQ(m->m_renderRefCount, 0u);
    // The call that died above now succeeds, since the count is back to 0.
    GrModelSetMaterial(model, 0, opaque);

    // Behind the camera: counted in the row, nothing queued.
    Place(model, 0, {0, 0, -10});
    // A culled model still takes a render reference, so it needs a release just like a drawn one.
    Queue behind;
    GrModelRenderQueueAdd(DeviceId(), m, behind.sums, 0xFFFFFFFF, 0, behind.groups, &behind.stats);
    EXPECT_EQ(behind.Queued(), 0u);
    EXPECT_EQ(m->m_renderRefCount, 1u);
}

// One layer, the mask given to the queue, and whether the submodel should be queued.
struct LayerCase {
    uint32_t layer, mask;
    bool drawn;
};
// A layer is drawn when bit number layer is set in the mask: layer 3 needs 0x8 and layer 31 needs
// 0x80000000. Layer 40 guards against a shift taken modulo 32, since 40 - 32 = 8 and bit 8 is set
// in the full mask.
constexpr LayerCase LAYER_CASES[] = {
    {0, 0xFFFFFFFE, false},  // masked off: still in the row
    {3, 0x8, true},         {8, 0xFFFFFFFF, true},
    {9, 0xFFFFFFFF, true},   // drawn, in no layer sum
    {31, 0x80000000, true}, {32, 0xFFFFFFFF, false},  // past the mask's bits: never drawn
    {40, 0xFFFFFFFF, false},                          // not bit 8 by a wrapped shift
};

TEST_F(GrModelFixture, LayersPickPassesAndOnlyZeroToEightKeepSums) {
    HGrModel model = Model(Triangle(), Material(2));
    Place(model, 0, {0, 0, 10});
    GrModelSetFrustum(model);
    GrModel* m = IGrModelFromHandle(model);
    for (const LayerCase& c : LAYER_CASES) {
        SCOPED_TRACE(c.layer);
        GrModelSetLayer(model, c.layer);
        Queue q;
        GrModelRenderQueueAdd(DeviceId(), m, q.sums, c.mask, 0, q.groups, &q.stats);
        EXPECT_EQ(m->m_renderRefCount, 1u);
        EXPECT_EQ(q.Queued(), c.drawn ? 1u : 0u);
        EXPECT_EQ(q.stats.triangles, c.drawn ? 1u : 0u);
        // Compares every sum, not only the layer's own. A drawn layer 9 matches no slot, so all
        // sums must stay 0 although the submodel was queued.
        for (uint32_t l = 0; l < GR_LAYER_SUMS; ++l) EXPECT_EQ(q.sums[l], (c.drawn && l == c.layer) ? 1.0f : 0.0f);
        // A layer that is masked off still holds the render reference, so closing the model is
        // fatal even though no group points to it.
        if (!c.drawn) {
            EXPECT_DEATH(HandleClose(HandleOf(model)), "Model closed while in render queue");
        }
        // Needed in each round, because the next one expects a reference count of exactly 1.
        GrModelRenderQueueRelease(DeviceId());
    }
}

// One material, the queue flags, and whether a submodel with it passes the filter.
struct FilterCase {
    uint32_t sortOrder;
    bool translucent;
    uint32_t flags;
    bool queued;
};
// Sort order 12 fails the only-opaque filter and passes the no-opaque one although its material is
// not translucent, so the sort order counts there. Sort order 16 is left out unless
// GR_QUEUE_ONLY_SORT_16 asks for it, and that flag in turn drops order 11.
constexpr FilterCase FILTER_CASES[] = {
    {2, false, 0, true},     {2, false, GR_QUEUE_NO_OPAQUE, false}, {2, false, GR_QUEUE_ONLY_OPAQUE, true},
    {12, false, GR_QUEUE_ONLY_OPAQUE, false}, {12, false, GR_QUEUE_NO_OPAQUE, true},
    {11, true, 0, true},     {11, true, GR_QUEUE_ONLY_SORT_16, false},
    {16, true, 0, false},    {16, true, GR_QUEUE_ONLY_SORT_16, true},
};

TEST_F(GrModelFixture, QueueFlagsFilterSortGroups) {
    for (const FilterCase& c : FILTER_CASES) {
        SCOPED_TRACE(testing::Message() << c.sortOrder << " flags " << c.flags);
        HGrModel model = Model(Triangle(), Material(c.sortOrder, c.translucent));
        Place(model, 0, {0, 0, 10});
        GrModelSetFrustum(model);
        Queue q;
        GrModelRenderQueueAdd(DeviceId(), IGrModelFromHandle(model), q.sums, 0xFFFFFFFF, c.flags, q.groups, &q.stats);
        // The first check finds the submodel in the group of its own sort order; the second makes
        // sure that no other group got one.
        EXPECT_EQ(q.groups[c.sortOrder].Count(), c.queued ? 1u : 0u);
        EXPECT_EQ(q.Queued(), c.queued ? 1u : 0u);
        GrModelRenderQueueRelease(DeviceId());
    }
}

TEST_F(GrModelFixture, QueuingWithoutAFrustumOrClosingWhileCachedIsFatal) {
    HGrModel model = Model(Triangle(), Material(2));
    Queue q;
    EXPECT_DEATH(GrModelRenderQueueAdd(DeviceId(), IGrModelFromHandle(model), q.sums, 0xFFFFFFFF, 0, q.groups,
                                       &q.stats),
                 "m_frustum");
    // Cache references are counted apart from render references, and either kind makes closing
    // fatal. The release below balances this call, so one more release finds the count at 0 and
    // dies.
    GrModelsAddCacheRef(1, &model);
    EXPECT_DEATH(HandleClose(HandleOf(model)), "Model closed while cached");
    GrModelsReleaseCacheRef(1, &model);
    EXPECT_DEATH(GrModelsReleaseCacheRef(1, &model), "m_cachedCount");
}

TEST_F(GrModelFixture, DynamicGeometryCountsItselfAndItsBoundIsFollowed) {
    HGrDynaset dynaset = Keep(GrDynasetCreate(GR_FVF_POSITION, 0));
    // Rewrites six vertices of 12 bytes each, three position floats. The bound comes from the lo
    // and hi passed at unlock, not from the vertices, which are all zero; z is the near side of a
    // box two units deep.
    auto fill = [&](float z) {
        uint8_t* bytes = GrDynasetLockVertices(dynaset, 6);
        memset(bytes, 0, 6 * 12);
        MathVec3 lo = {-1, -1, z}, hi = {1, 1, z + 2};
        GrDynasetUnlockVertices(dynaset, &lo, &hi);
    };
    fill(-1);
    HGrModel model = Model((HGrGeoset)(void*)dynaset, Material(2));  // one 'grgm' handle kind
    GrModel* m = IGrModelFromHandle(model);
    EXPECT_EQ(m->m_submodel[0].geosetId, DDI_INVALID_ID);
    EXPECT_NE(m->m_submodel[0].dynamicGeometryId, DDI_INVALID_ID);
    Place(model, 0, {0, 0, 10});
    GrModelSetFrustum(model);
    Queue q;
    GrModelRenderQueueAdd(DeviceId(), m, q.sums, 0xFFFFFFFF, 0, q.groups, &q.stats);
    EXPECT_EQ(q.stats.triangles, 2u);  // no indices: vertices / 3
    EXPECT_EQ(q.stats.vertices, 6u);
    GrModelRenderQueueRelease(DeviceId());

    // Moved past the far plane with no model edit: the next queuing sees it.
    fill(500);
    // Shows that the model's matrices were not marked as changed. The new bound must therefore
    // come from looking at the dynaset while queuing.
    EXPECT_EQ(m->m_combiner.m_combinedDirty, 0u);
    Queue far;
    GrModelRenderQueueAdd(DeviceId(), m, far.sums, 0xFFFFFFFF, 0, far.groups, &far.stats);
    EXPECT_EQ(far.Queued(), 0u);
    // The box now spans z from 500 to 502, so its centre is 501, and the placement adds 10.
    EXPECT_EQ(m->m_submodel[0].worldBound.m_center.z, 511);
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    // The ray runs through the moved box and the limit of 1000 lies beyond it, so neither can be
    // the reason for the miss.
    float d = 1000;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &along, 0, &d, 0), 0u);  // only geosets are picked
}

// A light zone as the light module hands it out: a counted object behind a 'grlz' handle.
class CTestZone : public CRefObj {};
// The key has to match the kind that the model code expects of a light zone handle; the last check
// of the next test passes a handle of another kind and dies.
constexpr uint32_t ZONE_KEY = HandleKey('g', 'r', 'l', 'z');

TEST_F(GrModelFixture, LightZonesAreCountedCopiedWhenQueuedAndShared) {
    HGrLightZone zone =
        Keep((HGrLightZone)HandleCreate(new CTestZone, "HGrLightZone", ZONE_KEY, nullptr, nullptr));
    CRefObj* z = HandleGet(HandleOf(zone), ZONE_KEY);
    HGrGeoset t = Triangle();
    HGrMaterial mat = Material(2);
    const HGrModel models[2] = {Model(t, mat), Model(t, mat)};
    GrModelsSetLightZone(2, models, zone);
    // One reference for the handle and one for each of the two models. The clone adds its own,
    // which makes four.
    EXPECT_EQ(z->m_refCount.load(), 3);
    HGrModel clone = Keep(GrModelClone(models[0]));
    EXPECT_EQ(z->m_refCount.load(), 4);

    Place(models[0], 0, {0, 0, 10});
    GrModelSetFrustum(models[0]);
    Queue q;
    GrModelRenderQueueAdd(DeviceId(), IGrModelFromHandle(models[0]), q.sums, 0xFFFFFFFF, 0, q.groups, &q.stats);
    ASSERT_EQ(q.Queued(), 1u);
    // Queuing copies the model's zone into the first slot of the submodel and leaves the second
    // one null.
    EXPECT_EQ(q.groups[2][0]->lightZone[0], z);
    EXPECT_EQ(q.groups[2][0]->lightZone[1], nullptr);
    EXPECT_DEATH(GrModelsSetLightZone(1, models, nullptr), "m_renderRefCount == 0");
    // Without this release, detaching the zone below would die on the render reference of the
    // first model.
    GrModelRenderQueueRelease(DeviceId());

    GrModelsSetLightZone(2, models, nullptr);
    EXPECT_EQ(z->m_refCount.load(), 2);  // the handle and the clone
    EXPECT_EQ(IGrModelFromHandle(models[0])->m_lightZone, nullptr);
    EXPECT_DEATH(GrModelsSetLightZone(1, models, (HGrLightZone)(void*)clone), "");  // a model is no zone
}

// Models take the zone that is current when they are told to, and hold it past its reign.
TEST_F(GrModelFixture, TheCurrentLightZoneIsTheOneAttached) {
    HGrLightZone zone = Keep(GrLightZoneCreate(0));
    GrLightZoneSetCurrent(zone);
    HGrModel model = Model(Triangle(), Material(2));
    GrModelsSetCurrentLightZone(1, &model);
    CRefObj* current = IGrLightZoneGetCurrent();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(IGrModelFromHandle(model)->m_lightZone, current);
    // Ending the zone's time as the current one must not detach it from models that already took
    // it.
    GrLightZoneResetCurrent();
    EXPECT_EQ(IGrModelFromHandle(model)->m_lightZone, current);
    GrModelsSetLightZone(1, &model, nullptr);
}

// --- Picking ---------------------------------------------------------------------------------------

TEST_F(GrModelFixture, PickingHitsThePlacedGeometryAndChecksTheDirection) {
    HGrModel model = Model(Triangle(), Material(2));
    Place(model, 0, {0, 0, 5});
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    // The distance goes in as the limit and comes out as the hit, 5 for a triangle placed at z =
    // 5. It is set back to 100 before later calls, because the old hit would otherwise be the new
    // limit.
    float d = 100;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &along, 0, &d, 0), 1u);
    EXPECT_FLOAT_EQ(d, 5);
    d = 100;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &along, 0.1f, &d, 0), 1u);
    GrModelSetVisible(model, 0);
    d = 100;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &along, 0, &d, 0), 0u);
    // A miss leaves the caller's distance untouched.
    EXPECT_EQ(d, 100);

    // Squared lengths 1.02 and 1.021 (exactly, in single precision).
    MathVec3 edge = {1, 0.14142108f, 0}, past = {1, 0.14491367f, 0};
    // The first direction only has to survive the check, so its result is ignored. A squared
    // length of 1.02 is still accepted, while 1.021 is fatal.
    d = 100;
    GrModelIntersectRay(model, &origin, &edge, 0, &d, 0);
    EXPECT_DEATH(GrModelIntersectRay(model, &origin, &past, 0, &d, 0), "Invalid unit vector");
}

TEST_F(GrModelFixture, PickingSkipsABoundNoCloserThanTheCurrentDistance) {
    HGrModel model = Model(Triangle(), Material(2));
    Place(model, 0, {0, 0, 5});
    GrModel* m = IGrModelFromHandle(model);
    uint32_t count;
    const GrSphere* spheres;
    // The world bound is read straight from the submodel below, so the transformed bounds are
    // requested first, after the placement.
    IGrModelGetTransformedBounds(m, &count, &spheres);
    MathVec3 origin = {0, 0, 0}, along = {0, 0, 1};
    float entry = GrBoundRayDistance(&m->m_submodel[0].worldBound, &origin, &along);
    // The limit equals the distance at which the ray enters the bound. Nothing inside can be
    // closer than that, so the submodel is skipped when the two are equal, not only when the bound
    // is farther.
    float d = entry;
    EXPECT_EQ(GrModelIntersectRay(model, &origin, &along, 0, &d, 0), 0u);
    EXPECT_EQ(d, entry);
}

// --- Clone, merge, shapes ----------------------------------------------------------------------------

TEST_F(GrModelFixture, AClonesSharesPartsAndStartsWithTagAndLayerZero) {
    HGrModel model = Model(Grouped({{0}, {1}}), Material(2));
    Place(model, 1, {4, 5, 6});
    GrModelSetTag(model, 0x1234);
    GrModelSetLayer(model, 5);
    GrModelSetFrustum(model);
    // Slot 2 makes the array three entries long, the length expected of the clone.
    GrModelSetMatrix(model, 2);
    const float value[4] = {1, 2, 3, 4};
    GrModelSetSubmodelConstant(model, 0, 9, value);
    // Taken before cloning, so that the last check can show that the clone added exactly one
    // reference to the shared geoset.
    const int geosetRefs = IGrModelFromHandle(model)->m_submodel[0].geoset->m_refCount.load();
    HGrModel clone = Keep(GrModelClone(model));
    GrModel *a = IGrModelFromHandle(model), *b = IGrModelFromHandle(clone);
    EXPECT_NE(a->m_id, b->m_id);
    EXPECT_EQ(b->m_tag, 0u);
    EXPECT_EQ(b->m_layer, 0u);
    EXPECT_EQ(b->m_frustum, a->m_frustum);
    EXPECT_EQ(b->m_submodel[0].modelId, b->m_id);
    EXPECT_EQ(b->m_submodel[0].geoset, a->m_submodel[0].geoset);
    EXPECT_EQ(b->m_submodel[0].material, a->m_submodel[0].material);
    EXPECT_EQ(b->m_submodel[0].constants[0].value[3], 4);
    EXPECT_EQ(b->m_texMatrices.Count(), 3u);
    // Entry 1 is the matrix of the second group, and its [1][3] is the y translation of 5 that the
    // clone inherited.
    EXPECT_EQ(IGrModelGetCombinedMatrix(b, 1)->m[1][3], 5);
    // Independent from here on.
    Place(clone, 1, {0, 0, 0});
    // Moving the clone must leave the original at 5: geosets and materials are shared, matrices
    // are not.
    EXPECT_EQ(IGrModelGetCombinedMatrix(a, 1)->m[1][3], 5);
    EXPECT_EQ(b->m_submodel[0].geoset->m_refCount.load(), geosetRefs + 1);
}

TEST_F(GrModelFixture, MergedModelsAppendTransformedGeosets) {
    HGrGeoset t = Triangle();
    const HGrGeoset geosets[2] = {t, t};
    // The fourth number in each row is the translation, so the copies are moved by (10, 1, 0) and
    // (20, 2, 0).
    const float x[2][4] = {{1, 0, 0, 10}, {1, 0, 0, 20}};
    const float y[2][4] = {{0, 1, 0, 1}, {0, 1, 0, 2}};
    const float z[2][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}};
    const float u[2][3] = {{1, 0, 0}, {1, 0, 0}};
    const float v[2][3] = {{0, 1, 0}, {0, 1, 0}};
    // Set 0 gets each geoset's (x, y) translation, set 1 zeros.
    HGrModel merged = Keep(GrModelCreateMerged(2, geosets, Material(2), x, y, z, u, v, 0x21));
    GrModel* m = IGrModelFromHandle(merged);
    ASSERT_EQ(IGrModelGetSubmodelCount(m), 1u);
    GrGeoset* g = m->m_submodel[0].geoset;
    EXPECT_EQ(IGrGeosetGetVertexCount(g), 6u);
    ASSERT_EQ(IGrGeosetGetIndexCount(g), 6u);
    // The indices of the second copy are raised by 3, the number of vertices that come before it
    // in the merged buffer.
    EXPECT_EQ(g->m_data->m_indices[3], TRIANGLE_FACING[0] + 3);
    uint32_t fvf, size;
    GrFvfForTexCoords(true, 2, 1, &fvf, &size);
    EXPECT_EQ(g->m_data->m_vertexFvf, fvf);
    // Skips the three vertices of the first copy. Six floats come before the first texture set, so
    // set 0 is at 6 and 7 and set 1 starts at 8.
    const float* second = (const float*)(g->m_data->m_vertexBytes.Ptr() + 3 * size);
    EXPECT_EQ(second[0], TRIANGLE[0].x + 20);
    EXPECT_EQ(second[1], TRIANGLE[0].y + 2);
    EXPECT_EQ(second[6], 20);  // set 0: the translation
    EXPECT_EQ(second[7], 2);
    EXPECT_EQ(second[8], 0);  // set 1: zero
    EXPECT_EQ(m->m_submodel[0].color, 0xFFFFFFFFu);

    // Outside data: a grouped geoset is refused, not fatal.
    const HGrGeoset grouped[1] = {Grouped({{0}, {1}})};
    CLogCapture log;
    EXPECT_EQ(GrModelCreateMerged(1, grouped, Material(2), x, y, z, u, v, 0), nullptr);
    EXPECT_TRUE(log.Contains("has 2 groups"));
    // A missing row array is a mistake of the caller and is fatal, unlike the grouped geoset
    // above.
    EXPECT_DEATH(GrModelCreateMerged(1, geosets, Material(2), x, nullptr, z, u, v, 0), "yWorldTransform");
}

TEST_F(GrModelFixture, InstancedModelsHoldOneInstancedGeosetPerGeoset) {
    HGrGeoset a = Triangle(), b = Triangle();
    // The geoset a appears at positions 0 and 2, so its instances have to be gathered across b:
    // rows 0 and 2 go to the first submodel and row 1 to the second.
    const HGrGeoset geosets[3] = {a, b, a};
    const float x[3][4] = {{1, 0, 0, 10}, {1, 0, 0, 20}, {0, -1, 0, 30}};
    const float y[3][4] = {{0, 1, 0, 1}, {0, 1, 0, 2}, {1, 0, 0, 3}};
    const float z[3][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, -5}};
    const float u[3][3] = {{0.5f, 0, 0}, {0.5f, 0, 0.5f}, {0.25f, 0, 0.75f}};
    const float v[3][3] = {{0, 0.5f, 0}, {0, 0.5f, 0}, {0, 0.25f, 0.5f}};
    HGrModel model = Keep(GrModelCreateInstanced(3, geosets, Material(2), x, y, z, u, v, GR_INSTANCED_VARIANT));
    GrModel* m = IGrModelFromHandle(model);
    ASSERT_EQ(IGrModelGetSubmodelCount(m), 2u);  // a's two instances, then b's one
    const GrGeoset* first = m->m_submodel[0].geoset;
    EXPECT_EQ(first->m_data, IGrGeosetFromHandle(a)->m_data);  // the vertices are shared, not copied
    uint32_t count = 0, codes = 0;
    const float* rows = nullptr;
    DdiGeosetGetInstances(first->m_id, &count, &rows, &codes);
    ASSERT_EQ(count, 2u);
    EXPECT_EQ(codes, GR_INSTANCED_VARIANT);
    // An instance is the x, y and z rows of four floats each, then u and v of three each, 18 in
    // all. The third instance passed in is the second one of a, so it starts DDI_INSTANCE_FLOATS
    // into the rows.
    const float instance2[DDI_INSTANCE_FLOATS] = {0, -1, 0, 30, 1, 0, 0, 3, 0, 0, 1, -5, 0.25f, 0, 0.75f, 0, 0.25f, 0.5f};
    for (uint32_t k = 0; k < DDI_INSTANCE_FLOATS; ++k) EXPECT_EQ(rows[DDI_INSTANCE_FLOATS + k], instance2[k]) << k;
    DdiGeosetGetInstances(m->m_submodel[1].geoset->m_id, &count, &rows, &codes);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(rows[3], 20);
    DdiGeosetGetInstances(IGrGeosetFromHandle(a)->m_id, &count, &rows, &codes);
    EXPECT_EQ(count, 0u);  // the source stays a plain geoset

    // The bound holds every instance: both of a's, 20 units apart in x.
    GrBound bound;
    IGrGeosetGetGroupBounds(m->m_submodel[0].geoset, &bound);
    // The first point is vertex 0 moved by (10, 1, 0). The second is vertex 1 under the turned
    // instance: x becomes 30 - y, y becomes 3 + x, and z drops by 5.
    for (const MathVec3& p : {MathVec3{10 + TRIANGLE[0].x, 1 + TRIANGLE[0].y, TRIANGLE[0].z},
                              MathVec3{30 - TRIANGLE[1].y, 3 + TRIANGLE[1].x, TRIANGLE[1].z - 5}}) {
        EXPECT_LE(std::fabs(p.x - bound.m_center.x), bound.m_boxExtent.x + 1e-4f) << p.x;
        EXPECT_LE(std::fabs(p.y - bound.m_center.y), bound.m_boxExtent.y + 1e-4f) << p.y;
        EXPECT_LE(std::fabs(p.z - bound.m_center.z), bound.m_boxExtent.z + 1e-4f) << p.z;
    }

    // Picking finds each instance where its rows and the model put it, and nothing at the
    // geoset's own place.
    Place(model, 0, {0, 0, 5});
    const MathVec3 along = {0, 0, 1};
    // The placement adds 5 to z. The instances at (10, 1) and (20, 2) end up at z = 5 and are hit
    // from z = 0 at distance 5; the turned one ends up at -5 + 5 = 0 and is hit from z = -1 at
    // distance 1.
    const struct {
        MathVec3 origin;
        float distance;  // 100: no hit
    } picks[] = {{{10, 1, 0}, 5}, {{30, 3, -1}, 1}, {{20, 2, 0}, 5}, {{0, 0, 0}, 100}};
    for (const auto& pick : picks) {
        float d = 100;
        EXPECT_EQ(GrModelIntersectRay(model, &pick.origin, &along, 0, &d, 0), pick.distance < 100 ? 1u : 0u)
            << pick.origin.x;
        EXPECT_FLOAT_EQ(d, pick.distance) << pick.origin.x;
    }

    // The model fades as one.
    const uint32_t faded = 0x80FFFFFF;
    // Only submodel 0 is named, yet submodel 1 changes too. In a model made by GrModelCreate the
    // same call changes just the one submodel.
    GrModelSetSubmodelColor(model, 0, &faded);
    EXPECT_EQ(m->m_submodel[1].color, faded);

    // Outside data: a grouped geoset is refused, not fatal.
    const HGrGeoset grouped[1] = {Grouped({{0}, {1}})};
    CLogCapture log;
    EXPECT_EQ(GrModelCreateInstanced(1, grouped, Material(2), x, y, z, u, v, 0), nullptr);
    EXPECT_TRUE(log.Contains("has 2 groups"));
}

TEST_F(GrModelFixture, AMergeBeyondSixteenBitIndicesIsRefused) {
    std::vector<MathVec3> many(40000, MathVec3{0, 0, 0});
    // One geoset of 40000 vertices can still be indexed with 16 bits; only the two together,
    // 80000, go past 65535. The three indices show that the vertex count is what matters.
    HGrGeoset big = Positions(many, {0, 1, 2});
    const HGrGeoset geosets[2] = {big, big};
    const float x[2][4] = {{1, 0, 0, 0}, {1, 0, 0, 0}}, y[2][4] = {{0, 1, 0, 0}, {0, 1, 0, 0}};
    const float z[2][4] = {{0, 0, 1, 0}, {0, 0, 1, 0}}, u[2][3] = {}, v[2][3] = {};
    CLogCapture log;
    EXPECT_EQ(GrModelCreateMerged(2, geosets, Material(2), x, y, z, u, v, 0), nullptr);
    EXPECT_TRUE(log.Contains("80000 vertices exceed 16-bit indices"));
}

TEST_F(GrModelFixture, ShapeModelsHoldOneShapeGeoset) {
    HGrMaterial mat = Material(2);
    const float zRange[2] = {0, 2};
    MathVec3 centre = {1, 2, 3};
    MathRect rect = {0, 0, 4, 2};
    // The expected counts work out as 18 vertices and 36 indices for the cylinder, 6 and 15 for
    // the disc, and 4 and 6 for the quad.
    struct Shape {
        HGrModel model;
        uint32_t vertices, indices;
    } shapes[] = {
        {Keep(GrModelCreateCylinder(0, 0, 1, zRange, 3, mat)), 4 * 3 + 6, 12 * 3},
        {Keep(GrModelCreateDisc(&centre, 1, 5, 1, mat)), 5 + 1, 3 * 5},
        {Keep(GrModelCreateQuad(&rect, 0.5f, 1, mat)), 4, 6},
    };
    for (const Shape& s : shapes) {
        GrModel* m = IGrModelFromHandle(s.model);
        ASSERT_EQ(IGrModelGetSubmodelCount(m), 1u);
        GrGeoset* g = m->m_submodel[0].geoset;
        EXPECT_EQ(g->m_data->m_vertexFvf, GR_SHAPE_FVF);
        EXPECT_EQ(IGrGeosetGetVertexCount(g), s.vertices);
        EXPECT_EQ(IGrGeosetGetIndexCount(g), s.indices);
        // The submodel holds the only reference, so the geoset goes away with its model.
        EXPECT_EQ(g->m_refCount.load(), 1);  // the creator's geoset handle is closed
    }
    EXPECT_DEATH(GrModelCreateDisc(&centre, 1, 2, 1, mat), "rings >= 3");
    EXPECT_DEATH(GrModelCreateDisc(&centre, 1, 5, 1, nullptr), "materialPtr");
}

TEST_F(GrModelFixture, ExtentReachesAroundThePointAndSpansHeight) {
    HGrGeoset t = Triangle();
    HGrModel a = Model(t, Material(2)), b = Model(t, Material(2));
    Place(a, 0, {3, 4, 0});
    Place(b, 0, {0, 0, 10});
    GrModel* ma = IGrModelFromHandle(a);
    uint32_t count;
    const GrSphere* s;
    IGrModelGetTransformedBounds(ma, &count, &s);
    // Copied by value, because s is pointed at the other model's bounds next.
    const GrSphere sa = s[0];
    IGrModelGetTransformedBounds(IGrModelFromHandle(b), &count, &s);
    const GrSphere sb = s[0];
    const HGrModel models[2] = {a, b};
    // The z of 100 must have no effect: the radius is measured in x and y only, and the height
    // range comes from the spheres.
    MathVec3 point = {0, 0, 100};
    float radius, zRange[2];
    GrModelsGetExtent(2, models, &point, &radius, zRange);
    float da = std::sqrt(sa.x * sa.x + sa.y * sa.y);
    // Model a stands 5 units away in x and y while b is not moved sideways, so a alone sets the
    // radius: the distance to its centre plus its sphere radius.
    EXPECT_NEAR(radius, sa.r + da, 0.005f * da);  // the runtime's table root, within half a percent
    EXPECT_EQ(zRange[0], sa.z - sa.r);
    EXPECT_EQ(zRange[1], sb.z + sb.r);
    // With no models the range comes back inverted, from plus to minus infinity, so a caller must
    // not use it as a height span without checking.
    GrModelsGetExtent(0, models, &point, &radius, zRange);
    EXPECT_EQ(radius, 0);
    EXPECT_EQ(zRange[0], INFINITY);
    EXPECT_EQ(zRange[1], -INFINITY);
}

// --- Back-end queries --------------------------------------------------------------------------------

TEST_F(GrModelFixture, TextureAndBumpMatricesByStageWord) {
    HGrModel model = Model(Triangle(), Material(2));
    const float row0[4] = {2, 3, 0, 4}, row1[4] = {5, 6, 0, 7}, row2[4] = {0, 0, 1, 0};
    GrTransformMultiply(GR_TRANSFORM_TEXTURE, row0, row1, row2);
    GrModelSetMatrix(model, 5);
    GrTransformMultiply(GR_TRANSFORM_BUMP, row0, row1, row2);
    GrModelSetBumpMatrix(model, 1);
    uint32_t id = IGrModelFromHandle(model)->m_id;

    // The low part of a stage word picks the matrix: 0x105 reads slot 5, and 0x301 reads bump slot
    // 1 below. A word of 0xFFFFFFFF skips its entry.
    const uint32_t stages[2] = {0x105, 0xFFFFFFFF}, flags2d[2] = {0, 0}, flags3d[2] = {1, 1};
    const float* out;
    const uint32_t first[2] = {0x105, 0x105};
    DdiModelGetTextureMatrices(id, 2, first, flags3d, &out);  // fills both entries
    DdiModelGetTextureMatrices(id, 2, stages, flags2d, &out);
    // The matrix comes out transposed. With flag 0 the translation (4, 7) goes into the third row,
    // at 8 and 9; with flag 1 it goes into the fourth, at 12 and 13.
    const float twoD[16] = {2, 5, 0, 0, 3, 6, 0, 0, 4, 7, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[i], twoD[i]) << i;
    const float plain[16] = {2, 5, 0, 0, 3, 6, 0, 0, 0, 0, 1, 0, 4, 7, 0, 1};
    // The skipped entry is not cleared, so a caller finds the matrix of an earlier call there.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[16 + i], plain[i]) << i;  // left from the first call

    const uint32_t bumpStages[1] = {0x301};
    DdiModelGetBumpMatrices(id, 1, bumpStages, &out);
    // Only the 2x2 part is checked, transposed as 2, 5, 3, 6.
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 5);
    EXPECT_EQ(out[2], 3);
    EXPECT_EQ(out[3], 6);
    // Slot 5 was the highest one set, so the array has six entries and 6 is the first index past
    // the end.
    const uint32_t missing[1] = {6};
    EXPECT_DEATH(DdiModelGetTextureMatrices(id, 1, missing, flags2d, &out), "index < transformCount");
    EXPECT_EQ(DdiModelGetTag(id), 0u);
    EXPECT_DEATH(DdiModelGetTag(id + 100), "");
}

TEST_F(GrModelFixture, GroupMatricesAndDepthRows) {
    HGrModel model = Model(Grouped({{0}, {1}}), Material(2));
    Place(model, 0, {1, 2, 3});
    Place(model, 1, {4, 5, 6});
    GrModelSetFrustum(model);
    GrModel* m = IGrModelFromHandle(model);
    uint32_t count;
    const float* out;
    // One submodel with two groups gives two matrices. In this 4x4 form they are transposed, so
    // the translation is at 12 to 14 of each.
    DdiModelGetSubmodelMatrices4x4(m->m_id, 0, &count, &out);
    ASSERT_EQ(count, 2u);
    const float second[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 4, 5, 6, 1};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(out[16 + i], second[i]) << i;
    DdiModelGetSubmodelMatrices(m->m_id, 0, &count, &out);
    // This form has 12 floats per matrix in row order, so the second group's translation is at 3,
    // 7 and 11 after the first 12.
    EXPECT_EQ(out[12 + 3], 4);
    EXPECT_EQ(out[12 + 11], 6);
    const GrMatrix* records;
    DdiModelGetSubmodelMatrix(m->m_id, 0, &records);
    // The records point straight into the combiner's array, not at a copy.
    EXPECT_EQ(records, m->m_combiner.m_combined.Ptr());

    // With an identity view, the depth row is row 2 of the projection times each matrix.
    const GrFrustum* f = m->m_frustum;
    DdiFrustumGetDepthRows(f->m_id, m->m_id, 0, &out);
    const float* p = f->m_projection.m[2];
    // Each group has a row of four floats, so group 1 starts at 4. Its matrix only translates,
    // which leaves p[2] unchanged and adds the move by (4, 5, 6) to the last entry.
    EXPECT_FLOAT_EQ(out[4 + 2], p[2]);
    EXPECT_FLOAT_EQ(out[4 + 3], p[0] * 4 + p[1] * 5 + p[2] * 6 + p[3]);
    // The second argument is the submodel, not the group: there are two groups but one submodel,
    // so 1 is out of range.
    EXPECT_DEATH(DdiModelGetSubmodelMatrix(m->m_id, 1, &records), "");
}

}  // namespace
