// The OpenAL output: plays the final mix through OpenAL (loaded by name at run time) on one
// streaming source, fed block by block by the timer mixer, and offers the spare sources as
// hardware voices, as many as the EAX level the device offers allows (EAX in
// MixOutputOpenALEax.cpp, the voices in MixChannelOpenAL*.cpp).
#include <cstring>

#include "Base/Rtl/Log.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOpenAL.h"
#include "Mixer/MixPlugin.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixerTestHooks.h"

namespace IMixer {

namespace {
// Null selects the default library name in OpenALLoadFor. Only the pointer is kept, so the string
// must outlive its use.
const char* s_libraryName = nullptr;
bool s_loopback = false;
bool s_standInOutputs = false;

// The loopback device of ALC_SOFT_loopback, for capturing in tests.
enum : int32_t {
    // The first three are attribute keys for alcCreateContext, the rest are the values that go
    // with them.
    ALC_FREQUENCY = 0x1007,
    ALC_FORMAT_CHANNELS_SOFT = 0x1990,
    ALC_FORMAT_TYPE_SOFT = 0x1991,
    ALC_SHORT_SOFT = 0x1402,
    ALC_MONO_SOFT = 0x1500,
    ALC_STEREO_SOFT = 0x1501,
    ALC_QUAD_SOFT = 0x1503,
    ALC_5POINT1_SOFT = 0x1504,
    ALC_6POINT1_SOFT = 0x1505,
    ALC_7POINT1_SOFT = 0x1506,
};
// The loopback entry points belong to an optional extension, so they are fetched with
// alcGetProcAddress and may be null.
typedef ALdev* (*LoopbackOpen)(const char*);
typedef void (*LoopbackRender)(ALdev*, void*, int32_t);

// The cast holds only for outputs made as OutputOpenAL, which is why this state lives in the
// output object itself and not in plugin data.
OutputOpenAL* OpenALOf(MixOut out) { return out ? (OutputOpenAL*)out->m_output : nullptr; }

// Loads the library once per output. After a failure the flag stays false, so the next call tries
// again.
bool OpenALLoadFor(OutputOpenAL* o) {
    if (o->m_libraryLoaded) return true;
    o->m_libraryLoaded = OpenALLoad(s_libraryName ? s_libraryName : "libopenal.so.1", &o->m_api, &o->m_library);
    return o->m_libraryLoaded;
}

// Clearing the flag makes the next OpenALLoadFor load the library afresh; until then nothing in
// m_api may be called.
void OpenALUnloadFor(OutputOpenAL* o) {
    OpenALUnload(o->m_library);
    o->m_library = nullptr;
    o->m_libraryLoaded = false;
}

// Counts without a loopback layout of their own here, such as 3 or 5, fall back to stereo.
int32_t OpenALLoopbackChannels(int32_t channels) {
    switch (channels) {
    case 1: return ALC_MONO_SOFT;
    case 4: return ALC_QUAD_SOFT;
    case 6: return ALC_5POINT1_SOFT;
    case 7: return ALC_6POINT1_SOFT;
    case 8: return ALC_7POINT1_SOFT;
    default: return ALC_STEREO_SOFT;
    }
}

// Opens a device with a current context; false (nothing left open) on any failure.
bool OpenALOpen(OutputOpenAL* o, const char* name, int32_t channels, ALdev** device, ALctx** context) {
    OpenALApi& al = o->m_api;
    *device = nullptr;
    *context = nullptr;
    const int32_t* attributes = nullptr;
    // Key and value pairs ended by a zero. They fix the loopback device to 16-bit samples at 44100
    // Hz, the same format OpenALInit sets for the mix.
    int32_t loopAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, OpenALLoopbackChannels(channels), ALC_FORMAT_TYPE_SOFT,
                                ALC_SHORT_SOFT, ALC_FREQUENCY, 44100, 0};
    // In loopback mode the name is ignored, so every name opens a loopback device. A real device
    // gets no attributes and keeps its own defaults.
    if (s_loopback) {
        LoopbackOpen open = (LoopbackOpen)al.alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT");
        *device = open ? open(nullptr) : nullptr;
        attributes = loopAttributes;
    } else {
        *device = al.alcOpenDevice(name);
    }
    if (!*device) return false;
    *context = al.alcCreateContext(*device, attributes);
    // Reads and drops any error left by creating the context, so the check below sees only that of
    // making it current. A failed creation still shows as a null context.
    al.alcGetError(*device);
    if (!*context || !al.alcMakeContextCurrent(*context) || al.alcGetError(*device) != 0) {
        if (*context) al.alcDestroyContext(*context);
        al.alcCloseDevice(*device);
        *device = nullptr;
        *context = nullptr;
        return false;
    }
    return true;
}

// The context is first made not current, then destroyed, then the device is closed: OpenAL does
// not close a device that still has contexts. Afterwards no context is current.
void OpenALClose(OutputOpenAL* o, ALdev* device, ALctx* context) {
    o->m_api.alcMakeContextCurrent(nullptr);
    if (context) o->m_api.alcDestroyContext(context);
    if (device) o->m_api.alcCloseDevice(device);
}

// Rebuilds the list of driver names by opening each listed device for a moment to read its version
// and its own name. Opening switches the current context, so OpenALInit does this before it opens
// the device it will keep.
MIX_RESULT OpenALEnumerate(OutputOpenAL* o) {
    if (!OpenALLoadFor(o)) return MIX_ERR_OUTPUT_INIT;
    // Names from an earlier run, including one that stopped halfway, are freed before the slots
    // are filled again.
    for (char*& name : o->m_driverNames) {
        MIX_FREE(name);
        name = nullptr;
    }
    o->m_driverCount = 0;
    OpenALApi& al = o->m_api;
    const char* list = al.alcGetString(nullptr, ALC_DEVICE_SPECIFIER);
    // The list is a run of zero-terminated names closed by an empty one, so each step skips a name
    // and its terminator. A null list gives no drivers and no error. The limit of 32 bounds the
    // writes into m_driverNames.
    for (const char* name = list; name && *name && o->m_driverCount < 32; name += strlen(name) + 1) {
        ALdev* device;
        ALctx* context;
        // A device that cannot be opened is left out and does not end the enumeration.
        if (!OpenALOpen(o, name, 2, &device, &context)) continue;
        int32_t major = 0, minor = 0;
        al.alcGetIntegerv(device, ALC_MAJOR_VERSION, 4, &major);
        al.alcGetIntegerv(device, ALC_MINOR_VERSION, 4, &minor);
        al.alcGetError(device);
        if (major >= 1 && minor >= 1) {
            const char* own = al.alcGetString(device, ALC_DEVICE_SPECIFIER);
            bool listed = false;
            // Two list entries can open a device that reports the same name; that name is stored
            // once, so the index of a driver need not match its place in OpenAL's list.
            for (int32_t i = 0; own && i < o->m_driverCount; ++i) listed |= strcmp(o->m_driverNames[i], own) == 0;
            if (own && !listed) {
                char* copy = MixStrDup(own);
                if (!copy) {
                    // The device must be closed on this way out too. m_driversRead stays false, so
                    // the next query starts the enumeration over.
                    OpenALClose(o, device, context);
                    return MIX_ERR_NO_MEMORY;
                }
                o->m_driverNames[o->m_driverCount++] = copy;
            }
        }
        OpenALClose(o, device, context);
    }
    // An empty list also counts as read; OpenALInit is the one that turns zero drivers into an
    // error.
    o->m_driversRead = true;
    return MIX_OK;
}

MIX_RESULT OpenALDriverCount(MixOut out, int32_t* count) {
    OutputOpenAL* o = OpenALOf(out);
    if (!count) return MIX_ERR_BAD_PARAM;
    if (!o->m_driversRead) {
        MIX_RESULT r = OpenALEnumerate(o);
        if (r != MIX_OK) return r;
    }
    *count = o->m_driverCount;
    return MIX_OK;
}

MIX_RESULT OpenALDriverName(MixOut out, int32_t index, char* name, int32_t capacity) {
    OutputOpenAL* o = OpenALOf(out);
    if (!o->m_driversRead) {
        MIX_RESULT r = OpenALEnumerate(o);
        if (r != MIX_OK) return r;
    }
    if (index < 0 || index >= o->m_driverCount) return MIX_ERR_BAD_PARAM;
    if (name && capacity >= 1) {
        MixStrCopyN(name, o->m_driverNames[index], (uint32_t)capacity - 1);
        // The last byte is zeroed whatever the copy did, so a capacity of 1 yields an empty
        // string.
        name[capacity - 1] = 0;
    }
    return MIX_OK;
}

// Reports what a driver offers. The device is opened briefly because extensions can only be asked
// for with a current context. Each result pointer may be null, and caps is ORed into.
MIX_RESULT OpenALDriverCapsEx2(MixOut out, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz,
                               int32_t* speakerMode, int32_t* hw2d, int32_t* hw3d, int32_t* total) {
    OutputOpenAL* o = OpenALOf(out);
    if (!o->m_driversRead) {
        MIX_RESULT r = OpenALEnumerate(o);
        if (r != MIX_OK) return r;
    }
    if (index < 0 || index >= o->m_driverCount) return MIX_ERR_BAD_PARAM;
    const char* name = o->m_driverNames[index];
    bool generic = !strcmp(name, "Generic Software") || !strcmp(name, "DirectSound") || !strcmp(name, "MMSYSTEM");
    if (caps) *caps |= (generic ? 0x2 : 0x1) | 0x10;
    // Both limits are 44100 because OpenALInit fixes the output to that rate.
    if (minHz) *minHz = 44100;
    if (maxHz) *maxHz = 44100;
    ALdev* device;
    ALctx* context;
    if (!OpenALOpen(o, name, 2, &device, &context)) return MIX_ERR_OUTPUT_INIT;
    // The voices a device offers by its EAX generation.
    static const struct {
        const char* m_extension;
        uint32_t m_caps;
        int32_t m_voices;
    } s_generations[] = {{"EAX5.0", 0x800, 128}, {"EAX4.0", 0x400, 64}, {"EAX3.0", 0x200, 64}, {"EAX2.0", 0x100, 32}};
    // The number of voices when none of the EAX extensions below is present.
    int32_t voices = 8;
    // The table runs from the highest level down and the search stops at the first hit: a device
    // with both EAX4.0 and EAX3.0 gets only the bit 0x400 and 64 voices.
    for (const auto& g : s_generations) {
        if (!o->m_api.alIsExtensionPresent(g.m_extension)) continue;
        if (caps) *caps |= g.m_caps;
        voices = g.m_voices;
        // The speaker mode is asked for only at the EAX5.0 level, with 2 as the answer when the
        // query fails. At lower levels the caller's value is left alone.
        if (g.m_caps == 0x800 && speakerMode && OpenALEax5GetSpeakerMode(o, speakerMode) != MIX_OK) *speakerMode = 2;
        break;
    }
    OpenALClose(o, device, context);
    if (hw2d) *hw2d = voices;
    if (hw3d) *hw3d = voices;
    if (total) *total = voices;
    return MIX_OK;
}

// Declared ahead because the failure path of OpenALInit tears down through it.
MIX_RESULT OpenALCloseOutput(MixOut out);

// Opens the device and builds what playback needs: the mix ring, the sources with their buffers,
// and the voices with their pool. The rate and format the caller asked for are replaced by 44100
// Hz and 16-bit PCM. Nothing is queued or played until OpenALStart.
MIX_RESULT OpenALInit(MixOut out, int32_t driver, uint32_t, int32_t* rate, int32_t channels, uint32_t* format,
                      uint32_t blockLength, int32_t blockCount, void*) {
    OutputOpenAL* o = OpenALOf(out);
    SystemI* sys = o->m_system;
    // Device, context and EAX entry points are cleared first, so that a failure before they are
    // set finds null and not values from an earlier run.
    o->m_sourcesPrepared = false;
    o->m_device = nullptr;
    o->m_context = nullptr;
    o->m_eaxSet = o->m_eaxGet = nullptr;
    o->m_eaxSetBufferMode = nullptr;
    o->m_eaxGetBufferMode = nullptr;
    if (!o->m_driversRead) {
        MIX_RESULT r = OpenALEnumerate(o);
        if (r != MIX_OK) return r;
    }
    if (o->m_driverCount == 0) return MIX_ERR_OUTPUT_INIT;
    // From here on each error leaves through the full close, which copes with a half-built output.
    // It also unloads the library and drops the names, so another attempt enumerates again.
    auto fail = [&](MIX_RESULT r) {
        OpenALCloseOutput(out);
        return r;
    };
    o->m_outputChannels = channels;
    *rate = o->m_rate = 44100;
    *format = o->m_format = MIX_FORMAT_PCM16;
    // The system's own fields must change along with the returned values, so that the core mixes
    // in the format the blocks are sent in.
    sys->m_outputRate = 44100;
    sys->m_outputFormat = MIX_FORMAT_PCM16;
    o->m_bufferCount = blockCount;
    o->m_bufferLength = blockLength;
    // Two bytes a sample: 6 channels and 1024 frames make a block of 12288 bytes.
    o->m_blockBytes = 2 * (uint32_t)channels * blockLength;
    // An index out of range, such as -1, selects the first driver.
    int32_t index = driver >= 0 && driver < o->m_driverCount ? driver : 0;
    if (!OpenALOpen(o, o->m_driverNames[index], channels, &o->m_device, &o->m_context)) return fail(MIX_ERR_OUTPUT_INIT);
    // Latched here, so changing the test switch later does not affect an output already open.
    o->m_loopback = s_loopback;
    OpenALApi& al = o->m_api;
    // The same value OpenALSendListener sends for a distance factor of 1.
    al.alSpeedOfSound(340.0f);
    if (al.alGetError() != 0) return fail(MIX_ERR_OUTPUT_INIT);
    OpenALDetectEax(o);
    // Errors raised while probing for EAX are dropped, or they would be taken for failures of the
    // source loop below.
    al.alGetError();
    al.alcGetError(o->m_device);
    if (o->m_maxSources > sys->m_max3d) o->m_maxSources = sys->m_max3d;
    // As many sources as there are output channels are held back for the mix. With 32 sources and
    // 2 channels, 30 go to voices and the mix source is index 30.
    if (o->m_maxSources - channels < 0) return fail(MIX_ERR_OUTPUT_INIT);
    // One contiguous ring of all blocks. It starts zeroed, so the first blocks OpenALStart queues
    // are silence.
    o->m_mixBuffer = (uint8_t*)MIX_CALLOC((size_t)o->m_blockBytes * (uint32_t)blockCount);
    o->m_sources = (OpenALSource*)MIX_CALLOC(sizeof(OpenALSource) * (size_t)o->m_maxSources);
    if (!o->m_mixBuffer || !o->m_sources) return fail(MIX_ERR_NO_MEMORY);
    const int32_t accessible = o->m_eaxSetBufferMode ? al.alGetEnumValue("AL_STORAGE_ACCESSIBLE") : 0;
    al.alGetError();
    // Takes sources until the limit or until the device refuses one. A refusal is not an error by
    // itself; what counts is whether enough remain after the loop.
    while (o->m_sourceCount < o->m_maxSources) {
        OpenALSource& s = o->m_sources[o->m_sourceCount];
        al.alGenSources(1, &s.m_name);
        if (al.alGetError() != 0) break;
        s.m_inUse = false;
        // Zeroed, so a buffer that was never generated keeps name 0, which alDeleteBuffers accepts
        // and ignores.
        s.m_buffers = (uint32_t*)MIX_CALLOC(sizeof(uint32_t) * (size_t)blockCount);
        if (!s.m_buffers) {
            // This source is not yet in m_sourceCount, so the close would miss it; it has to be
            // deleted here.
            al.alDeleteSources(1, &s.m_name);
            return fail(MIX_ERR_NO_MEMORY);
        }
        for (int32_t b = 0; b < blockCount; ++b) {
            al.alGenBuffers(1, &s.m_buffers[b]);
            if (o->m_eaxSetBufferMode) o->m_eaxSetBufferMode(1, &s.m_buffers[b], accessible);
            // Gives each buffer one mono block of 16-bit silence, 2 bytes a frame. The buffers of
            // the mix source get their real format in OpenALStart.
            al.alBufferData(s.m_buffers[b], AL_FORMAT_MONO16, o->m_mixBuffer, (int32_t)(2 * blockLength), 44100);
            if (al.alGetError() != 0) break;
        }
        ++o->m_sourceCount;
    }
    // Worked out again from the sources actually obtained, which may be fewer than m_maxSources.
    o->m_voiceSourceCount = o->m_sourceCount - channels;
    if (o->m_voiceSourceCount < 0) return fail(MIX_ERR_OUTPUT_INIT);
    o->m_mixSourceIndex = o->m_voiceSourceCount;
    ChannelPool* pool = MIX_NEW(ChannelPool);
    if (!pool) return fail(MIX_ERR_NO_MEMORY);
    // 2-D and 3-D voices share one pool, so the close must release it through only one of the two
    // pointers.
    o->m_pool2d = o->m_pool3d = pool;
    MIX_RESULT r = pool->Init(o, sys, o->m_voiceSourceCount);
    if (r != MIX_OK) return fail(r);
    if (o->m_voiceSourceCount > 0) {
        // All voices lie in one allocation at a fixed stride of OPENAL_VOICE_BYTES, because the
        // class built in a slot depends on the EAX level. They must be reached through Voice(),
        // not by plain array indexing.
        o->m_voices = (ChannelOpenAL*)MIX_CALLOC(OPENAL_VOICE_BYTES * (size_t)o->m_voiceSourceCount);
        if (!o->m_voices) return fail(MIX_ERR_NO_MEMORY);
        for (int32_t i = 0; i < o->m_voiceSourceCount; ++i) {
            ChannelOpenAL* voice = OpenALNewVoice(o->m_eaxLevel, (uint8_t*)o->m_voices + OPENAL_VOICE_BYTES * (size_t)i);
            // Counted as soon as it is constructed, so that the close destroys this voice even
            // when SetChannel fails.
            ++o->m_voiceCount;
            voice->m_al = o;
            r = pool->SetChannel(i, voice, nullptr);
            if (r != MIX_OK) return fail(r);
        }
    }
    // Indexed by channel count; the null entries, such as 3 and 5, end in a driver error. The
    // multichannel formats are extensions, so their values are looked up by name at run time.
    static const char* const s_formats[9] = {nullptr, "AL_FORMAT_MONO16", "AL_FORMAT_STEREO16", nullptr,
                                             "AL_FORMAT_QUAD16", nullptr, "AL_FORMAT_51CHN16", "AL_FORMAT_61CHN16",
                                             "AL_FORMAT_71CHN16"};
    const char* formatName = channels >= 1 && channels <= 8 ? s_formats[channels] : nullptr;
    o->m_alFormat = formatName ? al.alGetEnumValue(formatName) : 0;
    if (!o->m_alFormat) return fail(MIX_ERR_OUTPUT_DRIVER);
    // Set last: OpenALUpdate and OpenALStop do nothing until the whole output stands.
    o->m_initialised = true;
    return MIX_OK;
}

// Queues the whole ring on the mix source, starts the timer mixer and then begins playback.
MIX_RESULT OpenALStart(MixOut out) {
    OutputOpenAL* o = OpenALOf(out);
    OpenALApi& al = o->m_api;
    o->m_mixPosition = 0;
    // Marks all the sources held back for the mix, although only the first of them plays it.
    for (int32_t i = o->m_mixSourceIndex; i < o->m_sourceCount; ++i) o->m_sources[i].m_inUse = true;
    OpenALSource& mix = o->m_sources[o->m_mixSourceIndex];
    // Queued in ring order, with every block in the queue. OpenALPosition and OpenALUnlock rely on
    // this: the oldest queued block is the one at m_mixPosition.
    for (int32_t j = 0; j < o->m_bufferCount; ++j) {
        al.alBufferData(mix.m_buffers[j], o->m_alFormat, o->m_mixBuffer + (size_t)j * o->m_blockBytes,
                        (int32_t)o->m_blockBytes, o->m_rate);
        al.alSourceQueueBuffers(mix.m_name, 1, &mix.m_buffers[j]);
    }
    MIX_RESULT r = TimerMixerStart(&o->m_timer, o, o->m_loopback);
    if (r != MIX_OK) return r;
    al.alSourcef(mix.m_name, AL_GAIN, 1.0f);
    al.alSourcef(mix.m_name, AL_PITCH, 1.0f);
    // Looping must be off, since a looping source never reports its buffers as processed and the
    // ring would not advance.
    al.alSourcei(mix.m_name, AL_LOOPING, 0);
    al.alSourcePlay(mix.m_name);
    return MIX_OK;
}

// Gives the play position in frames, in steps of whole blocks, by counting the blocks played but
// not yet refilled.
MIX_RESULT OpenALPosition(MixOut out, uint32_t* position) {
    OutputOpenAL* o = OpenALOf(out);
    if (!position) return MIX_ERR_BAD_PARAM;
    OpenALApi& al = o->m_api;
    uint32_t mix = o->m_sources[o->m_mixSourceIndex].m_name;
    int32_t processed = 0;
    al.alGetSourcei(mix, AL_BUFFERS_PROCESSED, &processed);
    if (processed >= o->m_bufferCount) {
        // Every queued block played before this tick: the source stopped; start it again.
        al.alSourcePlay(mix);
        processed = 0;
    }
    // m_mixPosition is where the oldest queued block starts, and the played blocks lie after it.
    // With 4 blocks of 1024 frames, m_mixPosition 3072 and 2 processed, the result is (2048 +
    // 3072) % 4096 = 1024.
    uint32_t ring = o->m_bufferLength * (uint32_t)o->m_bufferCount;
    *position = ((uint32_t)processed * o->m_bufferLength + o->m_mixPosition) % ring;
    return MIX_OK;
}

// Offset and length are in bytes and must stay inside the ring: the answer is a single region,
// with no wrap to a second one.
MIX_RESULT OpenALLock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    OutputOpenAL* o = OpenALOf(out);
    if (!o->m_mixBuffer) return MIX_ERR_BAD_PARAM;
    *p1 = o->m_mixBuffer + offset;
    *l1 = length;
    *p2 = nullptr;
    *l2 = 0;
    return MIX_OK;
}

