/*
 * Keeps a table of chunks by id over either a file image or per-chunk write buffers, and turns
 * that table back into file bytes. RiffOpen fills it by walking an image, while RiffCreate starts
 * it empty. A write goes through RiffChunkBeginWrite, appends by the caller, then
 * RiffChunkEndWrite. Throughout, a running total of the serialised size is kept in step with the
 * chunks, and RiffWrite relies on it to reserve its output in one go.
 */
#include "Base/Services/Riff.h"

#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Log.h"
#include "Base/Rtl/Mem.h"

namespace {

struct RiffChunk : THashKeyVal<uint32_t> {
    CHashLink m_link;
    uint32_t m_flags = 0;
    uint32_t m_readLock = 0;
    // Points into the object's image after RiffOpen, or into m_writeBuffer after
    // RiffChunkEndWrite; the chunk never frees it separately.
    const uint8_t* m_data = nullptr;
    // Zero means no contents: such a chunk is left out of the file's size, cannot be locked and is
    // not written.
    uint32_t m_bytes = 0;
    Array<uint8_t> m_writeBuffer{256};
};

class CRiff : public CRefObj {
public:
    CRiff() : m_chunks(LINK_OFFSET(RiffChunk, m_link), 8) {}
    ~CRiff() override {
        while (RiffChunk* chunk = m_chunks.Head()) {
            m_chunks.Remove(chunk);
            delete chunk;
        }
        if (!(m_flags & RIFF_CREATE_NO_COPY)) MemFree(m_image);
    }

    RiffChunk* Find(uint32_t id) const { return m_chunks.Find(THashKeyVal<uint32_t>(id)); }
    RiffChunk* FindOrAdd(uint32_t id) {
        RiffChunk* chunk = Find(id);
        if (!chunk) {
            chunk = new RiffChunk;
            // The id is the table key, so it is set before the chunk is added.
            chunk->SetValue(id);
            m_chunks.Add(chunk);
        }
        return chunk;
    }

    uint32_t m_type = RIFF_TYPE_INVALID;
    uint32_t m_flags = 0;
    // Invariant: the file header plus, for each non-empty chunk, its header and data. One chunk of
    // 10 bytes gives 5 + 8 + 10 = 23.
    uint32_t m_bytes = RIFF_HEADER_BYTES;
    uint8_t* m_image = nullptr;  // the opened file image, owned unless RIFF_CREATE_NO_COPY
    Hash<RiffChunk, THashKeyVal<uint32_t>> m_chunks;
};

// The cast is unchecked, so the handle must be one that RiffWrap made.
CRiff* RiffGet(HRiff riff) {
    ASSERT(riff);
    return static_cast<CRiff*>(HandleGet(HandleOf(riff), 0));
}

HRiff RiffWrap(CRiff* riff) { return (HRiff)(void*)HandleCreate(riff, "HRiff", 0, nullptr, nullptr); }

}  // namespace

uint32_t RiffGetType(uint32_t bytes, const void* data) {
    if (!data || bytes < RIFF_HEADER_BYTES) return RIFF_TYPE_INVALID;
    const uint8_t* p = (const uint8_t*)data;
    if (ByteLoadLe32(p) != RIFF_SIGNATURE || p[4] >= RIFF_TYPES) return RIFF_TYPE_INVALID;
    return p[4];
}

