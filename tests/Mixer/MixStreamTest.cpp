#include "Mixer/MixStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <cstring>
#include <vector>

#include "support/AudioMeasure.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixChannelSoftware.h"
#include "Mixer/MixFile.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixCodec.h"
#include "Mixer/MixSystem.h"
#include "Base/Rtl/Byte.h"
#include "Mixer/MixTestFiles.h"
#include "support/TempDir.h"
#include "MixTestUnits.h"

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

TEST(MixStreamSizes, TheFileBufferFollowsTheStreamBufferSettingInItsUnit) {
    struct Case {
        uint32_t size, unit, fileBytes, lengthFrames, want;
    };
    // 44100 Hz, 4 bytes a frame; a compressed file of 100000 bytes for 441000 frames.
    const Case cases[] = {
        {16384, MIX_UNIT_RAW_BYTES, 100000, 441000, 16384},  // raw bytes as they are
        {1000, MIX_UNIT_MS, 100000, 441000, 10000},          // 44100 frames at the file's ratio
        {44100, MIX_UNIT_PCM, 100000, 441000, 10000},
        {4096, MIX_UNIT_PCM_BYTES, 100000, 441000, 232},     // 1024 frames
        {1000, MIX_UNIT_MS, 0, 441000, 176400},              // file length unknown: PCM bytes
        {1000, MIX_UNIT_MS, 100000, 0xFFFFFFFF, 176400},     // stream length unknown: PCM bytes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size << " unit " << c.unit << " file " << c.fileBytes);
        EXPECT_EQ(StreamFileBufferBytes(c.size, c.unit, 44100, 4, c.fileBytes, c.lengthFrames), c.want);
    }
}

TEST(MixStreamSizes, AStreamsFileReadsAheadThroughABufferOfTheSetting) {
    HMixSystem system = MixTestSoundSystem();
    std::vector<int16_t> pcm(1000, 1);
    struct Case {
        uint32_t size, unit, block;
    };
    const Case cases[] = {
        {0, 0, 16384},            // the default: 16384 raw bytes
        {100, MIX_UNIT_MS, 8192},  // 4410 frames of 2 bytes: 8820, whole file blocks of 2048
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        if (c.size) {
            ASSERT_EQ(MixSystemSetStreamBufferSize(system, c.size, c.unit), MIX_OK);
        }
        MixCreateSoundInfo info = MixTestRawInfo(2000, 1);
        HMixSound sound = nullptr;
        ASSERT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE | MIX_MODE_STREAM, &info,
                                       &sound),
                  MIX_OK);
        MixFile* file = ((Stream*)sound)->m_codec->m_file;
        ASSERT_NE(file, nullptr);
        EXPECT_EQ(file->m_blockSize, c.block);
        EXPECT_EQ(file->m_bufferSize, 2 * c.block);
        EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    }
    EXPECT_EQ(MixSystemSetStreamBufferSize(system, 100, MIX_UNIT_SENTENCE), MIX_ERR_FORMAT);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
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

namespace {
// A voice that notes how its volume reached it.
class VolumeVoice : public ChannelReal {
public:
    MIX_RESULT SetVolume(float volume) override {
        m_direct = volume;
        return MIX_OK;
    }
    MIX_RESULT UpdateLevelsVolume(float volume) override {
        m_throughMatrix = volume;
        return MIX_OK;
    }
    float m_direct = -1, m_throughMatrix = -1;
};
}  // namespace

TEST_F(MixStreamPlay, SeveralVoicesTakeTheVolumeThroughTheSlotsLevelMatrix) {
    Open(MIX_MODE_LOOP_OFF);
    VolumeVoice left, right;
    m_channel->m_realCount = 2;
    m_channel->m_reals[0] = &left;
    m_channel->m_reals[1] = &right;
    ChannelI slot(0, m_system);
    m_channel->m_parent = &slot;
    ASSERT_EQ(m_channel->SetVolume(0.5f), MIX_OK);  // no matrix given: straight to the voices
    EXPECT_EQ(left.m_direct, 0.5f);
    EXPECT_EQ(right.m_direct, 0.5f);
    float levels[16 * 8] = {};
    slot.m_levels = levels;
    ASSERT_EQ(m_channel->SetVolume(0.25f), MIX_OK);
    EXPECT_EQ(left.m_throughMatrix, 0.25f);
    EXPECT_EQ(right.m_throughMatrix, 0.25f);
    EXPECT_EQ(left.m_direct, 0.5f);
    slot.m_levels = nullptr;
    m_channel->m_parent = nullptr;
    m_channel->m_reals[0] = m_channel->m_reals[1] = nullptr;
    m_channel->m_realCount = 0;
}

