/*
 * Checks the mixer's settings and small conversions against tables of expected numbers: speaker
 * angles and pan order, listener and 3-D settings, mixer period, and frame and byte counts. The
 * pure functions are called directly, while the speaker and listener tests build a bare SystemI
 * and read its fields without initialising it. The last test goes through the public calls with
 * the OpenAL library made unfindable, and has to put that setting back when it is done.
 */
#include "Mixer/MixSystem.h"

#include <gtest/gtest.h>

#include "Mixer/MixOutput.h"
#include "Mixer/MixerTestHooks.h"

using namespace IMixer;

// Angles grow clockwise from straight ahead (+z): a source on the right, at x = 1 and z = 0, is at
// 90 degrees. The zero vector has no direction and must give 0.
struct AngleCase {
    float x, z;
    int32_t degrees;
};
constexpr AngleCase ANGLE_CASES[] = {
    {0, 1, 0},   {1, 1, 45},   {1, 0, 90},    {1, -1, 135}, {0, -1, 180},
    {-1, -1, 225}, {-1, 0, 270}, {-1, 1, 315}, {0, 0, 0},
    {0.5f, 1, 30},  // the integer approximation, not the exact 26.6
};

TEST(MixSettings, SpeakerAnglesFollowTheIntegerApproximation) {
    for (const AngleCase& c : ANGLE_CASES) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.z);
        EXPECT_EQ(MixVectorAngle(c.x, c.z), c.degrees);
    }
}

struct PanOrderCase {
    int32_t mode;
    std::vector<int32_t> order;  // speaker ids; the rest of the eight entries are empty
};

// Speaker id 3 is in none of the expected orders, although the 5.1 and 7.1 modes are among the
// cases.
TEST(MixSettings, PanOrderByAngleWithoutLowFrequency) {
    const PanOrderCase cases[] = {
        {MIX_SPEAKERMODE_STEREO, {1, 0}},
        {MIX_SPEAKERMODE_5POINT1, {2, 1, 5, 4, 0}},
        {MIX_SPEAKERMODE_QUAD, {1, 5, 4, 0}},  // no centre in quad
        {MIX_SPEAKERMODE_7POINT1, {2, 1, 7, 5, 4, 6, 0}},
    };
    for (const PanOrderCase& c : cases) {
        SCOPED_TRACE(c.mode);
        // A fresh system for each case, so entries left by a wider mode cannot fill the slots that
        // should be null.
        SystemI system;
        ASSERT_EQ(system.SetSpeakerMode(c.mode), MIX_OK);
        for (size_t i = 0; i < MIX_SPEAKER_COUNT; ++i) {
            if (i < c.order.size()) {
                ASSERT_NE(system.m_panOrder[i], nullptr) << i;
                EXPECT_EQ(system.m_panOrder[i]->m_id, c.order[i]) << i;
            } else {
                EXPECT_EQ(system.m_panOrder[i], nullptr) << i;
            }
        }
    }
}

// An unknown mode is stored and reported as a success, but the channel count stays at the 6 that
// the 5.1 mode set just before.
TEST(MixSettings, UnknownSpeakerModeKeepsTheChannelCount) {
    SystemI system;
    ASSERT_EQ(system.SetSpeakerMode(MIX_SPEAKERMODE_5POINT1), MIX_OK);
    ASSERT_EQ(system.SetSpeakerMode(9), MIX_OK);
    EXPECT_EQ(system.m_speakerMode, 9);
    EXPECT_EQ(system.m_speakerChannels, 6);
}

