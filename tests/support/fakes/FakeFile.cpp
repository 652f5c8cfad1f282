/*
 * Files live in a map from path to a shared entry, and opening one gives a reference-counted
 * object behind a real handle. The object copies the bytes at open but shares the entry, so later
 * changes to content do not reach an open file while changes to readiness do. The two archive path
 * functions do real arithmetic, converting between a file id and a short string.
 */
#include "support/fakes/FakeFile.h"

#include <map>
#include <memory>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"

namespace {

struct Entry {
    std::vector<uint8_t> bytes;
    bool exists = false;
    bool ready = true;
    uint32_t opens = 0;
};

std::map<std::u16string, std::shared_ptr<Entry>>& Files() {
    static std::map<std::u16string, std::shared_ptr<Entry>> s_files;
    return s_files;
}
uint32_t s_open = 0;

class CFakeFile : public CRefObj {
public:
    // The count of open handles falls when the last reference goes, not at a named close call.
    ~CFakeFile() override { --s_open; }
    std::shared_ptr<Entry> m_entry;
    std::vector<uint8_t> m_bytes;  // as read at open
};

CFakeFile* Fake(HFile file) {
    CFakeFile* f = static_cast<CFakeFile*>(HandleGet(HandleOf(file), FILE_ACCESS_KEY));
    ASSERT(f);
    return f;
}

std::shared_ptr<Entry>& EntryOf(const std::u16string& path) {
    // Looking up an unknown path creates an entry that does not exist as a file, which lets failed
    // opens be counted.
    auto& e = Files()[path];
    if (!e) e = std::make_shared<Entry>();
    return e;
}

}  // namespace

void FakeFileSet(const std::u16string& path, const std::vector<uint8_t>& bytes, bool ready) {
    Entry& e = *EntryOf(path);
    e.bytes = bytes;
    e.exists = true;
    e.ready = ready;
}
void FakeFileRemove(const std::u16string& path) {
    Entry& e = *EntryOf(path);
    e.exists = false;
    e.bytes.clear();
}
void FakeFileSetReady(const std::u16string& path, bool ready) { EntryOf(path)->ready = ready; }
uint32_t FakeFileOpenCount(const std::u16string& path) { return EntryOf(path)->opens; }
uint32_t FakeFileOpenHandles() { return s_open; }
// Open files hold their entry through the shared pointer, so they outlive the reset.
void FakeFileReset() { Files().clear(); }

// --- The file layer under its real names ---------------------------------------------------------

void MakeArchiveFilePath(uint32_t fileId, char16_t out[3]) {
    ASSERT_TEXT(fileId, "fileId");
    // Both units start at 0x100, so neither can be mistaken for the terminator. Id 1 gives 0x100,
    // 0x100, and id 0xFF01 gives 0x100, 0x101.
    out[0] = (char16_t)((fileId - 1) % 0xFF00 + 0x100);
    out[1] = (char16_t)((fileId - 1) / 0xFF00 + 0x100);
    out[2] = 0;
}

uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream) {
    ASSERT_TEXT(path, "data");
    if (stream) *stream = 0;
    // Testing in this order stops at the terminator of an empty or one-character path before
    // reading beyond it.
    if (path[0] < 0x100 || path[1] < 0x100) return 0;
    if (path[2] && (path[2] < 0x100 || path[3])) return 0;
    if (stream && path[2]) *stream = path[2] & 0xFF;
    // Undoes both 0x100 offsets and the minus one: 0x100 + 0x100 * 0xFF00 - 0xFF00FF is 1.
    return (uint32_t)path[0] + (uint32_t)path[1] * 0xFF00 - 0xFF00FF;
}

HFile FileOpen(const char16_t* path, uint32_t, uint32_t* error) {
    std::shared_ptr<Entry>& e = EntryOf(path);
    ++e->opens;
    if (!e->exists) {
        if (error) *error = FILE_ERROR_NOT_FOUND;
        return nullptr;
    }
    CFakeFile* f = new CFakeFile;
    ++s_open;
    f->m_entry = e;
    f->m_bytes = e->bytes;
    return (HFile)HandleCreate(f, "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

bool FileIsReady(HFile file) { return Fake(file)->m_entry->ready; }

const void* FileLockData(HFile file, uint32_t* bytes) {
    CFakeFile* f = Fake(file);
    // Readiness belongs to the entry, so a lock makes every open handle of this path ready.
    f->m_entry->ready = true;
    *bytes = (uint32_t)f->m_bytes.size();
    return f->m_bytes.data();
}

void FileUnlockData(HFile, const void*) {}

void FileWrite(HFile, const void*, uint32_t) {}
