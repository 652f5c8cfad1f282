// Facts about the machine that other modules report or decide on: the system report record
// that the crash report and the login report send, the user's language, code-page class
// and country group, and the hardware self-test that the game runs a few milliseconds per
// frame. The record and the locale answers are computed on every call; the graphics and
// sound values stay as last handed in.
#pragma once

#include <cstdint>
#include <type_traits>

struct OsSysInfo;

// The system report record. Any thread; allocates nothing and never waits for a lock:
// the crash report calls it from a fault handler. The processor speed is measured on the
// first call of the process (about 10 ms of spinning) and kept.
void OsGetSystemInfo(OsSysInfo* info);

// Values only the graphics back end and the sound system know, handed in once their
// devices exist; until then the record's fields stay 0. Any thread. Texts are 8-bit and
// cut to their field (a text as long as its field is not terminated); null is empty.
// The driver version is four 16-bit parts, most significant first, kept as the text
// "%u.%u.%u.%u" of at most 16 characters.
void OsSetGraphicsInfo(uint32_t vendorId, uint32_t deviceId, uint32_t videoMemoryMb, const char* description,
                       uint64_t driverVersion);
// The settings word packs c | ((a | b << 12) << 4).
void OsSetSoundInfo(const char* deviceName, const char* driverName, uint32_t a, uint32_t b, uint32_t c);

// The user's locale, read from the environment on every call (POSIX order: LC_ALL, then
// the category's variable, then LANG; an empty value counts as unset). Any thread.
// The language id of the text engine (0 to 10) from LC_MESSAGES' language and territory:
// 0 for every language without its own texts.
uint32_t OsGetUserLanguage();
// The class of the code page a Windows system of LC_CTYPE's locale would use: 1 Western
// (1252, also the C locale), 2 Korean (949), 3 traditional Chinese (950), 4 simplified
// Chinese (936), 5 Japanese (932), 6 Central European (1250), 7 Cyrillic (1251), 0 other.
uint32_t OsGetCodePageClass();
// LC_MESSAGES' territory: 0 North America (calling code 1), 1 Korea (82), -1 any other.
int32_t OsGetCountryGroup();

// The hardware self-test: floating-point and memory work on a 4 MB buffer (committed on
// the first call), about budgetMs milliseconds per call once it has timed itself (10
// steps per call before that). Returns false once a result came out wrong, and on every
// call after that. One thread at a time (the game thread).
bool OsHardwareSelfTest(uint32_t budgetMs);
// Tells the user the machine may be faulty (standard error and the log; there is no
// message box on this system) and ends the process with exit code 1 at once.
[[noreturn]] void OsFatalHardwareError();
// The application name that message starts with: at most 255 characters, default "The
// application". Call it at start-up, before any thread may fail the self-test.
void OsSetAppCaption(const char* name);

// In the order and sizes the reports use: 180 bytes, little-endian, no padding, so the
// bytes in memory are the record's bytes. Every field not set is 0.
struct OsSysInfo {
    uint8_t version;  // OS_SYS_INFO_VERSION
    uint8_t reserved0;
    uint16_t size;  // sizeof(OsSysInfo)
    uint16_t logicalProcessors;
    uint16_t processorFeatures;   // OS_CPU_* flags
    uint16_t processorMhz;        // 0 without a time-stamp counter
    uint16_t processorSignature;  // CPUID leaf 1 EAX bits 0-11: stepping, model, family
    char processorVendor[12];     // not terminated
    uint8_t osMajor;              // the kernel release: "6.1.0-18-amd64" is 6, 1, build 0
    uint8_t osMinor;
    uint16_t reserved1;
    uint32_t osBuild;
    uint32_t physicalMemoryMb;
    uint16_t directXLevel;  // always 0 here: there is no DirectX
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
static_assert(std::has_unique_object_representations_v<OsSysInfo>, "the record holds no padding");

constexpr uint8_t OS_SYS_INFO_VERSION = 3;

// Processor features.
constexpr uint16_t OS_CPU_3DNOW = 0x0001;  // only when the vendor is "AuthenticAMD"
constexpr uint16_t OS_CPU_CMOV = 0x0002;
constexpr uint16_t OS_CPU_EST = 0x0004;  // CPUID leaf 1 ECX bit 7
constexpr uint16_t OS_CPU_HYPER_THREADING = 0x0008;
constexpr uint16_t OS_CPU_MMX = 0x0010;
constexpr uint16_t OS_CPU_SERIAL_NUMBER = 0x0020;
constexpr uint16_t OS_CPU_SSE = 0x0040;
constexpr uint16_t OS_CPU_SSE2 = 0x0080;
constexpr uint16_t OS_CPU_SSE3 = 0x0100;
constexpr uint16_t OS_CPU_TSC = 0x0200;
