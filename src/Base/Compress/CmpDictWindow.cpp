#include "Base/Compress/CmpDictWindow.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "Base/Compress/CmpDictTables.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Mem.h"

using namespace ICmp;

namespace {

// A chunk spans the window, so a chain never reaches back past the previous chunk.
constexpr uint32_t CHUNK_BITS = 15;
constexpr uint32_t CHUNK_BYTES = 1u << CHUNK_BITS;
static_assert(CHUNK_BYTES == WINDOW_BYTES);
constexpr uint32_t OFFSET_MASK = CHUNK_BYTES - 1;
constexpr uint32_t HASH_SIZE = 32768;  // the hash is the sum of three values mod 32768
constexpr uint32_t MAX_CANDIDATES = 255;

}  // namespace

CWindowIndex::CWindowIndex(const uint8_t* source, uint32_t sourceBytes)
    : m_source(source), m_sourceBytes(sourceBytes), m_indexed(sourceBytes > 3 ? sourceBytes - 3 : 0) {}

CWindowIndex::~CWindowIndex() {
    MemFree(m_sorted);
    MemFree(m_prevSorted);
    MemFree(m_scratch);
    MemFree(m_rank);
    MemFree(m_ends);
    MemFree(m_prevEnd);
}

// Sorts the next chunk's positions, keeping the current chunk's as the previous one.
void CWindowIndex::Advance() {
    const uint32_t capacity = m_indexed < CHUNK_BYTES ? m_indexed : CHUNK_BYTES;
    if (!m_sorted) {
        m_sorted = (int32_t*)MEM_ALLOC((capacity + 1) * sizeof(int32_t));
        m_scratch = (int32_t*)MEM_ALLOC(capacity * sizeof(int32_t));
        m_rank = (uint16_t*)MEM_ALLOC(capacity * sizeof(uint16_t));
    }
    ++m_chunk;
    const uint64_t first = (uint64_t)m_chunk << CHUNK_BITS;
    const uint32_t count = m_indexed > first ? (uint32_t)std::min<uint64_t>(CHUNK_BYTES, m_indexed - first) : 0;
    if (m_chunk > 0) {
        // A later chunk is only searched from positions past the current one, so the
        // current one was full, sorted with its hash runs' ends noted.
        ASSERT(m_count == CHUNK_BYTES);
        std::swap(m_sorted, m_prevSorted);
        std::swap(m_ends, m_prevEnd);
    }
    m_sorted[0] = -1;  // below every key: ends a walk at the array's start
    m_count = count;
    if (!count) return;

    // Keys in position order, hashed with a running sum of three values.
    const uint8_t* src = m_source + first;
    int32_t* keys = count == CHUNK_BYTES ? m_scratch : m_sorted + 1;
    uint32_t a = CMP_HASH_VALUES[src[0]], b = CMP_HASH_VALUES[src[1]];
    auto hashes = [&](auto&& each) {
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t c = CMP_HASH_VALUES[src[i + 2]];
            uint32_t hash = (a + b + c) & (HASH_SIZE - 1);
            a = b;
            b = c;
            keys[i] = (int32_t)(hash << CHUNK_BITS | i);
            each(hash);
        }
    };

    if (count == CHUNK_BYTES) {
        // A full chunk: one counting pass over all hashes, which also leaves where each
        // hash's run ends, for when this chunk is the previous one.
        if (!m_ends) {
            m_ends = (uint16_t*)MEM_ALLOC(HASH_SIZE * sizeof(uint16_t));
            m_prevEnd = (uint16_t*)MEM_ALLOC(HASH_SIZE * sizeof(uint16_t));
            m_prevSorted = (int32_t*)MEM_ALLOC((capacity + 1) * sizeof(int32_t));
        }
        uint16_t* next = m_ends;
        memset(next, 0, HASH_SIZE * sizeof(uint16_t));
        hashes([next](uint32_t hash) { ++next[hash]; });
        for (uint32_t h = 0, sum = 1; h < HASH_SIZE; ++h) sum += std::exchange(next[h], (uint16_t)sum);
        for (uint32_t i = 0; i < count; ++i) {
            uint32_t j = next[(uint32_t)keys[i] >> CHUNK_BITS]++;
            m_sorted[j] = keys[i];
            m_rank[i] = (uint16_t)j;
        }
        return;
    }

    // A part chunk, the source's last: a stable sort on the hash in two passes of 8 and 7
    // bits costs less than counting over all 32768 hashes.
    uint32_t count1[256] = {}, count2[128] = {};
    hashes([&](uint32_t hash) {
        ++count1[hash & 255];
        ++count2[hash >> 8];
    });
    for (uint32_t d = 0, sum = 0; d < 256; ++d) sum += std::exchange(count1[d], sum);
    for (uint32_t d = 0, sum = 1; d < 128; ++d) sum += std::exchange(count2[d], sum);
    int32_t* pass = m_scratch;
    for (uint32_t i = 0; i < count; ++i) pass[count1[(keys[i] >> CHUNK_BITS) & 255]++] = keys[i];
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t j = count2[pass[i] >> (CHUNK_BITS + 8)]++;
        m_sorted[j] = pass[i];
        m_rank[pass[i] & OFFSET_MASK] = (uint16_t)j;
    }
}

