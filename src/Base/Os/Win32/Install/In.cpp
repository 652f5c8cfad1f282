/*
 * Keeps the installer's start-up state and answers questions about the installation from it, the
 * registry and the environment. InInstallInit must run first: it builds the registry folder that
 * the lookups and setters assert on. Reads try the user's root before the machine's, and setters
 * find the registered root through the same "Path" lookup before writing there. The rest supplies
 * folder locations, a write-access check, and the folder creation, folder removal and file-name
 * steps that install actions build on.
 */
#include "Base/Os/Win32/Install/In.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>
#include <cstdlib>

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/Install/InInternal.h"
#include "Base/Os/Win32/Install/InTestHooks.h"
#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/OsReg.h"
#include "Base/Os/Win32/OsWindow.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// The installer's state is set once at start-up and read on the game thread afterwards.

static char* s_installStrings[IN_STRINGS];
static char16_t s_gameName[PATH_MAX_CHARS];
static Guid s_gameId;
static char16_t s_registryFolder[PATH_MAX_CHARS];
static bool s_relaunchWanted;
// While non-empty, this replaces the real executable path in IIn::GetExePath, and so also decides
// which folder InIsAdmin checks.
static char16_t s_testExePath[PATH_MAX_CHARS];

void InInstallInit(const char* const strings[IN_STRINGS], const Guid& gameId) {
    // The registry folder doubles as the "already initialised" mark: it is empty until the last
    // statement below fills it, so a second call fails here.
    ASSERT_TEXT(!s_registryFolder[0], "!s_registryFolder[0]");
    // Copies are kept, so the caller's strings may go away afterwards; a null entry becomes an
    // empty string.
    for (uint32_t i = 0; i < IN_STRINGS; ++i) s_installStrings[i] = StrDupA(strings[i] ? strings[i] : "");
    StrUtf8ToUnicode(s_gameName, s_installStrings[IN_STR_PRODUCT], arrsize(s_gameName));
    s_gameId = gameId;
    StrPrintf(s_registryFolder, arrsize(s_registryFolder), u"Software\\Ostrelan\\%s", ProductGetName());
}

const char* InStrGet(uint32_t index) {
    ASSERT_TEXT(index < arrsize(s_installStrings), "index < arrsize(s_installStrings)");
    // Before InInstallInit the slots are still null, so the fallback keeps the result usable as
    // text at any time.
    return s_installStrings[index] ? s_installStrings[index] : "";
}

void InStrGetW(uint32_t index, uint32_t chars, char16_t* out) { StrUtf8ToUnicode(out, InStrGet(index), chars); }

const char16_t* IInStrGetLocalizedGameName() { return s_gameName; }

const char16_t* IIn::RegistryFolder() {
    ASSERT_TEXT(s_registryFolder[0], "s_registryFolder[0]");
    return s_registryFolder;
}

void IIn::GameIdText(char16_t* out, uint32_t chars) { GuidToString(s_gameId, out, chars); }

void IIn::GetExePath(uint32_t chars, char16_t* out) {
    if (s_testExePath[0]) StrCopy(out, s_testExePath, chars);
    else PathGetExePath(out, chars);
}

// Returns the root that supplied the value, which InSetInstalledValue uses to choose where to
// write. A value that is present but empty counts as missing and the search moves on to the
// machine root; with no hit, out is left empty and ROOT_NONE returned.
uint32_t InReadRegString(const char16_t* valueName, uint32_t chars, char16_t* out) {
    const char16_t* folder = IIn::RegistryFolder();
    out[0] = 0;
    const HOsRegKey roots[] = {OS_REG_CURRENT_USER, OS_REG_LOCAL_MACHINE};
    const uint32_t found[] = {IIn::ROOT_USER, IIn::ROOT_MACHINE};
    for (uint32_t i = 0; i < arrsize(roots); ++i) {
        HOsRegKey key = OsRegOpenKey(roots[i], folder, OS_REG_KEY_READ);
        if (!key) continue;
        OsRegReadString(key, valueName, chars, out);
        OsRegCloseKey(key);
        if (out[0]) return found[i];
    }
    return IIn::ROOT_NONE;
}

