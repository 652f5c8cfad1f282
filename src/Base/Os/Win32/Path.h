// Path utilities of the operating-system layer. Paths are 16-bit text that uses '/'
// between components; a '\' is taken as '/'. Every destination has a size in characters
// and is always terminated (cut when it is too small). There are no drives on this
// system: a drive part of a split path is always empty. Any thread; the current-directory
// calls affect the process.
#pragma once

#include <cstdint>

template <typename T>
class Array;

constexpr uint32_t PATH_MAX_CHARS = 260;
constexpr uint32_t PATH_PART_CHARS = 256;  // each part of a split path, terminator included

// PathCreateDirectory flags.
constexpr uint32_t PATH_CREATE_PARENTS = 1;        // create every missing parent too
constexpr uint32_t PATH_CREATE_FAIL_EXISTING = 2;  // an existing directory is a failure
constexpr uint32_t PATH_CREATE_OS_ERROR = 4;       // return the system's error instead of a code
constexpr uint32_t PATH_CREATE_FOR_FILE = 8;       // the path names a file: create its folder

// PathMakeRelative flags.
constexpr uint32_t PATH_IS_DIRECTORY = 2;  // the path names a folder, not a file in it

// PathFindFiles flags.
constexpr uint32_t PATH_FIND_FILES = 1;
constexpr uint32_t PATH_FIND_DIRECTORIES = 2;
constexpr uint32_t PATH_FIND_HIDDEN = 4;    // names beginning with '.'
constexpr uint32_t PATH_FIND_SYSTEM = 8;    // none on this system
constexpr uint32_t PATH_FIND_RECURSE = 16;  // also when the pattern holds "**"

// PathFindFilesEntry kinds.
constexpr uint32_t PATH_KIND_FILE = 1;
constexpr uint32_t PATH_KIND_DIRECTORY = 2;
constexpr uint32_t PATH_KIND_HIDDEN = 4;
constexpr uint32_t PATH_KIND_SYSTEM = 8;

struct PathFindFilesEntry {
    uint32_t kind;           // PATH_KIND_*
    uint64_t size;           // bytes
    uint64_t lastWriteTime;  // file time
    char16_t path[PATH_MAX_CHARS];
};

// The executable's full path (also the program's own module) / its folder (ending in
// '/'). Empty on failure, which is logged.
void PathGetExePath(char16_t* dst, uint32_t dstChars);
void PathGetModulePath(char16_t* dst, uint32_t dstChars);
void PathGetExeDir(char16_t* dst, uint32_t dstChars);
void PathSetCurrentToExeDir();
// The user's documents folder: its length, or 0 (logged) and an empty dst.
uint32_t PathGetPersonalDir(char16_t* dst, uint32_t dstChars);
// The temporary folder ending in '/', or "/tmp/" (cut to fit) when it cannot be had.
void PathGetTempDir(char16_t* dst, uint32_t dstChars);

// The full path of src, relative to the current directory, with "." and ".." resolved.
// 1, or 0 and an empty dst when it fails or does not fit. dst may equal src.
int PathFromString(char16_t* dst, const char16_t* src, uint32_t dstChars);

// The same relative to baseDir instead of the current directory (which is left alone).
int PathFromStringRelative(char16_t* dst, const char16_t* path, uint32_t dstChars, const char16_t* baseDir);
// The way from `from` to `to` (full paths; each taken as its folder unless its flags have
// PATH_IS_DIRECTORY): "./" or one "../" per folder to climb, then the rest of to. 1, or
// 0 and an empty dst when they share no folder or it does not fit.
int PathMakeRelative(char16_t* dst, uint32_t dstChars, const char16_t* from, uint32_t fromFlags, const char16_t* to,
                     uint32_t toFlags);

// Building and taking apart. Make joins the parts that are given (null or empty parts are
// left out): a '/' after dir when it has none, fname without a leading slash, a '.' before
// ext when it has none; dst may be none of the parts. Split fills each part that is asked
// for (PATH_PART_CHARS each): dir up to and including the last slash, ext from the last
// '.' after it, fname the rest.
void PathMake(char16_t* dst, uint32_t dstChars, const char16_t* drive, const char16_t* dir, const char16_t* fname,
              const char16_t* ext);
void PathSplit(const char16_t* path, char16_t* drive, char16_t* dir, char16_t* fname, char16_t* ext);
// dir joined with name, one '/' between them (dst may equal an input).
void PathCombine(char16_t* dst, const char16_t* dir, const char16_t* name, uint32_t dstChars);
void PathRemoveFileName(char16_t* dst, const char16_t* src, uint32_t dstChars);  // the folder, ending in '/'
void PathGetFileName(char16_t* dst, const char16_t* src, uint32_t dstChars);     // name and extension
void PathRemoveExtension(char16_t* dst, const char16_t* src, uint32_t dstChars);
void PathSetExtension(char16_t* dst, const char16_t* src, const char16_t* ext, uint32_t dstChars);
void PathSetDefaultExtension(char16_t* dst, const char16_t* src, const char16_t* ext,
                             uint32_t dstChars);          // when it has none
const char16_t* PathFindFileName(const char16_t* path);   // after the last '/' or '\'
const char16_t* PathFindExtension(const char16_t* path);  // the last '.' of the file name, else the end
bool PathIsRelative(const char16_t* path);                // not beginning with a slash; "" is relative

// 0 on success; without PATH_CREATE_OS_ERROR: 2 access denied, 3 a file is in the way,
// 4 the directory exists and PATH_CREATE_FAIL_EXISTING was given, 1 any other failure.
uint32_t PathCreateDirectory(const char16_t* path, uint32_t flags);
// Removes an empty folder; PATH_CREATE_PARENTS: also each parent that becomes empty;
// PATH_CREATE_FOR_FILE: path names a file in the folder. Links are never followed.
void PathRemoveDirectory(const char16_t* path, uint32_t flags);
bool PathDeleteFile(const char16_t* path);
bool PathIsFile(const char16_t* path);  // exists and is not a directory

// Appends an entry for every match of pattern (a folder, then a name with '*' and '?')
// that the PATH_FIND_* flags let through, never "." or ".."; recursing into subfolders
// with the same name pattern when asked. A failed search other than nothing found is
// logged; the last error (OsError.h) is left as the search set it.
void PathFindFiles(Array<PathFindFilesEntry>* results, const char16_t* pattern, uint32_t flags);

// The path as the system's 8-bit (UTF-8) name; false when it does not fit.
bool PathToNative(const char16_t* path, char* dst, uint32_t dstBytes);
