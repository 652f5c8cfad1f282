#include "Base/Os/Win32/OsPatch.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/Os/Win32/Os.h"
#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsPatchTestHooks.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

extern char** environ;

namespace {

constexpr uint32_t PATCH_BLOCK_BYTES = 65536;
constexpr uint32_t PATCH_MOVE_ASIDE = 100;  // numbered copies tried when moving a file aside
constexpr uint32_t PATCH_RETRY_STEP_MS = 50;
constexpr uint32_t PATCH_MESSAGE_CHARS = 520;
const char PATCH_MUTEX_NAME[] = "QZ-Mutex-OsPatch";
const char16_t PATCH_IMAGE_SWITCH[] = u"-image";
const char16_t PATCH_PASSWORD[] = u"password";

int s_mutex = -1;  // the lock file's descriptor while this process holds the patch mutex
OsPatchExecProc s_execProc;
char16_t s_testExePath[PATH_MAX_CHARS];

void PatchExePath(char16_t* dst, uint32_t dstChars) {
    if (s_testExePath[0]) StrCopy(dst, s_testExePath, dstChars);
    else PathGetExePath(dst, dstChars);
}

// Takes the patch mutex, waiting without limit for a holder to end. Without a runtime
// folder the hand-over runs unguarded (logged) rather than not at all.
void PatchTakeMutex() {
    if (s_mutex >= 0) return;
    char dir[PATH_MAX], path[PATH_MAX];
    if (!OsGetRuntimeDir(dir, sizeof(dir))) return;
    StrPrintfA(path, PATH_MAX, "%s/%s.lock", dir, PATCH_MUTEX_NAME);
    int fd = open(path, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        LogMsgA(LOG_ERROR, "OsPatch: cannot open %s [%u]", path, OsErrorFromErrno(errno));
        return;
    }
    while (flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) {
            LogMsgA(LOG_ERROR, "OsPatch: cannot lock %s [%u]", path, OsErrorFromErrno(errno));
            close(fd);
            return;
        }
    }
    s_mutex = fd;
}

void PatchReleaseMutex() {
    if (s_mutex < 0) return;
    bool result = flock(s_mutex, LOCK_UN) == 0;
    ASSERT(result);
    close(s_mutex);
    s_mutex = -1;
}

// path with its extension replaced (ext null: removed).
void PatchName(char16_t* dst, uint32_t dstChars, const char16_t* path, const char16_t* ext) {
    PathRemoveExtension(dst, path, dstChars);
    if (ext) StrCat(dst, ext, dstChars);
}

void PatchNumbered(char16_t* dst, uint32_t dstChars, const char16_t* path, uint32_t number) {
    char16_t ext[8];
    StrPrintf(ext, arrsize(ext), u".%03u", number);
    PatchName(dst, dstChars, path, ext);
}

// Whether a switch word names the password: "-password" or "/password", also run
// together after flags, with a value after '=' or ':' or run together. *valueFollows: the
// value is the next word.
bool PatchIsPasswordSwitch(const char16_t* word, bool* valueFollows) {
    if (word[0] != u'-' && word[0] != u'/') return false;
    // Only the switch names before a value are looked at: "-email=password@..." is no password.
    char16_t names[PATH_MAX_CHARS];
    StrCopy(names, word + 1, arrsize(names));
    for (char16_t* c = names; *c; ++c)
        if (*c == u'=' || *c == u':') *c = 0;
    const char16_t* name = StrStrI(names, PATCH_PASSWORD);
    if (!name) return false;
    const char16_t* rest = word + 1 + (name - names) + StrLen(PATCH_PASSWORD);
    *valueFollows = !rest[0] || ((rest[0] == u'=' || rest[0] == u':') && !rest[1]);
    return true;
}

