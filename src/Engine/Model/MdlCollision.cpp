// The collision data stream of a model file, which navigation and the map read without an
// instance: opened (expanded again once when it is missing) and read chunk by chunk. The
// file's bytes come from the archive: chunks that do not hold what their counts say are
// skipped, and a plane set of a kind this client does not know is left out.

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Model.h"

namespace {

// Collision flags of the plane set kinds 0 to 4.
constexpr uint32_t PLANE_KIND_FLAGS[] = {12, 13, 14, 4, 8};

void Close(HFile file) {
    if (file) HandleClose(HandleOf(file));
}

// The chunk file of a collision file's bytes, or null when they are not one.
HRiff OpenRiff(uint32_t bytes, const void* data) {
    if (data && RiffGetType(bytes, data) == RIFF_TYPE_MODEL) return RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
    return nullptr;
}

// Runs a reader over the file's locked bytes.
template <typename F>
void WithData(HFile file, F read) {
    uint32_t bytes = 0;
    const void* data = file ? FileLockData(file, &bytes) : nullptr;
    if (!data) return;
    read(bytes, data);
    FileUnlockData(file, data);
}

// A chunk {u32 version, u32 n, n x 16 bytes} of the given version appended whole.
void Records(HRiff riff, uint32_t id, uint32_t version, Array<uint8_t>* out) {
    uint32_t bytes = 0;
    const uint8_t* p = (const uint8_t*)RiffChunkLock(riff, id, &bytes);
    if (!p) return;
    if (out && bytes >= 8 && ByteLoadLe32(p) == version && 8 + 16 * (uint64_t)ByteLoadLe32(p + 4) <= bytes)
        out->Append(p + 8, 16 * ByteLoadLe32(p + 4));
    RiffChunkUnlock(riff, id);
}

}  // namespace

HFile ModelLoadCollision(const char16_t* fileName, uint32_t* error) {
    ASSERT(fileName);
    uint32_t stream = 0, err = 0;
    HFile file = nullptr;
    if (const uint32_t id = ExtractArchiveFileId(fileName, &stream)) {
        file = IMdlOpenStream(id, MDL_STREAM_COLLISION, FILE_OPEN_READ);
        if (!file) {
            // Expanded once more from the stored file, which writes the stream again.
            if (HFile stored = IMdlOpenStream(id, MDL_STREAM_STORED, FILE_OPEN_READ)) {
                uint32_t bytes = 0;
                if (const void* data = FileLockData(stored, &bytes)) {
                    if (bytes) ModelFileBloat(id, bytes, data, nullptr);
                    FileUnlockData(stored, data);
                }
                Close(stored);
                file = IMdlOpenStream(id, MDL_STREAM_COLLISION, FILE_OPEN_READ);
            }
        }
        if (!file) err = 2;  // not found
    } else {
        file = FileOpen(fileName, FILE_OPEN_READ, &err);
    }
    if (error) *error = err;
    if (!file) {
        char16_t name[MDL_PATH_CHARS];
        IMdlLoadPrintableName(fileName, name, MDL_PATH_CHARS);
        LogMsg(LOG_ERROR, u"Model: collision data for model file '%s' could not be opened (%u)", name, err);
    }
    return file;
}

void ModelReadCollision(HFile file, uint32_t* skeletonFlags, uint32_t* geometryFlags, Array<uint8_t>* records,
                        Array<uint8_t>* cylinders) {
    if (skeletonFlags) *skeletonFlags = 0;
    if (geometryFlags) *geometryFlags = 0;
    WithData(file, [&](uint32_t bytes, const void* data) {
        IMdlReadCollisionData(bytes, data, skeletonFlags, geometryFlags, records, cylinders);
    });
}

void IMdlReadCollisionData(uint32_t fileBytes, const void* fileData, uint32_t* skeletonFlags, uint32_t* geometryFlags,
                           Array<uint8_t>* records, Array<uint8_t>* cylinders) {
    if (skeletonFlags) *skeletonFlags = 0;
    if (geometryFlags) *geometryFlags = 0;
    HRiff riff = OpenRiff(fileBytes, fileData);
    if (!riff) return;
    uint32_t bytes = 0;
    if (const uint8_t* p = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_CLASS_FLAGS, &bytes)) {
        if (bytes >= 12 && ByteLoadLe32(p) == 1) {
            if (geometryFlags) *geometryFlags = ByteLoadLe32(p + 4);
            if (skeletonFlags) *skeletonFlags = ByteLoadLe32(p + 8);
        }
        RiffChunkUnlock(riff, MDL_CHUNK_CLASS_FLAGS);
    }
    Records(riff, MDL_CHUNK_COLLISION_RECORDS, 2, records);
    Records(riff, MDL_CHUNK_CYLINDERS, 1, cylinders);
    HandleClose(HandleOf(riff));
}

void ModelReadCollisionPlanes(HFile file, Array<uint32_t>* flags, Array<uint32_t>* planeCounts, Array<float>* planes) {
    ASSERT_TEXT(flags, "flags");
    ASSERT_TEXT(planeCounts, "planeCounts");
    ASSERT_TEXT(planes, "planes");
    WithData(file, [&](uint32_t bytes, const void* data) {
        IMdlReadCollisionPlaneData(bytes, data, flags, planeCounts, planes);
    });
}

void IMdlReadCollisionPlaneData(uint32_t fileBytes, const void* fileData, Array<uint32_t>* flags,
                                Array<uint32_t>* planeCounts, Array<float>* planes) {
    HRiff riff = OpenRiff(fileBytes, fileData);
    if (!riff) return;
    uint32_t bytes = 0;
    if (const uint8_t* p = (const uint8_t*)RiffChunkLock(riff, MDL_CHUNK_PLANES, &bytes)) {
        MdlCursor c = {p, p + bytes};
        const uint8_t* head = c.Take(8);
        if (head && ByteLoadLe32(head) == 1) {
            const uint32_t n = ByteLoadLe32(head + 4);
            for (uint32_t i = 0; i < n; ++i) {
                const uint8_t* set = c.Take(8);
                if (!set) break;
                const uint32_t kind = ByteLoadLe32(set), k = ByteLoadLe32(set + 4);
                const uint8_t* q = c.Take(16ull * k);
                if (!q) break;
                if (kind >= std::size(PLANE_KIND_FLAGS)) {
                    LogMsgA(LOG_ERROR, "Model: collision plane set of unknown kind %u skipped", kind);
                    continue;
                }
                flags->Add(PLANE_KIND_FLAGS[kind]);
                planeCounts->Add(k);
                for (uint64_t f = 0; f < 4ull * k; ++f) planes->Add(ByteLoadLeF32(q + 4 * f));
            }
        }
        RiffChunkUnlock(riff, MDL_CHUNK_PLANES);
    }
    HandleClose(HandleOf(riff));
}