// Sends the freshly mixed blocks to the source by refilling its oldest buffers. Only whole blocks
// are taken; a remainder shorter than a block is not sent.
MIX_RESULT OpenALUnlock(MixOut out, void* p1, void*, uint32_t l1, uint32_t) {
    OutputOpenAL* o = OpenALOf(out);
    if (!o->m_mixBuffer) return MIX_ERR_BAD_PARAM;
    OpenALApi& al = o->m_api;
    uint32_t mix = o->m_sources[o->m_mixSourceIndex].m_name;
    const uint8_t* data = (const uint8_t*)p1;
    for (uint32_t left = l1; left >= o->m_blockBytes; left -= o->m_blockBytes, data += o->m_blockBytes) {
        uint32_t buffer = 0;
        // OpenAL gives back only buffers that have finished playing, so a caller may unlock no
        // more blocks than OpenALPosition has shown as played.
        al.alSourceUnqueueBuffers(mix, 1, &buffer);
        // alBufferData copies the samples, so this part of the ring can be mixed into again at
        // once.
        al.alBufferData(buffer, o->m_alFormat, data, (int32_t)o->m_blockBytes, o->m_rate);
        al.alSourceQueueBuffers(mix, 1, &buffer);
        // Moves on to the next oldest block: 3072 + 1024 wraps to 0 in a ring of 4096 frames.
        o->m_mixPosition = (o->m_mixPosition + o->m_bufferLength) % (o->m_bufferLength * (uint32_t)o->m_bufferCount);
    }
    int32_t state = 0;
    al.alGetSourcei(mix, AL_SOURCE_STATE, &state);
    // A source that ran out of blocks stops by itself and does not resume when new ones are
    // queued.
    if (state != AL_PLAYING) al.alSourcePlay(mix);
    return MIX_OK;
}