bool InGetInstallPath(uint32_t chars, char16_t* out) {
    char16_t path[PATH_MAX_CHARS];
    if (!InReadRegString(u"Path", arrsize(path), path) || !PathFromString(out, path, chars)) {
        if (chars) out[0] = 0;
        return false;
    }
    return out[0] != 0;
}

void InGetCdPath(char16_t* out, uint32_t chars) { InReadRegString(u"CD", chars, out); }

// The first root holding the number wins, the user's before the machine's. A stored 0xFFFFFFFF
// comes back as -1, so storing -1 reads the same as storing nothing.
int32_t InGetTerritory() {
    const char16_t* folder = IIn::RegistryFolder();
    for (HOsRegKey root : {OS_REG_CURRENT_USER, OS_REG_LOCAL_MACHINE}) {
        HOsRegKey key = OsRegOpenKey(root, folder, OS_REG_KEY_READ);
        uint32_t value = 0;
        bool found = OsRegReadDword(key, u"Territory", &value);
        OsRegCloseKey(key);
        if (found) return (int32_t)value;
    }
    return -1;
}

// Writes one value of the product's key in the root where the installation is registered.
static void InSetInstalledValue(const char16_t* valueName, const char16_t* text, uint32_t number) {
    char16_t path[PATH_MAX_CHARS];
    // Only the root matters here, the path text is discarded. If both roots hold a "Path", the
    // user's is found first and is the only one written.
    uint32_t root = InReadRegString(u"Path", arrsize(path), path);
    if (root == IIn::ROOT_NONE) return;
    HOsRegKey key = OsRegCreateKey(root == IIn::ROOT_USER ? OS_REG_CURRENT_USER : OS_REG_LOCAL_MACHINE,
                                   IIn::RegistryFolder(), OS_REG_KEY_ALL_ACCESS);
    // A null text selects the number form, so number is ignored whenever text is given.
    if (text) OsRegWriteString(key, valueName, text);
    else OsRegWriteDword(key, valueName, number);
    OsRegCloseKey(key);
}

void InSetTerritory(int32_t territory) { InSetInstalledValue(u"Territory", nullptr, (uint32_t)territory); }

void InSetChapterInstalled(uint32_t chapter) {
    char16_t name[64];
    // Chapter 2, for example, is stored as the text "1" under the value name "Chapter 2".
    StrPrintf(name, arrsize(name), u"%s %d", u"Chapter", (int32_t)chapter);
    InSetInstalledValue(name, u"1", 0);
}

