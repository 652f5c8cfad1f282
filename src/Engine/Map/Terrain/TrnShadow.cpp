/*
 * Holds each chunk's shadow image as run-coded bytes in one shared array, found by a size and
 * offset per chunk, beside a fixed-size block per chunk. TrnShadowInit must run before reading,
 * writing or decoding, because it sizes the records and TrnShadowRead takes its chunk count from
 * them. Writing, reading and measuring share one stream layout: per chunk a little-endian 32-bit
 * size, the code, then the block.
 */
#include "Base/Rtl/Byte.h"
#include "Base/Rtl/Err.h"
#include "Engine/Map/Terrain/TrnMap.h"

void TrnShadowInit(CTrnMapMgr* mgr, uint32_t chunksX, uint32_t chunksY) {
    mgr->chunkDims[0] = chunksX;
    mgr->chunkDims[1] = chunksY;
    mgr->shadowRecords.SetCountExact(chunksX * chunksY);
    mgr->shadowBlocks.SetCountExact(chunksX * chunksY * TRN_SHADOW_BLOCK_BYTES);
    TrnShadowSetDefault(mgr);
}

void TrnShadowFree(CTrnMapMgr* mgr) {
    mgr->shadowRecords.Free();
    mgr->shadowBlocks.Free();
    mgr->m_shadowData.Free();
}

void TrnShadowSetDefault(CTrnMapMgr* mgr) {
    static const uint8_t s_empty[TRN_SHADOW_IMAGE_BYTES] = {};
    uint8_t code[2 * TRN_SHADOW_ROWS];  // 255, 18 a row
    uint32_t length = 0;
    bool result = TrnShadowEncode(s_empty, TRN_SHADOW_BITS, TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS, sizeof(code), code,
                                  &length);
    ASSERT(result);
    mgr->m_shadowData.SetCount(0);
    mgr->m_shadowData.Append(code, length);
    // Every record points at the same code at offset 0, so the empty image is stored once for the
    // whole map.
    for (uint32_t i = 0; i < mgr->shadowRecords.Count(); ++i) mgr->shadowRecords[i] = {mgr->m_shadowData.Count(), 0};
    if (mgr->shadowBlocks.Count()) std::memset(mgr->shadowBlocks.Ptr(), 0, mgr->shadowBlocks.Count());
}

void TrnShadowWrite(const CTrnMapMgr* mgr, Array<uint8_t>* out) {
    for (uint32_t i = 0; i < mgr->shadowRecords.Count(); ++i) {
        const TrnShadowRecord& rec = mgr->shadowRecords[i];
        uint8_t size[4];
        ByteStoreLe32(size, rec.size);
        out->Append(size, 4);
        // Copied per chunk even where records share a code, so a default set comes back from
        // TrnShadowRead with separate offsets.
        out->Append(mgr->m_shadowData.Ptr() + rec.offset, rec.size);
        out->Append(mgr->shadowBlocks.Ptr() + i * TRN_SHADOW_BLOCK_BYTES, TRN_SHADOW_BLOCK_BYTES);
    }
}

// pos moves only on success; on failure the default replaces whatever was read so far. Codes are
// stored undecoded, so a malformed one shows only when TrnShadowDecode returns false.
bool TrnShadowRead(CTrnMapMgr* mgr, const uint8_t*& pos, const uint8_t* end) {
    uint32_t chunks = mgr->shadowRecords.Count();
    uint64_t length = (uint64_t)(end - pos);
    const uint8_t* p = pos;
    bool ok = length >= 4ull * chunks;
    // An upper bound for all codes together: 2 chunks in 100 bytes leave 92.
    uint64_t maxBytes = ok ? length - 4ull * chunks : 0;
    mgr->m_shadowData.SetCount(0);
    mgr->m_shadowData.SetCapacity((uint32_t)std::min<uint64_t>(maxBytes, UINT32_MAX), 0);
    for (uint32_t i = 0; ok && i < chunks; ++i) {
        if (end - p < 4) {
            ok = false;
            break;
        }
        uint32_t size = ByteLoadLe32(p);
        p += 4;
        // The sizes may not add up past what the stream holds; a record must also fit whole.
        if (size > maxBytes - mgr->m_shadowData.Count() ||
            (uint64_t)(end - p) < (uint64_t)size + TRN_SHADOW_BLOCK_BYTES) {
            ok = false;
            break;
        }
        // Must precede the append: the count before it is this code's offset.
        mgr->shadowRecords[i] = {size, mgr->m_shadowData.Count()};
        mgr->m_shadowData.Append(p, size);
        p += size;
        std::memcpy(mgr->shadowBlocks.Ptr() + i * TRN_SHADOW_BLOCK_BYTES, p, TRN_SHADOW_BLOCK_BYTES);
        p += TRN_SHADOW_BLOCK_BYTES;
    }
    if (!ok) {
        TrnShadowSetDefault(mgr);
        return false;
    }
    mgr->m_shadowData.SetCountExact(mgr->m_shadowData.Count());
    pos = p;
    return true;
}

bool TrnShadowDecode(const CTrnMapMgr* mgr, uint32_t cx, uint32_t cy, uint8_t image[TRN_SHADOW_IMAGE_BYTES]) {
    ASSERT(cx < mgr->chunkDims[0] && cy < mgr->chunkDims[1]);
    const TrnShadowRecord& rec = mgr->shadowRecords[cy * mgr->chunkDims[0] + cx];
    return TrnShadowDecode(rec.size, mgr->m_shadowData.Ptr() + rec.offset, image, TRN_SHADOW_BITS,
                           TRN_SHADOW_ROW_BYTES, TRN_SHADOW_ROWS);
}

// Walks the record sizes without needing a terrain. Bytes after the last record are allowed, and
// *bytes is written only on success.
bool TrnShadowRecordsMeasure(uint32_t chunks, const uint8_t* pos, const uint8_t* end, uint64_t* bytes) {
    const uint8_t* p = pos;
    for (uint32_t i = 0; i < chunks; ++i) {
        if (end - p < 4) return false;
        uint32_t size = ByteLoadLe32(p);
        p += 4;
        if ((uint64_t)(end - p) < (uint64_t)size + TRN_SHADOW_BLOCK_BYTES) return false;
        p += size + TRN_SHADOW_BLOCK_BYTES;
    }
    *bytes = (uint64_t)(p - pos);
    return true;
}
