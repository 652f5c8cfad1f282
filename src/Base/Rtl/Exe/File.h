// File objects: one interface for files inside a data archive (named by an archive file
// id and a stream) and for standalone files of the system (named by a path). A file is
// reached through an HFile handle, an archive through an HArchive handle; their openers
// close them with HandleClose. An archive object lives as long as any handle or file
// object refers to it.
// The default archive and the search list of added archives belong to the default
// context: they change only there (start-up and shutdown) and are read without a lock.
// Everything else may be called from any thread; data locks wait for reads and may not
// be taken on an I/O worker.
#pragma once

#include <cstdint>

#include "Base/Rtl/Exe/ExeArchive.h"
#include "Base/Rtl/Handle.h"

HANDLE_TYPE(HFile);
HANDLE_TYPE(HArchive);

struct ExeFileArchive;
struct ExeStandaloneFile;

// Open flags.
constexpr uint32_t FILE_OPEN_READ = 1;
constexpr uint32_t FILE_OPEN_WRITE = 2;
constexpr uint32_t FILE_OPEN_SAFE = 4;       // standalone writes use the safe rewrite order
constexpr uint32_t FILE_OPEN_READ_ONLY = 8;  // ArchiveOpen: never ask for write access

// Error codes of the optional error out-parameter; the archive file manager's codes
// (IO_ERROR_*, EXE_FILE_ERROR_*) pass through.
enum FileError : uint32_t {
    FILE_ERROR_NONE = 0,
    FILE_ERROR_NO_PATH = 1,  // no path, or no archive
    FILE_ERROR_NOT_FOUND = 2,
    FILE_ERROR_BAD_PATH = 3,  // cannot be made a full path
};

constexpr uint32_t FILE_ACCESS_KEY = HandleKey('f', 'i', 'l', 'e');

// An archive file id written as a path: two 16-bit characters of at least 0x100, and a
// third for a stream other than 0. Every function that takes a path takes one of these.
void MakeArchiveFilePath(uint32_t fileId, char16_t out[3]);
void MakeArchiveFilePathEx(uint32_t fileId, uint32_t stream, char16_t out[4]);
// The file id named by an archive file id path, or 0 for an ordinary path.
uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream);

// Opening. Null with *error set when the file cannot be opened. An archive file id path
// opens that id in the default archive (then the added ones); any other path opens a
// standalone file, relative paths from the current directory. A null archive means the
// default archive, and for reading the added archives after it, newest first.
HFile FileOpen(const char16_t* path, uint32_t flags, uint32_t* error);
HFile FileOpenInArchive(HArchive archive, uint32_t fileId, uint32_t stream, uint32_t flags, uint32_t* error);
HFile FileOpenId(uint32_t fileId, uint32_t flags, uint32_t* error);

// Archives. Open: a writable one (FILE_OPEN_WRITE) is created, repaired or made anew as
// needed; *error is non-zero also on success when only read access was had.
HArchive ArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error, ArchiveProgressProc repairProgress);
void ArchiveSetDefault(HArchive archive);  // null: none
void ArchiveAdd(HArchive archive);         // appended to the search list
// What is under a file or archive object: exactly one of the two is set.
struct FileStorage {
    ExeFileArchive* archive;
    ExeStandaloneFile* standalone;
};
FileStorage ArchiveGetStorage(HFile file);
FileStorage ArchiveGetStorage(HArchive archive);
// Deferred: the archive (the default one when null) stops committing after every change;
// set back, it commits what waits.
void ArchiveSetDeferredWrite(HArchive archive, bool deferred);

// Data. Lock returns the whole contents (FILE_OPEN_READ), waiting for the read; each
// lock needs its unlock. LockText returns the contents as 16-bit text beginning with
// U+FEFF (*chars counts its units), converting 8-bit and big-endian text.
const void* FileLockData(HFile file, uint32_t* bytes);
const char16_t* FileLockText(HFile file, uint32_t* chars);
void FileUnlockData(HFile file, const void* data);
bool FileIsReady(HFile file);  // no read of the data is pending
// Replaces the contents (FILE_OPEN_WRITE).
void FileWrite(HFile file, const void* data, uint32_t bytes);
uint64_t FileGetTime(HFile file);  // last-write time (file time) of the file, or its archive, at open

// Ids. A null archive is the default one, searched first, then (for the Exists calls
// newest first, for the range oldest first) the added ones.
bool FileExists(const char16_t* path, uint32_t* error);
bool FileExistsId(HArchive archive, uint32_t fileId, uint32_t stream);
bool FileExistsPath(HArchive archive, const char16_t* idPath);
// The lowest and highest file ids sharing fileId's contents; false with both 0.
bool FileGetIdRange(HArchive archive, uint32_t fileId, uint32_t* lowestFileId, uint32_t* highestFileId);
bool FileDelete(HArchive archive, uint32_t fileId);
