// The platform layer on Linux: POSIX files, CLOCK_MONOTONIC, pthreads with best-effort
// priorities, recursive mutexes, dlopen, and the ALSA device list of /proc for the device
// poll. The semaphores are in MixOsMetered.cpp.
#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>

#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"
#include "Mixer/MixMem.h"
#include "Mixer/MixOs.h"

namespace IMixer {

// The handles are opaque to users of MixOs.h. Each one is made with MIX_NEW by its open or create
// call and freed with MIX_DELETE by the matching close, delete or join, after which the pointer is
// dead.
struct OsFile {
    int m_fd;
};
struct OsCrit {
    std::recursive_mutex m_mutex;
};
struct OsThread {
    std::thread m_thread;
};

// The only place errno becomes a result class.
static MIX_RESULT OsFileErrorFrom(int err) {
    switch (err) {
    // A path that runs through a non-directory, or a name that is too long, counts as missing.
    // Other errors, such as a refused permission, fall to the default.
    case ENOENT: case ENOTDIR: case ENAMETOOLONG: case EINVAL: return MIX_ERR_FILE_NOT_FOUND;
    default: return MIX_ERR_FILE_BAD;
    }
}

// A 16-bit name as UTF-8; false when it does not fit PATH_MAX.
static bool OsNameUtf8(const void* name, bool unicodeName, char (&out)[PATH_MAX]) {
    if (!unicodeName) {
        size_t n = strlen((const char*)name);
        // The terminator must fit too, so a name of PATH_MAX - 1 bytes is the longest accepted.
        if (n >= PATH_MAX) return false;
        memcpy(out, name, n + 1);
        return true;
    }
    if (StrUtf8Size((const char16_t*)name) > PATH_MAX) return false;
    StrUnicodeToUtf8(out, (const char16_t*)name, PATH_MAX);
    return true;
}

// Counts the text as given, so "." and ".." parts are not resolved. With the working directory
// "/home/a" (7) the name "b.wav" (5) gives 7 + 1 + 5 = 13, the 1 being the joining slash.
MIX_RESULT OsFileFullPathLength(const void* name, bool unicodeName, uint32_t* length) {
    if (!name || !length) return MIX_ERR_BAD_PARAM;
    uint32_t n = 0;
    if (unicodeName) {
        for (const char16_t* p = (const char16_t*)name; *p; ++p) ++n;
    } else {
        n = (uint32_t)strlen((const char*)name);
    }
    bool absolute = unicodeName ? *(const char16_t*)name == u'/' : *(const char*)name == '/';
    if (!absolute) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof cwd)) return MIX_ERR_BAD_PARAM;
        n += (uint32_t)strlen(cwd) + 1;
    }
    *length = n;
    return MIX_OK;
}

MIX_RESULT OsFileOpen(const void* name, bool unicodeName, uint32_t* size, OsFile** file) {
    if (!name || !file) return MIX_ERR_BAD_PARAM;
    char path[PATH_MAX];
    if (!OsNameUtf8(name, unicodeName, path)) return MIX_ERR_FILE_NOT_FOUND;
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return OsFileErrorFrom(errno);
    struct stat st;
    if (fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is saved first.
        int err = errno;
        close(fd);
        return OsFileErrorFrom(err);
    }
    // Opening a directory read-only succeeds on Linux, so other kinds of file have to be turned
    // away here.
    if (!S_ISREG(st.st_mode)) {
        close(fd);
        return MIX_ERR_FILE_BAD;
    }
    OsFile* f = MIX_NEW(OsFile);
    if (!f) {
        close(fd);
        return MIX_ERR_NO_MEMORY;
    }
    f->m_fd = fd;
    // The size is optional and saturates: a 5 GiB file reports 0xFFFFFFFF instead of its size
    // modulo 4 GiB.
    if (size) *size = st.st_size > 0xFFFFFFFF ? 0xFFFFFFFF : (uint32_t)st.st_size;
    *file = f;
    return MIX_OK;
}

MIX_RESULT OsFileClose(OsFile* file) {
    if (!file) return MIX_ERR_FILE_BAD;
    close(file->m_fd);
    MIX_DELETE(file);
    return MIX_OK;
}

