/*
 * Proposes and checks an installation folder by really creating it, writing a probe file in it and
 * taking it away again. InPrepareFolder does the creating and reports the outermost folder it
 * made; InTryInstallFolder and InCheckInstallFolder call it and then undo its work through that
 * report, on success as on failure. InGetDefaultInstallFolder walks its sources in order of
 * preference and stops at the first that answers. InCheckInstallFolder adds the free-space test
 * and turns a refusal into a message box.
 */
#include "Base/Os/Win32/Install/InFolder.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdlib>

#include "Base/Os/Win32/Install/In.h"
#include "Base/Os/Win32/Install/InFolderInternal.h"
#include "Base/Os/Win32/Install/InInternal.h"
#include "Base/Os/Win32/Install/InTestHooks.h"
#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

// Zero means the real disk is asked, so a test that wants a full disk sets a small value: 1 byte
// counts as 0 MB.
static uint64_t s_testFreeBytes;

// The setup programs propose a new folder; any other executable proposes its own. Both the
// Windows names and the names without extension count.
static bool InIsSetupProgram(const char16_t* exePath) {
    const char16_t* name = PathFindFileName(exePath);
    for (const char16_t* setup : {u"TvSetup.exe", u"TvSetupFull.exe", u"TvSetup", u"TvSetupFull"})
        if (!StrCmp(name, setup)) return true;
    return false;
}

// On success the folders stay on disk and path holds the canonical form; the caller removes them
// with out and createdTop. After a refusal path is untouched, so what the player typed is kept.
uint32_t InPrepareFolder(uint32_t chars, char16_t* path, char16_t* out, char16_t* createdTop) {
    createdTop[0] = 0;
    if (!path[0]) {
        // An empty out tells the callers that there is nothing to clean up.
        out[0] = 0;
        return OS_ERROR_PATH_NOT_FOUND;
    }
    if (!PathFromString(out, path, chars)) return OS_ERROR_FILENAME_EXCED_RANGE;
    uint32_t error = IIn::CreateFolders(out, createdTop);
    if (error) return error;
    // The folder must take a file: create one and let it go at once.
    char16_t probe[PATH_MAX_CHARS];
    char native[PATH_MAX_CHARS * 3];
    PathCombine(probe, out, u"_temp$.dat", arrsize(probe));
    // A result that fills the buffer may have been cut short, so it is refused rather than probed
    // under a wrong name.
    if (StrLen(probe) + 1 >= arrsize(probe) || !PathToNative(probe, native, sizeof(native)))
        return OS_ERROR_FILENAME_EXCED_RANGE;
    // O_NOFOLLOW makes the open fail on a symbolic link of this name instead of emptying the file
    // it points to.
    int fd = open(native, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd < 0) return OsErrorFromErrno(errno);
    unlink(native);
    close(fd);
    StrCopy(path, out, chars);
    return OS_ERROR_SUCCESS;
}

// Whether the product's folder can be made below candidate; what the test made goes again.
static bool InTryInstallFolder(const char16_t* candidate) {
    if (!candidate[0]) return false;
    char16_t path[PATH_MAX_CHARS], out[PATH_MAX_CHARS], createdTop[PATH_MAX_CHARS];
    PathCombine(path, candidate, IInStrGetLocalizedGameName(), arrsize(path));
    uint32_t error = InPrepareFolder(arrsize(path), path, out, createdTop);
    // Needed after a failure too: the probe file can be refused when the folders are already made.
    if (out[0]) IIn::RemoveCreatedFolders(out, createdTop);
    return error == OS_ERROR_SUCCESS;
}

