/*
 * Drives walking one frame at a time and checks the exact calls it logs. A Walk builds a fresh
 * context, a clock under the test's control, reset fakes and an enabled player; its Frame moves
 * the clock on, updates once and takes the log. Taking the log empties it, so a returned list
 * holds everything logged since the last take, including what key presses logged between frames.
 * Tests feed in key actions, mouse buttons, stick vectors or values written straight into the
 * fakes, then compare the log as text or as parsed Move records.
 */
#include "Game/Ui/Game/GmWalk.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "Base/Rtl/Prop.h"
#include "Base/Rtl/Time.h"
#include "support/CallLog.h"
#include "support/fakes/FakeGmCam.h"
#include "support/fakes/FakeWalkNeighbours.h"

// Walking as the calls it makes on the character client and the camera: keys, double taps,
// the turn ramp, steering with the right button, resends and the stick. The clock is the
// test's own; a frame is the clock moved on and one update.

namespace {

// The fake's keysDown list holds these actions modulo 100, so forward (173) is listed there as 73.
constexpr uint32_t KEY_STRAFE_LEFT = 145, KEY_STRAFE_RIGHT = 146, KEY_TURN_LEFT = 162, KEY_TURN_RIGHT = 163,
                   KEY_BACK = 172, KEY_FORWARD = 173, KEY_ABOUT_FACE = 177, KEY_AUTO_RUN = 183;
constexpr uint32_t PLAYER = 3, AGENT = 7;

// One logged Move call. x and y are the direction, forward and strafe are signed (back and left
// are -1), and send is 0 when the move is only predicted locally.
struct Move {
    float x, y, distance, forward, strafe;
    int send;
};

// Keeps log order and drops other calls: sscanf returns 6 only when the literal "Move(" matched
// and all six fields converted, so a half-filled Move is not stored.
std::vector<Move> Moves(const std::vector<std::string>& calls) {
    std::vector<Move> out;
    for (const std::string& c : calls) {
        Move m;
        if (sscanf(c.c_str(), "Move(%f,%f,%f,%f,%f,%d)", &m.x, &m.y, &m.distance, &m.forward, &m.strafe, &m.send) == 6)
            out.push_back(m);
    }
    return out;
}

// The calls one a line, without the last line's end.
std::string Text(const std::vector<std::string>& calls) {
    std::string text = CallLogText(calls);
    // The empty check must come first, since back() on an empty string is undefined.
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Compares whole strings, so an expected call must be written with the log's three decimals. It
// does not tell how often the call was made.
bool Has(const std::vector<std::string>& calls, const std::string& call) {
    for (const std::string& c : calls)
        if (c == call) return true;
    return false;
}

struct Walk {
    // Saved by its initialiser, before the constructor's body makes the new context current, so
    // that the destructor can put it back.
    PropContext* previous = PropContextGet();
    PropContext* context = PropContextCreate(0);
    // Order matters: the context is current before the clock and walking state are set, and the
    // agent and the double tap setting follow the resets so that these cannot wipe them. The last
    // line throws away what the setup itself logged.
    Walk(bool doubleTap = true) {
        PropContextSet(context);
        TimeUseContextClock();
        TimeSetReal(TIME_EPOCH_2001, 1000);
        FakeGmCamReset();
        FakeWalkReset();
        g_fakeWalk.agent = AGENT;
        GmWalkReset();
        GmWalkSetDoubleTap(doubleTap);
        GmWalkEnable(PLAYER);
        CallLogTake();
    }
    // Resets walking while its context is still current, then restores the clock and the previous
    // context. Tests that loop over cases build a Walk per pass, so no case starts with state from
    // the one before.
    ~Walk() {
        GmWalkReset();
        CallLogTake();
        TimeUseSystemClock();
        PropContextDestroy(context);
        PropContextSet(previous);
    }
    // The clock takes whole milliseconds and the update takes seconds: 125 becomes 0.125.
    std::vector<std::string> Frame(uint32_t ms) {
        TimeAdvance(ms);
        GmWalkUpdate((float)ms / 1000.0f);
        return CallLogTake();
    }
    // Also checks that walking claims the key, which it does even where walking is off or the
    // agent has no view.
    static void Key(uint32_t action) {
        bool consumed = false;
        GmWalkKeyDown(action, &consumed);
        EXPECT_TRUE(consumed) << action;
    }
    static void Release(uint32_t action) {
        bool consumed = false;
        GmWalkKeyUp(action, &consumed);
    }
    // Press and release share one clock time with no update between, so by the next frame the key
    // is already up.
    static void Tap(uint32_t action) {
        Key(action);
        Release(action);
    }
};

// Counter-clockwise from +x, so the starting facing (0, 1) is 90. The result wraps from 180 to
// -180.
float Degrees(const float facing[2]) { return std::atan2(facing[1], facing[0]) * 180.0f / 3.14159265f; }

}  // namespace

TEST(GmWalk, DoubleTapForwardStartsAutoRunAndAThirdTapWalksAgain) {
    Walk w;
    Walk::Tap(KEY_FORWARD);
    TimeAdvance(150);  // the second within 0.2 s
    Walk::Tap(KEY_FORWARD);
    std::vector<std::string> calls = w.Frame(16);
    // Stops the test here on a wrong count, because calls[0] and calls[2] are indexed below.
    ASSERT_EQ(calls.size(), 3u) << Text(calls);
    EXPECT_EQ(calls[0], "Facing(0.000,1.000)");  // starting to walk: along the camera's view
    const std::vector<Move> moves = Moves(calls);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].y, 1.0f, 0.005f);
    EXPECT_EQ(moves[0].distance, 768.0f);
    EXPECT_EQ(moves[0].forward, 1.0f);
    EXPECT_EQ(moves[0].send, 1);
    EXPECT_EQ(calls[2], "GmCamSetSwitch(4,1)");
    // Running on by itself: nothing more to send while the direction holds.
    for (int i = 0; i < 10; ++i) EXPECT_TRUE(Moves(w.Frame(100)).empty());
    // SyncPosition is logged when the character stops, so its absence shows that auto-run goes on
    // with no key held.
    EXPECT_FALSE(Has(w.Frame(16), "SyncPosition"));
    // A third tap sets forward again (auto-run off): released, the character stops.
    Walk::Key(KEY_FORWARD);
    // The press came 1032 ms after the second tap (16 + 10 * 100 + 16), far beyond 0.2 s, so it
    // cannot pair with it into another double tap.
    Walk::Release(KEY_FORWARD);
    calls = w.Frame(16);
    EXPECT_TRUE(Has(calls, "SyncPosition")) << Text(calls);
}

