// The character data record, its fallback for agents without views, and the character view's
// bar and filter.
#include "Game/AgentView/AvCharTestWorld.h"
#include "Game/AgentView/AvMap.h"
#include "support/LogCapture.h"

namespace {

// Checks how a character's stats, status and level are kept per agent id and how a character view
// shows them. Calls such as AvCharDamage or AvCharSetStatus work on an id before any view exists,
// and a view made afterwards starts from what they stored. Once a view exists, tests that look at
// drawn results run Frame before reading its fields. The stat arithmetic and the bar geometry are
// plain functions, tested without the world fixture. The last tests set view flags directly and
// ask the view for picking, colours and filter matches.
class AvCharDataTest : public CAvCharTest {};

// The upper bound is 1 and the lower bound is min(0, start), so a stat already below zero is not
// lifted by further loss. The applied amount is what really changed: 0.9 + 0.3 stops at 1.0 and
// reports 0.1, while -0.1 - 0.2 stays at -0.1 and reports 0.
TEST(AvCharStat, AddClampsAtOneAndNeverBelowTheLowerOfZeroAndTheStart) {
    struct Case {
        float from, delta, result, applied;
    } cases[] = {{0.9f, 0.3f, 1.0f, 0.1f}, {0.2f, -0.5f, 0.0f, -0.2f}, {-0.1f, -0.2f, -0.1f, 0.0f},
                 {0.5f, 0.25f, 0.75f, 0.25f}};
    for (const Case& c : cases) {
        float applied = 99;
        EXPECT_FLOAT_EQ(StatAdd(c.from, c.delta, &applied), c.result) << c.from << " " << c.delta;
        EXPECT_NEAR(applied, c.applied, 1e-6) << c.from << " " << c.delta;
    }
}

// Values are fractions of the maximum, so a new maximum must rescale them. At 100 the value 0.5 is
// 50 points; raising the maximum by 50 adds 50 points, giving 100 / 150 = 0.6667. Rates keep their
// absolute speed instead: 0.3 * 100 / 150 = 0.2.
TEST(AvCharStat, SetMaximumKeepsTheAbsoluteAmountMovingWithTheMaximum) {
    AvCharStat up = {0.3f, 0.6f, 0.5f, 0.5f, 100};
    StatSetMaximum(&up, 150);
    EXPECT_NEAR(up.value, 0.6667f, 1e-4);
    EXPECT_NEAR(up.current, 0.6667f, 1e-4);
    EXPECT_NEAR(up.rateA, 0.2f, 1e-6);
    EXPECT_NEAR(up.rateB, 0.4f, 1e-6);
    EXPECT_EQ(up.maximum, 150u);

    // A lowered maximum takes its loss from the amount: 50 - 20 = 30 points, and 30 / 80 = 0.375.
    AvCharStat down = {0, 0, 0.5f, 0.5f, 100};
    StatSetMaximum(&down, 80);
    EXPECT_FLOAT_EQ(down.value, 0.375f);

    AvCharStat fresh = {0, 0, 0.25f, 0.5f, 0};  // from 0: stored, nothing rescaled
    StatSetMaximum(&fresh, 50);
    EXPECT_FLOAT_EQ(fresh.value, 0.25f);
    EXPECT_EQ(fresh.maximum, 50u);

    // With a maximum of 0 no fraction can be computed, so the value becomes 1, a full stat.
    StatSetMaximum(&fresh, 0);
    EXPECT_FLOAT_EQ(fresh.value, 1.0f);
    EXPECT_EQ(fresh.maximum, 0u);
}

// The damage must be stored under the agent id, as there is no view to receive it. The fraction
// was never set and starts full, so 1 - 0.25 leaves 0.75, and Make has to carry that into the
// view's visible data without a Frame.
TEST_F(AvCharDataTest, DamageWithoutViewShowsInAViewMadeLater) {
    AvCharStatMaximum(7, AV_CHAR_STAT_HEALTH, 300);
    AvCharDamage(7, 0, -0.25f, 0, 0);
    AvCharStatInfo info;
    AvCharGetStat(7, AV_CHAR_STAT_HEALTH, &info);
    EXPECT_FLOAT_EQ(info.fraction, 0.75f);
    EXPECT_EQ(info.maximum, 300u);

    AvChar* view = Make(7);
    EXPECT_FLOAT_EQ(view->m_dataVisible.stat[AV_CHAR_STAT_HEALTH].current, 0.75f);
    AvCharGetStat(7, AV_CHAR_STAT_HEALTH, &info);
    EXPECT_FLOAT_EQ(info.fraction, 0.75f);
}

TEST_F(AvCharDataTest, ADeathStatusZeroesTheCurrentValues) {
    AvCharStatSet(7, AV_CHAR_STAT_HEALTH, 1.0f, 0);
    AvCharStatRateB(7, AV_CHAR_STAT_HEALTH, 0.1f);
    // Death clears the current fraction and the running rate, but the separate value field stays
    // at 1.0. It covers each stat checked here, including energy, which this test never set.
    AvCharSetStatus2(7, CHAR_STATUS_DEAD | 0x1);
    AvCharStatInfo info;
    AvCharGetStat(7, AV_CHAR_STAT_HEALTH, &info);
    EXPECT_EQ(info.fraction, 0.0f);
    EXPECT_EQ(info.rateB, 0.0f);
    EXPECT_EQ(info.value, 1.0f);
    EXPECT_EQ(AvCharDataFind(7)->stat[AV_CHAR_STAT_ENERGY].current, 0.0f);
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    // Exactly one notification also means that the stat calls before the status posted none. The
    // extra 0x1 of the status appears in neither word after the agent id.
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].id, 0x10000009u);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{7, 0x10, 0x10}));
    // The same status again changes no reported bit: no notification.
    AvCharSetStatus2(7, CHAR_STATUS_DEAD | 0x1);
    EXPECT_TRUE(FakeAvTakeNotes().empty());
}

