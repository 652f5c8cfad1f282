// What the DirectSound output's files share: the output's own block (kept in the plug-in
// data the core zero-fills), the hardware sample and voice classes, and the EAX and
// capture operations. The mix itself goes through one looping secondary buffer that the
// core's polled mixer thread refills; everything else runs on the thread that drives the
// system.
#pragma once

#include <cstdint>

#include "Mixer/MixChannelReal.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"
#include "Platform/DSound/DSound.h"

namespace IMixer {

class ChannelDSound;
class SampleDSound;
struct MixWaveFormat;

// EAX generations; the numbers also pick the voice variant.
enum : int32_t { MIX_DS_EAX_NONE = 0, MIX_DS_EAX_4 = 2, MIX_DS_EAX_3 = 3, MIX_DS_EAX_2 = 4 };

// Capability bits the output reports to the core.
enum : uint32_t {
    MIX_DS_CAPS_HARDWARE = 0x1,
    MIX_DS_CAPS_EMULATED = 0x2,
    MIX_DS_CAPS_FORMATS = 0xFC,  // multichannel, 8/16/24/32-bit and float
    MIX_DS_CAPS_EAX2 = 0x100,
    MIX_DS_CAPS_EAX3 = 0x200,
    MIX_DS_CAPS_EAX4 = 0x400,
};

constexpr int32_t MIX_DS_MAX_DRIVERS = 32;
constexpr uint32_t MIX_DS_INIT_ALGORITHMS = 0x200 | 0x400 | 0x800;  // software 3-D algorithms
constexpr uint32_t MIX_DS_MODE_DIRECT = MIX_MODE_ONE_INSTANCE;      // the voice plays the sample's own buffer

// The output's block. The core allocates it zero-filled and frees it without running a
// destructor, so it holds only plain fields; close releases what they point to.
struct OutputDSound {
    bool m_loaded, m_desktopWindow, m_deferredCommit;
    uint32_t m_initFlags;
    int32_t m_version;  // 3, 8 or 9
    DsLibrary* m_library;
    DsLibrary* m_library3d;
    DsCreateFunc m_create;
    DsEnumerateFunc m_enumerate;
    DsEnumerateFunc m_captureEnumerate;
    DsCaptureCreateFunc m_captureCreate;
    DsDevice* m_device;
    Ds3DListener* m_listener;
    DsCaptureDevice* m_captureDevice;
    DsCaptureBuffer* m_captureBuffer;
    int32_t m_eaxLevel;
    uint32_t m_eaxMask;  // listener properties that answered both get and set (EAX 2, 3)
    DsPropertySet* m_eaxProperties;
    SampleDSound* m_eaxProbe;
    SampleDSound* m_mixBuffer;
    ChannelDSound** m_voices2d;
    ChannelDSound** m_voices3d;
    int32_t m_count2d, m_count3d;
    uint32_t m_blockLength;
    int32_t m_bufferCount;  // with the blocks added to reach 500 ms
    bool m_noHardware2d, m_noHardware3d;
    float m_minFrequency, m_maxFrequency;
    uint32_t m_hwBytes, m_hwPeak;
    float m_lastDoppler, m_lastDistance, m_lastRolloff;
    int32_t m_speakerMode;
    int32_t m_driverCount;
    char* m_driverNames[MIX_DS_MAX_DRIVERS];
    DsGuid m_driverIds[MIX_DS_MAX_DRIVERS];
    int32_t m_recordDriverCount;
    char* m_recordDriverNames[MIX_DS_MAX_DRIVERS];
    DsGuid m_recordDriverIds[MIX_DS_MAX_DRIVERS];
};

inline OutputDSound* DsOf(MixOut out) { return out ? (OutputDSound*)out->m_pluginData : nullptr; }
inline Output* DsBaseOf(MixOut out) { return out ? out->m_output : nullptr; }

// Output (MixOutputDs.cpp). Load does nothing once loaded; 60 when the library or its
// creation entry is missing. The driver list is the enumeration's, kept until close.
MIX_RESULT DsLoad(OutputDSound* ds);
MIX_RESULT DsEnumerate(MixOut out);
MIX_RESULT DsClose(MixOut out);

// A sound card buffer holding one sound: played by hardware voices, or carrying the mix
// or the EAX probe.
class SampleDSound : public Sample {
public:
    MIX_RESULT Release(bool freeObject = true) override;
    // 37 without a buffer or for an argument the device refuses; 57 for any other failure.
    MIX_RESULT LockData(uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                        uint32_t* len2) override;
    // 8-bit data turns unsigned here, as the device plays it.
    MIX_RESULT UnlockData(void* ptr1, void* ptr2, uint32_t len1, uint32_t len2) override;