TEST(GmWalk, ATapThatExpiresNeedsTwoMoreForAutoRun) {
    Walk w;
    Walk::Tap(KEY_FORWARD);
    // Exactly 200 ms is already too late, while the 199 ms of the back key's test still counts:
    // the limit is exclusive.
    TimeAdvance(200);  // 0.2 s pass
    Walk::Key(KEY_FORWARD);
    EXPECT_EQ(Moves(w.Frame(16)).size(), 1u);
    Walk::Release(KEY_FORWARD);
    EXPECT_TRUE(Has(w.Frame(16), "SyncPosition"));  // held, not running
}

TEST(GmWalk, DoubleTapBackTurnsToTheCameraAndKeepsTheMovementCameraHalfASecond) {
    Walk w;
    Walk::Tap(KEY_BACK);
    TimeAdvance(199);
    Walk::Tap(KEY_BACK);
    const std::vector<std::string> calls = w.Frame(16);
    const std::vector<Move> moves = Moves(calls);
    ASSERT_EQ(moves.size(), 1u) << Text(calls);
    EXPECT_NEAR(moves[0].y, -1.0f, 0.005f);  // a 2-unit step towards the camera
    EXPECT_EQ(moves[0].distance, 2.0f);
    EXPECT_TRUE(Has(calls, "Facing(0.000,-1.000)"));
    EXPECT_TRUE(Has(calls, "GmCamSetSwitch(4,1)"));
    // 316 ms after the second tap the movement camera is still held. The next 200 ms bring it to
    // 516 and the switch goes off.
    EXPECT_TRUE(w.Frame(300).empty());
    EXPECT_EQ(Text(w.Frame(200)), "GmCamSetSwitch(4,0)");
}

