// The WASAPI output: renders through an audio client in shared mode (exclusive with init
// flag 0x100), fed block by block by the timer mixer: a block is mixed once the device has
// played past it, straight into the render client's free space. Recording pumps a capture
// client into a ring from a second periodic timer. Both timers hold the output's lock for
// a whole tick, and so do the stops, so no tick runs against a half-released client.
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"
#include "Mixer/MixOutput.h"
#include "Mixer/MixSound.h"
#include "Mixer/MixSystem.h"
#include "Mixer/MixThread.h"
#include "Mixer/MixTimerMixer.h"
#include "Mixer/MixerTestHooks.h"
#include "Platform/Wasapi/Wasapi.h"

namespace IMixer {

namespace {
// Size of each driver list; once a list is full, AddDriver drops further endpoints without an
// error.
constexpr int32_t WASAPI_MAX_DRIVERS = 32;
constexpr uint32_t INIT_EXCLUSIVE = 0x100;

// Copied whole into WasapiFormat::subFormat by WaveFormat; the two tables differ in the first byte
// alone.
constexpr uint8_t SUBTYPE_PCM[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr uint8_t SUBTYPE_FLOAT[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

// One listed endpoint. The name is a heap copy that belongs to the list and is released by
// FreeDrivers; the id is what activates a client and what EndpointGuid parses.
struct WasapiDriver {
    char m_id[64];
    char* m_name;  // "description (friendly name)"
};

// Argument of the capture timer, allocated by RecordStart and deleted by RecordStop, so it lives
// for one recording. The back pointer is how CaptureTick finds its output.
struct WasapiCapture {
    Thread m_timer;
    MixOut m_out = nullptr;
};

// The output's instance data, reached through Self. The code tests m_comReady, m_lock, m_timer and
// the client pointers before setting them, so the instance has to start zeroed.
struct WasapiOutput {
    bool m_comReady, m_initialised, m_exclusive;
    int32_t m_renderCount, m_captureCount;
    WasapiDriver m_render[WASAPI_MAX_DRIVERS];
    WasapiDriver m_capture[WASAPI_MAX_DRIVERS];
    WasapiClient* m_client;
    // Size in frames that the device actually granted, which may differ from what InitEx asked
    // for. Position wraps by it and Lock measures free space against it.
    uint32_t m_bufferFrames;
    // Bytes in one device frame. Zero until an init gets that far, which Lock and Unlock take as
    // not ready and which keeps them from dividing by zero.
    uint32_t m_frameBytes;
    WasapiClient* m_captureClient;
    // Holds m_recordLength frames of m_recordFrameBytes each; RecordStart allocates it and
    // RecordStop frees it.
    uint8_t* m_recordRing;
    // Counted in the sound's channels, not the device's: with m_monoFromStereo set, a device frame
    // is twice this size.
    uint32_t m_recordFrameBytes;
    float m_capturePeriodMs;
    // Ring frame that the next captured frame goes to, kept below m_recordLength.
    uint32_t m_recordWrite;
    bool m_monoFromStereo;
    WasapiCapture* m_captureTimer;
    // Created by InitEx or RecordStart, whichever runs first, kept across recordings and deleted
    // by Close.
    OsCrit* m_lock;
    TimerMixer* m_timer;
};

// Frames released to the device since the last init, and frames captured since the last
// recording start, for tests that wait for them.
std::mutex s_releasedMutex;
// Shared by both counters, whose waiters test different conditions, hence notify_all after each
// change.
std::condition_variable s_releasedChanged;
// Both counters are guarded by s_releasedMutex and belong to the process, not to one output.
uint64_t s_released = 0;
uint64_t s_captured = 0;

WasapiOutput* Self(MixOut out) { return (WasapiOutput*)out->m_pluginData; }

// Bits per sample; a format above MIX_FORMAT_PCMFLOAT gives 0, and frame sizes computed from it
// are then 0 too.
uint32_t FormatBits(uint32_t format) {
    static const uint32_t s_bits[] = {0, 8, 16, 24, 32, 32};
    return format <= MIX_FORMAT_PCMFLOAT ? s_bits[format] : 0;
}

// Builds a format whose size fields follow from the three arguments: 48000 Hz, 2 channels of 16
// bits give blockAlign 2 * 16 / 8 = 4 and bytesPerSecond 192000. A caller that changes the rate
// afterwards has to recompute bytesPerSecond.
WasapiFormat WaveFormat(uint32_t rate, uint32_t channels, uint32_t format) {
    WasapiFormat f = {};
    uint32_t bits = FormatBits(format);
    f.tag = 0xFFFE;
    f.channels = (uint16_t)channels;
    f.rate = rate;
    f.bits = (uint16_t)bits;
    f.blockAlign = (uint16_t)(channels * bits / 8);
    f.bytesPerSecond = rate * f.blockAlign;
    f.extraSize = 22;
    f.validBits = (uint16_t)bits;
    memcpy(f.subFormat, format == MIX_FORMAT_PCMFLOAT ? SUBTYPE_FLOAT : SUBTYPE_PCM, 16);
    return f;
}

// Walks the full arrays instead of the counts, and clears each entry after freeing its name, so
// that a second call does not free a name twice.
void FreeDrivers(WasapiOutput* self) {
    for (int32_t i = 0; i < WASAPI_MAX_DRIVERS; ++i) {
        MIX_FREE(self->m_render[i].m_name);
        MIX_FREE(self->m_capture[i].m_name);
        self->m_render[i] = WasapiDriver{};
        self->m_capture[i] = WasapiDriver{};
    }
    self->m_renderCount = self->m_captureCount = 0;
}

// Adds an endpoint to a list unless its display name is listed already (the default
// device comes again among the active ones). MIX_ERR_NO_MEMORY when the name cannot be kept.
MIX_RESULT AddDriver(WasapiDriver* list, int32_t* count, const WasapiEndpoint& e) {
    // Longer names are cut to 255 characters, and the duplicate test below compares the cut text.
    char name[256];
    snprintf(name, sizeof name, "%s (%s)", e.description, e.friendlyName);
    if (*count >= WASAPI_MAX_DRIVERS) return MIX_OK;
    for (int32_t i = 0; i < *count; ++i)
        if (MixStrCmp(list[i].m_name, name) == 0) return MIX_OK;
    // Copied before the list is touched, so a failed allocation leaves the entries and the count
    // as they were.
    char* copy = MixStrDup(name);
    if (!copy) return MIX_ERR_NO_MEMORY;
    MixStrCopy(list[*count].m_id, e.id);
    list[*count].m_name = copy;
    // Raised last: an entry within the count has both its id and its name.
    ++*count;
    return MIX_OK;
}

// Reads both lists afresh. The default endpoint of each direction is added first and so gets index
// 0; the active endpoints follow, with the repeated default dropped by AddDriver. The read flags
// are set only on full success, so after a failure the next EnsureDrivers starts over.
MIX_RESULT Enumerate(MixOut out) {
    WasapiOutput* self = Self(out);
    // Started once and remembered, so that Close shuts it down exactly when it was started here.
    if (!self->m_comReady) {
        if (WasapiStartup() != WASAPI_OK) return MIX_ERR_COM;
        self->m_comReady = true;
    }
    FreeDrivers(self);
    WasapiEndpoint e;
    static const int32_t s_flows[2] = {WASAPI_FLOW_RENDER, WASAPI_FLOW_CAPTURE};
    for (int32_t flow : s_flows) {
        uint32_t r = WasapiDefaultEndpoint(flow, &e);
        // A machine without a device in this direction is no error: the list is left to the active
        // endpoints and may end up empty.
        if (r == WASAPI_ERR_NOT_FOUND) continue;
        if (r != WASAPI_OK) return MIX_ERR_OUTPUT_INIT;
        MIX_RESULT added = flow == WASAPI_FLOW_RENDER ? AddDriver(self->m_render, &self->m_renderCount, e)
                                                      : AddDriver(self->m_capture, &self->m_captureCount, e);
        if (added != MIX_OK) return added;
    }
    WasapiEndpoint* list = (WasapiEndpoint*)MIX_CALLOC(sizeof(WasapiEndpoint) * WASAPI_MAX_ENDPOINTS);
    if (!list) return MIX_ERR_NO_MEMORY;
    uint32_t count = 0;
    MIX_RESULT r = WasapiActiveEndpoints(list, WASAPI_MAX_ENDPOINTS, &count) == WASAPI_OK ? MIX_OK : MIX_ERR_OUTPUT_INIT;
    // The first failed AddDriver ends the loop through r, which is returned after the temporary
    // list has been freed.
    for (uint32_t i = 0; r == MIX_OK && i < count; ++i) {
        const WasapiEndpoint& a = list[i];
        // Tested by exclusion, so an endpoint whose flow is neither of the two constants goes into
        // both lists.
        if (a.flow != WASAPI_FLOW_CAPTURE) r = AddDriver(self->m_render, &self->m_renderCount, a);
        if (r == MIX_OK && a.flow != WASAPI_FLOW_RENDER) r = AddDriver(self->m_capture, &self->m_captureCount, a);
    }
    MIX_FREE(list);
    if (r != MIX_OK) return r;
    out->m_output->m_driversRead = out->m_output->m_recordDriversRead = true;
    return MIX_OK;
}

// The lists are read once and then reused, so driver indexes keep their meaning until a flag is
// cleared, as Close does. One cleared flag is enough to read both lists again.
MIX_RESULT EnsureDrivers(MixOut out) {
    return out->m_output->m_driversRead && out->m_output->m_recordDriversRead ? MIX_OK : Enumerate(out);
}

// Reads hex digits of either case, highest first: "1A" gives 1, then 1 << 4 | 10 = 26. Other
// characters count as 0. There is no length check, so the caller must know that the text reaches
// at + digits.
uint32_t Hex(const char* text, int32_t at, int32_t digits) {
    uint32_t v = 0;
    for (int32_t i = 0; i < digits; ++i) {
        char c = text[at + i];
        uint32_t d = c >= '0' && c <= '9' ? (uint32_t)(c - '0')
                     : c >= 'a' && c <= 'f' ? (uint32_t)(c - 'a' + 10)
                     : c >= 'A' && c <= 'F' ? (uint32_t)(c - 'A' + 10)
                                            : 0;
        v = v << 4 | d;
    }
    return v;
}

// The endpoint GUID that follows the id's 17-character device prefix, in the GUID's byte
// layout (the first three fields little-endian). An id too short gives zeros.
void EndpointGuid(const char* id, uint8_t* guid) {
    memset(guid, 0, 16);
    // The 17 prefix characters plus a braced GUID of 38 make 55. The brace is at 17, so the digits
    // start at 18, and the last pair read below is at 52 and 53.
    if (MixStrLen(id) < 55) return;
    uint32_t a = Hex(id, 18, 8), b = Hex(id, 27, 4), c = Hex(id, 32, 4);
    // Low byte first: the text 12345678 is stored as 78 56 34 12.
    const uint8_t head[8] = {(uint8_t)a, (uint8_t)(a >> 8), (uint8_t)(a >> 16), (uint8_t)(a >> 24),
                             (uint8_t)b, (uint8_t)(b >> 8), (uint8_t)c,         (uint8_t)(c >> 8)};
    memcpy(guid, head, 8);
    // Offsets of the last eight bytes, which keep their text order; the step from 39 to 42 passes
    // over the dash at 41.
    static const int32_t s_pairs[8] = {37, 39, 42, 44, 46, 48, 50, 52};
    for (int32_t i = 0; i < 8; ++i) guid[8 + i] = (uint8_t)Hex(id, s_pairs[i], 2);
}

// Name and GUID are both optional: a null pointer, or a capacity of 0 or less for the name, skips
// that part.
MIX_RESULT DriverInfo(const WasapiDriver* list, int32_t count, int32_t index, char* name, int32_t capacity,
                      uint8_t* guid) {
    if (index < 0 || index >= count) return MIX_ERR_BAD_PARAM;
    if (name && capacity > 0) {
        // At most capacity - 1 characters are copied and the last byte is set to zero, so a
        // capacity of 16 leaves room for 15 characters and the end is marked even when the name is
        // cut.
        MixStrCopyN(name, list[index].m_name, (uint32_t)capacity - 1);
        name[capacity - 1] = 0;
    }
    if (guid) EndpointGuid(list[index].m_id, guid);
    return MIX_OK;
}

// Works before InitEx: the first query starts COM and reads the lists through EnsureDrivers.
MIX_RESULT DriverCount(MixOut out, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return r;
    *count = Self(out)->m_renderCount;
    return MIX_OK;
}

MIX_RESULT RecordCount(MixOut out, int32_t* count) {
    if (!count) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return r;
    *count = Self(out)->m_captureCount;
    return MIX_OK;
}

MIX_RESULT Info(MixOut out, int32_t index, char* name, int32_t capacity, uint8_t* guid) {
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return r;
    return DriverInfo(Self(out)->m_render, Self(out)->m_renderCount, index, name, capacity, guid);
}

MIX_RESULT RecordInfo(MixOut out, int32_t index, char* name, int32_t capacity, uint8_t* guid) {
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return r;
    return DriverInfo(Self(out)->m_capture, Self(out)->m_captureCount, index, name, capacity, guid);
}

// Channel counts without a case of their own, mono included, are reported as stereo.
int32_t SpeakerModeFor(uint32_t channels) {
    switch (channels) {
    case 4: return MIX_SPEAKERMODE_QUAD;
    case 6: return MIX_SPEAKERMODE_5POINT1;
    case 8: return MIX_SPEAKERMODE_7POINT1;
    default: return MIX_SPEAKERMODE_STEREO;
    }
}

// Opens a client just long enough to read the device's mix format, then reports that one rate as
// both minimum and maximum. A bad index gives MIX_ERR_OUTPUT_INIT here, unlike in DriverInfo.
MIX_RESULT Caps(const WasapiDriver* list, int32_t count, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz,
                int32_t* speakerMode) {
    if (index < 0 || index >= count) return MIX_ERR_OUTPUT_INIT;
    WasapiClient* client = nullptr;
    WasapiFormat mix;
    if (WasapiClientActivate(list[index].m_id, &client) != WASAPI_OK) return MIX_ERR_OUTPUT_INIT;
    uint32_t r = WasapiClientMixFormat(client, &mix);
    // Released before the result is looked at, so the failure path has nothing left to free.
    WasapiClientRelease(client);
    if (r != WASAPI_OK) return MIX_ERR_OUTPUT_INIT;
    if (minHz) *minHz = (int32_t)mix.rate;
    if (maxHz) *maxHz = (int32_t)mix.rate;
    // Added to the bits the caller already has: a six-channel device contributes 0xF8 | 0x4 =
    // 0xFC, a stereo one 0xF8.
    if (caps) *caps |= 0xF8 | (mix.channels > 2 ? 0x4 : 0);
    if (speakerMode) *speakerMode = SpeakerModeFor(mix.channels);
    return MIX_OK;
}

// Whatever stopped the enumeration, the caller sees MIX_ERR_OUTPUT_INIT.
MIX_RESULT DriverCaps(MixOut out, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz, int32_t* speakerMode) {
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return MIX_ERR_OUTPUT_INIT;
    return Caps(Self(out)->m_render, Self(out)->m_renderCount, index, caps, minHz, maxHz, speakerMode);
}

MIX_RESULT RecordCaps(MixOut out, int32_t index, uint32_t* caps, int32_t* minHz, int32_t* maxHz) {
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return MIX_ERR_OUTPUT_INIT;
    return Caps(Self(out)->m_capture, Self(out)->m_captureCount, index, caps, minHz, maxHz, nullptr);
}

// Declared ahead because the failure path of InitEx calls it.
MIX_RESULT Close(MixOut out);

// Opens the chosen device, settles the format, sizes the buffer and fills it once. Rate and
// speaker mode are in and out: they come back as what the device will really use. Playback does
// not begin until Start.
MIX_RESULT InitEx(MixOut out, int32_t driver, uint32_t flags, int32_t* rate, int32_t, uint32_t* format,
                  int32_t* speakerMode, uint32_t blockLength, int32_t blockCount, void*, void*, void*) {
    WasapiOutput* self = Self(out);
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return r;
    if (self->m_renderCount == 0) return MIX_ERR_OUTPUT_INIT;
    if (driver < 0 || driver >= self->m_renderCount) return MIX_ERR_BAD_PARAM;
    // Kept for the capture client too: RecordStart opens it in the same mode.
    self->m_exclusive = (flags & INIT_EXCLUSIVE) != 0;
    // Used once a client may exist. Close also drops the driver lists and COM, so the next call
    // enumerates again; the earlier returns leave the lists in place.
    auto fail = [&](MIX_RESULT result) {
        Close(out);
        return result;
    };
    WasapiFormat mix;
    if (WasapiClientActivate(self->m_render[driver].m_id, &self->m_client) != WASAPI_OK ||
        WasapiClientMixFormat(self->m_client, &mix) != WASAPI_OK)
        return fail(MIX_ERR_OUTPUT_INIT);
    // A mode of 0 stays as the caller gave it. Other modes are replaced by the one that fits the
    // device's channels, and a channel count without a case leaves the caller's choice.
    if (*speakerMode != 0) {
        switch (mix.channels) {
        case 1: *speakerMode = MIX_SPEAKERMODE_MONO; break;
        case 2: *speakerMode = MIX_SPEAKERMODE_STEREO; break;
        case 4: *speakerMode = MIX_SPEAKERMODE_QUAD; break;
        case 6: *speakerMode = MIX_SPEAKERMODE_5POINT1; break;
        case 8: *speakerMode = MIX_SPEAKERMODE_7POINT1; break;
        default: break;
        }
    }
    // Takes the channel count from the device but the rate and sample format from the caller.
    WasapiFormat f = WaveFormat((uint32_t)*rate, mix.channels, *format);
    uint32_t supported = WasapiClientIsFormatSupported(self->m_client, self->m_exclusive, &f);
    // Only the rate gives way to the device's, and the caller is told through *rate. The sample
    // format is kept, so a device that cannot take it fails in WasapiClientInitialize with
    // MIX_ERR_OUTPUT_FORMAT.
    if (supported == WASAPI_ERR_FORMAT || supported == WASAPI_FALSE) {
        f.rate = mix.rate;
        f.bytesPerSecond = f.rate * f.blockAlign;
        *rate = (int32_t)mix.rate;
    }
    int64_t defaultPeriod = 0, minimumPeriod = 0;
    if (WasapiClientDevicePeriod(self->m_client, &defaultPeriod, &minimumPeriod) != WASAPI_OK)
        return fail(MIX_ERR_OUTPUT_INIT);
    int64_t period = self->m_exclusive ? minimumPeriod : defaultPeriod;
    // Buffer length in units of 100 ns, using the rate settled above: 4 blocks of 1024 frames at
    // 48000 Hz give 853333, about 85 ms. The cast comes first so that the product is formed in 64
    // bits.
    int64_t duration = (int64_t)blockLength * blockCount * 10000000 / *rate;
    // Shared mode requires a period of 0, as the audio engine sets its own; exclusive mode passes
    // the device's minimum.
    uint32_t init = WasapiClientInitialize(self->m_client, self->m_exclusive, 0, duration,
                                           self->m_exclusive ? period : 0, &f);
    if (init == WASAPI_ERR_FORMAT) return fail(MIX_ERR_OUTPUT_FORMAT);
    if (init != WASAPI_OK) return fail(MIX_ERR_OUTPUT_INIT);
    uint8_t* data = nullptr;
    // Taking and returning the whole buffer makes the device start with full padding, so Lock
    // hands out nothing until some of it has been played.
    if (WasapiClientBufferSize(self->m_client, &self->m_bufferFrames) != WASAPI_OK ||
        WasapiRenderGetBuffer(self->m_client, self->m_bufferFrames, &data) != WASAPI_OK ||
        WasapiRenderReleaseBuffer(self->m_client, self->m_bufferFrames, 0) != WASAPI_OK)
        return fail(MIX_ERR_OUTPUT_INIT);
    self->m_frameBytes = f.blockAlign;
    // A recording started before init may have created the lock already.
    if (!self->m_lock && OsCritCreate(&self->m_lock) != MIX_OK) return fail(MIX_ERR_OUTPUT_INIT);
    {
        std::lock_guard<std::mutex> lock(s_releasedMutex);
        s_released = 0;
    }
    // Set once nothing can fail any more; until then Stop returns without touching the client.
    self->m_initialised = true;
    return MIX_OK;
}

// The timer mixer is created on the first start, kept through Stop for the next start, and deleted
// by Close.
MIX_RESULT Start(MixOut out) {
    WasapiOutput* self = Self(out);
    if (!self->m_timer && !(self->m_timer = MIX_NEW(TimerMixer))) return MIX_ERR_NO_MEMORY;
    if (TimerMixerStart(self->m_timer, out->m_output, false) != MIX_OK) return MIX_ERR_OUTPUT_INIT;
    return WasapiClientStart(self->m_client) == WASAPI_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

MIX_RESULT Stop(MixOut out) {
    WasapiOutput* self = Self(out);
    if (!self->m_initialised) return MIX_OK;
    // The mixer is stopped before the client it feeds.
    if (self->m_timer) TimerMixerStop(self->m_timer);
    return WasapiClientStop(self->m_client) == WASAPI_OK ? MIX_OK : MIX_ERR_OUTPUT_DRIVER;
}

// Hands out the render client itself, which the output still owns: it is null before init and no
// longer valid after Close.
MIX_RESULT Handle(MixOut out, void** handle) {
    if (!handle) return MIX_ERR_BAD_PARAM;
    *handle = Self(out)->m_client;
    return MIX_OK;
}

// Gives the play position as a frame within the device buffer. It also has a side effect: on an
// empty buffer it moves the timer mixer's next block.
MIX_RESULT Position(MixOut out, uint32_t* frames) {
    WasapiOutput* self = Self(out);
    if (!frames) return MIX_ERR_BAD_PARAM;
    uint64_t position = 0, frequency = 0;
    // Frequency and buffer size are both divisors below, so a zero in either is reported as a
    // driver error.
    if (WasapiClockPosition(self->m_client, &position) != WASAPI_OK ||
        WasapiClockFrequency(self->m_client, &frequency) != WASAPI_OK || !frequency || !self->m_bufferFrames)
        return MIX_ERR_OUTPUT_DRIVER;
    // Position over frequency is the time played in seconds. Multiplying by the rate first keeps
    // the fraction: position 768000 at frequency 384000 and 48000 Hz gives 96000 frames, and 96000
    // % 4096 = 1792.
    SystemI* sys = out->m_output->m_system;
    *frames = (uint32_t)((uint64_t)sys->m_outputRate * position / frequency % self->m_bufferFrames);
    uint32_t padding = 0;
    // Padding counts the frames still queued, so 0 means that the device has nothing left to play.
    if (WasapiClientPadding(self->m_client, &padding) == WASAPI_OK && padding == 0 && self->m_timer) {
        // The device ran dry: write from the block after the one it stopped in.
        uint32_t blocks = sys->m_bufferLength / sys->m_blockLength;
        // With 4 blocks of 1024 frames, a stop at frame 3500 lies in block 3, and (3 + 1) % 4
        // wraps to block 0.
        self->m_timer->m_nextBlock = (*frames / sys->m_blockLength + 1) % blocks;
    }
    return MIX_OK;
}

// MIX_OK with a null p1 and zero lengths means that there is no room yet, not that a region was
// granted. The second region stays empty because the client hands out one contiguous piece.
MIX_RESULT Lock(MixOut out, uint32_t, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    WasapiOutput* self = Self(out);
    *p1 = *p2 = nullptr;
    *l1 = *l2 = 0;
    uint32_t padding = 0;
    if (!self->m_frameBytes || WasapiClientPadding(self->m_client, &padding) != WASAPI_OK) return MIX_ERR_OUTPUT_DRIVER;
    // Padding is what the device has yet to play. With a buffer of 4096 frames and a padding of
    // 3071, 1025 are free and a block of 1024 goes in; at a padding of 3072 the block would fill
    // the space exactly, and it waits.
    uint32_t frames = length / self->m_frameBytes;
    // The render client hands out the next free frames whatever the offset: the block goes
    // there when it fits, else the tick waits for the device.
    if (frames >= self->m_bufferFrames - padding) return MIX_OK;
    uint8_t* data = nullptr;
    if (WasapiRenderGetBuffer(self->m_client, frames, &data) != WASAPI_OK) return MIX_ERR_OUTPUT_DRIVER;
    *p1 = data;
    *l1 = length;
    return MIX_OK;
}

// Expects the l1 that Lock returned and turns it back into frames. The pointers are not needed,
// since the client knows which buffer it handed out.
MIX_RESULT Unlock(MixOut out, void*, void*, uint32_t l1, uint32_t) {
    WasapiOutput* self = Self(out);
    if (!self->m_frameBytes) return MIX_ERR_OUTPUT_DRIVER;
    if (WasapiRenderReleaseBuffer(self->m_client, l1 / self->m_frameBytes, 0) != WASAPI_OK)
        return MIX_ERR_OUTPUT_DRIVER;
    {
        // Counted after the device has accepted the frames, so a failed release does not wake a
        // waiting test with too high a count.
        std::lock_guard<std::mutex> lock(s_releasedMutex);
        s_released += l1 / self->m_frameBytes;
    }
    s_releasedChanged.notify_all();
    return MIX_OK;
}

// One tick of the capture timer: drains the packets waiting in the capture client into the ring,
// then leaves the write position at the next free frame.
void CaptureTick(void* argument) {
    MixOut out = ((WasapiCapture*)argument)->m_out;
    WasapiOutput* self = Self(out);
    Output* base = out->m_output;
    // Held over both the checks and the copying, because RecordStop releases the capture client
    // under the same lock.
    OsCritEnter(self->m_lock);
    uint32_t packet = 0;
    if (base->m_recording && self->m_captureClient && self->m_recordRing &&
        WasapiCaptureNextPacketSize(self->m_captureClient, &packet) == WASAPI_OK) {
        // In frames, like m_recordWrite; byte offsets come from multiplying by frameBytes.
        uint32_t length = base->m_recordLength;
        uint32_t frameBytes = self->m_recordFrameBytes;
        while (packet) {
            uint8_t* data = nullptr;
            uint32_t frames = 0;
            if (WasapiCaptureGetBuffer(self->m_captureClient, &data, &frames, nullptr) != WASAPI_OK) break;
            if (self->m_monoFromStereo) {
                // The device's frames hold two channels; the ring keeps the first.
                for (uint32_t i = 0; i < frames; ++i) {
                    // Wrapped for each frame, as the packet may cross the ring's end. The source
                    // steps two samples at a time: for 16-bit mono, ring frames are 2 bytes apart
                    // and device frames 4.
                    uint32_t at = (self->m_recordWrite + i) % length;
                    memcpy(self->m_recordRing + (size_t)at * frameBytes, data + (size_t)i * 2 * frameBytes, frameBytes);
                }
            } else {
                // Splits the packet at the ring's end: with length 100, write position 90 and 30
                // frames, 10 go to frame 90 and 20 to frame 0. One wrap is enough because the ring
                // is as long as the client's own buffer.
                uint32_t first = frames < length - self->m_recordWrite ? frames : length - self->m_recordWrite;
                memcpy(self->m_recordRing + (size_t)self->m_recordWrite * frameBytes, data, (size_t)first * frameBytes);
                memcpy(self->m_recordRing, data + (size_t)first * frameBytes, (size_t)(frames - first) * frameBytes);
            }
            // The write position moves only after this succeeds, so on a failure here the copied
            // frames are not counted and the next packet overwrites them.
            if (WasapiCaptureReleaseBuffer(self->m_captureClient, frames) != WASAPI_OK ||
                WasapiCaptureNextPacketSize(self->m_captureClient, &packet) != WASAPI_OK)
                break;
            self->m_recordWrite = (self->m_recordWrite + frames) % length;
            {
                std::lock_guard<std::mutex> lock(s_releasedMutex);
                s_captured += frames;
            }
            s_releasedChanged.notify_all();
            if (!frames) break;  // a packet announced but not delivered: wait for the next tick
        }
    }
    OsCritLeave(self->m_lock);
}

// Ends a recording, or does nothing much when there is none, which lets RecordStart, its failure
// path and Close call it at any stage.
MIX_RESULT RecordStop(MixOut out) {
    WasapiOutput* self = Self(out);
    if (self->m_captureTimer) {
        // Stopped before the lock is taken, since CaptureTick takes that lock itself, and before
        // the argument the tick uses is deleted.
        self->m_captureTimer->m_timer.Stop();
        MIX_DELETE(self->m_captureTimer);
        self->m_captureTimer = nullptr;
    }
    if (self->m_captureClient) {
        if (self->m_lock) OsCritEnter(self->m_lock);
        WasapiClientStop(self->m_captureClient);
        WasapiClientRelease(self->m_captureClient);
        self->m_captureClient = nullptr;
        if (self->m_lock) OsCritLeave(self->m_lock);
    }
    MIX_FREE(self->m_recordRing);
    self->m_recordRing = nullptr;
    return MIX_OK;
}

// Opens a capture client for the sound's format and starts the timer that pumps it. The sound's
// length is only checked for zero: the ring's length comes from the device, and it wraps whatever
// the last argument says.
MIX_RESULT RecordStart(MixOut out, int32_t index, SoundI* sound, bool) {
    WasapiOutput* self = Self(out);
    Output* base = out->m_output;
    if (!sound || !sound->m_length) return MIX_ERR_BAD_PARAM;
    MIX_RESULT r = EnsureDrivers(out);
    if (r != MIX_OK) return r;
    if (self->m_captureCount == 0) return MIX_ERR_OUTPUT_INIT;
    if (index < 0 || index >= self->m_captureCount) return MIX_ERR_BAD_PARAM;
    // Comes after the argument checks, so a call with a bad index leaves a running recording
    // alone, while a valid one replaces it.
    RecordStop(out);
    // Recording does not need InitEx, so the lock may not exist yet.
    if (!self->m_lock && OsCritCreate(&self->m_lock) != MIX_OK) return MIX_ERR_NO_MEMORY;
    auto fail = [&](MIX_RESULT result) {
        RecordStop(out);
        return result;
    };
    WasapiFormat mix;
    if (WasapiClientActivate(self->m_capture[index].m_id, &self->m_captureClient) != WASAPI_OK ||
        WasapiClientMixFormat(self->m_captureClient, &mix) != WASAPI_OK)
        return fail(MIX_ERR_OUTPUT_INIT);
    uint32_t rate = (uint32_t)sound->m_defFrequency;
    WasapiFormat f = WaveFormat(rate, (uint32_t)sound->m_channels, sound->m_format);
    int64_t defaultPeriod = 0, minimumPeriod = 0;
    WasapiClientDevicePeriod(self->m_captureClient, &defaultPeriod, &minimumPeriod);
    int64_t period = self->m_exclusive ? minimumPeriod : defaultPeriod;
    self->m_monoFromStereo = false;
    uint32_t supported = WasapiClientIsFormatSupported(self->m_captureClient, self->m_exclusive, &f);
    if (supported == WASAPI_ERR_FORMAT || supported == WASAPI_FALSE) {
        // A mono sound can still be recorded from a stereo device: the client is opened with two
        // channels and CaptureTick keeps the first. Other channel mismatches are left for the
        // initialise call to judge.
        if (sound->m_channels == 1 && mix.channels == 2) {
            f = WaveFormat(f.rate, 2, sound->m_format);
            self->m_monoFromStereo = true;
        }
        if (mix.rate != f.rate) {
            f.rate = mix.rate;
            f.bytesPerSecond = f.rate * f.blockAlign;
        }
    }
    // The duration is in units of 100 ns, so the capture buffer, and with it the ring, holds about
    // half a second.
    uint32_t init = WasapiClientInitialize(self->m_captureClient, self->m_exclusive, 0, 5000000,
                                           self->m_exclusive ? period : 0, &f);
    if (init == WASAPI_ERR_FORMAT) return fail(MIX_ERR_FORMAT);
    if (init != WASAPI_OK) return fail(MIX_ERR_OUTPUT_INIT);
    base->m_recordSound = sound;
    base->m_recordFormat = sound->m_format;
    // Uses the sound's channels even when the client was opened with two: 16-bit mono gives 16 / 8
    // * 1 = 2 bytes.
    self->m_recordFrameBytes = FormatBits(sound->m_format) / 8 * (uint32_t)sound->m_channels;
    // The client's buffer size becomes the ring length in frames. Zero is refused because
    // CaptureTick takes remainders by it.
    if (WasapiClientBufferSize(self->m_captureClient, &base->m_recordLength) != WASAPI_OK || !base->m_recordLength)
        return fail(MIX_ERR_OUTPUT_INIT);
    self->m_recordRing = (uint8_t*)MIX_CALLOC((size_t)self->m_recordFrameBytes * base->m_recordLength);
    if (!self->m_recordRing) return fail(MIX_ERR_NO_MEMORY);
    self->m_recordWrite = 0;
    {
        std::lock_guard<std::mutex> lock(s_releasedMutex);
        s_captured = 0;
    }
    // From units of 100 ns to milliseconds: a period of 100000 gives 10.
    self->m_capturePeriodMs = (float)period * 0.0001f;
    self->m_captureTimer = MIX_NEW(WasapiCapture);
    if (!self->m_captureTimer) return fail(MIX_ERR_NO_MEMORY);
    self->m_captureTimer->m_out = out;
    // The timer counts whole milliseconds: 2.9 becomes 2, and a period under 1 is raised to 1 so
    // that the interval is not 0.
    uint32_t periodMs = self->m_capturePeriodMs < 1.0f ? 1 : (uint32_t)self->m_capturePeriodMs;
    // By now the ring, its length, the write position and the back pointer are set, because a tick
    // may run as soon as the timer starts.
    if (self->m_captureTimer->m_timer.Start("QMix capture timer", CaptureTick, self->m_captureTimer, 3, 16384, false,
                                        periodMs) != MIX_OK)
        return fail(MIX_ERR_OUTPUT_INIT);
    if (WasapiClientStart(self->m_captureClient) != WASAPI_OK) return fail(MIX_ERR_OUTPUT_INIT);
    return MIX_OK;
}

// In frames, the place the next captured frame will take; after RecordStop it keeps its last
// value.
MIX_RESULT RecordPosition(MixOut out, uint32_t* frames) {
    if (!frames) return MIX_ERR_BAD_PARAM;
    *frames = Self(out)->m_recordWrite;
    return MIX_OK;
}

// Gives direct access to a byte range of the ring, in two regions when it crosses the end. Despite
// the name, it does not take the output's lock.
MIX_RESULT RecordLock(MixOut out, uint32_t offset, uint32_t length, void** p1, void** p2, uint32_t* l1, uint32_t* l2) {
    WasapiOutput* self = Self(out);
    if (!p1 || !p2 || !l1 || !l2) return MIX_ERR_BAD_PARAM;
    // Without a ring the size is 0, so the test below turns away every offset.
    uint32_t ring = self->m_recordRing ? self->m_recordFrameBytes * out->m_output->m_recordLength : 0;
    if (length > ring) length = ring;
    if (offset >= ring) {
        *p1 = *p2 = nullptr;
        *l1 = *l2 = 0;
        return MIX_ERR_BAD_PARAM;
    }
    OutputRingRegions(self->m_recordRing, ring, offset, length, p1, p2, l1, l2);
    return MIX_OK;
}

// Takes everything down, and must cope with parts that were never created because it is also the
// failure path of InitEx. Users go before what they use: recording and mixer timer, then the
// client, then COM and the lock.
MIX_RESULT Close(MixOut out) {
    WasapiOutput* self = Self(out);
    RecordStop(out);
    if (self->m_timer) {
        TimerMixerStop(self->m_timer);
        MIX_DELETE(self->m_timer);
        self->m_timer = nullptr;
    }
    WasapiClientRelease(self->m_client);
    self->m_client = nullptr;
    FreeDrivers(self);
    // After both clients are released, and only if Enumerate started it.
    if (self->m_comReady) WasapiShutdown();
    if (self->m_lock) OsCritDelete(self->m_lock);
    self->m_lock = nullptr;
    self->m_initialised = self->m_comReady = false;
    // The lists were just freed, so the flags must fall with them; otherwise EnsureDrivers would
    // accept empty lists.
    out->m_output->m_driversRead = out->m_output->m_recordDriversRead = false;
    return MIX_OK;
}
}  // namespace

// Fills one static description anew on each call and returns its address, so the caller must not
// free it and a later call rewrites it.
MixOutputDescription* MixOutputDescWasapi() {
    static MixOutputDescription s_desc;
    s_desc = MixOutputDescription{};
    s_desc.m_name = "QMix WASAPI Output";
    s_desc.m_version = 0x10100;
    s_desc.m_polling = 0;
    s_desc.m_type = MIX_OUTPUT_WASAPI;
    // Tells the core how much instance data Self expects behind m_pluginData.
    s_desc.m_instanceSize = sizeof(WasapiOutput);
    s_desc.m_getNumDrivers = DriverCount;
    s_desc.m_getDriverInfo = Info;
    s_desc.m_getDriverCapsEx = DriverCaps;
    s_desc.m_initEx = InitEx;
    s_desc.m_close = Close;
    s_desc.m_start = Start;
    s_desc.m_stop = Stop;
    s_desc.m_getHandle = Handle;
    s_desc.m_getPosition = Position;
    s_desc.m_lock = Lock;
    s_desc.m_unlock = Unlock;
    s_desc.m_recordGetNumDrivers = RecordCount;
    s_desc.m_recordGetDriverInfo = RecordInfo;
    s_desc.m_recordGetDriverCaps = RecordCaps;
    s_desc.m_recordStart = RecordStart;
    s_desc.m_recordStop = RecordStop;
    s_desc.m_recordGetPosition = RecordPosition;
    s_desc.m_recordLock = RecordLock;
    return &s_desc;
}

}  // namespace IMixer

// Blocks without a time limit until the count since the last init is reached; a count already
// reached returns at once.
MIX_RESULT MixTestWasapiWaitFrames(uint64_t frames) {
    std::unique_lock<std::mutex> lock(IMixer::s_releasedMutex);
    IMixer::s_releasedChanged.wait(lock, [&] { return IMixer::s_released >= frames; });
    return MIX_OK;
}

// Waits for captured frames, then copies the start of the ring. A recording must have been
// started, as that creates the lock and the ring.
MIX_RESULT MixTestWasapiWaitCaptured(HMixSystem system, uint64_t frames, void* copy, uint32_t bytes) {
    using namespace IMixer;
    if (!system || !system->m_output || system->m_output->m_desc.m_type != MIX_OUTPUT_WASAPI) return MIX_ERR_BAD_HANDLE;
    {
        // This scope must end before the output's lock is taken: CaptureTick takes s_releasedMutex
        // while holding that lock, so holding both here in the opposite order could deadlock.
        std::unique_lock<std::mutex> lock(s_releasedMutex);
        s_releasedChanged.wait(lock, [&] { return s_captured >= frames; });
    }
    WasapiOutput* self = Self(&system->m_output->m_state);
    // Under the output's lock no capture tick writes the ring.
    OsCritEnter(self->m_lock);
    uint32_t ring = self->m_recordRing ? self->m_recordFrameBytes * system->m_output->m_recordLength : 0;
    MIX_RESULT r = bytes <= ring ? MIX_OK : MIX_ERR_BAD_PARAM;
    // Copies from ring frame 0, which is the first captured frame only as long as the ring has not
    // wrapped.
    if (r == MIX_OK) memcpy(copy, self->m_recordRing, bytes);
    OsCritLeave(self->m_lock);
    return r;
}
