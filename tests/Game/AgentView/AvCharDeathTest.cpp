// Character death in two stages, resurrection, status changes and the items that fall from
// the dead.
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvItem.h"
#include "Game/AgentView/AvShadowTestHooks.h"
#include "support/LogCapture.h"

namespace {

// Drives a character view through death and back and checks what changes at each stage. Setting
// the dead status only marks the view as dying, and the next action pump makes it dead; clearing
// the status raises it. Some tests go through the agent-level calls and let frames carry the
// change, others call ApplyStatus and PumpActions directly to look between the two stages. The
// fixture shares global fakes for item kinds and equipped items, and notifications pile up in a
// fake until a test takes them.
constexpr uint32_t SWORD = 100, SHIELD = 101, UNKNOWN = 102;

class AvCharDeathTest : public CAvCharTest {
protected:
    // A creature (no player) holding a sword and a shield that the character client reports.
    AvChar* MakeArmed(uint32_t agent) {
        // The table pairs an item id with its kind, so SWORD is kind 2 and SHIELD kind 24. Index 0
        // of the equipped array is the main hand and 1 the off hand. Both fakes are filled before
        // the view is made, and the equipped ids are needed again later, when a raised creature
        // takes its weapons back.
        g_fakeAvItems = {{SWORD, 2}, {SHIELD, 24}};
        g_fakeAvEquipped[0] = SWORD;
        g_fakeAvEquipped[1] = SHIELD;
        AvChar* view = Make(agent);
        view->SetWeapons(SWORD, SHIELD);
        return view;
    }
    // The agent has to exist before an item is created on it. Item ids are derived from the agent,
    // 520 for agent 20, so two items in a test never share one. The cast is unchecked and relies
    // on the agent having just been made an item.
    CItemData* MakeItem(uint32_t agent) {
        AddAgent(agent, 0, 0);
        AvItemCreate(agent, 500 + agent);
        return (CItemData*)AvFindItem(agent);
    }
};

TEST_F(AvCharDeathTest, DeathLandsAtTheDamagesHitPoint) {
    Make(5);
    AvChar* victim = Make(6);
    AvCharStatMaximum(6, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    // The attack is queued before the damage and the status, so that both have a hit to wait for.
    AvCharQueueAction0(5);
    AvCharDamage(6, 5, -1.0f, 0, 0);
    AvCharSetStatus2(6, CHAR_STATUS_DEAD);  // bound to the same hit
    Frame();
    EXPECT_FALSE(victim->m_dataVisible.TestStatus(CHAR_STATUS_DEAD));
    EXPECT_FALSE(victim->IsDead());
    EXPECT_FLOAT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 1.0f);
    // The hit lies beyond the first frame after the attack and within the three that follow. By
    // then the health has gone from 1.0 to 0, although the maximum is 100: the damage of -1.0 is a
    // whole bar, not one point.
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_TRUE(victim->IsDead());
    EXPECT_EQ(victim->m_animation, 62u);  // dying
    EXPECT_EQ(victim->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.0f);
}

TEST_F(AvCharDeathTest, TheStatusMarksDyingAndTheNextPumpStartsTheDeath) {
    AvChar* view = Make(6);
    uint32_t idle = view->m_animation;
    // This action must never play: the pump that starts the death empties the queue and plays 62
    // instead.
    view->QueueAction(13);
    view->ApplyStatus(CHAR_STATUS_DEAD);
    EXPECT_TRUE(view->m_viewFlags & AV_CHAR_DYING);
    EXPECT_FALSE(view->IsDead());
    EXPECT_EQ(view->m_animation, idle);
    view->PumpActions();
    EXPECT_FALSE(view->m_viewFlags & AV_CHAR_DYING);
    EXPECT_TRUE(view->IsDead());
    EXPECT_TRUE(view->m_flags & AV_FLAG_UPRIGHT);
    EXPECT_EQ(view->m_animation, 62u);
    EXPECT_TRUE(view->m_actionQueue.IsEmpty());
}

TEST_F(AvCharDeathTest, ACharacterNearTheCameraCastsAShadowThatFadesOnceItHasDied) {
    AvChar* near = Make(6, 1000);
    AvChar* far = Make(7, 1600);  // beyond the 1500 a shadow reaches below the top quality
    Frame();
    ASSERT_NE(near->m_shadow, nullptr);
    EXPECT_EQ(far->m_shadow, nullptr);
    AvShadowTestState state;
    ASSERT_TRUE(AvShadowTestGet(near->m_shadow, &state));
    EXPECT_EQ(state.fadeRate, 0.0f);
    // Dead, the shadow stays until the dying sequence has played, then fades over 5 s.
    near->ApplyStatus(CHAR_STATUS_DEAD);
    near->PumpActions();
    Frame();
    ASSERT_TRUE(AvShadowTestGet(near->m_shadow, &state));
    EXPECT_EQ(state.fadeRate, 0.0f);
    // The end of the dying sequence is reported by hand, and it is what starts the fade: 1/5 is
    // 0.2 a second, from full to nothing in 5 s.
    near->OnSequenceEnd(62);
    ASSERT_TRUE(AvShadowTestGet(near->m_shadow, &state));
    EXPECT_FLOAT_EQ(state.fadeRate, 1.0f / 5);
    // Raised, it shows at full strength at once.
    near->ApplyStatus(0);
    ASSERT_TRUE(AvShadowTestGet(near->m_shadow, &state));
    EXPECT_EQ(state.fade, 1.0f);
    EXPECT_EQ(state.fadeRate, 0.0f);
    // A seated character casts none.
    near->ApplyStatus(0x1000);
    Frame();
    EXPECT_EQ(near->m_shadow, nullptr);
}

TEST_F(AvCharDeathTest, ADyingCreatureLetsGoOfItsWeaponsAndTakesThemBackWhenRaised) {
    AvChar* view = MakeArmed(6);
    view->ApplyStatus(CHAR_STATUS_DEAD);
    view->PumpActions();
    EXPECT_EQ(view->m_mainKind, AV_ITEM_KIND_NONE);
    EXPECT_EQ(view->m_offKind, AV_ITEM_KIND_NONE);
    FakeAvTakeNotes();
    // Raising needs no pump, unlike dying: weapons, flags and animation are all back when
    // ApplyStatus returns.
    view->ApplyStatus(0);
    EXPECT_EQ(view->m_mainItem, SWORD);
    EXPECT_EQ(view->m_offItem, SHIELD);
    EXPECT_EQ(view->m_mainKind, 2u);
    EXPECT_EQ(view->m_offKind, 24u);
    EXPECT_FALSE(view->IsDead());
    EXPECT_FALSE(view->m_flags & AV_FLAG_UPRIGHT);
    EXPECT_EQ(view->m_animation, 34u);
}

TEST_F(AvCharDeathTest, AnOffHandItemTheItemClientDoesNotKnowIsLoggedOnResurrection) {
    AvChar* view = MakeArmed(6);
    view->ApplyStatus(CHAR_STATUS_DEAD);
    // The off hand changes while the creature is down, so the raise has to read the equipped ids
    // afresh rather than restore remembered ones. The unknown id has no entry in the item table;
    // it costs only the off hand, and the sword still returns.
    g_fakeAvEquipped[1] = UNKNOWN;
    CLogCapture log;
    view->ApplyStatus(0);
    EXPECT_TRUE(log.Contains("(AgentId=6) equipped unreported item #102"));
    EXPECT_EQ(view->m_mainItem, SWORD);
    EXPECT_EQ(view->m_offKind, AV_ITEM_KIND_NONE);
}

struct StatusCase {
    uint32_t status;           // from 0
    uint32_t changed;          // of the notification, 0 for none
    uint32_t animation;        // played, 0 for none
};
constexpr StatusCase STATUS_CASES[] = {
    {0x80000000, 0x80000000, 0},  // a reported bit alone: told, nothing else
    {0x2000, 0, 10},
    {0x4000, 0, 8},
    {0x1000, 0, 14},
    {0x00020000, 0, 0},  // a costume bit
};

TEST_F(AvCharDeathTest, AStatusChangeReportsOnlyItsReportedBits) {
    for (const StatusCase& c : STATUS_CASES) {
        SCOPED_TRACE(c.status);
        // Each row gets a new view of the same agent, so its status starts from 0 and its
        // animation from idle.
        AvChar* view = Make(6);
        uint32_t idle = view->m_animation;
        view->ApplyStatus(c.status);
        std::vector<FakeAvNote> notes = FakeAvTakeNotes();
        if (c.changed) {
            ASSERT_EQ(notes.size(), 1u);
            EXPECT_EQ(notes[0].id, AV_NOTIFY_CHAR_STATUS);
            EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{6, c.status, c.changed}));
        } else {
            EXPECT_TRUE(notes.empty());
        }
        EXPECT_EQ(view->m_animation, c.animation ? c.animation : idle);
        EXPECT_EQ(view->m_dataVisible.status, c.status);
        EXPECT_FALSE(view->m_viewFlags & AV_CHAR_DYING);
        view->ApplyStatus(c.status);  // the same again: nothing
        EXPECT_TRUE(FakeAvTakeNotes().empty());
        AvCharDestroy(6);
        // Drops whatever the destruction reported, so that the next row counts only its own notes.
        FakeAvTakeNotes();
    }
}