TEST(GmWalk, AboutFaceKeyWorksWithoutDoubleTapButNotWithAButtonHeld) {
    Walk w(false);
    Walk::Tap(KEY_ABOUT_FACE);
    EXPECT_EQ(Moves(w.Frame(16)).size(), 1u);
    // 0x4 is the bit of the right button.
    GmWalkMouseButtons(0x4, true);
    Walk::Tap(KEY_ABOUT_FACE);
    // 600 ms outlasts the half second of the first turn's camera, whose switching off may be
    // logged here, so only moves are checked.
    EXPECT_TRUE(Moves(w.Frame(600)).empty());
}

// 120 degrees a second scaled by 0.425 below 0.5 s of turning, 0.565 below 0.75 s, 0.752
// below 1 s, then full; each new strength is told to the character client once.
TEST(GmWalk, ForwardAndTurnRampsTheTurnToFullSpeedAfterOneSecond) {
    Walk w(false);
    Walk::Key(KEY_FORWARD);
    Walk::Key(KEY_TURN_LEFT);
    std::vector<std::string> first = w.Frame(125);
    // The turn is noted ahead of every other call, including the facing and the move.
    EXPECT_EQ(first.front(), "GmCamNoteTurn");
    EXPECT_TRUE(Has(first, "Rotate(0.425)")) << Text(first);
    // 90 + 0.425 * 0.125 * 120 = 96.375 degrees: the first frame already turns, at the lowest
    // strength.
    EXPECT_NEAR(Degrees(g_fakeWalk.facing), 90.0f + 0.425f * 0.125f * 120.0f, 0.01f);
    std::vector<std::string> rotations;
    // Frame 1 ran above. Frames 5, 7 and 9 begin after 500, 750 and 1000 ms of turning, so a time
    // exactly on a limit takes the next strength; 0.125 is exact in binary, so the sums land on
    // the limits.
    for (int frame = 2; frame <= 10; ++frame)
        for (const std::string& c : w.Frame(125))
            if (c.rfind("Rotate(", 0) == 0) rotations.push_back(std::to_string(frame) + " " + c);
    EXPECT_EQ(Text(rotations), "5 Rotate(0.565)\n7 Rotate(0.752)\n9 Rotate(1.000)");
    // Ten frames turned 4 * 6.375 + 2 * 8.475 + 2 * 11.28 + 2 * 15 = 95.01 degrees from 90, so the
    // angle has wrapped to about -175. Both readings lie past the wrap and can be subtracted.
    const float before = Degrees(g_fakeWalk.facing);
    w.Frame(125);
    EXPECT_NEAR(Degrees(g_fakeWalk.facing) - before, 15.0f, 0.01f);  // full speed
}

TEST(GmWalk, ForwardAndTurnKeyWithTheRightButtonWalksDiagonallyWithoutTurning) {
    Walk w(false);
    GmWalkMouseButtons(0x4, true);
    Walk::Key(KEY_FORWARD);
    Walk::Key(KEY_TURN_RIGHT);
    const std::vector<std::string> calls = w.Frame(16);
    const std::vector<Move> moves = Moves(calls);
    ASSERT_EQ(moves.size(), 1u) << Text(calls);
    // Forward (0, 1), right (1, 0): the direction is 2F + R.
    EXPECT_NEAR(moves[0].x, 1.0f / std::sqrt(5.0f), 0.005f);
    // 2F + R is (1, 2) with length sqrt(5), giving about (0.447, 0.894): some 27 degrees right of
    // straight ahead.
    EXPECT_NEAR(moves[0].y, 2.0f / std::sqrt(5.0f), 0.005f);
    EXPECT_EQ(moves[0].forward, 1.0f);
    EXPECT_EQ(moves[0].strafe, 1.0f);
    EXPECT_FALSE(Has(calls, "GmCamNoteTurn"));
    // rfind from position 0 can match only at the start, so this rules out a Rotate of any
    // strength.
    for (const std::string& c : calls) EXPECT_NE(c.rfind("Rotate(", 0), 0u) << c;
}

