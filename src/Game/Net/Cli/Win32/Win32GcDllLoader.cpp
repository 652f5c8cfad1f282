#include "Game/Net/Cli/Win32/Win32GcDllLoader.h"

#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Exe/File.h"
#include "Base/Rtl/Handle.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"

namespace {

bool GcFileHolds(const char16_t* path, const void* data, uint32_t bytes) {
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_READ, &error);
    if (!file) return false;
    uint32_t have = 0;
    const void* contents = FileLockData(file, &have);
    bool same = contents && have == bytes && !MemCmp(contents, data, bytes);
    if (contents) FileUnlockData(file, contents);
    HandleClose(HandleOf(file));
    return same;
}

}  // namespace

void GcCopyNotices() {
    char16_t dir[PATH_MAX_CHARS];
    PathGetExeDir(dir, arrsize(dir));
    if (!dir[0]) return;
    char16_t name[64];
    StrPrintf(name, arrsize(name), u"%S", GC_NOTICES_FILE_NAME);
    char16_t path[PATH_MAX_CHARS];
    PathCombine(path, dir, name, arrsize(path));
    uint32_t bytes = StrLenA(GC_NOTICES_TEXT);
    if (GcFileHolds(path, GC_NOTICES_TEXT, bytes)) return;
    uint32_t error = 0;
    HFile file = FileOpen(path, FILE_OPEN_WRITE, &error);
    if (!file) return;
    FileWrite(file, GC_NOTICES_TEXT, bytes);
    HandleClose(HandleOf(file));
}

int GcLoadGles(bool* accessDenied) {
    *accessDenied = false;
    return 1;
}

void GcUnloadGles() {}

int GcLoadOpenAl(bool* accessDenied) {
    *accessDenied = false;
    return 1;
}

void GcUnloadOpenAl() {}
