/*
 * Resolves paths to full ones and does the file system's work on them: finding the standard
 * folders, creating and removing directories, searching. A caller's 16-bit path is first made
 * absolute by PathFromString where that matters, then turned into a UTF-8 name by PathToNative for
 * the system call. PathFindFiles splits its pattern into folder and name and hands both to
 * PathFindIn, which calls itself for each subfolder. The functions share only the process's
 * current directory: PathSetCurrentToExeDir changes it and PathFromString reads it, so the same
 * relative path can resolve differently before and after that call.
 */
#include "Base/Os/Win32/Path.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

static bool PathIsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

// On failure dst is left untouched, so callers must test the result before using it.
bool PathToNative(const char16_t* path, char* dst, uint32_t dstBytes) {
    uint32_t need = StrUtf8Size(path);
    if (need > dstBytes) return false;
    StrUnicodeToUtf8(dst, path, dstBytes);
    // Replacing single bytes cannot damage a character, because every byte of a multi-byte UTF-8
    // sequence is 0x80 or higher.
    for (char* p = dst; *p; ++p)
        if (*p == '\\') *p = '/';
    return true;
}

void PathGetExePath(char16_t* dst, uint32_t dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    char exe[PATH_MAX];
    // readlink writes no terminator, so one byte is held back for the zero stored below.
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        LogMsgA(LOG_ERROR, "GetModuleName() failed %#x", (unsigned)errno);
        dst[0] = 0;
        return;
    }
    exe[n] = 0;
    StrUtf8ToUnicode(dst, exe, dstChars);
}

void PathGetModulePath(char16_t* dst, uint32_t dstChars) { PathGetExePath(dst, dstChars); }

void PathGetExeDir(char16_t* dst, uint32_t dstChars) {
    PathGetExePath(dst, dstChars);
    // The name found lies inside dst, so ending the text there keeps the folder with its slash. An
    // empty dst from a failed lookup stays empty.
    char16_t* name = (char16_t*)PathFindFileName(dst);
    *name = 0;
}

void PathSetCurrentToExeDir() {
    char16_t dir[PATH_MAX_CHARS];
    PathGetExeDir(dir, PATH_MAX_CHARS);
    // One 16-bit unit needs at most 3 UTF-8 bytes (a surrogate pair takes 4 for two units), hence
    // three times the character count here and in the functions below.
    char native[PATH_MAX_CHARS * 3];
    if (dir[0] && PathToNative(dir, native, sizeof(native))) {
        if (chdir(native) != 0) LogMsgA(LOG_ERROR, "SetCurrentDirectory() failed %#x", (unsigned)errno);
    }
}

// Works on the text alone: links are not looked up, so "link/.." is the folder holding the link,
// not the parent of its target. With the current directory "/home/a", the path "../b/./c/" goes
// from "/home/a" to "/home", "/home/b" and "/home/b/c", and ends as "/home/b/c/". An empty src
// gives the current directory.
int PathFromString(char16_t* dst, const char16_t* src, uint32_t dstChars) {
    ASSERT(dst);
    ASSERT(src);
    ASSERT(dstChars);
    char16_t full[PATH_MAX_CHARS * 2];
    uint32_t len = 0;
    if (!PathIsSlash(src[0])) {
        char cwd[PATH_MAX];
        if (!getcwd(cwd, sizeof(cwd))) {
            dst[0] = 0;
            return 0;
        }
        len = StrUtf8ToUnicode(full, cwd, arrsize(full));
    }
    // Resolve component by component into `full`, which holds an absolute path without a
    // trailing slash (empty for the root).
    if (len == 1 && full[0] == u'/') len = 0;
    const char16_t* p = src;
    while (*p) {
        while (PathIsSlash(*p)) ++p;
        const char16_t* start = p;
        while (*p && !PathIsSlash(*p)) ++p;
        uint32_t n = (uint32_t)(p - start);
        if (!n || (n == 1 && start[0] == u'.')) continue;
        // Drops the last component, then the slash before it. At the root len is already 0, so a
        // ".." too many stays at the root.
        if (n == 2 && start[0] == u'.' && start[1] == u'.') {
            while (len && full[len - 1] != u'/') --len;
            if (len) --len;
            continue;
        }
        if (len + 1 + n + 1 > arrsize(full)) {
            dst[0] = 0;
            return 0;
        }
        full[len++] = u'/';
        for (uint32_t i = 0; i < n; ++i) full[len++] = start[i];
    }
    // Components are stored without a slash after them, so one that ended src has to be put back.
    // The test of *src keeps an empty string from being read at index -1.
    bool trailingSlash = *src && PathIsSlash(src[StrLen(src) - 1]);
    if (!len || trailingSlash) full[len++] = u'/';
    full[len] = 0;
    if (len + 1 > dstChars) {
        dst[0] = 0;
        return 0;
    }
    StrCopy(dst, full, dstChars);
    return 1;
}

// stat follows links, so a link to a directory counts as a directory here, unlike in
// PathNativeIsRealDir.
static bool PathNativeIsDir(const char* native) {
    struct stat st;
    return stat(native, &st) == 0 && S_ISDIR(st.st_mode);
}

