#include <gtest/gtest.h>

#include "MdlTestKit.h"
#include "support/InChild.h"

// Sequences: which record a play or blend puts in which slot, at what time, and what is left
// of a blend running when another play comes.

using namespace MdlTest;

namespace {

// Three sequences: ids 0x10 (0 to 1 s), 0x20 (1 to 3 s) and 0x30 (3 to 4 s).
CntModel ThreeSequences() {
    CntModel m = Quad();
    m.skeleton.sequences = {CntSequence{0x10, 0, 100000}, CntSequence{0x20, 100000, 300000},
                            CntSequence{0x30, 300000, 400000}};
    return m;
}

using Seq = MdlTest::ModelFiles;

struct PlayCase {
    const char* what;
    uint32_t first, firstFlags;  // a play, then 20 ms of time
    uint32_t second, secondFlags;
    uint32_t wantSeq;     // id in the primary slot afterwards
    int32_t wantTime;
    uint32_t wantBlendSeq;  // id in the secondary slot, 0 none
};

// The same sequence with 0x10 keeps running (its time stays); without it restarts (at its
// end with 0x1); a second play within 0.2 s keeps the cross-fade's older sequence in the
// secondary slot while that one still weighs 0.5 or more.
TEST_F(Seq, PlaysTakeOverBySlotAndTime) {
    const PlayCase cases[] = {
        {"again, keep running", 0x20, MODEL_PLAY_NO_BLEND, 0x20, MODEL_PLAY_KEEP_RUNNING, 0x20, 102000, 0},
        {"again, restart", 0x20, MODEL_PLAY_NO_BLEND, 0x20, 0, 0x20, 100000, 0x20},
        {"again, from the end", 0x20, MODEL_PLAY_NO_BLEND, 0x20, MODEL_PLAY_AT_END, 0x20, 300000, 0x20},
        {"another at once", 0x20, MODEL_PLAY_NO_BLEND, 0x30, MODEL_PLAY_NO_BLEND, 0x30, 300000, 0},
        {"two within 0.2 s", 0x20, 0, 0x30, 0, 0x30, 300000, 0x10},
    };
    for (const PlayCase& c : cases) {
        SCOPED_TRACE(c.what);
        HModel h = CreateHandle(ThreeSequences());
        CModel* m = Object(h);
        ModelPlaySequenceById(h, c.first, c.firstFlags);
        ModelAdvanceSequences(m, 2000);
        ModelPlaySequenceById(h, c.second, c.secondFlags);
        EXPECT_EQ(m->m_seq.seq->id, c.wantSeq);
        EXPECT_EQ(m->m_seq.time, c.wantTime);
        if (c.wantBlendSeq) {
            ASSERT_NE(m->m_blendSeq.seq, nullptr);
            EXPECT_EQ(m->m_blendSeq.seq->id, c.wantBlendSeq);
        }
    }
}

// A timed blend refuses a second one until it ends; an offset past the sequence's length
// starts the secondary slot at its end.
TEST_F(Seq, ATimedBlendRunsAloneAndStartsAtMostAtTheEnd) {
    HModel h = CreateHandle(ThreeSequences());
    CModel* m = Object(h);
    ModelBlendSequence(h, 2, 5.0f, 0.5f, 0.1f, 0.1f, 1.0f);
    EXPECT_EQ(m->m_blendSeq.seq->id, 0x30u);
    EXPECT_EQ(m->m_blendSeq.time, 400000);
    EXPECT_TRUE(m->m_flags & MODEL_FLAG_CUSTOM_BLEND);

    ModelBlendSequence(h, 1, 0, 0.5f, 0.1f, 0.1f, 1.0f);
    EXPECT_EQ(m->m_blendSeq.seq->id, 0x30u);  // refused

    ModelAdvanceSequences(m, 60000);  // past the 0.5 s: the blend ends
    EXPECT_FALSE(m->m_flags & MODEL_FLAG_CUSTOM_BLEND);
    ModelBlendSequence(h, 1, 0.5f, 0.5f, 0.1f, 0.1f, 0.5f);
    EXPECT_EQ(m->m_blendSeq.seq->id, 0x20u);
    EXPECT_EQ(m->m_blendSeq.time, 150000);
    EXPECT_EQ(m->m_blendWeight, 0.5f);
}

// An id absent from the table and from the fallbacks plays the first sequence, as does a
// fallback that is itself absent; a present fallback plays.
TEST_F(Seq, AbsentIdsFallBackThenPlayTheFirst) {
    EXPECT_IN_CHILD({
        const ModelSequenceFallback pairs[] = {{0x99, 0x30}, {0x98, 0x77}, {0x97, 0xFFFFFFFF}};
        ModelSetSequenceFallbacks(3, pairs);
        HModel h = CreateHandle(ThreeSequences());
        const struct {
            uint32_t id, want;
        } cases[] = {{0x20, 0x20}, {0x99, 0x30}, {0x98, 0x10}, {0x97, 0x10}, {0x55, 0x10}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.id);
            ModelPlaySequenceById(h, 0x20, MODEL_PLAY_NO_BLEND);
            ModelPlaySequenceById(h, c.id, MODEL_PLAY_NO_BLEND);
            EXPECT_EQ(Object(h)->m_seq.seq->id, c.want);
        }
    });
}

