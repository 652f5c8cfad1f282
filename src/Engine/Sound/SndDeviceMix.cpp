// The mixing-library device: every buffer is a library sound made from memory, every play a
// library channel; the library mixes in software and feeds its output (OpenAL by default).
// The library takes no lock of its own on its entry points, and both the interactive and
// the decode thread call this device, so one device lock is held around every library call
// (and around the shared silent source buffer). Reference counts change atomically outside it.
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDeviceTestHooks.h"
#include "Engine/Sound/SndStartInternal.h"

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Mixer/Mixer.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <iterator>
#include <vector>

namespace {

// Passed both as the number of software channels and as the channel count of MixSystemInit, so the
// two limits agree.
constexpr int32_t MIX_DEVICE_CHANNELS = 128;
// The size of one output block. MixBufferCount chooses how many are queued: 4 blocks make 4096, 10
// make 10240, trading delay against tolerance of late mixing.
constexpr uint32_t MIX_DEVICE_BLOCK = 1024;
// Streams and other buffers without data start from this many zero bytes: 8 s of 44.1 kHz
// 16-bit stereo, the longest ring the sound system makes.
constexpr uint32_t MIX_DEVICE_SILENT_BYTES = 1411200;
constexpr uint32_t MIX_DEVICE_CAPS_EMULATED = 0x2;
constexpr uint32_t MIX_DEVICE_CAPS_EAX2 = 0x100;
constexpr uint32_t MIX_DEVICE_CAPS_EAX3 = 0x200;
constexpr uint32_t MIX_DEVICE_CAPS_EAX4 = 0x400;
// One world unit is an inch.
constexpr float MIX_DEVICE_METRES_PER_UNIT = 0.0254f;
// Counts the terminator. SndMixMatchPrimary writes a name of this size into its caller's array,
// which is declared as 48, so the two numbers must change together.
constexpr size_t MIX_DEVICE_NAME_CHARS = 48;

// Indexed by EAX kind. SndMixEaxKindName checks the range before it reads the table.
const char* const EAX_KIND_NAMES[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};

// One library sound, shared by a buffer and its duplicates.
struct CMixSample {
    // Counts the CMixSound objects that point here, not their users: CreateSound starts it at one,
    // DuplicateSound adds one, and the last CMixSound to go releases m_sound.
    std::atomic<uint32_t> m_refCount{1};
    HMixSound m_sound = nullptr;
    // Tells Unlock that the bytes it is given need the sign flip.
    bool m_eightBit = false;
};

// One playable instance. It has its own count and its own channel, so duplicates can play the same
// sample side by side with different volume, pan and position.
struct CMixSound : SndDeviceSound {
    std::atomic<uint32_t> m_refCount{1};
    CMixSample* m_sample = nullptr;
    // Handle 0 would reach channel slot 0 of the first system whatever plays there, so a
    // sound without a channel never passes it to the library.
    HMixChannel m_channel = 0;
    // Set once a play gets a channel and not cleared afterwards. It means that m_channel holds a
    // handle the library issued, not that the sound is still audible; IsPlaying asks the library
    // for that.
    bool m_hasChannel = false;

