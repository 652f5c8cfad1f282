// The base view: name-label notifications, heading, ground queries, distance fading,
// floating texts and the pick volume.
#include <cmath>

#include "Game/AgentView/AvView.h"
#include "Game/AgentView/AvTestWorld.h"

using IAgentView::CAgentData;

namespace {

constexpr uint32_t ADDED = AV_NOTIFY_LABEL_ADDED, REMOVED = AV_NOTIFY_LABEL_REMOVED, CHANGED = AV_NOTIFY_LABEL_CHANGED;

class AvViewTest : public CAvTest {};

// One SetFlag call on a view with known flags and the single notification it should send. The last
// four fields are compared for labels added or changed, not for removals.
struct LabelCase {
    const char* name;
    uint32_t start;  // flags before the change
    uint32_t mask;
    bool on;
    uint32_t note;  // 0: none
    uint32_t full, style, color, highlight;
};

TEST_F(AvViewTest, LabelNotificationsFollowTheFlagWord) {
    // F alone is enough for a full label. NB is the pair a compact label needs: AV_FLAG_FILTER_B
    // shows nothing without AV_FLAG_NEAR.
    const uint32_t F = AV_FLAG_FILTER_A, NB = AV_FLAG_NEAR | AV_FLAG_FILTER_B;
    const LabelCase cases[] = {
        {"full label appears", 0, F, true, ADDED, 1, 0, 0xC0FFFFFF, 0},
        {"same value again sends nothing", F, F, true, 0, 0, 0, 0, 0},
        {"selection changes the style", F, AV_FLAG_SELECTED, true, CHANGED, 1, 1, 0xC0FFFFFF, 0},
        {"suspension removes it", F, AV_FLAG_SUSPENDED, true, REMOVED, 0, 0, 0, 0},
        {"compact label appears", AV_FLAG_NEAR, AV_FLAG_FILTER_B, true, ADDED, 0, 0, 0xC0808080, 0},
        {"highlight turns compact into full", NB, AV_FLAG_HIGHLIGHT, true, CHANGED, 1, 2, 0xC0FFFFFF, 0x100},
        {"no compact label wanted", AV_FLAG_NEAR | AV_FLAG_NO_COMPACT_LABEL, AV_FLAG_FILTER_B, true, 0, 0, 0, 0, 0},
        {"a flag outside the label changes nothing", F, AV_FLAG_UPRIGHT, true, 0, 0, 0, 0, 0},
        {"losing the near flag removes a compact label", NB, AV_FLAG_NEAR, false, REMOVED, 0, 0, 0, 0},
        {"no label while suspended", AV_FLAG_SUSPENDED, F, true, 0, 0, 0, 0, 0},
    };
    CTestView* view = AddView(5);
    for (const LabelCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Written directly, past SetFlag, so that setting up a case sends no notification and the
        // previous case's flags do not leak in.
        view->m_flags = c.start;
        FakeAvTakeNotes();
        view->SetFlag(c.mask, c.on);
        std::vector<FakeAvNote> notes = FakeAvTakeNotes();
        if (!c.note) {
            EXPECT_TRUE(notes.empty());
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0].id, c.note);
        EXPECT_EQ(notes[0].agent, 5u);
        if (c.note == REMOVED) continue;
        EXPECT_EQ(notes[0].text, u"Name");
        EXPECT_EQ(notes[0].label.full, c.full);
        EXPECT_EQ(notes[0].label.style, c.style);
        EXPECT_EQ(notes[0].label.color, c.color);
        EXPECT_EQ(notes[0].label.highlight, c.highlight);
        EXPECT_EQ(notes[0].label.extra, 7u);
        // The secondary text is expected with the highlighted label alone; the other labels leave
        // the pointer null.
        EXPECT_EQ(notes[0].label.secondaryText != nullptr, c.highlight != 0);
    }
    view->m_flags = 0;
}

