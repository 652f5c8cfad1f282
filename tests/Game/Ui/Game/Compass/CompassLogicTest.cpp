/*
 * Exercises the compass: the mapping between world and frame positions, the flag command mode, the
 * flag buttons on the ring, and the canvas with its strokes, pings and flags. The geometry and
 * flag-mode tests call functions on plain values. The button and canvas tests go through
 * g_fakeCompassReads, a global that supplies the clock, heroes, agents and visibility and records
 * the messages and sounds sent out. Time moves only when a test adds to timeMs, and the canvas
 * turns it into knots, sends and fades in Extend and Update calls, so a test advances the clock
 * first and calls second. Every control or canvas created is freed at the end of its test.
 */
#include "Game/Ui/Game/Compass/CompassAIControl.h"
#include "Game/Ui/Game/Compass/CompassCanvas.h"
#include "Game/Ui/Game/Compass/CompassFlag.h"
#include "Game/Ui/Game/Compass/CompassInt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Game/AgentView/AgentView.h"
#include "support/LogCapture.h"
#include "support/fakes/FakeCompassReads.h"

using ICompass::Rect;
using ICompass::Vec2;

namespace {

constexpr float INF = std::numeric_limits<float>::infinity();
// The disc's square is 200 a side with its centre at (100, 120). Expected values below are built
// from these numbers: a point 0.375 of the side ahead lies at y = 120 + 75 = 195.
constexpr Rect RECT = {0, 20, 200, 220};
// With this facing the world is not turned: world x stays to the right and world y stays ahead, so
// expectations can be read straight from world offsets.
constexpr Vec2 NORTH = {0, 1};

// The knobs are one global shared by every test in the program. Resetting before a test gives it
// the defaults, and resetting after keeps its heroes, clock and recorded sends from leaking into
// other suites.
class CompassLogic : public ::testing::Test {
protected:
    void SetUp() override { FakeCompassReadsReset(); }
    void TearDown() override { FakeCompassReadsReset(); }
};

// --- Geometry ---------------------------------------------------------------------------------

TEST(CompassGeom, DiscRectKeepsTheDiscRound) {
    struct Case { float w, h; Rect want; };
    const Case cases[] = {
        {200, 220, {0, 20, 200, 220}},
        {300, 220, {0, 20, 200, 220}},  // too wide: the height's share
    };
    // The height is 1.1 times the disc's side, so 300 x 220 allows a side of 220 / 1.1 = 200. The
    // spare width stays on the right (x0 remains 0) and the spare height of 20 lies below y0.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        Rect r = ICompass::RectForFrame(c.w, c.h);
        EXPECT_NEAR(r.x0, c.want.x0, 1e-3);
        EXPECT_NEAR(r.y0, c.want.y0, 1e-3);
        EXPECT_NEAR(r.x1, c.want.x1, 1e-3);
        EXPECT_NEAR(r.y1, c.want.y1, 1e-3);
    }
}

// Whichever side is in excess gets cut: 300 x 220 loses width (220 / 1.1 = 200), 100 x 300 loses
// height (100 x 1.1 = 110). The result never exceeds the space offered in either case.
TEST(CompassGeom, MeasureKeepsHeightAtElevenTenthsOfWidth) {
    Vec2 wide = ICompass::Measure(300, 220);
    EXPECT_NEAR(wide.x, 200, 1e-3);
    EXPECT_NEAR(wide.y, 220, 1e-3);
    Vec2 tall = ICompass::Measure(100, 300);
    EXPECT_NEAR(tall.x, 100, 1e-3);
    EXPECT_NEAR(tall.y, 110, 1e-3);
}

TEST(CompassGeom, WorldToFrameRoundTripsUnderAnyRotation) {
    // All four are unit vectors, two along the axes and two oblique, so a swapped sign or
    // component in either direction of the mapping shows up in at least one pair.
    const Vec2 rotations[] = {{0, 1}, {1, 0}, {0.6f, -0.8f}, {-0.70710677f, -0.70710677f}};
    const Vec2 centre = {1000, -2000};
    // The points are the centre itself, two inside the range, and one exactly 4500 ahead of the
    // centre, which is the edge of the range. None is clamped, since a clamped point could not be
    // mapped back.
    const Vec2 points[] = {{1000, -2000}, {3000, -1000}, {-1500, -4000}, {1000, 2500}};
    for (Vec2 r : rotations) {
        for (Vec2 p : points) {
            SCOPED_TRACE(testing::Message() << "r " << r.x << "," << r.y << " p " << p.x << "," << p.y);
            Vec2 frame = ICompass::WorldToFrame(RECT, p, centre, r, 0);
            Vec2 back = ICompass::FrameToWorld(RECT, frame, centre, r);
            EXPECT_NEAR(back.x, p.x, 0.5f);
            EXPECT_NEAR(back.y, p.y, 0.5f);
        }
    }
}

