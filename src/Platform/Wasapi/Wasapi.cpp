// The audio session stand-in over SDL's audio queue. SDL's errors stay here: callers see
// the interface's result numbers and the message goes to stderr only through SDL itself.
#include "Platform/Wasapi/Wasapi.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

// Plays and records sound through SDL's queued audio behind an interface of endpoints, clients and
// frame buffers. A caller starts the subsystem, picks an endpoint, activates a client by the
// endpoint's id and initialises it, which is what opens the device; buffer, clock and start calls
// before that fail. Rendering fills the client's staging block and releases it into SDL's queue,
// while capture dequeues into the same block. Padding, clock position and packet size are all
// worked out from the length of that queue.
struct WasapiClient {
    WasapiEndpoint endpoint;
    // 0 until initialisation succeeds, which is how the other calls tell an uninitialised client.
    SDL_AudioDeviceID device = 0;
    WasapiFormat format = {};
    uint32_t bufferFrames = 0;
    uint32_t periodFrames = 0;
    uint64_t queuedFrames = 0;  // render: every frame released to the queue
    bool started = false;
    // bufferFrames whole frames; the data pointers handed to callers point here, so it must not be
    // resized while one is in use.
    std::vector<uint8_t> staging;
};

namespace {
// Held across the count and the SDL call together, so that one thread cannot shut the subsystem
// down while another is starting it.
std::mutex s_mutex;
int32_t s_users = 0;

// Periods and durations are in units of 100 ns, 10,000,000 to the second.
constexpr int64_t DEFAULT_PERIOD = 100000;  // 10 ms
constexpr int64_t MINIMUM_PERIOD = 30000;   // 3 ms

bool IsCapture(const WasapiClient* c) { return c->endpoint.flow == WASAPI_FLOW_CAPTURE; }

// A stable GUID for a device from its name and flow (FNV-1a), in the endpoint id's form.
void MakeEndpoint(int32_t flow, const char* name, WasapiEndpoint* out) {
    // The flow goes into the seed, so a headset's speaker and microphone sharing one name still
    // get different ids.
    uint64_t h = 0xcbf29ce484222325ull ^ (uint64_t)flow;
    for (const char* p = name; *p; ++p) h = (h ^ (uint8_t)*p) * 0x100000001b3ull;
    // A second 64 bits mixed from the first: h fills the id's first three groups, g the last two.
    uint64_t g = (h ^ (h >> 29)) * 0xbf58476d1ce4e5b9ull;
    memset(out, 0, sizeof *out);
    snprintf(out->id, sizeof out->id, "{0.0.%d.00000000}.{%08X-%04X-%04X-%04X-%012llX}", flow, (unsigned)(h >> 32),
             (unsigned)(h >> 16) & 0xFFFF, (unsigned)h & 0xFFFF, (unsigned)(g >> 48),
             (unsigned long long)(g & 0xFFFFFFFFFFFFull));
    snprintf(out->description, sizeof out->description, "%s", name);
    const char* driver = SDL_GetCurrentAudioDriver();
    snprintf(out->friendlyName, sizeof out->friendlyName, "%s", driver ? driver : "SDL");
    out->flow = flow;
}

// The SDL index of an endpoint, or -1 when its device is gone.
int32_t DeviceIndex(const WasapiEndpoint& e) {
    int capture = e.flow == WASAPI_FLOW_CAPTURE;
    int count = SDL_GetNumAudioDevices(capture);
    for (int i = 0; i < count; ++i) {
        const char* name = SDL_GetAudioDeviceName(i, capture);
        WasapiEndpoint probe;
        if (name && (MakeEndpoint(e.flow, name, &probe), strcmp(probe.id, e.id) == 0)) return i;
    }
    return -1;
}

// Returns 0 for a format that cannot be played, which callers test as a refusal. Floats are taken
// only at 32 bits; whatever is not recognised as float is judged by its sample size alone.
SDL_AudioFormat SdlFormat(const WasapiFormat& f) {
    static const uint8_t s_float[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    bool isFloat = f.tag == 0xFFFE && memcmp(f.subFormat, s_float, 16) == 0;
    if (isFloat) return f.bits == 32 ? AUDIO_F32SYS : 0;
    switch (f.bits) {
    case 8: return AUDIO_U8;
    case 16: return AUDIO_S16SYS;
    case 32: return AUDIO_S32SYS;
    default: return 0;  // 24-bit: SDL has no such samples
    }
}
}  // namespace

// Counted: only the first user initialises SDL's audio. A failed start is not counted, so it must
// not be paired with a shutdown.
uint32_t WasapiStartup() {
    std::lock_guard<std::mutex> lock(s_mutex);
    if (s_users == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return WASAPI_ERR_FAIL;
    ++s_users;
    return WASAPI_OK;
}

void WasapiShutdown() {
    std::lock_guard<std::mutex> lock(s_mutex);
    // The test for a positive count makes a surplus call do nothing instead of driving the count
    // below zero.
    if (s_users > 0 && --s_users == 0) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

uint32_t WasapiDefaultEndpoint(int32_t flow, WasapiEndpoint* out) {
    if (!out || (flow != WASAPI_FLOW_RENDER && flow != WASAPI_FLOW_CAPTURE)) return WASAPI_ERR_FAIL;
    int capture = flow == WASAPI_FLOW_CAPTURE;
    // SDL lists the system's default first where it knows one.
    if (SDL_GetNumAudioDevices(capture) < 1) return WASAPI_ERR_NOT_FOUND;
    const char* name = SDL_GetAudioDeviceName(0, capture);
    if (!name) return WASAPI_ERR_NOT_FOUND;
    MakeEndpoint(flow, name, out);
    return WASAPI_OK;
}

// Render endpoints come first, then capture, until the array is full; *count is the number
// written, not the number present. With capacity 4, three outputs and two inputs give three and
// one.
uint32_t WasapiActiveEndpoints(WasapiEndpoint* out, uint32_t capacity, uint32_t* count) {
    if (!out || !count) return WASAPI_ERR_FAIL;
    *count = 0;
    for (int capture = 0; capture < 2; ++capture) {
        int n = SDL_GetNumAudioDevices(capture);
        for (int i = 0; i < n && *count < capacity; ++i) {
            const char* name = SDL_GetAudioDeviceName(i, capture);
            if (name) MakeEndpoint(capture ? WASAPI_FLOW_CAPTURE : WASAPI_FLOW_RENDER, name, &out[(*count)++]);
        }
    }
    return WASAPI_OK;
}

// Finds the id among the devices present now and copies the endpoint into a new client, which the
// caller must hand to WasapiClientRelease. No device is opened yet.
uint32_t WasapiClientActivate(const char* endpointId, WasapiClient** client) {
    if (!endpointId || !client) return WASAPI_ERR_FAIL;
    *client = nullptr;
    WasapiEndpoint list[WASAPI_MAX_ENDPOINTS];
    uint32_t count = 0;
    WasapiActiveEndpoints(list, WASAPI_MAX_ENDPOINTS, &count);
    for (uint32_t i = 0; i < count; ++i) {
        if (strcmp(list[i].id, endpointId) != 0) continue;
        *client = new WasapiClient();
        (*client)->endpoint = list[i];
        return WASAPI_OK;
    }
    return WASAPI_ERR_NOT_FOUND;
}

// Closes the device before freeing the client; pointers got from the buffer calls die with it.
void WasapiClientRelease(WasapiClient* client) {
    if (!client) return;
    if (client->device) SDL_CloseAudioDevice(client->device);
    delete client;
}

uint32_t WasapiClientMixFormat(WasapiClient* client, WasapiFormat* format) {
    if (!client || !format) return WASAPI_ERR_FAIL;
    int index = DeviceIndex(client->endpoint);
    if (index < 0) return WASAPI_ERR_DEVICE;
    SDL_AudioSpec mix = {};
    // Drivers that cannot say (the dummy and disk drivers) mix at 48 kHz in stereo floats.
    if (SDL_GetAudioDeviceSpec(index, IsCapture(client), &mix) != 0 || mix.freq <= 0 || mix.channels == 0) {
        mix.freq = 48000;
        mix.channels = 2;
    }
    // Must stay equal to the table in SdlFormat, or the mix format reported here would no longer
    // be recognised as float.
    static const uint8_t s_float[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
    *format = WasapiFormat{};
    format->tag = 0xFFFE;
    format->channels = mix.channels;
    format->rate = (uint32_t)mix.freq;
    format->bits = 32;
    // Four bytes a sample: stereo at 48000 Hz gives 8 bytes a frame and 384000 a second.
    format->blockAlign = (uint16_t)(4 * mix.channels);
    format->bytesPerSecond = format->rate * format->blockAlign;
    format->extraSize = 22;
    format->validBits = 32;
    memcpy(format->subFormat, s_float, 16);
    return WASAPI_OK;
}

// Only rate and channel count are compared with the mix; the sample type just has to be one SDL
// has. Against a 48000 Hz stereo mix, 16-bit stereo at 48000 is fine, while 44100 gives
// WASAPI_FALSE when shared and WASAPI_ERR_FORMAT when exclusive.
uint32_t WasapiClientIsFormatSupported(WasapiClient* client, bool exclusive, const WasapiFormat* format) {
    WasapiFormat mix;
    if (!format) return WASAPI_ERR_FAIL;
    uint32_t r = WasapiClientMixFormat(client, &mix);
    if (r != WASAPI_OK) return r;
    if (!SdlFormat(*format) || format->channels == 0) return WASAPI_ERR_FORMAT;
    if (format->rate == mix.rate && format->channels == mix.channels) return WASAPI_OK;
    return exclusive ? WASAPI_ERR_FORMAT : WASAPI_FALSE;
}

uint32_t WasapiClientDevicePeriod(WasapiClient* client, int64_t* defaultPeriod, int64_t* minimumPeriod) {
    if (!client) return WASAPI_ERR_FAIL;
    if (defaultPeriod) *defaultPeriod = DEFAULT_PERIOD;
    if (minimumPeriod) *minimumPeriod = MINIMUM_PERIOD;
    return WASAPI_OK;
}

// Checks everything and opens the device before it writes to the client, so a failed call leaves
// the client uninitialised and free to try again. The third parameter is ignored.
uint32_t WasapiClientInitialize(WasapiClient* client, bool exclusive, uint32_t, int64_t duration, int64_t periodicity,
                                const WasapiFormat* format) {
    if (!client || !format) return WASAPI_ERR_FAIL;
    if (client->device) return WASAPI_ERR_ALREADY_INITIALIZED;
    SDL_AudioFormat sdlFormat = SdlFormat(*format);
    // A frame must be packed without padding, as SDL reads it: 16-bit stereo needs a blockAlign of
    // 2 * 16 / 8 = 4.
    if (!sdlFormat || format->blockAlign != format->channels * format->bits / 8) return WASAPI_ERR_FORMAT;
    if (exclusive && WasapiClientIsFormatSupported(client, true, format) != WASAPI_OK) return WASAPI_ERR_FORMAT;
    int index = DeviceIndex(client->endpoint);
    if (index < 0) return WASAPI_ERR_DEVICE;
    int64_t period = periodicity > 0 ? periodicity : DEFAULT_PERIOD;
    SDL_AudioSpec want = {}, have = {};
    want.freq = (int)format->rate;
    want.format = sdlFormat;
    want.channels = (uint8_t)format->channels;
    // 100000 units at 48000 Hz make 480 frames.
    uint32_t periodFrames = (uint32_t)((uint64_t)period * format->rate / 10000000);
    // Rounded up to a power of two, so 480 becomes 512. The cap at 0x4000 also ends the loop for
    // long periods: in 16 bits, doubling 0x8000 would give 0 and never get there.
    uint16_t samples = 1;
    while (samples < periodFrames && samples < 0x4000) samples = (uint16_t)(samples * 2);
    want.samples = samples;
    int capture = IsCapture(client);
    // No callback is set in want, which puts the device in queue mode. The final 0 allows no
    // changes, so SDL converts between this format and the hardware's. The device opens paused
    // until WasapiClientStart.
    SDL_AudioDeviceID device =
        SDL_OpenAudioDevice(SDL_GetAudioDeviceName(index, capture), capture, &want, &have, 0);
    if (!device) return WASAPI_ERR_DEVICE;
    client->device = device;
    client->format = *format;
    // A duration of 1000000 (100 ms) at 48000 Hz gives 4800 frames.
    client->bufferFrames = (uint32_t)((uint64_t)duration * format->rate / 10000000);
    // At least one frame, since a period of 0 would make every capture packet empty.
    client->periodFrames = periodFrames ? periodFrames : 1;
    client->staging.assign((size_t)client->bufferFrames * format->blockAlign, 0);
    return WASAPI_OK;
}

uint32_t WasapiClientBufferSize(WasapiClient* client, uint32_t* frames) {
    if (!client || !frames) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    *frames = client->bufferFrames;
    return WASAPI_OK;
}

// Frames in SDL's queue: for render those still to be played, for capture those recorded and not
// yet fetched. 3840 bytes at 4 bytes a frame are 960 frames.
uint32_t WasapiClientPadding(WasapiClient* client, uint32_t* frames) {
    if (!client || !frames) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    *frames = SDL_GetQueuedAudioSize(client->device) / client->format.blockAlign;
    return WASAPI_OK;
}

uint32_t WasapiClientStart(WasapiClient* client) {
    if (!client) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    SDL_PauseAudioDevice(client->device, 0);
    client->started = true;
    return WASAPI_OK;
}

uint32_t WasapiClientStop(WasapiClient* client) {
    if (!client) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    SDL_PauseAudioDevice(client->device, 1);
    client->started = false;
    return WASAPI_OK;
}

// Hands out the start of staging if the queue has room: with 4800 frames of buffer and 4000
// queued, 800 pass and 1000 are refused. Nothing is reserved, and a second call returns the same
// memory.
uint32_t WasapiRenderGetBuffer(WasapiClient* client, uint32_t frames, uint8_t** data) {
    if (!client || !data || IsCapture(client)) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    uint32_t padding = 0;
    WasapiClientPadding(client, &padding);
    if (frames > client->bufferFrames || frames > client->bufferFrames - padding) return WASAPI_ERR_BUFFER_TOO_LARGE;
    *data = client->staging.data();
    return WASAPI_OK;
}

// Queues the first frames of staging. SDL copies them, so the block can be refilled at once; 0
// frames queue nothing and succeed.
uint32_t WasapiRenderReleaseBuffer(WasapiClient* client, uint32_t frames, uint32_t flags) {
    if (!client || IsCapture(client)) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    if (frames > client->bufferFrames) return WASAPI_ERR_BUFFER_TOO_LARGE;
    uint32_t bytes = frames * client->format.blockAlign;
    // 8-bit samples are unsigned: their silence is 0x80.
    if (flags & WASAPI_BUFFER_SILENT) memset(client->staging.data(), client->format.bits == 8 ? 0x80 : 0, bytes);
    if (bytes && SDL_QueueAudio(client->device, client->staging.data(), bytes) != 0) return WASAPI_ERR_DEVICE;
    // Counted only after SDL took the data, so that the clock does not run ahead of the queue.
    client->queuedFrames += frames;
    return WASAPI_OK;
}

// The clock counts frames, so its frequency is the sample rate: position / frequency is the time
// in seconds.
uint32_t WasapiClockFrequency(WasapiClient* client, uint64_t* frequency) {
    if (!client || !frequency) return WASAPI_ERR_FAIL;
    if (!client->device) return WASAPI_ERR_NOT_INITIALIZED;
    *frequency = client->format.rate;
    return WASAPI_OK;
}

// For render, frames released less those still queued: 4800 released with 960 waiting gives 3840.
uint32_t WasapiClockPosition(WasapiClient* client, uint64_t* position) {
    if (!client || !position) return WASAPI_ERR_FAIL;
    uint32_t padding = 0;
    uint32_t r = WasapiClientPadding(client, &padding);
    if (r != WASAPI_OK) return r;
    *position = client->queuedFrames - padding;
    return WASAPI_OK;
}

// Reports one whole period or nothing: with a period of 480, 300 waiting frames give 0 and 1000
// give 480, the rest staying for later calls.
uint32_t WasapiCaptureNextPacketSize(WasapiClient* client, uint32_t* frames) {
    if (!client || !frames || !IsCapture(client)) return WASAPI_ERR_FAIL;
    uint32_t waiting = 0;
    uint32_t r = WasapiClientPadding(client, &waiting);
    if (r != WASAPI_OK) return r;
    *frames = waiting < client->periodFrames ? 0 : client->periodFrames;
    return WASAPI_OK;
}

// Takes the packet out of SDL's queue right away, so each call moves on, released or not. The data
// stays valid until the next call overwrites staging.
uint32_t WasapiCaptureGetBuffer(WasapiClient* client, uint8_t** data, uint32_t* frames, uint32_t* flags) {
    if (!client || !data || !frames || !IsCapture(client)) return WASAPI_ERR_FAIL;
    uint32_t packet = 0;
    uint32_t r = WasapiCaptureNextPacketSize(client, &packet);
    if (r != WASAPI_OK) return r;
    // Staging holds bufferFrames frames, and a period can be longer than the buffer.
    if (packet > client->bufferFrames) packet = client->bufferFrames;
    uint32_t got = SDL_DequeueAudio(client->device, client->staging.data(), packet * client->format.blockAlign);
    *data = client->staging.data();
    *frames = got / client->format.blockAlign;
    if (flags) *flags = 0;
    return WASAPI_OK;
}

// Nothing to give back, as the frames left the queue in WasapiCaptureGetBuffer; only the client's
// kind is checked.
uint32_t WasapiCaptureReleaseBuffer(WasapiClient* client, uint32_t) {
    return client && IsCapture(client) ? WASAPI_OK : WASAPI_ERR_FAIL;
}