// Suspension is counted. The first of two suspends removes the label and the second sends nothing;
// the first of two resumes leaves the views inactive, and the second brings the label back. View
// 6, added in between, must take on the suspended flag itself, and it sends no note on resuming
// because it has no filter flag.
TEST_F(AvViewTest, NestedSuspensionTouchesTheViewsOnlyAtTheEdges) {
    CTestView* view = AddView(5);
    view->SetFlag(AV_FLAG_FILTER_A, true);
    FakeAvTakeNotes();
    AvSuspendAll();
    AvSuspendAll();
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x1000001a:5"});
    AvResumeAll();
    EXPECT_TRUE(FakeAvTakeNotes().empty());
    EXPECT_FALSE(AvManagerIsActive());
    CTestView* late = AddView(6);
    EXPECT_TRUE(late->m_flags & AV_FLAG_SUSPENDED);
    AvResumeAll();
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x10000019:5"});
    EXPECT_FALSE(view->m_flags & AV_FLAG_SUSPENDED);
    EXPECT_FALSE(late->m_flags & AV_FLAG_SUSPENDED);
}

// Points the scripted agent along the unit vector of the angle; the view's own heading stays
// behind until UpdateHeading turns it.
void Face(uint32_t agent, float angle) {
    FakeAgentGet(agent)->facing[0] = std::cos(angle);
    FakeAgentGet(agent)->facing[1] = std::sin(angle);
}

// The turn rate is the larger of 5 radians a second and 20/pi times the angle left. A quarter turn
// gives 10 a second, so 0.05 s covers 0.5; for 0.3 radians the product is about 1.9, so the floor
// of 5 applies and 0.02 s covers 0.1. Half a degree in 0.001 s would cover just 0.005 at the
// floor, so reaching 0.0087 shows the snap. From 3 to -3 the short way is about 0.28 through pi,
// hence a positive turn to 3.05.
TEST_F(AvViewTest, HeadingSnapsUnderOneDegreeAndTurnsAtLeastFiveRadiansPerSecond) {
    CTestView* view = AddView(5);
    struct Turn {
        const char* name;
        float from, to, elapsed, expected;
        uint32_t flag;
    } turns[] = {
        {"half a degree snaps", 0, 0.0087f, 0.001f, 0.0087f, AV_FLAG_TURN_POSITIVE},
        {"quarter turn at 20/pi per radian", 0, 1.5707963f, 0.05f, 0.5f, AV_FLAG_TURN_POSITIVE},
        {"small turn at the least rate", 0, -0.3f, 0.02f, -0.1f, AV_FLAG_TURN_NEGATIVE},
        {"no overshoot", 0, 0.2f, 1.0f, 0.2f, AV_FLAG_TURN_POSITIVE},
        {"the short way across pi", 3.0f, -3.0f, 0.01f, 3.05f, AV_FLAG_TURN_POSITIVE},
    };
    for (const Turn& t : turns) {
        SCOPED_TRACE(t.name);
        view->m_heading = t.from;
        // The view keeps its heading both as an angle and as a vector, so a case has to start with
        // the two in agreement.
        view->m_facing[0] = std::cos(t.from);
        view->m_facing[1] = std::sin(t.from);
        Face(5, t.to);
        EXPECT_TRUE(view->UpdateHeading(t.elapsed));
        EXPECT_NEAR(view->m_heading, t.expected, 1e-4);
        EXPECT_NEAR(view->m_facing[0], std::cos(t.expected), 1e-4);
        EXPECT_EQ(view->m_flags & (AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE), t.flag);
    }
    // m_heading still holds about 3.05 from the last case. The false result thus shows that the
    // facing vector is what gets compared with the agent's, and that the turn flags are cleared
    // when they match.
    view->m_facing[0] = std::cos(0.2f);
    view->m_facing[1] = std::sin(0.2f);
    Face(5, 0.2f);
    EXPECT_FALSE(view->UpdateHeading(0.1f));
    EXPECT_EQ(view->m_flags & (AV_FLAG_TURN_POSITIVE | AV_FLAG_TURN_NEGATIVE), 0u);
}

