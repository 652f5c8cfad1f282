/*
 * Opens, reads, writes, finds and deletes files through handles, passing the work either to the
 * archive file manager or to the standalone file functions. A path is first tested for the archive
 * id form; one that is not an id is made a full path and treated as a system file. The handles
 * made here wrap a CFileObj, whose fields tell which storage lies under it and what its opener
 * asked for. An archive has to be opened, and made the default or passed in, before ids can be
 * looked up in it. Dropping an object's last reference runs the destructor, which gives the
 * storage back.
 */
#include "Base/Rtl/Exe/File.h"

#include "Base/Os/Win32/OsFile.h"
#include "Base/Os/Win32/Path.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/ExeFile.h"
#include "Base/Rtl/Prop.h"

// One object class serves files and archives. A file object knows the archive object it
// came from and keeps it alive; the default archive and the search list only point at
// archive objects, which leave them when they close.

namespace {

// Takes one of three shapes: an archive (m_archive set, m_fileId 0), a file in an archive
// (m_archive, m_source and a non-zero m_fileId set) or a standalone file (only m_standalone set).
// A file merely borrows m_archive from its source, which is why it holds a reference on m_source.
class CFileObj : public CRefObj {
public:
    ~CFileObj() override;

    ExeFileArchive* m_archive = nullptr;
    ExeStandaloneFile* m_standalone = nullptr;
    uint32_t m_fileId = 0;
    uint8_t m_stream = 0;
    // For a file, the flags it was opened with; for an archive, only the read and write bits,
    // which limit what its files may ask for.
    uint32_t m_flags = 0;
    bool m_opened = false;  // the stream is open at the archive file manager
    uint32_t m_lockCount = 0;
    CFileObj* m_source = nullptr;  // the archive object a file came from
};

CFileObj* s_defaultArchive;
Array<CFileObj*> s_addedArchives;

CFileObj::~CFileObj() {
    ASSERT_TEXT(!m_lockCount, "!m_lockCount");
    if (s_defaultArchive == this) {
        ASSERT_TEXT(PropIsDefault(), "PropIsDefault()");
        s_defaultArchive = nullptr;
    }
    for (uint32_t i = 0; i < s_addedArchives.Count(); ++i) {
        if (s_addedArchives[i] != this) continue;
        ASSERT_TEXT(PropIsDefault(), "PropIsDefault()");
        // Later entries move down one place, which keeps the search order: removing entry 1 of 3
        // moves entry 2 to place 1 and leaves a count of 2.
        for (uint32_t j = i + 1; j < s_addedArchives.Count(); ++j) s_addedArchives[j - 1] = s_addedArchives[j];
        s_addedArchives.SetCount(s_addedArchives.Count() - 1);
        break;
    }
    ASSERT_TEXT((m_archive != nullptr) != (m_standalone != nullptr), "(m_archive != NULL) != (m_standalone != NULL)");
    if (m_archive && m_fileId) {
        // The close must come before the release: m_source may lose its last reference here, and
        // its own destructor then releases the archive that m_archive still points at.
        ExeFileClose(m_archive, m_fileId, m_stream, &m_opened);
        m_source->Release();
    } else if (m_archive) {
        ExeArchiveRelease(m_archive);
    } else {
        ASSERT_TEXT(m_standalone, "m_standalone");
        ExeStandaloneRelease(m_standalone);
    }
}

// Files and archives share one access key, so the key check cannot tell an HFile from an HArchive;
// code that needs one kind tests m_archive and m_fileId itself. No reference is added, so the
// handle must stay open throughout the call.
CFileObj* FileObjOf(HHandle handle) {
    CFileObj* obj = (CFileObj*)HandleGet(handle, FILE_ACCESS_KEY);
    ASSERT_TEXT(obj, "file");
    return obj;
}

// Lets the openers write an error without testing for null each time. The dummy is per thread, so
// concurrent calls do not write to the same variable.
uint32_t* ErrorOut(uint32_t* error) {
    static thread_local uint32_t ignored;
    return error ? error : &ignored;
}

// The archive of a call: the one given, else the default.
CFileObj* ArchiveOf(HArchive archive) {
    CFileObj* obj = archive ? FileObjOf(HandleOf(archive)) : s_defaultArchive;
    ASSERT_TEXT(obj, "archivePtr");
    ASSERT_TEXT(obj->m_archive && !obj->m_fileId, "m_archive");
    return obj;
}

HFile FileOpenFrom(CFileObj* source, uint32_t fileId, uint32_t stream, uint32_t flags) {
    // Fails when a file asks for access its archive was not opened with: an archive with READ (1)
    // and a request for READ and WRITE (3) leave bit 2 over. The other flag bits are not tested.
    ASSERT_TEXT(!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source->m_flags),
                "!(flags & (FILE_OPEN_READ | FILE_OPEN_WRITE) & ~source.m_flags)");
    uint32_t exeFlags =
        ((flags & FILE_OPEN_READ) ? EXE_FILE_OPEN_READ : 0) | ((flags & FILE_OPEN_WRITE) ? EXE_FILE_OPEN_WRITE : 0);
    bool opened = false;
    if (!ExeFileOpen(source->m_archive, fileId, stream, exeFlags, &opened)) return nullptr;
    // The object is made only after the manager has opened the file, so a failed open has nothing
    // to undo and the caller can go on to the next archive.
    CFileObj* obj = new CFileObj;
    obj->m_archive = source->m_archive;
    obj->m_fileId = fileId;
    obj->m_stream = (uint8_t)stream;
    obj->m_flags = flags;
    obj->m_opened = opened;
    obj->m_source = source;
    source->AddRef();
    // A new object starts with no references; the handle adds the first, so closing the handle
    // deletes the object unless something else refers to it.
    return (HFile)HandleCreate(obj, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

}  // namespace

// Writes the id less one as two digits of base 0xFF00, each raised by 0x100, so neither character
// can be a terminator or an 8-bit character. Id 1 gives 0x100, 0x100; id 0xFF01 gives 0x100,
// 0x101.
void MakeArchiveFilePath(uint32_t fileId, char16_t out[3]) {
    ASSERT_TEXT(fileId, "fileId");
    out[0] = (char16_t)((fileId - 1) % 0xFF00 + 0x100);
    out[1] = (char16_t)((fileId - 1) / 0xFF00 + 0x100);
    out[2] = 0;
}

void MakeArchiveFilePathEx(uint32_t fileId, uint32_t stream, char16_t out[4]) {
    MakeArchiveFilePath(fileId, out);
    // Stream 0 keeps the two-character form. Otherwise the third character replaces the
    // terminator, and the 0x100 bit keeps it out of the 8-bit range: stream 5 becomes 0x105.
    if (stream & 0xFF) {
        out[2] = (char16_t)(0x100 | (stream & 0xFF));
        out[3] = 0;
    }
}

uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream) {
    ASSERT_TEXT(path, "data");
    if (stream) *stream = 0;
    // The tests run left to right and stop at a terminator, so a short or empty string is not read
    // past its end. An ordinary path such as one starting with a drive letter fails at the first
    // character.
    if (path[0] < 0x100 || path[1] < 0x100) return 0;
    if (path[2] && (path[2] < 0x100 || path[3])) return 0;
    if (stream && path[2]) *stream = path[2] & 0xFF;
    // The constant takes off both 0x100 offsets and adds back the one that the encoder subtracted:
    // 0x100 and 0x101 give 0x100 + 0x100FF00 - 0xFF00FF = 0xFF01.
    return (uint32_t)path[0] + (uint32_t)path[1] * 0xFF00 - 0xFF00FF;
}

