#include "Base/Os/Win32/Path.h"

#include <cerrno>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Str.h"

static bool PathIsSlash(char16_t c) { return c == u'/' || c == u'\\'; }

bool PathToNative(const char16_t* path, char* dst, uint32_t dstBytes) {
    uint32_t need = StrUtf8Size(path);
    if (need > dstBytes) return false;
    StrUnicodeToUtf8(dst, path, dstBytes);
    for (char* p = dst; *p; ++p)
        if (*p == '\\') *p = '/';
    return true;
}

void PathGetExePath(char16_t* dst, uint32_t dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) {
        LogMsgA(LOG_ERROR, "GetModuleName() failed %#x", (unsigned)errno);
        dst[0] = 0;
        return;
    }
    exe[n] = 0;
    StrUtf8ToUnicode(dst, exe, dstChars);
}

void PathGetExeDir(char16_t* dst, uint32_t dstChars) {
    PathGetExePath(dst, dstChars);
    char16_t* name = (char16_t*)PathFindFileName(dst);
    *name = 0;
}

void PathSetCurrentToExeDir() {
    char16_t dir[PATH_MAX_CHARS];
    PathGetExeDir(dir, PATH_MAX_CHARS);
    char native[PATH_MAX_CHARS * 3];
    if (dir[0] && PathToNative(dir, native, sizeof(native))) {
        if (chdir(native) != 0) LogMsgA(LOG_ERROR, "SetCurrentDirectory() failed %#x", (unsigned)errno);
    }
}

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

void PathCombine(char16_t* dst, const char16_t* dir, const char16_t* name, uint32_t dstChars) {
    ASSERT(dst);
    ASSERT(dstChars);
    char16_t joined[PATH_MAX_CHARS * 2];
    StrCopy(joined, dir, arrsize(joined));
    uint32_t len = StrLen(joined);
    while (PathIsSlash(*name)) ++name;
    if (len && !PathIsSlash(joined[len - 1]) && len + 1 < arrsize(joined)) {
        joined[len++] = u'/';
        joined[len] = 0;
    }
    StrCat(joined, name, arrsize(joined));
    for (char16_t* c = joined; *c; ++c)
        if (*c == u'\\') *c = u'/';
    StrCopy(dst, joined, dstChars);
}

const char16_t* PathFindFileName(const char16_t* path) {
    const char16_t* name = path;
    for (const char16_t* p = path; *p; ++p)
        if (PathIsSlash(*p)) name = p + 1;
    return name;
}

const char16_t* PathFindExtension(const char16_t* path) {
    const char16_t* name = PathFindFileName(path);
    const char16_t* dot = StrRChr(name, u'.');
    return dot ? dot : name + StrLen(name);
}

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
    uint32_t len = StrLenA(native);
    while (len > 1 && native[len - 1] == '/') native[--len] = 0;
    if (flags & PATH_CREATE_PARENTS) {
        for (uint32_t i = 1; i < len; ++i) {
            if (native[i] != '/') continue;
            native[i] = 0;
            mkdir(native, 0777);  // the umask decides the final permissions
            native[i] = '/';
        }
    }
    if (mkdir(native, 0777) == 0) return 0;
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
    return PathToNative(path, native, sizeof(native)) && stat(native, &st) == 0 && !S_ISDIR(st.st_mode);
}