uint32_t PathCreateDirectory(const char16_t* path, uint32_t flags) {
    char16_t full[PATH_MAX_CHARS];
    char native[PATH_MAX_CHARS * 3];
    if (!PathFromString(full, path, PATH_MAX_CHARS) || !PathToNative(full, native, sizeof(native)))
        return (flags & PATH_CREATE_OS_ERROR) ? ENAMETOOLONG : 1;
    if (flags & PATH_CREATE_FOR_FILE) {
        if (char* slash = (char*)StrRChrA(native, '/')) *slash = 0;
    }
    // Without this trim "/a/b/" would have its own last folder made by the parent loop, and the
    // final mkdir would then report it as already existing. The root keeps its slash.
    uint32_t len = StrLenA(native);
    while (len > 1 && native[len - 1] == '/') native[--len] = 0;
    if (flags & PATH_CREATE_PARENTS) {
        // Cuts the path at each slash in turn: "/a/b/c" makes "/a", then "/a/b". Results are
        // ignored because existing parents fail too, and a parent that is really missing makes the
        // final mkdir fail. Starting at 1 skips the root's slash.
        for (uint32_t i = 1; i < len; ++i) {
            if (native[i] != '/') continue;
            native[i] = 0;
            mkdir(native, 0777);  // the umask decides the final permissions
            native[i] = '/';
        }
    }
    if (mkdir(native, 0777) == 0) return 0;
    // Saved at once, since the stat in PathNativeIsDir may overwrite errno.
    int err = errno;
    bool isDir = err == EEXIST && PathNativeIsDir(native);
    if (flags & PATH_CREATE_OS_ERROR) return (isDir && !(flags & PATH_CREATE_FAIL_EXISTING)) ? 0 : (uint32_t)err;
    if (err == EACCES || err == EPERM) return 2;
    if (err == EEXIST) return isDir ? ((flags & PATH_CREATE_FAIL_EXISTING) ? 4 : 0) : 3;
    return 1;
}

bool PathIsFile(const char16_t* path) {
    char native[PATH_MAX_CHARS * 3];
    struct stat st;
    // Links are followed, so a dangling link is not a file, while a device or a socket is one.
    return PathToNative(path, native, sizeof(native)) && stat(native, &st) == 0 && !S_ISDIR(st.st_mode);
}

int PathFromStringRelative(char16_t* dst, const char16_t* path, uint32_t dstChars, const char16_t* baseDir) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(path, "path");
    ASSERT_TEXT(dstChars, "dstChars");
    ASSERT_TEXT(baseDir, "baseDir");
    // A full path ignores baseDir altogether.
    if (!PathIsRelative(path)) return PathFromString(dst, path, dstChars);
    // Joined rather than by switching the current directory, which other threads share.
    char16_t base[PATH_MAX_CHARS * 2];
    if (!PathFromString(base, baseDir, arrsize(base))) {
        LogMsgA(LOG_ERROR, "GetDir() failed %#x", (unsigned)OS_ERROR_FILENAME_EXCED_RANGE);
        dst[0] = 0;
        return 0;
    }
    char16_t joined[PATH_MAX_CHARS * 2];
    PathCombine(joined, base, path, arrsize(joined));
    // The second pass resolves ".." across the join: base "/data" with "../x" is joined to
    // "/data/../x" and becomes "/x".
    return PathFromString(dst, joined, dstChars);
}

uint32_t PathGetPersonalDir(char16_t* dst, uint32_t dstChars) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(dstChars, "dstChars");
    char16_t folder[PATH_MAX_CHARS];
    uint32_t len = OsGetPersonalFolder(arrsize(folder), folder);
    // The length leaves out the terminator, so a folder of exactly dstChars characters is refused
    // rather than cut.
    if (!len || len + 1 > dstChars) {
        LogMsgA(LOG_ERROR, "GetPersonalDir() failed %#x",
                (unsigned)(len ? OS_ERROR_INSUFFICIENT_BUFFER : OsGetLastError()));
        dst[0] = 0;
        return 0;
    }
    StrCopy(dst, folder, dstChars);
    return len;
}

void PathGetTempDir(char16_t* dst, uint32_t dstChars) {
    ASSERT_TEXT(dst, "dst");
    ASSERT_TEXT(dstChars, "dstChars");
    uint32_t len = OsGetTempPath(dstChars, dst);
    if (!len || len + 1 > dstChars) StrCopy(dst, u"/tmp/", dstChars);
}

bool PathDeleteFile(const char16_t* path) {
    ASSERT_TEXT(path, "path");
    return OsDeleteFile(path);
}

// lstat looks at the last component itself, so a link to a directory is not a directory here and
// PathRemoveDirectory stops at it.
static bool PathNativeIsRealDir(const char* native) {
    struct stat st;
    return lstat(native, &st) == 0 && S_ISDIR(st.st_mode);
}