TEST(GmWalk, TheLaterOfBackAndForwardWinsAndAReleaseHandsBackToTheOtherHeldKey) {
    Walk w(false);
    Walk::Key(KEY_BACK);
    Walk::Key(KEY_FORWARD);
    // Both presses fall in one frame and give a single move, that of the later key.
    std::vector<Move> moves = Moves(w.Frame(16));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].forward, 1.0f);
    EXPECT_NEAR(moves[0].y, 1.0f, 0.005f);
    Walk::Key(KEY_BACK);
    moves = Moves(w.Frame(16));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].forward, -1.0f);
    EXPECT_NEAR(moves[0].y, -1.0f, 0.005f);
    // W is still held down when S comes up.
    g_fakeWalk.keysDown = {KEY_FORWARD % 100};
    // Key does not fill the fake's list of held keys, so the test did; the release finds forward
    // there and takes it up again.
    Walk::Release(KEY_BACK);
    moves = Moves(w.Frame(16));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].forward, 1.0f);
}

TEST(GmWalk, ReleasingStrafeLeftWhileRightIsHeldStrafesRight) {
    Walk w(false);
    Walk::Key(KEY_STRAFE_RIGHT);
    Walk::Key(KEY_STRAFE_LEFT);
    std::vector<Move> moves = Moves(w.Frame(16));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].strafe, -1.0f);
    g_fakeWalk.keysDown = {KEY_STRAFE_RIGHT % 100};
    // As with back and forward, the other key of the pair takes over because the fake lists it as
    // held (146 % 100 = 46).
    Walk::Release(KEY_STRAFE_LEFT);
    moves = Moves(w.Frame(16));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].strafe, 1.0f);
    EXPECT_NEAR(moves[0].x, 1.0f, 0.005f);  // facing (0, 1): right is (1, 0)
}

// An unchanged key state is sent again only when the way drifts: far (a squared difference
// of 0.268) after 250 ms, any (0.0003) after 500 ms; the local prediction follows sooner.
struct ResendCase {
    const char* name;
    // Between unit vectors the squared difference is 2 - 2 cos(angle): 2 degrees give about
    // 0.0012, above 0.0003 but below 0.268, and 60 degrees give 1, above both.
    float degrees;         // how far the facing turns after the first send
    uint32_t firstSendMs;  // when the next sent move goes
};
constexpr ResendCase RESEND_CASES[] = {
    {"small drift waits 500 ms", 2.0f, 500},
    {"large drift waits 250 ms", 60.0f, 250},
};

TEST(GmWalk, ResendsADriftingWayAt250Or500Milliseconds) {
    for (const ResendCase& c : RESEND_CASES) {
        SCOPED_TRACE(c.name);
        Walk w(false);
        Walk::Key(KEY_FORWARD);
        ASSERT_EQ(Moves(w.Frame(16)).size(), 1u);
        // The first move went along 90 degrees, so the drift is added to that.
        const float yaw = (90.0f + c.degrees) * 3.14159265f / 180.0f;
        g_fakeWalk.facing[0] = std::cos(yaw);
        g_fakeWalk.facing[1] = std::sin(yaw);
        uint32_t elapsed = 0, sentAt = 0;
        bool predicted = false;
        // sentAt is also the flag: elapsed is at least 10 when it is stored, so 0 means nothing
        // sent yet. The 1000 ms limit ends the loop if nothing is sent, and the checks below then
        // fail.
        while (!sentAt && elapsed < 1000) {
            elapsed += 10;
            for (const Move& m : Moves(w.Frame(10))) {
                if (m.send) sentAt = elapsed;
                else predicted = true;
            }
        }
        EXPECT_TRUE(predicted);
        EXPECT_GE(sentAt, c.firstSendMs);
        // With 10 ms frames this allows one frame of lateness: 500 or 510 passes, 520 fails.
        EXPECT_LT(sentAt, c.firstSendMs + 20);
    }
}