// Loops because one read may return less than asked. With 600 bytes left and 1000 asked, the first
// turn takes 600, the next gets 0 and stops, and the caller sees 600 with MIX_ERR_FILE_END.
MIX_RESULT OsFileRead(OsFile* file, void* buffer, uint32_t bytes, uint32_t* read) {
    if (!file) return MIX_ERR_FILE_BAD;
    uint32_t done = 0;
    while (done < bytes) {
        // The `::` is needed: the parameter `read` hides the system call.
        ssize_t n = ::read(file->m_fd, (uint8_t*)buffer + done, bytes - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            // Bytes that arrived before the failure are still reported.
            if (read) *read = done;
            return MIX_ERR_FILE_BAD;
        }
        if (n == 0) break;
        done += (uint32_t)n;
    }
    if (read) *read = done;
    return done < bytes ? MIX_ERR_FILE_END : MIX_OK;
}

MIX_RESULT OsFileSeek(OsFile* file, uint32_t position) {
    // Seeking past the end succeeds; it is the next read that gives MIX_ERR_FILE_END with 0 bytes.
    if (!file || lseek(file->m_fd, (off_t)position, SEEK_SET) < 0) return MIX_ERR_FILE_BAD;
    return MIX_OK;
}

static uint64_t OsMonotonicNs() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Widened before multiplying, since the nanoseconds of a few seconds already overflow 32 bits.
    return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

// Divides in 64 bits and only then truncates, so the value runs through all of u32 before wrapping
// and unsigned differences stay right across one wrap.
uint32_t OsClockUs() { return (uint32_t)(OsMonotonicNs() / 1000u); }
uint32_t OsClockMs() { return (uint32_t)(OsMonotonicNs() / 1000000u); }
uint64_t OsClockMs64() { return OsMonotonicNs() / 1000000u; }

