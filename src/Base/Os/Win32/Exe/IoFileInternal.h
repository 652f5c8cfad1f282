// Inside the executive: the signatures the file layer gives its slots of the operation
// table (fileOpen to fileSetLastWriteTime), shared by the front end and the engine.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/IoFile.h"

namespace IIoFile {

typedef HIoFile (*OpenProc)(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error, uint32_t flags,
                            void* userValue, uint64_t* size, uint64_t* lastWriteTime);
typedef HIoFile (*OpenWin32Proc)(const char16_t* fullPath, IoFileNotifyProc notifyProc, uint32_t* error,
                                 uint32_t access, uint32_t share, uint32_t disposition, uint32_t attributes,
                                 void* userValue, uint64_t* size, uint64_t* lastWriteTime);
typedef void (*CloseProc)(HIoFile file, uint64_t size);
typedef uint32_t (*ReadProc)(HIoFile file, void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags, void* param);
typedef uint32_t (*WriteProc)(HIoFile file, const void* buffer, uint64_t offset, uint32_t bytes, uint32_t flags,
                              void* param);
typedef uint32_t (*TruncateProc)(HIoFile file, bool notify, uint64_t size, void* param);
typedef uint32_t (*SectorSizeProc)(HIoFile file);
typedef bool (*WaitProc)(HIoFile file, uint32_t ioId, uint32_t waitMs);
typedef uint32_t (*QueueNotifyProc)(HIoFile file, bool notify, void* param);
typedef void (*SetLastWriteTimeProc)(HIoFile file, uint64_t fileTime);

}  // namespace IIoFile
