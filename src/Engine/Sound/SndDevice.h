// The sound output device: the one door through which the sound system reaches an audio
// library. Five process-wide implementations exist (mixing library, DirectSound, OpenAL,
// mute, null); the sound system points SndGetDevice at one of them and calls only this
// interface. Buffers are created on the device, filled through Lock/Unlock, started with a
// play record and steered by volume, pan, frequency and 3-D position.
// Threads: the interactive thread calls everything; the decode thread also calls
// CreateSound, AddRefSound, ReleaseSound, Lock, Unlock, GetPlayPosition, StopLooping,
// SetVolume and HasDeviceError. Each device serialises what it must.
#pragma once

#include <cstdint>

struct SndReverbProps;
struct SndSoundEnvProps;

// A device's own object for one sample buffer and the voice that plays it. Each device
// derives its record from this; callers only hold the pointer. Reference counted: create and
// duplicate hand out one reference, AddRefSound adds one, ReleaseSound drops one.
struct SndDeviceSound {};

// The operating system's PCM format record (18 bytes in files and on the wire; devices copy
// exactly these fields).
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};
constexpr uint32_t SND_WAVE_FORMAT_BYTES = 18;

// Play flags (one word for CreateSound and for SndPlayInfo). The bits devices test:
constexpr uint32_t SND_FLAG_LOOPING = 0x10;
constexpr uint32_t SND_FLAG_PAN = 0x100;
constexpr uint32_t SND_FLAG_FREQUENCY = 0x200;
constexpr uint32_t SND_FLAG_3D = 0x400;
constexpr uint32_t SND_FLAG_DISTANCE = 0x1000;
constexpr uint32_t SND_FLAG_TIMEOUT = 0x4000;       // counts as looping for a device
constexpr uint32_t SND_FLAG_STREAMING = 0x40000000;  // ring refilled while it plays
// Any of these makes a device sound loop.
constexpr uint32_t SND_DEVICE_LOOP_MASK = SND_FLAG_LOOPING | SND_FLAG_TIMEOUT | SND_FLAG_STREAMING;

// The play information record. Devices read flags, volume (as the effective volume), pan,
// frequency ratio, distance and position; the playing-sound layer owns the rest and may add
// fields after the category id.
struct SndPlayInfo {
    uint32_t flags;
    int32_t volumeValue;   // hundredths of a decibel
    int32_t volumeOffset;  // hundredths of a decibel
    int32_t volume;        // effective volume the device plays at: 0 loudest, -10000 silent
    float pan;             // -1 left .. +1 right
    float frequencyRatio;  // 1 = the buffer's own rate
    float distance;        // world units, with SND_FLAG_DISTANCE
    uint32_t timeoutMs;
    float position[3];     // world units, z pointing down
    uint32_t categoryId;
};

// The device interface, in its fixed operation order. Results of 0 mean failure or none.
class CSndDevice {
public:
    virtual void AddRefSound(SndDeviceSound* sound) = 0;
    // A new sound with one reference, or null. `data` (may be null) fills `bytes` bytes;
    // without it the content is undefined until written through Lock/Unlock. 8- or 16-bit
    // PCM, one or two channels.
    virtual SndDeviceSound* CreateSound(uint32_t flags, const WAVEFORMATEX* format, uint32_t bytes,
                                        const void* data) = 0;
    virtual void Shutdown() = 0;  // every sound is released before this
    // A sound playing the same sample independently (one new reference), or null.
    virtual SndDeviceSound* DuplicateSound(SndDeviceSound* sound) = 0;
    virtual int HasDeviceError() = 0;  // sticky until ClearDeviceError
    virtual int GetHardwareVoicesInUse() = 0;
    virtual const char* GetDeviceName() = 0;  // at most 47 characters
    virtual int GetEaxLevel() = 0;            // 0 none, else 2..5
    virtual int GetChannelCount2d() = 0;
    virtual int GetChannelCount3d() = 0;
    virtual int GetPlayPosition(SndDeviceSound* sound, uint32_t* bytePosition) = 0;
    virtual int GetSpeakerLayout() = 0;  // 0 stereo or other, 1 quad, 2 surround, 3 5.1, 4 7.1
    virtual const char* GetVendorName() = 0;
    virtual int Initialize() = 0;  // once per start, again after Shutdown at a restart
    // The writable region from `offset`, as at most two parts (the second when it wraps).
    // One outstanding lock per sound; each out-pointer is written only when given.
    virtual int Lock(SndDeviceSound* sound, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1,
                     void** part2, uint32_t* bytes2) = 0;
    // Starts the sound at the record's volume, then pan, frequency and 3-D as the flags ask.
    virtual int Play(const SndPlayInfo* info, const WAVEFORMATEX* format, SndDeviceSound* sound) = 0;
    virtual int IsPlaying(SndDeviceSound* sound) = 0;
    virtual void ReleaseSound(SndDeviceSound* sound) = 0;
    virtual void SetEaxLevelLimit(int level) = 0;
    virtual void SetOption(int value) = 0;
    virtual void SetForceStereo(int on) = 0;  // before Initialize
    virtual void Set3dSettings(float rolloff, float minDistanceScale, float maxDistanceScale,
                               float defaultDistance) = 0;
    virtual void ClearDeviceError() = 0;
    // A streaming buffer plays to its end and stops; IsPlaying then reports 0.
    virtual void StopLooping(SndDeviceSound* sound) = 0;
    virtual void Update() = 0;
    virtual void SetFrequency(SndDeviceSound* sound, uint32_t samplesPerSec) = 0;
    virtual void SetListener(const float position[3], const float front[3]) = 0;
    virtual void SetReverbEnvironment(const SndReverbProps* props) = 0;
    virtual void SetPan(SndDeviceSound* sound, float pan) = 0;
    virtual void SetPosition3d(SndDeviceSound* sound, const float position[3]) = 0;
    virtual void SetSoundEnvironment(SndDeviceSound* sound, const SndSoundEnvProps* props) = 0;
    virtual void SetVolume(SndDeviceSound* sound, int32_t volume) = 0;  // hundredths of a dB, -10000..0
    virtual void Unlock(SndDeviceSound* sound, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2,
                        uint32_t bytesWritten) = 0;

protected:
    ~CSndDevice() = default;  // the devices live for the whole process
};

// The process-wide devices.
CSndDevice* SndNullDevice();   // every operation does nothing or returns 0
CSndDevice* SndMuteDevice();   // keeps buffers and play positions, outputs nothing
CSndDevice* SndMixDevice();    // the sound mixing library
CSndDevice* SndOpenAlDevice(); // OpenAL sources and buffers
CSndDevice* SndDsDevice();     // DirectSound buffers (only where a DirectSound library loads)

// The current device: the null device before start and after shutdown.
CSndDevice* SndGetDevice();
bool SndIsNullDevice();
