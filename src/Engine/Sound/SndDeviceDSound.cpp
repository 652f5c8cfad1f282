// The DirectSound device: every sound is a DirectSound buffer (its reference count is the
// buffer's own), copies for simultaneous plays are made in hardware where the driver lets
// us, the listener and positional buffers use DirectSound 3-D, and environmental reverb
// (EAX 2 or 3) goes through the property set of a small probe buffer. The library is found
// by name at Initialize; on this platform only a test's DirectSound machine answers, so the
// sound system never picks this device itself.
// Threads: the interactive and the decode thread call it without a device lock; DirectSound
// objects serialise themselves. The hardware-buffer count is atomic, since both threads make
// and release buffers.
// Not here: the structured-exception guards (nothing raises one), the driver files' version
// resources and the default device's identity (the stand-in has neither), so the device
// information keeps "Unknown Device" and "Unknown Vendor".
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/Snd.h"
#include "Engine/Sound/SndDeviceDSoundEax.h"
#include "Engine/Sound/SndReverb.h"

#include "Base/Os/Win32/ErrReport.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Platform/DSound/DSound.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace {

// The full description is the 20-byte short form plus the 16-byte id of the 3-D algorithm: 20 + 16
// = 36.
constexpr uint32_t DS_DESC_BYTES = 36;
constexpr uint32_t DS_DESC_BYTES_OLD = 20;  // before version 8: no 3-D algorithm
constexpr uint32_t DS_CAPS_BYTES = 20;
constexpr uint32_t DS_FLAGS_PRIMARY_3D = DS_BUFFER_PRIMARY | DS_BUFFER_CTRL_3D;
constexpr uint32_t DS_FLAGS_SOUND = DS_BUFFER_GLOBAL_FOCUS | DS_BUFFER_CTRL_VOLUME;
// Makes a positional buffer fall silent beyond its maximum distance, where DirectSound would
// otherwise hold it at the volume it reached there.
constexpr uint32_t DS_FLAGS_MUTE_AT_MAX = 0x20000;
constexpr uint32_t DS_FLAGS_PROBE = DS_BUFFER_LOC_HARDWARE | DS_BUFFER_CTRL_3D;
// Has no pan control, unlike the 2-D set below: DirectSound refuses a buffer that asks for both
// pan and 3-D control.
constexpr uint32_t DS_FLAGS_COUNT_3D = DS_BUFFER_POSITION2 | DS_BUFFER_CTRL_VOLUME | DS_BUFFER_CTRL_FREQUENCY |
                                       DS_BUFFER_CTRL_3D | DS_BUFFER_LOC_HARDWARE;  // 0x100b4
constexpr uint32_t DS_FLAGS_COUNT_2D = DS_BUFFER_POSITION2 | DS_BUFFER_CTRL_VOLUME | DS_BUFFER_CTRL_PAN |
                                       DS_BUFFER_CTRL_FREQUENCY | DS_BUFFER_LOC_HARDWARE;  // 0x100e4
constexpr uint32_t DS_COOPERATIVE_NORMAL = 1;
constexpr int32_t DS_VOLUME_MIN = -10000;
// Bounds the counting loop when a driver goes on granting buffers, and sizes the array that holds
// them.
constexpr int DS_MAX_PROBE_BUFFERS = 256;
constexpr int DS_DEFAULT_HARDWARE_LIMIT = 256;
constexpr int DS_DEFAULT_EAX_LIMIT = 5;
constexpr int DS_EAX_WRITE_MAX = 3;  // EAX 4 and 5 are only probed
// One world unit is an inch.
constexpr float DS_METRES_PER_UNIT = 0.0254f;
// 47 characters and the terminating zero.
constexpr size_t DS_NAME_CHARS = 48;
constexpr uint32_t DS_PRIMARY_RATE = 44100;
constexpr uint32_t DS_PROBE_BYTES = 16;

// The positional algorithm of software buffers at low quality; hardware buffers and the
// middle qualities take the default (zero) algorithm, the only other documented one.
const DsGuid DS_3D_NO_VIRTUALIZATION =
    DsGuidMake(0xC241333F, 0x1C1B, 0x11D2, 0x94, 0xF5, 0x00, 0xC0, 0x4F, 0xC2, 0x8A, 0xCA);
const DsGuid DS_3D_HARDWARE_ALGORITHM = {};

const char* const EAX_LEVEL_NAMES[] = {"None", "EAX 1", "EAX 2", "EAX 3", "EAX 4", "EAX 5"};

DsGuid DsSet(const SndEaxSet& set) {
    DsGuid id;
    memcpy(id.bytes, set.bytes, sizeof(id.bytes));
    return id;
}

DsWaveFormat DsFormat(const WAVEFORMATEX& f) {
    DsWaveFormat out{};
    out.formatTag = f.wFormatTag;
    out.channels = f.nChannels;
    out.samplesPerSec = f.nSamplesPerSec;
    out.avgBytesPerSec = f.nAvgBytesPerSec;
    out.blockAlign = f.nBlockAlign;
    out.bitsPerSample = f.wBitsPerSample;
    out.extraBytes = f.cbSize;
    return out;
}