TEST_F(AvViewTest, AStillAgentOnTheTerrainQueriesTheGroundOnce) {
    FakeMapSetAltitude([](const MapPoint& p) { return p.x * 0.5f; });
    AddView(5, 0, 0);
    // Taken after the view is added, so queries made while adding it do not count.
    uint32_t before = FakeMapAltitudeQueries();
    FakeAgentGet(5)->position.x = 100;
    AvUpdate(0.1f);
    AvUpdate(0.1f);
    AvUpdate(0.1f);
    // The first update sees the new position and queries; the next two find the agent where it was
    // and reuse the altitude.
    EXPECT_EQ(FakeMapAltitudeQueries() - before, 1u);
    float pos[3];
    AvGetPosition(5, pos);
    EXPECT_FLOAT_EQ(pos[2], 49.0f);  // altitude - 1
    FakeAgentGet(5)->position.x = 200;
    AvUpdate(0.1f);
    EXPECT_EQ(FakeMapAltitudeQueries() - before, 2u);
    AvGetPosition(5, pos);
    EXPECT_FLOAT_EQ(pos[2], 99.0f);
}

TEST_F(AvViewTest, AFailedGroundQueryKeepsTheLastAltitude) {
    // The ground is at 10 up to x 150 and NaN from there on, which stands for a failed query. At x
    // 100 the view gets 10 - 1 = 9, and at x 200 it must keep that 9 instead of taking the NaN
    // into its position.
    FakeMapSetAltitude([](const MapPoint& p) { return p.x < 150 ? 10.0f : NAN; });
    CTestView* view = AddView(5, 0, 0);
    FakeAgentGet(5)->position.x = 100;
    AvUpdate(0.1f);
    FakeAgentGet(5)->position.x = 200;
    AvUpdate(0.1f);
    EXPECT_TRUE(view->m_flags & AV_FLAG_NO_GROUND);
    EXPECT_FLOAT_EQ(view->m_pos[2], 9.0f);
}

// Distances are from the eye at the origin. At 4750 the base alpha still holds in full, at 4875
// half of 255 is left, cut to 127, and beyond 5000 nothing is. Floating texts need an alpha of at
// least 2: the view with 1 posts none, the one with 2 posts both.
TEST_F(AvViewTest, DistanceFadesHidesAndSilences) {
    struct Fade {
        float distance;
        uint8_t baseAlpha;
        uint8_t alpha;
        bool floats;
    } fades[] = {
        {100, 255, 255, true}, {4875, 255, 127, true}, {4750, 200, 200, true},
        {5001, 255, 0, false}, {100, 1, 1, false},     {100, 2, 2, true},
    };
    CTestView* view = AddView(5);
    for (const Fade& f : fades) {
        SCOPED_TRACE(f.distance);
        view->m_pos[0] = f.distance;
        view->m_alpha = 255;
        view->SetBaseAlpha(f.baseAlpha);
        view->FadeByDistance();
        EXPECT_EQ(view->m_alpha, f.alpha);
        FakeAvTakeNotes();
        view->PostFloatingNumber(1, 2, 3);
        view->PostFloatingIcon(u"icon", 2, 3, 4);
        EXPECT_EQ(FakeAvTakeNotes().size(), f.floats ? 2u : 0u);
    }
}

TEST_F(AvViewTest, CinematicsDrawViewsFullyOpaqueUnlessTheyKeepTheirOwn) {
    CTestView* view = AddView(5, 100, 0);
    view->SetBaseAlpha(100);
    AvCinematicBegin();
    view->FadeByDistance();
    EXPECT_EQ(view->m_alpha, 255);
    // With this flag the cinematic no longer forces 255, and the base alpha of 100 comes through.
    view->m_flags |= AV_FLAG_OWN_ALPHA;
    view->FadeByDistance();
    EXPECT_EQ(view->m_alpha, 100);
    AvCinematicEnd();
}