TEST(CompassGeom, AheadAlongTheFacingLandsAboveTheCentreAndTheRangeReachesTheEdge) {
    // y grows upward in frame client space: ahead is the larger y.
    const Vec2 facing = {0.6f, 0.8f};
    // The facing has length 1, so this point is 4500 straight ahead. It lands 0.40625 x 200 =
    // 81.25 above the centre, at y = 201.25; the final 0 asks for no clamp, otherwise the stroke
    // circle would stop it at 195.
    Vec2 ahead = ICompass::WorldToFrame(RECT, Vec2{0.6f * 4500, 0.8f * 4500}, Vec2{0, 0}, facing, 0);
    EXPECT_NEAR(ahead.x, 100, 1e-2);
    EXPECT_NEAR(ahead.y, 120 + 0.40625f * 200, 1e-2);
    Vec2 unit = ICompass::WorldToUnit(Vec2{4500, 0}, Vec2{0, 0}, NORTH);
    EXPECT_NEAR(unit.x, 0.40625f, 1e-6);
}

TEST(CompassGeom, ClampPutsFarPointsOnTheCircle) {
    Vec2 far = ICompass::WorldToFrame(RECT, Vec2{0, 20000}, Vec2{0, 0}, NORTH, ICompass::CLAMP_STROKE);
    EXPECT_NEAR(far.x, 100, 1e-3);
    EXPECT_NEAR(far.y, 120 + 0.375f * 200, 1e-3);
    // A point inside the circle must keep its true place: 1000 world units are about 18 pixels,
    // well short of the 75 at which the clamp begins.
    Vec2 nearPoint = ICompass::WorldToFrame(RECT, Vec2{0, 1000}, Vec2{0, 0}, NORTH, ICompass::CLAMP_STROKE);
    EXPECT_NEAR(nearPoint.y, 120 + 1000 * ICompass::WORLD_TO_UNIT * 200, 1e-3);
}

// --- Flag command mode ------------------------------------------------------------------------

enum Step { KEY, TIMER, DROP_BUTTON, DROP_CLEAR, DROP_MARKER, DROP_DISC, DROP_DOUBLE, DROP_UNAVAILABLE, REFUSED_END };

// One input to the flag mode and what must hold right after it. The mode carries over from step to
// step, so a row only makes sense after the rows before it.
struct FlagStep {
    Step step;
    // Read by KEY, DROP_BUTTON, DROP_DOUBLE and DROP_UNAVAILABLE; the other steps ignore it and
    // carry 0.
    uint32_t arg;  // the key's command or the button
    // A command from 0 up while that flag is pending, 8 while none is.
    uint32_t wantMode;
    // The command whose flag is to be removed, or 8 for all of them.
    uint32_t wantRemove;  // COMPASS_NO_REMOVE: none
    CompassPlaceAt wantPlace;
};

struct FlagScenario {
    const char* name;
    // Handed to KEY steps alone. The drops are not told whether a flag is placed, so a
    // double-click drop asks for the removal either way.
    bool placed;  // the flags asked about are placed
    std::vector<FlagStep> steps;
};

// Turns a table row into the matching call. The new mode is left in the state behind the pointer
// and the one-off requests come back as effects, so the caller has to check both. The hit starts
// out default-made, which for DROP_DISC and DROP_MARKER means that no button was struck.
CompassFlagEffects RunStep(CompassFlagState* s, const FlagStep& step, bool placed) {
    CompassButtonHit hit;
    switch (step.step) {
        case KEY: return CompassFlagKey(s, step.arg, true, placed);
        case TIMER: return CompassFlagKeyTimer(s);
        case DROP_BUTTON: hit.button = step.arg; return CompassFlagDrop(s, hit, false, false);
        case DROP_CLEAR: hit.clear = true; return CompassFlagDrop(s, hit, false, false);
        case DROP_MARKER: return CompassFlagDrop(s, hit, false, true);
        case DROP_DISC: return CompassFlagDrop(s, hit, false, false);
        case DROP_DOUBLE: hit.button = step.arg; return CompassFlagDrop(s, hit, true, false);
        case DROP_UNAVAILABLE: hit.button = step.arg; hit.unavailable = true; return CompassFlagDrop(s, hit, false, false);
        case REFUSED_END: return CompassFlagDragEnd(s, false);
    }
    return {};
}

