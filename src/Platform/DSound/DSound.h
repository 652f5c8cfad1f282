// The DirectSound stand-in: the library, device, buffer, 3-D, property-set and capture
// interfaces that the mixing library's DirectSound output calls, as plain C++ interfaces
// with reference counts. The library is found by name ("dsound.dll"); on this system no
// such library exists, so DsLibraryLoad fails unless a test has installed the recording
// machine (DSoundTestHooks.h), which plays every role the output relies on: buffers with
// cursors that advance with its clock, locks over a ring, deferred 3-D settings, property
// sets that answer or refuse, capture devices. One machine per process; any thread (one
// lock inside guards it).
// Not here: real sound, hardware mixing, a real 3-D model or effects; nothing is heard.
#pragma once

#include <cstdint>

// Results: DS_OK or one of our error classes (each call lists what it gives).
typedef int32_t DS_RESULT;
enum : int32_t {
    DS_OK = 0,
    DS_ERR_INVALID_PARAM = 1,   // an argument the interface refuses
    DS_ERR_OUT_OF_MEMORY = 2,
    DS_ERR_GENERIC = 3,         // the device refused
    DS_ERR_UNSUPPORTED = 4,     // an interface, property or format the device does not offer
    DS_ERR_BUFFER_LOST = 5,     // the buffer's memory was taken away
    DS_ERR_NO_DRIVER = 6,       // no such device
    DS_RESULT_COUNT = 7,
};
// The name of a result for logs ("DS_ERR_GENERIC"); "?" outside the table.
const char* DsResultName(DS_RESULT result);

// A 16-byte id in the interface's memory order: the first three groups little-endian.
struct DsGuid {
    uint8_t bytes[16];
};
constexpr DsGuid DsGuidMake(uint32_t a, uint16_t b, uint16_t c, uint8_t d0, uint8_t d1, uint8_t d2, uint8_t d3,
                            uint8_t d4, uint8_t d5, uint8_t d6, uint8_t d7) {
    return DsGuid{{(uint8_t)a, (uint8_t)(a >> 8), (uint8_t)(a >> 16), (uint8_t)(a >> 24), (uint8_t)b,
                   (uint8_t)(b >> 8), (uint8_t)c, (uint8_t)(c >> 8), d0, d1, d2, d3, d4, d5, d6, d7}};
}
bool DsGuidEqual(const DsGuid& a, const DsGuid& b);
bool DsGuidIsNull(const DsGuid& id);

// Interface ids (as the interfaces publish them).
extern const DsGuid DS_IID_3D_LISTENER;  // 279AFA84-4981-11CE-A521-0020AF0BE560
extern const DsGuid DS_IID_3D_BUFFER;    // 279AFA86-4981-11CE-A521-0020AF0BE560
extern const DsGuid DS_IID_PROPERTY_SET; // 31EFAC30-515C-11D0-A9AA-00AA0061BE93
extern const DsGuid DS_IID_BUFFER8;      // 6825A449-7524-4D82-920F-50E36AB3AB1E

// Wave formats: tag 1 plain PCM, 0xFFFE the extensible form (the last four fields read
// only then).
constexpr uint16_t DS_WAVE_PCM = 1;
constexpr uint16_t DS_WAVE_EXTENSIBLE = 0xFFFE;
struct DsWaveFormat {
    uint16_t formatTag, channels;
    uint32_t samplesPerSec, avgBytesPerSec;
    uint16_t blockAlign, bitsPerSample, extraBytes;
    uint16_t validBits;
    uint32_t channelMask;
    DsGuid subFormat;
};

// Device capabilities (the interface's 96-byte record; the fields read here).
constexpr uint32_t DS_CAPS_EMULATED_DRIVER = 0x20;
struct DsCaps {
    uint32_t size;  // 96
    uint32_t flags;
    uint32_t minSecondaryRate, maxSecondaryRate;
    uint32_t maxHwMixingAllBuffers, freeHwMixingStreamingBuffers;
    uint32_t maxHw3DAllBuffers, freeHw3DStreamingBuffers;
};

// Buffer description: 36 bytes from version 8 on, 20 before (no 3-D algorithm).
constexpr uint32_t DS_BUFFER_PRIMARY = 0x1;
constexpr uint32_t DS_BUFFER_LOC_HARDWARE = 0x4;
constexpr uint32_t DS_BUFFER_LOC_SOFTWARE = 0x8;
constexpr uint32_t DS_BUFFER_CTRL_3D = 0x10;
constexpr uint32_t DS_BUFFER_CTRL_FREQUENCY = 0x20;
constexpr uint32_t DS_BUFFER_CTRL_PAN = 0x40;
constexpr uint32_t DS_BUFFER_CTRL_VOLUME = 0x80;
constexpr uint32_t DS_BUFFER_GLOBAL_FOCUS = 0x8000;
constexpr uint32_t DS_BUFFER_POSITION2 = 0x10000;
constexpr uint32_t DS_BUFFER_LOC_DEFER = 0x40000;
struct DsBufferDesc {
    uint32_t size;
    uint32_t flags;
    uint32_t bufferBytes;
    uint32_t reserved;
    const DsWaveFormat* format;  // null for the primary buffer
    DsGuid algorithm3d;
};

