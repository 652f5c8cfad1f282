// The audio session interface (endpoints, audio clients with their render, capture and
// clock parts) over SDL's audio: SDL's output and capture devices are the endpoints, an
// initialised client is an SDL device fed through SDL's queue, so the queued size is the
// padding and the frames played are the clock. Results are the interface's own numbers.
// Startup before any other call and Shutdown after the last client, on one thread; a
// client's calls may come from any one thread at a time.
// Not here: exclusive use of a device (exclusive mode only changes what formats are
// accepted and which period is used), event-driven buffers, volume, session events, or
// formats SDL cannot play (24-bit samples).
#pragma once

#include <cstdint>

enum : uint32_t {
    WASAPI_OK = 0,
    WASAPI_FALSE = 1,  // supported with a closest match
    WASAPI_ERR_FAIL = 0x80004005,
    WASAPI_ERR_NOT_FOUND = 0x80070490,
    WASAPI_ERR_NOT_INITIALIZED = 0x88890001,
    WASAPI_ERR_ALREADY_INITIALIZED = 0x88890002,
    WASAPI_ERR_BUFFER_TOO_LARGE = 0x88890006,
    WASAPI_ERR_FORMAT = 0x88890008,
    WASAPI_ERR_DEVICE = 0x88890004,
};

enum : int32_t { WASAPI_FLOW_RENDER = 0, WASAPI_FLOW_CAPTURE = 1, WASAPI_FLOW_UNKNOWN = 2 };
constexpr uint32_t WASAPI_BUFFER_SILENT = 0x2;  // release flag: play silence for these frames
constexpr uint32_t WASAPI_MAX_ENDPOINTS = 64;

// The extensible wave format.
struct WasapiFormat {
    uint16_t tag;
    uint16_t channels;
    uint32_t rate;
    uint32_t bytesPerSecond;
    uint16_t blockAlign;
    uint16_t bits;
    uint16_t extraSize;
    uint16_t validBits;
    uint32_t channelMask;
    uint8_t subFormat[16];
};

// An endpoint: its id ("{0.0.0.00000000}.{guid}", the GUID stable for a device name), the
// device description and the interface's friendly name, and its flow.
struct WasapiEndpoint {
    char id[64];
    char description[128];
    char friendlyName[64];
    int32_t flow;
};

// SDL's audio for the process, counted. Startup fails when SDL's audio cannot start.
uint32_t WasapiStartup();
void WasapiShutdown();

// The default endpoint of a flow (WASAPI_ERR_NOT_FOUND when there is none), and every
// active endpoint of both flows in enumeration order.
uint32_t WasapiDefaultEndpoint(int32_t flow, WasapiEndpoint* out);
uint32_t WasapiActiveEndpoints(WasapiEndpoint* out, uint32_t capacity, uint32_t* count);

struct WasapiClient;
uint32_t WasapiClientActivate(const char* endpointId, WasapiClient** client);
void WasapiClientRelease(WasapiClient* client);
uint32_t WasapiClientMixFormat(WasapiClient* client, WasapiFormat* format);
// WASAPI_OK, WASAPI_FALSE (shared mode, another rate or channel count than the mix
// format's) or WASAPI_ERR_FORMAT (exclusive mode and another rate, or a format SDL lacks).
uint32_t WasapiClientIsFormatSupported(WasapiClient* client, bool exclusive, const WasapiFormat* format);
// Periods in 100-ns units.
uint32_t WasapiClientDevicePeriod(WasapiClient* client, int64_t* defaultPeriod, int64_t* minimumPeriod);
// Opens the SDL device with a buffer of `duration` (100-ns units) at the format's rate.
uint32_t WasapiClientInitialize(WasapiClient* client, bool exclusive, uint32_t flags, int64_t duration,
                                int64_t periodicity, const WasapiFormat* format);
uint32_t WasapiClientBufferSize(WasapiClient* client, uint32_t* frames);
// Render: frames queued and not yet played. Capture: frames waiting to be read.
uint32_t WasapiClientPadding(WasapiClient* client, uint32_t* frames);
uint32_t WasapiClientStart(WasapiClient* client);
uint32_t WasapiClientStop(WasapiClient* client);

// Render part: room for `frames` (WASAPI_ERR_BUFFER_TOO_LARGE past the free space), then
// the frames written there are queued.
uint32_t WasapiRenderGetBuffer(WasapiClient* client, uint32_t frames, uint8_t** data);
uint32_t WasapiRenderReleaseBuffer(WasapiClient* client, uint32_t frames, uint32_t flags);
// Clock part: frames per second, and frames played since the client started.
uint32_t WasapiClockFrequency(WasapiClient* client, uint64_t* frequency);
uint32_t WasapiClockPosition(WasapiClient* client, uint64_t* position);

// Capture part: the next packet's frames (0: none), the packet itself, and its release.
uint32_t WasapiCaptureNextPacketSize(WasapiClient* client, uint32_t* frames);
uint32_t WasapiCaptureGetBuffer(WasapiClient* client, uint8_t** data, uint32_t* frames, uint32_t* flags);
uint32_t WasapiCaptureReleaseBuffer(WasapiClient* client, uint32_t frames);