// Ends playback but keeps the device, sources and buffers, so OpenALStart can follow again.
MIX_RESULT OpenALStop(MixOut out) {
    OutputOpenAL* o = OpenALOf(out);
    if (!o->m_initialised) return MIX_OK;
    // The timer goes first, so that no tick refills the source while it is being emptied.
    MIX_RESULT r = TimerMixerStop(&o->m_timer);
    if (r != MIX_OK) return r;
    OpenALApi& al = o->m_api;
    uint32_t mix = o->m_sources[o->m_mixSourceIndex].m_name;
    al.alSourceStop(mix);
    // Detaches the whole queue, which OpenAL allows only once the source has stopped. Without it
    // OpenALStart could not give the buffers new data.
    al.alSourcei(mix, AL_BUFFER, 0);
    for (int32_t i = o->m_mixSourceIndex; i < o->m_sourceCount; ++i) o->m_sources[i].m_inUse = false;
    return MIX_OK;
}

// The listener and the 3-D settings, sent when they changed.
void OpenALSendListener(OutputOpenAL* o) {
    SystemI* sys = o->m_system;
    // With more than one listener these defaults are sent, and the voices are placed again in
    // OpenALUpdate instead.
    MixVector pos{0, 0, 0}, vel{0, 0, 0}, fwd{0, 0, 1}, up{0, 1, 0};
    if (sys->m_listenerCount == 1) sys->GetListener(0, &pos, &vel, &fwd, &up);
    float doppler, distance, rolloff;
    sys->Get3dSettings(&doppler, &distance, &rolloff);
    bool moved = sys->m_listeners[0].m_moved || sys->m_listeners[0].m_turned;
    // Exact comparison is right here, since the stored values are plain copies of the ones last
    // sent.
    if (doppler == o->m_lastDoppler && distance == o->m_lastDistance && rolloff == o->m_lastRolloff && !moved) return;
    // OpenAL's axes are right-handed. Unless the system was set up that way, z changes sign: (1,
    // 2, 3) is sent as (1, 2, -3).
    if (!(sys->m_initFlags & MIX_INIT_3D_RIGHTHANDED)) {
        pos.z = -pos.z;
        vel.z = -vel.z;
        fwd.z = -fwd.z;
        up.z = -up.z;
    }
    OpenALApi& al = o->m_api;
    const float p[3] = {pos.x, pos.y, pos.z}, v[3] = {vel.x, vel.y, vel.z};
    const float orientation[6] = {fwd.x, fwd.y, fwd.z, up.x, up.y, up.z};
    al.alListenerfv(AL_POSITION, p);
    al.alListenerfv(AL_VELOCITY, v);
    al.alListenerfv(AL_ORIENTATION, orientation);
    // OpenAL keeps rolloff per source and not per listener, so each source has to be told.
    for (int32_t i = 0; i < o->m_sourceCount; ++i) al.alSourcef(o->m_sources[i].m_name, AL_ROLLOFF_FACTOR, rolloff);
    al.alDopplerFactor(doppler);
    // Scales the speed of sound to the caller's units: a distance factor of 100 gives 34000 units
    // a second.
    al.alSpeedOfSound(distance * 340.0f);
    o->m_lastDoppler = doppler;
    o->m_lastDistance = distance;
    o->m_lastRolloff = rolloff;
}

