// The front end of asynchronous file I/O: checks the caller's arguments, starts the engine
// where a file may come first, and goes through the operation table.
#include "Base/Os/Win32/Exe/IoFile.h"

#include "Base/Os/Win32/Exe/ExeInternal.h"
#include "Base/Os/Win32/Exe/IoFileInternal.h"
#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Str.h"

// Table slots are stored under one generic function type, so each call casts its slot back to the
// signature declared in IIoFile. The cast hides a mismatch from the compiler: change a typedef
// there and the engine's function in the same step, or the call is undefined behaviour.
template <typename Proc>
static Proc IoFileSlot(ExeApiSlot slot) {
    return reinterpret_cast<Proc>(slot);
}

// A file is known by its one canonical name, so that two spellings of a path never open
// it twice.
static void IoFileAssertCanonical(const char16_t* fullPath) {
    ASSERT_TEXT(fullPath, "fullPath");
    char16_t temp[PATH_MAX_CHARS];
    // The path is normalised into a scratch buffer only to be compared; a spelling that differs is
    // refused, not corrected for the caller.
    ASSERT_TEXT(PathFromString(temp, fullPath, arrsize(temp)), "PathFromString(temp, fullPath, arrsize(temp))");
    ASSERT_TEXT(!StrCmp(fullPath, temp), "!StrCmpI(fullPath, temp)");
}

// error is required even for callers that only test the handle, because a successful open that
// fell back to reading reports its reason there. size and lastWriteTime are optional and so go
// unchecked.
HIoFile IoFileOpen(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t flags,
                   void* userValue, uint64_t* size, uint64_t* lastWriteTime) {
    IoFileAssertCanonical(fullPath);
    ASSERT_TEXT(notifyProc, "notifyProc");
    ASSERT_TEXT(error, "error");
    // Must come before the table is read in the next statement, since this may be the call that
    // starts the engine. The operations on an open file skip it: their handle comes from an
    // earlier open.
    ExeIoStart();
    return IoFileSlot<IIoFile::OpenProc>(IExe::Api().fileOpen)(fullPath, notifyProc, error, flags, userValue, size,
                                                               lastWriteTime);
}

HIoFile IoFileOpenWin32(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t access,
                        uint32_t share, uint32_t disposition, uint32_t attributes, void* userValue, uint64_t* size,
                        uint64_t* lastWriteTime) {
    IoFileAssertCanonical(fullPath);
    ASSERT_TEXT(notifyProc, "notifyProc");
    ASSERT_TEXT(error, "error");
    ExeIoStart();
    return IoFileSlot<IIoFile::OpenWin32Proc>(IExe::Api().fileOpenWin32)(
        fullPath, notifyProc, error, access, share, disposition, attributes, userValue, size, lastWriteTime);
}

uint32_t IoFileRead(HIoFile file, void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags, void* param) {
    ASSERT_TEXT(file, "file");
    ASSERT_TEXT(buffer, "buffer");
    // An empty transfer is a caller's error, not a no-op; use IoFileQueueNotify for an operation
    // that moves no data.
    ASSERT_TEXT(bytes, "bytes");
    return IoFileSlot<IIoFile::ReadProc>(IExe::Api().fileRead)(file, buffer, offset, bytes, flags, param);
}

uint32_t IoFileWrite(HIoFile file, const void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags, void* param) {
    ASSERT_TEXT(file, "file");
    ASSERT_TEXT(buffer, "buffer");
    ASSERT_TEXT(bytes, "bytes");
    return IoFileSlot<IIoFile::WriteProc>(IExe::Api().fileWrite)(file, buffer, offset, bytes, flags, param);
}

uint32_t IoFileTruncate(HIoFile file, bool notify, uint64_t size, void* param) {
    ASSERT_TEXT(file, "file");
    return IoFileSlot<IIoFile::TruncateProc>(IExe::Api().fileTruncate)(file, notify, size, param);
}

uint32_t IoFileQueueNotify(HIoFile file, bool notify, void* param) {
    ASSERT_TEXT(file, "file");
    return IoFileSlot<IIoFile::QueueNotifyProc>(IExe::Api().fileQueueNotify)(file, notify, param);
}

bool IoFileWait(HIoFile file, uint32_t ioId, uint32_t waitMs) {
    // No operation gets id 0, so a zero here means the caller never stored the id it was given.
    ASSERT_TEXT(ioId, "ioId");
    ASSERT_TEXT(file, "file");
    // Checked before waitMs is considered, so a mere look with waitMs 0 is held to the same rule
    // as a real wait.
    IExe::AssertCanWait();
    return IoFileSlot<IIoFile::WaitProc>(IExe::Api().fileWait)(file, ioId, waitMs);
}

void IoFileClose(HIoFile file, uint64_t size) {
    ASSERT_TEXT(file, "file");
    IoFileSlot<IIoFile::CloseProc>(IExe::Api().fileClose)(file, size);
}

// Works by name alone, without the operation table, so it neither starts the executive nor demands
// a canonical path.
bool IoFileDelete(const char16_t* path) { return OsDeleteFile(path); }

uint32_t IoFileGetSectorSize(HIoFile file) {
    ASSERT_TEXT(file, "file");
    return IoFileSlot<IIoFile::SectorSizeProc>(IExe::Api().fileSectorSize)(file);
}

void IoFileSetLastWriteTime(HIoFile file, uint64_t fileTime) {
    ASSERT_TEXT(file, "file");
    IoFileSlot<IIoFile::SetLastWriteTimeProc>(IExe::Api().fileSetLastWriteTime)(file, fileTime);
}
