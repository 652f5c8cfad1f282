#include "Base/Os/Win32/Exe/OsCreateFile.h"

#include "Base/Os/Win32/Exe/Exe.h"
#include "Base/Os/Win32/OsError.h"

// The file layer reports error classes; the caller of the create-file call reads the
// system's codes.
static uint32_t OsCreateFileError(uint32_t ioError) {
    switch (ioError) {
        case IO_ERROR_NOT_FOUND: return OS_ERROR_FILE_NOT_FOUND;
        case IO_ERROR_PATH: return OS_ERROR_PATH_NOT_FOUND;
        case IO_ERROR_ACCESS: return OS_ERROR_ACCESS_DENIED;
        case IO_ERROR_SHARING: return OS_ERROR_SHARING_VIOLATION;
        default: return OS_ERROR_GEN_FAILURE;
    }
}

// A file opened here has no owner to tell: its transfers are synchronous or waited on.
static void OsCreateFileNotify(HIoFile, uint32_t, const IoFileNotify*, void**) {}

HIoFile OsCreateFile(const char16_t* path, uint32_t access, uint32_t share, uint32_t disposition,
                     uint32_t flagsAndAttributes) {
    uint32_t error = IO_ERROR_NONE;
    HIoFile file = IoFileOpenWin32(path, OsCreateFileNotify, &error, access, share, disposition,
                                   flagsAndAttributes & IO_FILE_ATTRIBUTE_UNBUFFERED, nullptr, nullptr, nullptr);
    OsSetLastError(file ? OS_ERROR_SUCCESS : OsCreateFileError(error));
    return file;
}
