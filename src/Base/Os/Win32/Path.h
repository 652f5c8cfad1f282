// Path utilities of the operating-system layer. Paths are 16-bit text that uses '/'
// between components; a '\' is taken as '/'. Every destination has a size in characters
// and is always terminated. Any thread; the current-directory calls affect the process.
#pragma once

#include <cstdint>

constexpr uint32_t PATH_MAX_CHARS = 260;

// PathCreateDirectory flags.
constexpr uint32_t PATH_CREATE_PARENTS = 1;        // create every missing parent too
constexpr uint32_t PATH_CREATE_FAIL_EXISTING = 2;  // an existing directory is a failure
constexpr uint32_t PATH_CREATE_OS_ERROR = 4;       // return the system's error instead of a code
constexpr uint32_t PATH_CREATE_FOR_FILE = 8;       // the path names a file: create its folder

// The executable's full path / its folder (ending in '/'). Empty on failure.
void PathGetExePath(char16_t* dst, uint32_t dstChars);
void PathGetExeDir(char16_t* dst, uint32_t dstChars);
void PathSetCurrentToExeDir();

// The full path of src, relative to the current directory, with "." and ".." resolved.
// 1, or 0 and an empty dst when it fails or does not fit. dst may equal src.
int PathFromString(char16_t* dst, const char16_t* src, uint32_t dstChars);

// dir joined with name, one '/' between them (dst may equal an input).
void PathCombine(char16_t* dst, const char16_t* dir, const char16_t* name, uint32_t dstChars);
const char16_t* PathFindFileName(const char16_t* path);   // after the last '/' or '\'
const char16_t* PathFindExtension(const char16_t* path);  // the last '.' of the file name, else the end

// 0 on success; without PATH_CREATE_OS_ERROR: 2 access denied, 3 a file is in the way,
// 4 the directory exists and PATH_CREATE_FAIL_EXISTING was given, 1 any other failure.
uint32_t PathCreateDirectory(const char16_t* path, uint32_t flags);
bool PathIsFile(const char16_t* path);  // exists and is not a directory

// The path as the system's 8-bit (UTF-8) name; false when it does not fit.
bool PathToNative(const char16_t* path, char* dst, uint32_t dstBytes);
