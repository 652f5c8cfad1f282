// The OpenAL device: every sound is an OpenAL source. Static sounds share one OpenAL buffer
// (a duplicate is another source on it); a streaming sound keeps its ring in memory and
// feeds its source by queueing buffers from one device-wide pool each time the decode
// thread unlocks a refill. Environmental reverb and per-sound occlusion go through the EFX
// entry "EAXSetDirect" when the library offers it; OpenAL Soft does not, so both do nothing.
// Threads: the decode thread locks, unlocks and queues while the interactive thread plays,
// stops and releases. One device lock guards the buffer pool and pairs every OpenAL call
// with the read of its own error: the error state belongs to the context, so without it one
// thread could take the error another thread's call left. An OpenAL error is logged and the
// operation gives up (a refill is dropped, a play or a setter does nothing more); it is
// never fatal, since running out of memory in the library is not this program's fault.
#include "Engine/Sound/SndDevice.h"
#include "Engine/Sound/SndCategory.h"
#include "Engine/Sound/SndDeviceDSoundEax.h"
#include "Engine/Sound/SndDeviceOpenAlTestHooks.h"
#include "Engine/Sound/SndReverb.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Plays two kinds of CSource. CreateSound copies sample data it is given into an OpenAL buffer at
// once; without data it makes a ring that the caller fills between Lock and Unlock. Unlock copies
// the written part of the ring into pool buffers, queues them on the source and collects the
// buffers the source has finished. The OpenAL source itself is generated by AcquireLocked when a
// call first needs one, which requires the context that Initialize opens and Shutdown closes.
// Methods whose names end in Locked expect the caller to hold the device's m_lock.
constexpr ALuint OPENAL_NO_SOURCE = AL_INVALID_NAME;  // a source not generated yet
constexpr int BUFFER_TYPE_STATIC = 0;
constexpr int BUFFER_TYPE_STREAMING = 1;
constexpr size_t OPENAL_NAME_CHARS = 48;
constexpr int OPENAL_HARDWARE_CHANNELS = 28;
constexpr int OPENAL_DEFAULT_EAX_LIMIT = 5;
// Pan places a non-positional source on an arc of -30..+30 degrees in front of the listener.
constexpr float OPENAL_PAN_ARC = 1.0471976f;
constexpr float OPENAL_PAN_LEFT = -0.5235988f;
constexpr float OPENAL_DECAY_LF_RATIO_MAX = 1.9f;
// The loopback device of the tests renders 44.1 kHz 16-bit stereo.
constexpr ALCint OPENAL_LOOPBACK_RATE = 44100;

// The EFX entry points, looked up in this order; only the last is called.
const char* const EFX_ENTRY_NAMES[] = {
    "alAuxiliaryEffectSloti", "alDeleteAuxiliaryEffectSlots", "alDeleteEffects", "alEffectf", "alEffectfv",
    "alEffecti", "alGenAuxiliaryEffectSlots", "alGenEffects", "EAXSetDirect",
};
constexpr size_t EFX_ENTRY_COUNT = std::size(EFX_ENTRY_NAMES);
typedef ALenum (*EaxSetDirectFunc)(ALCcontext* context, const SndEaxSet* set, ALuint property, ALuint source,
                                    void* value, ALuint bytes);

// The count covers the CSource objects that point here, not the references callers hold on each of
// them. The last CSource to go deletes the OpenAL buffer together with this record.
struct CStaticBuffer {
    std::atomic<uint32_t> m_refCount{1};
    ALuint m_buffer = AL_NONE;
};

struct CSource;

// Playback state of one streaming sound. OpenAL never reads the ring itself: Unlock copies the
// written bytes into pool buffers, so the same stretch of ring can be filled again while the copy
// is still playing.
struct CStream {
    CSource* m_owner = nullptr;
    // Size of the ring in bytes, fixed at creation. Lock offsets stay below it, and play positions
    // are reported modulo it.
    uint32_t m_bufferSize = 0;
    ALenum m_format = 0;
    uint32_t m_rate = 0;
    uint32_t m_consumed = 0;  // bytes of every buffer the source has finished
    std::unique_ptr<uint8_t[]> m_buffer;
    // Start of the region Lock has handed out, null while none is out. It is a marker and no
    // mutex, unlike the device member of the same name.
    uint8_t* m_lock = nullptr;
};

// Either m_static or m_stream is set, as m_bufferType tells. A duplicate is a CSource of its own,
// with its own reference count and OpenAL source, so volume, pan and position are separate and
// only the sample data is shared.
struct CSource : SndDeviceSound {
    std::atomic<uint32_t> m_refCount{1};
    ALuint m_alSource = OPENAL_NO_SOURCE;
    int m_bufferType = BUFFER_TYPE_STATIC;
    CStaticBuffer* m_static = nullptr;
    std::unique_ptr<CStream> m_stream;
};

// A record without an owner is free for the next refill. The owner pointer is only compared, never
// followed, but it must be cleared before its stream is deleted, or a new stream at the same
// address would seem to own the buffer.
struct CPoolBuffer {
    ALuint m_buffer = AL_NONE;
    uint32_t m_bytes = 0;
    const CStream* m_owner = nullptr;  // the stream that has it queued, or none
};