TEST(GmWalk, ResendsNearTheLastTargetAfter250Milliseconds) {
    Walk w(false);
    Walk::Key(KEY_FORWARD);
    ASSERT_EQ(Moves(w.Frame(16)).size(), 1u);
    g_fakeWalk.position = {0.0f, 600.0f, 0, 0};  // 168 units short of the target
    // The direction has not changed, so only nearness to the target can cause a resend: none at
    // 200 ms, one at 260.
    EXPECT_TRUE(Moves(w.Frame(200)).empty());
    const std::vector<Move> moves = Moves(w.Frame(60));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].send, 1);
}

TEST(GmWalk, TheStickWalksRelativeToTheCamera) {
    Walk w;
    g_fakeWalk.keysDown.clear();
    g_fakeGmCam.look = {1.0f, 0.0f, -0.5f};  // looking along +x
    GmWalkSetStick({0.0f, 1.0f});
    // Setting the stick aims at once, before any frame. The downward part of the look does not
    // shorten the aim.
    EXPECT_EQ(Text(CallLogTake()), "Aim(1.000,0.000)");
    std::vector<std::string> calls = w.Frame(16);
    std::vector<Move> moves = Moves(calls);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].x, 1.0f, 0.005f);
    EXPECT_NEAR(moves[0].y, 0.0f, 0.005f);
    EXPECT_TRUE(Has(calls, "GmCamSetSwitch(3,1)"));
    GmWalkSetStick({1.0f, 0.0f});  // right of the view
    // The right of (x, y) is (y, -x), so looking along (1, 0) it is (0, -1). Only this sideways
    // push reaches the camera as a stick; the straight one before logged no GmCamStick.
    EXPECT_EQ(Text(CallLogTake()), "GmCamStick(1.000,0.000)\nAim(0.000,-1.000)");
    EXPECT_TRUE(Moves(w.Frame(50)).empty());  // a stick move goes at most every 100 ms
    // 50 + 60 = 110 ms since the last stick move, past the 100 ms limit.
    moves = Moves(w.Frame(60));
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].y, -1.0f, 0.005f);
    GmWalkSetStick({0.0f, 0.0f});
    calls = w.Frame(16);
    EXPECT_TRUE(Has(calls, "GmCamSetSwitch(3,0)"));
    EXPECT_TRUE(Has(calls, "SyncPosition"));
    EXPECT_TRUE(Has(calls, "Facing(1.000,0.000)")) << Text(calls);
}

// The default cancel angle is 45 degrees from straight back.
struct StickCancelCase {
    // Angle from straight back: (0.6, -0.8) is about 37 degrees and cancels, (0.8, -0.6) about 53
    // and does not.
    float x, y;
    bool cancels;
};
constexpr StickCancelCase STICK_CANCEL_CASES[] = {
    {0.0f, -1.0f, true},
    {0.6f, -0.8f, true},
    {0.8f, -0.6f, false},
    {1.0f, 0.0f, false},
};

TEST(GmWalk, AStickPulledBackCancelsAutoRun) {
    for (const StickCancelCase& c : STICK_CANCEL_CASES) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        Walk w;
        Walk::Tap(KEY_FORWARD);
        Walk::Tap(KEY_FORWARD);
        ASSERT_EQ(Moves(w.Frame(16)).size(), 1u);
        GmWalkSetStick({c.x, c.y});
        w.Frame(16);
        GmWalkSetStick({0.0f, 0.0f});
        w.Frame(16);
        // Back on the keys: still running, or stopped.
        const std::vector<std::string> calls = w.Frame(600);
        const std::vector<Move> moves = Moves(calls);
        if (c.cancels) {
            EXPECT_TRUE(moves.empty()) << Text(calls);
        } else {
            // back() needs a non-empty list, so an empty one must stop the test here.
            ASSERT_FALSE(moves.empty()) << Text(calls);
            EXPECT_EQ(moves.back().forward, 1.0f);
        }
    }
}

