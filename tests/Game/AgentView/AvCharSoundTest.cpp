// A character view's pending ghosts: waiting for their model file, dropped with their view,
// and made into ghosts or linked models by what the model file asks for.
#include "Game/AgentView/AvCharSound.h"

#include "Base/Rtl/Exe/File.h"
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvGhost.h"
#include "Game/AgentView/AvGhostTestHooks.h"
#include "support/fakes/FakeAvGhostModel.h"
#include "support/fakes/FakeAvSnd.h"

using IAgentView::CGhost;

namespace {

// Each test starts from a reset ghost fake and a path built from archive id 4321. The path is two
// characters and a terminator, hence the array of three and the comparison over two characters.
class AvCharSoundTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvGhostReset();
        MakeArchiveFilePath(4321, m_path);
    }
    char16_t m_path[3];
};

TEST_F(AvCharSoundTest, AGhostWaitsForItsFileAndAppearsWhenItArrives) {
    AvChar* view = Make(6);
    // While the fake reports the file as not ready, a frame leaves the ghost in the pending list.
    // The first frame after the flag turns moves it from pending to live.
    g_fakeAvGhost.preloadReady = false;
    view->AddGhost(m_path, 0);
    Frame();
    EXPECT_EQ(AvCharPendingGhostCount(), 1u);
    EXPECT_EQ(AvGhostLiveCount(), 0u);
    g_fakeAvGhost.preloadReady = true;
    Frame();
    EXPECT_EQ(AvCharPendingGhostCount(), 0u);
    ASSERT_EQ(AvGhostLiveCount(), 1u);
    EXPECT_EQ(g_fakeAvGhost.lastCreated->data.fileName, std::u16string(m_path, 2));  // named again by its id
    EXPECT_EQ(AvGhostTestNewest()->m_agent, 0u);  // a plain ghost on the view: it stays
}

// Three ghosts wait: one on view 6, one on view 7 aimed at 6, and one on view 7 aimed at 8.
// Destroying 6 drops the first with its view and the second with its target, so one is left.
TEST_F(AvCharSoundTest, WaitingGhostsGoWithTheirViewAndWithTheAgentTheyAimAt) {
    AvChar* owner = Make(6);
    AvChar* other = Make(7);
    Make(8);
    g_fakeAvGhost.preloadReady = false;
    owner->AddGhost(m_path, 0);
    other->AddGhost(m_path, 6);
    other->AddGhost(m_path, 8);
    AvCharDestroy(6);
    EXPECT_EQ(AvCharPendingGhostCount(), 1u);
    g_fakeAvGhost.preloadReady = true;
    // Set before the frame that makes the ghost, so the survivor carries a target and can be told
    // apart by its 8.
    g_fakeAvGhost.fileFlags = 0x200;  // beams, which keep their target
    Frame();
    EXPECT_EQ(AvGhostLiveCount(), 1u);
    EXPECT_EQ(AvGhostTestNewest()->m_target, 8u);
}

// One row of the table. The link point, file flags and skeleton flags go into the ghost fake as
// the model file's answers; the ghost flags, options and target go on the pending ghost. The
// fields from `ghost` on are the expected outcome.
struct RealizeCase {
    const char* name;
    uint32_t ghostFlags, linkPoint, fileFlags, skeletonFlags, options, target;
    bool ghost, follows;
    uint32_t ghostTarget;  // the beam or face target
    uint32_t ghostTargetFlag;
    std::vector<uint32_t> links;
};

