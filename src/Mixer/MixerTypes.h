// The mixing library's result codes, output types, sample formats, speaker modes and init
// flags: the numbers every entry point and plug-in speaks. Pure data; any thread.
#pragma once

#include <cstdint>

// Every operation of the library returns one of these; 0 is success. Codes are never
// combined: the first failing step decides.
typedef int32_t MIX_RESULT;
enum : int32_t {
    MIX_OK = 0,
    MIX_ERR_BAD_COMMAND = 2,
    MIX_ERR_NO_FREE_CHANNEL = 10,
    MIX_ERR_CHANNEL_STOLEN = 11,
    MIX_ERR_COM = 12,
    MIX_ERR_DSP_CONNECTION = 14,
    MIX_ERR_DSP_FORMAT = 15,
    MIX_ERR_DSP_NOT_FOUND = 16,
    MIX_ERR_DSP_TOO_MANY_CONNECTIONS = 18,
    MIX_ERR_FILE_BAD = 19,
    MIX_ERR_FILE_SEEK = 20,
    MIX_ERR_FILE_END = 22,
    MIX_ERR_FILE_NOT_FOUND = 23,
    MIX_ERR_FORMAT = 25,
    MIX_ERR_HTTP = 26,
    MIX_ERR_HTTP_ACCESS = 27,
    MIX_ERR_HTTP_PROXY_AUTH = 28,
    MIX_ERR_HTTP_SERVER = 29,
    MIX_ERR_HTTP_TIMEOUT = 30,
    MIX_ERR_NOT_SET_UP = 31,
    MIX_ERR_ALREADY_INITIALISED = 32,
    MIX_ERR_INTERNAL = 33,
    MIX_ERR_BAD_HANDLE = 36,
    MIX_ERR_BAD_PARAM = 37,
    MIX_ERR_SPEAKER_MISSING = 38,
    MIX_ERR_BAD_VECTOR = 39,
    MIX_ERR_MAX_AUDIBLE = 41,
    MIX_ERR_NO_MEMORY = 42,
    MIX_ERR_CANT_POINT = 43,
    MIX_ERR_NEEDS_3D = 47,
    MIX_ERR_NEEDS_SOFTWARE = 49,
    MIX_ERR_NET_CONNECT = 50,
    MIX_ERR_NET_SOCKET = 51,
    MIX_ERR_NET_URL = 52,
    MIX_ERR_NET_WOULD_BLOCK = 53,
    MIX_ERR_NOT_READY = 54,
    MIX_ERR_OUTPUT_BUSY = 55,
    MIX_ERR_OUTPUT_BUFFER = 56,
    MIX_ERR_OUTPUT_DRIVER = 57,
    MIX_ERR_OUTPUT_FORMAT = 59,
    MIX_ERR_OUTPUT_INIT = 60,
    MIX_ERR_NO_HARDWARE = 61,
    MIX_ERR_LEVELS_NOT_IDENTITY = 63,
    MIX_ERR_PLUGIN_MISSING = 66,
    MIX_ERR_NO_DRIVERS = 67,
    MIX_ERR_RECORD = 68,
    MIX_ERR_REVERB_INSTANCE = 69,
    MIX_ERR_SUBSOUND_TAKEN = 70,
    MIX_ERR_SUBSOUND_CANT_MOVE = 71,
    MIX_ERR_SUBSOUND_MODE = 72,
    MIX_ERR_HAS_SUBSOUNDS = 73,
    MIX_ERR_TAG_NOT_FOUND = 74,
    MIX_ERR_TOO_MANY_CHANNELS = 75,
    MIX_ERR_NOT_INITIALISED = 77,
    MIX_ERR_UNSUPPORTED = 78,
    MIX_RESULT_LIMIT = 79,  // one past the largest code; bounds the name table
};

// Output types of the plug-in descriptions; 0 asks the library to choose.
enum : int32_t {
    MIX_OUTPUT_AUTODETECT = 0,
    MIX_OUTPUT_NOSOUND = 2,
    MIX_OUTPUT_NOSOUND_NRT = 4,
    MIX_OUTPUT_WAVWRITER_NRT = 5,
    MIX_OUTPUT_DSOUND = 6,
    MIX_OUTPUT_WINMM = 7,
    MIX_OUTPUT_OPENAL = 8,
    MIX_OUTPUT_WASAPI = 9,
    MIX_OUTPUT_ASIO = 10,
    MIX_OUTPUT_SOFTWARE = -2,  // the software mixer's own output; never chosen by type
};

// Sample formats. 6 to 10 are compressed kinds that the converters do not handle.
enum : uint32_t {
    MIX_FORMAT_NONE = 0,
    MIX_FORMAT_PCM8 = 1,
    MIX_FORMAT_PCM16 = 2,
    MIX_FORMAT_PCM24 = 3,
    MIX_FORMAT_PCM32 = 4,
    MIX_FORMAT_PCMFLOAT = 5,
    MIX_FORMAT_COUNT = 11,
};

// Speaker modes: 0 raw, 1 mono, 2 stereo, 3 quad, 4 surround, 5 5.1, 6 7.1, 7 matrix-encoded
// stereo; 1000 is the linear stereo pan law of the connection matrices.
enum : int32_t {
    MIX_SPEAKERMODE_RAW = 0,
    MIX_SPEAKERMODE_MONO = 1,
    MIX_SPEAKERMODE_STEREO = 2,
    MIX_SPEAKERMODE_QUAD = 3,
    MIX_SPEAKERMODE_SURROUND = 4,
    MIX_SPEAKERMODE_5POINT1 = 5,
    MIX_SPEAKERMODE_7POINT1 = 6,
    MIX_SPEAKERMODE_PROLOGIC = 7,
    MIX_SPEAKERMODE_COUNT = 8,
    MIX_SPEAKERMODE_STEREO_LINEAR = 1000,
};

// Speakers, in the order of every eight-gain record.
enum : int32_t {
    MIX_SPEAKER_FRONT_LEFT, MIX_SPEAKER_FRONT_RIGHT, MIX_SPEAKER_FRONT_CENTER, MIX_SPEAKER_LOW_FREQUENCY,
    MIX_SPEAKER_BACK_LEFT, MIX_SPEAKER_BACK_RIGHT, MIX_SPEAKER_SIDE_LEFT, MIX_SPEAKER_SIDE_RIGHT,
    MIX_SPEAKER_COUNT,
};

// Init flags that the core reads.
enum : uint32_t {
    MIX_INIT_STREAM_FROM_UPDATE = 0x1,
    MIX_INIT_3D_RIGHTHANDED = 0x2,
    MIX_INIT_SOFTWARE_DISABLE = 0x4,
    MIX_INIT_SOFTWARE_OCCLUSION = 0x8,
    MIX_INIT_SOFTWARE_HRTF = 0x10,
    MIX_INIT_ENABLE_PROFILE = 0x20,
    MIX_INIT_SOFTWARE_REVERB_LOWMEM = 0x40,
    MIX_INIT_VOL0_BECOMES_VIRTUAL = 0x80,
    MIX_INIT_MIXER_FROM_UPDATE = 0x400000,
};

constexpr int32_t MIX_MAX_SYSTEMS = 15;
constexpr int32_t MIX_MAX_CHANNELS = 4096;  // channel indices fill 12 bits of a handle
constexpr int32_t MIX_CHANNEL_FREE = -1;
constexpr int32_t MIX_CHANNEL_REUSE = -2;

// The name of a result code for logs ("MIX_ERR_BAD_PARAM"); "?" for a value no operation
// produces.
const char* MixResultName(MIX_RESULT result);