void OsSleep(uint32_t ms) {
    // 1500 ms becomes 1 s and 500000000 ns; the nanosecond part must stay below one second.
    timespec ts{(time_t)(ms / 1000), (long)(ms % 1000) * 1000000L};
    // nanosleep writes the time left back into ts, so a sleep cut short by a signal resumes with
    // the remainder, not the full length.
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

uint32_t OsThreadId() {
    // Asked on every file read: the kernel is asked once per thread.
    thread_local uint32_t s_id = (uint32_t)syscall(SYS_gettid);
    return s_id;
}

// Normal and lower priorities are nice values any thread may take; above normal asks for
// a negative nice value, highest and time critical for real-time scheduling.
static void OsApplyPriority(int32_t priority) {
    static const int s_nice[] = {10, 5, 0, -5};  // -2 .. 1
    bool refused = false;
    if (priority <= 1) {
        // Linux keeps nice values per thread, so passing the thread id changes this thread alone.
        // Priority -1 picks index 1, nice 5; priority 0 leaves the inherited value.
        if (priority != 0) refused = setpriority(PRIO_PROCESS, (id_t)OsThreadId(), s_nice[priority + 2]) != 0;
    } else {
        sched_param param{};
        // Linux's SCHED_FIFO range is 1 to 99, so priority 3 gives 99 and priority 2 gives 2.
        param.sched_priority = priority == 3 ? sched_get_priority_max(SCHED_FIFO) : sched_get_priority_min(SCHED_FIFO) + 1;
        refused = pthread_setschedparam(pthread_self(), SCHED_FIFO, &param) != 0;
    }
    static std::once_flag s_logged;
    if (refused) {
        // Once per process, across all threads: a later refusal is silent even for another
        // priority.
        std::call_once(s_logged, [priority] {
            LogMsgA(LOG_DEBUG, "Mixer: thread priority %d refused (needs privilege); running at normal priority",
                    (int)priority);
        });
    }
}

MIX_RESULT OsThreadCreate(const char* name, OsThreadEntry entry, void* argument, int32_t priority, uint32_t,
                          OsThread** thread) {
    if (!thread) return MIX_ERR_BAD_PARAM;
    OsThread* t = MIX_NEW(OsThread);
    if (!t) return MIX_ERR_NO_MEMORY;
    char shortName[16] = {};
    // The zeroed 16-byte buffer keeps the copy terminated; "QMix mixer thread" is cut to "QMix
    // mixer thre". pthread_setname_np refuses longer names instead of cutting them.
    if (name) strncpy(shortName, name, sizeof shortName - 1);  // the kernel keeps 15 characters
    try {
        // Captures by value, array included, so the name need not outlive this call; what
        // `argument` points to must. The entry may already be running before the caller's handle
        // is written.
        t->m_thread = std::thread([=] {
            pthread_setname_np(pthread_self(), shortName);
            // OsApplyPriority acts on the calling thread, so it has to run here and not in the
            // creator.
            if (priority >= -2 && priority <= 3) OsApplyPriority(priority);
            entry(argument);
        });
    } catch (...) {
        MIX_DELETE(t);
        return MIX_ERR_NO_MEMORY;
    }
    *thread = t;
    return MIX_OK;
}

void OsThreadJoin(OsThread* thread) {
    if (!thread) return;
    // Must come before the delete: destroying a std::thread that is still joinable ends the
    // process. A thread cannot join itself.
    if (thread->m_thread.joinable()) thread->m_thread.join();
    MIX_DELETE(thread);
}

MIX_RESULT OsCritCreate(OsCrit** crit) {
    if (!crit) return MIX_ERR_BAD_PARAM;
    *crit = MIX_NEW(OsCrit);
    return *crit ? MIX_OK : MIX_ERR_NO_MEMORY;
}

MIX_RESULT OsCritDelete(OsCrit* crit) {
    if (!crit) return MIX_ERR_BAD_PARAM;
    MIX_DELETE(crit);
    return MIX_OK;
}

MIX_RESULT OsCritEnter(OsCrit* crit) {
    if (!crit) return MIX_ERR_BAD_PARAM;
    // Each enter needs its own leave from the same thread; after two enters, one leave still keeps
    // other threads out.
    crit->m_mutex.lock();
    return MIX_OK;
}

MIX_RESULT OsCritLeave(OsCrit* crit) {
    if (!crit) return MIX_ERR_BAD_PARAM;
    crit->m_mutex.unlock();
    return MIX_OK;
}

// RTLD_NOW makes unresolved functions fail the load instead of a later call, and RTLD_LOCAL keeps
// the library's symbols from serving libraries loaded later.
MIX_RESULT OsLibraryLoad(const char* name, void** library) {
    if (!name || !library) return MIX_ERR_BAD_PARAM;
    *library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    return *library ? MIX_OK : MIX_ERR_FILE_NOT_FOUND;
}

MIX_RESULT OsLibrarySymbol(void* library, const char* name, void** address) {
    if (!library || !address || !name) return MIX_ERR_BAD_PARAM;
    *address = dlsym(library, name);
    return *address ? MIX_OK : MIX_ERR_FORMAT;
}

// dlclose counts references, so a library loaded twice needs two frees.
MIX_RESULT OsLibraryFree(void* library) {
    if (!library || dlclose(library) != 0) return MIX_ERR_BAD_PARAM;
    return MIX_OK;
}

// Playback and capture streams that ALSA lists; no sound system counts as none.
static int32_t OsCountAudioDevices() {
    FILE* f = fopen("/proc/asound/pcm", "re");
    if (!f) return 0;
    int32_t count = 0;
    char line[256];
    while (fgets(line, sizeof line, f)) {
        // One line can name both directions, and then adds 2.
        if (strstr(line, "playback")) ++count;
        if (strstr(line, "capture")) ++count;
    }
    fclose(f);
    return count;
}

MIX_RESULT OsDeviceCountPoll(bool* changed) {
    static std::mutex s_pollLock;
    static bool s_havePrevious = false;
    static int32_t s_previous = 0;
    int32_t total = OsCountAudioDevices();
    std::lock_guard<std::mutex> lock(s_pollLock);
    // Counts of 4, 4 and 5 on successive polls give false, false and true. The baseline is shared
    // by all callers and moves on even when `changed` is null, so one caller's poll uses up the
    // change for the others.
    if (changed) *changed = s_havePrevious && total != s_previous;
    s_havePrevious = true;
    s_previous = total;
    return MIX_OK;
}

}  // namespace IMixer
