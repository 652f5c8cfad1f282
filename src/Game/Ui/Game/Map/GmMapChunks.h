// The map view's chunk cache: the 512-pixel detail images of a world, streamed in as they come
// into view. The visible range (plus one column and row) is requested; at most one load
// finishes a frame; a chunk loaded after the first pass fades in over 0.25 s; a chunk not in
// view for 10 s is dropped. The loader does the file and device work, so the cache keeps only
// the schedule. Game thread.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "Base/Rtl/Math.h"
#include "Engine/Gr/Img/ImgFormat.h"

constexpr float GM_MAP_CHUNK_PIXELS = 512.0f;
constexpr float GM_MAP_CHUNK_FADE_SECONDS = 0.25f;
constexpr float GM_MAP_CHUNK_EVICT_SECONDS = 10.0f;

// How a chunk load ended.
constexpr uint32_t GM_MAP_LOAD_MODEL = 0;        // the model is made
constexpr uint32_t GM_MAP_LOAD_UNDECODABLE = 1;  // no image: the file is closed, the chunk stays empty
constexpr uint32_t GM_MAP_LOAD_REFUSED = 2;      // the device refused the chunk material

// The file and device work of the cache. Open gives null when the chunk has no file (no
// table entry, worlds without map files, an open that fails). Load decodes the open file
// (outside bytes: anything undecodable or oversized gives GM_MAP_LOAD_UNDECODABLE) and makes
// the model, asking the device about the material when validate is set.
struct GmMapChunkLoader {
    void* ctx;
    void* (*Open)(void* ctx, uint32_t column, uint32_t row);
    bool (*IsReady)(void* ctx, void* file);
    uint32_t (*Load)(void* ctx, void* file, uint32_t column, uint32_t row, bool validate, void** model);
    void (*Close)(void* ctx, void* file);
    void (*Release)(void* ctx, void* model);
};

// A chunk file's image. Chunk files are outside bytes: anything the image readers do not
// recognise, and any image larger than a chunk (512 x 512), empty, or with a side that is not a
// power of two of at least 4, is refused (false) before its pixels are decoded. On success the
// caller owns bits: GrImageFree, or a texture made with GR_TEXTURE_TRANSFER_OWNERSHIP takes
// them.
struct GmMapChunkImage {
    uint8_t** bits;
    uint32_t format;
    Coord2u dims;
    uint32_t levels;
};
bool GmMapChunkDecode(uint32_t bytes, const void* data, GmMapChunkImage* out);

struct GmMapChunk {
    uint32_t column, row;
    float fade;       // seconds of fade-in left
    void* file;       // null once failed or never opened
    float lastUse;    // the cache's time
    void* model;      // null until loaded
};

class CGmMapChunkCache {
public:
    CGmMapChunkCache() = default;
    CGmMapChunkCache(const CGmMapChunkCache&) = delete;
    CGmMapChunkCache& operator=(const CGmMapChunkCache&) = delete;
    ~CGmMapChunkCache() { Clear(); }

    // A world of columns x rows chunks; the first pass after it loads at once.
    void Init(uint32_t columns, uint32_t rows, const GmMapChunkLoader& loader);
    // Releases every chunk.
    void Clear();
    // The visible rectangle in map pixels; requests the chunks it shows.
    void SetVisibleRect(const MathRect& rect);
    // Advances time by t seconds: one pending load, fades, streaming, eviction.
    void Update(float seconds);

    // 1: not tried on the device yet, 2: accepted, 0: refused (no chunk is loaded after that).
    uint32_t MaterialFlags() const { return m_materialFlags; }
    const GmMapChunk* Find(uint32_t column, uint32_t row) const;
    uint32_t Count() const { return (uint32_t)m_chunks.size(); }
    uint32_t PendingCount() const { return (uint32_t)m_pending.size(); }
    // The visible range: first column and row (may be negative), column and row counts.
    int32_t FirstColumn() const { return m_firstColumn; }
    int32_t FirstRow() const { return m_firstRow; }
    uint32_t Columns() const { return m_columnCount; }
    uint32_t Rows() const { return m_rowCount; }
    // Calls fn(chunk) for every cached chunk of the visible range, rows outer.
    template <typename F>
    void ForVisible(F fn) const {
        for (int64_t r = m_firstRow; r < (int64_t)m_firstRow + m_rowCount; ++r)
            for (int64_t c = m_firstColumn; c < (int64_t)m_firstColumn + m_columnCount; ++c)
                if (const GmMapChunk* chunk = Inside(c, r) ? Find((uint32_t)c, (uint32_t)r) : nullptr) fn(*chunk);
    }
    // Calls fn(chunk) for every cached chunk (any order); fn may change the model only.
    template <typename F>
    void ForAll(F fn) {
        for (auto& entry : m_chunks) fn(entry.second);
    }

private:
    static uint64_t Key(uint32_t column, uint32_t row) { return (uint64_t)row << 32 | column; }
    bool Inside(int64_t column, int64_t row) const {
        return column >= 0 && row >= 0 && column < m_worldColumns && row < m_worldRows;
    }
    void Stream();
    bool LoadChunk(GmMapChunk* chunk, bool force);  // true when the load finished
    void Drop(GmMapChunk* chunk);

    GmMapChunkLoader m_loader = {};
    std::unordered_map<uint64_t, GmMapChunk> m_chunks;
    std::vector<uint64_t> m_pending;  // open, not loaded, in request order
    std::vector<uint64_t> m_fading;
    uint32_t m_worldColumns = 0, m_worldRows = 0;
    uint32_t m_materialFlags = 1;
    bool m_forced = true;
    float m_time = 0.0f;
    float m_lastWidth = -1.0f, m_lastHeight = -1.0f;
    int32_t m_firstColumn = 0, m_firstRow = 0;
    uint32_t m_columnCount = 0, m_rowCount = 0;
};
