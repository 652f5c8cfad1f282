#include "Base/Os/Win32/OsSysInfo.h"

#include <atomic>
#include <cpuid.h>
#include <cstddef>
#include <mutex>
#include <sched.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <x86intrin.h>

#include "Base/Os/Win32/OsTime.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// How long the time-stamp counter is timed. The monotonic clock reads in nanoseconds, so
// 10 ms already gives the MHz to a few parts per million, and start-up waits for it.
constexpr uint64_t OS_SPEED_INTERVAL_NS = 10000000;

// The graphics and sound fields, the record's tail from graphicsDeviceId on, kept as words
// a reader in a fault handler can copy without a lock: a setter makes the version odd
// while it writes, and a reader that saw it odd or changed reads again.
constexpr uint32_t OS_DEVICE_OFFSET = offsetof(OsSysInfo, graphicsDeviceId);
constexpr uint32_t OS_DEVICE_WORDS = (sizeof(OsSysInfo) - OS_DEVICE_OFFSET) / sizeof(uint32_t);
static_assert(OS_DEVICE_OFFSET % sizeof(uint32_t) == 0 && (sizeof(OsSysInfo) - OS_DEVICE_OFFSET) % 4 == 0);
// Reads tried, yielding to the setter in between, before a reader gives up and leaves the
// fields 0: a fault handler may have interrupted the setter on its own thread.
constexpr uint32_t OS_DEVICE_READ_TRIES = 64;

static std::atomic<uint32_t> s_deviceWords[OS_DEVICE_WORDS];
static std::atomic<uint32_t> s_deviceVersion;
static std::mutex s_deviceWriteLock;

// MHz | OS_SPEED_MEASURED once the first call has timed the counter.
constexpr uint32_t OS_SPEED_MEASURED = 0x80000000;
static std::atomic<uint32_t> s_processorSpeed;

// The kernel's release ("6.1.0-18-amd64") read as major, minor and build (6, 1, 0).
static void OsReadKernelVersion(OsSysInfo* info) {
    utsname names;
    if (uname(&names) != 0) return;
    uint32_t parts[3] = {};
    const char* p = names.release;
    for (uint32_t i = 0; i < 3; ++i) {
        while (*p >= '0' && *p <= '9') {
            parts[i] = parts[i] * 10 + (uint32_t)(*p - '0');
            if (parts[i] > 0xFFFFFF) parts[i] = 0xFFFFFF;
            ++p;
        }
        if (*p != '.') break;
        ++p;
    }
    info->osMajor = (uint8_t)(parts[0] > 0xFF ? 0xFF : parts[0]);
    info->osMinor = (uint8_t)(parts[1] > 0xFF ? 0xFF : parts[1]);
    info->osBuild = parts[2];
}

// Time-stamp ticks against the monotonic clock. The +0.1 MHz before the integer division
// rounds a rate just under a whole MHz up, as the reports have always counted it.
static uint16_t OsMeasureProcessorMhz() {
    uint64_t startNs = OsTimeGetCounter();
    uint64_t startTicks = __rdtsc();
    uint64_t elapsedNs;
    do elapsedNs = OsTimeGetCounter() - startNs;
    while (elapsedNs < OS_SPEED_INTERVAL_NS);
    uint64_t ticks = __rdtsc() - startTicks;
    uint64_t mhz = (ticks * 1000 + elapsedNs / 10) / elapsedNs;
    return (uint16_t)(mhz > 0xFFFF ? 0xFFFF : mhz);
}

static uint16_t OsGetProcessorMhz() {
    uint32_t speed = s_processorSpeed.load(std::memory_order_relaxed);
    if (speed & OS_SPEED_MEASURED) return (uint16_t)speed;
    uint16_t mhz = OsMeasureProcessorMhz();
    s_processorSpeed.store(mhz | OS_SPEED_MEASURED, std::memory_order_relaxed);
    return mhz;
}

static uint16_t OsProcessorFeatures(bool amd, uint32_t ecx1, uint32_t edx1, uint32_t edxExtended) {
    struct Bit {
        const uint32_t* reg;
        uint32_t bit;
        uint16_t feature;
    };
    const Bit BITS[] = {
        {&edx1, 15, OS_CPU_CMOV},
        {&ecx1, 7, OS_CPU_EST},
        {&edx1, 28, OS_CPU_HYPER_THREADING},
        {&edx1, 23, OS_CPU_MMX},
        {&edx1, 18, OS_CPU_SERIAL_NUMBER},
        {&edx1, 25, OS_CPU_SSE},
        {&edx1, 26, OS_CPU_SSE2},
        {&ecx1, 0, OS_CPU_SSE3},
        {&edx1, 4, OS_CPU_TSC},
    };
    uint16_t features = 0;
    for (const Bit& b : BITS)
        if (*b.reg >> b.bit & 1) features |= b.feature;
    // Other vendors used bit 31 for other things before 3DNow! was dropped.
    if (amd && edxExtended >> 31 & 1) features |= OS_CPU_3DNOW;
    return features;
}

