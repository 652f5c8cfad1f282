// ASIO drivers as a recording stand-in: the registry keys that list installed drivers
// ("software\asio" and the class keys of their servers), COM creation of a driver by class
// id, and the drivers themselves behind the driver interface of the ASIO 2 standard. Tests
// script the installed drivers (names, class ids, whether the server file exists, channels
// and sample types, buffer sizes, rate, calls that fail) and run the driver's buffer
// switch on their own thread, as a driver's thread would. Every call is logged.
// Not here: real devices, clock sources, control panels, or time codes.
#pragma once

#include <cstdint>

// ASIO results and booleans, the standard's numbers.
enum : int32_t {
    ASIO_OK = 0,
    ASIO_SUCCESS = 0x3F4847A0,
    ASIO_ERR_NOT_PRESENT = -1000,
    ASIO_ERR_HW_MALFUNCTION = -999,
    ASIO_ERR_INVALID_PARAMETER = -998,
    ASIO_ERR_INVALID_MODE = -997,
    ASIO_ERR_SP_NOT_ADVANCING = -996,
    ASIO_ERR_NO_CLOCK = -995,
    ASIO_ERR_NO_MEMORY = -994,
};

// Sample types of the standard: big-endian 0..11, little-endian 16..27.
enum : int32_t {
    ASIO_INT16_MSB = 0,
    ASIO_INT24_MSB = 1,
    ASIO_INT32_MSB = 2,
    ASIO_FLOAT32_MSB = 3,
    ASIO_FLOAT64_MSB = 4,
    ASIO_INT32_MSB16 = 8,
    ASIO_INT32_MSB24 = 11,
    ASIO_INT16_LSB = 16,
    ASIO_INT24_LSB = 17,
    ASIO_INT32_LSB = 18,
    ASIO_FLOAT32_LSB = 19,
    ASIO_FLOAT64_LSB = 20,
    ASIO_INT32_LSB16 = 24,
    ASIO_INT32_LSB24 = 27,
};

// Host messages a driver sends through the callbacks' message entry.
enum : int32_t {
    ASIO_MSG_SELECTOR_SUPPORTED = 1,
    ASIO_MSG_ENGINE_VERSION = 2,
    ASIO_MSG_RESET_REQUEST = 3,
    ASIO_MSG_BUFFER_SIZE_CHANGE = 4,
    ASIO_MSG_RESYNC_REQUEST = 5,
    ASIO_MSG_LATENCIES_CHANGED = 6,
    ASIO_MSG_SUPPORTS_TIME_INFO = 7,
};

struct AsioChannelInfo {
    int32_t channel;
    int32_t isInput;
    int32_t isActive;
    int32_t group;
    int32_t type;
    char name[32];
};

struct AsioBufferInfo {
    int32_t isInput;
    int32_t channel;
    void* buffers[2];
};

// The time record a buffer switch with time information receives (the parts used here).
struct AsioTime {
    double speed;
    int64_t samplePosition;
    int64_t systemTime;
    double sampleRate;
    uint32_t flags;  // 0x1 system time valid, 0x2 sample position valid
};

struct AsioCallbacks {
    void (*bufferSwitch)(int32_t index, int32_t directProcess);
    void (*sampleRateChanged)(double rate);
    int32_t (*message)(int32_t selector, int32_t value, void* message, double* opt);
    AsioTime* (*bufferSwitchTimeInfo)(AsioTime* time, int32_t index, int32_t directProcess);
};

// The driver interface. Every call from the thread that drives the host, except what the
// buffer switch reads.
class CAsioDriver {
public:
    virtual ~CAsioDriver() = default;
    virtual void Release() = 0;
    virtual bool Init(void* systemReference) = 0;  // false: see GetErrorMessage
    virtual void GetDriverName(char name[32]) = 0;
    virtual int32_t GetDriverVersion() = 0;
    virtual void GetErrorMessage(char text[124]) = 0;
    virtual int32_t Start() = 0;
    virtual int32_t Stop() = 0;
    virtual int32_t GetChannels(int32_t* inputs, int32_t* outputs) = 0;
    virtual int32_t GetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity) = 0;
    virtual int32_t GetSampleRate(double* rate) = 0;
    virtual int32_t GetSamplePosition(int64_t* position, int64_t* systemTime) = 0;
    virtual int32_t GetChannelInfo(AsioChannelInfo* info) = 0;
    virtual int32_t CreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, const AsioCallbacks* callbacks) = 0;
    virtual int32_t DisposeBuffers() = 0;
    virtual int32_t OutputReady() = 0;
};

// The registry: results are 0 or ASIO_REG_NO_MORE / ASIO_REG_NOT_FOUND.
enum : int32_t { ASIO_REG_OK = 0, ASIO_REG_NO_MORE = 259, ASIO_REG_NOT_FOUND = 2 };
// Subkey `index` of HKEY_LOCAL_MACHINE "software\asio" (at most `capacity` - 1 characters).
int32_t AsioRegEnumDriver(uint32_t index, char* name, uint32_t capacity);
// A string value of a driver's key ("clsid", "description").
int32_t AsioRegDriverValue(const char* key, const char* value, char* out, uint32_t capacity);
// Subkey `index` of HKEY_CLASSES_ROOT "clsid", and the default value of its
// "InprocServer32" subkey (the server file).
int32_t AsioRegEnumClass(uint32_t index, char* name, uint32_t capacity);
int32_t AsioRegClassServer(const char* key, char* path, uint32_t capacity);
// Whether the server file exists.
bool AsioFileExists(const char* path);

// COM. Create answers 0 or a failure code (negative) and a driver whose Release frees it.
int32_t AsioComInitialize();
void AsioComUninitialize();
int32_t AsioComCreate(const uint8_t classId[16], CAsioDriver** driver);