MIX_RESULT OpenALUpdate(MixOut out) {
    OutputOpenAL* o = OpenALOf(out);
    if (!o->m_initialised) return MIX_OK;
    OpenALSendListener(o);
    // The device's distance model knows one listener and inverse rolloff. Voices for which
    // the core computes the distance gain, or that hear several listeners, are placed again
    // on every update, after the channels' 3-D pass: a channel that moved while the listener
    // stood still has its new gain only now.
    MIX_RESULT result = MIX_OK;
    for (int32_t i = 0; i < o->m_voiceCount; ++i) {
        ChannelOpenAL* voice = o->Voice(i);
        if (!voice) return MIX_ERR_INTERNAL;
        // Passes over voices that no channel holds, that are not 3-D or that have no source to
        // place.
        if (!voice->m_parent || !(voice->m_mode & MIX_MODE_3D) || !voice->m_sourceCount) continue;
        if (o->m_system->m_listenerCount <= 1 && !voice->ComputedRolloff()) continue;
        MIX_RESULT r = voice->Set3DAttributes();
        // The first error is kept for the caller, but the remaining voices are still placed.
        if (result == MIX_OK) result = r;
    }
    return result;
}

MIX_RESULT OpenALPostMix(MixOut out) {
    OutputOpenAL* o = OpenALOf(out);
    // Each mix services half of the voices, in turn: every source holds several blocks.
    for (int32_t k = 0; k < o->m_voiceSourceCount; k += 2) {
        // The cursor persists between mixes. With 5 voices one mix refills 0, 1 and 2 and the next
        // 3, 4 and 0.
        ChannelOpenAL* voice = o->Voice(o->m_voiceCursor);
        if (!voice) return MIX_ERR_INTERNAL;
        // Advanced before the refill, so after an error the next mix goes on with the following
        // voice.
        if (++o->m_voiceCursor >= o->m_voiceCount) o->m_voiceCursor = 0;
        MIX_RESULT r = voice->Refill();
        if (r != MIX_OK) return r;
    }
    return MIX_OK;
}