TEST_F(AvCharDeathTest, ItemsFallWhenTheirOwnerDies) {
    AvChar* view = Make(6);
    CItemData* item = MakeItem(20);
    CItemData* other = MakeItem(21);
    AvItemThrow(6, 20);
    AvItemThrow(7, 21);  // no view: nothing falls from it
    EXPECT_EQ(item->m_launchArc, 0u);
    // No pump follows: the item already falls at the dying stage. The arc goes from 0, still held,
    // to 1.
    view->ApplyStatus(CHAR_STATUS_DEAD);
    EXPECT_EQ(item->m_launchArc, 1u);
    EXPECT_EQ(other->m_launchArc, 0u);
}

TEST_F(AvCharDeathTest, ItemsOfTheDeadFallAtOnceWhenItsViewGoes) {
    // The status arrives before the view exists, so the view is made for a character already dead.
    // An item thrown afterwards has missed the moment of death and waits until the view is
    // destroyed.
    AvCharSetStatus(6, CHAR_STATUS_DEAD);
    Make(6);
    Frame();
    CItemData* item = MakeItem(20);
    AvItemThrow(6, 20);
    EXPECT_EQ(item->m_launchArc, 0u);
    AvCharDestroy(6);
    EXPECT_EQ(item->m_launchArc, 1u);
}

