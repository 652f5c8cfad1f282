#include <gtest/gtest.h>

#include <string>

#include "Engine/Gr/GrTransform.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDecodeTestHooks.h"
#include "MdlTestKit.h"
#include "TvContentIds.h"
#include "support/FrameHarnessSound.h"

// Sound events and model events: which fire for the time a slot passes, the sounds that
// follow their model until they end, and the models that events create and link.

using namespace MdlTest;

namespace {

constexpr uint32_t POINT = 42;

class Events : public ModelFiles {
protected:
    // A quad whose one sequence (0 to 1 s) has sound events at its start (x = 2) and at
    // 0.9 s (x = 1), both playing the archive's chime, and a model event at 0.5 s that makes
    // child.mdl, which asks to be linked at POINT.
    CntModel Parent() {
        CntModel m = Quad();
        m.soundPaths = {CContentArchive::Path(TvContent::SOUND_CHIME)};
        CntSoundEvent head{0, 0x1234}, tail{90000, 0x1234};
        head.position[0] = 2;
        tail.position[0] = 1;
        m.skeleton.soundEvents = {head, tail};
        m.skeleton.actionPoints = {CntActionPoint{POINT, {0, 0, -10}, 0, 0}};
        m.skeleton.tracks[0].boneFlags = 1u << 8;
        m.modelEventFiles = {u"child.mdl"};
        m.skeleton.modelEvents = {CntModelEvent{50000, 0, 0}};
        CntModel child = Quad();
        child.skeleton.linkPoint = POINT;
        Write("child.mdl", child);
        return m;
    }
    CContentArchive m_archive;
    CFrameSound m_sound;
};

uint32_t Children(const CModel* m) {
    const Array<CModel*>* c = m->m_actionPoints[0].children;
    return c ? c->Count() : 0;
}

// An event at the interval's start fires, one at its end does not; a wrap fires the loop's
// tail, then its head.
TEST_F(Events, SoundEventsFireInTheirInterval) {
    CModel* m = Create(Parent());
    ASSERT_EQ(m->m_skel->m_soundEventCount, 2u);
    ModelFireSoundEvents(m, &m->m_seq, 80000, 90000);
    EXPECT_EQ(m->m_seqSounds.Count(), 0u);
    ModelFireSoundEvents(m, &m->m_seq, 90000, 95000);
    ASSERT_EQ(m->m_seqSounds.Count(), 1u);
    EXPECT_EQ(m->m_seqSounds[0].position[0], 1.0f);

    HandleRelease(HandleOf(m->m_seqSounds[0].sound));  // the wrap below starts the next ones
    m->m_seqSounds.SetCount(0);
    ModelSeqSlot slot = m->m_seq;
    slot.time = 85000;
    EXPECT_EQ(ModelSeqSlotAdvance(m, &slot, 20000), 1u);
    EXPECT_EQ(slot.time, 5000);
    ASSERT_EQ(m->m_seqSounds.Count(), 2u);
    EXPECT_EQ(m->m_seqSounds[0].position[0], 1.0f);  // the tail
    EXPECT_EQ(m->m_seqSounds[1].position[0], 2.0f);  // then the head
    EXPECT_TRUE(m->m_flags & MODEL_FLAG_SOUNDS_PLAYING);
}

// A silent model plays nothing but still makes and links its event models, which are to be
// released when done.
TEST_F(Events, ASilentModelSpawnsButPlaysNothing) {
    CModel* m = Create(Parent(), MODEL_FLAG_SILENT);
    m_sound.Take();
    ModelSeqSlot slot = m->m_seq;
    slot.time = 0;
    ModelSeqSlotAdvance(m, &slot, 95000);
    EXPECT_EQ(m->m_seqSounds.Count(), 0u);
    ASSERT_EQ(Children(m), 1u);
    const CModel* child = (*m->m_actionPoints[0].children)[0];
    EXPECT_TRUE(child->m_flags & MODEL_FLAG_RELEASE_WHEN_DONE);
    EXPECT_EQ(child->m_refCount.load(), 1);  // the creation handle was closed
    for (const std::string& line : m_sound.Take()) EXPECT_EQ(line.find("Play"), std::string::npos) << line;
}

// A started sound follows its model while it plays; once the sound system reports it ended
// the model forgets it.
TEST_F(Events, ASoundFollowsItsModelUntilItEnds) {
    HModel h = CreateHandle(Parent());
    CModel* m = Object(h);
    const uint32_t decoded = SndDecodeTestResultCount();
    ModelFireSoundEvents(m, &m->m_seq, 90000, 95000);
    ASSERT_EQ(m->m_seqSounds.Count(), 1u);
    ASSERT_TRUE(SndDecodeTestWaitResults(decoded + 1, 60000));
    SndUpdate();  // the decoded sound gets its voice
    m_sound.Take();
    const float at[3] = {100, 200, 300};
    ModelSetPositionOnly(h, at);
    // The frame leaves a placement in the world slot (the model's own, while it animates):
    // the sound takes the model's placement alone.
    GrTransformPush(GR_TRANSFORM_WORLD);
    const MathVec3 elsewhere = {100, 200, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &elsewhere);
    ModelUpdateSounds(m);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    EXPECT_TRUE(m->m_flags & MODEL_FLAG_SOUNDS_PLAYING);
    bool moved = false;
    for (const std::string& line : m_sound.Take()) moved |= line.find("SetPosition3d") != std::string::npos &&
                                                           line.find("101.0 200.0 300.0") != std::string::npos;
    EXPECT_TRUE(moved);  // the default axes place the event's point by the position alone

    SndStop(m->m_seqSounds[0].sound, 0);
    SndUpdate();
    ModelUpdateSounds(m);
    EXPECT_EQ(m->m_seqSounds.Count(), 0u);
    EXPECT_FALSE(m->m_flags & MODEL_FLAG_SOUNDS_PLAYING);
}

// Sound parameters stay sorted; the same value twice changes nothing.
TEST_F(Events, SoundParametersAreKeptSorted) {
    HModel h = CreateHandle(Quad());
    CModel* m = Object(h);
    ModelSetSoundParam(h, 5, 1);
    ModelSetSoundParam(h, 2, 7);
    ModelSetSoundParam(h, 5, 1);
    ModelSetSoundParam(h, 9, 3);
    ModelSetSoundParam(h, 2, 8);
    ASSERT_EQ(m->m_soundParams.Count(), 3u);
    EXPECT_EQ(m->m_soundParams[0].id, 2u);
    EXPECT_EQ(m->m_soundParams[0].value, 8);
    EXPECT_EQ(m->m_soundParams[1].id, 5u);
    EXPECT_EQ(m->m_soundParams[2].id, 9u);
}

// A sound event that names no sound path is dropped when the file loads.
TEST_F(Events, AnEventWithoutItsSoundPathIsDropped) {
    CntModel d = Parent();
    d.skeleton.soundEvents[1].soundPath = 3;
    CModel* m = Create(d);
    ASSERT_EQ(m->m_skel->m_soundEventCount, 1u);
    ModelFireSoundEvents(m, &m->m_seq, 0, 100000);
    ASSERT_EQ(m->m_seqSounds.Count(), 1u);
    EXPECT_EQ(m->m_seqSounds[0].position[0], 2.0f);
}

}  // namespace