MIX_RESULT OpenALHandle(MixOut out, void** handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    *handle = OpenALOf(out)->m_device;
    return MIX_OK;
}

// Undoes OpenALInit in reverse and also serves its failure path, so each part may be absent.
// Voices go before the sources they play on, and all AL objects before the context they need.
MIX_RESULT OpenALCloseOutput(MixOut out) {
    OutputOpenAL* o = OpenALOf(out);
    OpenALApi& al = o->m_api;
    if (o->m_pool2d) o->m_pool2d->Release();  // closes the voices; their memory is ours
    o->m_pool2d = o->m_pool3d = nullptr;
    // The voices were built in place inside one allocation, so each destructor is called by hand
    // before the block is freed. m_voices and m_voiceCount must still be set, as Voice() checks
    // both.
    for (int32_t i = 0; i < o->m_voiceCount; ++i) o->Voice(i)->~ChannelOpenAL();
    MIX_FREE(o->m_voices);
    o->m_voices = nullptr;
    o->m_voiceCount = 0;
    for (int32_t i = 0; i < o->m_sourceCount; ++i) {
        // The source goes before its buffers, because OpenAL refuses to delete a buffer still
        // attached to a source.
        al.alDeleteSources(1, &o->m_sources[i].m_name);
        al.alDeleteBuffers(o->m_bufferCount, o->m_sources[i].m_buffers);
        MIX_FREE(o->m_sources[i].m_buffers);
    }
    MIX_FREE(o->m_sources);
    o->m_sources = nullptr;
    o->m_sourceCount = 0;
    MIX_FREE(o->m_mixBuffer);
    o->m_mixBuffer = nullptr;
    o->m_voiceSourceCount = 0;
    o->m_voiceCursor = 0;
    if (o->m_device) OpenALClose(o, o->m_device, o->m_context);
    o->m_device = nullptr;
    o->m_context = nullptr;
    for (char*& name : o->m_driverNames) {
        MIX_FREE(name);
        name = nullptr;
    }
    OpenALUnloadFor(o);
    // The names are gone with the library, so the next driver query has to load and enumerate
    // again.
    o->m_driversRead = false;
    o->m_driverCount = 0;
    o->m_initialised = false;
    return MIX_OK;
}

