// The archive file manager: between the file objects (File.h) and the disk. It opens
// system files for asynchronous I/O either as data archives (tables kept by the archive
// manager, ExeArchive.h) or as standalone files read and written whole, and keeps one
// shared, reference-counted buffer per open archive stream and per standalone file.
// Archive streams are read asynchronously (small ones at once, on the opening thread) and
// checked against their CRC when the read completes; data written into an archive is
// compressed when that saves at least 8 bytes and then carries an 8-byte trailer, and
// reading it expands it again.
// One process-wide lock, the archive lock, serialises every call here and the completions
// arriving from the I/O workers; it is let go only while waiting for a read and in the
// copy throttle. Calls that wait (locking data that is still being read, the throttle)
// may not run on an I/O worker.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Exe/ExeArchive.h"

struct ExeFileArchive;
struct ExeStandaloneFile;

// ExeArchiveOpen flags.
constexpr uint32_t EXE_ARCHIVE_OPEN_WRITABLE = 2;   // open for writing (create the file, the archive, repairs)
constexpr uint32_t EXE_ARCHIVE_OPEN_READ_ONLY = 8;  // never try write access

// ExeFileOpen flags.
constexpr uint32_t EXE_FILE_OPEN_READ = 1;   // open the stream and start reading it
constexpr uint32_t EXE_FILE_OPEN_WRITE = 2;  // the stream will be written: a missing one is fine

// ExeFileWrite flags.
constexpr uint32_t EXE_FILE_WRITE_RAW = 1;  // store the bytes as given, never compressed

// ExeStandaloneOpen flags: FILE_OPEN_READ (1) reads the whole file, FILE_OPEN_WRITE (2)
// opens it for writing, creating it when missing.

// Error codes beyond the I/O classes (IO_ERROR_*).
constexpr uint32_t EXE_FILE_ERROR_OPEN_OTHER_KIND = 5;  // the path is open as the other kind
constexpr uint32_t EXE_FILE_ERROR_NO_ARCHIVE = 6;       // no archive could be loaded or made

// The trailer record that marks compressed stream data: {u16 8, u16 0x8001, u32 size}.
constexpr uint32_t EXE_FILE_TRAILER_BYTES = 8;
constexpr uint16_t EXE_FILE_TRAILER_EXPANDED = 0x8001;
// The largest stream held in memory, stored or expanded; larger sizes in an archive are
// damage and read as a corrupt stream.
constexpr uint32_t EXE_FILE_MAX_BYTES = 0x40000000;

// Copy progress: false cancels.
typedef bool (*ExeCopyProgressProc)(void* param, uint64_t done, uint64_t total);

// Archives. Open returns the archive with one reference for the caller, the same archive
// for the same path; null with *error set (IO_ERROR_*, EXE_FILE_ERROR_*). A file that
// could be opened only for reading gives an archive that cannot be changed.
// repairProgress (may be null) hears a repair's progress.
ExeFileArchive* ExeArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error,
                               ArchiveProgressProc repairProgress);
void ExeArchiveAddRef(ExeFileArchive* archive);
// The last reference closes the archive, cutting the file to its end when it changed.
// Streams left open then are fatal.
void ExeArchiveRelease(ExeFileArchive* archive);
void ExeArchiveSetFlushOnChange(ExeFileArchive* archive, bool on);
void ExeArchiveEnumFiles(ExeFileArchive* archive, Array<ArchiveFileRecord>* records);
uint64_t ExeArchiveGetTime(ExeFileArchive* archive);  // last-write time (file time) at open
bool ExeArchiveCanChange(ExeFileArchive* archive);
// Whether opening found the archive's directory and file table disagreeing and mended them
// (ArchiveMgrWasMended): damage that the load deals with without a repair.
bool ExeArchiveWasMended(ExeFileArchive* archive);
// Copies the files of srcFiles (ExeArchiveEnumFiles of src) that dst lacks, in file order,
// keeping at most 64 MiB of reads and writes in flight; each copied content ends up under
// its ids in dst. progress may cancel (*canceled set, as when dst cannot be changed). Not
// on an I/O worker.
void ExeArchiveCopyFiles(ExeFileArchive* src, ExeFileArchive* dst, Array<ArchiveFileRecord>* srcFiles,
                         ExeCopyProgressProc progress, void* param, bool* canceled);