HRiff RiffOpen(uint32_t flags, uint32_t dataBytes, const void* data) {
    ASSERT(dataBytes);
    ASSERT(data);
    CRiff* riff = new CRiff;
    riff->m_flags = flags;
    riff->m_image = (flags & RIFF_CREATE_NO_COPY) ? (uint8_t*)data : (uint8_t*)MEM_DUP(data, dataBytes);
    // An image shorter than the header gives null here, so the assert stops before any header byte
    // is read.
    const uint8_t* hdr = dataBytes >= RIFF_HEADER_BYTES ? riff->m_image : nullptr;
    ASSERT(hdr);
    ASSERT_TEXT(ByteLoadLe32(hdr) == RIFF_SIGNATURE, "hdr->signature == RIFF_SIGNATURE");
    ASSERT_TEXT(hdr[4] < RIFF_TYPES, "hdr->type < RIFF_TYPES");
    riff->m_type = hdr[4];
    riff->m_bytes = RIFF_HEADER_BYTES;

    // The sizes come from the file: each is checked against what is left of the image
    // before it is used, and a chunk that does not fit ends the walk.
    uint32_t pos = RIFF_HEADER_BYTES;
    // The unsigned subtraction cannot wrap: pos starts at 5, within the checked size, and grows
    // only by amounts that fit. In a 20-byte image, 15 bytes remain, left is 7, and a count of 7
    // moves pos to exactly 20.
    while (dataBytes - pos >= RIFF_CHUNK_HEADER_BYTES) {
        const uint8_t* chunkHdr = riff->m_image + pos;
        uint32_t id = ByteLoadLe32(chunkHdr);
        uint32_t count = ByteLoadLe32(chunkHdr + 4);
        uint32_t left = dataBytes - pos - RIFF_CHUNK_HEADER_BYTES;
        if (count > left) break;
        // Advances before the empty-chunk test, so that the continue below still makes progress.
        pos += RIFF_CHUNK_HEADER_BYTES + count;
        if (!count) {
            LogMsgA(LOG_PERF, "Riff: Discarding zero byte chunk %u", id);
            continue;
        }
        RiffChunk* chunk = riff->FindOrAdd(id);
        // A repeated id reuses its record, so the earlier size is taken back first. Chunks of 3
        // and then 5 bytes give 5 + 11 = 16, then 16 - 11 + 13 = 18.
        if (chunk->m_bytes) riff->m_bytes -= chunk->m_bytes + RIFF_CHUNK_HEADER_BYTES;
        chunk->m_data = chunkHdr + RIFF_CHUNK_HEADER_BYTES;
        chunk->m_bytes = count;
        riff->m_bytes += count + RIFF_CHUNK_HEADER_BYTES;
    }
    return RiffWrap(riff);
}

HRiff RiffCreate(uint32_t type) {
    ASSERT_TEXT(type != RIFF_TYPE_INVALID && type < RIFF_TYPES, "type != RIFF_TYPE_INVALID && type < RIFF_TYPES");
    CRiff* riff = new CRiff;
    riff->m_type = type;
    riff->m_flags = RIFF_CREATE_WRITE;
    return RiffWrap(riff);
}

uint32_t RiffGetTypeOf(HRiff riff) { return RiffGet(riff)->m_type; }

uint32_t RiffGetBytes(HRiff riff) { return RiffGet(riff)->m_bytes; }

const void* RiffChunkLock(HRiff handle, uint32_t id, uint32_t* bytes) {
    CRiff* riff = RiffGet(handle);
    ASSERT(bytes);
    *bytes = 0;
    RiffChunk* chunk = riff->Find(id);
    if (!chunk) return nullptr;
    ASSERT_TEXT(!(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK), "!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)");
    // An empty chunk locks nothing: (null, 0) with no read lock counted, so the caller has
    // none to undo.
    if (!chunk->m_bytes) return nullptr;
    // Locks are counted, so several readers may hold one chunk; RiffChunkBeginWrite asserts that
    // none remain.
    ++chunk->m_readLock;
    *bytes = chunk->m_bytes;
    return chunk->m_data;
}

void RiffChunkUnlock(HRiff handle, uint32_t id) {
    RiffChunk* chunk = RiffGet(handle)->Find(id);
    ASSERT(chunk);
    ASSERT_TEXT(!(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK), "!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)");
    ASSERT_TEXT(chunk->m_readLock, "chunk->readLock");
    --chunk->m_readLock;
}