class OutputOpenALObject : public OutputOpenAL {
public:
    MIX_RESULT Release() override {
        // An output chosen but never initialised may still hold the library and names.
        if (m_libraryLoaded) OpenALCloseOutput(&m_state);
        return Output::Release();
    }
};
}  // namespace

// Returns null for an index beyond the voices built so far, and otherwise steps by the fixed slot
// size used in OpenALInit.
ChannelOpenAL* OutputOpenAL::Voice(int32_t index) const {
    if (!m_voices || index < 0 || index >= m_voiceCount) return nullptr;
    return (ChannelOpenAL*)((uint8_t*)m_voices + OPENAL_VOICE_BYTES * (size_t)index);
}

MixOutputDescription* MixOutputDescOpenAL() {
    static MixOutputDescription s_desc;
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix OpenAL Output";
    s_desc.m_version = 0x10100;
    s_desc.m_polling = 1;
    s_desc.m_type = MIX_OUTPUT_OPENAL;
    s_desc.m_instanceSize = 0;  // the output is its own class
    s_desc.m_getNumDrivers = OpenALDriverCount;
    s_desc.m_getDriverName = OpenALDriverName;
    s_desc.m_getDriverCapsEx2 = OpenALDriverCapsEx2;
    s_desc.m_init = OpenALInit;
    s_desc.m_close = OpenALCloseOutput;
    s_desc.m_update = OpenALUpdate;
    s_desc.m_getHandle = OpenALHandle;
    s_desc.m_getPosition = OpenALPosition;
    s_desc.m_lock = OpenALLock;
    s_desc.m_unlock = OpenALUnlock;
    // The same limit of 16 channels is given whatever the arguments.
    s_desc.m_getSampleMaxChannels = [](MixOut, uint32_t, uint32_t) -> int32_t { return 16; };
    s_desc.m_start = OpenALStart;
    s_desc.m_stop = OpenALStop;
    s_desc.m_postMix = OpenALPostMix;
    s_desc.m_createSample = OpenALCreateSample;
    s_desc.m_reverbSetProperties = OpenALReverbSetProperties;
    return &s_desc;
}