// Takes any channel count but 1 as stereo and any depth but 8 as 16 bits, so CreateSound has to
// turn other formats away first.
ALenum OpenAlFormat(uint32_t channels, uint32_t bits) {
    if (channels == 1) return bits == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
    return bits == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

void OpenAlSetName(char* out, const char* name) {
    // At most 47 characters are copied, which leaves room for the terminator; a null name gives an
    // empty string.
    size_t n = name ? strnlen(name, OPENAL_NAME_CHARS - 1) : 0;
    if (n) memcpy(out, name, n);
    out[n] = 0;
}

class COpenALDevice final : public CSndDevice {
public:
    // GetDeviceName and GetVendorName hand out these arrays directly, so they must hold valid
    // strings before Initialize has run.
    COpenALDevice() {
        OpenAlSetName(m_deviceName, "Unknown Device");
        OpenAlSetName(m_vendorName, "Unknown Vendor");
    }

    void AddRefSound(SndDeviceSound* sound) override { Source(sound)->m_refCount.fetch_add(1); }

    SndDeviceSound* CreateSound(uint32_t, const WAVEFORMATEX* format, uint32_t bytes, const void* data) override {
        if (format->nChannels != 1 && format->nChannels != 2) {
            LogMsgA(LOG_ERROR, "COpenALDevice::CreateSound() failed (unsupported channel count %d)",
                    format->nChannels);
            return nullptr;
        }
        if (format->wBitsPerSample != 8 && format->wBitsPerSample != 16) {
            LogMsgA(LOG_ERROR, "COpenALDevice::CreateSound() failed (unsupported bitrate %d)", format->wBitsPerSample);
            return nullptr;
        }
        ALenum alFormat = OpenAlFormat(format->nChannels, format->wBitsPerSample);
        std::unique_ptr<CSource> source = std::make_unique<CSource>();
        // The data pointer alone decides the kind of sound: samples given now make a static sound,
        // null makes a stream. The flags argument is not looked at.
        if (data) {
            std::lock_guard<std::mutex> lock(m_lock);
            // ALsizei is a signed 32-bit type, so a larger count would reach alBufferData as a
            // negative number.
            if (bytes > uint32_t(INT32_MAX)) {
                LogMsgA(LOG_ERROR, "COpenALDevice::CreateSound() failed %#x", unsigned(AL_INVALID_VALUE));
                return nullptr;
            }
            ALuint buffer = AL_NONE;
            alGenBuffers(1, &buffer);
            if (ALenum error = alGetError()) {
                LogMsgA(LOG_ERROR, "COpenALDevice::CreateSound() failed %#x", unsigned(error));
                return nullptr;
            }
            alBufferData(buffer, alFormat, data, ALsizei(bytes), ALsizei(format->nSamplesPerSec));
            if (ALenum error = alGetError()) {
                LogMsgA(LOG_ERROR, "COpenALDevice::CreateSound() alBufferData failed %#x", unsigned(error));
                // No CStaticBuffer owns the new buffer yet, so this path has to delete it itself
                // or it would leak.
                alDeleteBuffers(1, &buffer);
                Checked("alDeleteBuffers");
                return nullptr;
            }
            source->m_bufferType = BUFFER_TYPE_STATIC;
            source->m_static = new CStaticBuffer;
            source->m_static->m_buffer = buffer;
        } else {
            source->m_bufferType = BUFFER_TYPE_STREAMING;
            source->m_stream = std::make_unique<CStream>();
            CStream* stream = source->m_stream.get();
            stream->m_owner = source.get();
            stream->m_bufferSize = bytes;
            stream->m_format = alFormat;
            stream->m_rate = format->nSamplesPerSec;
            stream->m_buffer.reset(new uint8_t[bytes]);  // written through Lock before it plays
        }
        // Counted after the last early return, so a failed creation leaves the count alone. The
        // ReleaseSound call that drops the final reference takes it back.
        m_voices.fetch_add(1);
        return source.release();
    }

    void Shutdown() override {
        std::lock_guard<std::mutex> lock(m_lock);
        // The pool is emptied first because deleting buffers needs a current context, and
        // CloseLocked takes that away.
        for (auto& [name, record] : m_pool) {
            alDeleteBuffers(1, &record.m_buffer);
            Checked("alDeleteBuffers");
        }
        m_pool.clear();
        CloseLocked();
    }

    // The copy starts with one reference and no OpenAL source, so volume, pan or pitch set on the
    // original do not carry over. Only static sounds qualify: a stream's ring and queue serve a
    // single source.
    SndDeviceSound* DuplicateSound(SndDeviceSound* sound) override {
        CSource* original = Source(sound);
        ASSERT_TEXT(original->m_bufferType == BUFFER_TYPE_STATIC, "m_bufferType == BUFFER_TYPE_STATIC");
        CSource* copy = new CSource;
        copy->m_bufferType = BUFFER_TYPE_STATIC;
        copy->m_static = original->m_static;
        copy->m_static->m_refCount.fetch_add(1);
        m_voices.fetch_add(1);
        return copy;
    }

    int HasDeviceError() override { return 0; }
    int GetHardwareVoicesInUse() override { return m_voices.load(); }
    const char* GetDeviceName() override { return m_deviceName; }
    int GetEaxLevel() override { return m_efxBound ? std::max(m_eaxLimit, 3) : 0; }
    int GetChannelCount2d() override { return OPENAL_HARDWARE_CHANNELS; }
    int GetChannelCount3d() override { return OPENAL_HARDWARE_CHANNELS; }

    int GetPlayPosition(SndDeviceSound* sound, uint32_t* bytePosition) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        uint32_t position = 0;
        // A sound whose source was never generated has not played, and reports position 0 as a
        // valid answer.
        if (source->m_alSource != OPENAL_NO_SOURCE) {
            ALint offset = 0;
            alGetSourcei(source->m_alSource, AL_BYTE_OFFSET, &offset);
            if (!Checked("alGetSourcei(AL_BYTE_OFFSET)")) offset = 0;
            position = uint32_t(std::max(offset, 0));
            if (source->m_bufferType == BUFFER_TYPE_STREAMING) {
                const CStream* stream = source->m_stream.get();
                // AL_BYTE_OFFSET counts from the start of the current queue, which no longer holds
                // the buffers ReclaimLocked took off, so their bytes are added back. With a ring
                // of 131072 bytes, 300000 consumed and an offset of 20000, the sum of 320000
                // becomes ring position 57856.
                position = uint32_t((uint64_t(stream->m_consumed) + position) % stream->m_bufferSize);
            }
        }
        if (bytePosition) *bytePosition = position;
        return 1;
    }

    int GetSpeakerLayout() override { return 0; }
    const char* GetVendorName() override { return m_vendorName; }

    int Initialize() override {
        std::lock_guard<std::mutex> lock(m_lock);
        // Opening comes first because the extension lookup and the OpenAL calls below work on the
        // current context.
        if (!OpenLocked()) return 0;
        // A limit of 0 leaves EFX unbound without asking the library, and the reverb and sound
        // environment setters then return early. Failing to bind does not fail Initialize.
        m_efxBound = m_eaxLimit ? BindEfxLocked() : false;
        // Under this model a source has full gain up to its reference distance and gets no quieter
        // beyond its maximum distance. Play sets both for each positional source.
        alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
        Checked("alDistanceModel");
        OpenAlSetName(m_deviceName, alcGetString(m_device, ALC_DEVICE_SPECIFIER));
        OpenAlSetName(m_vendorName, alGetString(AL_VENDOR));
        alGetError();  // a name the library could not give is no reason to fail
        return 1;
    }

    // Hands out ring memory and makes no OpenAL call. The caller fills the region after the mutex
    // has been let go, so it is the stream's own m_lock that shows a region is out until Unlock
    // clears it.
    int Lock(SndDeviceSound* sound, uint32_t offset, uint32_t bytes, void** part1, uint32_t* bytes1, void** part2,
             uint32_t* bytes2) override {
        CSource* source = Source(sound);
        ASSERT_TEXT(source->m_bufferType == BUFFER_TYPE_STREAMING, "m_bufferType == BUFFER_TYPE_STREAMING");
        std::lock_guard<std::mutex> lock(m_lock);
        CStream* stream = source->m_stream.get();
        ASSERT_TEXT(!stream->m_lock, "!m_lock");
        ASSERT_TEXT(bytes <= stream->m_bufferSize, "size <= m_bufferSize");
        ASSERT_TEXT(offset < stream->m_bufferSize, "position < m_bufferSize");
        stream->m_lock = stream->m_buffer.get() + offset;
        if (part1) *part1 = stream->m_lock;
        // Compared with the room left rather than by adding offset and bytes, which could wrap. A
        // region that ends exactly at the end of the ring stays in one part.
        if (bytes <= stream->m_bufferSize - offset) {
            if (bytes1) *bytes1 = bytes;
            if (part2) *part2 = nullptr;
            if (bytes2) *bytes2 = 0;
        } else {
            // The region runs past the end and goes on at the start: in a ring of 1000 bytes, 300
            // bytes from offset 800 become 200 at offset 800 and 100 at offset 0.
            uint32_t head = stream->m_bufferSize - offset;
            if (bytes1) *bytes1 = head;
            if (part2) *part2 = stream->m_buffer.get();
            if (bytes2) *bytes2 = bytes - head;
        }
        return 1;
    }

    int Play(const SndPlayInfo* info, const WAVEFORMATEX*, SndDeviceSound* sound) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        if (!AcquireLocked(source)) return 0;
        ALuint al = source->m_alSource;
        SetVolumeLocked(source, info->volume);
        // Pan and pitch are written only when their flags are set; otherwise the source keeps what
        // an earlier SetPan or SetFrequency left on it.
        if (info->flags & SND_FLAG_PAN) SetPanLocked(source, info->pan);
        if (info->flags & SND_FLAG_FREQUENCY) {
            alSourcef(al, AL_PITCH, info->frequencyRatio);
            Checked("alSourcef(AL_PITCH)");
        }
        if (info->flags & SND_FLAG_3D) {
            // With the initial scales, a distance of 600 gives a reference distance of 90 and a
            // maximum of 9000. At a rolloff of 1 the source is then at full gain up to 90 units
            // away and at half gain at 180.
            float d = (info->flags & SND_FLAG_DISTANCE) ? info->distance : m_defaultDistance;
            alSourcef(al, AL_REFERENCE_DISTANCE, d * m_minScale);
            Checked("alSourcef(AL_REFERENCE_DISTANCE)");
            alSourcef(al, AL_MAX_DISTANCE, d * m_maxScale);
            Checked("alSourcef(AL_MAX_DISTANCE)");
            alSourcef(al, AL_ROLLOFF_FACTOR, m_rolloff);
            Checked("alSourcef(AL_ROLLOFF_FACTOR)");
            alSourcefv(al, AL_POSITION, info->position);
            Checked("alSourcefv(AL_POSITION)");
        } else {
            // A relative source moves with the listener, so the position SetPanLocked writes acts
            // as a fixed direction from the head.
            alSourcei(al, AL_SOURCE_RELATIVE, AL_TRUE);
            Checked("alSourcei(AL_SOURCE_RELATIVE)");
        }
        // A streaming source never loops: it plays what is queued.
        bool loops = (info->flags & (SND_FLAG_LOOPING | SND_FLAG_TIMEOUT)) && !(info->flags & SND_FLAG_STREAMING);
        // Written on every play, false included, so a source that looped before does not keep the
        // old setting.
        alSourcei(al, AL_LOOPING, loops ? AL_TRUE : AL_FALSE);
        Checked("alSourcei(AL_LOOPING)");
        alSourcePlay(al);
        ALenum error = alGetError();
        if (error) LogAlError("alSourcePlay", error);
        return int(error);
    }

    int IsPlaying(SndDeviceSound* sound) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        // Answered without AcquireLocked, so a mere query never generates a source. Below, only
        // AL_PLAYING counts; a source that is stopped or was never started gives 0.
        if (source->m_alSource == OPENAL_NO_SOURCE) return 0;
        ALint state = 0;
        alGetSourcei(source->m_alSource, AL_SOURCE_STATE, &state);
        if (!Checked("alGetSourcei(AL_SOURCE_STATE)")) return 0;
        return state == AL_PLAYING;
    }

    void ReleaseSound(SndDeviceSound* sound) override {
        CSource* source = Source(sound);
        // The count before the decrement decides: only the call that sees 1 goes on, so the
        // teardown runs once, and 0 means one release too many.
        uint32_t prevCount = source->m_refCount.fetch_sub(1);
        ASSERT_TEXT(prevCount, "prevCount");
        if (prevCount != 1) return;
        m_voices.fetch_sub(1);
        std::lock_guard<std::mutex> lock(m_lock);
        // The source has to go before its buffers, because OpenAL refuses to delete a buffer that
        // is still attached to a source or to refill one that is still queued.
        if (source->m_alSource != OPENAL_NO_SOURCE) {
            alDeleteSources(1, &source->m_alSource);
            Checked("alDeleteSources");
        }
        if (source->m_bufferType == BUFFER_TYPE_STATIC) {
            CStaticBuffer* buffer = source->m_static;
            if (buffer->m_refCount.fetch_sub(1) == 1) {
                alDeleteBuffers(1, &buffer->m_buffer);
                Checked("alDeleteBuffers");
                delete buffer;
            }
        } else {
            // Deleting the source has emptied its queue, so every buffer this stream still owned
            // can return to the pool. This must happen before the delete below frees the stream
            // that the owner pointers name.
            for (auto& [name, record] : m_pool) {
                if (record.m_owner != source->m_stream.get()) continue;
                record.m_owner = nullptr;
                record.m_bytes = 0;
            }
        }
        delete source;
    }

    // Initialize reads the value to decide whether to bind EFX, so a zero set later leaves an
    // entry that is already bound in use.
    void SetEaxLevelLimit(int level) override { m_eaxLimit = level; }
    void SetOption(int) override {}
    void SetForceStereo(int) override {}

    // Only stores the values. Play copies them to a positional source, so a sound already playing
    // keeps its distances until it is played again.
    void Set3dSettings(float rolloff, float minScale, float maxScale, float defaultDistance) override {
        std::lock_guard<std::mutex> lock(m_lock);
        m_rolloff = rolloff;
        m_minScale = minScale;
        m_maxScale = maxScale;
        m_defaultDistance = defaultDistance;
    }

    void ClearDeviceError() override {}

    // Stops at once: queued data that has not played is dropped.
    void StopLooping(SndDeviceSound* sound) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        if (!AcquireLocked(source)) return;
        alSourceStop(source->m_alSource);
        Checked("alSourceStop");
    }

    void Update() override {}

    void SetFrequency(SndDeviceSound* sound, uint32_t hz) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        ALint native = 0;
        if (source->m_bufferType == BUFFER_TYPE_STREAMING) {
            native = ALint(source->m_stream->m_rate);
        } else {
            // A static sound keeps no rate of its own, so the rate is read back from the OpenAL
            // buffer it shares with its duplicates.
            alGetBufferi(source->m_static->m_buffer, AL_FREQUENCY, &native);
            if (!Checked("alGetBufferi(AL_FREQUENCY)")) return;
        }
        // The rate is the divisor below, so anything but a positive value ends the call here.
        if (native <= 0 || !AcquireLocked(source)) return;
        // Pitch is a ratio to the recorded rate: 22050 Hz on a 44100 Hz sound gives 0.5, one
        // octave down.
        alSourcef(source->m_alSource, AL_PITCH, float(hz) / float(native));
        Checked("alSourcef(AL_PITCH)");
    }

    // World z points down, so OpenAL's right-handed up is +z.
    void SetListener(const float position[3], const float front[3]) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // The listener belongs to the context, so before a successful Initialize and after
        // Shutdown there is nothing to set.
        if (!m_context) return;
        alListenerfv(AL_POSITION, position);
        Checked("alListenerfv(AL_POSITION)");
        const float orientation[6] = {front[0], front[1], front[2], 0.0f, 0.0f, 1.0f};
        alListenerfv(AL_ORIENTATION, orientation);
        Checked("alListenerfv(AL_ORIENTATION)");
    }

    void SetReverbEnvironment(const SndReverbProps* props) override {
        std::lock_guard<std::mutex> lock(m_lock);
        // m_efxBound also vouches for the context and for m_eaxSetDirect: it becomes true only
        // after BindEfxLocked has found the entry, and CloseLocked resets all three together.
        if (!m_efxBound || !props) return;
        // Clamping works on a copy, so the caller's settings stay as they are. The low-frequency
        // ratio gets its tighter limit after the general clamp: a 2.0 left by that one goes out as
        // 1.9.
        SndReverbProps clamped = *props;
        SndClampReverb(&clamped);
        clamped.decayLFRatio = std::min(clamped.decayLFRatio, OPENAL_DECAY_LF_RATIO_MAX);
        uint8_t record[SND_EAX3_REVERB_BYTES];
        SndEaxWriteReverb3(clamped, record);
        m_eaxSetDirect(m_context, &SND_EAX4_SLOT_SETS[0], SND_EAX_PROPERTY_ALL, 0, record, sizeof(record));
        Checked("EAXSetDirect(FX slot 0)");
        alcProcessContext(m_context);
    }

    void SetPan(SndDeviceSound* sound, float pan) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        // A setter may come before the first Play: AcquireLocked then generates the source, and
        // the value stays on it. Without a context the call does nothing.
        if (AcquireLocked(source)) SetPanLocked(source, pan);
    }

    void SetPosition3d(SndDeviceSound* sound, const float position[3]) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        if (!AcquireLocked(source)) return;
        alSourcefv(source->m_alSource, AL_POSITION, position);
        Checked("alSourcefv(AL_POSITION)");
    }

    // Non-positional sounds are listener-relative and take no room sends.
    void SetSoundEnvironment(SndDeviceSound* sound, const SndSoundEnvProps* props) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        // AcquireLocked is tested last, so no source is generated when EFX is not bound or no
        // settings were passed.
        if (!m_efxBound || !props || !AcquireLocked(source)) return;
        // The flag is the one Play sets for sounds without SND_FLAG_3D. OpenAL's default is false,
        // so a source that has not been played yet counts as positional here.
        ALint relative = AL_FALSE;
        alGetSourcei(source->m_alSource, AL_SOURCE_RELATIVE, &relative);
        if (!Checked("alGetSourcei(AL_SOURCE_RELATIVE)") || relative) return;
        SndSoundEnvProps clamped = *props;
        SndClampSoundEnv(&clamped);
        uint8_t record[SND_EAX3_SOURCE_BYTES];
        SndEaxWriteSource(clamped, 1.0f, 0.0f, record);
        m_eaxSetDirect(m_context, &SND_EAX4_SOURCE_SET, SND_EAX_PROPERTY_ALL, source->m_alSource, record,
                       sizeof(record));
        Checked("EAXSetDirect(source)");
        alcProcessContext(m_context);
    }

    void SetVolume(SndDeviceSound* sound, int32_t volume) override {
        CSource* source = Source(sound);
        std::lock_guard<std::mutex> lock(m_lock);
        if (AcquireLocked(source)) SetVolumeLocked(source, volume);
    }

    void Unlock(SndDeviceSound* sound, void* part1, uint32_t bytes1, void* part2, uint32_t bytes2,
                uint32_t bytesWritten) override {
        CSource* source = Source(sound);
        ASSERT_TEXT(source->m_bufferType == BUFFER_TYPE_STREAMING, "m_bufferType == BUFFER_TYPE_STREAMING");
        std::lock_guard<std::mutex> lock(m_lock);
        CStream* stream = source->m_stream.get();
        ASSERT_TEXT(stream->m_lock, "m_lock");
        ASSERT_TEXT(part1 == stream->m_lock, "dest1 == m_lock");
        ASSERT_TEXT(!part2 || part2 == stream->m_buffer.get(), "!dest2 || dest2 == m_buffer");
        // Recovers the offset given to Lock from the pointer it stored, for the bounds checks that
        // follow.
        uint32_t offset = uint32_t(stream->m_lock - stream->m_buffer.get());
        ASSERT_TEXT(uint64_t(offset) + bytes1 <= stream->m_bufferSize, "offset + size1 <= m_bufferSize");
        ASSERT_TEXT(bytes2 <= stream->m_bufferSize, "size2 <= m_bufferSize");
        ASSERT_TEXT(uint64_t(bytesWritten) <= uint64_t(bytes1) + bytes2, "bytesWritten <= size1 + size2");
        // Closed before any of the exits below, so a refill that is dropped does not trip the
        // assert in the next Lock.
        stream->m_lock = nullptr;
        if (!bytesWritten) return;

        // The second buffer is needed only if the caller wrote past the first part. With parts of
        // 200 and 100 bytes, 250 written bytes give sizes 200 and 50, while exactly 200 need one
        // buffer, so no empty buffer is queued.
        const uint32_t needed = bytesWritten > bytes1 ? 2 : 1;
        const uint32_t sizes[2] = {std::min(bytes1, bytesWritten), bytesWritten > bytes1 ? bytesWritten - bytes1 : 0};
        const void* parts[2] = {part1, part2};
        CPoolBuffer* buffers[2] = {};
        // All buffers are taken and filled before any is queued, so a refill that fails on the way
        // is dropped whole and never leaves half of itself in the queue.
        if (!TakePoolBuffersLocked(stream, needed, buffers)) return;
        ALuint names[2] = {};
        for (uint32_t i = 0; i < needed; ++i) {
            ASSERT_TEXT(buffers[i] && buffers[i]->m_buffer != AL_NONE && buffers[i]->m_owner == stream,
                        "buffers[i] && buffers[i]->m_buffer != AL_NONE && buffers[i]->m_owner == this");
            alBufferData(buffers[i]->m_buffer, stream->m_format, parts[i], ALsizei(sizes[i]),
                         ALsizei(stream->m_rate));
            // Out of memory in the library: this refill is lost, the stream goes on with
            // what it has queued.
            if (!Checked("alBufferData")) return FreePoolBuffers(buffers, needed);
            buffers[i]->m_bytes = sizes[i];
            names[i] = buffers[i]->m_buffer;
        }
        // A stream can be filled before its first Play, so the source may have to be generated
        // here.
        if (!AcquireLocked(source)) return FreePoolBuffers(buffers, needed);
        // One call for both parts keeps them in playing order: the end of the ring first, then its
        // start.
        alSourceQueueBuffers(source->m_alSource, ALsizei(needed), names);
        if (!Checked("alSourceQueueBuffers")) return FreePoolBuffers(buffers, needed);
        // Finished buffers are collected after queueing, so they serve the next refill and not
        // this one.
        ReclaimLocked(source);
    }

    // Test knobs.
    void UseLoopback(bool on) {
        // OpenLocked reads the flag, so a change takes effect at the next Initialize.
        std::lock_guard<std::mutex> lock(m_lock);
        m_useLoopback = on;
    }
    bool Render(int16_t* out, uint32_t frames) {
        std::lock_guard<std::mutex> lock(m_lock);
        // A loopback device produces samples only when asked to, so a test decides here how much
        // playing time passes. The output needs room for two 16-bit values per frame; on false it
        // is left untouched.
        if (!m_loopback || !m_renderSamples) return false;
        m_renderSamples(m_device, out, ALCsizei(frames));
        return true;
    }
    uint32_t AlSource(SndDeviceSound* sound) {
        std::lock_guard<std::mutex> lock(m_lock);
        ALuint al = Source(sound)->m_alSource;
        return al == OPENAL_NO_SOURCE ? 0 : al;
    }
    std::vector<uint32_t> QueuedBytes(SndDeviceSound* sound) {
        std::lock_guard<std::mutex> lock(m_lock);
        std::vector<uint32_t> bytes;
        // Sizes come in order of buffer name, not of queueing, and include finished buffers not
        // yet reclaimed. The first test matters for a static sound, whose null stream would
        // otherwise match every free record.
        for (const auto& [name, record] : m_pool)
            if (record.m_owner && record.m_owner == Source(sound)->m_stream.get()) bytes.push_back(record.m_bytes);
        return bytes;
    }
    uint32_t Consumed(SndDeviceSound* sound) {
        std::lock_guard<std::mutex> lock(m_lock);
        CSource* source = Source(sound);
        return source->m_stream ? source->m_stream->m_consumed : 0;
    }