uint32_t CWindowIndex::Find(uint32_t pos, uint32_t floor, uint32_t* distance) {
    const uint32_t sourceBytes = m_sourceBytes;
    if (pos + (MIN_LENGTH - 1) >= sourceBytes) return 0;
    const int64_t chunk = pos >> CHUNK_BITS;
    ASSERT(chunk >= m_chunk);
    while (m_chunk < chunk) Advance();

    const uint8_t* here = m_source + pos;
    const uint32_t left = sourceBytes - pos;
    const uint32_t limit = left < MAX_LENGTH ? left : MAX_LENGTH;
    const uint32_t offset = pos & OFFSET_MASK;
    const uint8_t* chunkSource = m_source + ((uint64_t)chunk << CHUNK_BITS);

    // The chain's start in the current chunk: just below the position's own entry, or for
    // the one position past the indexed ones, the end of its hash's run.
    uint32_t hash;
    const int32_t* sorted = m_sorted;
    int64_t index;
    if (pos < m_indexed) {
        index = m_rank[offset];
        hash = (uint32_t)sorted[index] >> CHUNK_BITS;
        --index;
    } else {
        hash = (CMP_HASH_VALUES[here[0]] + CMP_HASH_VALUES[here[1]] + CMP_HASH_VALUES[here[2]]) & (HASH_SIZE - 1);
        index = std::lower_bound(sorted + 1, sorted + 1 + m_count, (int32_t)((hash + 1) << CHUNK_BITS)) - sorted - 1;
    }
    const int32_t hashLow = (int32_t)(hash << CHUNK_BITS);
    int32_t stopKey = hashLow;
    bool inPrevious = chunk == 0;  // no chunk before the first

    uint32_t best = floor > MIN_LENGTH - 1 && floor < left ? floor : MIN_LENGTH - 1;
    const uint32_t floorBest = best;
    // The quick compare: bytes best - 3 to best, or bytes 0 to 2 while best is 2.
    uint32_t keyAt = best >= 3 ? best - 3 : 0;
    uint32_t keyMask = best >= 3 ? 0xFFFFFFFF : 0x00FFFFFF;
    uint32_t key = best >= 3 ? CmpLoad32(here + keyAt) : (uint32_t)here[0] | (uint32_t)here[1] << 8 | (uint32_t)here[2] << 16;

    // Candidates are counted off in stretches of 63, 64, 64 and 64 (never a 256th), the
    // best being checked between them.
    uint32_t budget = 63, stretch = 0;
    const uint8_t* keyBase = chunkSource + keyAt;
    for (;;) {
        int32_t entry;
        bool passed = false;
        for (;;) {  // the tight part: entries whose quick compare fails
            entry = sorted[index];
            if (entry < stopKey || !budget) break;
            --budget;
            if ((CmpLoad32(keyBase + ((uint32_t)entry & OFFSET_MASK)) & keyMask) == key) {
                passed = true;
                break;
            }
            --index;
        }
        if (!passed && entry < stopKey) {
            if (inPrevious) break;
            // On into the previous chunk, as far as the window reaches: offsets from this
            // position's own offset up lie within 32768 bytes.
            inPrevious = true;
            sorted = m_prevSorted;
            index = (int64_t)m_prevEnd[hash] - 1;
            stopKey = hashLow + (int32_t)offset;
            chunkSource -= CHUNK_BYTES;
            keyBase = chunkSource + keyAt;
            continue;
        }
        if (!passed) {
            // Before the 64th, 128th and 192nd candidate; never a 256th.
            if (best > 9 || stretch == 3) break;
            ++stretch;
            budget = 64;
            continue;
        }
        const uint8_t* there = chunkSource + ((uint32_t)entry & OFFSET_MASK);
        uint32_t length = CmpCommonPrefix(here, there, limit);
        if (length > best) {
            best = length;
            *distance = (uint32_t)(here - there);
            if (length == limit) break;
            keyAt = best - 3;
            keyMask = 0xFFFFFFFF;
            key = CmpLoad32(here + keyAt);
            keyBase = chunkSource + keyAt;
        }
        --index;
    }
    static_assert(MAX_CANDIDATES == 63 + 3 * 64);
    return best > floorBest ? best : 0;
}