Output* MixOutputOpenALCreate() { return MIX_NEW(OutputOpenALObject); }

// Autodetect here means OpenAL when it can open its default device, else no sound.
MIX_RESULT MixOutputDefaultType(int32_t* type) {
    if (!type) return MIX_ERR_BAD_PARAM;
    *type = MIX_OUTPUT_NOSOUND;
    // The probe lives on the stack and is not released, so the library is unloaded by hand below.
    // Not finding OpenAL is no error: the type stays no sound and the result is MIX_OK.
    OutputOpenALObject probe;
    if (!OpenALLoadFor(&probe)) return MIX_OK;
    ALdev* device;
    ALctx* context;
    // A null name asks OpenAL for its default device.
    if (OpenALOpen(&probe, nullptr, 2, &device, &context)) {
        OpenALClose(&probe, device, context);
        *type = MIX_OUTPUT_OPENAL;
    }
    OpenALUnloadFor(&probe);
    return MIX_OK;
}

MIX_RESULT MixOutputRegisterPlatform(PluginFactory* registry) {
    // DirectSound, WinMM, WASAPI and ASIO take their places before OpenAL. WASAPI plays
    // through SDL's audio here; the others speak to stand-ins: DirectSound registers only
    // when its library loads, WinMM and ASIO only when tests install them, so a normal start
    // answers for them as for a missing output.
    if (MixOutputDSoundPresent()) registry->RegisterOutput(MixOutputDescDSound(), nullptr, nullptr);
    if (s_standInOutputs) registry->RegisterOutput(MixOutputDescWinMm(), nullptr, nullptr);
    registry->RegisterOutput(MixOutputDescWasapi(), nullptr, nullptr);
    if (s_standInOutputs) registry->RegisterOutput(MixOutputDescAsio(), nullptr, nullptr);
    registry->RegisterOutput(MixOutputDescOpenAL(), nullptr, nullptr);
    return MIX_OK;
}

}  // namespace IMixer

