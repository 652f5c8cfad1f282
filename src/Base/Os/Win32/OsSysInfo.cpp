#include "Base/Os/Win32/OsSysInfo.h"

#include <cpuid.h>
#include <cstring>
#include <sys/utsname.h>
#include <unistd.h>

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

static void OsReadProcessor(OsSysInfo* info) {
    unsigned highest = 0, ebx = 0, ecx = 0, edx = 0;
    if (!__get_cpuid(0, &highest, &ebx, &ecx, &edx)) return;
    memcpy(info->processorVendor, &ebx, 4);
    memcpy(info->processorVendor + 4, &edx, 4);
    memcpy(info->processorVendor + 8, &ecx, 4);
    unsigned eax = 0;
    if (highest >= 1 && __get_cpuid(1, &eax, &ebx, &ecx, &edx)) info->processorSignature = (uint16_t)(eax & 0xFFF);
}

void OsGetSystemInfo(OsSysInfo* info) {
    memset(info, 0, sizeof(*info));
    info->version = 3;
    info->size = (uint16_t)sizeof(OsSysInfo);
    long processors = sysconf(_SC_NPROCESSORS_ONLN);
    info->logicalProcessors = (uint16_t)(processors < 1 ? 1 : processors > 0xFFFF ? 0xFFFF : processors);
    OsReadProcessor(info);
    OsReadKernelVersion(info);
}