namespace {
// A container of three mono 16-bit subsounds: frame i of subsound k is (k + 1) x 1000 +
// i % 500, so every frame tells where it came from.
constexpr int32_t BOX_SUBSOUNDS = 3;
constexpr uint32_t BOX_LENGTHS[BOX_SUBSOUNDS] = {700, 500, 900};
int16_t BoxFrame(int32_t subsound, uint32_t frame) { return (int16_t)((subsound + 1) * 1000 + frame % 500); }

struct BoxData {
    MixWaveFormat m_formats[BOX_SUBSOUNDS];
    int32_t m_subsound;
    uint32_t m_position;
};

MIX_RESULT BoxOpen(MixCodecState* s, uint32_t, MixCreateSoundInfo*) {
    char magic[4] = {};
    uint32_t read = 0;
    if (s->m_fileSeek(s, 0) != MIX_OK || s->m_fileRead(s, magic, 4, &read) != MIX_OK || read != 4 ||
        memcmp(magic, "BOX3", 4) != 0)
        return MIX_ERR_FORMAT;
    BoxData* d = CodecData<BoxData>(s);
    *d = BoxData{};
    for (int32_t k = 0; k < BOX_SUBSOUNDS; ++k) {
        MixWaveFormat& f = d->m_formats[k];
        f.m_format = MIX_FORMAT_PCM16;
        f.m_channels = 1;
        f.m_frequency = 44100;
        f.m_lengthPcm = BOX_LENGTHS[k];
        f.m_lengthBytes = BOX_LENGTHS[k] * 2;
        f.m_blockAlign = 2;
        f.m_loopEnd = BOX_LENGTHS[k] - 1;
    }
    s->m_waveFormats = d->m_formats;
    s->m_subsoundCount = BOX_SUBSOUNDS;
    return MIX_OK;
}

MIX_RESULT BoxNothing(MixCodecState*) { return MIX_OK; }

MIX_RESULT BoxRead(MixCodecState* s, void* buffer, uint32_t bytes, uint32_t* read) {
    BoxData* d = CodecData<BoxData>(s);
    uint32_t length = BOX_LENGTHS[d->m_subsound], n = bytes / 2;
    if (n > length - d->m_position) n = length - d->m_position;
    for (uint32_t i = 0; i < n; ++i) ((int16_t*)buffer)[i] = BoxFrame(d->m_subsound, d->m_position + i);
    d->m_position += n;
    *read = n * 2;
    return n ? MIX_OK : MIX_ERR_FILE_END;
}

MIX_RESULT BoxSetPosition(MixCodecState* s, int32_t subsound, uint32_t position, uint32_t) {
    BoxData* d = CodecData<BoxData>(s);
    if (subsound < 0 || subsound >= BOX_SUBSOUNDS || position > BOX_LENGTHS[subsound]) return MIX_ERR_BAD_PARAM;
    d->m_subsound = subsound;
    d->m_position = position;
    return MIX_OK;
}

MixCodecDescription* BoxCodec() {
    static MixCodecDescription s_desc;
    s_desc = MixCodecDescription{};
    s_desc.m_name = "Test Box Codec";
    s_desc.m_version = 0x00010100;
    s_desc.m_timeUnits = MIX_UNIT_PCM;
    s_desc.m_open = BoxOpen;
    s_desc.m_close = BoxNothing;
    s_desc.m_read = BoxRead;
    s_desc.m_setPosition = BoxSetPosition;
    s_desc.m_kind = 900;
    s_desc.m_instanceSize = CodecInstanceSize<BoxData>();
    return &s_desc;
}

std::vector<int16_t> BoxSentence(const std::vector<int32_t>& order, uint32_t from = 0) {
    std::vector<int16_t> out;
    for (int32_t k : order)
        for (uint32_t i = 0; i < BOX_LENGTHS[k]; ++i) out.push_back(BoxFrame(k, i));
    return std::vector<int16_t>(out.begin() + from, out.end());
}

// A container streamed with the same 300-frame blocks and 600-frame ring as the raw
// streams above.
class MixStreamBox : public MixStreamPlay {
protected:
    void OpenBox(uint32_t extraMode = 0, int32_t initialSubsound = 0, MixNonBlockingCallback done = nullptr) {
        ASSERT_EQ(m_system->m_registry->RegisterCodec(BoxCodec(), nullptr, nullptr), MIX_OK);
        MixCreateSoundInfo info = {};
        info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
        info.m_length = sizeof m_box;
        info.m_decodeBufferSize = 300;
        info.m_initialSubsound = initialSubsound;
        info.m_nonBlocking = done;
        HMixSound sound = nullptr;
        const uint32_t mode = (MIX_TEST_GAME_MODE & ~MIX_MODE_OPEN_RAW) | MIX_MODE_STREAM | extraMode;
        ASSERT_EQ(MixSystemCreateSound(m_system, m_box, mode, &info, &sound), MIX_OK);
        m_stream = (Stream*)sound;
        if (extraMode & MIX_MODE_NONBLOCKING) return;
        m_channel = m_stream->m_channel;
        ASSERT_EQ(m_stream->m_ringLength, 600u);
    }
    void PlayAll() {
        bool playing = true;
        for (int i = 0; i < 100 && playing; ++i) playing = Step();
        EXPECT_FALSE(playing);
    }
    std::vector<int16_t> Heard() {  // what was played up to the first silence
        auto end = std::find(m_played.begin(), m_played.end(), 0);
        return std::vector<int16_t>(m_played.begin(), end);
    }
    const char m_box[8] = {'B', 'O', 'X', '3', 0, 0, 0, 0};
};
}  // namespace