// Takes effect the next time an output loads its library; one already loaded keeps what it has.
void MixTestSetOpenALLibrary(const char* name) { IMixer::s_libraryName = name; }
void MixTestSetOpenALLoopback(bool loopback) { IMixer::s_loopback = loopback; }
// Read only in MixOutputRegisterPlatform, so it has to be set before the outputs are registered.
void MixTestInstallStandInOutputs(bool installed) { IMixer::s_standInOutputs = installed; }

// Pulls frames from the loopback device into out and then runs one mixer tick on the calling
// thread. out must hold frames times the channel count in samples: 512 stereo frames need 1024.
MIX_RESULT MixTestOpenALRender(HMixSystem system, int16_t* out, uint32_t frames) {
    using namespace IMixer;
    if (!system || !system->m_output || system->m_output->m_desc.m_type != MIX_OUTPUT_OPENAL) return MIX_ERR_BAD_HANDLE;
    OutputOpenAL* o = (OutputOpenAL*)system->m_output;
    if (!o->m_loopback || !o->m_device) return MIX_ERR_NOT_INITIALISED;
    LoopbackRender render = (LoopbackRender)o->m_api.alcGetProcAddress(o->m_device, "alcRenderSamplesSOFT");
    if (!render) return MIX_ERR_UNSUPPORTED;
    // Rendering comes first because it is what plays the queued blocks; the tick after it can then
    // refill those that finished.
    render(o->m_device, out, (int32_t)frames);
    return TimerMixerTick(&o->m_timer);
}