// A link needs both AV_PENDING_LINK and a file without the beam flag 0x200: the first row links at
// 0x77 and makes no ghost, while the third, with 0x200 added, makes a following beam and no link.
// One link point can also give two links, as in the second row. Agent 9 has no view, so that ghost
// still follows but ends with target 0.
const RealizeCase REALIZE_CASES[] = {
    {"linked at its point", AV_PENDING_LINK, 0x77, 0, 0, 0, 7, false, false, 0, 0, {0x77}},
    {"in both hands", AV_PENDING_LINK, 0x1D0CF4FE, 0, 0, 0, 0, false, false, 0, 0, {0x5F19EA9B, 0x0932B878}},
    {"aimed: a beam that follows", AV_PENDING_LINK, 0x77, 0x200, 0, 0, 7, true, true, 7, GHOST_FLAG_BEAM, {}},
    {"no link asked", 0, 0x77, 0, 0, 0, 0, true, false, 0, 0, {}},
    {"tracking model faces", 0, 0, 0, 0x20, 0, 7, true, false, 7, GHOST_FLAG_FACE_TARGET, {}},
    {"target without view", 0, 0, 0x200, 0, 0, 9, true, true, 0, 0, {}},
    {"follow flag", AV_PENDING_FOLLOW, 0, 0, 0, 0, 0, true, true, 0, 0, {}},
    {"following model", 0, 0, 0, 0x10, 0, 0, true, true, 0, 0, {}},
    {"following option", 0, 0, 0, 0, 0x8, 0, true, true, 0, 0, {}},
};

TEST_F(AvCharSoundTest, AReadyGhostBecomesWhatItsModelFileAsks) {
    AvChar* view = Make(6);
    Make(7);
    HModel body = FakeAvGhostModelCreate(nullptr);
    view->m_model = body;
    for (const RealizeCase& c : REALIZE_CASES) {
        SCOPED_TRACE(c.name);
        g_fakeAvGhost.linkPoint = c.linkPoint;
        g_fakeAvGhost.fileFlags = c.fileFlags;
        g_fakeAvGhost.skeletonFlags = c.skeletonFlags;
        g_fakeAvGhost.links.clear();
        PendingGhost* pending = AvCharNewPendingGhost(view, m_path);
        pending->ghostFlags = c.ghostFlags;
        pending->options = c.options;
        pending->target = c.target;
        // No frame runs before the checks, so a ghost whose file is ready has to be realized
        // within this call.
        AvCharQueueGhost(pending);
        std::vector<uint32_t> links;
        for (const FakeAvGhostLink& link : g_fakeAvGhost.links) {
            links.push_back(link.key);
            EXPECT_EQ(link.flags, 3u);
        }
        EXPECT_EQ(links, c.links);
        CGhost* ghost = AvGhostTestNewest();
        ASSERT_EQ(ghost != nullptr, c.ghost);
        if (!ghost) continue;
        EXPECT_EQ(ghost->m_agent, c.follows ? 6u : 0u);
        EXPECT_EQ(ghost->m_target, c.ghostTarget);
        // Only the row's own bit is compared; a row with 0 here asks nothing about the beam and
        // face flags.
        EXPECT_EQ(ghost->m_flags & c.ghostTargetFlag, c.ghostTargetFlag);
        EXPECT_TRUE(ghost->m_flags & GHOST_FLAG_NO_PRELOAD_WAIT);
        // The next row reads the newest ghost again, and a row that expects only links must find
        // none.
        AvGhostDestroy(ghost);
    }
    // Detached before the handle is closed, so the view is not left pointing at a model the test
    // has released.
    view->m_model = nullptr;
    HandleClose(HandleOf(body));
}

// The ghost has no view, so the follow flag set beside the world flag finds nothing to follow and
// the agent stays 0.
TEST_F(AvCharSoundTest, AWorldGhostStandsAtItsPosition) {
    PendingGhost* pending = AvCharNewPendingGhost(nullptr, m_path);
    pending->ghostFlags = AV_PENDING_WORLD | AV_PENDING_FOLLOW;
    pending->position[0] = 5;
    pending->position[1] = 6;
    AvCharQueueGhost(pending);
    CGhost* ghost = AvGhostTestNewest();
    ASSERT_NE(ghost, nullptr);
    EXPECT_EQ(ghost->m_pos[0], 5);
    EXPECT_EQ(ghost->m_pos[1], 6);
    EXPECT_EQ(ghost->m_agent, 0u);
}

}  // namespace

