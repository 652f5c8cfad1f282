/*
 * Answers questions about the running process from Linux calls and /proc, converting UTF-8 to the
 * 16-bit text callers expect. Two pieces of state outlive a call. The command line is built once
 * from argv before main, then read without a lock. The user-data folder is guarded by
 * s_userDataLock and keeps the first value it gets, whether from OsSetUserDataDir or from the
 * fallback in OsGetUserDataDir, so the setter has to run before the first getter. The remaining
 * functions ask the system again on each call.
 */
#include "Base/Os/Win32/Os.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <mutex>
#include <pwd.h>
#include <sys/random.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysinfo.h>
#include <unistd.h>

#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsTestHooks.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Platform/Utf8/Utf8.h"
#include "Platform/Window/Window.h"

static Array<char16_t> s_commandLine;
static char16_t s_userDataDir[260];
static std::mutex s_userDataLock;

static bool OsArgNeedsQuotes(const char* arg) {
    if (!*arg) return true;
    for (; *arg; ++arg)
        if (*arg == ' ' || *arg == '\t') return true;
    return false;
}

// glibc hands argc and argv to the functions of .init_array, so the command line is
// captured before any other static initialiser may ask for it.
static void OsCaptureCommandLine(int argc, char** argv, char**) {
    s_commandLine.Free();
    for (int i = 0; i < argc; ++i) {
        bool quote = OsArgNeedsQuotes(argv[i]);
        if (i) s_commandLine.Add(u' ');
        if (quote) s_commandLine.Add(u'"');
        // UTF-8 text never needs more 16-bit units than it has bytes, so the byte count with
        // terminator is room enough: "é" is 2 bytes but 1 unit.
        uint32_t bytes = StrLenA(argv[i]) + 1;
        uint32_t at = s_commandLine.Count();
        s_commandLine.SetCount(at + bytes);
        uint32_t n = StrUtf8ToUnicode(s_commandLine.Ptr() + at, argv[i], bytes);
        // Drops the unused room and the terminator, so that the closing quote or the next argument
        // follows the text directly.
        s_commandLine.SetCount(at + n);
        if (quote) s_commandLine.Add(u'"');
    }
    s_commandLine.Add(0);
}

__attribute__((section(".init_array"), used)) static void (*s_captureCommandLine)(int, char**,
                                                                                  char**) = OsCaptureCommandLine;

// The count includes the terminator, so it is 0 only while nothing has been captured.
const char16_t* OsGetCommandLine() { return s_commandLine.Count() ? s_commandLine.Ptr() : u""; }

// The old text is freed first, so a pointer taken earlier from OsGetCommandLine must not be used
// after this call.
void OsTestSetCommandLine(const char16_t* commandLine) {
    s_commandLine.Free();
    s_commandLine.SetCount(StrLen(commandLine) + 1);
    StrCopy(s_commandLine.Ptr(), commandLine, s_commandLine.Count());
}

void OsSetUserDataDir(const char16_t* path) {
    char16_t folder[arrsize(s_userDataDir)];
    int err = 0;
    {
        std::lock_guard<std::mutex> lock(s_userDataLock);
        if (s_userDataDir[0]) return;
        StrCopy(s_userDataDir, path, arrsize(s_userDataDir));
        // The private copy lets the check and the message below run after the lock is released.
        // The mutex is not recursive, so code that asks for the user-data folder while this thread
        // holds it would deadlock.
        StrCopy(folder, s_userDataDir, arrsize(folder));
        err = (int)PathCreateDirectory(s_userDataDir, PATH_CREATE_PARENTS | PATH_CREATE_OS_ERROR);
    }
    // The crash log, screenshots and chat dumps go there: a folder that cannot take them
    // loses them without a word, unless the log names it.
    char native[arrsize(s_userDataDir) * 3];
    // One UTF-16 unit becomes at most 3 UTF-8 bytes, hence 780 bytes for 260 units.
    if (!err && !PathToNative(folder, native, sizeof(native))) err = ENAMETOOLONG;
    else if (!err && access(native, W_OK) != 0) err = errno;
    if (!err) return;
    uint32_t error = OsErrorFromErrno(err);
    char16_t reason[128];
    OsGetErrorText(error, reason, arrsize(reason));
    LogMsg(LOG_ERROR, u"User-data folder '%s' cannot be written: %s (%u)", folder, reason, error);
}