TEST_F(MixStreamBox, AContainerStreamsItsSubsoundsAsOneSentence) {
    OpenBox();
    int32_t count = 0;
    ASSERT_EQ(m_stream->GetSubSoundCount(&count), MIX_OK);
    EXPECT_EQ(count, BOX_SUBSOUNDS);
    uint32_t length = 0;
    ASSERT_EQ(m_stream->GetLength(&length, MIX_UNIT_PCM), MIX_OK);
    EXPECT_EQ(length, 2100u);
    Play();
    PlayAll();
    EXPECT_EQ(Heard(), BoxSentence({0, 1, 2}));
    EXPECT_EQ(Position(), 2100u);

    // A seek lands in the entry that holds the position; positions tell the entry.
    ASSERT_EQ(m_channel->SetPosition(900, MIX_UNIT_PCM), MIX_OK);
    uint32_t entry = 9, inside = 0;
    ASSERT_EQ(m_channel->GetPosition(&entry, MIX_UNIT_SENTENCE), MIX_OK);
    ASSERT_EQ(m_channel->GetPosition(&inside, MIX_UNIT_SENTENCE_PCM), MIX_OK);
    EXPECT_EQ(entry, 1u);
    EXPECT_EQ(inside, 200u);
    m_played.clear();
    m_voice.m_position = 0;
    PlayAll();
    EXPECT_EQ(Heard(), BoxSentence({0, 1, 2}, 900));

    // A sentence of the caller's order, with a subsound twice.
    const int32_t order[] = {2, 0, 2};
    ASSERT_EQ(m_stream->SetSentence(order, 3), MIX_OK);
    ASSERT_EQ(m_channel->SetPosition(0, MIX_UNIT_PCM), MIX_OK);
    m_played.clear();
    m_voice.m_position = 0;
    PlayAll();
    EXPECT_EQ(Heard(), BoxSentence({2, 0, 2}));
    const int32_t bad[] = {0, 3};
    EXPECT_EQ(m_stream->SetSentence(bad, 2), MIX_ERR_BAD_PARAM);
}

TEST_F(MixStreamBox, ASlotHandedOutPlaysItsSubsoundAlone) {
    OpenBox();
    SoundI* slot = nullptr;
    ASSERT_EQ(m_stream->GetSubSoundSlot(1, &slot), MIX_OK);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot, m_stream->m_sharedStream);
    EXPECT_EQ(slot->m_length, BOX_LENGTHS[1]);
    Stream* shared = (Stream*)slot;
    m_voice.m_system = m_system;
    m_channel->m_realCount = 1;
    m_channel->m_reals[0] = &m_voice;
    ASSERT_EQ(m_channel->SetupSound(shared), MIX_OK);
    ASSERT_EQ(m_channel->Start(), MIX_OK);
    PlayAll();
    EXPECT_EQ(Heard(), BoxSentence({1}));
    EXPECT_EQ(m_stream->GetSubSoundSlot(3, &slot), MIX_ERR_BAD_PARAM);
}