// A dying creature's weapons leave the screen with its hands: the composite's hand slots are
// emptied and what hangs on the body goes, all but its auras.
TEST_F(AvCharDeathTest, ADyingCreatureEmptiesTheCompositesHandsAndKeepsOnlyItsAuras) {
    AvChar* view = MakeArmed(6);
    view->EquipItem(0, SWORD);
    view->EquipItem(1, SHIELD);
    FakeAvComposite* composite = FakeAvCompositeOf(view->m_composite);
    ASSERT_NE(composite, nullptr);
    // Checked first, since the zeros expected after death would prove nothing about slots that
    // were never filled.
    ASSERT_EQ(composite->slots[0], SWORD);
    ASSERT_EQ(composite->slots[1], SHIELD);
    // Both objects use the same model file and differ only in type and key, so the file cannot be
    // what decides which one stays.
    view->AddLinkObject(AV_LINK_AMMO, 0, 0x1E3E3, 1.0f, AV_LINK_NO_PRELOAD);
    view->AddLinkObject(AV_LINK_AURA, 9, 0x1E3E3, 1.0f, AV_LINK_NO_PRELOAD);
    ASSERT_NE(view->FindLinkObject(AV_LINK_AMMO, 0), nullptr);
    view->ApplyStatus(CHAR_STATUS_DEAD);
    EXPECT_EQ(composite->slots[0], 0u);
    EXPECT_EQ(composite->slots[1], 0u);
    EXPECT_EQ(view->FindLinkObject(AV_LINK_AMMO, 0), nullptr);
    EXPECT_NE(view->FindLinkObject(AV_LINK_AURA, 9), nullptr);
}

}  // namespace
