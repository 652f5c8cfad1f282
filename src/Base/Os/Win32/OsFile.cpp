/*
 * Offers Windows-style file calls on top of POSIX ones. Paths arrive as 16-bit text, pass through
 * OsFileNative to become UTF-8, and go to the system call; a failing call has its errno translated
 * into the thread's last error. Searches keep an open folder and a name pattern in an OsFindObj
 * from OsFindFirstFile until OsFindClose. The current, temporary and full path getters return the
 * length when the text fits and the size needed when it does not.
 */
#include "Base/Os/Win32/OsFile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "Base/Os/Win32/OsError.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

// 100 ns units from 1601-01-01 to 1970-01-01, in seconds.
static const int64_t OS_FILE_UNIX_EPOCH_SECONDS = 11644473600;

// Owned by the caller of OsFindFirstFile and released by OsFindClose.
struct OsFindObj {
    DIR* dir;
    char16_t pattern[NAME_MAX + 1];
};

// Records the failed system call's error for the caller; the only place errno is read.
static bool OsFileFail() {
    // Must run directly after the failed call, before another call can change errno. The constant
    // false lets callers write "call == 0 || OsFileFail()".
    OsSetLastError(OsErrorFromErrno(errno));
    return false;
}

static bool OsFileFailWith(uint32_t error) {
    OsSetLastError(error);
    return false;
}

// The UTF-8 form of path; false (with the last error set) when there is none.
static bool OsFileNative(const char16_t* path, char (&native)[PATH_MAX]) {
    if (!path || !*path) return OsFileFailWith(OS_ERROR_PATH_NOT_FOUND);
    if (!PathToNative(path, native, sizeof(native))) return OsFileFailWith(OS_ERROR_FILENAME_EXCED_RANGE);
    return true;
}

// Copies UTF-8 text out with the sizing rule of the path getters: the length when it
// fits, else the size needed with the terminator and an empty dst.
static uint32_t OsFileCopyOut(const char* text, uint32_t dstChars, char16_t* dst) {
    char16_t wide[PATH_MAX];
    uint32_t len = StrUtf8ToUnicode(wide, text, PATH_MAX);
    // The result tells the cases apart: "/tmp/" has 5 characters, so dstChars 6 returns 5, while
    // dstChars 5 returns 6, more than was offered.
    if (len + 1 > dstChars) {
        if (dstChars) dst[0] = 0;
        return len + 1;
    }
    StrCopy(dst, wide, dstChars);
    return len;
}

bool OsDeleteFile(const char16_t* path) {
    char native[PATH_MAX];
    if (!OsFileNative(path, native)) return false;
    // unlink removes a link itself, not its target, and refuses a directory, which callers see as
    // OS_ERROR_ACCESS_DENIED.
    return unlink(native) == 0 || OsFileFail();
}