TEST(MixSettings, ListenersFlagOnlyRealChanges) {
    SystemI system;
    MixVector forward{0, 0, 1}, turned{1, 0, 0}, up{0, 1, 0};
    // It is the index 4 that is refused: the later call on listener 0 also passes a null up vector
    // and succeeds.
    EXPECT_EQ(system.SetListener(4, nullptr, nullptr, &forward, nullptr), MIX_ERR_BAD_PARAM);
    ASSERT_EQ(system.SetListener(0, nullptr, nullptr, &forward, &up), MIX_OK);
    EXPECT_FALSE(system.m_listeners[0].m_turned);  // the same as the default
    ASSERT_EQ(system.SetListener(0, nullptr, nullptr, &turned, nullptr), MIX_OK);
    EXPECT_TRUE(system.m_listeners[0].m_turned);
    // The null up vector kept the earlier one, so right is (0,1,0) x (1,0,0) = (0,0,-1).
    const MixVector& right = system.m_listeners[0].m_right;  // up x forward
    EXPECT_FLOAT_EQ(right.x, 0);
    EXPECT_FLOAT_EQ(right.z, -1);
    EXPECT_EQ(system.Set3dSettings(1.0f, 0.0f, 1.0f), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(system.Set3dSettings(1.0f, 0.0254f, 1.0f), MIX_OK);
}

struct PeriodCase {
    uint32_t block;
    int32_t rate;
    uint32_t ms;
};

// The result is not a plain third throughout. 512 frames at 44100 last 11.6 ms and give 3, but
// 1024 at 48000 last 21.3 ms and give 10 rather than 7. 64 frames last 1.3 ms, whose third would
// round down to 0, and give 1.
TEST(MixSettings, MixerPeriodIsAThirdOfABlock) {
    const PeriodCase cases[] = {{1024, 48000, 10}, {256, 48000, 1}, {512, 44100, 3}, {512, 48000, 3}, {64, 48000, 1}};
    for (const PeriodCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.block << "@" << c.rate);
        EXPECT_EQ(OutputMixerPeriodMs(c.block, c.rate), c.ms);
    }
}

struct SizeCase {
    uint32_t frames;
    int32_t channels;
    uint32_t format;
    uint32_t bytes;
};

// PCM16 is frames x channels x 2, so 100 x 2 x 2 = 400. For format 9 the bytes equal the frames
// even with six channels, and format 0 succeeds with 0 bytes.
TEST(MixSettings, FramesToBytesByFormat) {
    const SizeCase cases[] = {
        {100, 2, MIX_FORMAT_PCM16, 400}, {100, 2, 7, 144}, {100, 6, 9, 100}, {28, 1, 8, 16}, {15, 1, 6, 16},
        {100, 2, 0, 0},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " frames, format " << c.format);
        // Starts at 1 so that the expected 0 of format 0 proves the function wrote its result.
        uint32_t bytes = 1;
        EXPECT_EQ(MixFramesToBytes(c.frames, &bytes, c.channels, c.format), MIX_OK);
        EXPECT_EQ(bytes, c.bytes);
    }
    uint32_t out = 0;
    EXPECT_EQ(MixFramesToBytes(1, &out, 1, 11), MIX_ERR_FORMAT);
    EXPECT_EQ(MixBytesToFrames(400, &out, 0, MIX_FORMAT_PCM16), MIX_ERR_BAD_PARAM);
    EXPECT_EQ(MixBytesToFrames(400, &out, 2, MIX_FORMAT_PCM16), MIX_OK);
    EXPECT_EQ(out, 100u);
}

TEST(MixSettings, AutodetectFallsBackToNoSoundWithoutOpenAL) {
    // The hook takes no system, so the name set here outlasts the systems made below; the null at
    // the end of the test clears it.
    MixTestSetOpenALLibrary("libopenal-missing.so.0");
    int32_t type = -1;
    EXPECT_EQ(MixOutputDefaultType(&type), MIX_OK);
    EXPECT_EQ(type, MIX_OUTPUT_NOSOUND);
    HMixSystem system = nullptr;
    ASSERT_EQ(MixSystemCreate(&system), MIX_OK);
    // Choosing the output succeeds even though its library is missing. The failure appears only
    // when the drivers are counted or the system is initialised, and the system must still release
    // normally after that.
    ASSERT_EQ(MixSystemSetOutput(system, MIX_OUTPUT_OPENAL), MIX_OK);
    int32_t drivers = 0;
    EXPECT_EQ(MixSystemGetDriverCount(system, &drivers), MIX_ERR_OUTPUT_INIT);
    EXPECT_EQ(MixSystemInit(system, 4, MIX_INIT_STREAM_FROM_UPDATE, nullptr), MIX_ERR_OUTPUT_INIT);
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
    MixTestSetOpenALLibrary(nullptr);
    EXPECT_EQ(MixOutputDefaultType(nullptr), MIX_ERR_BAD_PARAM);
}
