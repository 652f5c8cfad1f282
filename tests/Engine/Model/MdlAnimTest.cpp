#include "Engine/Model/Intern/MdlAnimKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <random>

#include "Engine/Gr/GrTransform.h"
#include "MdlTestKit.h"

using namespace MdlTest;

namespace {

// Key search: a time on a key makes it lo with fraction 0, except the last key (n - 2, 1).
TEST(MdlAnimKeys, KeySearchFindsThePairAround) {
    const int32_t times[] = {0, 100, 300, 600};
    struct Case {
        int32_t t;
        uint32_t lo;
        float fraction;
        uint32_t step;
    };
    const Case cases[] = {
        {-5, 0, 0, 0},   {0, 0, 0, 0},     {100, 1, 0, 1},   {200, 1, 0.5f, 1},
        {300, 2, 0, 2},  {450, 2, 0.5f, 2}, {600, 2, 1, 3},   {700, 2, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.t);
        uint32_t lo = 99;
        float f = -1;
        AnimKeyFind(times, 4, c.t, &lo, &f);
        EXPECT_EQ(lo, c.lo);
        EXPECT_EQ(f, c.fraction);
        EXPECT_EQ(AnimKeyFindStep(times, 4, c.t), c.step);
    }
}

// Colour keys: channels from their signed differences, alpha scaled.
TEST(MdlAnimKeys, ColourKeysInterpolateWithScaledAlpha) {
    const uint8_t a[4] = {200, 10, 100, 255}, b[4] = {100, 110, 100, 55};
    uint8_t out[4];
    AnimKeySampleColor(a, b, 0.25f, 0.5f, out);
    EXPECT_EQ(out[0], 175);
    EXPECT_EQ(out[1], 35);
    EXPECT_EQ(out[2], 100);
    EXPECT_EQ(out[3], 102);  // 0.5 x (255 - 50)
}

glm::quat Glm(const float q[4]) { return glm::quat(q[3], q[0], q[1], q[2]); }

// Normalised linear interpolation along the shorter arc and the rotation rows, against
// GLM's quaternion normalisation and matrix.
TEST(MdlAnimKeys, NlerpAndMatricesAgreeWithGlm) {
    std::mt19937 random(62);
    std::uniform_real_distribution<float> unit(-1, 1), fraction(0, 1);
    for (int i = 0; i < 200; ++i) {
        float a[4], b[4];
        for (int k = 0; k < 4; ++k) {
            a[k] = unit(random);
            b[k] = unit(random);
        }
        const glm::quat ga = glm::normalize(Glm(a)), gb = glm::normalize(Glm(b));
        const float qa[4] = {ga.x, ga.y, ga.z, ga.w}, qb[4] = {gb.x, gb.y, gb.z, gb.w};
        const float t = i == 0 ? 0 : fraction(random);
        float out[4];
        QuatNlerp(qa, qb, t, out);
        const glm::quat far = glm::dot(ga, gb) < 0 ? -gb : gb;
        const glm::quat want = glm::normalize(ga * (1 - t) + far * t);
        EXPECT_NEAR(out[0], want.x, 1e-4f) << i;
        EXPECT_NEAR(out[1], want.y, 1e-4f) << i;
        EXPECT_NEAR(out[2], want.z, 1e-4f) << i;
        EXPECT_NEAR(out[3], want.w, 1e-4f) << i;

        const float translation[3] = {1, -2, 3};
        float rows[3][4];
        QuatToMatrix(qa, translation, rows);
        const glm::mat3 m = glm::mat3_cast(ga);  // m[column][row]: our rows are its columns
        for (int r = 0; r < 3; ++r) {
            for (int c = 0; c < 3; ++c) EXPECT_NEAR(rows[r][c], m[r][c], 1e-5f) << i;
            EXPECT_EQ(rows[r][3], translation[r]);
        }
    }
}

constexpr MdlSeq Seq(int32_t start, int32_t end, uint32_t loopStart = 0) {
    return {1, 0, start, end, 0, loopStart, 0, nullptr};
}

class MdlAnim : public testing::Test {
protected:
    void SetUp() override { BeInteractive(); }
    void TearDown() override {
        for (HModel m : m_models) HandleClose(HandleOf(m));
        ModelReleaseUnused();
    }
    CModel* Create(const CntModel& description) {
        const std::string name = "m" + std::to_string(m_models.size()) + ".mdl";
        m_models.push_back(ModelCreateFromFileSimple(WriteFile(m_dir, name, Expanded(description).Write()).c_str(),
                                                     nullptr));
        return Object(m_models.back());
    }
    CTempDir m_dir;
    std::vector<HModel> m_models;
};

// Slots loop from their loop start, hold at the end once, stand still frozen; a sequence of
// no length never runs.
TEST_F(MdlAnim, SlotsLoopHoldAndFreeze) {
    CModel* model = Create(Quad());
    struct Case {
        const char* what;
        MdlSeq seq;
        uint32_t flags;
        int32_t time, ticks;
        uint32_t result;
        int32_t after;
    };
    const Case cases[] = {
        {"inside", Seq(0, 200000), 0, 0, 5000, 1, 5000},
        {"past the end", Seq(0, 200000), 0, 190000, 30000, 1, 20000},
        {"past the end, loop from its middle", Seq(0, 200000, 50000), 0, 190000, 30000, 1, 70000},
        {"twice round", Seq(0, 200000, 50000), 0, 0, 450000, 1, 150000},
        {"backwards past the start", Seq(0, 200000), 0, 10000, -30000, 1, 180000},
        {"no length", Seq(5000, 5000), 0, 5000, 100, 0, 5000},
        {"once, reaching the end", Seq(0, 200000), MODEL_SEQ_ONCE, 190000, 30000, 1, 200000},
        {"once, at the end", Seq(0, 200000), MODEL_SEQ_ONCE, 200000, 30000, 0, 200000},
        {"frozen", Seq(0, 200000), MODEL_SEQ_FROZEN, 1000, 30000, 1, 1000},
        {"frozen, no length", Seq(0, 0), MODEL_SEQ_FROZEN, 0, 30000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelSeqSlot slot = {c.flags, c.time, &c.seq};
        EXPECT_EQ(ModelSeqSlotAdvance(model, &slot, c.ticks), c.result);
        EXPECT_EQ(slot.time, c.after);
    }
}

// A looping 2 s sequence is blended with its other end at weight 0.25 0.05 s before its
// end and 0.05 s after the wrap; sequences of 0.2 s or less, and slots that ask, never.
TEST_F(MdlAnim, TheSeamOfALoopIsCrossFaded) {
    CModel* model = Create(Quad());
    struct Case {
        const char* what;
        MdlSeq seq;
        uint32_t flags;
        int32_t time, ticks;
        float weight;
        int32_t otherEnd;
    };
    const Case cases[] = {
        {"0.05 s before the end", Seq(0, 200000), 0, 185000, 10000, 0.25f, 0},
        {"0.05 s after the wrap", Seq(0, 200000), 0, 195000, 10000, 0.25f, 200000},
        {"at the seam", Seq(0, 200000), 0, 190000, 10000, 0.5f, 200000},
        {"in the middle", Seq(0, 200000), 0, 90000, 10000, 0, 0},
        {"0.2 s long", Seq(0, 20000), 0, 10000, 5000, 0, 0},
        {"no seam asked", Seq(0, 200000), MODEL_SEQ_NO_SEAM, 185000, 10000, 0, 0},
        {"looping from its middle", Seq(0, 200000, 50000), 0, 185000, 10000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model->m_seq = {c.flags, c.time, &c.seq};
        model->m_blendSeq = {};
        EXPECT_EQ(ModelAdvanceSequences(model, c.ticks), c.weight);
        if (c.weight != 0) {
            EXPECT_EQ(model->m_blendSeq.seq, &c.seq);
            EXPECT_EQ(model->m_blendSeq.time, c.otherEnd);
        }
    }
    model->m_seq = {0, 0, &model->m_skel->m_seqs[0]};
}

// A bone's transform is its pivot, translation and rotation sampled at the slot's time,
// placed around the pivot; a texture track's matrix its offset moved to the centre. An
// update of 0 s poses and queues without moving time.
TEST_F(MdlAnim, BonesAndTexturesArePosedAtTheSlotsTime) {
    CntModel quad = Quad();
    CntTrack& bone = quad.skeleton.tracks[0];
    bone.pivot[0] = 0;
    bone.pivot[1] = 0;
    bone.pivot[2] = -50;
    bone.translations = {CntKey<3>{0, {0, 0, 0}}, CntKey<3>{100000, {40, 0, 0}}};
    bone.rotations = {CntRotationKey{0, {32768, 32768, 32768}}, CntRotationKey{100000, {32768, 32768, 49151}}};
    CntTextureAnim texture;
    texture.hash = 1;
    texture.translations = {CntKey<3>{0, {0, 0, 0}}, CntKey<3>{100000, {0.5f, 0, 0}}};
    quad.skeleton.textureAnims = {texture};
    CModel* model = Create(quad);
    ASSERT_TRUE(model->m_flags & MODEL_FLAG_READY);

    Array<HGrModel> queue;
    ModelUpdate(m_models.back(), 0.25f, &queue, 0);
    EXPECT_EQ(model->m_seq.time, 25000);
    ModelUpdate(m_models.back(), 0.0f, &queue, 0);
    EXPECT_EQ(model->m_seq.time, 25000);
    ASSERT_EQ(queue.Count(), 2u);
    EXPECT_EQ(queue[0], model->m_grModel);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_POSED);

    // The expected matrix: translate(pivot + 10) x rotation x translate(-pivot), with the
    // rotation the normalised mix a quarter of the way (rows of the quaternion's matrix).
    const MdlKeyTrack& rotate = model->m_skel->m_bones[0].rotate;
    const glm::quat q = glm::normalize(Glm(rotate.values) * 0.75f +
                                       (glm::dot(Glm(rotate.values), Glm(rotate.values + 4)) < 0 ? -0.25f : 0.25f) *
                                           Glm(rotate.values + 4));
    const glm::mat3 r = glm::transpose(glm::mat3_cast(q));
    const glm::vec3 pivot(0, 0, -50), moved(10, 0, -50);
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrModelLoadTransform(model->m_grModel, 0);
    const GrMatrix posed = *GrTransformGetCurrent(GR_TRANSFORM_WORLD);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    for (const glm::vec3& p : {glm::vec3(0, 0, 0), glm::vec3(50, 0, -100), glm::vec3(-3, 7, 11)}) {
        const glm::vec3 want = r * (p - pivot) + moved;
        for (int i = 0; i < 3; ++i) {
            const float got = posed.m[i][0] * p.x + posed.m[i][1] * p.y + posed.m[i][2] * p.z + posed.m[i][3];
            EXPECT_NEAR(got, want[i], 1e-3f) << i;
        }
    }

    uint32_t count = 0;
    const GrMatrix* matrices = nullptr;
    IGrModelGetTextureMatrices(IGrModelFromHandle(model->m_grModel), &count, &matrices);
    ASSERT_GE(count, 1u);
    EXPECT_NEAR(matrices[0].m[0][3], 0.125f - 0.5f, 1e-6f);
    EXPECT_NEAR(matrices[0].m[1][3], -0.5f, 1e-6f);
}

// A model that does not move (its one pose has no length) takes the quick path after its
// first update and is only queued again.
TEST_F(MdlAnim, StillModelsAreOnlyQueued) {
    CntModel still = Quad();
    still.skeleton.sequences[0].end = 0;
    CModel* model = Create(still);
    Array<HGrModel> queue;
    ModelUpdate(m_models.back(), 0.1f, &queue, 0);
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_ACTIVE);
    model->m_flags &= ~MODEL_FLAG_POSED;
    ModelUpdate(m_models.back(), 0.1f, &queue, 0);
    EXPECT_EQ(queue.Count(), 2u);
    EXPECT_FALSE(model->m_flags & MODEL_FLAG_POSED);
}

// A part of fewer bones than its skeleton, or bones that carry only action points: the
// bones past the transforms the geosets name pose without a transform to set; scale keys
// of 0 or below pose too.
TEST_F(MdlAnim, ExtraBonesAndVanishingScalesPose) {
    CntModel quad = Quad();
    CntTrack moving;
    moving.translations = {CntKey<3>{0, {0, 0, 0}}, CntKey<3>{100000, {0, 0, -10}}};
    // A bone scaled to nothing (a hidden part) takes the least scale the transform takes.
    moving.scales = {CntKey<3>{0, {0, 0, 0}}, CntKey<3>{100000, {-1, 0, 1}}};
    quad.skeleton.tracks.push_back(moving);
    quad.skeleton.tracks.push_back(moving);
    CModel* model = Create(quad);
    ASSERT_EQ(ModelTransformCount(model->m_grModel), 1u);
    Array<HGrModel> queue;
    ModelUpdate(m_models.back(), 0.5f, &queue, 0);
    EXPECT_TRUE(model->m_flags & MODEL_FLAG_POSED);
    EXPECT_EQ(queue.Count(), 1u);
}

// The model clock: ticks of 10 us, truncated; seconds far out of range saturate.
TEST(MdlAnimClock, SecondsBecomeTicks) {
    EXPECT_EQ(ModelTicksFromSeconds(0.05f), 5000);
    EXPECT_EQ(ModelTicksFromSeconds(-0.25f), -25000);
    EXPECT_EQ(ModelTicksFromSeconds(1e9f), INT32_MAX);
    EXPECT_EQ(ModelTicksFromSeconds(-1e9f), INT32_MIN);
    EXPECT_EQ(ModelTicksFromSeconds(NAN), 0);
}

}  // namespace