Array<uint8_t>* RiffChunkBeginWrite(HRiff handle, uint32_t id) {
    CRiff* riff = RiffGet(handle);
    ASSERT_TEXT(riff->m_flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND),
                "riff->flags & (RIFF_CREATE_WRITE | RIFF_CREATE_APPEND)");
    RiffChunk* chunk = riff->Find(id);
    if (!chunk) {
        chunk = riff->FindOrAdd(id);
    } else {
        // With RIFF_CREATE_APPEND an existing record is fatal even when it was ended empty.
        ASSERT_TEXT(!(riff->m_flags & RIFF_CREATE_APPEND), "!(riff->flags & RIFF_CREATE_APPEND)");
        ASSERT_TEXT(!(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK), "!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)");
        ASSERT_TEXT(!chunk->m_readLock, "!chunk->readLock");
        if (chunk->m_bytes) {
            ASSERT_TEXT(riff->m_bytes > chunk->m_bytes + RIFF_CHUNK_HEADER_BYTES,
                        "riff->bytes > chunk->bytes + sizeof(ChunkHdr)");
            // The old size leaves the total now and RiffChunkEndWrite adds the new one, so
            // RiffGetBytes omits the chunk in between.
            riff->m_bytes -= chunk->m_bytes + RIFF_CHUNK_HEADER_BYTES;
        }
    }
    chunk->m_flags |= CHUNK_FLAG_WRITE_LOCK;
    chunk->m_data = nullptr;
    chunk->m_bytes = 0;
    chunk->m_writeBuffer.SetCount(0);  // keeps its storage
    return &chunk->m_writeBuffer;
}

void RiffChunkEndWrite(HRiff handle, uint32_t id) {
    CRiff* riff = RiffGet(handle);
    RiffChunk* chunk = riff->Find(id);
    ASSERT(chunk);
    ASSERT_TEXT(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK, "chunk->flags & CHUNK_FLAG_WRITE_LOCK");
    chunk->m_flags &= ~CHUNK_FLAG_WRITE_LOCK;
    // The pointer is taken only now because the caller's appends may have moved the buffer's
    // storage.
    chunk->m_data = chunk->m_writeBuffer.Ptr();
    chunk->m_bytes = chunk->m_writeBuffer.Count();
    if (chunk->m_bytes) riff->m_bytes += chunk->m_bytes + RIFF_CHUNK_HEADER_BYTES;
}

void RiffWrite(HRiff handle, Array<uint8_t>* buffer) {
    CRiff* riff = RiffGet(handle);
    ASSERT(buffer);
    uint8_t* hdr = buffer->AddRaw(RIFF_HEADER_BYTES);
    ByteStoreLe32(hdr, RIFF_SIGNATURE);
    // The header is finished before the next AddRaw, which may move the storage and leave hdr
    // dangling.
    hdr[4] = (uint8_t)riff->m_type;
    uint32_t regionBytes = riff->m_bytes - RIFF_HEADER_BYTES;
    uint8_t* ptr = buffer->AddRaw(regionBytes);
    const uint8_t* term = ptr + regionBytes;
    for (RiffChunk* chunk = riff->m_chunks.Head(); chunk; chunk = riff->m_chunks.Next(chunk)) {
        ASSERT_TEXT(!(chunk->m_flags & CHUNK_FLAG_WRITE_LOCK), "!(chunk->flags & CHUNK_FLAG_WRITE_LOCK)");
        if (!chunk->m_bytes) continue;
        const uint8_t* chunkTerm = ptr + RIFF_CHUNK_HEADER_BYTES + chunk->m_bytes;
        // Checked before the copy, so a total that is too small stops here instead of writing past
        // the reserved region.
        ASSERT(chunkTerm <= term);
        ByteStoreLe32(ptr, chunk->GetValue());
        ByteStoreLe32(ptr + 4, chunk->m_bytes);
        MemCopy(ptr + RIFF_CHUNK_HEADER_BYTES, chunk->m_data, chunk->m_bytes);
        ptr += RIFF_CHUNK_HEADER_BYTES + chunk->m_bytes;
    }
    // Catches the opposite mismatch: a total that is too large would leave unwritten bytes at the
    // end.
    ASSERT(ptr == term);
}