// With an initial subsound there is no sentence: the container itself does not play, its
// slot does, the decoder already on that subsound.
TEST_F(MixStreamBox, AnInitialSubsoundIsPlayedThroughItsSlot) {
    OpenBox(0, 2);
    EXPECT_EQ(m_stream->m_sentence, nullptr);
    HMixChannel handle = 0;
    EXPECT_EQ(MixSystemPlaySound(m_system, MIX_CHANNEL_FREE, m_stream, false, &handle), MIX_ERR_HAS_SUBSOUNDS);
    EXPECT_EQ(handle, 0u);
    SoundI* slot = nullptr;
    ASSERT_EQ(m_stream->GetSubSoundSlot(2, &slot), MIX_OK);
    EXPECT_EQ(slot->m_length, BOX_LENGTHS[2]);
    m_voice.m_system = m_system;
    m_channel->m_realCount = 1;
    m_channel->m_reals[0] = &m_voice;
    ASSERT_EQ(m_channel->SetupSound(slot), MIX_OK);
    ASSERT_EQ(m_channel->Start(), MIX_OK);
    PlayAll();
    EXPECT_EQ(Heard(), BoxSentence({2}));
}

namespace {
// The completions of the worker, waited for on a condition variable.
struct BoxCompletions {
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::pair<HMixSound, MIX_RESULT>> m_done;
    void WaitFor(size_t count) {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_done.size() >= count; });
    }
};
BoxCompletions s_boxDone;
MIX_RESULT BoxCompleted(HMixSound sound, MIX_RESULT result) {
    std::lock_guard<std::mutex> lock(s_boxDone.m_mutex);
    s_boxDone.m_done.push_back({sound, result});
    s_boxDone.m_changed.notify_all();
    return MIX_OK;
}
}  // namespace

// Opened without blocking, a container's subsound switch runs on the worker: the slot is
// handed out seeking and is ready, its ring filled from its start, when the worker is done.
TEST_F(MixStreamBox, ANonBlockingContainerSwitchesSubsoundsOnTheWorker) {
    OpenBox(MIX_MODE_NONBLOCKING, 0, &BoxCompleted);
    s_boxDone.WaitFor(1);
    ASSERT_EQ(s_boxDone.m_done[0].second, MIX_OK);
    ASSERT_EQ(m_stream->m_openState, MIX_OPENSTATE_READY);
    SoundI* slot = nullptr;
    ASSERT_EQ(m_stream->GetSubSoundSlot(2, &slot), MIX_OK);
    ASSERT_EQ(slot, m_stream->m_sharedStream);
    s_boxDone.WaitFor(2);
    EXPECT_EQ(s_boxDone.m_done[1].first, slot);
    EXPECT_EQ(s_boxDone.m_done[1].second, MIX_OK);
    EXPECT_EQ(slot->m_openState, MIX_OPENSTATE_READY);
    EXPECT_EQ(m_stream->m_openState, MIX_OPENSTATE_READY);
    EXPECT_EQ(slot->m_length, BOX_LENGTHS[2]);
    void *p1 = nullptr, *p2 = nullptr;
    uint32_t l1 = 0, l2 = 0;
    ASSERT_EQ(m_stream->m_ring->Lock(0, 600 * 2, &p1, &p2, &l1, &l2), MIX_OK);
    std::vector<int16_t> ring((const int16_t*)p1, (const int16_t*)p1 + l1 / 2);
    m_stream->m_ring->Unlock(p1, p2, l1, l2);
    std::vector<int16_t> want = BoxSentence({2});
    want.resize(600);
    EXPECT_EQ(ring, want);
}

