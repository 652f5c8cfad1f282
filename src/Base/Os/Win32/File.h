// File objects: one interface for files inside a data archive (named by an archive file
// id) and for standalone files of the system (named by a path). A file is reached through
// an HFile handle that its opener closes with HandleClose.
#pragma once

#include <cstdint>

#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HFile);

// Open flags.
constexpr uint32_t FILE_OPEN_READ = 1;
constexpr uint32_t FILE_OPEN_WRITE = 2;
constexpr uint32_t FILE_OPEN_SAFE = 4;  // standalone writes use the safe rewrite order

// Error codes of the optional error out-parameter.
enum FileError : uint32_t {
    FILE_ERROR_NONE = 0,
    FILE_ERROR_NO_PATH = 1,
    FILE_ERROR_NOT_FOUND = 2,
    FILE_ERROR_BAD_PATH = 3,
};

constexpr uint32_t FILE_ACCESS_KEY = HandleKey('f', 'i', 'l', 'e');

// An archive file id written as a path: two 16-bit characters of at least 0x100, and a
// third for a stream other than 0. Every function that takes a path takes one of these.
void MakeArchiveFilePath(uint32_t fileId, char16_t out[3]);
void MakeArchiveFilePathEx(uint32_t fileId, uint32_t stream, char16_t out[4]);
// The file id named by an archive file id path, or 0 for an ordinary path.
uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream);

// Null with *error set when the file cannot be opened.
HFile FileOpen(const char16_t* path, uint32_t flags, uint32_t* error);
// The whole contents; needs FILE_OPEN_READ. Valid until FileUnlockData.
const void* FileLockData(HFile file, uint32_t* bytes);
void FileUnlockData(HFile file, const void* data);