// A key press does not change the mode at once: it waits for the timer, because a second press of
// the same key in that window means removal instead. That is why the first KEY row of a scenario
// still expects 8 and the TIMER row after it expects the new mode. Drops on buttons act
// immediately.
TEST(CompassFlagMode, Scenarios) {
    constexpr uint32_t N = COMPASS_NO_REMOVE;
    constexpr CompassPlaceAt NOWHERE = COMPASS_PLACE_NOWHERE;
    const FlagScenario scenarios[] = {
        {"same key twice within the window removes that flag", true,
         {{KEY, 2, 8, N, NOWHERE}, {KEY, 2, 8, 2, NOWHERE}, {TIMER, 0, 8, N, NOWHERE}}},
        {"same key twice with nothing placed removes nothing", false,
         {{KEY, 2, 8, N, NOWHERE}, {KEY, 2, 8, N, NOWHERE}}},
        {"one press enters the mode once the window ends; once more leaves it", false,
         {{KEY, 3, 8, N, NOWHERE}, {TIMER, 0, 3, N, NOWHERE}, {KEY, 3, 3, N, NOWHERE}, {TIMER, 0, 8, N, NOWHERE}}},
        {"the cancel key ends a pending mode", false,
         {{KEY, 1, 8, N, NOWHERE}, {TIMER, 0, 1, N, NOWHERE}, {KEY, 8, 8, N, NOWHERE}}},
        {"a drop on the compass places the pending flag there", false,
         {{KEY, 1, 8, N, NOWHERE}, {TIMER, 0, 1, N, NOWHERE}, {DROP_DISC, 0, 8, N, COMPASS_PLACE_POINT}}},
        {"a drop on a marker places it at the marker", false,
         {{KEY, 0, 8, N, NOWHERE}, {TIMER, 0, 0, N, NOWHERE}, {DROP_MARKER, 0, 8, N, COMPASS_PLACE_MARKER}}},
        {"a drop on another button switches, on the same one ends", false,
         {{DROP_BUTTON, 1, 1, N, NOWHERE}, {DROP_BUTTON, 3, 3, N, NOWHERE}, {DROP_BUTTON, 3, 8, N, NOWHERE}}},
        {"a drop on the clear button removes every flag", true,
         {{DROP_BUTTON, 2, 2, N, NOWHERE}, {DROP_CLEAR, 0, 8, 8, NOWHERE}}},
        {"a double-click drop removes that flag, or all off the buttons", true,
         {{DROP_BUTTON, 2, 2, N, NOWHERE}, {DROP_DOUBLE, 2, 8, 2, NOWHERE}, {DROP_DOUBLE, 8, 8, 8, NOWHERE}}},
        {"a drop on an unavailable button ends the mode", false,
         {{DROP_BUTTON, 0, 0, N, NOWHERE}, {DROP_UNAVAILABLE, 3, 8, N, NOWHERE}}},
        {"a refused drag ends the mode", false, {{DROP_BUTTON, 1, 1, N, NOWHERE}, {REFUSED_END, 0, 8, N, NOWHERE}}},
        {"a drop with nothing pending places nothing", false, {{DROP_DISC, 0, 8, N, NOWHERE}}},
    };
    for (const FlagScenario& sc : scenarios) {
        SCOPED_TRACE(sc.name);
        // A fresh state per scenario, kept across its steps; its starting mode must be the idle 8,
        // as the scenarios that begin with a drop rely on it.
        CompassFlagState state;
        for (size_t i = 0; i < sc.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const FlagStep& step = sc.steps[i];
            // Taken before the step because a placing drop sets the mode back to 8. The command to
            // place is therefore the old mode, such as 1 in the drop on the compass, and a caller
            // must take it from the effects.
            uint32_t before = state.mode;
            CompassFlagEffects fx = RunStep(&state, step, sc.placed);
            EXPECT_EQ(state.mode, step.wantMode);
            EXPECT_EQ(fx.remove, step.wantRemove);
            EXPECT_EQ(fx.placeAt, step.wantPlace);
            if (fx.placeAt != COMPASS_PLACE_NOWHERE) {
                EXPECT_EQ(fx.placeCommand, before);
            }
        }
    }
}

