// The create-file call of the OS layer's interface. It lives beside the file layer it is a
// thin form over, which runs on the executive above the OS layer.
#pragma once

#include <cstdint>

#include "Base/Os/Win32/Exe/IoFile.h"

// Opens
// path (a full path) with IO_FILE_ACCESS_* access, IO_FILE_SHARE_* sharing, an
// IO_FILE_DISPOSITION_* and IO_FILE_ATTRIBUTE_UNBUFFERED as IoFileOpenWin32 does; its
// transfers (IoFile.h) are synchronous or waited on, as nothing hears its notifications, and
// IoFileClose closes it. There are no security attributes or template files here. Null on
// failure, with the last error set.
HIoFile OsCreateFile(const char16_t* path, uint32_t access, uint32_t share, uint32_t disposition,
                     uint32_t flagsAndAttributes);
