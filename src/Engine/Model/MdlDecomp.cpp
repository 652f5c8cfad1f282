// The expansion driver: a stored model file becomes its expanded stream (2) and its
// collision stream (11) in the archive, and a type 5 file's UI images become streams 1 and
// 12. The content download calls it for every model file it stores, on its own thread;
// loading calls it when the expanded stream is missing. It keeps no state of its own: the
// download's state word carries the one thing a type 5 file's second call needs.

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Log.h"
#include "Engine/Model/Intern/MdlDecomp.h"
#include "Engine/Model/Intern/MdlLoad.h"
#include "Engine/Model/Model.h"

namespace {

// The state word between the download's two calls for a type 5 file.
constexpr uint32_t BLOAT_STATE_WRITTEN = 0x1;  // streams 2 and 11 are written: the images are next
constexpr uint32_t BLOAT_STATE_FAILED = 0x2;   // a chunk failed to expand

void Close(HFile file) {
    if (file) HandleClose(HandleOf(file));
}

void WriteStream(uint32_t fileId, uint32_t stream, const void* data, uint32_t bytes) {
    HFile file = IMdlOpenStream(fileId, stream, FILE_OPEN_WRITE);
    if (!file) return;
    FileWrite(file, data, bytes);
    Close(file);
}

void WriteRiff(HFile file, HRiff riff) {
    Array<uint8_t> bytes;
    RiffWrite(riff, &bytes);
    FileWrite(file, bytes.Ptr(), bytes.Count());
}

// Expands into both streams; false when a chunk failed. Nothing is written when either
// stream cannot be opened for writing (*opened false).
bool Expand(uint32_t fileId, uint32_t type, uint32_t bytes, const void* data, bool* opened) {
    HFile expanded = IMdlOpenStream(fileId, MDL_STREAM_EXPANDED, FILE_OPEN_WRITE);
    HFile collision = expanded ? IMdlOpenStream(fileId, MDL_STREAM_COLLISION, FILE_OPEN_WRITE)
                               : nullptr;
    *opened = expanded && collision;
    bool ok = true;
    if (*opened) {
        HRiff stored = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
        HRiff expandedRiff = RiffCreate(type);
        HRiff collisionRiff = RiffCreate(RIFF_TYPE_MODEL);
        char16_t name[3];
        MakeArchiveFilePath(fileId, name);
        ok = IMdlDecompBloat(name, stored, expandedRiff, collisionRiff);
        WriteRiff(expanded, expandedRiff);
        if (RiffGetBytes(collisionRiff) > RIFF_HEADER_BYTES) WriteRiff(collision, collisionRiff);
        HandleClose(HandleOf(collisionRiff));
        HandleClose(HandleOf(expandedRiff));
        HandleClose(HandleOf(stored));
    }
    Close(collision);
    Close(expanded);
    return ok;
}

void UnpackChunk(HRiff stored, uint32_t chunkId, uint32_t fileId, uint32_t stream) {
    uint32_t bytes = 0;
    const void* data = RiffChunkLock(stored, chunkId, &bytes);
    if (!data) return;
    WriteStream(fileId, stream, data, bytes);
    RiffChunkUnlock(stored, chunkId);
}

}  // namespace

void IMdlDecompUnpackUiImages(HRiff stored, uint32_t fileId) {
    UnpackChunk(stored, MDL_CHUNK_UI_IMAGE, fileId, MDL_STREAM_UI_IMAGE);
    UnpackChunk(stored, MDL_CHUNK_UI_IMAGE2, fileId, MDL_STREAM_UI_IMAGE2);
}

uint32_t IMdlDecompUnpackUiImpostor(uint32_t fileId) {
    uint32_t bytes = 0;
    HFile file = IMdlOpenStream(fileId, MDL_STREAM_STORED, FILE_OPEN_READ);
    const void* data = file ? FileLockData(file, &bytes) : nullptr;
    if (!data || !bytes) {
        if (data) FileUnlockData(file, data);
        Close(file);
        LogMsgA(LOG_ERROR, "IMdlDecompUnpackUiImpostor: unable to lock file %x", fileId);
        return 0;
    }
    uint32_t result = 0;
    if (RiffGetType(bytes, data) != RIFF_TYPE_INVALID) {
        HRiff stored = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
        uint32_t imageBytes = 0;
        if (RiffChunkLock(stored, MDL_CHUNK_UI_IMAGE, &imageBytes)) {
            RiffChunkUnlock(stored, MDL_CHUNK_UI_IMAGE);
            IMdlDecompUnpackUiImages(stored, fileId);
            result = 1;
        }
        HandleClose(HandleOf(stored));
    }
    FileUnlockData(file, data);
    Close(file);
    return result;
}

bool ModelFileBloat(uint32_t fileId, uint32_t bytes, const void* data, uint32_t* state) {
    const uint32_t type = RiffGetType(bytes, data);
    const bool isModel = type == RIFF_TYPE_MODEL || type == RIFF_TYPE_MODEL_EXTRA;
    uint32_t word = state ? *state : 0;
    bool failed = word & BLOAT_STATE_FAILED;
    bool unpack = (word & BLOAT_STATE_WRITTEN) && isModel;
    if (!(word & BLOAT_STATE_WRITTEN) && isModel) {
        bool opened = false;
        failed = !Expand(fileId, type, bytes, data, &opened);
        if (opened && state && type == RIFF_TYPE_MODEL_EXTRA) {
            // The download calls again with the same state for the images.
            *state = BLOAT_STATE_WRITTEN | (failed ? BLOAT_STATE_FAILED : 0);
            return !failed;
        }
        unpack = opened && !state;
    }
    if (unpack && type == RIFF_TYPE_MODEL_EXTRA) {
        HRiff stored = RiffOpen(RIFF_CREATE_NO_COPY, bytes, data);
        IMdlDecompUnpackUiImages(stored, fileId);
        HandleClose(HandleOf(stored));
    }
    if (state) *state = 0;
    return !failed;
}