// The two outcomes travel differently: arming the timer is an effect of the press, while beginDrag
// is a flag left in the state, and it is raised only when the timer turns the press into a mode.
TEST(CompassFlagMode, FirstPressArmsTheTimerAndEnteringFromIdleStartsADrag) {
    CompassFlagState state;
    CompassFlagEffects fx = CompassFlagKey(&state, 1, true, false);
    EXPECT_TRUE(fx.armTimer);
    EXPECT_FALSE(state.beginDrag);
    CompassFlagKeyTimer(&state);
    EXPECT_TRUE(state.beginDrag);
    // An unavailable command is ignored altogether: no timer, nothing remembered.
    CompassFlagState other;
    fx = CompassFlagKey(&other, 5, false, false);
    EXPECT_FALSE(fx.armTimer);
    EXPECT_EQ(other.pendingKey, COMPASS_FLAG_NONE);
}

// Key 8 is accepted as the cancel key in the scenarios, so 9 is the first value that must stop the
// program. The text is matched against the assertion's output, so rewording the assertion breaks
// this test.
TEST(CompassFlagModeDeath, CommandPastTheFlagsIsFatal) {
    CompassFlagState state;
    EXPECT_DEATH(CompassFlagKey(&state, 9, true, false), "aiFlag < AI_COMMAND_FLAGS");
}

// --- Flag buttons -----------------------------------------------------------------------------

TEST_F(CompassLogic, ButtonsHitByDirectionAndBoundariesHitNone) {
    g_fakeCompassReads.heroes = {{101}, {102}, {103}};
    CompassAIControl* control = CompassAIControlCreate(256, 256);
    const float r = 0.42f * 256;  // on the ring
    // Gives the point of the ring's lower half whose horizontal offset is c radii; y grows upward,
    // hence the minus. For c = -0.4 with r = 107.52 that is about (85, 29.5). c must stay within
    // -1 to 1 for the root to exist.
    auto at = [&](float c) { return std::pair<float, float>{128 + r * c, 128 - r * std::sqrt(1 - c * c)}; };
    struct Case { float c; uint32_t button; };
    // Buttons 0 to 3 sit 0.3 apart from left to right. The last two rows lie on the ring but past
    // either end of the buttons, where 8 stands for no button.
    const Case cases[] = {{-0.4f, 0}, {-0.1f, 1}, {0.2f, 2}, {0.5f, 3}, {0.95f, 8}, {-0.6f, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.c);
        auto p = at(c.c);
        EXPECT_EQ(CompassAIControlHit(control, p.first, p.second, false).button, c.button);
    }
    // Above the centre is off the ring.
    EXPECT_EQ(CompassAIControlHit(control, 128, 128 + r, false).button, COMPASS_FLAG_NONE);
    // The clear button answers only with a flag placed.
    auto clear = at(0.75f);
    EXPECT_FALSE(CompassAIControlHit(control, clear.first, clear.second, false).clear);
    EXPECT_TRUE(CompassAIControlHit(control, clear.first, clear.second, true).clear);
    CompassAIControlFree(control);
}

// Command 0 is the whole party's flag and command n belongs to the nth hero. The party flag needs
// a hero or followers to lead, and the map kind overrides both, which is why the followers stay
// set for the last check.
TEST_F(CompassLogic, AvailabilityFollowsHeroesPartyAndMap) {
    g_fakeCompassReads.heroes = {{101}};
    EXPECT_TRUE(CompassAIControlIsAvailable(0));
    EXPECT_TRUE(CompassAIControlIsAvailable(1));
    EXPECT_FALSE(CompassAIControlIsAvailable(2));  // one hero only
    g_fakeCompassReads.heroes.clear();
    EXPECT_FALSE(CompassAIControlIsAvailable(0));
    g_fakeCompassReads.leadsFollowers = true;
    EXPECT_TRUE(CompassAIControlIsAvailable(0));
    g_fakeCompassReads.mapKind = 0;  // an outpost
    EXPECT_FALSE(CompassAIControlIsAvailable(0));
}