// The status is stored before the view exists, so Make must start the view in the lying animation
// 61 instead of an idle. Thirty frames of one second give any idle logic ample time to replace it
// wrongly.
TEST_F(AvCharDataTest, ACharacterCreatedDeadLiesAndNeverIdles) {
    AvCharSetStatus(7, CHAR_STATUS_DEAD);
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{7, 0x10, 0x80008892}));
    AvChar* view = Make(7);
    EXPECT_TRUE(view->IsDead());
    EXPECT_TRUE(view->m_flags & AV_FLAG_UPRIGHT);
    EXPECT_EQ(view->m_animation, 61u);
    for (int i = 0; i < 30; ++i) Frame(1.0f);
    EXPECT_EQ(view->m_animation, 61u);
}

// Setting the guild stores data but does not make the agent known; until a level arrives the level
// reads 255. The single notification comes from the level, so the guild call posts none.
TEST_F(AvCharDataTest, ARecordIsKnownOnceItHasALevel) {
    AvCharSetGuild(8, 3);
    EXPECT_EQ(AvCharIsKnown(8), 0u);
    EXPECT_EQ(AvCharGetLevel(8), 255u);
    AvCharSetLevelQuiet(8, 5);
    EXPECT_EQ(AvCharIsKnown(8), 1u);
    EXPECT_EQ(AvCharGetLevel(8), 5u);
    std::vector<FakeAvNote> notes = FakeAvTakeNotes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes[0].words, (std::vector<uint32_t>{8, 5}));
    AvCharDataReset(8);
    EXPECT_EQ(AvCharIsKnown(8), 0u);
}

// The level reaches the visible data at once, without a Frame. Destroying the view then drops the
// stored level too, so a later view under this id cannot inherit it.
TEST_F(AvCharDataTest, AViewOutsideTheLocalSideResetsItsRecordWhenItGoes) {
    AvChar* view = Make(9);
    AvCharSetLevelQuiet(9, 20);
    EXPECT_EQ(view->m_dataVisible.level, 20u);
    AvCharDestroy(9);
    EXPECT_EQ(AvCharIsKnown(9), 0u);
}

