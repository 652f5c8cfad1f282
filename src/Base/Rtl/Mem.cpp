#include "Base/Rtl/Mem.h"

#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/MemHeap.h"
#include "Base/Rtl/MemTestHooks.h"
#include "Base/Rtl/Str.h"

namespace {

std::atomic<uint32_t> s_outOfMemory{0};
std::atomic<bool> s_skipLeakReport{false};

// State of one walk of the heap report.
struct MemReport {
    int fd;       // -1 until the first line is written
    bool failed;  // the file could not be created: write no lines
    const char* fileName;
};

void MemReportWrite(void* state, const void* block, size_t bytes, const char* file, int line) {
    MemReport* report = (MemReport*)state;
    if (report->failed) return;
    if (report->fd < 0) {
        report->fd = open(report->fileName, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (report->fd < 0) {
            report->failed = true;
            LogMsgA(LOG_ERROR, "Unable to create file '%s' (%u)", report->fileName, (unsigned)errno);
            return;
        }
    }
    char text[512];
    uint32_t n =
        StrPrintfA(text, arrsize(text), "offset %p size %u %s:%d\r\n", block, (unsigned)bytes, file ? file : "", line);
    ssize_t ignored = write(report->fd, text, n);
    (void)ignored;
}

void MemReportLiveBlocks(const char* fileName) {
    MemReport report{-1, false, fileName};
    MemHeapReport(MemReportWrite, &report);
    if (report.fd >= 0) close(report.fd);
}

// The leak report at a normal exit; a crash report sets the flag that skips it.
struct MemLeakReportAtExit {
    ~MemLeakReportAtExit() {
        if (!s_skipLeakReport) MemReportLiveBlocks("MemLeak.log");
    }
} s_leakReportAtExit;

}  // namespace

void* MemAlloc(size_t bytes, uint32_t flags, const char* file, int line) {
    return MemHeapAlloc(bytes, flags, file, line);
}

void* MemDup(const void* source, size_t bytes, uint32_t flags, const char* file, int line) {
    void* block = MemAlloc(bytes, flags, file, line);
    if (bytes) memcpy(block, source, bytes);
    return block;
}

void* MemRealloc(void* block, size_t bytes, uint32_t flags, const char* file, int line) {
    return MemHeapRealloc(block, bytes, flags, file, line);
}

void MemFree(void* block) { MemHeapFree(block); }

size_t MemSize(const void* block) { return MemHeapSize(block); }

void MemOutOfMemory(const char* file, int line) {
    // A second thread running out while the first one reports ends only itself: ending the
    // process would cut the first report off. The thread leaves without unwinding, as the
    // unwinding could run code that needs memory or cross a frame that may not throw.
    if (s_outOfMemory.exchange(1)) {
        for (;;) syscall(SYS_exit, 1);
    }
    MemReportLiveBlocks("MemErr.log");
    ErrAssertFailed("Out of memory", file, line);
}

void MemSkipLeakReport() { s_skipLeakReport = true; }

void MemTestSetOutOfMemory() { s_outOfMemory = 1; }

void MemCopy(void* dest, const void* source, size_t bytes) {
    if (bytes) memcpy(dest, source, bytes);
}

void MemSet(void* dest, int byteValue, size_t bytes) {
    if (bytes) memset(dest, byteValue, bytes);
}

void MemZero(void* dest, size_t bytes) { MemSet(dest, 0, bytes); }

int MemCmp(const void* a, const void* b, size_t bytes) {
    int r = bytes ? memcmp(a, b, bytes) : 0;
    return (r > 0) - (r < 0);
}

void* MemNew(size_t bytes) { return MemAlloc(bytes, 0, __FILE__, __LINE__); }

void MemDelete(void* block) { MemFree(block); }

// Every allocation of the program, operator new included, goes through the memory API.
void* operator new(size_t bytes) { return MemNew(bytes); }
void* operator new[](size_t bytes) { return MemNew(bytes); }
void operator delete(void* block) noexcept { MemDelete(block); }
void operator delete[](void* block) noexcept { MemDelete(block); }
void operator delete(void* block, size_t) noexcept { MemDelete(block); }
void operator delete[](void* block, size_t) noexcept { MemDelete(block); }
// Out of memory never returns, so the non-throwing forms never see null either.
void* operator new(size_t bytes, const std::nothrow_t&) noexcept { return MemNew(bytes); }
void* operator new[](size_t bytes, const std::nothrow_t&) noexcept { return MemNew(bytes); }
void operator delete(void* block, const std::nothrow_t&) noexcept { MemDelete(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { MemDelete(block); }