TEST(GmWalk, HoldingAGroundPressSteersAndReleasingFacesTheCamera) {
    Walk w;
    g_fakeWalk.worldHit = true;
    g_fakeWalk.hit = {300.0f, 0.0f, 2, 0};
    GmWalkGroundClick({0.5f, 0.0f});
    // The press itself is an ordinary walk to the point; steering begins only once it has been
    // held long enough.
    EXPECT_EQ(Text(CallLogTake()), "TargetCursor(300.000,0.000,2)\nGoTo(300.000,0.000,2)");
    // 700 ms is short of the 0.75 s hold, and the next frame reaches 800.
    EXPECT_TRUE(Moves(w.Frame(700)).empty());
    std::vector<std::string> calls = w.Frame(100);  // held past 0.75 s
    std::vector<Move> moves = Moves(calls);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_NEAR(moves[0].x, 1.0f, 0.005f);
    EXPECT_TRUE(Has(calls, "GmCamSetSwitch(6,1)"));
    EXPECT_TRUE(Moves(w.Frame(50)).empty());
    g_fakeWalk.hit = {0.0f, 300.0f, 2, 0};
    EXPECT_EQ(Moves(w.Frame(60)).size(), 1u);  // re-aimed every 100 ms
    GmWalkMouseUp();
    EXPECT_EQ(Text(CallLogTake()), "Facing(0.000,1.000)\nGmCamSetSwitch(6,0)\nSyncPosition");
}

TEST(GmWalk, TeleportsSendTheMapPositionOfALocationOrThePointer) {
    Walk w;
    g_fakeWalk.locations = {{100.0f, 200.0f, 0.0f, 0}, {-50.0f, 25.0f, 1.0f, 0}};
    GmWalkTeleportToLocation(1);
    GmWalkTeleportToLocation(2);  // past the list: nothing
    g_fakeWalk.worldHit = true;
    g_fakeWalk.hit = {10.0f, 20.0f, 3, 0};
    GmWalkTeleportToCursor({0.0f, 0.0f});
    // Locations count from 0, so index 1 is the second and index 2 equals the list's length. The
    // location's 1.0 is not passed on, while the pointer's 3 is.
    EXPECT_EQ(Text(CallLogTake()), "MapPosition(-50.000,25.000,0)\nMapPosition(10.000,20.000,3)");
}

TEST(GmWalk, RegistersTheEightMovementKeys) {
    Walk w;
    GmWalkRegisterKeys(5);
    const std::string calls = Text(CallLogTake());
    for (uint32_t key : {KEY_STRAFE_LEFT, KEY_STRAFE_RIGHT, KEY_TURN_LEFT, KEY_TURN_RIGHT, KEY_BACK, KEY_FORWARD,
                         KEY_ABOUT_FACE, KEY_AUTO_RUN})
        EXPECT_NE(calls.find("RegisterKey(5," + std::to_string(key) + ",4)"), std::string::npos) << key;
}

TEST(GmWalk, ASuppressionHoldsTheKeysUntilAKeyIsPressed) {
    Walk w(false);
    Walk::Key(KEY_FORWARD);
    ASSERT_EQ(Moves(w.Frame(16)).size(), 1u);
    GmWalkSuppress();
    CallLogTake();
    // A quarter turn is a squared difference of 2, which would be resent after 250 ms, so silence
    // over 600 ms shows the suppression at work.
    g_fakeWalk.facing[0] = 1.0f, g_fakeWalk.facing[1] = 0.0f;
    EXPECT_TRUE(Moves(w.Frame(600)).empty());
    Walk::Key(KEY_STRAFE_LEFT);
    EXPECT_FALSE(Moves(w.Frame(16)).empty());
}

// A player id from the server past the character client's table leaves walking off rather
// than reaching the table's assertion.
TEST(GmWalk, APlayerIdPastThePlayerTableLeavesWalkingOff) {
    Walk w(false);
    // The constructor had enabled a valid player; this call takes its place and must end with
    // walking off.
    GmWalkEnable(0x10000);
    Walk::Key(KEY_FORWARD);
    // The whole log must be empty, not just its moves, including what the enable and the key press
    // could have logged.
    EXPECT_TRUE(w.Frame(16).empty());
}

TEST(GmWalk, NothingMovesWhileTheAgentHasNoView) {
    Walk w(false);
    g_fakeWalk.agentKnown = false;
    Walk::Key(KEY_FORWARD);
    EXPECT_TRUE(w.Frame(16).empty());
}