TEST_F(AvCharDataTest, BadServerValuesAreLoggedAndChangeNothingHarmful) {
    AvChar* view = Make(7);
    AvCharStatMaximum(7, AV_CHAR_STAT_HEALTH, 100);
    Frame();
    CLogCapture log;
    AvCharDamage(7, 0, 0.5f, 0, 0);  // damage never heals
    EXPECT_FLOAT_EQ(AvCharDataFind(7)->stat[AV_CHAR_STAT_HEALTH].current, 1.0f);
    AvCharKnockDown(7, NAN);
    AvCharKnockDown(7, -1.0f);
    AvCharKnockDown(7, INFINITY);
    AvCharStatRateB(7, 5, 1.0f);        // no such stat
    AvCharSetLevel(0x7FFFFFFF, 3);      // no such agent: no table of that size
    EXPECT_EQ(AvCharDataFind(0x7FFFFFFF), nullptr);
    std::vector<std::string> lines = log.Take();
    // One line for each bad call: the positive damage, three knock-down durations, the unknown
    // stat and the agent that does not exist.
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_NE(lines[0].find("damage 0.5 taken as 0"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("duration nan ignored"), std::string::npos) << lines[1];
    // Only the damage (as 0) reached the view.
    ASSERT_NE(view->m_effectQueue.Head(), nullptr);
    EXPECT_EQ(view->m_effectQueue.Head()->code, 2u);
    EXPECT_EQ(view->m_effectQueue.Head()->w[1], W(0));
    EXPECT_EQ(view->m_effectQueue.Next(view->m_effectQueue.Head()), nullptr);
}

// --- The bar

TEST(AvCharBar, CapsAreHalfTheFractionBelowTwoCapWidths) {
    // The cap is min(4 / 252, fraction / 2), so the two end caps never overlap. At 0.02 each cap
    // is 0.01 and they meet in the middle; at 0.031746 both formulas agree; at 0 the fill
    // collapses and the empty part covers the whole length of 27, from -13.5 to 13.5.
    struct Case {
        float fraction, cap;
    } cases[] = {{0.5f, 0.015873017f}, {0.031746034f, 0.015873017f}, {0.02f, 0.01f}, {0.0f, 0.0f}};
    for (const Case& c : cases) {
        AvCharBarVertex v[AV_CHAR_BAR_VERTICES];
        AvCharBarBuild(c.fraction, false, v);
        EXPECT_NEAR(v[0].y, -13.5f, 1e-5) << c.fraction;
        EXPECT_NEAR(v[1].y, -13.5f + c.cap * 27, 1e-5) << c.fraction;               // left cap
        EXPECT_NEAR(v[9].y, -13.5f + c.fraction * 27, 1e-5) << c.fraction;          // right cap ends at f
        // The texture is 256 wide with a margin of 2 on each side, leaving 252 usable. For a full
        // cap of 4 / 252 this is (248 + 2) / 256.
        EXPECT_NEAR(v[8].fillU, ((1 - c.cap) * 252 + 2) / 256, 1e-6) << c.fraction;  // from the texture's end
        EXPECT_NEAR(v[12].y, -13.5f + c.fraction * 27, 1e-5) << c.fraction;         // the empty rest
        EXPECT_NEAR(v[13].y, 13.5f, 1e-5) << c.fraction;
    }
    AvCharBarVertex v[AV_CHAR_BAR_VERTICES];
    AvCharBarBuild(0.5f, true, v);
    EXPECT_FLOAT_EQ(v[0].z, 1.5f);
    EXPECT_FLOAT_EQ(v[2].z, -1.5f);
    // Row n starts at 32 * n + 2 of 128, so row 2 starts at 66. A row is 0.21875 * 128 = 28 high,
    // which leaves a margin of 2 at both edges.
    EXPECT_FLOAT_EQ(v[0].fillV, 66.0f / 128);                // fill row 2
    EXPECT_FLOAT_EQ(v[12].fillV, 98.0f / 128);               // empty row 3
    EXPECT_FLOAT_EQ(v[0].frameV, 34.0f / 128);               // highlighted frame row 1
    EXPECT_FLOAT_EQ(v[2].frameV, 34.0f / 128 + 0.21875f);
}

TEST(AvCharBar, RebuildsOnAVisibleStepOrOnReachingZero) {
    struct Case {
        float shown, fraction;
        // A change of 0.004 is too small to redraw and one of 0.006 is not, in either direction.
        // Reaching zero is an exception: 0.003 to 0 is a small step but must rebuild, or an empty
        // bar would keep a sliver of fill.
        bool rebuilt;
    } cases[] = {{0.003f, 0.0f, true}, {0.5f, 0.504f, false}, {0.5f, 0.506f, true}, {0.0f, 0.0f, false},
                 {0.5f, 0.49f, true}};
    for (const Case& c : cases)
        EXPECT_EQ(AvCharBarNeedsRebuild(c.shown, c.fraction), c.rebuilt) << c.shown << " -> " << c.fraction;
}

TEST_F(AvCharDataTest, AFullBarShowsOnlyWhileHovered) {
    AvChar* view = Make(7, 1000, 0);
    Frame();
    Frame();
    EXPECT_FALSE(view->m_barDrawn);
    // A hidden bar builds no vertices, so the first build is counted only when the highlight makes
    // it visible.
    EXPECT_EQ(view->m_barBuilds, 0u);
    view->SetFlag(AV_FLAG_HIGHLIGHT, true);
    Frame();
    EXPECT_TRUE(view->m_barDrawn);
    EXPECT_EQ(view->m_barBuilds, 1u);
    EXPECT_FLOAT_EQ(view->m_bar[0].frameV, 34.0f / 128);
    view->SetFlag(AV_FLAG_HIGHLIGHT, false);
    AvCharStatMaximum(7, AV_CHAR_STAT_HEALTH, 100);
    // With a view present, damage first waits in the view's effect queue, so frames must run
    // before the bar can show it. Being below full then keeps the bar visible without the
    // highlight.
    AvCharDamage(7, 0, -0.5f, 0, 0);
    Frame();
    Frame();
    EXPECT_TRUE(view->m_barDrawn);
    EXPECT_FLOAT_EQ(view->m_barShown, 0.5f);
}

TEST_F(AvCharDataTest, TheSelectedCharacterCarriesABobbingMarker) {
    AvChar* view = Make(7, 1000, 0);
    Frame();
    EXPECT_FALSE(view->m_markerDrawn);
    view->SetFlag(AV_FLAG_SELECTED, true);
    Frame(0.1f);
    EXPECT_TRUE(view->m_markerDrawn);
    // The phase is read back, not assumed, and the marker must match the phase as the frame left
    // it. Smaller z is higher, so the marker floats 29 above the character's height and swings by
    // 2.5.
    float phase = AvCharBobPhase();
    EXPECT_NEAR(view->m_markerZ, view->m_pos[2] - view->Height() - 29 + 2.5f * std::sin(phase), 1e-4);
    Frame(0.1f);
    // The phase grows by 8 radians a second, 0.8 for this frame, and wraps at a full turn.
    EXPECT_NEAR(AvCharBobPhase(), std::fmod(phase + 0.8f, 6.2831855f), 1e-5);
}

TEST_F(AvCharDataTest, AlphaFadesToItsTargetAndMarksItsOwnAlpha) {
    AvChar* view = Make(7, 1000, 0);
    view->SetAlpha(0.5f, 0);
    // 0.5 * 255 = 127.5 is cut to 127. A duration of 0 applies the alpha at once, without a Frame.
    EXPECT_EQ(view->m_baseAlpha, 127);
    EXPECT_TRUE(view->m_flags & AV_FLAG_OWN_ALPHA);
    view->SetAlpha(1.0f, 1000);  // 0.5 a second
    Frame(0.5f);
    EXPECT_NEAR(view->m_alphaNow, 0.75f, 1e-5);
    // Only half a second of the fade is left, so this frame overshoots and the alpha must stop at
    // exactly 1.0. Being opaque again also clears the own-alpha flag.
    Frame(1.0f);
    EXPECT_EQ(view->m_alphaNow, 1.0f);
    EXPECT_EQ(view->m_baseAlpha, 255);
    EXPECT_FALSE(view->m_flags & AV_FLAG_OWN_ALPHA);
}

TEST_F(AvCharDataTest, ACinematicFadesTheViewOfItsAgent) {
    AvChar* view = Make(7, 1000, 0);
    AvCharFade(7, 0.5f, 0);
    EXPECT_EQ(view->m_baseAlpha, 127);
    AvCharFade(8, 0.0f, 0);  // no view: nothing
    AvCharFade(7, 1.0f, 1000);
    Frame(0.5f);
    EXPECT_NEAR(view->m_alphaNow, 0.75f, 1e-5);
}

TEST_F(AvCharDataTest, ADeadCharacterIsPickedLow) {
    AvChar* view = Make(7, 1000, 0);
    Frame();
    view->m_extent[2] = 30;  // radius and height of the modelless view
    view->m_extent[3] = 100;
    // The height is read once, before any case marks the character dead, so all rays are placed
    // against the same standing height. A ray halfway up hits only the living character, and one
    // at a tenth of the height hits only the dead one.
    float h = view->Height();
    float dir[3] = {1, 0, 0};
    struct Case {
        float z;  // of a horizontal ray towards the character
        bool dead, hit;
    } cases[] = {{-0.5f, false, true}, {-0.1f, false, false}, {-0.1f, true, true}, {-0.5f, true, false}};
    for (const Case& c : cases) {
        view->m_viewFlags = c.dead ? AV_CHAR_DEAD : 0;
        float origin[3] = {0, 0, view->m_pos[2] + c.z * h};
        float distance = 1e6f;
        EXPECT_EQ(view->HitTest(origin, dir, &distance) != 0, c.hit) << c.z << " dead " << c.dead;
    }
}

TEST_F(AvCharDataTest, NameColoursByAllegianceLifeAndMap) {
    // On map type 1 the living are coloured by allegiance and the dead one is grey despite
    // allegiance 3. On map type 0 the two players, the local one (77) and another (78), get their
    // own colours, while a character without a player id keeps the allegiance 3 red.
    struct Case {
        uint32_t map, allegiance, playerId;
        bool dead;
        uint32_t color;
    } cases[] = {
        {1, 1, 0, false, 0xFF00FF00}, {1, 3, 0, false, 0xFFFF0000}, {1, 6, 0, false, 0xFFA0FF00},
        {1, 3, 0, true, 0xFFA0A0A0},  {0, 1, 77, false, 0xFF40FF40}, {0, 3, 78, false, 0xFF6060FF},
        {0, 3, 0, false, 0xFFFF0000},
    };
    g_fakeAv.playerId = 77;
    uint32_t agent = 20;
    for (const Case& c : cases) {
        g_fakeAv.mapType = c.map;
        // The map type has just changed in the fake, so the map state is initialised again before
        // the view is made and asked for its colour.
        AvMapInit();
        g_fakeAv.allegiance = c.allegiance;
        AddAgent(agent, 0, 0);
        AvCharCreatePlayer(agent, 0x20000001, c.playerId);
        AvChar* view = AvCharFind(agent);
        if (c.dead) view->m_viewFlags |= AV_CHAR_DEAD;
        EXPECT_EQ(view->NameColor(false), c.color) << "agent " << agent;
        IAgentView::SelectStyle style;
        view->GetSelectStyle(1, &style);
        // The selection style reuses the name colour with its alpha replaced: 0xFF00FF00 becomes
        // 0xC000FF00.
        EXPECT_EQ(style.color, (c.color & 0xFFFFFF) | 0xC0000000) << "agent " << agent;
        ++agent;
    }
}

TEST_F(AvCharDataTest, MatchFilterByMaskAllegianceAndLife) {
    // Low mask bits select and high bits exclude or add weight, with exclusion winning: 0x8
    // selects allegiance 3, yet adding 0x100000 refuses it while alive. The allegiance bits are
    // not a plain shift, as 1 maps to 0x1 but 3 to 0x8 and 6 to 0x80. A dead character also needs
    // 0x8 in its definition flags.
    struct Case {
        uint32_t allegiance;
        bool dead;
        uint32_t definitionFlags;
        uint32_t playerId;
        bool controlled;
        uint32_t mask;
        int match;
        float weight;
    } cases[] = {
        {1, false, 0, 0, false, 0x1, 1, 0},
        {3, false, 0, 0, false, 0x1, 0, 0},
        {3, false, 0, 0, false, 0x8, 1, 0},
        {3, false, 0, 0, false, 0x8 | 0x100000, 0, 0},       // living allegiance 3 excluded
        {2, true, 0, 0, false, 0x2, 0, 0},                   // dead, the definition lacks 0x8
        {2, true, 0x8, 0, false, 0x2, 1, 0},
        {2, true, 0x8, 0, false, 0x2 | 0x1000, 0, 0},        // dead allegiance 2 excluded
        {1, true, 0x8, 0, false, 0x1 | 0x4000000, 1, 1.0f},  // weighted dead
        {3, false, 0, 77, false, 0x100, 1, 0},               // players by their own bit
        {1, false, 0x10, 0, false, 0x20, 1, 0},              // henchmen
        {1, false, 0x10000, 0, false, 0x1, 0, 0},            // never selectable
        {1, false, 0, 0, true, 0x1 | 0x2000000, 0, 0},       // controlled excluded
        {6, false, 0, 0, false, 0x80 | 0x8000000, 1, 1.0f},
    };
    uint32_t agent = 20;
    for (const Case& c : cases) {
        g_fakeAv.allegiance = c.allegiance;
        AddAgent(agent, 0, 0);
        AvCharCreatePlayer(agent, 0x20000001, c.playerId);
        AvChar* view = AvCharFind(agent);
        if (c.dead) view->m_viewFlags |= AV_CHAR_DEAD;
        if (c.controlled) view->m_viewFlags |= AV_CHAR_CONTROLLED;
        view->m_definitionFlags = c.definitionFlags;
        // Starting at -1 proves that MatchFilter writes the weight even when it refuses the
        // character, because each row expects 0 or 1.
        float weight = -1;
        EXPECT_EQ(view->MatchFilter(c.mask, &weight), c.match) << "case agent " << agent;
        EXPECT_EQ(weight, c.weight) << "case agent " << agent;
        ++agent;
    }
}

}  // namespace