private:
    // The cast is not checked at run time: the sound must come from CreateSound or DuplicateSound
    // of this same device.
    static CSource* Source(SndDeviceSound* sound) {
        ASSERT_TEXT(sound, "sound");
        return static_cast<CSource*>(sound);
    }

    static void LogAlError(const char* call, ALenum error) {
        LogMsgA(LOG_ERROR, "COpenALDevice: %s: result != AL_NO_ERROR, result = 0x%04x", call, unsigned(error));
    }

    // Reads the error the call just before left; logs it and reports false when there is one.
    static bool Checked(const char* call) {
        // Reading the error also clears it, so each one is reported once. A call added without its
        // own check would leave its error for the next check to pin on the wrong call.
        ALenum error = alGetError();
        if (error == AL_NO_ERROR) return true;
        LogAlError(call, error);
        return false;
    }

    bool OpenLocked() {
        if (m_useLoopback) {
            auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
                alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
            m_renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
                alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
            // The device is opened only when both entry points were found, so m_loopback being
            // true means Render has a function to call.
            m_device = open && m_renderSamples ? open(nullptr) : nullptr;
            m_loopback = m_device != nullptr;
        } else {
            m_device = alcOpenDevice(nullptr);
        }
        if (!m_device) {
            LogMsgA(LOG_ERROR, "OpenAL: failed to open default device");
            CloseLocked();
            return false;
        }
        // A loopback device has no output format of its own, so the context attributes must name
        // channels, sample type and rate. Each list ends with a 0.
        const ALCint loopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_SHORT_SOFT, ALC_FREQUENCY, OPENAL_LOOPBACK_RATE, 0};
        const ALCint noAttributes[] = {0};
        m_context = alcCreateContext(m_device, m_loopback ? loopbackAttributes : noAttributes);
        if (!m_context || !alcMakeContextCurrent(m_context)) {
            LogMsg(LOG_ERROR, u"OpenAL: failed to create and select a context");
            CloseLocked();
            return false;
        }
        alGetError();  // start every guarded call from a clean error state
        return true;
    }

    // Also cleans up after an OpenLocked that failed halfway, hence the null tests. The context
    // must stop being current before it is destroyed, and be destroyed before its device is
    // closed. Resetting the members lets Initialize run again.
    void CloseLocked() {
        if (m_context) {
            alcMakeContextCurrent(nullptr);
            alcDestroyContext(m_context);
        }
        if (m_device) alcCloseDevice(m_device);
        m_context = nullptr;
        m_device = nullptr;
        m_loopback = false;
        m_efxBound = false;
        m_eaxSetDirect = nullptr;
    }

    bool BindEfxLocked() {
        if (!alcIsExtensionPresent(m_device, "ALC_EXT_EFX")) {
            LogMsg(LOG_ERROR, u"OpenAL: EFX not supported on this device");
            return false;
        }
        void* entries[EFX_ENTRY_COUNT] = {};
        for (size_t i = 0; i < EFX_ENTRY_COUNT; ++i) {
            // One missing entry is enough to give up on EFX, even though the others are merely
            // looked up.
            entries[i] = alGetProcAddress(EFX_ENTRY_NAMES[i]);
            if (entries[i]) continue;
            LogMsgA(LOG_ERROR, "OpenAL: failed to bind EFX function %s", EFX_ENTRY_NAMES[i]);
            LogMsg(LOG_ERROR, u"OpenAL: EFX not supported on this device");
            // Clears any error the lookup may have left, so the next guarded call does not report
            // it as its own.
            alGetError();
            return false;
        }
        // Picked by position, so "EAXSetDirect" has to stay the last name in the table.
        m_eaxSetDirect = reinterpret_cast<EaxSetDirectFunc>(entries[EFX_ENTRY_COUNT - 1]);
        return true;
    }

    // The source is made at first use; a static one gets its buffer attached.
    bool AcquireLocked(CSource* source) {
        if (source->m_alSource != OPENAL_NO_SOURCE) return true;
        // Sources can only be generated in an open context; on false the callers leave without
        // touching OpenAL.
        if (!m_context) return false;
        ALuint name = OPENAL_NO_SOURCE;
        alGenSources(1, &name);
        if (ALenum error = alGetError()) {
            LogMsgA(LOG_ERROR, "COpenALDevice::CSource::Duplicate() alGenSources failed %#x", unsigned(error));
            return false;
        }
        // The marker is an ordinary ALuint value, so a generated name equal to it would look like
        // a source not made yet.
        ASSERT_TEXT(name != OPENAL_NO_SOURCE, "m_alSource != AL_INVALID_NAME");
        source->m_alSource = name;
        if (source->m_bufferType == BUFFER_TYPE_STATIC) {
            // The whole sound is attached once. A streaming source stays empty until Unlock queues
            // its first buffers.
            alSourcei(name, AL_BUFFER, ALint(source->m_static->m_buffer));
            Checked("alSourcei(AL_BUFFER)");
        }
        return true;
    }

    // Gain from hundredths of a decibel, unclamped: callers keep to -10000..0.
    void SetVolumeLocked(CSource* source, int32_t volume) {
        alSourcef(source->m_alSource, AL_GAIN, SndUnitsToVolume(volume));
        Checked("alSourcef(AL_GAIN)");
    }

    void SetPanLocked(CSource* source, float pan) {
        // Maps pan -1..1 to an angle of -30..30 degrees: -1 gives a sine of -0.5, 0 gives 0 and 1
        // gives 0.5.
        float s = std::sin((pan * 0.5f + 0.5f) * OPENAL_PAN_ARC + OPENAL_PAN_LEFT);
        // The point lies on a circle of radius 1, which is OpenAL's default reference distance, so
        // panning changes direction but not loudness by distance. Pan -1 gives (-0.5, 0, 0.866).
        // The max keeps rounding from passing a negative number to the square root.
        const float position[3] = {s, 0.0f, std::sqrt(std::max(0.0f, 1.0f - s * s))};
        alSourcefv(source->m_alSource, AL_POSITION, position);
        Checked("alSourcefv(AL_POSITION)");
    }

    // Free pool buffers in pool order first, new ones after; all owned by `stream`.
    bool TakePoolBuffersLocked(const CStream* stream, uint32_t needed, CPoolBuffer* out[2]) {
        uint32_t taken = 0;
        for (auto it = m_pool.begin(); it != m_pool.end() && taken < needed; ++it) {
            if (it->second.m_owner) continue;
            it->second.m_owner = stream;
            out[taken++] = &it->second;
        }
        while (taken < needed) {
            ALuint name = AL_NONE;
            alGenBuffers(1, &name);
            if (!Checked("alGenBuffers")) {
                // Only the first `taken` entries of out are filled in, so only those are handed
                // back.
                FreePoolBuffers(out, taken);
                return false;
            }
            // Records in a std::map stay at their address when others are inserted, so pointers
            // already placed in out remain valid.
            CPoolBuffer& record = m_pool[name];
            record.m_buffer = name;
            record.m_owner = stream;
            out[taken++] = &record;
        }
        return true;
    }

    // Caller holds the device's m_lock, and the buffers must not be queued on a source, since the
    // next refill may overwrite them. The OpenAL buffers themselves are kept for reuse.
    static void FreePoolBuffers(CPoolBuffer* const* buffers, uint32_t count) {
        for (uint32_t i = 0; i < count; ++i) {
            buffers[i]->m_owner = nullptr;
            buffers[i]->m_bytes = 0;
        }
    }

    // Buffers the source has finished go back to the pool; their sizes count as consumed.
    void ReclaimLocked(CSource* source) {
        CStream* stream = source->m_stream.get();
        ALint processed = 0;
        alGetSourcei(source->m_alSource, AL_BUFFERS_PROCESSED, &processed);
        if (!Checked("alGetSourcei(AL_BUFFERS_PROCESSED)") || processed <= 0) return;
        std::vector<ALuint> names(size_t(processed), AL_NONE);
        // Unqueueing lowers AL_BYTE_OFFSET by the size of the removed buffers, and the loop below
        // adds the same sizes to m_consumed. Both happen under one hold of the lock, so
        // GetPlayPosition never sees one without the other.
        alSourceUnqueueBuffers(source->m_alSource, processed, names.data());
        if (!Checked("alSourceUnqueueBuffers")) return;
        for (ALuint name : names) {
            ALint size = 0;
            alGetBufferi(name, AL_SIZE, &size);
            if (Checked("alGetBufferi(AL_SIZE)")) stream->m_consumed += uint32_t(std::max(size, 0));
            auto it = m_pool.find(name);
            ASSERT_TEXT(it != m_pool.end() && it->second.m_buffer == name && it->second.m_owner == stream,
                        "buffer && buffer->m_buffer == processed[i] && buffer->m_owner == this");
            it->second.m_owner = nullptr;
            it->second.m_bytes = 0;
        }
    }

    // Not recursive, so the private helpers rely on the caller's hold and never lock it
    // themselves.
    std::mutex m_lock;
    ALCdevice* m_device = nullptr;
    ALCcontext* m_context = nullptr;
    int m_eaxLimit = OPENAL_DEFAULT_EAX_LIMIT;
    bool m_efxBound = false;
    EaxSetDirectFunc m_eaxSetDirect = nullptr;
    char m_deviceName[OPENAL_NAME_CHARS];
    char m_vendorName[OPENAL_NAME_CHARS];
    // Sources made and not yet released; the decode thread creates and releases them too.
    std::atomic<int> m_voices{0};
    float m_minScale = 0.15f;
    float m_maxScale = 15.0f;
    // Used by Play for a positional sound whose SND_FLAG_DISTANCE is not set.
    float m_defaultDistance = 600.0f;
    float m_rolloff = 1.0f;
    // Records leave only in Shutdown; in between, the pool grows when a refill finds too few free
    // ones.
    std::map<ALuint, CPoolBuffer> m_pool;  // by buffer name
    bool m_useLoopback = false;
    bool m_loopback = false;
    LPALCRENDERSAMPLESSOFT m_renderSamples = nullptr;
};

// Constructing it only sets the placeholder names; no OpenAL device is opened until Initialize.
COpenALDevice s_openAlDevice;

}  // namespace

CSndDevice* SndOpenAlDevice() { return &s_openAlDevice; }

void SndOpenAlTestUseLoopback(bool on) { s_openAlDevice.UseLoopback(on); }
bool SndOpenAlTestRender(int16_t* out, uint32_t frames) { return s_openAlDevice.Render(out, frames); }
uint32_t SndOpenAlTestSource(SndDeviceSound* sound) { return s_openAlDevice.AlSource(sound); }
std::vector<uint32_t> SndOpenAlTestQueuedBytes(SndDeviceSound* sound) { return s_openAlDevice.QueuedBytes(sound); }
uint32_t SndOpenAlTestConsumed(SndDeviceSound* sound) { return s_openAlDevice.Consumed(sound); }
