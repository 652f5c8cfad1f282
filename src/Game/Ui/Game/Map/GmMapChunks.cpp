/*
 * Checks and decodes chunk images and schedules which chunks are open, loaded, fading or dropped.
 * Init sets the world and the loader, SetVisibleRect turns the view into a range of cells and
 * requests them, and Update moves the clock, finishes loads, fades and evicts. The pending and
 * fading lists hold keys into the chunk map, so a key must leave both lists before its entry is
 * erased.
 */
#include "Game/Ui/Game/Map/GmMapChunks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>

#include "Base/Rtl/Err.h"
#include "Engine/Gr/GrImage.h"

namespace {

void Remove(std::vector<uint64_t>* list, uint64_t key) {
    list->erase(std::remove(list->begin(), list->end(), key), list->end());
}

}  // namespace

bool GmMapChunkDecode(uint32_t bytes, const void* data, GmMapChunkImage* out) {
    *out = {nullptr, 0, {0, 0}, 0};
    Coord2u dims;
    // The first read asks for the dimensions alone, so the size limits are checked before any
    // pixels are decoded.
    if (!data || !GrImageReadMemory(bytes, data, nullptr, nullptr, nullptr, &dims, nullptr)) return false;
    const uint32_t limit = (uint32_t)GM_MAP_CHUNK_PIXELS;
    if (!dims.x || !dims.y || dims.x > limit || dims.y > limit) return false;
    // A texture's sides are powers of two of at least 4 (anything else is fatal there).
    if (!std::has_single_bit(dims.x) || !std::has_single_bit(dims.y) || dims.x < 4 || dims.y < 4) return false;
    if (!GrImageReadMemory(bytes, data, &out->bits, nullptr, &out->format, &out->dims, &out->levels)) return false;
    // The decoded image must match the dimensions that were checked; otherwise its bits are freed
    // here and the caller gets nothing to own.
    if (out->dims.x != dims.x || out->dims.y != dims.y || !out->levels) {
        GrImageFree(out->bits);
        *out = {nullptr, 0, {0, 0}, 0};
        return false;
    }
    return true;
}

void CGmMapChunkCache::Init(uint32_t columns, uint32_t rows, const GmMapChunkLoader& loader) {
    // Has to come before the loader is replaced: the old models and files must go back to the
    // loader that made them.
    Clear();
    m_loader = loader;
    m_worldColumns = columns;
    m_worldRows = rows;
    m_materialFlags = 1;
    m_forced = true;
    m_time = 0.0f;
    // No real view has a negative size, so the first SetVisibleRect is sure to compute the counts.
    m_lastWidth = m_lastHeight = -1.0f;
    m_firstColumn = m_firstRow = 0;
    m_columnCount = m_rowCount = 0;
}

void CGmMapChunkCache::Drop(GmMapChunk* chunk) {
    if (chunk->model) m_loader.Release(m_loader.ctx, chunk->model);
    if (chunk->file) m_loader.Close(m_loader.ctx, chunk->file);
    chunk->model = nullptr;
    chunk->file = nullptr;
}

void CGmMapChunkCache::Clear() {
    for (auto& entry : m_chunks) Drop(&entry.second);
    m_chunks.clear();
    m_pending.clear();
    m_fading.clear();
}

const GmMapChunk* CGmMapChunkCache::Find(uint32_t column, uint32_t row) const {
    auto at = m_chunks.find(Key(column, row));
    return at == m_chunks.end() ? nullptr : &at->second;
}

void CGmMapChunkCache::SetVisibleRect(const MathRect& rect) {
    const float w = rect.x1 - rect.x0, h = rect.y1 - rect.y0;
    if (std::fabs(w - m_lastWidth) > 0.01f || std::fabs(h - m_lastHeight) > 0.01f) {
        m_lastWidth = w;
        m_lastHeight = h;
        // The extra cell covers a view that starts inside a chunk. A width of 1000 needs 2 cells
        // by size, but from x = 500 to 1500 it touches columns 0, 1 and 2.
        m_columnCount = (uint32_t)std::max(0.0f, std::ceil(w / GM_MAP_CHUNK_PIXELS)) + 1;
        m_rowCount = (uint32_t)std::max(0.0f, std::ceil(h / GM_MAP_CHUNK_PIXELS)) + 1;
    }
    // A view far off the world has no chunks in range; the first cell is clamped to stay
    // representable.
    m_firstColumn = (int32_t)std::clamp(std::floor(rect.x0 / GM_MAP_CHUNK_PIXELS), -65536.0f, 65536.0f);
    m_firstRow = (int32_t)std::clamp(std::floor(rect.y0 / GM_MAP_CHUNK_PIXELS), -65536.0f, 65536.0f);
    Stream();
}