void InGetUserDataPath(char16_t* out, uint32_t chars) {
    ASSERT_TEXT(out, "userDataPath");
    ASSERT_TEXT(chars, "chars");
    char16_t base[PATH_MAX_CHARS];
    const char* dataHome = getenv("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is ignored, as the XDG base directory specification asks. Without
    // an absolute HOME either, the base becomes /tmp/.local/share, so a path is still produced.
    // The folder is not created here.
    if (dataHome && dataHome[0] == '/') {
        StrUtf8ToUnicode(base, dataHome, arrsize(base));
    } else {
        const char* home = getenv("HOME");
        StrUtf8ToUnicode(base, home && home[0] == '/' ? home : "/tmp", arrsize(base));
        PathCombine(base, base, u".local/share", arrsize(base));
    }
    PathCombine(out, base, ProductGetName(), chars);
}

bool InIsAdmin() {
    char16_t dir[PATH_MAX_CHARS];
    // Three bytes per UTF-16 unit are enough for UTF-8: a single unit needs at most three, and a
    // surrogate pair needs four for its two units.
    char native[PATH_MAX_CHARS * 3];
    IIn::GetExePath(arrsize(dir), dir);
    PathRemoveFileName(dir, dir, arrsize(dir));
    bool named = PathToNative(dir, native, sizeof(native));
    // The folder is tested, not the executable itself. On failure errno must be read before any
    // other call can change it; a path that could not be converted never reached access, so it
    // gets its own error code instead.
    if (named && access(native, W_OK) == 0) return true;
    // There is no elevated restart to ask for here: the user is told, as when one is
    // impossible, which folder it is and what the system said.
    uint32_t error = named ? OsErrorFromErrno(errno) : OS_ERROR_FILENAME_EXCED_RANGE;
    char16_t reason[128];
    OsGetErrorText(error, reason, arrsize(reason));
    LogMsg(LOG_ERROR, u"Install: no write access to '%s': %s (%u)", dir, reason, error);
    char message[1024];
    StrPrintfA(message, arrsize(message), "%s\n\n%S\n%S (%u)", InStrGet(IN_STR_CANNOT_CREATE), dir, reason, error);
    OsWindowMessageBox(OsGetMainWindow(), InStrGet(IN_STR_PRODUCT), message);
    ExeSetExitCode(1);
    return false;
}

void InRelaunchElevated() {
    if (!s_relaunchWanted) return;
    s_relaunchWanted = false;
    LogMsg(LOG_ERROR, u"Install: an elevated restart is not available; not restarted");
}

// $NAME when it is an absolute path, else HOME joined with `fallback`; false without either.
static bool InXdgFolder(const char* name, const char16_t* fallback, char16_t* out, uint32_t chars) {
    const char* value = getenv(name);
    // A result that reaches the end of the buffer is refused, since it may have been cut short. A
    // set but relative variable falls through to HOME.
    if (value && value[0] == '/') return StrUtf8ToUnicode(out, value, chars) + 1 < chars;
    const char* home = getenv("HOME");
    if (!home || home[0] != '/') return false;
    StrUtf8ToUnicode(out, home, chars);
    PathCombine(out, out, fallback, chars);
    return true;
}

static bool InIsFolder(const char16_t* path) {
    uint32_t attributes = OsGetFileAttributes(path);
    return attributes != OS_INVALID_FILE_ATTRIBUTES && (attributes & OS_FILE_ATTRIBUTE_DIRECTORY);
}

bool InGetFolderPath(uint32_t folderId, uint32_t chars, char16_t* out) {
    out[0] = 0;
    char16_t path[PATH_MAX_CHARS] = u"";
    bool ok = false;
    switch (folderId) {
        case IN_FOLDER_PROGRAMS:
            ok = InXdgFolder("XDG_DATA_HOME", u".local/share", path, arrsize(path));
            if (ok) PathCombine(path, path, u"applications", arrsize(path));
            break;
        case IN_FOLDER_COMMON_PROGRAMS: {
            // The first folder of the list is the one the administrator's own entries go to.
            const char* dirs = getenv("XDG_DATA_DIRS");
            char first[PATH_MAX_CHARS * 3] = "/usr/local/share";
            if (dirs && dirs[0] == '/') {
                uint32_t len = 0;
                while (dirs[len] && dirs[len] != ':' && len + 1 < sizeof(first)) ++len;
                // The size passed includes the terminator: "/a/share:/b" stops at len 8 and copies
                // with size 9, giving "/a/share".
                StrCopyA(first, dirs, len + 1);
            }
            StrUtf8ToUnicode(path, first, arrsize(path));
            PathCombine(path, path, u"applications", arrsize(path));
            ok = true;
            break;
        }
        case IN_FOLDER_DESKTOP:
            // Unlike the menu folders, which are returned whether or not they exist, the desktop
            // must already be there.
            ok = InXdgFolder("XDG_DESKTOP_DIR", u"Desktop", path, arrsize(path)) && InIsFolder(path);
            break;
        case IN_FOLDER_PERSONAL: ok = OsGetPersonalFolder(arrsize(path), path) != 0; break;
        case IN_FOLDER_PROGRAM_FILES:
            StrCopy(path, u"/opt", arrsize(path));
            ok = true;
            break;
        default: break;  // every user's desktop and the rest: none on this system
    }
    if (!ok) return false;
    StrCopy(out, path, chars);
    return true;
}

// Walks the path from the top and makes each missing level. With only /opt present, "/opt/a/b"
// creates /opt/a and /opt/a/b and sets createdTop to "/opt/a"; it stays empty if nothing was
// missing. After a failure, the levels already made remain on disk.
uint32_t IIn::CreateFolders(const char16_t* path, char16_t* createdTop) {
    createdTop[0] = 0;
    char16_t full[PATH_MAX_CHARS];
    char native[PATH_MAX_CHARS * 3];
    if (!PathFromString(full, path, arrsize(full)) || !PathToNative(full, native, sizeof(native)))
        return OS_ERROR_FILENAME_EXCED_RANGE;
    uint32_t len = StrLenA(native);
    while (len > 1 && native[len - 1] == '/') native[--len] = 0;
    // Starting at 1 skips the root slash, and running to len inclusive lets the terminator end the
    // last component like a slash does.
    for (uint32_t i = 1; i <= len; ++i) {
        if (native[i] != '/' && native[i] != 0) continue;
        char saved = native[i];
        // The string is cut in place to test one prefix, so each way out of this step puts the
        // saved character back.
        native[i] = 0;
        struct stat st;
        if (stat(native, &st) != 0) {
            // 0777 under the umask: the user's default permissions.
            if (mkdir(native, 0777) != 0) {
                uint32_t error = OsErrorFromErrno(errno);
                native[i] = saved;
                return error;
            }
            // Only the topmost new folder is recorded; RemoveCreatedFolders uses it as the upper
            // limit of its climb.
            if (!createdTop[0]) StrUtf8ToUnicode(createdTop, native, PATH_MAX_CHARS);
        } else if (!S_ISDIR(st.st_mode)) {
            native[i] = saved;
            return OS_ERROR_PATH_NOT_FOUND;  // a file stands where a folder must go
        }
        native[i] = saved;
    }
    return OS_ERROR_SUCCESS;
}

// Climbs from path towards createdTop, comparing lengths only, which works because createdTop is
// an ancestor of path or path itself. For "/opt/a/b" and "/opt/a" it removes lengths 8 and 6, then
// stops at "/opt" with 4.
void IIn::RemoveCreatedFolders(const char16_t* path, const char16_t* createdTop) {
    char16_t folder[PATH_MAX_CHARS], top[PATH_MAX_CHARS] = u"";
    if (!PathFromString(folder, path, arrsize(folder))) return;
    if (createdTop[0] && !PathFromString(top, createdTop, arrsize(top))) return;
    auto trim = [](char16_t* p) {
        uint32_t len = StrLen(p);
        while (len > 1 && p[len - 1] == u'/') p[--len] = 0;
        return len;
    };
    uint32_t len = trim(folder);
    // With no created folder recorded, the limit is the folder's own length, so just that folder
    // is tried and its parents stay.
    uint32_t topLen = top[0] ? trim(top) : len;
    // Only the created folder and those below it, and only while each one is empty.
    while (len >= topLen && len > 1 && OsRemoveDirectory(folder)) {
        char16_t* slash = (char16_t*)StrRChr(folder, u'/');
        // The parent would be the root, which must not be tried.
        if (!slash || slash == folder) break;
        *slash = 0;
        len = StrLen(folder);
    }
}

// Makes a display name usable as one path component: control characters are dropped and both
// slashes become '-', so "A/B" gives "A-B". Long names are cut to fit. An empty result, "." or
// ".." gives false, because joined to a folder these would name a directory. chars must be at
// least 1 for the terminator.
bool IIn::SafeFileName(const char16_t* name, char16_t* out, uint32_t chars) {
    uint32_t n = 0;
    for (const char16_t* p = name; *p && n + 1 < chars; ++p) {
        if (*p < 0x20 || *p == 0x7F) continue;
        out[n++] = (*p == u'/' || *p == u'\\') ? u'-' : *p;
    }
    out[n] = 0;
    return n && StrCmp(out, u".") && StrCmp(out, u"..");
}

// Null or empty text switches back to the real executable path.
void InTestSetExePath(const char16_t* path) { StrCopy(s_testExePath, path ? path : u"", arrsize(s_testExePath)); }