// Each button's image follows its state, the hover taking the placed and pending forms to
// their hovered one; the clear button greys out without flags. The tooltip follows the hover.
TEST_F(CompassLogic, ButtonImagesAndTooltipsFollowTheHover) {
    g_fakeCompassReads.heroes = {{101}, {102}, {103}};
    CompassAIControl* control = CompassAIControlCreate(256, 256);
    const float r = 0.42f * 256;
    auto hover = [&](float c, bool anyPlaced) {
        CompassAIControlHover(control, 128 + r * c, 128 - r * std::sqrt(1 - c * c), anyPlaced);
    };
    hover(0.2f, false);  // button 2
    ASSERT_EQ(CompassAIControlGetHover(control), 2u);
    struct Case {
        uint32_t button, pending;
        bool placed, available;
        uint32_t image;
    };
    // Image less button gives the row's form: 0 plain, 4 hovered, 8 placed, 12 placed or pending
    // under the hover, 16 pending, 20 unavailable. Pending beats placed (17, not 9), and
    // unavailable beats everything, even on hovered button 2 (22).
    const Case cases[] = {
        {1, 8, false, true, 1},  {2, 8, false, true, 6},  {1, 8, true, true, 9},   {2, 8, true, true, 14},
        {1, 1, false, true, 17}, {2, 2, false, true, 14}, {1, 1, true, true, 17},  {3, 8, false, false, 23},
        {2, 2, true, false, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button * 100 + c.image);
        EXPECT_EQ(CompassAIControlButtonImage(control, c.button, c.pending, c.placed, c.available), c.image);
    }
    EXPECT_EQ(CompassAIControlClearImage(control, false), 26u);
    EXPECT_EQ(CompassAIControlClearImage(control, true), 24u);

    // Hero tips follow each other in order, so button 2 takes the first hero's tip plus 1. A
    // placed flag replaces the hero's tip altogether.
    EXPECT_EQ(CompassAIControlTipState(control, false, false), COMPASS_TIP_HERO_1 + 1);
    EXPECT_EQ(CompassAIControlTipState(control, true, false), COMPASS_TIP_PLACED);
    hover(-0.4f, false);  // the party flag
    EXPECT_EQ(CompassAIControlTipState(control, false, false), COMPASS_TIP_PARTY_MEMBER);
    EXPECT_EQ(CompassAIControlTipState(control, false, true), COMPASS_TIP_PARTY_LEADER);
    // Without flags the clear button takes no hover; with one it does, and shows hovered.
    hover(0.75f, false);
    // This 0 is the party flag's button, still held from the hover before, and not an empty value:
    // a miss on the clear button leaves the hover where it was.
    EXPECT_EQ(CompassAIControlGetHover(control), 0u);
    hover(0.75f, true);
    EXPECT_EQ(CompassAIControlClearImage(control, true), 25u);
    EXPECT_EQ(CompassAIControlTipState(control, false, false), COMPASS_TIP_CLEAR);
    // Leaving must drop the hover, or the clear button's tip would remain; the leader argument
    // makes no difference once nothing is hovered.
    CompassAIControlLeave(control);
    EXPECT_EQ(CompassAIControlTipState(control, false, true), COMPASS_TIP_NONE);
    CompassAIControlFree(control);
}

// --- Canvas: drawing and sending --------------------------------------------------------------

TEST_F(CompassLogic, LocalDrawingTakesKnotsEvery25MsAndSendsEvery250Ms) {
    // The 7 given here comes back as the id of the first stroke sent.
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    CompassCanvasStartStroke(canvas, Vec2{100, 120});
    // Moves every 10 ms for 400 ms: a knot only once 25 ms have passed since the last one.
    for (int step = 1; step <= 40; ++step) {
        g_fakeCompassReads.timeMs += 10;
        CompassCanvasExtendStroke(canvas, Vec2{100.0f + (float)step, 120});
        CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    }
    // Ending the stroke adds its last point without waiting for the 25 ms, so the final position
    // is not lost. The knots still unsent go out in the update after the extra 300 ms.
    CompassCanvasEndStroke(canvas, Vec2{141, 120});
    g_fakeCompassReads.timeMs += 300;
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    const auto& sent = g_fakeCompassReads.drawingsSent;
    ASSERT_GE(sent.size(), 2u);
    size_t knots = 0;
    for (const auto& message : sent) {
        EXPECT_EQ(message.stroke, 7u);  // the first id the ring gives
        EXPECT_LE(message.knots.size(), 16u);
        knots += message.knots.size();
    }
    // 400 ms at one knot per 30 ms (the first move after 25 ms), the start cell and the end.
    EXPECT_EQ(knots, 13u + 1 + 1);
    // The start cell goes first: (0, 0) world is cell (0, 0); the pointer moved east.
    EXPECT_EQ(sent[0].knots[0], 0u);
    // A knot packs two signed 16-bit cells, x in the low half. The end is 41 pixels east of the
    // centre, about 2271 world units, or 23.65 cells of 96, which rounds to 24.
    int16_t lastX = (int16_t)(sent.back().knots.back() & 0xFFFF);
    EXPECT_EQ(lastX, (int16_t)std::lround(41 * ICompass::UNIT_TO_WORLD / 200 / 96));
    CompassCanvasFree(canvas);
}