// True means the attempt is over, not that a model exists: undecodable and refused chunks also
// return true. False leaves the chunk to be tried again.
bool CGmMapChunkCache::LoadChunk(GmMapChunk* chunk, bool force) {
    ASSERT(chunk->file);
    ASSERT(!chunk->model);
    if (!m_materialFlags) return false;
    if (!force && !m_loader.IsReady(m_loader.ctx, chunk->file)) return false;
    void* model = nullptr;
    switch (m_loader.Load(m_loader.ctx, chunk->file, chunk->column, chunk->row, m_materialFlags == 1, &model)) {
        case GM_MAP_LOAD_MODEL:
            ASSERT(model);
            chunk->model = model;
            // The device has accepted the material, so later loads skip the validation.
            m_materialFlags = 2;
            return true;
        case GM_MAP_LOAD_UNDECODABLE:
            m_loader.Close(m_loader.ctx, chunk->file);
            // The entry stays in the map without a file, which keeps Stream from opening the same
            // bad file again while it is in view.
            chunk->file = nullptr;
            return true;
        case GM_MAP_LOAD_REFUSED:
            m_materialFlags = 0;
            return true;
        default: FATAL_SWITCH(result); return true;
    }
}

void CGmMapChunkCache::Stream() {
    // The 64-bit counters let negative cells be compared and rejected by Inside before the casts
    // to unsigned.
    for (int64_t r = m_firstRow; r < (int64_t)m_firstRow + m_rowCount; ++r)
        for (int64_t c = m_firstColumn; c < (int64_t)m_firstColumn + m_columnCount; ++c) {
            if (!Inside(c, r)) continue;
            const uint64_t key = Key((uint32_t)c, (uint32_t)r);
            auto at = m_chunks.find(key);
            if (at != m_chunks.end()) {
                at->second.lastUse = m_time;
                continue;
            }
            // After a refusal no new chunks are opened, but those already cached have had their
            // last use renewed above.
            if (!m_materialFlags) continue;
            GmMapChunk& chunk = m_chunks[key];
            chunk = {(uint32_t)c, (uint32_t)r, GM_MAP_CHUNK_FADE_SECONDS, nullptr, m_time, nullptr};
            chunk.file = m_loader.Open(m_loader.ctx, chunk.column, chunk.row);
            if (!chunk.file) continue;
            if (m_forced) {
                LoadChunk(&chunk, true);
                // Chunks of the forced pass appear at full strength at once instead of fading in.
                chunk.fade = 0.0f;
            } else {
                m_pending.push_back(key);
            }
        }
    // Cleared even when the range was empty, so SetVisibleRect must come before the first Update
    // for the immediate load to happen.
    m_forced = false;
}

void CGmMapChunkCache::Update(float seconds) {
    m_time += seconds;
    for (size_t i = 0; i < m_pending.size(); ++i) {
        GmMapChunk& chunk = m_chunks.at(m_pending[i]);
        // A file that is not ready is passed over, so it does not hold up those requested after
        // it.
        if (!LoadChunk(&chunk, false)) continue;
        const uint64_t key = m_pending[i];
        m_pending.erase(m_pending.begin() + (std::ptrdiff_t)i);
        if (chunk.model) m_fading.push_back(key);
        break;
    }
    for (size_t i = 0; i < m_fading.size();) {
        GmMapChunk& chunk = m_chunks.at(m_fading[i]);
        chunk.fade -= seconds;
        if (chunk.fade <= 0.0f) m_fading.erase(m_fading.begin() + (std::ptrdiff_t)i);
        else ++i;
    }
    // Runs before the eviction so that visible chunks carry the current time and cannot be dropped
    // below.
    Stream();
    for (auto at = m_chunks.begin(); at != m_chunks.end();) {
        if (m_time - at->second.lastUse >= GM_MAP_CHUNK_EVICT_SECONDS) {
            Drop(&at->second);
            // A key left behind would make the at() lookups above throw in the next Update.
            Remove(&m_pending, at->first);
            Remove(&m_fading, at->first);
            at = m_chunks.erase(at);
        } else {
            ++at;
        }
    }
}
