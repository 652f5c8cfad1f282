// What cinematics make characters do: play a sequence of a group once or looping unless
// something weightier plays, return to the idle, play, weight and stop overlay sequences, and
// take their weapons back when the cinematic ends.
#include "Game/AgentView/AvCharTestWorld.h"
#include "support/fakes/FakeAvSnd.h"

namespace {

constexpr uint32_t SWORD = 100, SHIELD = 101;
constexpr uint32_t OVERLAY = 0x4242;

class AvCharCineTest : public CAvCharTest {
protected:
    void SetUp() override {
        CAvCharTest::SetUp();
        FakeAvSndReset();
    }
    AvChar* Actor() {
        AvChar* view = Make(5);
        Dress(view, &m_model, {{2, 1.0f, {}}, {12, 1.0f, {}}});
        return view;
    }
    FakeAvModel m_model;
};

TEST_F(AvCharCineTest, AScriptedSequencePlaysOnceOrLoopingUnlessSomethingWeightierPlays) {
    struct Case {
        const char* name;
        uint32_t playing;  // the animation before
        uint32_t loop;
        uint32_t group;
        uint32_t after;
    } cases[] = {
        {"once", 2, 0, IdOf(12), 59},
        {"looping", 2, 1, IdOf(12), 60},
        {"one script over another", 59, 1, IdOf(12), 60},
        {"a group the model lacks", 2, 1, 0x777, 2},
        {"while dying", 62, 1, IdOf(12), 62},
    };
    AvChar* view = Actor();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->m_animation = c.playing;
        AvCharPlayAnimation(5, c.group, c.loop, 0);
        EXPECT_EQ(view->m_animation, c.after);
        if (c.after == 59 || c.after == 60) {
            EXPECT_EQ(view->m_seqId, IdOf(12));
            EXPECT_FLOAT_EQ(view->m_timeScale, 1.0f);  // at its own speed
        }
    }
}

TEST_F(AvCharCineTest, StoppingEndsOnlyTheLoopingScript) {
    AvChar* view = Actor();
    AvCharPlayAnimation(5, IdOf(12), 0, 0);
    AvCharStopAnimation(5);
    EXPECT_EQ(view->m_animation, 59u);  // once through, it ends by itself
    AvCharPlayAnimation(5, IdOf(12), 1, 0);
    AvCharStopAnimation(5);
    EXPECT_EQ(view->m_animation, view->DefaultIdle());
}

TEST_F(AvCharCineTest, OverlaySequencesPlayTakeAWeightAndStop) {
    Actor();
    AvCharPlaySequence(5, OVERLAY, 1);
    AvCharSetSequenceWeight(5, OVERLAY, 0.5f);
    AvCharStopSequence(5, OVERLAY);
    AvCharPlaySequence(9, OVERLAY, 0);  // no view: nothing
    AvCharPlaySequence(5, OVERLAY, 0);
    EXPECT_EQ(g_fakeAvSnd.boneCalls, (std::vector<std::string>{"play 0x4242 1", "weight 0x4242 0.5", "stop 0x4242",
                                                                "play 0x4242 1"}));
    // Mode 4 with the flag, else 12.
    EXPECT_EQ(g_fakeAvSnd.boneModes, (std::vector<uint32_t>{4, 12}));
}

TEST_F(AvCharCineTest, TheEndOfACinematicEndsItsAnimationAndReequipsBothHands) {
    g_fakeAvItems = {{SWORD, 2}, {SHIELD, 24}};
    g_fakeAvEquipped[0] = SWORD;
    g_fakeAvEquipped[1] = SHIELD;
    AvChar* view = Actor();
    AvCinematicBegin();
    AvCharResetWeapons(5, 1);
    AvCharPlayAnimation(5, IdOf(12), 1, 0);
    Frame();
    EXPECT_EQ(view->m_mainKind, AV_ITEM_KIND_NONE);
    EXPECT_EQ(view->m_animation, 60u);
    AvCinematicEnd();
    Frame();
    EXPECT_NE(view->m_animation, 60u);
    EXPECT_EQ(view->m_mainItem, SWORD);
    EXPECT_EQ(view->m_offItem, SHIELD);
    g_fakeAvEquipped[0] = g_fakeAvEquipped[1] = 0;
    g_fakeAvItems.clear();
}

}  // namespace