// Streams played through the system's channel slots, on the software mixer.
namespace {
constexpr int32_t SLOT_RATE = 48000;  // the output's rate: no resampling in the way
constexpr int32_t SLOT_HALF = SLOT_RATE / 2;

// Half a second at 500 Hz, then half a second at 1500 Hz: a ring that were played again
// without refills would repeat the first tone.
std::vector<int16_t> TwoTones() {
    std::vector<int16_t> pcm(2 * SLOT_HALF);
    for (int32_t i = 0; i < 2 * SLOT_HALF; ++i) {
        double hz = i < SLOT_HALF ? 500.0 : 1500.0;
        pcm[(size_t)i] = (int16_t)std::lround(0.5 * 32767 * std::sin(2 * M_PI * hz * i / SLOT_RATE));
    }
    return pcm;
}

HMixSound SlotStream(HMixSystem system, const std::vector<int16_t>& pcm) {
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)pcm.size() * 2, 1, SLOT_RATE);
    info.m_decodeBufferSize = 4096;  // a ring far shorter than the sound
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)pcm.data(), MIX_TEST_GAME_MODE | MIX_MODE_STREAM, &info, &sound),
              MIX_OK);
    return sound;
}

ChannelI* Slot(HMixSystem system, HMixChannel handle) {
    ChannelI* c = nullptr;
    EXPECT_EQ(system->ValidateChannel(handle, &c), MIX_OK);
    return c;
}

bool Virtual(HMixSystem system, HMixChannel handle) {
    bool isVirtual = false;
    ChannelI* c = Slot(system, handle);
    EXPECT_TRUE(c && c->IsVirtual(&isVirtual) == MIX_OK);
    return isVirtual;
}

// One update: on the no-sound output it also mixes a block.
void Frame(HMixSystem system) { EXPECT_EQ(MixSystemUpdate(system), MIX_OK); }
}  // namespace

// Each update of a system on the WAV writer mixes one block into the file and then runs
// the stream pass: the file is what a listener would have heard.
TEST(MixStreamSlot, AStreamPlaysThroughASlotToItsEndWithTheRingRefilled) {
    CTempDir dir;
    std::string path = dir.Path("stream.wav");
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_WAVWRITER_NRT), MIX_OK);
    ASSERT_EQ(MixSystemSetSoftwareChannels(system, 4), MIX_OK);
    ASSERT_EQ(MixSystemInit(system, 8, MIX_INIT_STREAM_FROM_UPDATE, (void*)path.c_str()), MIX_OK);
    ASSERT_EQ(system->m_outputRate, SLOT_RATE);
    std::vector<int16_t> pcm = TwoTones();
    HMixSound sound = SlotStream(system, pcm);
    ASSERT_LT(((Stream*)sound)->m_ringLength, (uint32_t)SLOT_HALF);
    HMixChannel channel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &channel), MIX_OK);
    ChannelI* slot = Slot(system, channel);
    ASSERT_NE(slot, nullptr);
    // The slot's one real channel is the stream's own, driving a software voice.
    ASSERT_EQ(slot->m_realCount, 1);
    ASSERT_EQ(slot->m_real[0], ((Stream*)sound)->m_channel);
    ASSERT_NE(dynamic_cast<ChannelSoftware*>(((Stream*)sound)->m_channel->m_reals[0]), nullptr);
    EXPECT_FALSE(Virtual(system, channel));

    bool playing = true;
    int updates = 0;
    for (; updates < 80 && playing; ++updates) {
        ASSERT_EQ(MixSystemUpdate(system), MIX_OK);
        if (updates == 19) {
            uint32_t position = 0;
            EXPECT_EQ(MixChannelGetPosition(channel, &position, MIX_UNIT_PCM), MIX_OK);
            EXPECT_EQ(position, 20u * 1024u);
        }
        EXPECT_EQ(MixChannelIsPlaying(channel, &playing), MIX_OK);
    }
    EXPECT_FALSE(playing);
    // It ends with its data (46.9 blocks), not before and not much after.
    EXPECT_GE(updates, 2 * SLOT_HALF / 1024);
    EXPECT_LE(updates, 2 * SLOT_HALF / 1024 + 2);
    ASSERT_EQ(MixSystemUpdate(system), MIX_OK);  // one block after the end
    EXPECT_EQ(MixSoundRelease(sound), MIX_OK);
    ASSERT_EQ(MixSystemRelease(system), MIX_OK);

    MixBytes file = MixTestReadFile(path);
    ASSERT_GE(file.size(), 68u);
    std::vector<int16_t> out((file.size() - 68) / 2);
    for (size_t i = 0; i < out.size(); ++i) out[i] = (int16_t)ByteLoadLe16(&file[68 + 2 * i]);
    const size_t frames = out.size() / 2, window = 16384;
    ASSERT_EQ(frames, (size_t)(updates + 1) * 1024);
    EXPECT_NEAR(AudioPeakFrequency(out.data() + 2 * 2048, window, 2, 0, SLOT_RATE), 500.0, 2.0);
    EXPECT_NEAR(AudioPeakFrequency(out.data() + 2 * (SLOT_HALF + 2048), window, 2, 0, SLOT_RATE), 1500.0, 2.0);
    // Heard at the pan law's level throughout, with no gap where a refill was late, then
    // silence.
    for (size_t at = 0; at + 1024 <= (size_t)(2 * SLOT_HALF); at += 1024)
        ASSERT_NEAR(AudioRms(out.data() + 2 * at, 1024, 2, 0, 1.0 / 32768.0), 0.25, 0.01) << "frame " << at;
    EXPECT_EQ(AudioRms(out.data() + 2 * (frames - 1024), 1024, 2, 0, 1.0), 0.0);
}