void OsGetUserDataDir(uint32_t chars, char16_t* dst) {
    std::lock_guard<std::mutex> lock(s_userDataLock);
    // The fallback is stored as well, so an OsSetUserDataDir that comes after this finds the
    // folder taken and returns without effect.
    if (!s_userDataDir[0]) {
        PathGetExeDir(s_userDataDir, arrsize(s_userDataDir));
        PathCreateDirectory(s_userDataDir, PATH_CREATE_PARENTS);
    }
    StrCopy(dst, s_userDataDir, chars);
}

bool OsGetRuntimeDir(char* dir, uint32_t dirBytes) {
    const char* env = getenv("XDG_RUNTIME_DIR");
    if (env && env[0] == '/') {
        if (StrCopyA(dir, env, dirBytes) <= 1) return false;
    } else {
        if (StrPrintfA(dir, dirBytes, "/tmp/torvane-%u", (unsigned)geteuid()) + 1 >= dirBytes) return false;
        mkdir(dir, 0700);  // it may exist: checked below
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link under this name fails the directory test.
    // Any group or other permission bit fails too: 0700 passes, 0750 leaves 050 and is refused. A
    // folder named by the environment goes through the same test.
    if (lstat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() && !(st.st_mode & 077)) return true;
    LogMsgA(LOG_ERROR, "Runtime folder %s is not private to this user", dir);
    return false;
}

uint32_t OsGetWindowText(WindowHandle* window, char16_t* dst, uint32_t dstChars) {
    ASSERT_TEXT(dstChars, "chars");
    char title[1024];
    if (!WindowGetTitle(window, title, sizeof(title))) {
        dst[0] = 0;
        return 0;
    }
    return Utf8ToUtf16(dst, dstChars, title);
}

bool OsSetWindowText(WindowHandle* window, const char16_t* text) {
    if (!text) text = u"";
    Array<char> title;
    // The first conversion has no buffer and only measures; the second fills exactly that size.
    title.SetCount(Utf16ToUtf8(nullptr, 0, text));
    Utf16ToUtf8(title.Ptr(), title.Count(), text);
    return WindowSetTitle(window, title.Ptr());
}

bool OsIsDebuggerPresent() {
    FILE* f = fopen("/proc/self/status", "r");
    if (!f) return false;
    char line[256];
    bool traced = false;
    while (fgets(line, sizeof(line), f)) {
        // The kernel writes the tracer's process id after these 10 characters, and 0 when nothing
        // traces the process. Without /proc the answer is false.
        if (!StrCmpA(line, "TracerPid:", 10)) {
            traced = StrToIntA(line + 10, nullptr, 10) != 0;
            break;
        }
    }
    fclose(f);
    return traced;
}

void NoOp() {}

// The linker's symbol for the first byte of the executable image.
extern "C" char __executable_start;

HOsModule OsGetModuleHandle() { return (HOsModule)&__executable_start; }

uint32_t OsGetModuleFileName(HOsModule module, char16_t* dst, uint32_t dstChars) {
    if (!dstChars) return 0;
    dst[0] = 0;
    if (module && module != OsGetModuleHandle()) return 0;
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for it.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) return 0;
    exe[n] = 0;
    char16_t wide[PATH_MAX];
    uint32_t len = StrUtf8ToUnicode(wide, exe, arrsize(wide));
    StrCopy(dst, wide, dstChars);
    // A cut path returns dstChars, which a complete one cannot: 20 characters into a dst of 10
    // leave 9 and the terminator there and return 10.
    return len < dstChars ? len : dstChars;
}