// Up is -z, so the view fills z 0 to -50 around x 100, and the ray at z -25 meets it halfway up.
TEST_F(AvViewTest, PickVolumeAndCylinder) {
    CTestView* view = AddView(5, 100, 0);
    view->m_extent[2] = 20;  // radius
    view->m_extent[3] = 50;  // height
    view->m_pos[2] = 0;      // standing at z 0, its top at z -50
    const float origin[3] = {0, 0, -25};
    const float toward[3] = {1, 0, 0};
    const float past[3] = {0, 1, 0};
    const float vertical[3] = {0, 0, 1};
    EXPECT_TRUE(view->RayHitsVolume(origin, toward, 5000, 0.1f));
    EXPECT_FALSE(view->RayHitsVolume(origin, past, 5000, 0.1f));
    // The near side of the cylinder is 80 away, past this limit of 50.
    EXPECT_FALSE(view->RayHitsVolume(origin, toward, 50, 0.1f));
    // Straight down onto the view: no ground direction, so no volume hit (and no fault).
    const float above[3] = {100, 0, -1000};
    EXPECT_FALSE(view->RayHitsVolume(above, vertical, 5000, 0.1f));
    // HitTest writes the hit distance here, 100 less the radius of 20, so it is set back to 5000
    // before each further call.
    float t = 5000;
    EXPECT_TRUE(view->HitTest(origin, toward, &t));
    EXPECT_FLOAT_EQ(t, 80);
    // Ten units above the top at -50, so the level ray passes over.
    const float overTop[3] = {0, 0, -60};
    t = 5000;
    EXPECT_FALSE(view->HitTest(overTop, toward, &t));
    // A fully faded view cannot be picked by either test, though the same rays hit it before.
    view->m_alpha = 0;
    t = 5000;
    EXPECT_FALSE(view->HitTest(origin, toward, &t));
    EXPECT_FALSE(view->RayHitsVolume(origin, toward, 5000, 0.1f));
}

// A cylinder that does not start at the ground is as tall as from its bottom to its top.
TEST_F(AvViewTest, AModelsCylindersGiveRadiusAndHeight) {
    CTestView* view = AddView(5, 100, 0);
    g_fakeAv.cylinderBottom = 12;
    HModel model = FakeAvPickModelCreate(-1);
    view->SetModel(model);
    EXPECT_EQ(view->m_extent[2], 36.0f);
    EXPECT_EQ(view->m_extent[3], 60.0f);
    // The view lets go of the model before the test closes its own handle.
    view->SetModel(nullptr);
    HandleClose(HandleOf(model));
    // g_fakeAv is global, so the raised bottom is put back for whatever runs next.
    g_fakeAv.cylinderBottom = 0;
}

// The view has AV_FLAG_FILTER_B, so its compact label comes and goes with the near flag, and the
// notes show each change once.
TEST_F(AvViewTest, TheNearFlagFollowsTheFocusPoint) {
    CTestView* view = AddView(5, 1000, 0);
    view->SetFlag(AV_FLAG_FILTER_B, true);
    FakeAvTakeNotes();
    AvUpdate(0.1f);
    EXPECT_TRUE(view->m_flags & AV_FLAG_NEAR);
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x10000019:5"});
    const float near[3] = {2400, 0, 0};
    AvSetFocusPoint(near);
    AvUpdate(0.1f);
    EXPECT_TRUE(view->m_flags & AV_FLAG_NEAR);  // 1400 away: 1500 is the limit
    // From the view at (1000, 0) this is 2000 along x and 1500 along y, so 2500 away and past the
    // limit.
    const float farther[3] = {3000, 1500, 0};
    AvSetFocusPoint(farther);
    AvUpdate(0.1f);
    EXPECT_FALSE(view->m_flags & AV_FLAG_NEAR);
    EXPECT_EQ(FakeAvTakeNoteIds(), std::vector<std::string>{"0x1000001a:5"});
}

}  // namespace