// Play flags, status bits, 3-D apply modes and modes, cooperative levels.
constexpr uint32_t DS_PLAY_LOOPING = 0x1;
constexpr uint32_t DS_PLAY_LOC_HARDWARE = 0x2;
constexpr uint32_t DS_PLAY_LOC_SOFTWARE = 0x4;
constexpr uint32_t DS_STATUS_PLAYING = 0x1;
constexpr uint32_t DS_STATUS_LOOPING = 0x4;
constexpr uint32_t DS_3D_IMMEDIATE = 0;
constexpr uint32_t DS_3D_DEFERRED = 1;
constexpr uint32_t DS_3D_MODE_NORMAL = 0;
constexpr uint32_t DS_3D_MODE_HEAD_RELATIVE = 1;
constexpr uint32_t DS_LEVEL_PRIORITY = 2;
constexpr uint32_t DS_CAPTURE_LOOPING = 0x1;

// Speaker configurations (low 16 bits of the device's answer).
constexpr uint32_t DS_SPEAKER_HEADPHONE = 1;
constexpr uint32_t DS_SPEAKER_MONO = 2;
constexpr uint32_t DS_SPEAKER_QUAD = 3;
constexpr uint32_t DS_SPEAKER_STEREO = 4;
constexpr uint32_t DS_SPEAKER_SURROUND = 5;
constexpr uint32_t DS_SPEAKER_5POINT1 = 6;
constexpr uint32_t DS_SPEAKER_7POINT1 = 7;
constexpr uint32_t DS_SPEAKER_7POINT1_SURROUND = 8;

struct DsVector {
    float x, y, z;
};
// The 3-D buffer's parameters (64 bytes) and the listener's (64 bytes).
struct Ds3DBufferParams {
    uint32_t size;
    DsVector position, velocity;
    uint32_t insideConeAngle, outsideConeAngle;
    DsVector coneOrientation;
    int32_t coneOutsideVolume;  // millibels
    float minDistance, maxDistance;
    uint32_t mode;
};
struct Ds3DListenerParams {
    uint32_t size;
    DsVector position, velocity, forward, up;
    float distanceFactor, rolloffFactor, dopplerFactor;
};

// Property-set support bits.
enum : uint32_t { DS_PROPERTY_GET = 0x1, DS_PROPERTY_SET = 0x2 };

class DsUnknown {
public:
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;  // frees at 0
    // DS_ERR_UNSUPPORTED when the object does not offer `iid`; the answer holds a reference.
    virtual DS_RESULT QueryInterface(const DsGuid& iid, void** out) = 0;

protected:
    virtual ~DsUnknown() = default;
};

class Ds3DBuffer : public DsUnknown {
public:
    virtual DS_RESULT GetAllParameters(Ds3DBufferParams* params) = 0;
    virtual DS_RESULT SetAllParameters(const Ds3DBufferParams* params, uint32_t apply) = 0;
    virtual DS_RESULT SetMinDistance(float distance, uint32_t apply) = 0;
    virtual DS_RESULT SetMaxDistance(float distance, uint32_t apply) = 0;
    virtual DS_RESULT SetMode(uint32_t mode, uint32_t apply) = 0;
    virtual DS_RESULT SetPosition(const DsVector& position, uint32_t apply) = 0;
};

class Ds3DListener : public DsUnknown {
public:
    virtual DS_RESULT SetAllParameters(const Ds3DListenerParams* params, uint32_t apply) = 0;
    virtual DS_RESULT SetPosition(const DsVector& position, uint32_t apply) = 0;
    virtual DS_RESULT SetOrientation(const DsVector& front, const DsVector& top, uint32_t apply) = 0;
    virtual DS_RESULT SetDistanceFactor(float metresPerUnit, uint32_t apply) = 0;
    virtual DS_RESULT SetRolloffFactor(float rolloff, uint32_t apply) = 0;
    // Applies every deferred setting of the device's listener and 3-D buffers at once.
    virtual DS_RESULT CommitDeferredSettings() = 0;
};

class DsPropertySet : public DsUnknown {
public:
    virtual DS_RESULT Get(const DsGuid& set, uint32_t id, void* instance, uint32_t instanceBytes, void* data,
                          uint32_t dataBytes, uint32_t* returned) = 0;
    virtual DS_RESULT Set(const DsGuid& set, uint32_t id, void* instance, uint32_t instanceBytes, const void* data,
                          uint32_t dataBytes) = 0;
    virtual DS_RESULT QuerySupport(const DsGuid& set, uint32_t id, uint32_t* support) = 0;
};