// With one software voice, a stream gives its voice to a more important sound and goes
// virtual; when the voice frees up it gets it back through its stream channel and plays on
// from where it was.
TEST(MixStreamSlot, AStreamMovesBetweenEmulatedAndRealVoices) {
    HMixSystem system = MixTestSoundSystem(8, MIX_INIT_STREAM_FROM_UPDATE, 1);
    std::vector<int16_t> pcm = TwoTones();
    HMixSound stream = SlotStream(system, pcm);
    HMixChannel streamChannel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, stream, false, &streamChannel), MIX_OK);
    ASSERT_FALSE(Virtual(system, streamChannel));
    for (int i = 0; i < 5; ++i) Frame(system);
    uint32_t before = 0;
    ASSERT_EQ(MixChannelGetPosition(streamChannel, &before, MIX_UNIT_PCM), MIX_OK);
    EXPECT_GT(before, 0u);

    // A sample finds no free voice and starts virtual; made the least important, the
    // stream loses its voice to it at the next update.
    std::vector<int16_t> tone(4800, 1000);
    MixCreateSoundInfo info = MixTestRawInfo((uint32_t)tone.size() * 2, 1, SLOT_RATE);
    HMixSound sample = nullptr;
    ASSERT_EQ(MixSystemCreateSound(system, (const char*)tone.data(), MIX_TEST_GAME_LOOP, &info, &sample), MIX_OK);
    HMixChannel sampleChannel = 0;
    ASSERT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sample, false, &sampleChannel), MIX_OK);
    EXPECT_TRUE(Virtual(system, sampleChannel));
    ChannelI* slot = Slot(system, streamChannel);
    slot->m_priority = 256;
    ASSERT_EQ(slot->Resort(), MIX_OK);
    Frame(system);
    EXPECT_FALSE(Virtual(system, sampleChannel));
    EXPECT_TRUE(Virtual(system, streamChannel));
    ChannelStream* own = ((Stream*)stream)->m_channel;
    EXPECT_FALSE(own->m_streamLink.IsLinked());  // nothing decodes for a virtual stream
    bool playing = false;
    EXPECT_EQ(MixChannelIsPlaying(streamChannel, &playing), MIX_OK);
    EXPECT_TRUE(playing);

    // The voice frees up once the mixer has let the sample go: the stream takes it back
    // and is heard again.
    ASSERT_EQ(MixChannelStop(sampleChannel), MIX_OK);
    Frame(system);
    Frame(system);
    ASSERT_FALSE(Virtual(system, streamChannel));
    ASSERT_EQ(slot->m_real[0], own);
    EXPECT_TRUE(own->m_streamLink.IsLinked());
    uint32_t after = 0;
    ASSERT_EQ(MixChannelGetPosition(streamChannel, &after, MIX_UNIT_PCM), MIX_OK);
    EXPECT_GE(after, before);
    std::vector<int16_t> b = MixTestPull(system, 1024);
    EXPECT_NEAR(AudioRms(b.data(), 1024, 2, 0, 1.0 / 32768.0), 0.25, 0.01);
    EXPECT_EQ(MixChannelStop(streamChannel), MIX_OK);
    EXPECT_EQ(MixSoundRelease(sample), MIX_OK);
    EXPECT_EQ(MixSoundRelease(stream), MIX_OK);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
