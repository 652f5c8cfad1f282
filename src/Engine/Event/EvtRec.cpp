// The recorder: delivered events packed into a chain of chunks, written to a file when the
// context ends; and the reading of the packed form, which a playback file shares.
#include "Base/Rtl/Byte.h"
#include "Engine/Event/EvtRec.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

#include "Base/Os/Win32/Path.h"
#include "Base/Os/Win32/Product.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"
#include "Base/Rtl/Str.h"
#include "Engine/Event/EvtInternal.h"

constexpr uint32_t EVT_REC_CHUNK_BYTES = 8192;
constexpr uint32_t EVT_REC_LARGE_STEP = 1024;     // a larger chunk is a multiple of this
constexpr uint32_t EVT_REC_MAX_PAYLOAD = 0xFFFF;  // the variable-size length is 16 bits

struct EvtRecChunk {
    EvtRecChunk* next;
    uint32_t used;
    uint32_t size;
    uint8_t* Data() { return (uint8_t*)(this + 1); }
};

// --- Secret-bearing events ---------------------------------------------------------------

static std::mutex s_secretLock;
static Array<uint32_t> s_secretAppCodes;  // under s_secretLock
static std::atomic<uint32_t> s_secretAppCount;
static std::atomic<int32_t> s_secretEntries;

void EvtRecMarkSecretApp(uint32_t code) {
    std::lock_guard<std::mutex> hold(s_secretLock);
    for (uint32_t i = 0; i < s_secretAppCodes.Count(); ++i)
        if (s_secretAppCodes[i] == code) return;
    s_secretAppCodes.Add(code);
    s_secretAppCount.store(s_secretAppCodes.Count());
}

void EvtRecSecretEntryBegin() { s_secretEntries.fetch_add(1); }

void EvtRecSecretEntryEnd() {
    int32_t old = s_secretEntries.load();
    while (old > 0 && !s_secretEntries.compare_exchange_weak(old, old - 1)) {
    }
}

static bool EvtRecIsTypedInput(uint32_t id) {
    return id == EVENT_CHAR || id == EVENT_KEY_DOWN || id == EVENT_KEY_UP ||
           (id >= EVENT_IME_CAND_CHANGE && id <= EVENT_IME_COMPOSITION);
}

bool EvtRecIsSecret(uint32_t id, uint32_t bytes, const void* payload) {
    if (EvtRecIsTypedInput(id)) return s_secretEntries.load() > 0;
    if (id != EVENT_APP || bytes < 4 || !s_secretAppCount.load()) return false;
    uint32_t code;
    MemCopy(&code, payload, sizeof(code));
    std::lock_guard<std::mutex> hold(s_secretLock);
    for (uint32_t i = 0; i < s_secretAppCodes.Count(); ++i)
        if (s_secretAppCodes[i] == code) return true;
    return false;
}

// --- Recording ---------------------------------------------------------------------------

static void EvtRecFreeChunks(EvtRec* recorder) {
    while (EvtRecChunk* chunk = recorder->head) {
        recorder->head = chunk->next;
        MemFree(chunk);
    }
    recorder->tail = nullptr;
    recorder->bytesUsed = 0;
}

void EvtRecStart(EvtRec* recorder, const char16_t* fileName, uint32_t limit) {
    EvtRecFreeChunks(recorder);
    StrCopy(recorder->fileName, fileName, EVT_REC_NAME_CHARS);
    recorder->limit = limit;
    recorder->state = recorder->fileName[0] ? EVT_REC_STATE_RECORDING : EVT_REC_STATE_EMPTY;
}

// A chunk with room for `bytes` at the end of the chain.
static EvtRecChunk* EvtRecChunkFor(EvtRec* recorder, uint32_t bytes) {
    EvtRecChunk* last = recorder->tail;
    if (last && last->size - last->used >= bytes) return last;
    uint32_t size = EVT_REC_CHUNK_BYTES;
    if (bytes > size) size = (bytes + EVT_REC_LARGE_STEP - 1) & ~(EVT_REC_LARGE_STEP - 1);
    EvtRecChunk* chunk = (EvtRecChunk*)MEM_ALLOC(sizeof(EvtRecChunk) + size);
    chunk->next = nullptr;
    chunk->used = 0;
    chunk->size = size;
    if (last) last->next = chunk;
    else recorder->head = chunk;
    recorder->tail = chunk;
    return chunk;
}

