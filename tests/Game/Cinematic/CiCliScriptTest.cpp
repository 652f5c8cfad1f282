/*
 * Checks how the bytes of a cinematic script become events, tracks and positions, and how the
 * client then plays them. The parsing tests build bytes with CiScriptBytes and hand them straight
 * to CCineScript. The playback tests go through the message functions instead: load the data, bind
 * characters, start the script, play a track, and then move time on with Frame, which runs the
 * events that are due. Results are read from two places, the warnings in m_log and the engine
 * calls recorded by the fakes. The call log is drained before a step whose calls are compared, so
 * that earlier ones do not mix in.
 */
#include "Game/Cinematic/Cli/CiCliScript.h"

#include <algorithm>
#include <cmath>

#include "CiCliTestWorld.h"

// Script parsing and playback: the statement layout, tracks, the events due by time and
// what they drive, Repeat, and the lifecycle from the server's messages to the end sequence.

namespace {

using CiCliScriptTest = CiCliWorld;

// The caller owns the script and has to delete it. The size is passed along because the data is
// binary and full of zeros.
CCineScript* Parse(const CiScriptBytes& script) {
    return new CCineScript((const uint8_t*)script.Bytes().data(), (uint32_t)script.Bytes().size());
}

TEST_F(CiCliScriptTest, TheKeyByteIsReadOnlyWhenTheHeaderSaysSo) {
    for (uint8_t header : {0, 1}) {
        SCOPED_TRACE(header);
        CiScriptBytes bytes(header);
        bytes.Stmt(1, 2, 1500, 9).U32(44).Stmt(1, 2, 2000, 9).U32(45);
        // A statement of this kind is kind, track, four bytes of time and four of value, 10 bytes
        // in all, or 11 with the key. With the header byte, two of them make 21 or 23.
        EXPECT_EQ(bytes.Bytes().size(), header ? 1u + 2 * 11 : 1u + 2 * 10);
        CCineScript* script = Parse(bytes);
        ASSERT_EQ(script->Events().size(), 2u);
        // The second event is the telling one: if the key byte of the first were read or skipped
        // wrongly, everything here would be shifted.
        const CineEvent& e = script->Events()[1];
        EXPECT_EQ(e.kind, 1u);
        // Without the header bit the 9 given to Stmt is not written at all, and the event's key is
        // 0.
        EXPECT_EQ(e.key, header ? 9u : 0u);
        EXPECT_EQ(e.track, 2u);
        EXPECT_EQ(e.time, 2.0f);
        EXPECT_EQ(script->Events()[0].time, 1.5f);
        EXPECT_EQ(e.param[0].u, 45u);
        delete script;
    }
}

TEST_F(CiCliScriptTest, AnglesAreSignedWholeDegreesInRadians) {
    CiScriptBytes bytes(0);
    // The yaw is a signed 16-bit number, 0xFFA6 = -90, and the pitch a signed byte, 200 - 256 =
    // -56. The distance stays a plain number and the flag byte is kept as it is.
    bytes.Stmt(23, 1, 0).U16(300).U16(0xFFA6).U8(200).U8(5);  // distance, yaw -90, pitch -56
    // Also a signed byte: 0xEC is 236, and 236 - 256 = -20. The parser keeps it negative.
    bytes.Stmt(25, 1, 0).U8(0xEC).U8(0);                      // fov -20
    CCineScript* script = Parse(bytes);
    ASSERT_EQ(script->Events().size(), 2u);
    const CineEvent& angle = script->Events()[0];
    EXPECT_EQ(angle.param[0].f, 300.0f);
    EXPECT_FLOAT_EQ(angle.param[1].f, -CINE_PI / 2);
    EXPECT_FLOAT_EQ(angle.param[2].f, -56.0f * CINE_PI / 180);
    EXPECT_EQ(angle.param[3].u, 5u);
    EXPECT_FLOAT_EQ(script->Events()[1].param[0].f, -20.0f * CINE_PI / 180);
    delete script;
}

// Data the player could not act on ends the parse; what came before it stays.
TEST_F(CiCliScriptTest, ABadStatementEndsTheScriptKeepingTheOnesBefore) {
    struct Case {
        const char* name;
        std::string tail;
    };
    // Each tail is one statement without its header byte, cut off by substr(1), because it is
    // appended to data that already has one. The truncated case has two of the four value bytes.
    // The last case is kind 34 with track 1 and time 0, whose text is a single letter without the
    // closing zero.
    const Case cases[] = {
        {"truncated", CiScriptBytes(0).Stmt(1, 1, 10).U16(7).Bytes().substr(1)},
        {"kind 95", CiScriptBytes(0).Stmt(95, 1, 10).U32(7).Bytes().substr(1)},
        {"kind without definition", CiScriptBytes(0).Stmt(2, 1, 10).U32(7).Bytes().substr(1)},
        {"sound category 4", CiScriptBytes(0).Stmt(13, 1, 10).U8(4).U8(50).U16(0).Bytes().substr(1)},
        {"volume 101", CiScriptBytes(0).Stmt(13, 1, 10).U8(1).U8(101).U16(0).Bytes().substr(1)},
        {"text without end", std::string("\x22\x01\x00\x00\x00\x00\x41\x00", 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string data = CiScriptBytes(0).Stmt(1, 1, 5).U32(3).Bytes() + c.tail;
        // Empties the warnings of the case before; otherwise its message would satisfy the check
        // below.
        m_log.Take();
        CCineScript script((const uint8_t*)data.data(), (uint32_t)data.size());
        ASSERT_EQ(script.Events().size(), 1u);
        EXPECT_EQ(script.Events()[0].param[0].u, 3u);
        EXPECT_TRUE(m_log.Contains("2 Invalid cinematic script received"));
    }
}

TEST_F(CiCliScriptTest, ATrackInTwoRunsKeepsItsLastRun) {
    CiScriptBytes bytes(0);
    // The events 0 to 3 lie on tracks 1, 2, 1, 1. Track 1 is therefore split, and its second run,
    // events 2 and 3, replaces the first; event 0 stays in the list but belongs to no track's
    // range.
    bytes.Stmt(1, 1, 0).U32(1).Stmt(1, 2, 0).U32(2).Stmt(1, 1, 0).U32(3).Stmt(1, 1, 0).U32(4);
    CCineScript* script = Parse(bytes);
    // The list is indexed by track number, so the highest track, 2, makes three entries, and the
    // unused track 0 has a count of 0.
    ASSERT_EQ(script->Tracks().size(), 3u);
    EXPECT_EQ(script->Tracks()[1].first, 2u);
    EXPECT_EQ(script->Tracks()[1].count, 2u);
    EXPECT_EQ(script->Tracks()[2].first, 1u);
    EXPECT_EQ(script->Tracks()[0].count, 0u);
    delete script;
}

TEST_F(CiCliScriptTest, PositionsAreDefinedWhileParsingTheLastDefinitionWinning) {
    CiScriptBytes bytes(1);
    bytes.Position(3, 10, -20, 30).Position(3, 11, 12, 13);
    // Kind 9 written by hand: token 4, then x and y but no height. Neither a key, a track nor a
    // time follows the kind, although the header asks for keys, since a position is a definition
    // and not an event.
    bytes.U8(9).U8(4).U32((uint32_t)-500).U32(600);  // on the ground
    CCineScript* script = Parse(bytes);
    EXPECT_TRUE(script->Events().empty());
    const float* p3 = script->PositionToken(3);
    ASSERT_TRUE(p3);
    EXPECT_EQ(p3[0], 11.0f);
    EXPECT_EQ(p3[2], 13.0f);
    const float* p4 = script->PositionToken(4);
    ASSERT_TRUE(p4);
    EXPECT_EQ(p4[0], -500.0f);
    // The height was not in the data; it is the answer of the terrain query checked below, made
    // during the parse.
    EXPECT_EQ(p4[2], -40.0f);
    EXPECT_EQ(CallLogText(CallLogTake()).find("MapGetTerrainAltitude(-500,600)") != std::string::npos, true);
    delete script;
}

TEST_F(CiCliScriptTest, MessagesThatNeedAScriptAreDroppedWithoutOne) {
    // Each handler returns true although it does nothing: a message without a script is logged and
    // counts as handled. The logged value is the track, the token or 0.
    EXPECT_TRUE(CiCliOnPlayTrack(3));
    EXPECT_TRUE(CiCliOnBindCharacter(9, 4, u"Ann"));
    EXPECT_TRUE(CiCliOnStartScript());
    EXPECT_TRUE(CiCliOnEnd());
    EXPECT_TRUE(m_log.Contains("2 CiCliOnPlayTrack: no cinematic script is loaded (value 3)"));
    EXPECT_TRUE(m_log.Contains("2 CiCliOnBindCharacter: no cinematic script is loaded (value 9)"));
    EXPECT_TRUE(m_log.Contains("2 CiCliOnEnd: no cinematic script is loaded (value 0)"));
    EXPECT_EQ(CiCliIsActive(), 0u);
    // The engine must not have been touched at all, not even for the start.
    EXPECT_EQ(CallLogTake(), std::vector<std::string>{});
}

TEST_F(CiCliScriptTest, ScriptDataPastItsBoundIsDropped) {
    std::string piece(1024, '\x01');
    // Fills the script to exactly its bound, 1024 pieces of 1024 bytes, and each piece has to be
    // accepted.
    for (uint32_t i = 0; i < CI_CLI_SCRIPT_MAX_BYTES / 1024; ++i)
        ASSERT_TRUE(CiCliOnScriptData(1024, (const uint8_t*)piece.data()));
    // One byte too many is dropped with a warning, and the message still counts as handled.
    EXPECT_TRUE(CiCliOnScriptData(1, (const uint8_t*)piece.data()));
    EXPECT_TRUE(m_log.Contains("2 CiCliOnScriptData: 1 more bytes after 1048576 pass the script bound; dropped"));
}

TEST_F(CiCliScriptTest, ABlankStartBeginsACinematicWithoutData) {
    ASSERT_TRUE(CiCliOnStartBlank(1));
    EXPECT_TRUE(m_log.Contains("2 Invalid cinematic script received"));
    EXPECT_EQ(CiCliIsActive(), 1u);
    std::vector<std::string> calls = CallLogTake();
    // Only the last five calls are compared, in their order; the range needs at least five calls
    // in the log.
    std::vector<std::string> tail(calls.end() - 5, calls.end());
    EXPECT_EQ(CallLogText(tail), "MapCinematicBegin()\nAvCinematicBegin()\nFrame(10000076,0)\nDownloadSuspend(1)\n"
                                 "Frame(1000007b)\n");
    // Nothing is due: a play of track 1 adds only the camera's own keys, and the end
    // request ends it on the next frame.
    CiCliOnCameraStop();
    CiCamera camera = Frame(0.1f);
    EXPECT_EQ(camera.flags & 1, 1u);
    EXPECT_EQ(CiCliIsActive(), 0u);
}

TEST_F(CiCliScriptTest, TheEndWaitsForTheLastPendingEventAndRestoresWhatPlaybackChanged) {
    CiScriptBytes bytes(0);
    // The script's category 2 is sound type 3, and 40 percent becomes the float 0.4, which the log
    // prints as 0.400000006.
    bytes.Stmt(13, 1, 0).U8(2).U8(40).U16(300);  // music (type 3) to 40 %
    bytes.Stmt(37, 1, 0).U32(7).U8(50).U16(100);  // alpha of token 7
    // This event does nothing but keep the script pending until 2 s.
    bytes.Stmt(1, 1, 2000).U32(0);               // marker at 2 s
    Load(bytes);
    g_fakeCi.agents[21] = FakeCiAgent{{0, 0, 0}, 100};
    // No event names token 5, yet its character 20 is faded back to full at the end just like 21:
    // the restoring goes by the bindings, not by what the script used.
    CiCliOnBindCharacter(5, 20, u"Bo");  // bound, never named by the script
    CiCliOnBindCharacter(7, 21, u"Cy");
    CiCliOnStartScript();
    CiCliOnPlayTrack(1);
    CallLogTake();
    // The end is requested at time 0 but only noted. The frames reach 1 s and 1.5 s without the
    // end flag, and the third reaches 2 s, where the marker is due and the cinematic ends.
    CiCliOnEnd();
    EXPECT_EQ(Frame(1.0f).flags & 1, 0u);
    EXPECT_EQ(CallLogText(CallLogTake()), "SndFadeTypeVolume(3,0.400000006,300)\nAvCharFade(21,0.5,100)\n");
    EXPECT_EQ(Frame(0.5f).flags & 1, 0u);
    EXPECT_EQ(Frame(0.5f).flags & 1, 1u);
    EXPECT_EQ(CiCliIsActive(), 0u);
    // The order matters here: the volumes of all five types come first, not just that of the
    // changed type 3, then the modes are left, the sound callback is removed and the characters
    // are faded back. The downloads resume last.
    EXPECT_EQ(CallLogText(CallLogTake()),
              "SndSetTypeVolume(0,0.5)\nSndFadeTypeVolume(0,1,0)\nSndSetTypeVolume(1,0.600000024)\n"
              "SndFadeTypeVolume(1,1,0)\nSndSetTypeVolume(2,0.699999988)\nSndFadeTypeVolume(2,1,0)\n"
              "SndSetTypeVolume(3,0.800000012)\nSndFadeTypeVolume(3,1,0)\nSndSetTypeVolume(4,0.899999976)\n"
              "SndFadeTypeVolume(4,1,0)\nMapCinematicEnd()\nAvCinematicEnd()\nSndSetValue(808439821,0)\n"
              "SndUnregisterCallback(2667874637)\nAvCharFade(20,1,0)\nAvCharFade(21,1,0)\nPostProcFadeOut(0)\n"
              "SndFadeTypeVolume(0,1,250)\nSndFadeTypeVolume(1,1,250)\nSndFadeTypeVolume(2,1,250)\n"
              "SndFadeTypeVolume(3,1,250)\nSndFadeTypeVolume(4,1,250)\nFrame(1000007a)\nDownloadSuspend(0)\n");
}

// The views' suspension nests and a resume of the downloads sends every held request again:
// the modes are entered once per cinematic and left only by one that entered them.
TEST_F(CiCliScriptTest, TheCinematicModesAreEnteredOnceAndLeftOnlyAfterABeginning) {
    // Whole strings are compared, so the arguments count too: DownloadSuspend(0) and
    // DownloadSuspend(1) are told apart.
    auto Count = [](const std::vector<std::string>& calls, const std::string& call) {
        return std::count(calls.begin(), calls.end(), call);
    };
    Load(CiScriptBytes(0).Stmt(1, 1, 10).U32(0));
    Load(CiScriptBytes(0).Stmt(1, 1, 10).U32(0));  // ends the first, never begun
    std::vector<std::string> calls = CallLogTake();
    EXPECT_EQ(Count(calls, "AvCinematicEnd()"), 0);
    EXPECT_EQ(Count(calls, "DownloadSuspend(0)"), 0);
    CiCliOnStartScript();
    // The second start must not enter the modes again, since the single reset below leaves them
    // only once.
    CiCliOnStartScript();
    CiCliReset();
    calls = CallLogTake();
    for (const char* call : {"MapCinematicBegin()", "AvCinematicBegin()", "DownloadSuspend(1)", "MapCinematicEnd()",
                             "AvCinematicEnd()", "DownloadSuspend(0)"})
        EXPECT_EQ(Count(calls, call), 1) << call;
    // The message to the frame is not held to once: each of the two starts sends it.
    EXPECT_EQ(Count(calls, "Frame(10000076,1)"), 2);
}

TEST_F(CiCliScriptTest, RepeatRunsItsKeyedEventsAgainFromItsOwnDueTime) {
    CiScriptBytes bytes(1);
    bytes.Stmt(11, 1, 125, 4).U16(250);  // fade out, keyed
    // The Repeat carries the key of the event it repeats and counts its time from its own due
    // time. Due at 1 s, it brings the fade at 1.125 s and itself again at 2 s, and so on until the
    // three repeats are used up.
    bytes.Stmt(90, 1, 1000, 4).U8(3);    // repeat three more times
    bytes.Stmt(10, 1, 50, 0).U16(500);   // fade in, not keyed: once
    Start(bytes);
    CallLogTake();
    std::vector<float> fades;
    // 48 steps of 0.125 s make 6 s, so a fourth repeat at 4.125 s would be noticed. An eighth is
    // exact in binary, which lets the times be compared without a tolerance.
    for (int frame = 0; frame < 48; ++frame) {
        Frame(0.125f);
        for (const std::string& call : CallLogTake())
            if (call.rfind("Frame(1000007d", 0) == 0) fades.push_back((float)(frame + 1) / 8);
    }
    // The first pass and three repeats, each 0.125 s after the Repeat that scheduled it.
    EXPECT_EQ(fades, (std::vector<float>{0.125f, 1.125f, 2.125f, 3.125f}));
}

TEST_F(CiCliScriptTest, SoundsPlayAtTheirCharacterPositionOrFlat) {
    CiScriptBytes bytes(0);
    bytes.Position(2, 5, 6, 7);
    bytes.Stmt(14, 1, 0).U32(300).U8(100);               // 2-D
    bytes.Stmt(17, 1, 0).U32(2).U32(301).U8(50);         // at a defined position
    bytes.Stmt(17, 1, 0).U32(9).U32(302).U8(100);        // at an undefined one: 2-D
    bytes.Stmt(15, 1, 0).U32(7).U32(303).U8(100);        // at a character with a view
    bytes.Stmt(19, 1, 0).U32(8).U32(304).U8(100);        // voice at a bound character without a view
    bytes.Stmt(19, 1, 0).U32(1).U32(305).U8(100);        // voice at an unbound token
    bytes.Stmt(14, 1, 0).U32(0).U8(100);                 // file 0: nothing
    Load(bytes);
    g_fakeCi.agents[30] = FakeCiAgent{{1, 2, 3}, 100};
    CiCliOnBindCharacter(7, 30, u"Di");
    // Character 31 is bound but not among the fake agents, so it has no position to play a sound
    // at.
    CiCliOnBindCharacter(8, 31, u"Ed");
    CiCliOnStartScript();
    CiCliOnPlayTrack(1);
    CallLogTake();
    Frame(0.01f);
    // A volume call follows only file 301, the one at 50 percent; at 100 nothing is set. Voice 304
    // plays flat but still drives the lip sync of 31, while the unbound voice 305 has nobody to
    // move.
    EXPECT_EQ(CallLogText(CallLogTake()),
              "SndPlay(300,8193)\n"
              "SndPlay3d(301,8193,{5,6,7},0)\nSndSetVolume(0.5)\n"
              "SndPlay(302,8193)\n"
              "SndPlay3d(303,8193,{1,2,3},0)\n"
              "SndPlay(304,73732)\nAvCharSetLipSync(31,ptr)\n"
              "SndPlay(305,73732)\n");
    CiCliReset();
    std::string calls = CallLogText(CallLogTake());
    // The lip sync has to be cleared before the voices are stopped; other calls may stand around
    // this run.
    EXPECT_NE(calls.find("AvCharClearLipSync(31)\nSndStop(500)\nSndStop(500)"), std::string::npos) << calls;
}

TEST_F(CiCliScriptTest, ASayLineAndItsFollowUpGoToTheCaptions) {
    CiScriptBytes bytes(0);
    // The first text is shown when the event is due, the second is kept for the sound callback.
    bytes.Stmt(41, 1, 0).U32(7).Text(u"Hello").Text(u"Bye");
    bytes.Stmt(34, 1, 0).Text(u"Caption").U8(3);
    bytes.Stmt(76, 1, 0).Text(u"Title").Text(u"Sub").U16(900);
    Start(bytes);
    // Binding after the track was started is early enough: the speaker's name is looked up when
    // the event runs, in the Frame below.
    CiCliOnBindCharacter(7, 30, u"Di");
    CallLogTake();
    Frame(0.01f);
    EXPECT_EQ(CallLogText(CallLogTake()),
              "Frame(10000077,754:Di:Hello,10000)\nFrame(10000077,Caption,3000)\nFrame(10000078,Title,Sub,900)\n");
    // The same number, in decimal, is the one the end sequence unregisters. Firing it shows the
    // kept second text with the same speaker.
    FakeCiFireSoundCallback(0x9F04894D);
    EXPECT_EQ(CallLogText(CallLogTake()), "Frame(10000077,754:Di:Bye,10000)\n");
}

TEST_F(CiCliScriptTest, ABindingOfATokenTwiceKeepsTheLater) {
    CiScriptBytes bytes(0);
    bytes.Stmt(54, 1, 0).U32(7);
    Start(bytes);
    CiCliOnBindCharacter(7, 30, u"Di");
    CiCliOnBindCharacter(7, 31, u"Ed");
    CallLogTake();
    Frame(0.01f);
    // One call and only for 31: the later binding replaces the earlier one instead of being added
    // to it.
    EXPECT_EQ(CallLogText(CallLogTake()), "AvCharStopAnimation(31)\n");
}

}  // namespace
