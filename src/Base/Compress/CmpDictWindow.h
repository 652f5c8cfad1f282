// The window match search of the dictionary coder. The coder's rules fix it as a walk along
// a hash chain: the earlier positions whose three bytes hash alike, latest first, as far as
// the window reaches, with fixed limits on how many are looked at. This index finds the same
// candidates in the same order without a linked chain: the positions of each 32 KiB chunk of
// the source are sorted once by (hash, position), so a chain is a descending run of the
// current chunk's sorted array, up to the search position, continued in the previous chunk's.
// Candidates then come from consecutive memory and none waits for the load of the one before.
// One index serves one coder call on its thread; it allocates nothing in proportion to the
// hash space unless the source spans more than one chunk.
#pragma once

#include <cstdint>
#include <cstring>

namespace ICmp {

inline uint32_t CmpLoad32(const uint8_t* p) {  // host order: for comparing bytes, not for reading a format
    uint32_t v;
    memcpy(&v, p, sizeof(v));
    return v;
}

// Bytes both ranges have in common from the start, at most `limit`.
inline uint32_t CmpCommonPrefix(const uint8_t* a, const uint8_t* b, uint32_t limit) {
    uint32_t n = 0;
    while (n + 8 <= limit) {
        uint64_t x, y;
        memcpy(&x, a + n, 8);
        memcpy(&y, b + n, 8);
        if (uint64_t diff = x ^ y) return n + (uint32_t)__builtin_ctzll(diff) / 8;  // little-endian: first byte lowest
        n += 8;
    }
    while (n < limit && a[n] == b[n]) ++n;
    return n;
}

class CWindowIndex {
public:
    CWindowIndex(const uint8_t* source, uint32_t sourceBytes);
    ~CWindowIndex();
    CWindowIndex(const CWindowIndex&) = delete;
    CWindowIndex& operator=(const CWindowIndex&) = delete;

    // The longest window match at pos (0 or at least 3 bytes) and its distance, by the
    // coder's rules: walk the chain while within 32768 bytes, at most 255 candidates,
    // stopping before the 64th, 128th and 192nd once the best is longer than 9; a candidate
    // counts when longer than the best so far; a match reaching the longest possible length
    // ends the walk. With a floor (at most 9) only matches longer than it are looked for,
    // and 0 means none was: the walk stops where it would without one, because its stops
    // only ask whether the best passed 9 or reached the end of the source, which the floor
    // is kept below, and a longer match is found at the same candidate, the first that has
    // the greatest length. REQUIRES: pos never decreases from one call to the next.
    uint32_t Find(uint32_t pos, uint32_t floor, uint32_t* distance);

private:
    void Advance();

    const uint8_t* m_source;
    uint32_t m_sourceBytes;
    uint32_t m_indexed;  // positions 0 to m_indexed - 1 enter chains (all but the last 3 bytes)
    int64_t m_chunk = -1;
    uint32_t m_count = 0;  // positions in the current chunk
    // Sorted keys, hash << 15 | offset in the chunk, after a sentinel of -1 at index 0.
    int32_t* m_sorted = nullptr;
    int32_t* m_prevSorted = nullptr;
    int32_t* m_scratch = nullptr;
    uint16_t* m_rank = nullptr;  // per offset of the current chunk: its index in m_sorted
    // Per hash: one past the last index of it or lower hashes in a full chunk's sorted keys.
    uint16_t* m_ends = nullptr;
    uint16_t* m_prevEnd = nullptr;
};

}  // namespace ICmp