HFile FileOpenInArchive(HArchive archive, uint32_t fileId, uint32_t stream, uint32_t flags, uint32_t* error) {
    error = ErrorOut(error);
    CFileObj* source = archive ? FileObjOf(HandleOf(archive)) : s_defaultArchive;
    // The error is stored before the assertion, which reports the same condition.
    if (!source) *error = FILE_ERROR_NO_PATH;
    ASSERT_TEXT(source, "archivePtr");
    ASSERT_TEXT(fileId, "fileId");
    *error = FILE_ERROR_NONE;
    if (HFile file = FileOpenFrom(ArchiveOf(archive), fileId, stream, flags)) return file;
    // Only a read without a named archive goes on to the added archives; a write stays with the
    // default one.
    if (!archive && !(flags & FILE_OPEN_WRITE)) {
        // Counts down from the newest entry. The test compares before it decrements, so two
        // entries are visited as 1, then 0, and an empty list not at all.
        for (uint32_t i = s_addedArchives.Count(); i-- > 0;)
            if (HFile file = FileOpenFrom(s_addedArchives[i], fileId, stream, flags)) return file;
    }
    *error = FILE_ERROR_NOT_FOUND;
    return nullptr;
}

HFile FileOpenId(uint32_t fileId, uint32_t flags, uint32_t* error) {
    return FileOpenInArchive(nullptr, fileId, 0, flags, error);
}