// 16-bit PCM, so a sample is two bytes per channel: 2 channels at 44100 give a block of 4 bytes
// and 176400 bytes per second.
DsWaveFormat DsPcm(uint16_t channels, uint32_t rate) {
    DsWaveFormat f{};
    f.formatTag = DS_WAVE_PCM;
    f.channels = channels;
    f.samplesPerSec = rate;
    f.blockAlign = uint16_t(channels * 2);
    f.avgBytesPerSec = rate * f.blockAlign;
    f.bitsPerSample = 16;
    return f;
}

// A sound is the buffer itself; callers never look inside.
DsBuffer* Buffer(SndDeviceSound* sound) { return reinterpret_cast<DsBuffer*>(sound); }
SndDeviceSound* Sound(DsBuffer* buffer) { return reinterpret_cast<SndDeviceSound*>(buffer); }

// Clears the caller's pointer as well, so releasing twice does nothing; Shutdown relies on this
// when it runs after a start that got only part of the way.
template <class T> void DsRelease(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

// The buffer's version-8 interface in place of the one it was made with.
DS_RESULT DsTakeBuffer8(DsBuffer** buffer) {
    void* buffer8 = nullptr;
    // A successful query adds a reference, and the release below drops the one from creation, so
    // the caller still owns exactly one. On failure that release gives up the buffer and *buffer
    // becomes null, which leaves callers nothing to clean up.
    DS_RESULT r = (*buffer)->QueryInterface(DS_IID_BUFFER8, &buffer8);
    (*buffer)->Release();
    *buffer = r == DS_OK ? static_cast<DsBuffer*>(buffer8) : nullptr;
    return r;
}

// Returns a new reference that the caller must release, or null when the buffer was made without
// 3-D control.
Ds3DBuffer* Ds3D(DsBuffer* buffer) {
    void* out = nullptr;
    return buffer->QueryInterface(DS_IID_3D_BUFFER, &out) == DS_OK ? static_cast<Ds3DBuffer*>(out) : nullptr;
}

// The property set is reached through the buffer's 3-D interface, so a buffer without 3-D control
// gives null. The 3-D interface is only a step on the way and is released here; the caller owns
// the returned reference.
DsPropertySet* DsProperties(DsBuffer* buffer) {
    Ds3DBuffer* buffer3d = Ds3D(buffer);
    if (!buffer3d) return nullptr;
    void* out = nullptr;
    DS_RESULT r = buffer3d->QueryInterface(DS_IID_PROPERTY_SET, &out);
    buffer3d->Release();
    return r == DS_OK ? static_cast<DsPropertySet*>(out) : nullptr;
}

// A property counts as supported only when it can be both read and written; a driver that offers
// just one of the two is treated as having none.
bool DsSupported(DsPropertySet* set, const SndEaxSet& id, uint32_t property) {
    uint32_t support = 0;
    return set->QuerySupport(DsSet(id), property, &support) == DS_OK &&
           (support & (DS_PROPERTY_GET | DS_PROPERTY_SET)) == (DS_PROPERTY_GET | DS_PROPERTY_SET);
}

// EAX 4 and 5 split their state over a context, several effect slots and the source; one missing
// piece rejects the whole level.
bool DsSupportedEax45(DsPropertySet* set, const SndEaxSet& context, const SndEaxSet* slots, const SndEaxSet& source) {
    if (!DsSupported(set, context, SND_EAX_PROPERTY_ALL)) return false;
    for (uint32_t i = 0; i < SND_EAX_SLOTS; ++i)
        if (!DsSupported(set, slots[i], SND_EAX_PROPERTY_SLOT)) return false;
    return DsSupported(set, source, SND_EAX_PROPERTY_ALL);
}

// Only the low byte names the layout; the upper bits carry the speaker geometry and would defeat
// the comparison. Layouts without a case, such as headphones, report 0.
int DsSpeakerLayout(uint32_t config) {
    switch (config & 0xFF) {
    case DS_SPEAKER_QUAD: return 1;
    case DS_SPEAKER_SURROUND: return 2;
    case DS_SPEAKER_5POINT1: return 3;
    case DS_SPEAKER_7POINT1: return 4;
    default: return 0;
    }
}

// Cuts longer names to 47 characters and always terminates the result; `out` must have room for
// DS_NAME_CHARS.
void DsSetName(char* out, const char* name) {
    size_t n = strnlen(name, DS_NAME_CHARS - 1);
    memcpy(out, name, n);
    out[n] = 0;
}

// Holds the DirectSound objects from Initialize to Shutdown. A null m_listener means there is no
// positional sound, and a null m_probeProperties means no reverb; the methods test these pointers
// instead of separate flags. m_deviceError is raised when DirectSound reports a missing driver,
// and m_hardwareCount follows the hardware buffers made by CreateSound and HardwareCopy until
// ReleaseSound drops their last reference.
class CDsDevice final : public CSndDevice {
public:
    void AddRefSound(SndDeviceSound* sound) override { Checked(sound)->AddRef(); }

    // Builds a description from the play flags, makes the buffer, swaps it for its version-8
    // interface and copies the samples in if there are any. Every failure path returns null with
    // the buffer already released.
    SndDeviceSound* CreateSound(uint32_t flags, const WAVEFORMATEX* format, uint32_t bytes, const void* data) override {
        if (!m_ds) return nullptr;
        DsWaveFormat dsFormat = DsFormat(*format);
        DsBufferDesc desc{};
        // The size the system accepted for the primary buffer; with the short one the algorithm
        // set below is not read.
        desc.size = m_descBytes;
        desc.flags = DS_FLAGS_SOUND;
        desc.bufferBytes = bytes;
        desc.format = &dsFormat;
        bool hardware = false;
        // Only streams in voice mode 0 start out in hardware. Other sounds are made in software,
        // and DuplicateSound may then make hardware copies of them.
        if ((flags & SND_FLAG_STREAMING) && SndGetVoiceMode() == 0) {
            desc.flags |= DS_BUFFER_POSITION2 | DS_BUFFER_LOC_HARDWARE;
            desc.algorithm3d = DS_3D_HARDWARE_ALGORITHM;
            hardware = true;
        } else {
            if (flags & SND_FLAG_STREAMING) desc.flags |= DS_BUFFER_POSITION2;
            desc.flags |= DS_BUFFER_LOC_SOFTWARE;
        }
        if (flags & SND_FLAG_FREQUENCY) desc.flags |= DS_BUFFER_CTRL_FREQUENCY;
        // Without a listener a sound that asks for 3-D is made as a plain buffer, and can then
        // still get pan control from the branch below.
        if ((flags & SND_FLAG_3D) && m_listener) {
            desc.flags |= DS_BUFFER_CTRL_3D | DS_FLAGS_MUTE_AT_MAX;
            if (!hardware) {
                int quality = SndGetQuality();
                // For example quality 2 selects the algorithm without virtualization, while
                // quality 3 selects the zero id, which leaves the choice to DirectSound.
                desc.algorithm3d = quality <= 2 ? DS_3D_NO_VIRTUALIZATION
                                   : quality <= 4 ? DS_3D_HARDWARE_ALGORITHM
                                                  : DsGuid{};
            }
        } else if (flags & SND_FLAG_PAN) {
            desc.flags |= DS_BUFFER_CTRL_PAN;  // a positional buffer never pans
        }
        DsBuffer* buffer = nullptr;
        DS_RESULT r = m_ds->CreateSoundBuffer(&desc, &buffer);
        // The result now covers both steps; if the second fails, the buffer is already released
        // and null, so the error path has nothing to free.
        if (r == DS_OK) r = DsTakeBuffer8(&buffer);
        if (r != DS_OK) {
            // Recorded for HasDeviceError, since the caller sees just a null sound and could not
            // tell a lost driver from a refused format.
            if (r == DS_ERR_NO_DRIVER) m_deviceError = 1;
            LogMsgA(LOG_ERROR, "DsDevice::CreateSound() failed %#x", unsigned(r));
            return nullptr;
        }
        // Streams pass no data and write their first samples through Lock and Unlock.
        if (data) {
            void *part1 = nullptr, *part2 = nullptr;
            uint32_t bytes1 = 0, bytes2 = 0;
            r = buffer->Lock(0, bytes, &part1, &bytes1, &part2, &bytes2, 0);
            if (r != DS_OK) {
                LogMsgA(LOG_ERROR, "DsDev::CreateSound() lock failed %#x", unsigned(r));
                buffer->Release();
                return nullptr;
            }
            // A lock of the whole buffer from offset 0 does not wrap, so the first part holds
            // everything.
            memcpy(part1, data, std::min(bytes1, bytes));
            r = buffer->Unlock(part1, bytes1, part2, bytes2);
            if (r != DS_OK) LogMsgA(LOG_DEBUG, "DsDev::CreateSound() unlock failed %#x", unsigned(r));
        }
        // Counted last, so that no failure path above has to take it back; ReleaseSound subtracts
        // it again.
        if (hardware) m_hardwareCount.fetch_add(1);
        return Sound(buffer);
    }

    // Also cleans up after a failed Initialize, so any of the members may be null here.
    void Shutdown() override {
        DsRelease(m_probe);
        DsRelease(m_probeProperties);
        DsRelease(m_listener);
        DsRelease(m_primary);
        // Goes after every object made from it and before the library is unloaded, because the
        // code of these objects lives in that library.
        DsRelease(m_ds);
        if (m_library) DsLibraryFree(m_library);
        m_library = nullptr;
    }

    // Tries an independent hardware copy first where the voice mode and the limit allow it, then
    // falls back to DirectSound's own duplicate, which shares the sample memory of the original.
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override {
        ASSERT_TEXT(sound, "old_dsb");
        DsBuffer* old = Buffer(sound);
        // DirectSound wants the record's size in its first field before it fills the rest.
        DsBufferCaps caps = {DS_CAPS_BYTES, 0, 0};
        old->GetCaps(&caps);
        int voiceMode = SndGetVoiceMode();
        // Mode 2 never tries hardware, mode 1 tries it for positional sounds only, and mode 0
        // tries it for all. With the default limit of 256, a count of 256 rules it out in each
        // mode.
        bool tryHardware = !(voiceMode == 2 || (voiceMode == 1 && !(caps.flags & DS_BUFFER_CTRL_3D)) ||
                             m_hardwareCount.load() >= m_hardwareLimit);
        if (tryHardware) {
            if (DsBuffer* copy = HardwareCopy(old, caps)) return Sound(copy);
        }
        // Mode 0 plays copies from hardware or not at all, so the caller gets null instead of a
        // software copy.
        if (voiceMode == 0) return nullptr;
        DsBuffer* copy = nullptr;
        DS_RESULT r = m_ds->DuplicateSoundBuffer(old, &copy);
        if (r == DS_OK) r = DsTakeBuffer8(&copy);
        if (r == DS_ERR_NO_DRIVER) m_deviceError = 1;
        return r == DS_OK ? Sound(copy) : nullptr;
    }

    int HasDeviceError() override { return m_deviceError.load(); }
    int GetHardwareVoicesInUse() override { return m_hardwareCount.load(); }
    const char* GetDeviceName() override { return m_deviceName; }
    int GetEaxLevel() override { return m_eaxLevel; }
    int GetChannelCount2d() override { return m_count2d; }
    int GetChannelCount3d() override { return m_count3d; }

    // The play cursor in bytes from the start of the buffer. On failure *bytePosition stays
    // untouched; a stream's Fill then leaves its buffer alone and tries again on its next run.
    int GetPlayPosition(SndDeviceSound* sound, uint32_t* bytePosition) override {
        uint32_t play = 0;
        if (Buffer(sound)->GetCurrentPosition(&play, nullptr) != DS_OK) return 0;
        if (bytePosition) *bytePosition = play;
        return 1;
    }

    int GetSpeakerLayout() override { return m_speakerLayout; }
    const char* GetVendorName() override { return m_vendorName; }

    // Opens the library and the device, then the primary buffer with its listener, then measures
    // what the hardware offers. Only the primary buffer is essential: without 3-D, priority level
    // or EAX the start still succeeds with less. Failures after the library is loaded go through
    // InitFailed, which undoes the steps so far.
    int Initialize() override {
        m_deviceCount = 0;
        m_hardwareCount = 0;
        void* window = SndGetWindow();
        // DirectSound ties its cooperative level to a window, so there is no start without one.
        if (!window) return 0;
        if (DsLibraryLoad("dsound.dll", &m_library) != DS_OK) return 0;
        auto create = reinterpret_cast<DsCreateFunc>(DsLibraryEntry(m_library, "DirectSoundCreate8"));
        if (!create || create(nullptr, &m_ds) != DS_OK) return InitFailed();
        // Back to the full size, since an earlier start may have settled on the short one.
        m_descBytes = DS_DESC_BYTES;
        uint32_t config = 0;
        // Read before stereo is forced below, so the reported layout is the one the system was set
        // to.
        m_speakerLayout = m_ds->GetSpeakerConfig(&config) == DS_OK ? DsSpeakerLayout(config) : 0;
        if (m_forceStereo) m_ds->SetSpeakerConfig(DS_SPEAKER_STEREO);
        bool priority = m_ds->SetCooperativeLevel(window, DS_LEVEL_PRIORITY) == DS_OK;
        // The normal level still plays sound, but does not let the primary buffer's format be
        // changed.
        if (!priority) m_ds->SetCooperativeLevel(window, DS_COOPERATIVE_NORMAL);

        // The listener can be had only from a primary buffer with 3-D control; the plain one is
        // the fallback and leaves m_listener null.
        bool primary3d = CreatePrimary(DS_FLAGS_PRIMARY_3D);
        if (!primary3d && !CreatePrimary(DS_BUFFER_PRIMARY)) return InitFailed();
        void* listener = nullptr;
        if (primary3d && m_primary->QueryInterface(DS_IID_3D_LISTENER, &listener) == DS_OK) {
            m_listener = static_cast<Ds3DListener*>(listener);
            // Tells DirectSound the length of a world unit in metres: 100 units are 2.54 m. Being
            // deferred, it takes effect at the next commit, which SetListener makes.
            m_listener->SetDistanceFactor(DS_METRES_PER_UNIT, DS_3D_DEFERRED);
            m_listener->SetRolloffFactor(m_rolloff, DS_3D_DEFERRED);
        }
        // Setting the primary format needs the priority level; otherwise the mixer keeps the
        // format it has.
        if (priority) {
            DsWaveFormat format = DsPcm(2, DS_PRIMARY_RATE);
            m_primary->SetFormat(&format);
        }
        // Keeps the mixer running while no sound plays, so that sounds need not wait for it to
        // start. A primary buffer can only be played looping.
        m_primary->Play(0, 0, DS_PLAY_LOOPING);
        // Counted before the EAX probe is made, since the probe takes a hardware buffer itself and
        // could lower the result.
        m_count3d = CountHardwareChannels(true, false);
        m_count2d = CountHardwareChannels(false, true);
        CreateEaxProbe();
        m_eaxLevel = DetectEaxLevel();
        // Must follow the counting and the EAX detection, because the report prints their results.
        if (!m_infoCollected) CollectDeviceInfo();
        // The reverb version really written, as opposed to the level reported: level 5 with limit
        // 5 gives 3, and level 3 with limit 2 cannot arise because detection already respects the
        // limit.
        m_eaxVersion = std::min({m_eaxLevel, m_eaxLimit, DS_EAX_WRITE_MAX});
        return 1;
    }

    int Lock(SndDeviceSound* sound, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
             uint32_t* bytes2) override {
        DsBuffer* buffer = Buffer(sound);
        void *p1 = nullptr, *p2 = nullptr;
        uint32_t n1 = 0, n2 = 0;
        DS_RESULT r = buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
        // DirectSound can take a buffer's memory away, for instance when another program gains
        // priority. Restore gets the memory back but not the samples, so the content is undefined
        // until it is rewritten. It is tried once; a second failure is reported as 0.
        if (r == DS_ERR_BUFFER_LOST) {
            buffer->Restore();
            r = buffer->Lock(offset, bytes, &p1, &n1, &p2, &n2, 0);
        }
        if (r != DS_OK) return 0;
        if (part1) *part1 = p1;
        if (bytes1) *bytes1 = n1;
        if (part2) *part2 = p2;
        if (bytes2) *bytes2 = n2;
        return 1;
    }

    int Play(const SndPlayInfo* info, const WAVEFORMATEX* format, SndDeviceSound* sound) override {
        DsBuffer* buffer = Checked(sound);
        SetVolume(sound, info->volume);
        // Maps -1..+1 to DirectSound's -10000..10000 in hundredths of a decibel: 0.5 gives 5000.
        if (info->flags & SND_FLAG_PAN) buffer->SetPan(int32_t(info->pan * 10000.0f));
        if (info->flags & SND_FLAG_FREQUENCY)
            buffer->SetFrequency(uint32_t(float(format->nSamplesPerSec) * info->frequencyRatio));
        // Stays null unless every test in the condition passes, because the interface is fetched
        // last; DsRelease at the end accepts either case.
        Ds3DBuffer* buffer3d = nullptr;
        if (!m_deviceError && (info->flags & SND_FLAG_3D) && m_listener && (buffer3d = Ds3D(buffer))) {
            float d = (info->flags & SND_FLAG_DISTANCE) ? info->distance : m_defaultDistance;
            // With the defaults a sound without its own distance gets 600 x 0.15 = 90 units as
            // minimum, the range of full volume, and 600 x 15 = 9000 as maximum.
            buffer3d->SetMinDistance(d * m_minScale, DS_3D_DEFERRED);
            buffer3d->SetMaxDistance(d * m_maxScale, DS_3D_DEFERRED);
            // Deferred like the distances, so it waits for the commit in SetListener.
            buffer3d->SetPosition({info->position[0], info->position[1], info->position[2]}, DS_3D_DEFERRED);
        }
        // Streams and timed sounds loop as well: a stream's buffer is a ring that must wrap while
        // Fill writes behind the cursor.
        DS_RESULT r = buffer->Play(0, 0, (info->flags & SND_DEVICE_LOOP_MASK) ? DS_PLAY_LOOPING : 0);
        if (r == DS_ERR_NO_DRIVER) m_deviceError = 1;
        DsRelease(buffer3d);
        return r == DS_OK;
    }

    // A failed status query counts as not playing.
    int IsPlaying(SndDeviceSound* sound) override {
        uint32_t status = 0;
        DS_RESULT r = Checked(sound)->GetStatus(&status);
        if (r == DS_ERR_NO_DRIVER) m_deviceError = 1;
        return r == DS_OK && (status & DS_STATUS_PLAYING);
    }

    void ReleaseSound(SndDeviceSound* sound) override {
        DsBuffer* buffer = Checked(sound);
        DsBufferCaps caps = {DS_CAPS_BYTES, 0, 0};
        // Read before the release, since the buffer may no longer exist afterwards.
        buffer->GetCaps(&caps);
        // Release returns the references left. Only the last one frees the hardware voice, so
        // earlier releases leave the count alone.
        if (buffer->Release() == 0 && (caps.flags & DS_BUFFER_LOC_HARDWARE)) m_hardwareCount.fetch_sub(1);
    }

    // Read during Initialize; a change while the device runs takes effect at the next start.
    void SetEaxLevelLimit(int level) override { m_eaxLimit = level; }
    // The option is the number of hardware buffers at which DuplicateSound stops trying for more.
    void SetOption(int limit) override { m_hardwareLimit = limit; }
    void SetForceStereo(int on) override { m_forceStereo = on; }

    // The rolloff reaches a running listener at once, and Initialize applies the stored value to a
    // new one. The distance settings are read by Play, so sounds already playing keep theirs.
    void Set3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) override {
        m_rolloff = rolloff;
        m_minScale = minScale;
        m_maxScale = maxScale;
        m_defaultDistance = defaultDistance;
        if (m_listener) m_listener->SetRolloffFactor(rolloff, DS_3D_IMMEDIATE);
    }

    // The only place that resets the flag; Initialize leaves it as it is. While it is set, Play
    // skips the 3-D settings.
    void ClearDeviceError() override { m_deviceError = 0; }

    // Playing again without the looping flag: the buffer plays to its end and stops.
    void StopLooping(SndDeviceSound* sound) override { Checked(sound)->Play(0, 0, 0); }

    void Update() override {}

    void SetFrequency(SndDeviceSound* sound, uint32_t hz) override { Checked(sound)->SetFrequency(hz); }

    // World z points down; DirectSound's top is then -z.
    void SetListener(const float position[3], const float front[3]) override {
        if (!m_listener) return;
        m_listener->SetPosition({position[0], position[1], position[2]}, DS_3D_DEFERRED);
        m_listener->SetOrientation({front[0], front[1], front[2]}, {0.0f, 0.0f, -1.0f}, DS_3D_DEFERRED);
        // Applies the listener's new place together with all sound positions deferred since the
        // last commit, so they change in one step.
        m_listener->CommitDeferredSettings();
    }

    // The reverb belongs to the listener, yet it is set through the probe buffer, which exists to
    // give access to the property set. With version 0 nothing is written and the result stays
    // DS_OK.
    void SetReverbEnvironment(const SndReverbProps* props) override {
        if (!m_listener || !m_probeProperties || !props) return;
        DS_RESULT r = DS_OK;
        if (m_eaxVersion == 2) {
            uint8_t record[SND_EAX2_LISTENER_BYTES];
            SndEaxWriteListener2(*props, record);
            r = m_probeProperties->Set(DsSet(SND_EAX2_LISTENER_SET), SND_EAX_PROPERTY_ALL, nullptr, 0, record,
                                       sizeof(record));
        } else if (m_eaxVersion == 3) {
            uint8_t record[SND_EAX3_REVERB_BYTES];
            SndEaxWriteReverb3(*props, record);
            r = m_probeProperties->Set(DsSet(SND_EAX3_LISTENER_SET), SND_EAX_PROPERTY_ALL, nullptr, 0, record,
                                       sizeof(record));
        }
        if (r == DS_OK) return;
        // The driver refused its own reverb: no more reverb until the next start.
        DsRelease(m_probeProperties);
        DsRelease(m_probe);
        // Also turns off SetSoundEnvironment, which tests this version.
        m_eaxVersion = 0;
    }

    void SetPan(SndDeviceSound* sound, float pan) override {
        // The same scale as in Play, 20000 x 0.5 = 10000: a pan of -0.25 gives -2500.
        Checked(sound)->SetPan(int32_t(pan * 20000.0f * 0.5f));
    }

    void SetPosition3d(SndDeviceSound* sound, const float position[3]) override {
        DsBuffer* buffer = Checked(sound);
        if (!m_listener) return;
        Ds3DBuffer* buffer3d = Ds3D(buffer);
        if (!buffer3d) return;
        // Heard after the next SetListener, whose commit applies it.
        buffer3d->SetPosition({position[0], position[1], position[2]}, DS_3D_DEFERRED);
        buffer3d->Release();
    }

    // Writes one sound's own reverb settings. Unlike the listener's reverb, a refusal here is
    // ignored and leaves the reverb on.
    void SetSoundEnvironment(SndDeviceSound* sound, const SndSoundEnvProps* props) override {
        if (!sound || !props || !m_eaxVersion) return;
        DsBuffer* buffer = Buffer(sound);
        DsBufferCaps caps = {DS_CAPS_BYTES, 0, 0};
        if (buffer->GetCaps(&caps) != DS_OK) return;
        const uint32_t needed = DS_BUFFER_CTRL_3D | DS_BUFFER_LOC_HARDWARE;
        // EAX source properties exist only on positional hardware buffers; software sounds are
        // passed over.
        if ((caps.flags & needed) != needed) return;
        // This set comes from the sound's own buffer, not from the probe, and is a new reference
        // to be released below.
        DsPropertySet* set = DsProperties(buffer);
        if (!set) return;
        if (m_eaxVersion == 2) {
            uint8_t record[SND_EAX2_BUFFER_BYTES];
            SndEaxWriteBuffer2(*props, record);
            set->Set(DsSet(SND_EAX2_BUFFER_SET), SND_EAX_PROPERTY_ALL, nullptr, 0, record, sizeof(record));
        } else {
            uint8_t record[SND_EAX3_SOURCE_BYTES];
            SndEaxWriteSource(*props, 0.0f, 1.0f, record);
            set->Set(DsSet(SND_EAX3_BUFFER_SET), SND_EAX_PROPERTY_ALL, nullptr, 0, record, sizeof(record));
        }
        set->Release();
    }

    void SetVolume(SndDeviceSound* sound, int32_t volume) override {
        DsBuffer* buffer = Checked(sound);
        ASSERT_TEXT(volume <= 0, "volume <= DSBVOLUME_MAX");
        // Values under the floor are raised to it: -12000 becomes -10000, which is silence.
        buffer->SetVolume(std::max(volume, DS_VOLUME_MIN));
    }

    // The count of written bytes is not used; both parts go back with the sizes the caller passes.
    void Unlock(SndDeviceSound* sound, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2, uint32_t) override {
        Checked(sound)->Unlock(part1, bytes1, part2, bytes2);
    }

private:
    static DsBuffer* Checked(SndDeviceSound* sound) {
        ASSERT_TEXT(sound, "dsb");
        return Buffer(sound);
    }

    // Returns 0 so that Initialize can clean up and report failure in one statement.
    int InitFailed() {
        Shutdown();
        return 0;
    }

    // The primary buffer with these flags, at the current description size and then at the
    // short one, which stays once the system accepted only that.
    bool CreatePrimary(uint32_t flags) {
        DsBufferDesc desc{};
        desc.size = m_descBytes;
        desc.flags = flags;
        if (m_ds->CreateSoundBuffer(&desc, &m_primary) == DS_OK) return true;
        desc.size = DS_DESC_BYTES_OLD;
        if (m_ds->CreateSoundBuffer(&desc, &m_primary) != DS_OK) return false;
        // Changed only after the short size has worked, so a failure of both sizes leaves the full
        // one for the next attempt.
        m_descBytes = DS_DESC_BYTES_OLD;
        return true;
    }

    // Hardware buffers of one kind that can exist at once: made until the driver refuses.
    int CountHardwareChannels(bool check3d, bool check2d) {
        ASSERT_TEXT(check3d || check2d, "check3D || check2D");
        DsWaveFormat format = DsPcm(1, DS_PRIMARY_RATE);
        DsBufferDesc desc{};
        desc.size = m_descBytes;
        // With both arguments set, the 3-D kind is counted.
        desc.flags = check3d ? DS_FLAGS_COUNT_3D : DS_FLAGS_COUNT_2D;
        desc.bufferBytes = DS_PROBE_BYTES;
        desc.format = &format;
        // All buffers are held until the count is done; releasing one early would free its voice
        // and the driver might never refuse.
        DsBuffer* made[DS_MAX_PROBE_BUFFERS] = {};
        int count = 0;
        while (count < DS_MAX_PROBE_BUFFERS) {
            DsBuffer* buffer = nullptr;
            if (m_ds->CreateSoundBuffer(&desc, &buffer) != DS_OK) break;
            // The failed buffer is already released here, so it is neither counted nor stored.
            if (DsTakeBuffer8(&buffer) != DS_OK) break;
            made[count++] = buffer;
        }
        for (int i = 0; i < count; ++i) made[i]->Release();
        return count;
    }

    // Leaves the probe and its property set either both present or both null, so testing
    // m_probeProperties is enough elsewhere.
    void CreateEaxProbe() {
        DsWaveFormat format = DsPcm(1, DS_PRIMARY_RATE);
        DsBufferDesc desc{};
        desc.size = DS_DESC_BYTES;
        desc.flags = DS_FLAGS_PROBE;
        desc.bufferBytes = DS_PROBE_BYTES;
        desc.format = &format;
        if (m_ds->CreateSoundBuffer(&desc, &m_probe) != DS_OK || DsTakeBuffer8(&m_probe) != DS_OK) {
            m_probe = nullptr;
            return;
        }
        m_probeProperties = DsProperties(m_probe);
        if (!m_probeProperties) DsRelease(m_probe);
    }

    // Asks from the highest level down and returns the first that is fully supported. Levels above
    // the limit are not asked for: with limit 3 the first question is EAX 3. EAX 1 is never looked
    // for, so a driver with nothing newer reports 0.
    int DetectEaxLevel() {
        DsPropertySet* set = m_probeProperties;
        if (!set) return 0;
        if (m_eaxLimit >= 5 && DsSupportedEax45(set, SND_EAX5_CONTEXT_SET, SND_EAX5_SLOT_SETS, SND_EAX5_SOURCE_SET))
            return 5;
        if (m_eaxLimit >= 4 && DsSupportedEax45(set, SND_EAX4_CONTEXT_SET, SND_EAX4_SLOT_SETS, SND_EAX4_SOURCE_SET))
            return 4;
        if (m_eaxLimit >= 3 && DsSupported(set, SND_EAX3_LISTENER_SET, SND_EAX_PROPERTY_ALL) &&
            DsSupported(set, SND_EAX3_BUFFER_SET, SND_EAX_PROPERTY_ALL))
            return 3;
        if (m_eaxLimit >= 2 && DsSupported(set, SND_EAX2_LISTENER_SET, SND_EAX_PROPERTY_ALL) &&
            DsSupported(set, SND_EAX2_BUFFER_SET, SND_EAX_PROPERTY_ALL))
            return 2;
        return 0;
    }

    static bool CountDevice(const DsGuid* id, const char* description, void* context) {
        // The context is the device passed to the enumeration; returning true below keeps the
        // enumeration going to its end.
        if (id && description && *description) ++static_cast<CDsDevice*>(context)->m_deviceCount;
        return true;
    }

    // Once per process. Devices without an id (the default-device alias) or a description
    // are not counted; the names stay unknown here (see the top of the file).
    void CollectDeviceInfo() {
        auto enumerate = reinterpret_cast<DsEnumerateFunc>(DsLibraryEntry(m_library, "DirectSoundEnumerateA"));
        if (!enumerate) return;
        // Set only once the entry is found, so a library without it is asked again at the next
        // start; after that the report section is not added twice.
        m_infoCollected = true;
        DsSetName(m_deviceName, "Unknown Device");
        DsSetName(m_vendorName, "Unknown Vendor");
        if (enumerate(CountDevice, this) != DS_OK) return;
        char text[256];
        snprintf(text, sizeof(text),
                 "3D channels  = %i\r\n2D channels  = %i\r\nEAX support  = %s\r\nDevice count = %i\r\n", m_count3d,
                 m_count2d, EAX_LEVEL_NAMES[std::clamp(m_eaxLevel, 0, int(std::size(EAX_LEVEL_NAMES)) - 1)],
                 m_deviceCount);
        ErrReportAddSection("DirectSound Device Info", text);
    }

    // Makes a hardware buffer with the format and controls of the original and copies the samples
    // over, as it shares no memory with it. Null is an ordinary outcome when the hardware is full;
    // DuplicateSound then decides by voice mode.
    DsBuffer* HardwareCopy(DsBuffer* old, const DsBufferCaps& caps) {
        DsWaveFormat format{};
        if (old->GetFormat(&format) != DS_OK) return nullptr;
        DsBufferDesc desc{};
        desc.size = m_descBytes;
        // Only the location changes; the volume, pan, frequency and 3-D controls stay, so the copy
        // can be steered like the original.
        desc.flags = (caps.flags & ~DS_BUFFER_LOC_SOFTWARE) | DS_BUFFER_LOC_HARDWARE;
        desc.bufferBytes = caps.bufferBytes;
        desc.format = &format;
        DsBuffer* copy = nullptr;
        if (m_ds->CreateSoundBuffer(&desc, &copy) != DS_OK || DsTakeBuffer8(&copy) != DS_OK) return nullptr;
        void *to1 = nullptr, *to2 = nullptr, *from1 = nullptr, *from2 = nullptr;
        uint32_t toBytes1 = 0, toBytes2 = 0, fromBytes1 = 0, fromBytes2 = 0;
        DS_RESULT r = copy->Lock(0, caps.bufferBytes, &to1, &toBytes1, &to2, &toBytes2, 0);
        if (r == DS_OK) {
            r = old->Lock(0, caps.bufferBytes, &from1, &fromBytes1, &from2, &fromBytes2, 0);
            // The copy was locked first and must be unlocked before it is released below.
            if (r != DS_OK) copy->Unlock(to1, toBytes1, to2, toBytes2);
        }
        if (r != DS_OK) {
            LogMsgA(LOG_DEBUG, "DsDev::DsLock() failed %#x", unsigned(r));
            copy->Release();
            return nullptr;
        }
        // Both locks cover the whole buffer from offset 0, so the first parts hold all samples;
        // the smaller size keeps the copy inside both.
        memcpy(to1, from1, std::min(toBytes1, fromBytes1));
        if ((r = copy->Unlock(to1, toBytes1, to2, toBytes2)) != DS_OK)
            LogMsgA(LOG_DEBUG, "DsUnlock failed %#x", unsigned(r));
        if ((r = old->Unlock(from1, fromBytes1, from2, fromBytes2)) != DS_OK)
            LogMsgA(LOG_DEBUG, "DsUnlock failed %#x", unsigned(r));
        // Matched by ReleaseSound, which recognises the copy by its hardware flag.
        m_hardwareCount.fetch_add(1);
        return copy;
    }

    DsLibrary* m_library = nullptr;
    DsDevice* m_ds = nullptr;
    DsBuffer* m_primary = nullptr;
    Ds3DListener* m_listener = nullptr;
    DsBuffer* m_probe = nullptr;
    DsPropertySet* m_probeProperties = nullptr;
    uint32_t m_descBytes = DS_DESC_BYTES;
    // Atomic because the decode thread can set it through CreateSound while the game thread reads
    // it.
    std::atomic<int> m_deviceError{0};
    std::atomic<int> m_hardwareCount{0};
    int m_hardwareLimit = DS_DEFAULT_HARDWARE_LIMIT;
    // What the driver supports within the limit, as reported by GetEaxLevel; m_eaxVersion is the
    // version whose records are written, at most 3, and 0 once reverb is off.
    int m_eaxLevel = 0;
    int m_eaxVersion = 0;
    int m_eaxLimit = DS_DEFAULT_EAX_LIMIT;
    int m_count2d = 0;
    int m_count3d = 0;
    int m_speakerLayout = 0;
    int m_forceStereo = 0;
    int m_deviceCount = 0;
    char m_deviceName[DS_NAME_CHARS] = {};
    char m_vendorName[DS_NAME_CHARS] = {};
    bool m_infoCollected = false;
    // Factors applied to a sound's distance in Play to get its minimum and maximum distance.
    float m_minScale = 0.15f;
    float m_maxScale = 15.0f;
    float m_defaultDistance = 600.0f;
    float m_rolloff = 1.0f;
};

CDsDevice s_dsDevice;

}  // namespace

CSndDevice* SndDsDevice() { return &s_dsDevice; }
