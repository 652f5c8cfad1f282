#include "support/fakes/FakeFile.h"

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Exe/File.h"

FakeFileKnobs g_fakeFile;

namespace {

class CFakeFile : public CRefObj {
public:
    explicit CFakeFile(std::u16string path) : m_path(std::move(path)) { ++g_fakeFile.openHandles; }
    ~CFakeFile() override { --g_fakeFile.openHandles; }
    std::u16string m_path;
    std::vector<uint8_t> m_locked;
};

CFakeFile* Obj(HFile file) { return static_cast<CFakeFile*>(HandleGet(HandleOf(file), FILE_ACCESS_KEY)); }

}  // namespace

void FakeFileReset() { g_fakeFile = FakeFileKnobs{}; }

void FakeFileAdd(const std::u16string& path, std::vector<uint8_t> bytes, bool ready) {
    g_fakeFile.files[path] = FakeFileData{std::move(bytes), ready};
}

// The real rule of archive file id paths.
void MakeArchiveFilePath(uint32_t fileId, char16_t out[3]) {
    out[0] = (char16_t)((fileId - 1) % 0xFF00 + 0x100);
    out[1] = (char16_t)((fileId - 1) / 0xFF00 + 0x100);
    out[2] = 0;
}

uint32_t ExtractArchiveFileId(const char16_t* path, uint32_t* stream) {
    if (stream) *stream = 0;
    if (path[0] < 0x100 || path[1] < 0x100) return 0;
    if (path[2] && (path[2] < 0x100 || path[3])) return 0;
    if (stream && path[2]) *stream = path[2] & 0xFF;
    return (uint32_t)path[0] + (uint32_t)path[1] * 0xFF00 - 0xFF00FF;
}

HFile FileOpen(const char16_t* path, uint32_t flags, uint32_t* error) {
    auto it = g_fakeFile.files.find(path);
    if (it == g_fakeFile.files.end()) {
        if (!(flags & FILE_OPEN_WRITE)) {
            if (error) *error = FILE_ERROR_NOT_FOUND;
            return nullptr;
        }
        g_fakeFile.files[path] = FakeFileData{};
    }
    if (error) *error = FILE_ERROR_NONE;
    ++g_fakeFile.opens[path];
    return (HFile)HandleCreate(new CFakeFile(path), "HFile", FILE_ACCESS_KEY, nullptr, nullptr);
}

bool FileIsReady(HFile file) {
    auto it = g_fakeFile.files.find(Obj(file)->m_path);
    return it == g_fakeFile.files.end() || it->second.ready;
}

const void* FileLockData(HFile file, uint32_t* bytes) {
    CFakeFile* obj = Obj(file);
    auto it = g_fakeFile.files.find(obj->m_path);
    if (it != g_fakeFile.files.end()) {
        if (!it->second.ready) ++g_fakeFile.waits;
        it->second.ready = true;
        obj->m_locked = it->second.bytes;
    }
    *bytes = (uint32_t)obj->m_locked.size();
    return obj->m_locked.data();
}

void FileUnlockData(HFile, const void*) {}

void FileWrite(HFile file, const void* data, uint32_t bytes) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    g_fakeFile.files[Obj(file)->m_path].bytes.assign(p, p + bytes);
}
