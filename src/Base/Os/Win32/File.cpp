/*
 * Reads standalone files whole into memory, and turns archive file ids into short paths and back.
 * FileOpen turns away id paths, copies an ordinary file into a CFileObj and wraps that in a
 * handle. Locking then hands out the object's own buffer without a copy, so each lock must be
 * undone before the object dies.
 */
#include "Base/Os/Win32/File.h"

#include <cstdio>

#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"

// Standalone files, read whole at open; archive files come with the archive manager.

namespace {

class CFileObj : public CRefObj {
public:
    ~CFileObj() override { ASSERT(!m_lockCount); }
    uint32_t m_flags = 0;
    uint32_t m_lockCount = 0;
    Array<uint8_t> m_data;
};

CFileObj* FileFromHandle(HFile file) {
    CFileObj* obj = (CFileObj*)HandleGet(HandleOf(file), FILE_ACCESS_KEY);
    ASSERT_TEXT(obj, "file");
    return obj;
}

}  // namespace

// Splits the id less one by 0xFF00 and adds 0x100 to both parts, so neither character can be a
// terminator or a Latin one. Id 1 gives 0x100, 0x100; id 0xFF01 gives 0x100, 0x101.
void MakeArchiveFilePath(uint32_t fileId, char16_t out[3]) {
    ASSERT(fileId);
    out[0] = (char16_t)((fileId - 1) % 0xFF00 + 0x100);
    out[1] = (char16_t)((fileId - 1) / 0xFF00 + 0x100);
    out[2] = 0;
}

void MakeArchiveFilePathEx(uint32_t fileId, uint32_t stream, char16_t out[4]) {
    MakeArchiveFilePath(fileId, out);
    if (stream & 0xFF) {
        out[2] = (char16_t)(0x100 | (stream & 0xFF));
        out[3] = 0;
    }
}

uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream) {
    ASSERT_TEXT(path, "data");
    if (stream) *stream = 0;
    // The first test stops at an empty string, so path[1] is read only when path[0] is not the
    // terminator.
    if (path[0] < 0x100 || path[1] < 0x100) return 0;
    if (path[2] && (path[2] < 0x100 || path[3])) return 0;
    if (stream && path[2]) *stream = path[2] & 0xFF;
    // The constant is 0x100 * 0xFF00 + 0x100 - 1, which takes out both offsets and restores the
    // one: 0x100, 0x101 gives 0xFF01.
    return (uint32_t)path[0] + (uint32_t)path[1] * 0xFF00 - 0xFF00FF;
}

HFile FileOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    uint32_t ignored;
    if (!error) error = &ignored;
    if (!path) {
        *error = FILE_ERROR_NO_PATH;
        ErrAssertFailed("path", __FILE__, __LINE__);
    }
    if (ExtractArchiveFileId(path, nullptr)) {  // no archive is open yet
        *error = FILE_ERROR_NO_PATH;
        return nullptr;
    }
    char16_t full[PATH_MAX_CHARS];
    char native[PATH_MAX_CHARS * 3];
    if (!PathFromString(full, path, PATH_MAX_CHARS) || !PathToNative(full, native, sizeof(native))) {
        *error = FILE_ERROR_BAD_PATH;
        return nullptr;
    }
    FILE* f = fopen(native, "rb");
    if (!f) {
        *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    CFileObj* obj = new CFileObj;
    obj->m_flags = flags;
    uint8_t chunk[65536];
    for (size_t n; (n = fread(chunk, 1, sizeof(chunk), f)) > 0;) {
        uint32_t at = obj->m_data.Count();
        obj->m_data.SetCount(at + (uint32_t)n);
        // Ptr is asked for after SetCount, since growing may move the storage.
        MemCopy(obj->m_data.Ptr() + at, chunk, n);
    }
    fclose(f);
    *error = FILE_ERROR_NONE;
    return (HFile)HandleCreate(obj, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

const void* FileLockData(HFile file, uint32_t* bytes) {
    CFileObj* obj = FileFromHandle(file);
    ASSERT(obj->m_flags & FILE_OPEN_READ);
    ++obj->m_lockCount;
    if (bytes) *bytes = obj->m_data.Count();
    return obj->m_data.Ptr();
}

void FileUnlockData(HFile file, const void*) {
    CFileObj* obj = FileFromHandle(file);
    ASSERT(obj->m_lockCount);
    --obj->m_lockCount;
}
