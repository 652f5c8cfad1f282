// The channels' distance gains against OpenAL Soft's for the same distance models: a tone
// from a source at a distance, rendered through OpenAL Soft's loopback device, measured
// against the same tone at the reference distance.
#include <gtest/gtest.h>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <cmath>
#include <vector>

#include "support/AudioMeasure.h"
#include "Mixer/MixChannel.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixTestFiles.h"

using namespace IMixer;

namespace {
// RMS of the left channel of a 1 kHz tone (amplitude 0.5) from a source straight ahead at
// `distance`, minimum 1 and maximum 100, as OpenAL Soft mixes it at 44.1 kHz.
double OpenALSoftRms(ALenum model, float distance) {
    // A loopback device mixes only when asked and into memory, so no sound hardware is needed. A
    // failure returns -1, which the caller's checks on the RMS catch.
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (!device) return -1;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                 ALC_FREQUENCY, 44100, 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // The al calls below act on the current context, so this has to come before them.
    alcMakeContextCurrent(context);
    alDistanceModel(model);
    std::vector<int16_t> tone(44100);
    // One second holds exactly 1000 cycles, so the looped buffer joins without a step.
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = (int16_t)(16384 * std::sin(2 * M_PI * 1000.0 * (double)i / 44100));
    ALuint buffer = 0, source = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, tone.data(), (ALsizei)(tone.size() * 2), 44100);
    alGenSources(1, &source);
    alSourcei(source, AL_BUFFER, (ALint)buffer);
    alSourcei(source, AL_LOOPING, AL_TRUE);
    alSourcef(source, AL_REFERENCE_DISTANCE, 1.0f);
    alSourcef(source, AL_MAX_DISTANCE, 100.0f);
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
    // OpenAL's default listener looks along negative z, so this is straight ahead.
    alSource3f(source, AL_POSITION, 0, 0, -distance);
    alSourcePlay(source);
    std::vector<int16_t> out(16384 * 2);
    alcRenderSamplesSOFT(device, out.data(), 4096);  // past the gain ramp of the start
    // This overwrites the first 4096 frames, so only the settled tone is measured.
    alcRenderSamplesSOFT(device, out.data(), 16384);
    double rms = AudioRms(out.data(), 16384, 2, 0, 1.0 / 32768);
    // OpenAL keeps an error until it is read, so one check covers the calls above. It must run
    // while the context is still current.
    if (alGetError() != AL_NO_ERROR) rms = -1;
    // The source goes first, because a buffer still attached to a source cannot be deleted.
    alDeleteSources(1, &source);
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
    return rms;
}

// Nothing is rendered on this side: the gain is read from the channel after one update has worked
// it out from the position and the distances.
float ChannelGain(HMixSystem system, uint32_t rolloff, float distance) {
    // Static, so the samples outlive the call. 2000 samples of two bytes are the 4000 bytes
    // described to MixTestRawInfo.
    static std::vector<int16_t> s_pcm(2000, 100);
    MixCreateSoundInfo info = MixTestRawInfo(4000);
    HMixSound sound = nullptr;
    EXPECT_EQ(MixSystemCreateSound(system, (const char*)s_pcm.data(),
                                   (MIX_TEST_GAME_LOOP & ~MIX_MODE_2D) | MIX_MODE_3D | rolloff, &info, &sound),
              MIX_OK);
    HMixChannel handle = 0;
    EXPECT_EQ(MixSystemPlaySound(system, MIX_CHANNEL_FREE, sound, false, &handle), MIX_OK);
    EXPECT_EQ(MixChannelSet3dMinMaxDistance(handle, 1, 100), MIX_OK);
    MixVector at = {0, 0, distance};
    EXPECT_EQ(MixChannelSet3dAttributes(handle, &at, nullptr), MIX_OK);
    EXPECT_EQ(MixSystemUpdate(system), MIX_OK);
    ChannelI* channel = nullptr;
    EXPECT_EQ(system->ValidateChannel(handle, &channel), MIX_OK);
    // A handle that does not resolve gives -1, which no expected ratio comes near.
    float gain = channel ? channel->m_distanceGain : -1;
    MixSoundRelease(sound);
    return gain;
}
}  // namespace

TEST(MixRolloff, DistanceGainsMatchOpenALSoft) {
    HMixSystem system = MixTestSoundSystem();
    struct Case {
        uint32_t rolloff;
        ALenum model;
        float distance;
    };
    // With minimum 1 and maximum 100 the inverse model gives 1 / distance: 0.1 at 10 and 0.4 at
    // 2.5. The linear one gives 1 - (distance - 1) / 99: about 0.909 at 10 and 0.404 at 60.
    const Case cases[] = {
        {MIX_MODE_3D_LOG_ROLLOFF, AL_INVERSE_DISTANCE_CLAMPED, 10},
        {MIX_MODE_3D_LOG_ROLLOFF, AL_INVERSE_DISTANCE_CLAMPED, 2.5f},
        {MIX_MODE_3D_LINEAR_ROLLOFF, AL_LINEAR_DISTANCE_CLAMPED, 10},
        {MIX_MODE_3D_LINEAR_ROLLOFF, AL_LINEAR_DISTANCE_CLAMPED, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.rolloff << std::dec << " at " << c.distance);
        // Dividing by the level at the reference distance, where the gain is 1, cancels the tone's
        // own level and the panning, leaving only the distance gain.
        double near = OpenALSoftRms(c.model, 1.0f);
        double far = OpenALSoftRms(c.model, c.distance);
        // This rules out both the -1 of a failure and silence before the division below.
        ASSERT_GT(near, 0.1);
        ASSERT_GE(far, 0.0);
        EXPECT_NEAR(ChannelGain(system, c.rolloff, c.distance), far / near, 0.005);
    }
    EXPECT_EQ(MixSystemRelease(system), MIX_OK);
}