TEST_F(CompassLogic, SendCountdownResetsFromItsValueBeforeTheStep) {
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    CompassCanvasStartStroke(canvas, Vec2{100, 120});
    // Past the 25 ms gate, so this move adds the second knot that the first message is expected to
    // carry.
    g_fakeCompassReads.timeMs += 30;
    CompassCanvasExtendStroke(canvas, Vec2{110, 120});
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    g_fakeCompassReads.timeMs += 210;  // 250 - 30 - 210 -> 10 left
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    EXPECT_TRUE(g_fakeCompassReads.drawingsSent.empty());
    g_fakeCompassReads.timeMs += 100;  // 10 - 100 would not stay above 0: send, countdown 250 - 10
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    ASSERT_EQ(g_fakeCompassReads.drawingsSent.size(), 1u);
    EXPECT_EQ(g_fakeCompassReads.drawingsSent[0].knots.size(), 2u);
    g_fakeCompassReads.timeMs += 30;
    CompassCanvasExtendStroke(canvas, Vec2{120, 120});
    // The update sees both advances as a single step of 230 ms, because no update ran after the
    // 30.
    g_fakeCompassReads.timeMs += 200;  // 240 - 230 = 10: not yet (250 less the overshoot would be 160)
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    EXPECT_EQ(g_fakeCompassReads.drawingsSent.size(), 1u);
    CompassCanvasFree(canvas);
}

// Releasing at the starting point adds no second knot. The sender shows its ping at once, while
// the lone knot waits for the 250 ms countdown like any stroke; a canvas that receives one knot
// shows it as a ping too.
TEST_F(CompassLogic, ClickWithoutDragPingsHereAndSendsOneKnot) {
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    CompassCanvasStartStroke(canvas, Vec2{100, 120});
    CompassCanvasEndStroke(canvas, Vec2{100, 120});
    EXPECT_EQ(CompassCanvasPingCount(canvas), 1u);
    EXPECT_EQ(CompassCanvasGetPing(canvas, 0).colour, COMPASS_PING_COLOUR);
    g_fakeCompassReads.timeMs += 260;
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    ASSERT_EQ(g_fakeCompassReads.drawingsSent.size(), 1u);
    EXPECT_EQ(g_fakeCompassReads.drawingsSent[0].knots.size(), 1u);
    CompassCanvasFree(canvas);
}

TEST_F(CompassLogic, RemoteOneKnotStrokeIsAPingAndLongerOnesAppearKnotByKnot) {
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    const int32_t one[2] = {10, -5};
    CompassCanvasAddKnots(canvas, 3, 1, 1, one);
    ASSERT_EQ(CompassCanvasPingCount(canvas), 1u);
    EXPECT_EQ(CompassCanvasStrokeCount(canvas), 0u);
    // Knots arrive as x, y pairs in a flat array, so a count of 3 needs six values.
    const int32_t three[6] = {0, 0, 5, 0, 10, 0};
    CompassCanvasAddKnots(canvas, 3, 2, 3, three);
    EXPECT_EQ(CompassCanvasStrokeCount(canvas), 1u);
    // The ribbon is rebuilt by Update, so its counts are read only after one.
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    // 3 knots in one stroke: 3 (3 - 1) + 3 pairs, 24 (3 - 1) indices.
    EXPECT_EQ(CompassCanvasRibbonVertexCount(canvas), (3u * 2 + 3) * 2);
    EXPECT_EQ(CompassCanvasRibbonIndexCount(canvas), 24u * 2);
    // Five seconds on, every knot has faded and the stroke is gone.
    g_fakeCompassReads.timeMs += 5100;
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    EXPECT_EQ(CompassCanvasStrokeCount(canvas), 0u);
    EXPECT_EQ(CompassCanvasRibbonVertexCount(canvas), 0u);
    CompassCanvasFree(canvas);
}

TEST_F(CompassLogic, FarKnotsAreDrawnOnTheInnerCircle) {
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    // The stroke circle is reached at about 4154 world units (0.375 / 0.40625 x 4500), so both
    // knots are pulled to the same spot. The ribbon still gets its full 3 (2 - 1) + 2 = 5 pairs.
    const Vec2 path[2] = {{0, 9000}, {0, 20000}};
    CompassCanvasSetPath(canvas, 2, path);
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    ASSERT_EQ(CompassCanvasRibbonVertexCount(canvas), (3u + 2) * 2);
    // The first pair straddles the knot at (100, 100 + 0.375 x 200) in the model's space.
    Vec2 a = CompassCanvasRibbonVertex(canvas, 0), b = CompassCanvasRibbonVertex(canvas, 1);
    EXPECT_NEAR((a.x + b.x) / 2, 100, 1e-3);
    EXPECT_NEAR((a.y + b.y) / 2, 100 + 0.375f * 200, 1e-3);
    CompassCanvasFree(canvas);
}

// --- Canvas: pings ----------------------------------------------------------------------------