// Ids, as the archive manager has them (ArchiveMgrLink and the others).
bool ExeFileExists(ExeFileArchive* archive, uint32_t fileId, uint32_t stream);
bool ExeFileLink(ExeFileArchive* archive, uint32_t linkFileId, uint32_t existingFileId);
bool ExeFileDelete(ExeFileArchive* archive, uint32_t fileId);
bool ExeFileGetLinkRange(ExeFileArchive* archive, uint32_t fileId, uint32_t* lowest, uint32_t* highest);

// Streams. Open with EXE_FILE_OPEN_READ shares or starts the stream's read and sets
// *opened (which must be false) when the stream exists; the result is whether it exists,
// or true when EXE_FILE_OPEN_WRITE is given too. With no flag it only tests existence.
// Whoever got *opened set closes the stream with ExeFileClose.
bool ExeFileOpen(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, uint32_t flags, bool* opened);
bool ExeFileIsReady(ExeFileArchive* archive, uint32_t fileId, uint32_t stream);  // its read is done
// The stream's data, expanded and checked, waiting for its read; a corrupt stream gives
// 0 bytes (logged; a writable archive asks for a repair at its next open). Each call
// needs its ExeFileUnlockData. The stream must be open.
const void* ExeFileLockData(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, uint32_t* bytes);
// Releases locked data of an archive stream or a standalone file.
void ExeFileUnlockData(const void* data);
void ExeFileClose(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, bool* opened);
// The size a stream's data has (expanded), from the tables and the stream's trailer alone:
// nothing else of it is read, so its CRC goes unchecked. False when it does not exist;
// *damaged when its record or trailer could not be what was written (the data then locks
// empty). Not on an I/O worker.
bool ExeFileGetSize(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, uint32_t* bytes, bool* damaged);
// Replaces a stream's contents; afterwards the stream is open with the bytes as its data
// (*opened set when it was not). Returns 0.
uint32_t ExeFileWrite(ExeFileArchive* archive, uint32_t fileId, uint32_t stream, const void* data, uint32_t bytes,
                      uint32_t flags, bool* opened);
// Locked data as 16-bit text beginning with U+FEFF: little-endian text as it is,
// big-endian text swapped and 8-bit text (UTF-8 here) widened into a new locked buffer,
// the old data unlocked. *outBytes is the buffer's byte count.
const char16_t* ExeFileLockText(const void* data, uint32_t bytes, uint32_t* outBytes);

// Standalone files, read and written whole. Open returns the file with one reference, the
// same one for the same path; null with *error (IO_ERROR_*, 5 when open as an archive or
// when a read-only file is asked to write, 4 also when too large to hold).
ExeStandaloneFile* ExeStandaloneOpen(const char16_t* path, uint32_t flags, uint32_t* error);
// The last reference closes the file, cutting it to its contents.
void ExeStandaloneRelease(ExeStandaloneFile* file);
bool ExeStandaloneIsReady(ExeStandaloneFile* file);
const void* ExeStandaloneLockData(ExeStandaloneFile* file, uint32_t* bytes);  // ExeFileUnlockData releases it
// Replaces the contents. safe: a growing file gets its new tail before its head, with a
// flush between, and a shrinking one is cut after the new contents are written.
uint32_t ExeStandaloneWrite(ExeStandaloneFile* file, const void* data, uint32_t bytes, bool safe);
bool ExeStandaloneDelete(const char16_t* path, uint32_t* error);  // error 5: open; 4: not deleted
uint64_t ExeStandaloneGetTime(ExeStandaloneFile* file);