void InGetDefaultInstallFolder(uint32_t chars, char16_t* out) {
    ASSERT_TEXT(chars, "chars");
    ASSERT_TEXT(out, "directory");
    ASSERT_TEXT(*IInStrGetLocalizedGameName(), "*IInStrGetLocalizedGameName()");
    char16_t path[PATH_MAX_CHARS];
    if (InGetInstallPath(arrsize(path), path)) {
        PathRemoveFileName(out, path, chars);
        return;
    }
    IIn::GetExePath(arrsize(path), path);
    if (path[0] && !InIsSetupProgram(path)) {
        PathRemoveFileName(out, path, chars);
        return;
    }
    char16_t candidate[PATH_MAX_CHARS];
    for (uint32_t folder : {IN_FOLDER_PROGRAM_FILES, IN_FOLDER_PERSONAL}) {
        if (InGetFolderPath(folder, arrsize(candidate), candidate) && InTryInstallFolder(candidate)) {
            PathCombine(out, candidate, IInStrGetLocalizedGameName(), chars);
            return;
        }
    }
    HOsRegKey key =
        OsRegOpenKey(OS_REG_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion", OS_REG_KEY_READ);
    OsRegReadString(key, u"ProgramFilesDir", arrsize(candidate), candidate);
    OsRegCloseKey(key);
    if (candidate[0] && InTryInstallFolder(candidate)) {
        PathCombine(out, candidate, IInStrGetLocalizedGameName(), chars);
        return;
    }
    // In place of a system drive's root: the home folder.
    const char* home = getenv("HOME");
    // An unset, empty or relative HOME falls back to the root.
    StrUtf8ToUnicode(candidate, home && home[0] == '/' ? home : "/", arrsize(candidate));
    // This last proposal is not tried out, so there is an answer even when no folder can be
    // written.
    PathCombine(out, candidate, IInStrGetLocalizedGameName(), chars);
}

// Install string 13 is a format with two %u (required, available). It comes from the
// program's data, so anything else in it is not passed to the formatter: the English text
// stands in.
static void InFormatNoSpace(char* dst, uint32_t dstChars, uint32_t required, uint32_t available) {
    const char* format = InStrGet(IN_STR_NO_SPACE);
    uint32_t numbers = 0;
    bool usable = true;
    // A doubled % is passed over as a literal and %u is counted. A third %u, another conversion or
    // a lone % at the end makes the text unusable: "%u of %u" passes, "%u, %s" does not.
    for (const char* p = format; *p && usable; ++p) {
        if (*p != '%') continue;
        if (p[1] == '%') ++p;
        else if (p[1] == 'u' && numbers < 2) ++numbers, ++p;
        else usable = false;
    }
    if (!usable || numbers != 2)
        format =
            "The location you've chosen to install Torvane is on a disk that doesn't have enough free space.\n"
            "    Required:  %u MB\n    Available: %u MB\n\n"
            "Please choose an alternate location or free additional disk space to proceed with installation.";
    StrPrintfA(dst, dstChars, format, required, available);
}

// An empty message at the end means the folder passed. InPrepareFolder has rewritten path by then,
// so it holds the canonical form even when the refusal is for lack of space.
bool InCheckInstallFolder(COsWindow* owner, uint32_t chars, char16_t* path) {
    char message[2048] = "";
    char16_t out[PATH_MAX_CHARS], createdTop[PATH_MAX_CHARS];
    uint32_t error = InPrepareFolder(chars < PATH_MAX_CHARS ? chars : PATH_MAX_CHARS, path, out, createdTop);
    if (error) {
        char16_t text[512];
        OsGetErrorText(error, text, arrsize(text));
        StrPrintfA(message, arrsize(message), "%s %S (%u)",
                   InStrGet(error == OS_ERROR_PATH_NOT_FOUND ? IN_STR_INVALID_FOLDER : IN_STR_CANNOT_CREATE), text,
                   error);
    } else {
        // Asked while the folder still exists, so before the cleanup below.
        uint64_t free = s_testFreeBytes ? s_testFreeBytes : OsGetDiskFreeSpace(out);
        // The division rounds down: 3,599,999,999 bytes count as 3599 MB and are refused,
        // 3,600,000,000 just pass.
        uint64_t freeMb = free / 1000000;
        if (freeMb < IN_FOLDER_REQUIRED_MB)
            InFormatNoSpace(message, arrsize(message), IN_FOLDER_REQUIRED_MB,
                            (uint32_t)(freeMb > 0xFFFFFFFF ? 0xFFFFFFFF : freeMb));
    }
    if (out[0]) IIn::RemoveCreatedFolders(out, createdTop);
    if (!message[0]) return true;
    OsWindowMessageBox(owner ? owner : OsGetMainWindow(), InStrGet(IN_STR_INVALID_FOLDER), message);
    return false;
}

void InTestSetDiskFreeBytes(uint64_t bytes) { s_testFreeBytes = bytes; }
