#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Engine/Gr/Gr.h"
#include "Engine/Model/Intern/MdlImpostor.h"
#include "MdlTestKit.h"
#include "support/fakes/FakeDdi.h"

// Impostors over a recording device: which octant sees which image, the choice between
// model and quad with its cross-fade, the sheets and what happens when they are full, the
// rebalance and a device scene change. The pictures themselves are MdlRenderTest's.

using namespace MdlTest;

namespace {

constexpr uint32_t CAPS_RENDER_TO_TEXTURE = 0x200000;
constexpr float DISTANCE = 1000;  // the skeleton's impostor distance

TEST(MdlImpostor, OctantsOfHorizontalDirections) {
    const struct {
        float x, y;
        uint32_t octant;
    } cases[] = {{0.1f, 1, 2},  {-0.1f, 1, 1},  {0.1f, -1, 5}, {-0.1f, -1, 6}, {1, 0.1f, 3},
                 {-1, 0.1f, 0}, {1, -0.1f, 4}, {-1, -0.1f, 7}, {0, 0, 5},     {1, 1, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        EXPECT_EQ(ImpostorAngleIndex(c.x, c.y), c.octant);
    }
}

class Impostors : public ModelFiles {
protected:
    void SetUp() override {
        ModelFiles::SetUp();
        ModelViewPush();
    }
    void TearDown() override {
        ImpostorShutdown();
        ModelFiles::TearDown();
        if (m_device) HandleClose(HandleOf(m_device));
        FakeDdiReset();
        ModelViewPop();
    }
    void Device(uint32_t caps) {
        FakeDdiReset();
        m_device = GrDeviceCreate(GR_INTERFACE_GLES3, 0, nullptr);
        GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_CAPS, caps);
    }
    // Two quads that may be an impostor beyond DISTANCE (a single small quad is not worth one).
    CModel* Distant() {
        CntModel d = Quad();
        d.geometry.geosets.push_back(d.geometry.geosets[0]);
        d.skeleton.flags = 0x2;
        d.skeleton.distance = DISTANCE;
        CModel* m = Create(d);
        EXPECT_TRUE(m->m_flags & MODEL_FLAG_IMPOSTOR);
        EXPECT_NE(m->m_impostorId, 0u);
        return m;
    }
    // Updates the model for a frame of `seconds`; the queue it made.
    std::vector<HGrModel> Frame(CModel* m, float seconds) {
        ModelFrameUpdate(seconds);
        Array<HGrModel> queue;
        ModelUpdateObject(m, ModelTicksFromSeconds(seconds), &queue, 0);
        return std::vector<HGrModel>(queue.Ptr(), queue.Term());
    }
    // Fills every free sheet so that not even a 32 x 32 image fits.
    void FillSheets() {
        ImpostorManager& im = ImpostorGet();
        for (uint32_t i = 0; i < im.freeSheets.Count(); ++i) {
            ImgRect rect;
            while (HGrTexture t = GrTextureSheetAlloc(im.freeSheets[i], {32, 32}, &rect)) m_filler.push_back(t);
        }
    }
    HGrDevice m_device = nullptr;
    std::vector<HGrTexture> m_filler;
    void CloseFiller() {
        for (HGrTexture t : m_filler) HandleClose(HandleOf(t));
        m_filler.clear();
    }
};

bool Has(const std::vector<HGrModel>& queue, HGrModel model) {
    for (HGrModel m : queue)
        if (m == model) return true;
    return false;
}

HGrModel QuadOf(const CModel* m) { return ImpostorGet().impostors[m->m_impostorId]->quad; }

// A device that cannot render into textures gets no sheet: every model is drawn in full.
TEST_F(Impostors, NoRenderTargetsNoSheets) {
    Device(0);
    ImpostorStartup();
    EXPECT_FALSE(ImpostorsEnabled());
    EXPECT_EQ(ImpostorGet().freeSheets.Count(), 0u);
    CModel* m = Distant();
    ModelViewSet(0, -5000, 0, 0, 1, 0);
    EXPECT_TRUE(Has(Frame(m, 0.1f), m->m_grModel));
}

// First seen far, a model is its impostor at once; coming near, it fades to the model over
// 1.5 s (both drawn meanwhile).
TEST_F(Impostors, FarAtOnceThenAFadeWhenNear) {
    Device(CAPS_RENDER_TO_TEXTURE);
    ImpostorStartup();
    ASSERT_TRUE(ImpostorsEnabled());
    EXPECT_EQ(ImpostorGet().freeSheets.Count(), 14u);
    CModel* m = Distant();
    ModelViewSet(0, -5000, 0, 0, 1, 0);
    std::vector<HGrModel> queue = Frame(m, 0.1f);
    EXPECT_EQ(ImpostorGetFade(m->m_impostorId), IMP_FADE_TICKS);
    EXPECT_TRUE(Has(queue, QuadOf(m)));
    EXPECT_FALSE(Has(queue, m->m_grModel));
    EXPECT_EQ(ImpostorGet().counters[IMP_COUNTER_TARGETS], 1u);

    ModelViewSet(0, -100, 0, 0, 1, 0);
    queue = Frame(m, 0.5f);
    EXPECT_EQ(ImpostorGetFade(m->m_impostorId), 100000);
    EXPECT_TRUE(Has(queue, QuadOf(m)));
    EXPECT_TRUE(Has(queue, m->m_grModel));
    EXPECT_EQ(m->m_appliedOpacity, 85u);  // 255 less the quad's 170
    queue = Frame(m, 1.0f);
    EXPECT_EQ(ImpostorGetFade(m->m_impostorId), 0);
    EXPECT_FALSE(Has(queue, QuadOf(m)));
    EXPECT_TRUE(Has(queue, m->m_grModel));
}

// With no sheet space and no image for its angle, the model is drawn.
TEST_F(Impostors, NoSheetSpaceDrawsTheModel) {
    Device(CAPS_RENDER_TO_TEXTURE);
    ImpostorStartup();
    FillSheets();
    CModel* m = Distant();
    ModelViewSet(0, -5000, 0, 0, 1, 0);
    std::vector<HGrModel> queue = Frame(m, 0.1f);
    EXPECT_EQ(ImpostorGetFade(m->m_impostorId), 0);
    EXPECT_TRUE(Has(queue, m->m_grModel));
    EXPECT_FALSE(Has(queue, QuadOf(m)));
    CloseFiller();
}

// A distance from the file that gives no finite image leaves the model drawn in full, with no
// quad at all.
TEST_F(Impostors, AnInfiniteImpostorDistanceDrawsTheModel) {
    Device(CAPS_RENDER_TO_TEXTURE);
    ImpostorStartup();
    CntModel d = Quad();
    d.geometry.geosets.push_back(d.geometry.geosets[0]);
    d.skeleton.flags = 0x2;
    d.skeleton.distance = INFINITY;
    CModel* m = Create(d);
    ASSERT_NE(m->m_impostorId, 0u);
    m->m_impostorDistSq = 100;  // any eye is far
    ModelViewSet(0, -5000, 0, 0, 1, 0);
    std::vector<HGrModel> queue = Frame(m, 0.1f);
    EXPECT_TRUE(Has(queue, m->m_grModel));
    EXPECT_EQ(QuadOf(m), nullptr);
    EXPECT_EQ(ImpostorGet().counters[IMP_COUNTER_TARGETS], 0u);
}

// The rebalance gives the rectangles of images unused at this stamp to the most wanted image
// that has none, taking from the least wanted first.
TEST_F(Impostors, TheRebalanceMovesRectanglesToTheMostWanted) {
    Device(CAPS_RENDER_TO_TEXTURE);
    ImpostorStartup();
    CModel* m = Distant();
    const uint32_t set = ImpostorGet().impostors[m->m_impostorId]->setId;
    ImpostorTargetSet* s = ImpostorGet().sets[set];
    for (uint32_t angle : {0u, 2u}) {
        ASSERT_TRUE(ImpostorAllocTarget(set, angle));
        ImpostorRenderAngle(set, angle, 0);
    }
    FillSheets();
    const int32_t now = 777;
    const struct {
        uint32_t angle, use;
    } uses[] = {{4, 5}, {0, 3}, {2, 1}};
    for (const auto& u : uses) {
        s->targets[u.angle].useStamp = now;
        s->targets[u.angle].useCount = u.use;
    }
    s->targets[6].useStamp = now - 1;  // used, but not in the last frame
    s->targets[6].useCount = 9;
    ImpostorRebalance(now);
    EXPECT_EQ(s->targets[4].status, IMP_STATUS_AVAILABLE);
    EXPECT_NE(s->targets[4].mtl, nullptr);
    EXPECT_EQ(s->targets[0].status, IMP_STATUS_AVAILABLE);
    EXPECT_EQ(s->targets[2].status, IMP_STATUS_NOT_AVAILABLE);
    EXPECT_EQ(s->targets[6].status, IMP_STATUS_NOT_AVAILABLE);
    EXPECT_EQ(ImpostorGet().counters[IMP_COUNTER_TARGETS], 2u);
    CloseFiller();
}

// A device scene change draws every image again in the rectangle it had.
TEST_F(Impostors, ASceneChangeRedrawsInPlace) {
    Device(CAPS_RENDER_TO_TEXTURE);
    ImpostorStartup();
    CModel* m = Distant();
    const uint32_t set = ImpostorGet().impostors[m->m_impostorId]->setId;
    ImpostorTarget& t = ImpostorGet().sets[set]->targets[3];
    ASSERT_TRUE(ImpostorAllocTarget(set, 3));
    ImpostorRenderAngle(set, 3, 0);
    const float rect[4] = {t.rect[0], t.rect[1], t.rect[2], t.rect[3]};
    const HGrTexture target = t.renderTarget;
    ImpostorFrameUpdate(0);
    const uint32_t renders = ImpostorGet().counters[IMP_COUNTER_RENDERS];
    GrDeviceReset(m_device);
    ImpostorFrameUpdate(0);
    EXPECT_EQ(ImpostorGet().counters[IMP_COUNTER_RENDERS], renders + 1);
    EXPECT_EQ(t.renderTarget, target);
    EXPECT_NE(t.mtl, nullptr);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(t.rect[i], rect[i]);
}

}  // namespace