// The arguments of this process (after the program name) as words, quotes taken off, the
// password switch and its value left out.
void PatchArguments(Array<Array<char16_t>>* words) {
    const char16_t* p = OsGetCommandLine();
    if (*p == u'"') {
        ++p;
        while (*p && *p != u'"') ++p;
        if (*p) ++p;
    } else {
        while (*p && *p != u' ' && *p != u'\t') ++p;
    }
    bool skipNext = false;
    for (;;) {
        while (*p == u' ' || *p == u'\t') ++p;
        if (!*p) break;
        Array<char16_t> word;
        bool quoted = false;
        for (; *p && (quoted || (*p != u' ' && *p != u'\t')); ++p) {
            if (*p == u'"') quoted = !quoted;
            else word.Add(*p);
        }
        word.Add(0);
        bool valueFollows = false;
        if (skipNext) {
            skipNext = false;
            continue;
        }
        if (PatchIsPasswordSwitch(word.Ptr(), &valueFollows)) {
            skipNext = valueFollows;
            continue;
        }
        Array<char16_t>* kept = words->New();
        kept->Copy(word.Ptr(), word.Count());
    }
}

bool PatchSpawn(const char16_t* path, const char16_t* const* argv, uint32_t argc) {
    Array<Array<char>> utf8;
    for (uint32_t i = 0; i < argc; ++i) {
        Array<char>* arg = utf8.New();
        arg->SetCount(StrUtf8Size(argv[i]));
        StrUnicodeToUtf8(arg->Ptr(), argv[i], arg->Count());
    }
    Array<char*> args;
    for (uint32_t i = 0; i < argc; ++i) args.Add(utf8[i].Ptr());
    args.Add(nullptr);
    Array<char> program;
    program.SetCount(StrUtf8Size(path));
    StrUnicodeToUtf8(program.Ptr(), path, program.Count());
    pid_t pid;
    int error = posix_spawn(&pid, program.Ptr(), nullptr, nullptr, args.Ptr(), environ);
    if (error) OsSetLastError(OsErrorFromErrno(error));
    return !error;
}

// Starts path with this process's arguments; logs a failure.
bool PatchStart(const char16_t* path, bool withImageSwitch) {
    Array<Array<char16_t>> words;
    Array<char16_t>* program = words.New();
    program->Copy(path, StrLen(path) + 1);
    PatchArguments(&words);
    if (withImageSwitch) words.New()->Copy(PATCH_IMAGE_SWITCH, arrsize(PATCH_IMAGE_SWITCH));
    Array<const char16_t*> argv;
    for (uint32_t i = 0; i < words.Count(); ++i) argv.Add(words[i].Ptr());
    bool started = s_execProc ? s_execProc(path, argv.Ptr(), argv.Count()) : PatchSpawn(path, argv.Ptr(), argv.Count());
    if (!started) LogMsg(LOG_ERROR, u"CreateProcess(%s) failed [%u]", path, OsGetLastError());
    return started;
}

bool PatchIsSharing(int err) { return err == ETXTBSY || err == EWOULDBLOCK; }