    HMixSound GetSound() const { return m_sample ? m_sample->m_sound : nullptr; }
    bool GetChannel() const { return m_hasChannel; }
};

// Not recursive: a method that holds it must not call another that takes it, or the thread blocks
// on itself. Play ends its first locked block before SetVolume for this reason.
std::mutex s_lock;
// Null until Initialize creates it and again after Shutdown.
HMixSystem s_system;
char s_deviceName[MIX_DEVICE_NAME_CHARS];
char s_vendorName[MIX_DEVICE_NAME_CHARS];
int s_eaxKind;
int s_eaxLevel;
// The highest level reported. With the default of 3 a driver of kind 4 gives level 3, while
// s_eaxKind keeps the 4 for the error report.
int s_eaxLimit = 3;
int32_t s_driverCount;
int32_t s_count2d;
int32_t s_count3d;
int s_speakerLayout;
int s_forceStereo;
// Stays set through Shutdown, so a device that is initialized again does not add a second section
// to the error report.
bool s_infoWritten;
uint8_t s_silent[MIX_DEVICE_SILENT_BYTES];
float s_minScale = 0.15f;
float s_maxScale = 15.0f;
float s_defaultDistance = 600.0f;
float s_rolloff = 1.0f;

// The cast is unchecked: the sound must come from this device's CreateSound or DuplicateSound, not
// from another device.
CMixSound* MixSound(SndDeviceSound* sound) {
    ASSERT_TEXT(sound, "mixsound");
    return static_cast<CMixSound*>(sound);
}

// The library's signed 8-bit samples are the wave format's unsigned ones with the top bit
// flipped; flipping twice gives the original back.
void MixFlipEightBit(void* data, uint32_t bytes) {
    uint8_t* p = static_cast<uint8_t*>(data);
    // Unsigned silence 0x80 becomes 0x00, and the peak 0xFF becomes 0x7F.
    for (uint32_t i = 0; i < bytes; ++i) p[i] ^= 0x80;
}

// At most 47 characters and the terminator; longer driver names are cut.
void MixSetName(char* out, const char* name) {
    // The bound keeps n at 47 or less, so the terminator falls at index 47 at the latest; out must
    // have room for 48.
    size_t n = strnlen(name, MIX_DEVICE_NAME_CHARS - 1);
    memcpy(out, name, n);
    out[n] = 0;
}

// Tests the highest bit first because a driver may report several: caps 0x700 give 4, and 0x100
// alone gives 2.
int MixEaxKind(uint32_t caps) {
    if (caps & MIX_DEVICE_CAPS_EAX4) return 4;
    if (caps & MIX_DEVICE_CAPS_EAX3) return 3;
    if (caps & MIX_DEVICE_CAPS_EAX2) return 2;
    return 0;
}

// Reads every driver of the system. Caller holds s_lock.
std::vector<SndMixDriver> MixReadDrivers() {
    // A negative count converted to size_t would ask for an enormous vector; clamping it to 0
    // gives an empty list, and the loop below then does not run.
    std::vector<SndMixDriver> drivers(size_t(std::max(s_driverCount, 0)));
    for (int32_t i = 0; i < s_driverCount; ++i) {
        SndMixDriver& d = drivers[size_t(i)];
        MixSystemGetDriverInfo(s_system, i, d.name, sizeof(d.name), nullptr);
        // Ends the name inside its array however long the driver's name is, since
        // SndMixMatchPrimary compares it with strcmp.
        d.name[sizeof(d.name) - 1] = 0;
        MixSystemGetDriverCaps(s_system, i, &d.caps, &d.minHz, &d.maxHz, &d.speakerMode);
    }
    return drivers;
}

int MixSpeakerLayout(int32_t mode) {
    switch (mode) {
    case MIX_SPEAKERMODE_SURROUND: return 2;
    case MIX_SPEAKERMODE_5POINT1: return 3;
    case MIX_SPEAKERMODE_7POINT1: return 4;
    default: return 0;  // quad too: the sound system has no quad placement
    }
}

// The order of the tests sets the priority: an emulated driver gets 10 blocks even when the
// fast-buffers key is set, and the key overrides the quality. Otherwise quality 0 or 1 gives 8, 2
// gives 6 and anything higher 4.
int32_t MixBufferCount(uint32_t caps) {
    if (caps & MIX_DEVICE_CAPS_EMULATED) return 10;
    if (SndGetValue(SND_KEY_FAST_BUFFERS)) return 4;
    int quality = SndGetQuality();
    return quality < 2 ? 8 : quality == 2 ? 6 : 4;
}

// Returns the 0 that Initialize reports as failure, so each failing step can log and leave in one
// statement.
int MixInitFailed() {
    LogMsgA(LOG_ERROR, "Unable to initialize QMix.");
    return 0;
}

class CMixDevice final : public CSndDevice {
public:
    // The caller must already hold a reference; raising a count that has reached zero would not
    // bring the sound back.
    void AddRefSound(SndDeviceSound* sound) override { MixSound(sound)->m_refCount.fetch_add(1); }

