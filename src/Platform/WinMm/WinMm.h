// Wave-out and wave-in devices of the multimedia interface, as a recording stand-in: the
// devices are scripted by tests (names, the formats they accept, calls told to fail), the
// play position advances only when the test moves the device's clock, and wave-in fills
// queued headers when the test says so, calling the opener's function on the test's
// thread as the device's callback thread would. Every call is logged for tests.
// Not here: real sound, window or event callbacks, MIDI, volume, or more than one open
// handle per device.
#pragma once

#include <cstdint>

// Results of every call, the interface's own numbers.
enum : uint32_t {
    WINMM_OK = 0,
    WINMM_ERR_ERROR = 1,
    WINMM_ERR_BAD_DEVICE = 2,
    WINMM_ERR_ALLOCATED = 4,
    WINMM_ERR_BAD_HANDLE = 5,
    WINMM_ERR_NO_MEMORY = 7,
    WINMM_ERR_BAD_PARAM = 11,
    WINMM_ERR_BAD_FORMAT = 32,
    WINMM_ERR_STILL_PLAYING = 33,
    WINMM_ERR_UNPREPARED = 34,
};

// Header flags.
enum : uint32_t {
    WINMM_HDR_DONE = 0x1,
    WINMM_HDR_PREPARED = 0x2,
    WINMM_HDR_BEGIN_LOOP = 0x4,
    WINMM_HDR_END_LOOP = 0x8,
    WINMM_HDR_IN_QUEUE = 0x10,
};

constexpr uint16_t WINMM_TAG_PCM = 1;
constexpr uint16_t WINMM_TAG_EXTENSIBLE = 0xFFFE;
constexpr uint32_t WINMM_MSG_IN_DATA = 0x3C0;  // a wave-in header was filled
constexpr uint32_t WINMM_CALLBACK_FUNCTION = 0x30000;

// The wave format, plain (tag 1, 16-byte record) or extensible (22 extra bytes).
struct WinMmWaveFormat {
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

// A wave header; in memory only, so its address fields are pointer-sized.
struct WinMmHeader {
    uint8_t* data;
    uint32_t length;
    uint32_t recorded;
    uintptr_t user;
    uint32_t flags;
    uint32_t loops;
    WinMmHeader* next;
    uintptr_t reserved;
};

struct WinMmOut;
struct WinMmIn;
typedef void (*WinMmInCallback)(WinMmIn* device, uint32_t message, uintptr_t user, uintptr_t param1, uintptr_t param2);

// Wave-out. Any thread; calls on one handle are serialised inside. The position is in
// bytes played since the open (or the last reset) and keeps growing over a looping header.
uint32_t WinMmOutCount();
uint32_t WinMmOutProductName(uint32_t device, char name[32]);
uint32_t WinMmOutOpen(WinMmOut** out, uint32_t device, const WinMmWaveFormat* format);
uint32_t WinMmOutPrepare(WinMmOut* out, WinMmHeader* header);
uint32_t WinMmOutUnprepare(WinMmOut* out, WinMmHeader* header);
uint32_t WinMmOutWrite(WinMmOut* out, WinMmHeader* header);
uint32_t WinMmOutReset(WinMmOut* out);
uint32_t WinMmOutPositionBytes(WinMmOut* out, uint32_t* bytes);
uint32_t WinMmOutClose(WinMmOut* out);

// Wave-in. `callback` runs on the filling thread with WINMM_MSG_IN_DATA and the header.
uint32_t WinMmInCount();
uint32_t WinMmInProductName(uint32_t device, char name[32]);
uint32_t WinMmInOpen(WinMmIn** in, uint32_t device, const WinMmWaveFormat* format, WinMmInCallback callback,
                     uintptr_t user, uint32_t flags);
uint32_t WinMmInPrepare(WinMmIn* in, WinMmHeader* header);
uint32_t WinMmInUnprepare(WinMmIn* in, WinMmHeader* header);
uint32_t WinMmInAdd(WinMmIn* in, WinMmHeader* header);
uint32_t WinMmInStart(WinMmIn* in);
uint32_t WinMmInReset(WinMmIn* in);
uint32_t WinMmInClose(WinMmIn* in);