void OsGetComputerName(uint32_t chars, char16_t* dst) {
    if (!chars) return;
    dst[0] = 0;
    char name[HOST_NAME_MAX + 1];
    if (gethostname(name, sizeof(name)) != 0) return;
    // gethostname may leave a name it had to cut without a terminator.
    name[HOST_NAME_MAX] = 0;
    StrUtf8ToUnicode(dst, name, chars);
}

void OsGetUserName(uint32_t chars, char16_t* dst) {
    if (!chars) return;
    dst[0] = 0;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    // A user without an entry gives result 0 and a null found, so both are tested. The name points
    // into buffer and has to be converted before this function returns.
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof(buffer), &found) != 0 || !found || !found->pw_name) return;
    StrUtf8ToUnicode(dst, found->pw_name, chars);
}

bool OsCreateGuid(Guid* guid) {
    ASSERT(guid);
    uint8_t b[16];
    // Fewer bytes than asked for count as failure too, so a GUID is never built from a partly
    // filled buffer.
    if (getrandom(b, sizeof(b), 0) != (ssize_t)sizeof(b)) {
        MemZero(guid, sizeof(*guid));
        return false;
    }
    guid->data1 = ByteLoadLe32(b);
    guid->data2 = ByteLoadLe16(b + 4);
    // Version 4 (random) in the top nibble of data3, variant 10 in the top bits of data4[0].
    guid->data3 = (uint16_t)((ByteLoadLe16(b + 6) & 0x0FFF) | 0x4000);
    MemCopy(guid->data4, b + 8, 8);
    // 0xFF becomes 0xBF and 0x00 becomes 0x80.
    guid->data4[0] = (uint8_t)((guid->data4[0] & 0x3F) | 0x80);
    return true;
}

// Rounds down and stops at the largest 32-bit value instead of wrapping, which matters from 2^52
// bytes up.
static uint32_t OsMegabytes(uint64_t bytes) { return (uint32_t)(bytes >> 20 > 0xFFFFFFFF ? 0xFFFFFFFF : bytes >> 20); }

// What the process has mapped, from the first field of /proc/self/statm (pages).
static uint64_t OsMappedBytes() {
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    unsigned long long pages = 0;
    if (fscanf(f, "%llu", &pages) != 1) pages = 0;
    fclose(f);
    // A failed read gives 0, which OsGetMemoryStatus then shows as an address space that is wholly
    // free.
    return pages * (uint64_t)sysconf(_SC_PAGESIZE);
}

void OsGetMemoryStatus(OsMemoryStatus* out) {
    ASSERT(out);
    MemZero(out, sizeof(*out));
    struct sysinfo si;
    if (sysinfo(&si) != 0) return;
    // The kernel counts memory in units of mem_unit bytes; a unit of 0 is taken as 1.
    uint64_t unit = si.mem_unit ? si.mem_unit : 1;
    uint64_t total = si.totalram * unit, avail = (si.freeram + si.bufferram) * unit;
    // Keeps total - avail below from wrapping around.
    if (avail > total) avail = total;
    out->totalPhysMb = OsMegabytes(total);
    out->freePhysMb = OsMegabytes(avail);
    out->totalPageFileMb = OsMegabytes(total + si.totalswap * unit);
    out->freePageFileMb = OsMegabytes(avail + si.freeswap * unit);
    // The user half of the 48-bit address space, unless the process is limited.
    uint64_t space = 1ull << 47;
    struct rlimit limit;
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY && limit.rlim_cur < space)
        space = limit.rlim_cur;
    uint64_t mapped = OsMappedBytes();
    out->totalVirtualMb = OsMegabytes(space);
    out->freeVirtualMb = OsMegabytes(mapped < space ? space - mapped : 0);
    // Whole percent, rounded down: 8 GB in all with 2 GB free gives 75. A total of 0 must not
    // reach the division.
    out->memoryLoad = total ? (uint32_t)((total - avail) * 100 / total) : 0;
}