    // Returns a sound with one reference, or null when there is no system or the library refuses.
    // A width other than 8 bits is described to the library as 16-bit PCM.
    SndDeviceSound* CreateSound(uint32_t flags, const WAVEFORMATEX* format, uint32_t bytes, const void* data) override {
        uint32_t mode = SndMixOpenMode(flags);
        bool eightBit = format->wBitsPerSample == 8;
        MixCreateSoundInfo info{};
        info.m_size = MIX_CREATE_SOUND_INFO_SIZE;
        info.m_length = bytes;
        info.m_channels = format->nChannels;
        info.m_defaultFrequency = int32_t(format->nSamplesPerSec);
        info.m_format = eightBit ? MIX_FORMAT_PCM8 : MIX_FORMAT_PCM16;

        std::vector<uint8_t> flipped;
        const void* source = data;
        if (data && eightBit) {
            // The caller's data is const, so the flip is done on a copy. The vector is declared at
            // method level to outlive the create call that reads it.
            flipped.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + bytes);
            MixFlipEightBit(flipped.data(), bytes);
            source = flipped.data();
        }
        HMixSound mixSound = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_lock);
            if (!source) {
                // The library is told to read this many bytes from s_silent, so a longer request
                // would run past the array.
                ASSERT_TEXT(bytes <= MIX_DEVICE_SILENT_BYTES, "arrsize(buffer) >= bytes");
                memset(s_silent, 0, sizeof(s_silent));  // zero is silence in both sample widths
                source = s_silent;
            }
            // A missing system is tested first, so the library is not called with a null one. The
            // guard drops the lock on the early return too.
            if (!s_system || MixSystemCreateSound(s_system, static_cast<const char*>(source), mode, &info, &mixSound))
                return nullptr;
        }
        CMixSample* sample = new CMixSample;
        sample->m_sound = mixSound;
        sample->m_eightBit = eightBit;
        CMixSound* sound = new CMixSound;
        sound->m_sample = sample;
        return sound;
    }

    // Does nothing when there is no system, so it can be called twice. Clearing s_system is what
    // lets a later Initialize create a new one.
    void Shutdown() override {
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_system) return;
        MixSystemRelease(s_system);
        s_system = nullptr;
    }

    // Shares the sample data but starts with no channel and a count of its own. The caller's
    // reference to the source sound keeps the sample alive while its count is raised.
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override {
        CMixSample* sample = MixSound(sound)->m_sample;
        sample->m_refCount.fetch_add(1);
        CMixSound* copy = new CMixSound;
        copy->m_sample = sample;
        return copy;
    }

    int HasDeviceError() override { return 0; }
    // Sounds are opened with MIX_MODE_SOFTWARE, so none occupies a hardware voice.
    int GetHardwareVoicesInUse() override { return 0; }
    const char* GetDeviceName() override { return s_deviceName; }
    int GetEaxLevel() override { return s_eaxLevel; }
    int GetChannelCount2d() override { return s_count2d; }
    int GetChannelCount3d() override { return s_count3d; }

    // Returns 0 and leaves *bytePosition untouched when the sound has no channel, so check the
    // result before using the position.
    int GetPlayPosition(SndDeviceSound* sound, uint32_t* bytePosition) override {
        CMixSound* mix = MixSound(sound);
        if (!mix->GetChannel()) return 0;
        std::lock_guard<std::mutex> lock(s_lock);
        return MixChannelGetPosition(mix->m_channel, bytePosition, MIX_UNIT_PCM_BYTES) == MIX_OK;
    }

    int GetSpeakerLayout() override { return s_speakerLayout; }
    const char* GetVendorName() override { return s_vendorName; }

    // Sets the device up in stages: create the system, identify the real driver, choose speaker
    // mode, block count and output, then start with MixSystemInit and read the channel counts. A
    // failure after creation leaves s_system in place, and the next call carries on with it
    // instead of creating another.
    int Initialize() override {
        if (!SndGetWindow()) return MixInitFailed();
        std::lock_guard<std::mutex> lock(s_lock);
        if (!s_system && MixSystemCreate(&s_system)) return MixInitFailed();
        // These placeholders stay if no driver matches, because SndMixMatchPrimary writes its
        // outputs only on a match.
        MixSetName(s_deviceName, "Unknown Device");
        MixSetName(s_vendorName, "Unknown Vendor");
        MixSystemGetDriverCount(s_system, &s_driverCount);
        std::vector<SndMixDriver> drivers = MixReadDrivers();
        SndMixMatchPrimary(drivers.data(), uint32_t(drivers.size()), s_eaxLimit, s_deviceName, &s_eaxKind,
                           &s_eaxLevel);
        if (MixSystemSetSoftwareChannels(s_system, MIX_DEVICE_CHANNELS)) return MixInitFailed();
        uint32_t caps = 0;
        int32_t speakerMode = 0;
        // Driver 0 supplies the speaker mode and the emulated bit that decides the block count;
        // its frequency range is not needed, hence the nulls.
        if (MixSystemGetDriverCaps(s_system, 0, &caps, nullptr, nullptr, &speakerMode)) return MixInitFailed();
        s_speakerLayout = MixSpeakerLayout(speakerMode);
        MixSystemSetSpeakerMode(s_system, s_forceStereo ? MIX_SPEAKERMODE_STEREO : speakerMode);
        MixSystemSetDspBufferSize(s_system, MIX_DEVICE_BLOCK, MixBufferCount(caps));
        if (SndGetValue(SND_KEY_OUTPUT_WINMM)) {
            MixSystemSetOutput(s_system, MIX_OUTPUT_WINMM);
            // Replaces the count set just above: WinMM output gets 10 blocks whatever the quality
            // or the fast-buffers key says. WinMM also wins if both output keys are set.
            MixSystemSetDspBufferSize(s_system, MIX_DEVICE_BLOCK, 10);
        } else if (SndGetValue(SND_KEY_OUTPUT_ASIO)) {
            MixSystemSetOutput(s_system, MIX_OUTPUT_ASIO);
        }
        if (MixSystemInit(s_system, MIX_DEVICE_CHANNELS, 0, nullptr)) return MixInitFailed();
        if (MixSystemGetHardwareChannels(s_system, &s_count2d, &s_count3d, nullptr)) return MixInitFailed();
        if (!s_infoWritten) {
            s_infoWritten = true;
            char text[256];
            snprintf(text, sizeof(text),
                     "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n", s_count3d,
                     s_count2d, SndMixEaxKindName(s_eaxKind), s_driverCount);
            ErrReportAddSection("DirectSound Device Info", text);
        }
        return 1;
    }

    // A range that wraps round the end of the buffer comes back as two parts. The library takes
    // both pointers and then both lengths, unlike this method's own alternating order.
    int Lock(SndDeviceSound* sound, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
             uint32_t* bytes2) override {
        CMixSound* mix = MixSound(sound);
        ASSERT_TEXT(mix->GetSound(), "mixsound && mixsound->GetSound()");
        std::lock_guard<std::mutex> lock(s_lock);
        return MixSoundLock(mix->GetSound(), offset, bytes, part1, part2, bytes1, bytes2) == MIX_OK;
    }

    // The channel is started paused, given its volume, looping, pan, pitch and position, and
    // released last, so nothing is heard with default settings. Returns 0 if the library cannot
    // start the sound, and in that case m_channel is left as it was.
    int Play(const SndPlayInfo* info, const WAVEFORMATEX* format, SndDeviceSound* sound) override {
        CMixSound* mix = MixSound(sound);
        ASSERT_TEXT(mix->GetSound(), "mixsound && mixsound->GetSound()");
        {
            std::lock_guard<std::mutex> lock(s_lock);
            HMixChannel channel = 0;
            if (MixSystemPlaySound(s_system, MIX_CHANNEL_FREE, mix->GetSound(), true, &channel)) return 0;
            mix->m_channel = channel;
            mix->m_hasChannel = true;
        }
        // Called between two locked blocks because it takes s_lock itself. It must also follow the
        // channel assignment, since it does nothing for a sound without one.
        SetVolume(sound, info->volume);
        std::lock_guard<std::mutex> lock(s_lock);
        // -1 repeats without end. Streams need it as well, because their buffer is a ring that is
        // refilled while it plays; StopLooping sets the count back to 0.
        if (info->flags & (SND_FLAG_LOOPING | SND_FLAG_STREAMING)) MixChannelSetLoopCount(mix->m_channel, -1);
        if (info->flags & SND_FLAG_PAN) MixChannelSetPan(mix->m_channel, info->pan);
        // The ratio scales the format's own rate: 22050 Hz at 1.5 plays at 33075 Hz. SetFrequency
        // takes an absolute rate instead.
        if (info->flags & SND_FLAG_FREQUENCY)
            MixChannelSetFrequency(mix->m_channel, float(format->nSamplesPerSec) * info->frequencyRatio);
        if (info->flags & SND_FLAG_3D) {
            float d = (info->flags & SND_FLAG_DISTANCE) ? info->distance : s_defaultDistance;
            // With the initial settings a sound without its own distance uses 600, which gives a
            // minimum of 90 and a maximum of 9000 units.
            MixChannelSet3dMinMaxDistance(mix->m_channel, d * s_minScale, d * s_maxScale);
            MixVector position = {info->position[0], info->position[1], info->position[2]};
            // Sources and listener are all given zero velocity, so their movement causes no pitch
            // shift.
            MixVector still = {0, 0, 0};
            MixChannelSet3dAttributes(mix->m_channel, &position, &still);
        }
        MixChannelSetPaused(mix->m_channel, false);
        return 1;
    }

    int IsPlaying(SndDeviceSound* sound) override {
        CMixSound* mix = MixSound(sound);
        // A play that found no free channel leaves none; the sound simply is not playing.
        if (!mix->GetChannel()) return 0;
        std::lock_guard<std::mutex> lock(s_lock);
        // Starts false because the call's result is not checked: if the library writes nothing,
        // the sound counts as not playing.
        bool playing = false;
        MixChannelIsPlaying(mix->m_channel, &playing);
        return playing ? 1 : 0;
    }

    // Two counts are unwound in turn. With an original and one duplicate the sample count is 2:
    // the last release of the original deletes its CMixSound and leaves the sample at 1, and the
    // last release of the duplicate frees the library sound too.
    void ReleaseSound(SndDeviceSound* sound) override {
        CMixSound* mix = MixSound(sound);
        // fetch_sub returns the value before the subtraction, so exactly one thread sees 1 and
        // does the clean-up, without needing the lock.
        uint32_t prevCount = mix->m_refCount.fetch_sub(1);
        ASSERT_TEXT(prevCount, "prevCount");
        if (prevCount != 1) return;
        CMixSample* sample = mix->m_sample;
        if (sample->m_refCount.fetch_sub(1) == 1) {
            {
                std::lock_guard<std::mutex> lock(s_lock);
                MixSoundRelease(sample->m_sound);
            }
            delete sample;
        }
        if (mix->m_hasChannel) {
            std::lock_guard<std::mutex> lock(s_lock);
            MixChannelStop(mix->m_channel);
        }
        delete mix;
    }

    // Read by Initialize alone, so a new limit changes the reported level only at the next
    // Initialize.
    void SetEaxLevelLimit(int level) override { s_eaxLimit = level; }
    void SetOption(int) override {}
    // Like the EAX limit, this takes effect when Initialize next sets the speaker mode.
    void SetForceStereo(int on) override { s_forceStereo = on; }

    // Needs a created system. The scales and the default distance are applied by Play, so channels
    // already started keep the distances they were given.
    void Set3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) override {
        s_rolloff = rolloff;
        s_minScale = minScale;
        s_maxScale = maxScale;
        s_defaultDistance = defaultDistance;
        std::lock_guard<std::mutex> lock(s_lock);
        ASSERT_TEXT(s_system, "s_system");
        // The library receives the length of a unit along with the rolloff: 100 units count as
        // 2.54 m.
        MixSystemSet3dSettings(s_system, 1.0f, MIX_DEVICE_METRES_PER_UNIT, rolloff);
    }

    void ClearDeviceError() override {}

    void StopLooping(SndDeviceSound* sound) override {
        CMixSound* mix = MixSound(sound);
        if (!mix->GetChannel()) return;
        std::lock_guard<std::mutex> lock(s_lock);
        // Ends the repetition without stopping the channel, so the sound is not cut off here.
        MixChannelSetLoopCount(mix->m_channel, 0);
    }

    void Update() override {
        std::lock_guard<std::mutex> lock(s_lock);
        ASSERT_TEXT(s_system, "s_system");
        MixSystemUpdate(s_system);
    }

    void SetFrequency(SndDeviceSound* sound, uint32_t hz) override {
        CMixSound* mix = MixSound(sound);
        if (!mix->GetChannel()) return;
        std::lock_guard<std::mutex> lock(s_lock);
        MixChannelSetFrequency(mix->m_channel, float(hz));
    }

    // World z points down; the library's up is then -z.
    void SetListener(const float position[3], const float front[3]) override {
        MixVector p = {position[0], position[1], position[2]};
        MixVector f = {front[0], front[1], front[2]};
        MixVector still = {0, 0, 0};
        MixVector up = {0, 0, -1};
        std::lock_guard<std::mutex> lock(s_lock);
        ASSERT_TEXT(s_system, "s_system");
        MixSystemSet3dListener(s_system, 0, &p, &still, &f, &up);
    }

    void SetReverbEnvironment(const SndReverbProps*) override {}

    void SetPan(SndDeviceSound* sound, float pan) override {
        CMixSound* mix = MixSound(sound);
        if (!mix->GetChannel()) return;
        std::lock_guard<std::mutex> lock(s_lock);
        MixChannelSetPan(mix->m_channel, pan);
    }

    void SetPosition3d(SndDeviceSound* sound, const float position[3]) override {
        CMixSound* mix = MixSound(sound);
        if (!mix->GetChannel()) return;
        MixVector p = {position[0], position[1], position[2]};
        MixVector still = {0, 0, 0};
        std::lock_guard<std::mutex> lock(s_lock);
        ASSERT_TEXT(s_system, "s_system");
        MixChannelSet3dAttributes(mix->m_channel, &p, &still);
    }

    void SetSoundEnvironment(SndDeviceSound*, const SndSoundEnvProps*) override {}

    void SetVolume(SndDeviceSound* sound, int32_t volume) override {
        CMixSound* mix = MixSound(sound);
        if (!mix->GetChannel()) return;
        // Volumes above 0 are treated as 0, so a sound cannot be amplified, and those below
        // SND_UNITS_SILENT are raised to it before the conversion to a linear gain.
        float gain = SndUnitsToVolume(std::clamp(volume, SND_UNITS_SILENT, 0));
        std::lock_guard<std::mutex> lock(s_lock);
        MixChannelSetVolume(mix->m_channel, gain);
    }

    // Takes back the parts that Lock returned. For 8-bit sounds every byte of both parts is
    // flipped, so the caller must have written unsigned samples to the whole of each.
    void Unlock(SndDeviceSound* sound, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2, uint32_t) override {
        CMixSound* mix = MixSound(sound);
        if (mix->m_sample->m_eightBit) {
            // Has to happen before MixSoundUnlock, while the pointers still belong to the caller.
            // The second part is null when the range did not wrap.
            if (part1) MixFlipEightBit(part1, bytes1);
            if (part2) MixFlipEightBit(part2, bytes2);
        }
        std::lock_guard<std::mutex> lock(s_lock);
        MixSoundUnlock(mix->GetSound(), part1, part2, bytes1, bytes2);
    }
};