bool OsMoveFile(const char16_t* from, const char16_t* to) {
    char nativeFrom[PATH_MAX], nativeTo[PATH_MAX];
    if (!OsFileNative(from, nativeFrom) || !OsFileNative(to, nativeTo)) return false;
    // A plain rename would silently replace an existing target; this form tests and renames in one
    // step. A move to another file system fails, as nothing is copied.
    if (renameat2(AT_FDCWD, nativeFrom, AT_FDCWD, nativeTo, RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL) return OsFileFail();
    // File systems without the no-replace rename: check, then rename.
    struct stat st;
    // lstat makes a dangling link count as an existing target.
    if (lstat(nativeTo, &st) == 0) return OsFileFailWith(OS_ERROR_ALREADY_EXISTS);
    return rename(nativeFrom, nativeTo) == 0 || OsFileFail();
}

bool OsCreateDirectory(const char16_t* path) {
    char native[PATH_MAX];
    if (!OsFileNative(path, native)) return false;
    return mkdir(native, 0777) == 0 || OsFileFail();  // the umask decides the permissions
}

bool OsRemoveDirectory(const char16_t* path) {
    char native[PATH_MAX];
    if (!OsFileNative(path, native)) return false;
    return rmdir(native) == 0 || OsFileFail();
}

static uint64_t OsFileTimeFrom(int64_t seconds, uint32_t nanoseconds) {
    int64_t since1601 = seconds + OS_FILE_UNIX_EPOCH_SECONDS;
    // Times before 1601 cannot be expressed and become 0. The Unix epoch itself gives
    // 116444736000000000.
    if (since1601 < 0) return 0;
    return (uint64_t)since1601 * 10000000ull + nanoseconds / 100;
}

static uint32_t OsFileAttributesFrom(uint32_t mode) {
    uint32_t attributes = 0;
    if (S_ISDIR(mode)) attributes |= OS_FILE_ATTRIBUTE_DIRECTORY;
    if (!(mode & S_IWUSR)) attributes |= OS_FILE_ATTRIBUTE_READONLY;
    // The normal attribute stands only alone: a 0644 file is normal, a 0555 folder is directory
    // plus read-only. Only the owner's write bit is looked at.
    return attributes ? attributes : OS_FILE_ATTRIBUTE_NORMAL;
}

// '*' matches any run of characters, '?' one character, anything else itself.
static bool OsFindMatch(const char16_t* pattern, const char16_t* name) {
    const char16_t* star = nullptr;
    const char16_t* resume = nullptr;
    while (*name) {
        // Remembers the latest star and where its run ends in the name, starting with an empty
        // run. Earlier stars need no second try, because the latest one can take up whatever
        // follows.
        if (*pattern == u'*') {
            star = pattern++;
            resume = name;
        } else if (*pattern && (*pattern == u'?' || *pattern == *name)) {
            ++pattern;
            ++name;
        } else if (star) {
            // On a mismatch the star takes one more character and matching restarts behind it.
            // With "*.txt" and "a.b.txt" the run grows from nothing to "a.b" before the rest fits.
            pattern = star + 1;
            name = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == u'*') ++pattern;
    // The name is used up, so only stars may be left: "a*" matches "a", "a?" does not.
    return !*pattern;
}

// Fills data from the folder's next matching entry; false at the end.
static bool OsFindNextEntry(HOsFind find, OsFindData* data) {
    // Entries come in the order the system gives them, including "." and ".." when the pattern
    // matches them. data is written only for the entry that is returned, so it stays untouched at
    // the end.
    while (struct dirent* entry = readdir(find->dir)) {
        char16_t name[arrsize(data->name)];
        StrUtf8ToUnicode(name, entry->d_name, arrsize(name));
        if (!OsFindMatch(find->pattern, name)) continue;
        // A link is described by what it points at, and marked, so that a recursive search
        // can leave linked folders alone; a dangling link is described by itself.
        struct statx st;
        int dirFd = dirfd(find->dir);
        uint32_t mask = STATX_BASIC_STATS | STATX_BTIME;
        bool link = entry->d_type == DT_LNK;
        // Some file systems do not report the entry's type with its name, so it takes a separate
        // query.
        if (entry->d_type == DT_UNKNOWN) {
            if (statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, STATX_TYPE, &st) != 0) continue;
            link = S_ISLNK(st.stx_mode);
        }
        if (statx(dirFd, entry->d_name, 0, mask, &st) != 0 &&
            statx(dirFd, entry->d_name, AT_SYMLINK_NOFOLLOW, mask, &st) != 0)
            continue;  // gone since the folder was read
        MemZero(data, sizeof(*data));
        data->attributes = OsFileAttributesFrom(st.stx_mode);
        // The normal attribute has to go once another one is set.
        if (link) data->attributes = (data->attributes & ~OS_FILE_ATTRIBUTE_NORMAL) | OS_FILE_ATTRIBUTE_REPARSE_POINT;
        // Not every file system records a creation time; the last write time stands in for it.
        const struct statx_timestamp& born = (st.stx_mask & STATX_BTIME) ? st.stx_btime : st.stx_mtime;
        data->creationTime = OsFileTimeFrom(born.tv_sec, born.tv_nsec);
        data->lastAccessTime = OsFileTimeFrom(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
        data->lastWriteTime = OsFileTimeFrom(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
        data->size = S_ISDIR(st.stx_mode) ? 0 : st.stx_size;
        StrCopy(data->name, name, arrsize(data->name));
        return true;
    }
    return false;
}

HOsFind OsFindFirstFile(const char16_t* pattern, OsFindData* data) {
    ASSERT(pattern);
    ASSERT(data);
    const char16_t* namePattern = PathFindFileName(pattern);
    char16_t dir[PATH_MAX_CHARS];
    uint32_t dirChars = (uint32_t)(namePattern - pattern);
    // A pattern without a folder part searches the current directory.
    if (!dirChars) {
        StrCopy(dir, u".", arrsize(dir));
    } else if (dirChars < arrsize(dir)) {
        // For "/a/b*.txt" the name starts at index 3, so the size 4 copies "/a/" and the
        // terminator.
        StrCopy(dir, pattern, dirChars + 1);  // keeps the slash, so "/" stays the root
    } else {
        OsFileFailWith(OS_ERROR_FILENAME_EXCED_RANGE);
        return nullptr;
    }
    // A longer pattern would not fit in OsFindObj.
    if (!*namePattern || StrLen(namePattern) > NAME_MAX) {
        OsFileFailWith(OS_ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    char native[PATH_MAX];
    if (!OsFileNative(dir, native)) return nullptr;
    DIR* folder = opendir(native);
    if (!folder) {
        OsFileFail();
        return nullptr;
    }
    HOsFind find = new OsFindObj;
    find->dir = folder;
    // By Windows custom "*.*" means every name; taken literally it would miss names without a dot.
    StrCopy(find->pattern, StrCmp(namePattern, u"*.*") ? namePattern : u"*", arrsize(find->pattern));
    // The first match is read at once, so a returned handle comes with filled data. The error is
    // set after the close, so that it is the one the caller sees.
    if (!OsFindNextEntry(find, data)) {
        OsFindClose(find);
        OsFileFailWith(OS_ERROR_FILE_NOT_FOUND);
        return nullptr;
    }
    return find;
}

bool OsFindNextFile(HOsFind find, OsFindData* data) {
    ASSERT(find);
    ASSERT(data);
    // The end of the folder leaves the handle open; the caller still has to close it.
    return OsFindNextEntry(find, data) || OsFileFailWith(OS_ERROR_NO_MORE_FILES);
}

void OsFindClose(HOsFind find) {
    if (!find) return;
    closedir(find->dir);
    delete find;
}

uint32_t OsGetFileAttributes(const char16_t* path) {
    char native[PATH_MAX];
    struct stat st;
    if (!OsFileNative(path, native)) return OS_INVALID_FILE_ATTRIBUTES;
    // stat follows links, so the attributes are the target's, with no mark for the link as a
    // search gives.
    if (stat(native, &st) != 0) {
        OsFileFail();
        return OS_INVALID_FILE_ATTRIBUTES;
    }
    return OsFileAttributesFrom(st.st_mode);
}

bool OsSetFileAttributes(const char16_t* path, uint32_t attributes) {
    char native[PATH_MAX];
    struct stat st;
    if (!OsFileNative(path, native)) return false;
    if (stat(native, &st) != 0) return OsFileFail();
    // Read-only takes every write permission away; clearing it gives the owner's back.
    mode_t mode = st.st_mode & 07777;
    // Only the read-only bit is acted on. 0666 becomes 0444 when set and 0644 when cleared again:
    // write permission for group and others does not come back.
    mode = (attributes & OS_FILE_ATTRIBUTE_READONLY) ? (mode & ~(mode_t)0222) : (mode | S_IWUSR);
    return chmod(native, mode) == 0 || OsFileFail();
}

uint32_t OsGetFullPathName(const char16_t* path, uint32_t dstChars, char16_t* dst, char16_t** filePart) {
    ASSERT(path);
    if (filePart) *filePart = nullptr;
    char16_t full[PATH_MAX_CHARS * 2];
    if (!PathFromString(full, path, arrsize(full))) {
        OsFileFailWith(OS_ERROR_FILENAME_EXCED_RANGE);
        return 0;
    }
    uint32_t len = StrLen(full);
    if (len + 1 > dstChars) {
        if (dstChars) dst[0] = 0;
        return len + 1;
    }
    StrCopy(dst, full, dstChars);
    char16_t* name = (char16_t*)PathFindFileName(dst);
    // Points into dst, so it lives as long as the caller's buffer. It stays null when the path did
    // not fit or ends without a file name.
    if (filePart && *name) *filePart = name;
    return len;
}

uint32_t OsGetCurrentDirectory(uint32_t dstChars, char16_t* dst) {
    char cwd[PATH_MAX];
    if (!getcwd(cwd, sizeof(cwd))) {
        OsFileFail();
        return 0;
    }
    return OsFileCopyOut(cwd, dstChars, dst);
}

bool OsSetCurrentDirectory(const char16_t* dir) {
    ASSERT_TEXT(dir, "dir");
    char native[PATH_MAX];
    if (!OsFileNative(dir, native)) return false;
    // The current directory belongs to the whole process, so this changes what relative paths mean
    // on every thread.
    return chdir(native) == 0 || OsFileFail();
}

// The home folder: $HOME when absolute, else the password database's entry.
static bool OsFileHome(char (&home)[PATH_MAX]) {
    const char* env = getenv("HOME");
    // A relative $HOME is ignored, as its meaning would change with the current directory.
    if (env && env[0] == '/') return StrCopyA(home, env, PATH_MAX) > 1;
    struct passwd pw;
    struct passwd* found = nullptr;
    char buffer[4096];
    if (getpwuid_r(geteuid(), &pw, buffer, sizeof(buffer), &found) != 0 || !found || !found->pw_dir) return false;
    return found->pw_dir[0] == '/' && StrCopyA(home, found->pw_dir, PATH_MAX) > 1;
}

uint32_t OsGetPersonalFolder(uint32_t dstChars, char16_t* dst) {
    // The bound is a demand on the caller; unlike the getters with the sizing rule, this one
    // returns 0 for every failure and leaves dst empty.
    ASSERT_TEXT(dstChars >= PATH_MAX_CHARS, "chars>=MAX_PATH");
    dst[0] = 0;
    char folder[PATH_MAX];
    const char* documents = getenv("XDG_DOCUMENTS_DIR");
    if (documents && documents[0] == '/') {
        if (StrCopyA(folder, documents, PATH_MAX) <= 1) return 0;
    } else {
        if (!OsFileHome(folder)) return 0;
        StrCatA(folder, "/Documents", PATH_MAX);
        if (StrLenA(folder) + 1 >= PATH_MAX) return 0;
    }
    char16_t wide[PATH_MAX];
    uint32_t len = StrUtf8ToUnicode(wide, folder, PATH_MAX);
    // Paths over the layer's own limit are refused even when dst could hold them.
    if (len + 1 > dstChars || len + 1 > PATH_MAX_CHARS) return 0;
    // The folder is created if need be, so a path that is returned exists.
    if (PathCreateDirectory(wide, PATH_CREATE_PARENTS) != 0) return 0;
    StrCopy(dst, wide, dstChars);
    return len;
}

uint32_t OsGetTempPath(uint32_t dstChars, char16_t* dst) {
    char folder[PATH_MAX];
    const char* env = getenv("TMPDIR");
    // The bound of PATH_MAX - 1 leaves room for the slash added below: "/var/tmp" becomes
    // "/var/tmp/". An unset, relative or unusable value falls back to /tmp/.
    if (!env || env[0] != '/' || StrCopyA(folder, env, PATH_MAX - 1) <= 1) StrCopyA(folder, "/tmp/", PATH_MAX);
    uint32_t len = StrLenA(folder);
    if (folder[len - 1] != '/') StrCatA(folder, "/", PATH_MAX);
    return OsFileCopyOut(folder, dstChars, dst);
}

uint64_t OsGetDiskFreeSpace(const char16_t* path) {
    char native[PATH_MAX];
    if (!OsFileNative(path, native)) return 0;
    // A folder written with or without its trailing slash names the same file system.
    uint32_t len = StrLenA(native);
    // With the slash the path must name a folder; a plain file fails and gives 0.
    if (native[len - 1] != '/') {
        if (len + 2 > sizeof(native)) return 0;
        native[len] = '/';
        native[len + 1] = 0;
    }
    struct statvfs fs;
    if (statvfs(native, &fs) != 0) {
        OsFileFail();
        return 0;
    }
    // Blocks reserved for the superuser are in f_bfree but not in f_bavail, so the smaller count
    // is what this process can fill.
    uint64_t blocks = fs.f_bavail < fs.f_bfree ? fs.f_bavail : fs.f_bfree;
    // Both counts are in units of f_frsize: 1000 blocks of 4096 give 4096000 bytes. A full disk
    // also returns 0, but without setting the last error.
    return blocks * fs.f_frsize;
}

// Ignores the path and leaves the permissions as they are.
void OsFileAllowEveryone(const char16_t*) {}