TEST_F(CompassLogic, NinthPingIsDroppedAndPingsEndAfterThreeSeconds) {
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    for (int i = 0; i < 9; ++i) CompassCanvasPingAt(canvas, (float)i * 100, 0, COMPASS_PING_COLOUR);
    EXPECT_EQ(CompassCanvasPingCount(canvas), 8u);
    EXPECT_EQ(g_fakeCompassReads.pingSounds, 8u);  // the dropped ping makes no sound
    g_fakeCompassReads.timeMs += 3100;
    // The update that drops pings returns true. It also stops the sound of each, one stop for
    // every sound started.
    EXPECT_TRUE(CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH));
    EXPECT_EQ(CompassCanvasPingCount(canvas), 0u);
    EXPECT_EQ(g_fakeCompassReads.soundsStopped, 8u);
    CompassCanvasFree(canvas);
}

// The wave fades and widens once a second (slower after the first), the dot fades only in the
// last second, and the wave's texture moves by half the ping's offset on the disc.
TEST_F(CompassLogic, PingWavePulsesAndTheDotFadesInItsLastSecond) {
    g_fakeCompassReads.frameVisible = false;
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    // The top byte 0x80 is the starting alpha of 128 that the wave and dot values below fade from.
    CompassCanvasPingAt(canvas, 0, 2250, 0x80FF0000);
    EXPECT_EQ(g_fakeCompassReads.pingSounds, 0u);  // a hidden compass pings silently
    struct Case { uint32_t stepMs; uint32_t wave, dot; float scale; };
    // The steps add up to ages 0.5, 1.5 and 2.5. The wave's phase is the part of the age within
    // its second, 0.5 each time, so its alpha repeats at 96, while the scale goes from 2 to 5
    // after the first second.
    const Case cases[] = {
        {500, 96, 128, 1.0f / 0.5f},         // age 0.5: phase 0.5
        {1000, 96, 128, 1.0f / (0.5f * 0.4f)},  // age 1.5: the slower widening
        {1000, 96, 96, 1.0f / (0.5f * 0.4f)},   // age 2.5: the dot fades too
    };
    for (const Case& c : cases) {
        g_fakeCompassReads.timeMs += c.stepMs;
        CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
        CompassPingLook look = CompassCanvasGetPing(canvas, 0).look;
        SCOPED_TRACE(CompassCanvasGetPing(canvas, 0).age);
        EXPECT_EQ(look.waveAlpha, c.wave);
        EXPECT_EQ(look.dotAlpha, c.dot);
        EXPECT_NEAR(look.waveScale, c.scale, 1e-3);
        EXPECT_NEAR(look.waveOffset.x, 0.0f, 1e-6);
        EXPECT_NEAR(look.waveOffset.y, 0.25f, 1e-6);  // 2250 ahead: half of 2250 / 4500
    }
    CompassCanvasFree(canvas);
}

TEST_F(CompassLogic, AgentPingFollowsItsAgentUntilItIsGone) {
    g_fakeCompassReads.agents[55] = {0, 0};
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    CompassCanvasPingAgent(canvas, 55);
    // The agent moves after the ping was made, so a position stored at creation would leave the
    // ping at y = 120 instead of about 138.
    g_fakeCompassReads.agents[55] = {0, 1000};
    g_fakeCompassReads.timeMs += 100;
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    EXPECT_NEAR(CompassCanvasGetPing(canvas, 0).frame.y, 120 + 1000 * ICompass::WORLD_TO_UNIT * 200, 1e-3);
    g_fakeCompassReads.agents.erase(55);
    // Only 100 ms old, the ping ends because its agent can no longer be found, not because of its
    // age.
    EXPECT_TRUE(CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH));
    EXPECT_EQ(CompassCanvasPingCount(canvas), 0u);
    CompassCanvasFree(canvas);
}

// --- Canvas: flags ----------------------------------------------------------------------------