HFile FileOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    error = ErrorOut(error);
    if (!path) *error = FILE_ERROR_NO_PATH;
    ASSERT_TEXT(path, "path");
    uint32_t stream;
    if (uint32_t fileId = ExtractArchiveFileId(path, &stream)) {
        // Having no default archive is an ordinary failure here, whereas FileOpenInArchive would
        // assert on it.
        if (!s_defaultArchive) {
            *error = FILE_ERROR_NO_PATH;
            return nullptr;
        }
        return FileOpenInArchive(nullptr, fileId, stream, flags, error);
    }
    char16_t full[PATH_MAX_CHARS];
    if (!PathFromString(full, path, PATH_MAX_CHARS)) {
        *error = FILE_ERROR_BAD_PATH;
        return nullptr;
    }
    ExeStandaloneFile* standalone = ExeStandaloneOpen(full, flags, error);
    if (!standalone) return nullptr;
    CFileObj* obj = new CFileObj;
    obj->m_standalone = standalone;
    obj->m_flags = flags;
    return (HFile)HandleCreate(obj, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

HArchive ArchiveOpen(const char16_t* path, uint32_t flags, uint32_t* error, ArchiveProgressProc repairProgress) {
    error = ErrorOut(error);
    ASSERT_TEXT(path, "path");
    // An archive is itself a system file, so an id path cannot name one.
    ASSERT_TEXT(!ExtractArchiveFileId(path, nullptr), "!ExtractArchiveFileId(path, nullptr)");
    char16_t full[PATH_MAX_CHARS];
    if (!PathFromString(full, path, PATH_MAX_CHARS)) {
        *error = FILE_ERROR_BAD_PATH;
        return nullptr;
    }
    uint32_t exeFlags = ((flags & FILE_OPEN_WRITE) ? EXE_ARCHIVE_OPEN_WRITABLE : 0) |
                        ((flags & FILE_OPEN_READ_ONLY) ? EXE_ARCHIVE_OPEN_READ_ONLY : 0);
    ExeFileArchive* archive = ExeArchiveOpen(full, exeFlags, error, repairProgress);
    if (!archive) return nullptr;
    CFileObj* obj = new CFileObj;
    obj->m_archive = archive;
    obj->m_flags = flags & (FILE_OPEN_READ | FILE_OPEN_WRITE);
    return (HArchive)HandleCreate(obj, "HArchive", FILE_ACCESS_KEY, nullptr, nullptr);
}

// Takes no reference: the caller's handle, or a file opened from the archive, has to keep it
// alive. Null clears the default without closing anything.
void ArchiveSetDefault(HArchive archive) {
    ASSERT_TEXT(PropIsDefault(), "PropIsDefault()");
    s_defaultArchive = archive ? ArchiveOf(archive) : nullptr;
}

void ArchiveAdd(HArchive archive) {
    ASSERT_TEXT(PropIsDefault(), "PropIsDefault()");
    ASSERT_TEXT(archive, "archive");
    s_addedArchives.Add(ArchiveOf(archive));
}

FileStorage ArchiveGetStorage(HFile file) {
    CFileObj* obj = FileObjOf(HandleOf(file));
    return FileStorage{obj->m_archive, obj->m_standalone};
}

FileStorage ArchiveGetStorage(HArchive archive) {
    CFileObj* obj = FileObjOf(HandleOf(archive));
    return FileStorage{obj->m_archive, obj->m_standalone};
}

void ArchiveSetDeferredWrite(HArchive archive, bool deferred) {
    // The manager's switch has the opposite sense, flush on change, hence the negation.
    ExeArchiveSetFlushOnChange(ArchiveOf(archive)->m_archive, !deferred);
}

const void* FileLockData(HFile file, uint32_t* bytes) {
    CFileObj* obj = FileObjOf(HandleOf(file));
    ASSERT_TEXT(obj->m_flags & FILE_OPEN_READ, "m_flags & FILE_OPEN_READ");
    uint32_t ignored;
    if (!bytes) bytes = &ignored;
    const void* data;
    if (obj->m_archive) {
        ASSERT_TEXT(obj->m_fileId, "m_fileId");
        data = ExeFileLockData(obj->m_archive, obj->m_fileId, obj->m_stream, bytes);
    } else {
        data = ExeStandaloneLockData(obj->m_standalone, bytes);
    }
    // Counted per object, not per handle, so locks taken through duplicated handles add up; the
    // destructor asserts that the count is back to 0.
    ++obj->m_lockCount;
    return data;
}

const char16_t* FileLockText(HFile file, uint32_t* chars) {
    uint32_t bytes, outBytes;
    // This already counts the lock, so a text lock is balanced by a single FileUnlockData.
    const void* data = FileLockData(file, &bytes);
    const char16_t* text = ExeFileLockText(data, bytes, &outBytes);
    if (chars) *chars = outBytes / 2;
    return text;
}

void FileUnlockData(HFile file, const void* data) {
    CFileObj* obj = FileObjOf(HandleOf(file));
    ASSERT_TEXT(obj->m_lockCount, "m_lockCount");
    --obj->m_lockCount;
    ExeFileUnlockData(data);
}

bool FileIsReady(HFile file) {
    CFileObj* obj = FileObjOf(HandleOf(file));
    ASSERT_TEXT(obj->m_flags & FILE_OPEN_READ, "m_flags & FILE_OPEN_READ");
    if (obj->m_archive) return ExeFileIsReady(obj->m_archive, obj->m_fileId, obj->m_stream);
    return ExeStandaloneIsReady(obj->m_standalone);
}

void FileWrite(HFile file, const void* data, uint32_t bytes) {
    CFileObj* obj = FileObjOf(HandleOf(file));
    ASSERT_TEXT(obj->m_flags & FILE_OPEN_WRITE, "m_flags & FILE_OPEN_WRITE");
    ASSERT_TEXT(data, "buffer");
    // m_opened goes by address so that the manager can update it; the destructor later passes the
    // same flag to the close.
    if (obj->m_archive) ExeFileWrite(obj->m_archive, obj->m_fileId, obj->m_stream, data, bytes, 0, &obj->m_opened);
    else ExeStandaloneWrite(obj->m_standalone, data, bytes, obj->m_flags & FILE_OPEN_SAFE);
}

// Files from the same archive all report that archive's time, not one of their own.
uint64_t FileGetTime(HFile file) {
    CFileObj* obj = FileObjOf(HandleOf(file));
    return obj->m_archive ? ExeArchiveGetTime(obj->m_archive) : ExeStandaloneGetTime(obj->m_standalone);
}

bool FileExists(const char16_t* path, uint32_t* error) {
    error = ErrorOut(error);
    ASSERT_TEXT(path, "path");
    *error = FILE_ERROR_NONE;
    uint32_t stream;
    // An id with no default archive simply does not exist: the result is false and the error stays
    // FILE_ERROR_NONE.
    if (uint32_t fileId = ExtractArchiveFileId(path, &stream))
        return s_defaultArchive && ExeFileExists(s_defaultArchive->m_archive, fileId, stream);
    char16_t full[PATH_MAX_CHARS];
    if (!PathFromString(full, path, PATH_MAX_CHARS)) {
        *error = FILE_ERROR_BAD_PATH;
        return false;
    }
    return OsGetFileAttributes(full) != OS_INVALID_FILE_ATTRIBUTES;
}

bool FileExistsId(HArchive archive, uint32_t fileId, uint32_t stream) {
    ASSERT_TEXT(fileId, "fileId");
    if (ExeFileExists(ArchiveOf(archive)->m_archive, fileId, stream)) return true;
    // A named archive is the whole search; only null carries on to the added ones.
    if (archive) return false;
    for (uint32_t i = s_addedArchives.Count(); i-- > 0;)
        if (ExeFileExists(s_addedArchives[i]->m_archive, fileId, stream)) return true;
    return false;
}

bool FileExistsPath(HArchive archive, const char16_t* idPath) {
    uint32_t stream;
    uint32_t fileId = ExtractArchiveFileId(idPath, &stream);
    ASSERT_TEXT(fileId, "fileId");
    return FileExistsId(archive, fileId, stream);
}

bool FileGetIdRange(HArchive archive, uint32_t fileId, uint32_t* lowestFileId, uint32_t* highestFileId) {
    ASSERT_TEXT(lowestFileId, "lowestFileId");
    ASSERT_TEXT(highestFileId, "highestFileId");
    *lowestFileId = *highestFileId = 0;
    ASSERT_TEXT(fileId, "fileId");
    if (ExeFileGetLinkRange(ArchiveOf(archive)->m_archive, fileId, lowestFileId, highestFileId)) return true;
    if (archive) return false;
    for (uint32_t i = 0; i < s_addedArchives.Count(); ++i)
        if (ExeFileGetLinkRange(s_addedArchives[i]->m_archive, fileId, lowestFileId, highestFileId)) return true;
    return false;
}

// Works on one archive only, the given or the default one; added archives are not searched.
bool FileDelete(HArchive archive, uint32_t fileId) {
    ASSERT_TEXT(fileId, "fileId");
    return ExeFileDelete(ArchiveOf(archive)->m_archive, fileId);
}