void PathRemoveDirectory(const char16_t* path, uint32_t flags) {
    ASSERT_TEXT(path, "path");
    char16_t full[PATH_MAX_CHARS];
    char native[PATH_MAX_CHARS * 3];
    if (!PathFromString(full, path, PATH_MAX_CHARS) || !PathToNative(full, native, sizeof(native))) return;
    if (flags & PATH_CREATE_FOR_FILE) {
        // For a file directly in the root, such as "/x", the slash itself is kept so that the path
        // does not become empty.
        if (char* slash = (char*)StrRChrA(native, '/')) slash[slash == native ? 1 : 0] = 0;
    }
    uint32_t len = StrLenA(native);
    while (len > 1 && native[len - 1] == '/') native[--len] = 0;
    // Each round removes one folder and cuts the path to its parent: "/a/b" becomes "/a", then
    // "/". A folder that still has entries makes rmdir fail, which ends the climb without an error
    // to the caller. An unchanged length means the root was reached.
    for (;;) {
        if (!PathNativeIsRealDir(native) || rmdir(native) != 0 || !(flags & PATH_CREATE_PARENTS)) return;
        uint32_t before = len;
        while (len > 1 && native[len - 1] != '/') --len;
        while (len > 1 && native[len - 1] == '/') --len;
        native[len] = 0;
        if (len == before) return;
    }
}

// One folder of a search: its matches, then with `recurse` the same name pattern in each
// subfolder.
static void PathFindIn(Array<PathFindFilesEntry>* results, const char16_t* dir, const char16_t* namePattern,
                       uint32_t flags, bool recurse) {
    char16_t pattern[PATH_MAX_CHARS];
    PathCombine(pattern, dir, namePattern, arrsize(pattern));
    // Decides both what is listed and what is entered. The hidden test comes first, so without
    // PATH_FIND_HIDDEN hidden folders are not searched either. Entering a folder does not depend
    // on PATH_FIND_DIRECTORIES, so a search for files alone still goes down.
    auto wanted = [&](const OsFindData& data, bool forRecursion) {
        if (!StrCmp(data.name, u".") || !StrCmp(data.name, u"..")) return false;
        bool isDir = data.attributes & OS_FILE_ATTRIBUTE_DIRECTORY;
        if (data.name[0] == u'.' && !(flags & PATH_FIND_HIDDEN)) return false;
        // A linked folder is listed but not entered: a link to itself or to a folder above
        // would repeat the same entries until the paths no longer fit.
        if (forRecursion) return isDir && !(data.attributes & OS_FILE_ATTRIBUTE_REPARSE_POINT);
        return isDir ? (flags & PATH_FIND_DIRECTORIES) != 0 : (flags & PATH_FIND_FILES) != 0;
    };
    OsFindData data;
    if (HOsFind find = OsFindFirstFile(pattern, &data)) {
        do {
            // In a do loop, continue goes to the condition, so the search still advances past a
            // skipped entry.
            if (!wanted(data, false)) continue;
            PathFindFilesEntry* entry = results->New();
            bool isDir = data.attributes & OS_FILE_ATTRIBUTE_DIRECTORY;
            entry->kind =
                (isDir ? PATH_KIND_DIRECTORY : PATH_KIND_FILE) | (data.name[0] == u'.' ? PATH_KIND_HIDDEN : 0);
            entry->size = data.size;
            entry->lastWriteTime = data.lastWriteTime;
            PathCombine(entry->path, dir, data.name, arrsize(entry->path));
        } while (OsFindNextFile(find, &data));
        OsFindClose(find);
    } else if (OsGetLastError() != OS_ERROR_FILE_NOT_FOUND && OsGetLastError() != OS_ERROR_PATH_NOT_FOUND) {
        LogMsg(LOG_ERROR, u"PathFindFiles(%s) failed %#x", pattern, OsGetLastError());
    }
    if (!recurse) return;
    char16_t all[PATH_MAX_CHARS];
    // A second search over all names is needed because the pattern may not match the folders:
    // "*.txt" would miss a subfolder "sub".
    PathCombine(all, dir, u"*", arrsize(all));
    HOsFind find = OsFindFirstFile(all, &data);
    if (!find) return;
    // Subfolders are collected and the search closed before going down, so no search handle stays
    // open across the recursion, however deep it goes. Only the path of these entries is filled
    // in.
    Array<PathFindFilesEntry> subdirs;
    do {
        if (!wanted(data, true)) continue;
        PathCombine(subdirs.New()->path, dir, data.name, PATH_MAX_CHARS);
    } while (OsFindNextFile(find, &data));
    OsFindClose(find);
    for (uint32_t i = 0; i < subdirs.Count(); ++i) PathFindIn(results, subdirs[i].path, namePattern, flags, true);
}

void PathFindFiles(Array<PathFindFilesEntry>* results, const char16_t* pattern, uint32_t flags) {
    ASSERT_TEXT(results, "results");
    ASSERT_TEXT(pattern, "pattern");
    if (results->Chunk() < 64) results->SetChunk(64);
    char16_t dir[PATH_MAX_CHARS];
    PathRemoveFileName(dir, pattern, arrsize(dir));
    const char16_t* namePattern = PathFindFileName(pattern);
    bool recurse = (flags & PATH_FIND_RECURSE) || StrStr(namePattern, u"**");
    PathFindIn(results, dir, namePattern, flags, recurse);
}