namespace {

class AvCharVoiceTest : public AvCharSoundTest {
protected:
    void SetUp() override {
        AvCharSoundTest::SetUp();
        FakeAvSndReset();
    }
};

TEST_F(AvCharVoiceTest, AVoiceStartedWhileAnotherPlaysIsIgnored) {
    AvChar* creature = Make(6);
    AvChar* player = Make(7, 1000, 0, 3);
    // 0x40 is removed on the way to the sound: 0x41 goes in and 0x1 comes out.
    creature->PlayVoice(u"a", 0x40 | 0x1);
    creature->PlayVoice(u"b", 0x1);
    ASSERT_EQ(g_fakeAvSnd.played.size(), 1u);
    EXPECT_EQ(g_fakeAvSnd.played[0]->flags, 0x1u);  // never handle-less: the view keeps it
    g_fakeAvSnd.played[0]->playing = false;
    creature->PlayVoice(u"b", 0x1);
    ASSERT_EQ(g_fakeAvSnd.played.size(), 2u);
    EXPECT_EQ(g_fakeAvSnd.played[1]->file, u"b");
    // A view made with a player id gets 0x2000 added to its flags, so 0x1 becomes 0x2001. It is
    // the third sound played, because the ignored one never reached the fake.
    player->PlayVoice(u"c", 0x1);
    EXPECT_EQ(g_fakeAvSnd.played[2]->flags, 0x2001u);
}

// Loudness drives the bone phase once a frame and is capped at 1: 1.7 gives 1, and 0.25 passes
// unchanged. The frame that finds the voice ended stops the bone sequence and clears both of the
// view's sound pointers.
TEST_F(AvCharVoiceTest, AVoiceMovesTheLipsByItsLoudnessUntilItEnds) {
    AvChar* view = Make(6);
    HModel model = FakeAvGhostModelCreate(nullptr);
    view->m_model = model;
    view->PlayVoice(u"v", 0x10000);
    FakeAvSound* voice = g_fakeAvSnd.played.at(0);
    voice->level = 1.7f;
    Frame();
    voice->level = 0.25f;
    Frame();
    voice->playing = false;
    Frame();
    EXPECT_EQ(g_fakeAvSnd.boneCalls, (std::vector<std::string>{"play 0x339EC012 1", "phase 0x339EC012 1",
                                                                "phase 0x339EC012 0.25", "stop 0x339EC012"}));
    EXPECT_EQ(view->m_lipSyncSound, nullptr);
    EXPECT_EQ(view->m_voice, nullptr);
    view->m_model = nullptr;
    HandleClose(HandleOf(model));
}

TEST_F(AvCharVoiceTest, ASecondLipSyncSoundReplacesTheFirst) {
    AvChar* view = Make(6);
    FakeAvSound *first, *second;
    HSound a = FakeAvSndCreate(&first), b = FakeAvSndCreate(&second);
    AvCharSetLipSync(6, a);
    AvCharSetLipSync(6, b);
    EXPECT_FALSE(first->playing);
    // A replaced sound is cut at once, with no fade.
    EXPECT_EQ(first->stopFadeMs, 0);
    EXPECT_TRUE(second->playing);
    AvCharClearLipSync(6);
    EXPECT_EQ(view->m_lipSyncSound, nullptr);
    HandleClose(HandleOf(a));
    HandleClose(HandleOf(b));
}

TEST_F(AvCharVoiceTest, AttachedSoundsFollowTheViewAndFadeWhenItGoes) {
    AvChar* view = Make(6);
    FakeAvSound *ends, *stays;
    HSound a = FakeAvSndCreate(&ends), b = FakeAvSndCreate(&stays);
    view->AttachSound(a);
    view->AttachSound(b);
    // The test gives up its handle while the view still holds the sound, and goes on using it
    // through `ends`.
    HandleClose(HandleOf(a));
    // The agent is moved, not the view; the frame carries the new place through to the attached
    // sound.
    FakeAgentGet(6)->position.x = 1200;
    ends->playing = false;
    Frame();
    EXPECT_EQ(stays->position[0], 1200);
    ASSERT_NE(view->m_attachedSounds.Head(), nullptr);  // the one that ended is gone
    EXPECT_EQ(view->m_attachedSounds.Next(view->m_attachedSounds.Head()), nullptr);
    AvCharDestroy(6);
    // Sounds still playing when the view goes fade over 250 ms. The handle to `b` is kept until
    // after this read.
    EXPECT_EQ(stays->stopFadeMs, 250);
    HandleClose(HandleOf(b));
}

}  // namespace
