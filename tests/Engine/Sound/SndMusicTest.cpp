#include "Engine/Sound/SndMusic.h"

#include "Engine/Sound/SndDecodeTestHooks.h"
#include "SndScriptTestSupport.h"
#include "support/LogCapture.h"

namespace {

class SndMusic : public SndSystemTest {
protected:
    HMusic Play(const std::u16string& name, uint32_t flags = SND_TYPE_MUSIC) {
        SndPlayInfo info = {};
        info.flags = flags;
        return SndPlayMusic(name.c_str(), &info);
    }
    // Runs updates until the track plays: opening, loading (its stream task starts), then
    // the first poll with a device stream.
    void StartPlaying(HMusic music) {
        StartResults();
        Update(0);
        ASSERT_EQ(SndGetMusicState(music), SND_MUSIC_LOADING);
        Update(0);
        WaitResults(1);
        Update(0);
        ASSERT_EQ(SndGetMusicState(music), SND_MUSIC_PLAYING);
    }
    // Lets the stopping track's stream task end and the sweep destroy it.
    void LetTaskGo() {
        ASSERT_TRUE(SndDecodeTestWaitPasses(SndDecodeTestPassCount() + 2, 60000));
        Update(200);
    }
    void Close(HMusic music) { HandleClose(HandleOf(music)); }
};

TEST_F(SndMusic, TrackGoesThroughItsStatesAndStreamsFromTheMusicCategory) {
    std::u16string name = Mp3("t.mp3");
    HMusic t = Play(name);
    EXPECT_EQ(SndGetMusicState(t), SND_MUSIC_OPENING);  // nothing happens before the update
    Log();
    StartPlaying(t);
    // The stream buffer: 152 frames of 22.05 kHz mono.
    EXPECT_EQ(LogOf("CreateSound"),
              (std::vector<std::string>{"CreateSound #1 flags=0x40000000 bytes=175104 rate=22050 channels=1 bits=16"}));
    EXPECT_TRUE(SndIsMusicPlaying(t));
    Close(t);  // fades it: the stream task goes, then the track
    EXPECT_EQ(SndGetMusicTrackCount(), 1u);
    LetTaskGo();
    EXPECT_EQ(SndGetMusicTrackCount(), 0u);
}

TEST_F(SndMusic, PlaysAtTheMusicTypeVolumeAndFollowsItsChanges) {
    HMusic t = Play(Mp3("t.mp3"));
    Log();
    StartPlaying(t);
    std::vector<std::string> played = LogOf("Play #");
    ASSERT_EQ(played.size(), 1u);
    // Streaming, the category given, type 3; the type volume of 0.8 is -193.
    EXPECT_EQ(played[0], "Play #1 flags=0x40040003 volume=-193");
    SndSetTypeVolume(SND_TYPE_MUSIC, 0.5f);
    SndSetMusicVolume(t, 0.5f);
    EXPECT_EQ(LogOf("SetVolume"), (std::vector<std::string>{"SetVolume #1 -602", "SetVolume #1 -1204"}));
    SndSetTypeVolume(2, 0.5f);  // not music
    EXPECT_TRUE(LogOf("SetVolume").empty());
    SndSetTypeVolume(SND_TYPE_MUSIC, 0.8f);  // type volumes outlive the sound system
    SndSetTypeVolume(2, 0.8f);
    Close(t);
}

TEST_F(SndMusic, NewestRequestWinsAfterTheCurrentTrackFadesOut) {
    HMusic t = Play(Mp3("t.mp3"));
    StartPlaying(t);
    std::u16string next = Mp3("n.mp3");
    HMusic a = Play(next), b = Play(next), c = Play(next);
    EXPECT_EQ(SndGetMusicState(t), SND_MUSIC_STOPPING);  // its stream task must go first
    EXPECT_EQ(SndGetMusicFadeTime(t), SND_MUSIC_FADE_MS);
    for (HMusic m : {a, b, c}) EXPECT_EQ(SndGetMusicState(m), SND_MUSIC_OPENING);
    Update(100);  // the queued tracks are never updated while the old one goes
    EXPECT_EQ(SndGetMusicState(c), SND_MUSIC_OPENING);
    LetTaskGo();
    EXPECT_FALSE(SndIsMusicPlaying(t));
    EXPECT_FALSE(SndIsMusicPlaying(a));
    EXPECT_FALSE(SndIsMusicPlaying(b));
    EXPECT_EQ(SndGetMusicTrackCount(), 1u);
    StartPlaying(c);
    for (HMusic m : {t, a, b, c}) Close(m);
}

TEST_F(SndMusic, TrackThatRefusesInterruptionPlaysOnBeforeTheNewest) {
    HMusic t = Play(Mp3("t.mp3"), SND_TYPE_MUSIC | SND_FLAG_MUSIC_NO_INTERRUPT);
    StartPlaying(t);
    HMusic a = Play(Mp3("a.mp3"));
    Update(100);
    EXPECT_EQ(SndGetMusicState(t), SND_MUSIC_PLAYING);
    EXPECT_EQ(SndGetMusicState(a), SND_MUSIC_OPENING);
    Close(t);  // its end
    LetTaskGo();
    StartPlaying(a);
    Close(a);
}

TEST_F(SndMusic, StopAllLimitsTheFadeAndDropsTheWaiting) {
    HMusic t = Play(Mp3("t.mp3"), SND_TYPE_MUSIC | SND_FLAG_MUSIC_NO_INTERRUPT);
    StartPlaying(t);
    HMusic a = Play(Mp3("a.mp3"));
    SndStopAllMusic(5000);
    EXPECT_EQ(SndGetMusicFadeTime(t), SND_MUSIC_MAX_FADE_MS);
    EXPECT_EQ(SndGetMusicState(t), SND_MUSIC_STOPPING);
    EXPECT_FALSE(SndIsMusicPlaying(a));
    LetTaskGo();
    EXPECT_EQ(SndGetMusicTrackCount(), 0u);
    Close(t);
    Close(a);
}

TEST_F(SndMusic, ClosingQueuedTracksLeavesThemStopped) {
    HMusic t = Play(Mp3("t.mp3"));
    StartPlaying(t);
    std::u16string name = Mp3("a.mp3");
    HMusic a = Play(name), b = Play(name);
    Close(a);
    EXPECT_EQ(SndGetMusicTrackCount(), 3u);
    Close(b);  // the newest request: it becomes the only track and goes at once
    LetTaskGo();
    EXPECT_EQ(SndGetMusicTrackCount(), 1u);
    Update(0);
    EXPECT_EQ(SndGetMusicTrackCount(), 0u);
    Close(t);
}

TEST_F(SndMusic, UnplayableFilesAreDropped) {
    CLogCapture log;
    HMusic missing = Play(m_temp.Path16("missing.mp3"));
    Update(0);
    EXPECT_TRUE(log.Contains("Music '" + m_temp.Path("missing.mp3") + "' failed to open ("));
    EXPECT_FALSE(SndIsMusicPlaying(missing));
    // An empty file and a script given as music go without a word.
    log.Take();
    HMusic empty = Play(File("e.mp3", {}));
    Update(0);
    EXPECT_EQ(SndGetMusicState(empty), SND_MUSIC_LOADING);
    Update(0);
    EXPECT_FALSE(SndIsMusicPlaying(empty));
    HMusic script = Play(File("s.snd", SndScriptFile(CSndAsm().Op(SND_OP_END).Bytes())));
    Update(0);
    Update(0);
    EXPECT_FALSE(SndIsMusicPlaying(script));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(SndGetMusicTrackCount(), 0u);
    for (HMusic m : {missing, empty, script}) Close(m);
}

TEST_F(SndMusic, NullDeviceGivesAHandleWithoutATrack) {
    SndShutdown();
    HMusic m = Play(Mp3("t.mp3"));
    EXPECT_FALSE(SndIsMusicPlaying(m));
    EXPECT_EQ(SndGetMusicState(m), -1);
    Close(m);
}

TEST_F(SndMusic, VolumeEnvelopeStepsEveryFiftyMilliseconds) {
    SndPlayInfo info = {};
    info.flags = SND_TYPE_MUSIC | SND_FLAG_VOLUME | SND_FLAG_VOLUME_ENVELOPE;
    SndEnvelopes env;
    SndEnvelopeAddKey(&env.volume, 0.0f, 0);
    SndEnvelopeAddKey(&env.volume, -1000.0f, 100);
    HMusic t = SndPlayMusic(Mp3("t.mp3").c_str(), &info, &env);
    StartPlaying(t);
    Log();
    Update(40);  // under 50 ms: no envelope step, but the first step of the type faders
    EXPECT_EQ(LogOf("SetVolume"), (std::vector<std::string>{"SetVolume #1 -193"}));
    Update(10);
    Update(50);
    Update(50);  // the envelope has ended: no more steps
    EXPECT_EQ(LogOf("SetVolume"), (std::vector<std::string>{"SetVolume #1 -693", "SetVolume #1 -1193"}));
    Close(t);
}

TEST_F(SndMusic, StateBlockFollowsTheSettingsAndScriptValues) {
    SndSetMusicMode(2, 7);
    SndSetMusicZone(11);
    SndSetMusicScriptValues(4, 5, 6);
    int32_t block[SND_MUSIC_BLOCK_VALUES];
    SndGetMusicStateBlock(block);
    EXPECT_EQ(std::vector<int32_t>(block, block + 6), (std::vector<int32_t>{1, 2, 11, 4, 5, 6}));
    EXPECT_EQ(SndAddOnGetState(), SND_ADDON_NONE);  // the add-on is never loaded here
}

}  // namespace