// An x86-64 processor always has CPUID (the flag-toggle test of older processors is
// moot), so only missing leaves leave fields 0.
static void OsReadProcessor(OsSysInfo* info) {
    unsigned highest = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &highest, &ebx, &ecx, &edx)) return;
    MemCopy(info->processorVendor, &ebx, 4);
    MemCopy(info->processorVendor + 4, &edx, 4);
    MemCopy(info->processorVendor + 8, &ecx, 4);
    if (highest < 1) return;
    unsigned eax = 0, ecx1 = 0, edx1 = 0;
    if (!__get_cpuid(1, &eax, &ebx, &ecx1, &edx1)) return;
    info->processorSignature = (uint16_t)(eax & 0xFFF);
    unsigned highestExtended = 0, edxExtended = 0;
    if (__get_cpuid(0x80000000, &highestExtended, &ebx, &ecx, &edx) && highestExtended >= 0x80000001)
        __get_cpuid(0x80000001, &eax, &ebx, &ecx, &edxExtended);
    bool amd = !MemCmp(info->processorVendor, "AuthenticAMD", sizeof(info->processorVendor));
    info->processorFeatures = OsProcessorFeatures(amd, ecx1, edx1, edxExtended);
    if (info->processorFeatures & OS_CPU_TSC) info->processorMhz = OsGetProcessorMhz();
}

static void OsReadPhysicalMemory(OsSysInfo* info) {
    struct sysinfo si;
    if (sysinfo(&si) != 0) return;
    uint64_t mb = (uint64_t)si.totalram * (si.mem_unit ? si.mem_unit : 1) >> 20;
    info->physicalMemoryMb = (uint32_t)(mb > 0xFFFFFFFF ? 0xFFFFFFFF : mb);
}

static void OsReadDeviceFields(OsSysInfo* info) {
    uint32_t words[OS_DEVICE_WORDS];
    for (uint32_t tries = 0; tries < OS_DEVICE_READ_TRIES; ++tries) {
        if (tries) sched_yield();
        uint32_t before = s_deviceVersion.load(std::memory_order_acquire);
        if (before & 1) continue;
        // Acquire: a word a setter stored makes its odd version visible to the check below.
        for (uint32_t i = 0; i < OS_DEVICE_WORDS; ++i) words[i] = s_deviceWords[i].load(std::memory_order_acquire);
        if (s_deviceVersion.load(std::memory_order_relaxed) != before) continue;
        MemCopy((uint8_t*)info + OS_DEVICE_OFFSET, words, sizeof(words));
        return;
    }
}

// Changes some device fields: `change` edits a copy of the current ones.
template <typename Change>
static void OsWriteDeviceFields(Change change) {
    std::lock_guard<std::mutex> lock(s_deviceWriteLock);
    OsSysInfo info;
    uint32_t words[OS_DEVICE_WORDS];
    for (uint32_t i = 0; i < OS_DEVICE_WORDS; ++i) words[i] = s_deviceWords[i].load(std::memory_order_relaxed);
    MemCopy((uint8_t*)&info + OS_DEVICE_OFFSET, words, sizeof(words));
    change(&info);
    MemCopy(words, (uint8_t*)&info + OS_DEVICE_OFFSET, sizeof(words));
    uint32_t version = s_deviceVersion.load(std::memory_order_relaxed);
    s_deviceVersion.store(version + 1, std::memory_order_relaxed);
    // Release on each word, not a fence: the odd version goes out before any word of the
    // change, and ThreadSanitizer follows orderings it can see on the words themselves.
    for (uint32_t i = 0; i < OS_DEVICE_WORDS; ++i) s_deviceWords[i].store(words[i], std::memory_order_release);
    s_deviceVersion.store(version + 2, std::memory_order_release);
}

// Fills the whole field: the text, cut to the field, then zeros.
static void OsCopyField(char* field, uint32_t fieldChars, const char* text) {
    uint32_t i = 0;
    if (text)
        for (; i < fieldChars && text[i]; ++i) field[i] = text[i];
    for (; i < fieldChars; ++i) field[i] = 0;
}

void OsGetSystemInfo(OsSysInfo* info) {
    ASSERT(info);
    MemZero(info, sizeof(*info));
    info->version = OS_SYS_INFO_VERSION;
    info->size = (uint16_t)sizeof(OsSysInfo);
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->logicalProcessors = (uint16_t)(processors < 1 ? 1 : processors > 0xFFFF ? 0xFFFF : processors);
    OsReadProcessor(info);
    OsReadKernelVersion(info);
    OsReadPhysicalMemory(info);
    OsReadDeviceFields(info);
}

void OsSetGraphicsInfo(uint32_t vendorId, uint32_t deviceId, uint32_t videoMemoryMb, const char* description,
                       uint64_t driverVersion) {
    // 16 characters and the terminator: the field's last four bytes stay 0.
    char version[17];
    StrPrintfA(version, arrsize(version), "%u.%u.%u.%u", (uint32_t)(driverVersion >> 48),
               (uint32_t)(driverVersion >> 32) & 0xFFFF, (uint32_t)(driverVersion >> 16) & 0xFFFF,
               (uint32_t)driverVersion & 0xFFFF);
    OsWriteDeviceFields([&](OsSysInfo* info) {
        info->graphicsDeviceId = deviceId;
        info->graphicsVendorId = vendorId;
        info->videoMemoryMb = videoMemoryMb;
        OsCopyField(info->graphicsDescription, sizeof(info->graphicsDescription), description);
        OsCopyField(info->graphicsDriverVersion, sizeof(info->graphicsDriverVersion), version);
    });
}

void OsSetSoundInfo(const char* deviceName, const char* driverName, uint32_t a, uint32_t b, uint32_t c) {
    OsWriteDeviceFields([&](OsSysInfo* info) {
        OsCopyField(info->soundDeviceName, sizeof(info->soundDeviceName), deviceName);
        OsCopyField(info->soundDriverName, sizeof(info->soundDriverName), driverName);
        info->soundSettings = c | ((a | b << 12) << 4);
    });
}
