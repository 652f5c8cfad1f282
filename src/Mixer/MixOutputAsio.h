// What the ASIO output's files share: the driver list (installed drivers found in the
// registry, opened as COM objects), the host layer (free functions over the one current
// driver of the process, ASIO_ERR_NOT_PRESENT without one) and the sample conversions of
// the buffer switch. The thread that drives the system uses the list and the host layer;
// the buffer switch runs on the driver's thread.
#pragma once

#include <cstdint>

#include "Platform/Asio/Asio.h"

namespace IMixer {

// Driver-list results.
enum : int32_t {
    ASIO_LIST_ERR_BAD_PARAM = -5001,
    ASIO_LIST_ERR_ALREADY_OPEN = -5002,
    ASIO_LIST_ERR_NOT_FOUND = -5003,
};

struct AsioDriverEntry {
    int32_t m_id;
    uint8_t m_classId[16];
    char m_path[512];  // left empty: the server is found again by COM
    char m_name[128];
    CAsioDriver* m_driver;
    AsioDriverEntry* m_next;
};

struct AsioDriverList {
    AsioDriverEntry* m_first;
    int32_t m_count;
    int32_t m_current;  // -1 when none
};

// The driver information record of the host's init.
struct AsioDriverInfo {
    int32_t m_version;
    int32_t m_driverVersion;
    char m_name[32];
    char m_errorMessage[124];
    void* m_systemReference;
};

// Null when out of memory. Destroy releases every driver object the list opened.
AsioDriverList* AsioDriverListCreate();
void AsioDriverListDestroy(AsioDriverList* list);
int32_t AsioDriverListCount(const AsioDriverList* list);
// A name that does not fit `size` comes back as its first size - 4 characters and "...";
// a buffer of fewer than 4 bytes gets as many dots as fit.
int32_t AsioDriverListGetName(const AsioDriverList* list, int32_t id, char* buffer, int32_t size);
int32_t AsioDriverListOpen(AsioDriverList* list, int32_t id, CAsioDriver** driver);
int32_t AsioDriverListClose(AsioDriverList* list, int32_t id);
// Makes the driver of that name the current one; on failure the one current before is
// loaded again. False when none could be made current under `name`.
bool AsioDriverListLoad(AsioDriverList* list, const char* name);
bool AsioDriverListCurrentName(const AsioDriverList* list, char name[32]);

// The host layer over the current driver.
int32_t AsioHostInit(AsioDriverInfo* info);
int32_t AsioHostExit();
int32_t AsioHostStart();
int32_t AsioHostStop();
int32_t AsioHostGetChannels(int32_t* inputs, int32_t* outputs);
int32_t AsioHostGetBufferSize(int32_t* minimum, int32_t* maximum, int32_t* preferred, int32_t* granularity);
int32_t AsioHostGetSampleRate(double* rate);
int32_t AsioHostGetSamplePosition(int64_t* position, int64_t* systemTime);
int32_t AsioHostGetChannelInfo(AsioChannelInfo* info);
int32_t AsioHostCreateBuffers(AsioBufferInfo* infos, int32_t count, int32_t size, const AsioCallbacks* callbacks);
int32_t AsioHostDisposeBuffers();
int32_t AsioHostOutputReady();

// `frames` samples of one channel between the mix's floats (every `stride`-th) and a driver
// buffer of sample type `type`. Big-endian types are byte-swapped; the 32-bit words with
// 16 to 24 significant bits carry silence; unknown types are left alone.
void AsioConvertToDriver(int32_t type, const float* source, int32_t stride, uint8_t* buffer, int32_t frames);
void AsioConvertFromDriver(int32_t type, const uint8_t* buffer, float* target, int32_t stride, int32_t frames);
// Bytes of one sample of `type` in a driver buffer.
int32_t AsioSampleBytes(int32_t type);

}  // namespace IMixer