// Overrides asked for again change only their flags, and their time unless they keep running.
TEST_F(Seq, OverridesAddedTwiceChangeOnlyTheirFlags) {
    HModel h = CreateHandle(ThreeSequences());
    CModel* m = Object(h);
    const MdlSeq* seq = &m->m_skel->m_seqs[1];
    m->m_boneOverrides.Add({{0, 150000, seq}, 0, 0.5f});
    ModelPlayBoneSequenceById(h, 0x20, 1.0f, MODEL_PLAY_KEEP_RUNNING | MODEL_PLAY_ONCE);
    ASSERT_EQ(m->m_boneOverrides.Count(), 1u);
    EXPECT_EQ(m->m_boneOverrides[0].slot.flags, MODEL_PLAY_KEEP_RUNNING | MODEL_PLAY_ONCE);
    EXPECT_EQ(m->m_boneOverrides[0].slot.time, 150000);
    EXPECT_EQ(m->m_boneOverrides[0].weight, 0.5f);
    ModelPlayBoneSequenceById(h, 0x20, 1.0f, 0);
    EXPECT_EQ(m->m_boneOverrides[0].slot.time, 100000);
    // A sequence without deformers adds nothing.
    ModelPlayBoneSequenceById(h, 0x30, 1.0f, 0);
    EXPECT_EQ(m->m_boneOverrides.Count(), 1u);
}

// An overlay's weight changes only its own overrides, clamped to 0..1.
TEST_F(Seq, AnOverlaysWeightChangesOnlyItsOwnOverrides) {
    HModel h = CreateHandle(ThreeSequences());
    CModel* m = Object(h);
    m->m_boneOverrides.Add({{0, 150000, &m->m_skel->m_seqs[1]}, 0, 0.5f});
    m->m_boneOverrides.Add({{0, 0, &m->m_skel->m_seqs[2]}, 1, 0.5f});
    const struct { float weight, want; } cases[] = {{0.25f, 0.25f}, {3.0f, 1.0f}, {-1.0f, 0.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.weight);
        ModelOverlaySetWeight(h, 0x20, c.weight);
        EXPECT_EQ(m->m_boneOverrides[0].weight, c.want);
        EXPECT_EQ(m->m_boneOverrides[1].weight, 0.5f);
    }
}

// The queries: runs of one id, lengths in seconds, and an index out of range read as 0.
TEST_F(Seq, QueriesReadTheTable) {
    CntModel d = ThreeSequences();
    d.skeleton.sequences.insert(d.skeleton.sequences.begin() + 2, CntSequence{0x20, 0, 50000});
    HModel h = CreateHandle(d);
    uint32_t count = 9, first = 9;
    ModelGetSequenceRange(h, 0x20, &count, &first);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(first, 1u);
    ModelGetSequenceRange(h, 0x25, &count, &first);
    EXPECT_EQ(count, 0u);
    ModelSequenceInfo info;
    EXPECT_EQ(ModelQuerySequence(h, 1, &info), 200000);
    EXPECT_EQ(info.id, 0x20u);
    EXPECT_FLOAT_EQ(info.seconds, 2.0f);
    EXPECT_EQ(ModelQuerySequence(h, 77, &info), 100000);
    EXPECT_EQ(info.id, 0x10u);
    Array<uint32_t> ids;
    ModelGetSequenceIds(h, &ids);
    ASSERT_EQ(ids.Count(), 4u);
    EXPECT_EQ(ids[3], 0x30u);
}

}  // namespace

namespace {

// What is left of a sequence played once is its way to the end, held there at 0; a looping or
// frozen one, or none, has nothing left to wait for.
TEST_F(Seq, TimeLeftOfASequencePlayedOnce) {
    HModel h = CreateHandle(ThreeSequences());
    CModel* m = Object(h);
    EXPECT_EQ(ModelGetTimeLeft(h), 0.0f);  // none plays yet
    ModelPlaySequenceById(h, 0x20, MODEL_PLAY_NO_BLEND | MODEL_PLAY_ONCE);
    ModelAdvanceSequences(m, 50000);
    EXPECT_FLOAT_EQ(ModelGetTimeLeft(h), 1.5f);
    ModelAdvanceSequences(m, 300000);
    EXPECT_EQ(ModelGetTimeLeft(h), 0.0f);
    ModelPlaySequenceById(h, 0x20, MODEL_PLAY_NO_BLEND);
    ModelAdvanceSequences(m, 50000);
    EXPECT_EQ(ModelGetTimeLeft(h), 0.0f);
    ModelPlaySequenceById(h, 0x20, MODEL_PLAY_NO_BLEND | MODEL_PLAY_ONCE | MODEL_PLAY_FROZEN);
    EXPECT_EQ(ModelGetTimeLeft(h), 0.0f);
}

}  // namespace