TEST_F(CompassLogic, FlagRequestsGoToTheHeroOrTheParty) {
    g_fakeCompassReads.heroes = {{101}, {102}};
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    CompassCanvasFlagAtPoint(canvas, 2, Vec2{100, 120});  // the centre
    // About 134 from the centre, beyond even the square's half side of 100.
    CompassCanvasFlagAtPoint(canvas, 0, Vec2{5, 25});      // outside the disc: nothing
    CompassCanvasFlagAtWorld(0, AvPosition{300, 400, 0, 0});
    const auto& sent = g_fakeCompassReads.flagsSent;
    ASSERT_EQ(sent.size(), 2u);
    // Command 2 goes to the second hero in message 26 with that hero's agent id; command 0 goes to
    // the party in message 27.
    EXPECT_EQ(sent[0].msg, 26u);
    EXPECT_EQ(sent[0].agent, 102u);
    EXPECT_NEAR(sent[0].x, 0, 1e-2);
    EXPECT_EQ(sent[1].msg, 27u);
    // Compared exactly, since a world position is passed on as given, whereas the one above was
    // converted from a frame point.
    EXPECT_EQ(sent[1].x, 300);
    // The hero of a pending flag has left the party: logged, nothing sent.
    CLogCapture log;
    CompassCanvasFlagAtWorld(3, AvPosition{300, 400, 0, 0});
    CompassCanvasFlagAtPoint(canvas, 3, Vec2{100, 120});
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(log.Take().size(), 2u);
    CompassCanvasFree(canvas);
}

TEST_F(CompassLogic, RemovingFlagsSendsInfinityForPlacedOnesOnly) {
    g_fakeCompassReads.heroes = {{101, 10, 20}, {102}};
    g_fakeCompassReads.partyFlagX = 5;
    g_fakeCompassReads.partyFlagY = 6;
    EXPECT_TRUE(CompassCanvasHasFlag(0));
    EXPECT_TRUE(CompassCanvasHasFlag(1));
    EXPECT_FALSE(CompassCanvasHasFlag(2));
    EXPECT_FALSE(CompassCanvasHasFlag(5));  // no such hero row
    // Asking with no particular flag covers them all, the party's first and then the heroes in
    // order. Hero 102 has no flag and so causes no message.
    CompassCanvasRemoveFlags(COMPASS_FLAG_NONE);
    const auto& sent = g_fakeCompassReads.flagsSent;
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].msg, 27u);
    EXPECT_EQ(sent[1].agent, 101u);
    for (const auto& s : sent) {
        // Infinity in both coordinates is how a flag is taken away, the same form the
        // notifications use.
        EXPECT_EQ(s.x, INF);
        EXPECT_EQ(s.y, INF);
    }
}

TEST_F(CompassLogic, FlagNotificationsShowAndClearAndAnUnknownHeroIsDropped) {
    g_fakeCompassReads.heroes = {{101}, {102}};
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    // Notifications name the hero by agent id, and the canvas looks up its place in the party: 102
    // is second, so command 2 changes.
    CompassCanvasShowFlag(canvas, 102, AvPosition{0, 20000, 0, 0}, false);
    EXPECT_TRUE(CompassCanvasGetFlag(canvas, 2).shown);
    EXPECT_EQ(g_fakeCompassReads.worldFlagsShown, std::vector<uint32_t>{2});
    EXPECT_EQ(g_fakeCompassReads.flagSounds, 1u);
    CompassCanvasUpdate(canvas, Vec2{0, 0}, NORTH);
    // Flags may sit on the disc's edge.
    EXPECT_NEAR(CompassCanvasGetFlag(canvas, 2).frame.y, 120 + 0.40625f * 200, 1e-3);
    CompassCanvasShowFlag(canvas, 102, AvPosition{INF, INF, 0, 0}, false);
    EXPECT_FALSE(CompassCanvasGetFlag(canvas, 2).shown);
    EXPECT_EQ(g_fakeCompassReads.worldFlagsCleared, std::vector<uint32_t>{2});
    // A hero the party no longer holds: logged and dropped, nothing shown or cleared.
    CompassCanvasShowFlag(canvas, 999, AvPosition{1, 2, 0, 0}, false);
    EXPECT_EQ(g_fakeCompassReads.worldFlagsShown.size(), 1u);
    for (uint32_t c = 0; c < AI_COMMAND_FLAGS; ++c) EXPECT_FALSE(CompassCanvasGetFlag(canvas, c).shown);
    CompassCanvasFree(canvas);
}

TEST_F(CompassLogic, PlacedFlagsShowWhenTheCanvasIsCreated) {
    g_fakeCompassReads.heroes = {{101}, {102, 50, 60}};
    g_fakeCompassReads.partyFlagX = 1;
    // One finite coordinate is enough for a flag to count as placed; only hero 101, given no
    // position, stays hidden.
    g_fakeCompassReads.partyFlagY = INF;
    CCompassCanvas* canvas = CompassCanvasCreate(7, RECT);
    EXPECT_TRUE(CompassCanvasGetFlag(canvas, 0).shown);
    EXPECT_FALSE(CompassCanvasGetFlag(canvas, 1).shown);
    EXPECT_TRUE(CompassCanvasGetFlag(canvas, 2).shown);
    CompassCanvasFree(canvas);
}

}  // namespace
