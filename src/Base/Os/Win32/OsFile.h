// File-system calls of the operating-system layer in 16-bit paths: files, directories,
// searches, attributes, the current directory, the documents and temporary folders and
// free disk space. Any thread. Paths use '/' ('\' is taken as '/') and go to the system
// as UTF-8. A failing call sets the thread's last error (OsError.h).
// Not here: sharing modes and overlapped I/O (the asynchronous file layer has those), and
// security descriptors: what is created gets the default permissions.
#pragma once

#include <cstdint>

// File attribute bits, with their Windows values. Only the read-only bit can be set: it
// stands for the owner's write permission.
constexpr uint32_t OS_FILE_ATTRIBUTE_READONLY = 0x01;
constexpr uint32_t OS_FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr uint32_t OS_FILE_ATTRIBUTE_NORMAL = 0x80;  // a file without any other bit
// In a search only: the entry is a symbolic link; its other bits describe what it points at.
constexpr uint32_t OS_FILE_ATTRIBUTE_REPARSE_POINT = 0x400;
constexpr uint32_t OS_INVALID_FILE_ATTRIBUTES = 0xFFFFFFFF;

// One entry of a search. Times are file times (100 ns units since 1601-01-01 UTC); the
// creation time is the birth time where the file system keeps one, else the last write.
struct OsFindData {
    uint32_t attributes;
    uint64_t creationTime;
    uint64_t lastAccessTime;
    uint64_t lastWriteTime;
    uint64_t size;
    uint32_t reserved0;  // always 0
    uint32_t reserved1;
    char16_t name[260];
    char16_t shortName[14];  // always empty: there are no short names
};

struct OsFindObj;
typedef OsFindObj* HOsFind;

// Files and directories; true on success.
bool OsDeleteFile(const char16_t* path);
bool OsMoveFile(const char16_t* from, const char16_t* to);  // fails when `to` exists or lies on another device
bool OsCreateDirectory(const char16_t* path);               // one level; fails when it exists
bool OsRemoveDirectory(const char16_t* path);               // must be empty

// A search over one folder: pattern is a path whose last component may hold '*' (any
// characters) and '?' (one character); "*.*" matches every name. Names compare exactly.
// Every entry the folder lists that matches is returned, "." and ".." and dot files
// included: callers skip what they do not want. First: null with OS_ERROR_FILE_NOT_FOUND
// when nothing matches. Next: false with OS_ERROR_NO_MORE_FILES at the end. The opener
// closes the search with OsFindClose (null is ignored).
HOsFind OsFindFirstFile(const char16_t* pattern, OsFindData* data);
bool OsFindNextFile(HOsFind find, OsFindData* data);
void OsFindClose(HOsFind find);

// Attributes, or OS_INVALID_FILE_ATTRIBUTES when the path does not exist.
uint32_t OsGetFileAttributes(const char16_t* path);
// Sets or clears the read-only bit; the other bits are ignored.
bool OsSetFileAttributes(const char16_t* path, uint32_t attributes);

// The absolute form of path with "." and ".." resolved (the file system is not asked).
// Returns the length without terminator; when dst is too small, the size it needs with
// the terminator, and dst empty; 0 on failure. *filePart (when given) points at the last
// component in dst, or is null when the path ends in '/'.
uint32_t OsGetFullPathName(const char16_t* path, uint32_t dstChars, char16_t* dst, char16_t** filePart);

// The current directory, sizes as OsGetFullPathName. A null dir fails "dir".
uint32_t OsGetCurrentDirectory(uint32_t dstChars, char16_t* dst);
bool OsSetCurrentDirectory(const char16_t* dir);

// The user's documents folder: $XDG_DOCUMENTS_DIR when it is an absolute path, else
// "Documents" in the home folder; created when missing. dstChars below 260 fails
// "chars>=MAX_PATH". The length, or 0 and an empty dst on failure.
uint32_t OsGetPersonalFolder(uint32_t dstChars, char16_t* dst);
// The temporary folder, ending in '/': $TMPDIR when it is an absolute path, else "/tmp/".
// Sizes as OsGetFullPathName.
uint32_t OsGetTempPath(uint32_t dstChars, char16_t* dst);

// Bytes free to this user on the file system holding path (a folder): the smaller of
// the bytes available to unprivileged users and all free bytes; 0 on failure.
uint64_t OsGetDiskFreeSpace(const char16_t* path);

// Files are never opened to every user: this changes nothing, and says nothing either,
// since every start calls it for the data archive.
void OsFileAllowEveryone(const char16_t* path);