bool EvtRecAppend(EvtRec* recorder, uint32_t id, uint32_t bytes, const void* payload, bool source) {
    ASSERT_TEXT(id < arrsize(s_sizeof), "id < arrsize(s_sizeof)");
    ASSERT_TEXT(s_sizeof[id] == (unsigned)-1 || s_sizeof[id] == bytes,
                "s_sizeof[id] == (unsigned)-1 || s_sizeof[id] == bytes");
    ASSERT_TEXT(id < HDR_ID_FLAG_SOURCE, "id < HDR_ID_FLAG_SOURCE");
    if (recorder->state != EVT_REC_STATE_RECORDING) return false;
    if (EvtRecIsSecret(id, bytes, payload)) return true;
    bool variable = s_sizeof[id] == EVT_NOT_FIXED;
    // A length the file cannot carry would make every later event unreadable.
    if (variable && bytes > EVT_REC_MAX_PAYLOAD) return false;
    uint32_t recordBytes = 1 + (variable ? 2 : 0) + bytes;
    if ((uint64_t)recorder->bytesUsed + recordBytes > recorder->limit) {
        recorder->state = EVT_REC_STATE_STOPPED;
        return false;
    }
    EvtRecChunk* chunk = EvtRecChunkFor(recorder, recordBytes);
    uint8_t* out = chunk->Data() + chunk->used;
    *out++ = (uint8_t)(id | (source ? HDR_ID_FLAG_SOURCE : 0));
    if (variable) {
        ByteStoreLe16(out, (uint16_t)bytes);
        out += 2;
    }
    if (bytes) MemCopy(out, payload, bytes);
    chunk->used += recordBytes;
    recorder->bytesUsed += recordBytes;
    return true;
}

void EvtRecStop(EvtRec* recorder) {
    EvtRecFreeChunks(recorder);
    recorder->fileName[0] = 0;
    recorder->state = EVT_REC_STATE_EMPTY;
}

static bool EvtRecWriteAll(int fd, const uint8_t* data, uint32_t bytes) {
    while (bytes) {
        ssize_t n = write(fd, data, bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        bytes -= (uint32_t)n;
    }
    return true;
}

bool EvtRecWriteFile(EvtRec* recorder, const char16_t* fileName) {
    ASSERT_TEXT(fileName, "filename");
    char path[EVT_REC_NAME_CHARS * 3];
    if (!PathToNative(fileName, path, sizeof(path))) return false;
    int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    uint32_t buildId = BuildGetId();
    uint8_t header[EVT_REC_HEADER_BYTES];
    ByteStoreLe32(header, EVT_REC_MAGIC);
    ByteStoreLe32(header + 4, buildId);
    bool ok = EvtRecWriteAll(fd, header, sizeof(header));
    for (EvtRecChunk* chunk = recorder->head; ok && chunk; chunk = chunk->next)
        ok = EvtRecWriteAll(fd, chunk->Data(), chunk->used);
    return close(fd) == 0 && ok;
}

// --- Reading -----------------------------------------------------------------------------

const void* EvtRecNext(const uint8_t** cursor, const uint8_t* end, uint32_t* id, uint32_t* bytes, bool* source) {
    ASSERT_TEXT(cursor && *cursor, "ptr");
    ASSERT_TEXT(end, "term");
    ASSERT_TEXT(id, "id");
    ASSERT_TEXT(bytes, "bytes");
    const uint8_t* p = *cursor;
    if (p >= end) return nullptr;
    uint32_t header = *p++;
    uint32_t eventId = header & ~HDR_ID_FLAG_SOURCE;
    if (eventId >= EVENT_IDS) {
        LogMsg(LOG_ERROR, u"Event log file invalid");
        return nullptr;
    }
    uint32_t payloadBytes = s_sizeof[eventId];
    if (payloadBytes == EVT_NOT_FIXED) {
        if (end - p < 2) return nullptr;
        payloadBytes = ByteLoadLe16(p);
        p += 2;
    }
    if ((uint64_t)(end - p) < payloadBytes) return nullptr;
    *id = eventId;
    *bytes = payloadBytes;
    if (source) *source = (header & HDR_ID_FLAG_SOURCE) != 0;
    *cursor = p + payloadBytes;
    return p;
}

bool EvtRecReadHeader(const uint8_t** cursor, const uint8_t* end, uint32_t* buildId) {
    ASSERT_TEXT(buildId, "buildId");
    const uint8_t* p = *cursor;
    if (end - p < (ptrdiff_t)EVT_REC_HEADER_BYTES) return false;
    uint32_t magic = ByteLoadLe32(p);
    if (magic != EVT_REC_MAGIC) return false;
    *buildId = ByteLoadLe32(p + 4);
    *cursor = p + EVT_REC_HEADER_BYTES;
    return *buildId == BuildGetId();
}