    DsBuffer* m_buffer = nullptr;
    Ds3DBuffer* m_buffer3d = nullptr;  // only for 3-D samples played directly
    OutputDSound* m_ds = nullptr;
    uint32_t m_bufferBytes = 0;
    bool m_softwareLocated = false;
};

// The output's createSample slot (mode, format record or null, in/out sample).
MIX_RESULT DsCreateSample(MixOut out, uint32_t mode, void* format, void** sample);
// The output's own samples (mix buffer, EAX probe): made through DsCreateSample from a
// format of `frames` frames and handed back with the system set. Null on failure (`result`).
SampleDSound* DsMakeSample(MixOut out, uint32_t mode, uint32_t format, int32_t channels, int32_t rate,
                           uint32_t frames, MIX_RESULT* result);

// A hardware voice. The variants differ only in how reverb records reach the card.
class ChannelDSound : public ChannelReal {
public:
    MIX_RESULT Init(int32_t index, SystemI* system, Output* output, DSPI* target) override;
    MIX_RESULT SetupSound(SoundI* sound) override;
    MIX_RESULT Start() override;
    MIX_RESULT Stop(bool reset, bool markStopped, bool immediate) override;
    MIX_RESULT SetPaused(bool paused) override;
    MIX_RESULT SetVolume(float volume) override;
    MIX_RESULT SetFrequency(float frequency) override;
    MIX_RESULT SetPan(float pan, float frontBack) override;
    MIX_RESULT SetPosition(uint32_t position, uint32_t unit) override;
    MIX_RESULT GetPosition(uint32_t* position, uint32_t unit) override;
    MIX_RESULT Set3DAttributes() override;
    MIX_RESULT Set3DMinMaxDistance() override;
    MIX_RESULT Set3DOcclusion(float direct, float reverb) override;
    MIX_RESULT IsPlaying(bool* playing) override;
    MIX_RESULT SetMode(uint32_t mode) override;

    // Opens the voice's property set when needed (78 when it cannot).
    MIX_RESULT OpenProperties();
    uint32_t PlayFlags() const;
    uint32_t ApplyMode();  // deferred unless reserved-not-started or paused
    SampleDSound* PlayedSample() const;

    OutputDSound* m_ds = nullptr;
    DsBuffer* m_buffer = nullptr;
    Ds3DBuffer* m_buffer3d = nullptr;
    DsPropertySet* m_properties = nullptr;
    bool m_softwareLocated = false;
    int32_t m_eaxLevel = MIX_DS_EAX_NONE;  // the variant's generation; 2-D voices have none
};

class ChannelDSoundEax4 : public ChannelDSound {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
};
class ChannelDSoundEax3 : public ChannelDSound {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
};
class ChannelDSoundEax2 : public ChannelDSound {
public:
    MIX_RESULT SetReverbProperties(const MixChannelReverb* record) override;
    MIX_RESULT GetReverbProperties(MixChannelReverb* record) override;
};

// EAX (MixOutputDsEax.cpp). A probe keeps its property set and probe sample open in the
// output when it finds its generation; a failed probe leaves nothing open.
bool DsEaxProbe4(MixOut out);
bool DsEaxProbe3(MixOut out);
bool DsEaxProbe2(MixOut out);
void DsEaxRelease(MixOut out);  // by the output's level
MIX_RESULT DsReverbSetProperties(MixOut out, int32_t instance, const void* properties);

// Capture (MixOutputDsCapture.cpp): the record slots.
MIX_RESULT DsRecordGetNumDrivers(MixOut out, int32_t* count);
MIX_RESULT DsRecordGetDriverInfo(MixOut out, int32_t index, char* name, int32_t capacity, uint8_t* id);
MIX_RESULT DsRecordStart(MixOut out, int32_t index, SoundI* sound, bool loop);
MIX_RESULT DsRecordStop(MixOut out);
MIX_RESULT DsRecordGetPosition(MixOut out, uint32_t* frames);
MIX_RESULT DsRecordLock(MixOut out, uint32_t offset, uint32_t length, void** ptr1, void** ptr2, uint32_t* len1,
                        uint32_t* len2);
MIX_RESULT DsRecordUnlock(MixOut out, void* ptr1, void* ptr2, uint32_t len1, uint32_t len2);
void DsRecordFreeDrivers(OutputDSound* ds);

}  // namespace IMixer
