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

// The mode word of sounds and channels. LOOP_*: how a sound loops; 2D/3D: positioning;
// HARDWARE/SOFTWARE: who mixes it; STREAM/SAMPLE/COMPRESSED_SAMPLE: decoded while playing,
// decoded at creation, or kept in the codec's form; OPEN_*: where the data comes from;
// 3D_*: how distance and position are read. RESERVED_31 is kept and reported, nothing else.
enum : uint32_t {
    MIX_MODE_DEFAULT = 0x0,
    MIX_MODE_LOOP_OFF = 0x1,
    MIX_MODE_LOOP_NORMAL = 0x2,
    MIX_MODE_LOOP_BIDI = 0x4,
    MIX_MODE_2D = 0x8,
    MIX_MODE_3D = 0x10,
    MIX_MODE_HARDWARE = 0x20,
    MIX_MODE_SOFTWARE = 0x40,
    MIX_MODE_STREAM = 0x80,
    MIX_MODE_SAMPLE = 0x100,
    MIX_MODE_COMPRESSED_SAMPLE = 0x200,
    MIX_MODE_OPEN_USER = 0x400,
    MIX_MODE_OPEN_MEMORY = 0x800,
    MIX_MODE_OPEN_RAW = 0x1000,
    MIX_MODE_OPEN_ONLY = 0x2000,
    MIX_MODE_NONBLOCKING = 0x10000,
    MIX_MODE_ONE_INSTANCE = 0x20000,
    MIX_MODE_3D_HEAD_RELATIVE = 0x40000,
    MIX_MODE_3D_WORLD_RELATIVE = 0x80000,
    MIX_MODE_3D_LOG_ROLLOFF = 0x100000,
    MIX_MODE_3D_LINEAR_ROLLOFF = 0x200000,
    MIX_MODE_UNICODE = 0x1000000,
    MIX_MODE_IGNORE_TAGS = 0x2000000,
    MIX_MODE_3D_CUSTOM_ROLLOFF = 0x4000000,
    MIX_MODE_NO_NAME = 0x8000000,
    MIX_MODE_OPEN_MEMORY_POINT = 0x10000000,
    MIX_MODE_3D_IGNORE_GEOMETRY = 0x40000000,
    MIX_MODE_RESERVED_31 = 0x80000000,
};

// Units of positions and lengths. Milliseconds become frames as ms x rate x 0.001,
// truncated; the sentence units count within a sentence of subsounds. RAW_BYTES is the
// codec's own encoded bytes.
enum : uint32_t {
    MIX_UNIT_MS = 0x1,
    MIX_UNIT_PCM = 0x2,
    MIX_UNIT_PCM_BYTES = 0x4,
    MIX_UNIT_RAW_BYTES = 0x8,
    MIX_UNIT_SENTENCE_MS = 0x10000,
    MIX_UNIT_SENTENCE_PCM = 0x20000,
    MIX_UNIT_SENTENCE_PCM_BYTES = 0x40000,
    MIX_UNIT_SENTENCE = 0x80000,
    MIX_UNIT_SENTENCE_SUBSOUND = 0x100000,
};

// Where a sound is in its opening.
enum : int32_t {
    MIX_OPENSTATE_READY = 0,
    MIX_OPENSTATE_LOADING = 1,
    MIX_OPENSTATE_ERROR = 2,
    MIX_OPENSTATE_CONNECTING = 3,
    MIX_OPENSTATE_BUFFERING = 4,
    MIX_OPENSTATE_SEEKING = 5,
    MIX_OPENSTATE_STREAMING = 6,
    MIX_OPENSTATE_COUNT = 7,
};

// Channel callback kinds.
enum : int32_t {
    MIX_CALLBACK_END = 0,
    MIX_CALLBACK_VIRTUAL = 1,
    MIX_CALLBACK_SYNC_POINT = 2,
    MIX_CALLBACK_COUNT = 3,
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
