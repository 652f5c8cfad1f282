#include "Mixer/MixStream.h"

#include <gtest/gtest.h>

#include <vector>

#include "Mixer/MixFile.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

TEST(MixStreamSizes, BlocksGrowToTwoHundredFiftySixFramesAndRingsHoldWholeBlocks) {
    struct Case {
        uint32_t codecBlock, decode, block, ring;
    };
    const Case cases[] = {
        {1152, 17500, 1152, 17280},  // 1152 x 15
        {100, 17500, 300, 17400},    // 100 becomes 300
        {100, 250, 300, 600},        // less than one block: two blocks
        {1152, 1152, 1152, 2304},    // exactly one block: two blocks
        {0, 17640, 17640, 35280},    // no codec block: the decode size is the block
        {0, 0, 256, 512},            // nothing at all: one frame, multiplied up
        {256, 1000, 256, 768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.codecBlock << " / " << c.decode);
        StreamSizes s = StreamRingSizes(c.codecBlock, c.decode);
        EXPECT_EQ(s.m_block, c.block);
        EXPECT_EQ(s.m_ring, c.ring);
    }
}

namespace {
constexpr uint32_t FRAMES = 1000;
constexpr uint32_t STEP = 100;  // frames a voice plays between decoding steps

std::vector<int16_t> Ramp() {
    std::vector<int16_t> pcm(FRAMES);
    for (uint32_t i = 0; i < FRAMES; ++i) pcm[i] = (int16_t)(i * 7 + 1);  // never silence
    return pcm;
}

// A mono 16-bit raw stream with a 300-frame decode buffer: blocks of 300, a ring of 600.
class MixStreamPlay : public testing::Test {
protected:
    void SetUp() override { m_system = MixTestSoundSystem(); }
    void TearDown() override {
        if (m_stream) {
            if (m_stream->m_channel) m_stream->m_channel->Stop(true, true, true);
            EXPECT_EQ(MixSoundRelease(m_stream), MIX_OK);
        }
        EXPECT_EQ(MixSystemRelease(m_system), MIX_OK);
    }

    void Open(uint32_t loopMode, uint32_t extraMode = 0) {
        MixCreateSoundInfo info = MixTestRawInfo(FRAMES * 2, 1);
        info.m_decodeBufferSize = 300;
        HMixSound sound = nullptr;
        ASSERT_EQ(MixSystemCreateSound(m_system, (const char*)m_pcm.data(),
                                       MIX_TEST_GAME_MODE | MIX_MODE_STREAM | loopMode | extraMode, &info, &sound),
                  MIX_OK);
        ASSERT_TRUE(sound->IsStream());
        m_stream = (Stream*)sound;
        ASSERT_EQ(m_stream->m_block, 300u);
        ASSERT_EQ(m_stream->m_ringLength, 600u);
        m_channel = m_stream->m_channel;
        ASSERT_NE(m_channel, nullptr);
    }

    // The stream channel drives one plain voice that the test moves through the ring.
    void Play() {
        m_voice.m_system = m_system;
        m_channel->m_realCount = 1;
        m_channel->m_reals[0] = &m_voice;
        ASSERT_EQ(m_channel->SetupSound(m_stream), MIX_OK);
        ASSERT_EQ(m_channel->Start(), MIX_OK);
    }

    // Plays STEP frames from the ring as the voice would, then runs a decoding step.
    bool Step() {
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t l1 = 0, l2 = 0;
        EXPECT_EQ(m_stream->m_ring->Lock(m_voice.m_position * 2, STEP * 2, &p1, &p2, &l1, &l2), MIX_OK);
        EXPECT_EQ(l1, STEP * 2);
        m_played.insert(m_played.end(), (const int16_t*)p1, (const int16_t*)p1 + l1 / 2);
        m_stream->m_ring->Unlock(p1, p2, l1, l2);
        m_voice.m_position = (m_voice.m_position + STEP) % m_stream->m_ringLength;
        EXPECT_EQ(m_channel->UpdateStream(), MIX_OK);
        bool playing = false;
        EXPECT_EQ(m_channel->IsPlaying(&playing), MIX_OK);
        return playing;
    }

    uint32_t Position() {
        uint32_t frames = 0;
        EXPECT_EQ(m_channel->GetPosition(&frames, MIX_UNIT_PCM), MIX_OK);
        return frames;
    }

    HMixSystem m_system = nullptr;
    std::vector<int16_t> m_pcm = Ramp();
    Stream* m_stream = nullptr;
    ChannelStream* m_channel = nullptr;
    ChannelReal m_voice;
    std::vector<int16_t> m_played;
};
}  // namespace