// A buffer's flags (where it was placed among them) and its size.
struct DsBufferCaps {
    uint32_t size;  // 20
    uint32_t flags;
    uint32_t bufferBytes;
};

// A sound buffer. Positions are bytes; a lock gives one or two regions of the ring (the
// second from the start when the range wraps).
class DsBuffer : public DsUnknown {
public:
    virtual DS_RESULT GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual DS_RESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                           uint32_t* secondBytes, uint32_t flags) = 0;
    virtual DS_RESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
    virtual DS_RESULT Play(uint32_t reserved, uint32_t priority, uint32_t flags) = 0;
    virtual DS_RESULT Stop() = 0;
    virtual DS_RESULT SetCurrentPosition(uint32_t play) = 0;
    virtual DS_RESULT GetStatus(uint32_t* status) = 0;
    virtual DS_RESULT SetFormat(const DsWaveFormat* format) = 0;  // primary buffer only
    virtual DS_RESULT SetVolume(int32_t millibels) = 0;           // -10000..0
    virtual DS_RESULT SetPan(int32_t millibels) = 0;              // -10000..10000
    virtual DS_RESULT SetFrequency(uint32_t hz) = 0;
    virtual DS_RESULT GetCaps(DsBufferCaps* caps) = 0;
    virtual DS_RESULT GetFormat(DsWaveFormat* format) = 0;
    // Gives a lost buffer its memory back; its content must be written again.
    virtual DS_RESULT Restore() = 0;
    // Takes a voice for a buffer whose location was deferred (version 8).
    virtual DS_RESULT AcquireResources(uint32_t flags, uint32_t effects, uint32_t* results) = 0;
};

class DsDevice : public DsUnknown {
public:
    virtual DS_RESULT GetCaps(DsCaps* caps) = 0;
    virtual DS_RESULT SetCooperativeLevel(void* window, uint32_t level) = 0;
    virtual DS_RESULT CreateSoundBuffer(const DsBufferDesc* desc, DsBuffer** buffer) = 0;
    virtual DS_RESULT DuplicateSoundBuffer(DsBuffer* original, DsBuffer** duplicate) = 0;
    virtual DS_RESULT GetSpeakerConfig(uint32_t* config) = 0;
    virtual DS_RESULT SetSpeakerConfig(uint32_t config) = 0;
};

// Capture: the buffer description is 28 bytes; the capture ring loops while started.
struct DsCaptureBufferDesc {
    uint32_t size;
    uint32_t flags;
    uint32_t bufferBytes;
    uint32_t reserved;
    const DsWaveFormat* format;
    uint32_t effectCount;
};
class DsCaptureBuffer : public DsUnknown {
public:
    virtual DS_RESULT Start(uint32_t flags) = 0;
    virtual DS_RESULT Stop() = 0;
    virtual DS_RESULT GetCurrentPosition(uint32_t* capture, uint32_t* read) = 0;
    virtual DS_RESULT Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstBytes, void** second,
                           uint32_t* secondBytes, uint32_t flags) = 0;
    virtual DS_RESULT Unlock(void* first, uint32_t firstBytes, void* second, uint32_t secondBytes) = 0;
};
class DsCaptureDevice : public DsUnknown {
public:
    virtual DS_RESULT CreateCaptureBuffer(const DsCaptureBufferDesc* desc, DsCaptureBuffer** buffer) = 0;
};

// The library's entry points, found by name: "DirectSoundCreate8" and "DirectSoundCreate"
// (DsCreateFunc), "DirectSoundEnumerateA" and "DirectSoundCaptureEnumerateA"
// (DsEnumerateFunc), "DirectSoundCaptureCreate8" and "DirectSoundCaptureCreate"
// (DsCaptureCreateFunc). A null device id means the default device. The enumeration calls
// back once per device, the default-device entry first with a null id; the callback
// returns false to stop.
typedef bool (*DsEnumerateCallback)(const DsGuid* id, const char* description, void* context);
typedef DS_RESULT (*DsCreateFunc)(const DsGuid* id, DsDevice** device);
typedef DS_RESULT (*DsEnumerateFunc)(DsEnumerateCallback callback, void* context);
typedef DS_RESULT (*DsCaptureCreateFunc)(const DsGuid* id, DsCaptureDevice** device);

struct DsLibrary;
// Loads a library by file name ("dsound.dll", "dsound3d.dll"); DS_ERR_NO_DRIVER when it
// is not there (always, unless a test installed the recording machine).
DS_RESULT DsLibraryLoad(const char* name, DsLibrary** library);
void DsLibraryFree(DsLibrary* library);
// The entry point of that name, or null.
void* DsLibraryEntry(DsLibrary* library, const char* name);
// The window the platform treats as the desktop: what a caller without a window of its
// own passes to SetCooperativeLevel.
void* DsDesktopWindow();
// The system folder where the platform keeps its libraries, or null when not known.
const char* DsSystemDirectory();