int PatchTryOpen(const char16_t* path, bool forWrite, int* err) {
    char native[PATH_MAX];
    StrUnicodeToUtf8(native, path, sizeof(native));
    int fd = forWrite ? open(native, O_WRONLY | O_CREAT | O_CLOEXEC, 0666) : open(native, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *err = errno;
        return -1;
    }
    // Write access shares with nobody, read access with readers, as the system's files do.
    if (flock(fd, (forWrite ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        *err = errno;
        close(fd);
        return -1;
    }
    return fd;
}

// Opens for the update. The first failure moves the existing file aside; later ones are
// retried while another user holds the file and time remains.
int PatchOpen(const char16_t* path, bool forWrite, uint32_t retryMs) {
    int err = 0;
    int fd = PatchTryOpen(path, forWrite, &err);
    if (fd >= 0) return fd;
    char16_t aside[PATH_MAX_CHARS];
    for (uint32_t i = 0; i < PATCH_MOVE_ASIDE; ++i) {
        PatchNumbered(aside, arrsize(aside), path, i);
        OsDeleteFile(aside);
        if (OsMoveFile(path, aside)) break;
    }
    uint32_t remaining = retryMs;
    for (;;) {
        fd = PatchTryOpen(path, forWrite, &err);
        if (fd >= 0) return fd;
        if (!PatchIsSharing(err) || !remaining) break;
        uint32_t step = remaining < PATCH_RETRY_STEP_MS ? remaining : PATCH_RETRY_STEP_MS;
        // The system's sleep: the hand-over runs on the first thread or the game thread's
        // idle turn, below the executive and before it may have started.
        timespec pause = {0, (long)step * 1000000L};
        while (nanosleep(&pause, &pause) != 0 && errno == EINTR) continue;
        remaining -= step;
    }
    OsSetLastError(OsErrorFromErrno(err));
    return -1;
}

[[noreturn]] void PatchFail(const char* format, const char16_t* path) {
    char text[PATCH_MESSAGE_CHARS];
    StrPrintfA(text, arrsize(text), format, path);
    ErrAssertFailed(text, __FILE__, __LINE__);
}

}  // namespace

bool OsPatch(const char16_t* path, const void* data, uint32_t bytes, uint32_t retryMs) {
    uint32_t attributes = OsGetFileAttributes(path);
    if (attributes != OS_INVALID_FILE_ATTRIBUTES && (attributes & OS_FILE_ATTRIBUTE_READONLY))
        OsSetFileAttributes(path, attributes & ~OS_FILE_ATTRIBUTE_READONLY);
    int fd = PatchOpen(path, true, retryMs);
    if (fd < 0) return false;
    const uint8_t* p = (const uint8_t*)data;
    uint32_t written = 0;
    bool ok = true;
    while (written < bytes) {
        uint32_t block = bytes - written < PATCH_BLOCK_BYTES ? bytes - written : PATCH_BLOCK_BYTES;
        ssize_t n = write(fd, p + written, block);
        if (n > 0) written += (uint32_t)n;
        if (n != (ssize_t)block) {
            LogMsgA(LOG_ERROR, "OsPatch: write failed [%u]", n < 0 ? OsErrorFromErrno(errno) : OS_ERROR_DISK_FULL);
            ok = false;
            break;
        }
    }
    if (ftruncate(fd, written) != 0) ok = false;
    if (close(fd) != 0) LogMsgA(LOG_ERROR, "OsPatch: close failed [%u]", OsErrorFromErrno(errno));
    return ok;
}

int OsPatchApply(const void*, uint32_t bytes, const char16_t* exePath, uint32_t withImageSwitch) {
    char16_t target[PATH_MAX_CHARS];
    if (!exePath || !exePath[0] || !PathFromString(target, exePath, arrsize(target)))
        PatchExePath(target, arrsize(target));
    if (bytes) {
        // Downloaded code is never run: the image is neither written nor started.
        LogMsg(LOG_ERROR, u"OsPatch: executable image of %u bytes for '%s' not applied", bytes, target);
        return 0;
    }
    PatchTakeMutex();
    if (!PatchStart(target, withImageSwitch != 0)) PatchFail("Unable to execute patch file '%S'", target);
    return 1;
}

uint32_t OsPatchCompleteStartup() {
    PatchTakeMutex();
    char16_t path[PATH_MAX_CHARS];
    PatchExePath(path, arrsize(path));
    if (*PathFindExtension(path)) {
        // A temporary copy: it would copy its image over the real executable, which is
        // not done here; the hand-over to the real executable still is.
        char16_t real[PATH_MAX_CHARS];
        PatchName(real, arrsize(real), path, nullptr);
        LogMsg(LOG_ERROR, u"OsPatch: image of '%s' not copied over '%s'", path, real);
        if (PatchStart(real, false)) return 0;
    } else {
        // The temporary copy is only ever a leftover here (no copy of the program runs from
        // it): it goes, rather than being kept as an empty file beside the program.
        char16_t name[PATH_MAX_CHARS];
        PatchName(name, arrsize(name), path, u".tmp");
        OsDeleteFile(name);
        for (uint32_t i = 0; i < PATCH_MOVE_ASIDE; ++i) {
            PatchNumbered(name, arrsize(name), path, i);
            if (!OsDeleteFile(name)) break;
        }
    }
    PatchReleaseMutex();
    return 1;
}

bool OsPatchRestart() {
    char16_t path[PATH_MAX_CHARS];
    PatchExePath(path, arrsize(path));
    return PatchStart(path, false);
}

void OsPatchTestSetExecProc(OsPatchExecProc proc) { s_execProc = proc; }

void OsPatchTestSetExePath(const char16_t* path) {
    if (path) StrCopy(s_testExePath, path, arrsize(s_testExePath));
    else s_testExePath[0] = 0;
}