TEST_F(MixStreamPlay, ALoopCountOfTwoPassesTheLoopEndTwiceAndStopsAtTheThird) {
    Open(MIX_MODE_LOOP_NORMAL);
    ASSERT_EQ(m_stream->SetLoopCount(2), MIX_OK);
    Play();
    ASSERT_EQ(m_channel->SetLoopCount(2), MIX_OK);
    std::vector<uint32_t> positions;
    bool playing = true;
    for (int i = 0; i < 100 && playing; ++i) {
        playing = Step();
        positions.push_back(Position());
    }
    ASSERT_FALSE(playing);
    // Three passes of the data, then only silence while the last step ran out.
    ASSERT_GE(m_played.size(), 3 * FRAMES);
    for (uint32_t i = 0; i < 3 * FRAMES; ++i) ASSERT_EQ(m_played[i], m_pcm[i % FRAMES]) << "frame " << i;
    for (size_t i = 3 * FRAMES; i < m_played.size(); ++i) ASSERT_EQ(m_played[i], 0) << "frame " << i;
    // The logical position wraps at each loop end and rests on the length.
    EXPECT_EQ(positions[8], 900u);
    EXPECT_EQ(positions[9], 0u);
    EXPECT_EQ(positions[19], 0u);
    EXPECT_EQ(positions.back(), FRAMES);
    bool paused = false;
    EXPECT_EQ(m_voice.GetPaused(&paused), MIX_OK);
    EXPECT_TRUE(paused);
}

TEST_F(MixStreamPlay, AStreamThatPlaysOnceEndsAtItsLength) {
    Open(MIX_MODE_LOOP_OFF);
    Play();
    int steps = 0;
    while (Step() && steps < 100) ++steps;
    EXPECT_EQ(steps + 1, (int)(FRAMES / STEP));  // the tenth step passes the last frame
    EXPECT_EQ(Position(), FRAMES);
    ASSERT_EQ(m_played.size(), FRAMES);
    EXPECT_EQ(m_played, m_pcm);
}

TEST_F(MixStreamPlay, ASeekRefillsTheRingFromTheNewPosition) {
    Open(MIX_MODE_LOOP_OFF);
    Play();
    Step();
    Step();
    ASSERT_EQ(m_channel->SetPosition(700, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(Position(), 700u);
    EXPECT_EQ(m_voice.m_position, 0u);  // the voice starts the refilled ring again
    m_played.clear();
    int steps = 0;
    while (Step() && steps < 100) ++steps;
    ASSERT_EQ(m_played.size(), 300u);
    EXPECT_TRUE(std::equal(m_played.begin(), m_played.end(), m_pcm.begin() + 700));
    EXPECT_EQ(Position(), FRAMES);
    // Milliseconds and bytes come to the same frame (44100 Hz, two bytes a frame).
    EXPECT_EQ(m_channel->SetPosition(1400, MIX_UNIT_PCM_BYTES), MIX_OK);
    EXPECT_EQ(Position(), 700u);
    EXPECT_EQ(m_channel->SetPosition(20, MIX_UNIT_MS), MIX_OK);
    EXPECT_EQ(Position(), 882u);
}

TEST_F(MixStreamPlay, SeeksPastTheEndOrInAFileThatCannotSeekAreRefused) {
    Open(MIX_MODE_LOOP_OFF);
    Play();
    EXPECT_EQ(m_channel->SetPosition(FRAMES, MIX_UNIT_PCM), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(m_stream->SetPosition(FRAMES - 1, MIX_UNIT_PCM), MIX_OK);
    // As a network stream: it only reads on.
    MixFile* file = m_stream->m_codec->m_file;
    ASSERT_NE(file, nullptr);
    file->m_flags &= ~MIXFILE_SEEKABLE;
    EXPECT_EQ(m_channel->SetPosition(100, MIX_UNIT_PCM), MIX_ERR_FILE_SEEK);
    EXPECT_EQ(m_stream->SetPosition(0, MIX_UNIT_PCM), MIX_ERR_FILE_SEEK);  // data was read already
    bool paused = true;
    EXPECT_EQ(m_voice.GetPaused(&paused), MIX_OK);
    EXPECT_FALSE(paused);  // a refused seek leaves the voices as they were
}

TEST_F(MixStreamPlay, AStreamOpenedOnlyMaySeekToZeroBeforeReadingAFileThatCannotSeek) {
    Open(MIX_MODE_LOOP_OFF, MIX_MODE_OPEN_ONLY);
    m_stream->m_codec->m_file->m_flags &= ~MIXFILE_SEEKABLE;
    EXPECT_EQ(m_stream->SetPosition(0, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(m_stream->SetPosition(10, MIX_UNIT_PCM), MIX_ERR_FILE_SEEK);
    ASSERT_EQ(m_stream->Flush(), MIX_OK);
    EXPECT_EQ(m_stream->SetPosition(0, MIX_UNIT_PCM), MIX_ERR_FILE_SEEK);
}

TEST_F(MixStreamPlay, TheStreamThreadFeedsPlayingStreams) {
    // Decoding steps from the system's update walk the list of stream channels.
    Open(MIX_MODE_LOOP_OFF);
    Play();
    EXPECT_TRUE(m_channel->m_streamLink.IsLinked());
    m_voice.m_position = 400;
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);
    EXPECT_EQ(Position(), 400u);
    EXPECT_EQ(m_channel->m_consumed, 400u);
    ASSERT_EQ(MixSystemUpdate(m_system), MIX_OK);  // the next step refills what was played
    EXPECT_EQ(m_channel->m_decoded, 300u);  // one whole block, behind the voice
    EXPECT_EQ(m_channel->m_writePosition, 300u);
    ASSERT_EQ(m_channel->Stop(true, true, false), MIX_OK);
    EXPECT_FALSE(m_channel->m_streamLink.IsLinked());
    EXPECT_EQ(m_voice.m_sound, nullptr);
}
