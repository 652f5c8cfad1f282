// The mixing library's platform layer: files, clocks, sleeping, threads with priorities,
// critical sections, counting semaphores, dynamic libraries and a poll of the audio device
// count. Everything the library asks of the operating system passes through here; the
// Linux forms live in MixOsLinux.cpp. Every call may come from any thread.
// Not done here: thread stack sizes are not applied.
#pragma once

#include <cstdint>

#include "Mixer/MixerTypes.h"

namespace IMixer {

struct OsFile;
struct OsCrit;
struct OsSemaphore;
struct OsThread;

// Files, read-only. A name is 8-bit (UTF-8) text, or 16-bit with `unicodeName`. Open gives
// MIX_ERR_FILE_NOT_FOUND for a missing file or path or a bad name, MIX_ERR_FILE_BAD for any
// other failure. Read gives the count and MIX_ERR_FILE_END when fewer bytes than asked
// were there. FullPathLength: characters of the name made absolute (no file is touched).
MIX_RESULT OsFileOpen(const void* name, bool unicodeName, uint32_t* size, OsFile** file);
MIX_RESULT OsFileFullPathLength(const void* name, bool unicodeName, uint32_t* length);
MIX_RESULT OsFileClose(OsFile* file);
MIX_RESULT OsFileRead(OsFile* file, void* buffer, uint32_t bytes, uint32_t* read);
MIX_RESULT OsFileSeek(OsFile* file, uint32_t position);

// Clocks: microseconds (wraps every 71 minutes) and milliseconds, both monotonic u32.
uint32_t OsClockUs();
uint32_t OsClockMs();
uint64_t OsClockMs64();  // never wraps
void OsSleep(uint32_t ms);
uint32_t OsThreadId();  // never 0

// Threads. Priority -2 lowest .. 2 highest, 3 time critical; priorities above normal need
// real-time scheduling, which needs privilege: without it the thread runs at the normal
// priority and the refusal is logged once. MIX_ERR_BAD_PARAM for a null out or a priority
// outside -2..3, MIX_ERR_NO_MEMORY when the thread cannot be made.
typedef void (*OsThreadEntry)(void* argument);
MIX_RESULT OsThreadCreate(const char* name, OsThreadEntry entry, void* argument, int32_t priority,
                          uint32_t stackSize, OsThread** thread);
// Waits for the thread to end and frees the handle.
void OsThreadJoin(OsThread* thread);

// Critical sections: re-entrant. The static one is the memory pool's; the others come
// from the pool. MIX_ERR_BAD_PARAM for a null section.
MIX_RESULT OsCritCreate(OsCrit** crit);
MIX_RESULT OsCritDelete(OsCrit* crit);
MIX_RESULT OsCritEnter(OsCrit* crit);
MIX_RESULT OsCritLeave(OsCrit* crit);

// Holds a critical section for the length of a scope; a null section is not taken.
class OsCritScope {
public:
    explicit OsCritScope(OsCrit* crit) : m_crit(crit) {
        if (m_crit) OsCritEnter(m_crit);
    }
    ~OsCritScope() {
        if (m_crit) OsCritLeave(m_crit);
    }
    OsCritScope(const OsCritScope&) = delete;
    OsCritScope& operator=(const OsCritScope&) = delete;

private:
    OsCrit* m_crit;
};

// Counting semaphores (maximum 65535). Wait blocks without a time limit.
MIX_RESULT OsSemaphoreCreate(OsSemaphore** semaphore);
MIX_RESULT OsSemaphoreDestroy(OsSemaphore* semaphore);
MIX_RESULT OsSemaphoreWait(OsSemaphore* semaphore);
MIX_RESULT OsSemaphoreSignal(OsSemaphore* semaphore);

// The metered section under the semaphores: available and maximum counts. Create returns
// null for maximum <= 0, maximum < initial, initial < 0, or a name above 128 characters.
// A named section is shared by every process that opens the name (slashes in it are taken
// as '_'); the first one sets the counts, the others take them as they are, and the name
// goes when the last one is destroyed. Acquire returns 0, or OS_WAIT_TIMEOUT after
// `timeoutMs` (OS_WAIT_INFINITE: never). Release fails (false) and changes nothing when the
// count would pass the maximum or is negative.
constexpr uint32_t OS_WAIT_TIMEOUT = 258;
constexpr uint32_t OS_WAIT_INFINITE = 0xFFFFFFFF;
OsSemaphore* OsMeteredCreate(int32_t initial, int32_t maximum, const char* name);
uint32_t OsMeteredAcquire(OsSemaphore* section, uint32_t timeoutMs);
bool OsMeteredRelease(OsSemaphore* section, int32_t count, int32_t* previous);
void OsMeteredDestroy(OsSemaphore* section);

// Dynamic libraries. Load: MIX_ERR_BAD_PARAM for null arguments, MIX_ERR_FILE_NOT_FOUND
// when it cannot be loaded. Symbol: MIX_ERR_FORMAT when missing.
MIX_RESULT OsLibraryLoad(const char* name, void** library);
MIX_RESULT OsLibrarySymbol(void* library, const char* name, void** address);
MIX_RESULT OsLibraryFree(void* library);

// Audio devices: *changed is true when the count of playback and capture devices differs
// from the previous poll's (the first poll has none to differ from).
MIX_RESULT OsDeviceCountPoll(bool* changed);

// The library's 8-bit strings.
uint32_t MixStrLen(const char* s);
char* MixStrCopy(char* dst, const char* src);
// At most `n` characters, stopping after the terminator; not terminated when `n` is reached.
char* MixStrCopyN(char* dst, const char* src, uint32_t n);
char* MixStrCat(char* dst, const char* src);
char* MixStrCatN(char* dst, const char* src, uint32_t n);  // always terminated
char* MixStrLower(char* s);
int MixStrCmp(const char* a, const char* b);
int MixStrCmpN(const char* a, const char* b, uint32_t n);
int MixStrCmpI(const char* a, const char* b);
int MixStrCmpNI(const char* a, const char* b, uint32_t n);
const char* MixStrStr(const char* haystack, const char* needle);
int MixMemCmp(const void* a, const void* b, uint32_t n);
void* MixMemMove(void* dst, const void* src, uint32_t n);
char* MixStrDup(const char* s);  // pool copy; null when out of memory
const char* MixStrSkipBlanks(const char* s);  // tabs, line feeds and spaces

}  // namespace IMixer
