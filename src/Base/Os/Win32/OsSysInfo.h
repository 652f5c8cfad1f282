// The system report record: facts about the machine that the crash report and the login
// report send. Any thread; computed on every call. Filled so far: the record's version and
// size, the processor count, signature and vendor, and the operating system's version;
// every other field is 0.
#pragma once

#include <cstdint>

// In the order and sizes the reports use; 180 bytes.
struct OsSysInfo {
    uint8_t version;  // 3
    uint8_t reserved0;
    uint16_t size;  // 180
    uint16_t logicalProcessors;
    uint16_t processorFeatures;
    uint16_t processorMhz;
    uint16_t processorSignature;  // CPUID leaf 1 EAX bits 0-11: stepping, model, family
    char processorVendor[12];     // not terminated
    uint8_t osMajor;
    uint8_t osMinor;
    uint16_t reserved1;
    uint32_t osBuild;
    uint32_t physicalMemoryMb;
    uint16_t directXLevel;
    uint16_t reserved2;
    uint32_t graphicsDeviceId;
    uint32_t graphicsVendorId;
    uint32_t videoMemoryMb;
    char graphicsDescription[64];
    char graphicsDriverVersion[20];
    char soundDeviceName[24];
    char soundDriverName[16];
    uint32_t soundSettings;
};
static_assert(sizeof(OsSysInfo) == 180, "the reports' record size");

// Allocates nothing and takes no lock: the crash report calls it from a fault handler.
void OsGetSystemInfo(OsSysInfo* info);