CMixDevice s_mixDevice;

}  // namespace

// The device is a static object that the caller must not delete. Its state is in the s_ variables
// rather than in members, so a second instance would share it.
CSndDevice* SndMixDevice() { return &s_mixDevice; }

// Raw PCM from memory, mixed in software; 3-D with world-relative positions or 2-D; looping
// for anything the device loops.
uint32_t SndMixOpenMode(uint32_t flags) {
    uint32_t mode = MIX_MODE_OPEN_RAW | MIX_MODE_OPEN_MEMORY | MIX_MODE_SOFTWARE;
    mode |= (flags & SND_FLAG_3D) ? (MIX_MODE_3D | MIX_MODE_3D_WORLD_RELATIVE) : MIX_MODE_2D;
    // The loop mode is fixed when the sound is created; Play later sets the repeat count on the
    // channel.
    mode |= (flags & SND_DEVICE_LOOP_MASK) ? MIX_MODE_LOOP_NORMAL : MIX_MODE_LOOP_OFF;
    return mode;
}

// The real device behind the primary driver: the first later driver that reports exactly
// the primary's caps, frequencies and speaker mode (the primary is only an alias). Before
// the primary is seen the reference is {0, 0, 0, stereo}.
bool SndMixMatchPrimary(const SndMixDriver* drivers, uint32_t count, int limit, char name[48], int* eaxKind,
                        int* eaxLevel) {
    SndMixDriver reference{};
    reference.speakerMode = MIX_SPEAKERMODE_STEREO;
    auto same = [](const SndMixDriver& a, const SndMixDriver& b) {
        return a.caps == b.caps && a.minHz == b.minHz && a.maxHz == b.maxHz && a.speakerMode == b.speakerMode;
    };
    for (uint32_t i = 0; i < count; ++i) {
        if (strcmp(drivers[i].name, "Primary Sound Driver") == 0) {
            reference = drivers[i];
            // Without this the primary would be compared with itself and its alias name returned.
            continue;
        }
        if (same(drivers[i], reference)) {
            MixSetName(name, drivers[i].name);
            *eaxKind = MixEaxKind(drivers[i].caps);
            *eaxLevel = std::min(*eaxKind, limit);
            return true;
        }
    }
    return false;
}

const char* SndMixEaxKindName(int kind) {
    // Kinds outside 0 to 5, such as -1 or 6, give "None" instead of reading past the table.
    return kind >= 0 && kind < int(std::size(EAX_KIND_NAMES)) ? EAX_KIND_NAMES[kind] : "None";
}

// The lock covers only the reading of the pointer. Calls made through it are outside s_lock, and
// it must not be used after Shutdown.
IMixer::SystemI* SndMixDeviceSystem() {
    std::lock_guard<std::mutex> lock(s_lock);
    return s_system;
}
