// The coder of both methods: hash-chain match search with one position of lazy matching,
// tokens gathered per block and written with codes built from the block's frequencies.
// The search and the block split only decide how well data compresses; they follow fixed
// rules so that every build codes the same data to the same bytes. What is there for speed
// (the sorted window index, running-sum hashes, quick rejects, the lazy search's floor) is
// arranged to find exactly the matches the plain rules find.
#include <cstring>

#include "Base/Compress/CmpDict.h"
#include "Base/Compress/CmpDictTables.h"
#include "Base/Compress/CmpDictWindow.h"
#include "Base/Compress/CmpHuff.h"
#include "Base/Rtl/Array.h"
#include "Base/Rtl/Mem.h"

using namespace ICmp;

namespace {

constexpr uint32_t OLD_HASH_SIZE = 1u << 18;
constexpr int32_t OLD_HEAD_EMPTY = -1;
constexpr uint32_t MAX_CANDIDATES = 255;
constexpr uint32_t DELTA_NEAR = MIN_DELTA_LENGTH + 255;  // how far a delta copy may land and still chain
constexpr uint32_t TOKENS_RESERVED = 16384;

// Token values: a literal byte; a window match; a delta copy.
constexpr uint32_t TOKEN_WINDOW = 256;
constexpr uint32_t TOKEN_DELTA = 512;

// Through a local pointer, so the fill is not redone for fear of overwriting a member.
int32_t* CmpAllocHeads(uint32_t count, int32_t empty) {
    int32_t* heads = (int32_t*)MEM_ALLOC(count * sizeof(int32_t));
    for (uint32_t i = 0; i < count; ++i) heads[i] = empty;
    return heads;
}

struct CmpMatch {
    uint32_t length;  // 0: none
    uint32_t distance;
    int32_t oldPos;  // -1: a window match
};

template <bool DELTA>
class CCmpEncoder {
public:
    CCmpEncoder(CBitWriter* bitStream, const uint8_t* source, uint32_t sourceBytes, const uint8_t* oldSource,
                uint32_t oldSourceBytes)
        : m_bitStream(bitStream),
          m_source(source),
          m_sourceBytes(sourceBytes),
          m_oldSource(oldSource),
          m_oldSourceBytes(oldSourceBytes),
          m_window(source, sourceBytes) {
        // Small sources keep small allocations, which the C library recycles as they are.
        const uint32_t reserve = sourceBytes < TOKENS_RESERVED ? sourceBytes : TOKENS_RESERVED;
        m_tokens.Reserve(reserve);
        m_distances.Reserve(reserve);
        if (DELTA) IndexOldSource();
    }
    ~CCmpEncoder() {
        MemFree(m_oldHead);
        MemFree(m_oldLink);
    }
    CCmpEncoder(const CCmpEncoder&) = delete;
    CCmpEncoder& operator=(const CCmpEncoder&) = delete;

    void Run();

private:
    void IndexOldSource();
    void SumsTo(uint64_t end);
    uint32_t SumsSpan(uint32_t pos, uint32_t bytes) const { return m_sums[(pos + bytes) & 7] - m_sums[pos & 7]; }
    CmpMatch FindMatch(uint32_t pos, uint32_t heldLength);
    uint32_t FindDeltaMatch(uint32_t pos, int32_t* oldPos);
    void EmitLiteral(uint8_t value);
    void EmitMatch(const CmpMatch& match);
    void EndToken();
    void Flush();

    CBitWriter* m_bitStream;
    const uint8_t* m_source;
    uint32_t m_sourceBytes;
    const uint8_t* m_oldSource;
    uint32_t m_oldSourceBytes;

    CWindowIndex m_window;
    int32_t* m_oldHead = nullptr;  // per hash of six bytes: the latest old position, -1 for none
    int32_t* m_oldLink = nullptr;  // per old position: the head it displaced
    // Prefix sums of the hash values over the source, the last eight of them: the hash of
    // the n bytes at p is the sum up to p + n less the sum up to p.
    uint32_t m_sums[8] = {};
    uint64_t m_sumsEnd = 0;  // sums up to here are known

    Array<uint16_t> m_tokens;
    Array<uint16_t> m_distances;  // distance - 1 of each window match
    Array<int32_t> m_deltas;      // position offset of each delta copy
    uint32_t m_litLenFreq[DELTA ? DELTA_LIT_LEN_SYMBOLS : DICT_LIT_LEN_SYMBOLS] = {};
    uint32_t m_distWindowFreq[DISTANCE_CODES] = {};
    uint32_t m_distDeltaFreq[DELTA_CODES] = {};
    uint32_t m_matches = 0;        // matches and delta copies in the block
    uint32_t m_matchesAtMark = 0;  // m_matches at the block's previous multiple of 4096 tokens

    int64_t m_cursor = 0;  // where the decoder's cursor stands
    int64_t m_prevDeltaPos = 0;
};

template <bool DELTA>
void CCmpEncoder<DELTA>::IndexOldSource() {
    ASSERT(m_oldSourceBytes);
    int32_t* head = m_oldHead = CmpAllocHeads(OLD_HASH_SIZE, OLD_HEAD_EMPTY);
    int32_t* link = m_oldLink = (int32_t*)MEM_ALLOC((size_t)m_oldSourceBytes * sizeof(int32_t));
    const uint8_t* old = m_oldSource;
    if (m_oldSourceBytes < 7) return;
    uint32_t sums[8] = {};
    for (uint32_t k = 0; k < 6; ++k) sums[k + 1] = sums[k] + CMP_HASH_VALUES[old[k]];
    for (uint32_t q = 0; q + 7 <= m_oldSourceBytes; ++q) {
        uint32_t hash = (sums[(q + 6) & 7] - sums[q & 7]) & (OLD_HASH_SIZE - 1);
        link[q] = head[hash];
        head[hash] = (int32_t)q;
        sums[(q + 7) & 7] = sums[(q + 6) & 7] + CMP_HASH_VALUES[old[q + 6]];
    }
}

// Extends the prefix sums to `end` (at most the source's size). The ring keeps eight, so
// a caller may look back at most seven sums from the newest.
template <bool DELTA>
void CCmpEncoder<DELTA>::SumsTo(uint64_t end) {
    const uint8_t* src = m_source;
    for (uint64_t k = m_sumsEnd; k < end; ++k) m_sums[(k + 1) & 7] = m_sums[k & 7] + CMP_HASH_VALUES[src[k]];
    if (end > m_sumsEnd) m_sumsEnd = end;
}

template <bool DELTA>
uint32_t CCmpEncoder<DELTA>::FindDeltaMatch(uint32_t pos, int32_t* oldPos) {
    const uint8_t* src = m_source;
    const uint8_t* old = m_oldSource;
    const uint32_t sourceBytes = m_sourceBytes;
    const uint32_t oldBytes = m_oldSourceBytes;
    uint32_t best = MIN_DELTA_LENGTH - 1;
    if (pos + best >= sourceBytes) return 0;
    const uint8_t* here = src + pos;
    SumsTo((uint64_t)pos + 6);
    int32_t q = m_oldHead[SumsSpan(pos, 6) & (OLD_HASH_SIZE - 1)];
    for (uint32_t candidate = 0; q != OLD_HEAD_EMPTY; ++candidate) {
        if (candidate == MAX_CANDIDATES) break;
        if ((candidate == 63 || candidate == 127 || candidate == 191) && best > 12) break;
        if (pos + best >= sourceBytes) break;
        const uint8_t* there = old + q;
        uint32_t u = (uint32_t)q;
        if (u + best < oldBytes && u + best < sourceBytes && there[best] == here[best] &&
            memcmp(there, here, MIN_DELTA_LENGTH) == 0) {
            uint32_t limit = MAX_DELTA_LENGTH;
            if (oldBytes - u < limit) limit = oldBytes - u;
            if (sourceBytes - pos < limit) limit = sourceBytes - pos;
            uint32_t length = CmpCommonPrefix(here, there, limit);
            if (length > best) {
                best = length;
                *oldPos = q;
                if (length == MAX_DELTA_LENGTH) break;
            }
        }
        q = m_oldLink[u];
    }
    return best >= MIN_DELTA_LENGTH ? best : 0;
}

// The window match wins a tie with the delta copy.
template <bool DELTA>
CmpMatch CCmpEncoder<DELTA>::FindMatch(uint32_t pos, uint32_t heldLength) {
    CmpMatch match = {0, 0, -1};
    match.length = m_window.Find(pos, heldLength < 9 ? heldLength : 9, &match.distance);
    if (DELTA) {
        int32_t oldPos = -1;
        uint32_t length = FindDeltaMatch(pos, &oldPos);
        if (length > match.length) match = {length, 0, oldPos};
    }
    const uint32_t spanLength = match.length;
    ASSERT(!spanLength || (spanLength >= MIN_LENGTH));
    return match;
}

template <bool DELTA>
void CCmpEncoder<DELTA>::EmitLiteral(uint8_t value) {
    m_tokens.Add(value);
    ++m_litLenFreq[value];
    ++m_cursor;
    EndToken();
}

template <bool DELTA>
void CCmpEncoder<DELTA>::EmitMatch(const CmpMatch& match) {
    if (match.oldPos < 0) {
        uint32_t length = match.length - MIN_LENGTH;
        ASSERT(length < arrsize(s_codeLength));
        uint32_t litLenCode = LITERALS + s_codeLength[length];
        ASSERT(litLenCode < arrsize(m_litLenFreq));
        uint32_t distCode = DistanceCode(match.distance - 1);
        ASSERT(distCode < arrsize(m_distWindowFreq));
        m_tokens.Add((uint16_t)(TOKEN_WINDOW + length));
        m_distances.Add((uint16_t)(match.distance - 1));
        ++m_litLenFreq[litLenCode];
        ++m_distWindowFreq[distCode];
        m_cursor += match.length;
    } else {
        uint32_t length = match.length - MIN_DELTA_LENGTH;
        ASSERT(length < arrsize(s_codeLength));
        uint32_t litLenCode = LITERALS + LENGTH_CODES + s_codeLength[length];
        ASSERT(litLenCode < arrsize(m_litLenFreq));
        int64_t wideOffset = match.oldPos - m_cursor;
        ASSERT(wideOffset > INT32_MIN && wideOffset <= INT32_MAX);
        int32_t offset = (int32_t)wideOffset;
        uint32_t magnitude = offset < 0 ? 0u - (uint32_t)offset : (uint32_t)offset;
        uint32_t distCode = 2 * DistanceCode(magnitude) + (offset <= 0);  // 0 goes out as "-0"
        ASSERT(distCode < arrsize(m_distDeltaFreq));
        m_tokens.Add((uint16_t)(TOKEN_DELTA + length));
        m_deltas.Add(offset);
        ++m_litLenFreq[litLenCode];
        ++m_distDeltaFreq[distCode];
        int64_t jump = match.oldPos - m_prevDeltaPos;
        if (jump > (int64_t)DELTA_NEAR || -jump > (int64_t)DELTA_NEAR) m_cursor += match.length;
        else m_cursor = match.oldPos + (int64_t)match.length;
        m_prevDeltaPos = match.oldPos;
    }
    ++m_matches;
    EndToken();
}

// Blocks end at multiples of 4096 tokens: always at 65536, earlier when matches have
// become dense enough that fresh codes are likely to pay.
template <bool DELTA>
void CCmpEncoder<DELTA>::EndToken() {
    uint32_t count = m_tokens.Count();
    if (count % BLOCK_SYMBOLS) return;
    if (count == MAX_BLOCK_TOKENS || 2 * (int64_t)m_matches - m_matchesAtMark >= 5120) Flush();
    else m_matchesAtMark = m_matches;
}

template <bool DELTA>
void CCmpEncoder<DELTA>::Flush() {
    uint32_t count = m_tokens.Count();
    if (!count) return;
    CmpHuffCode litLen[arrsize(m_litLenFreq)];
    CmpHuffCode distance[DISTANCE_CODES];
    CmpHuffCode delta[DELTA_CODES];
    CmpHuffBuildCode(arrsize(m_litLenFreq), m_litLenFreq, litLen, m_bitStream);
    CmpHuffBuildCode(DISTANCE_CODES, m_distWindowFreq, distance, m_bitStream);
    if (DELTA) CmpHuffBuildCode(DELTA_CODES, m_distDeltaFreq, delta, m_bitStream);
    CBitWriter writer = *m_bitStream;  // a local the output's byte stores cannot alias
    CBitWriter* bs = &writer;
    uint32_t totalCode = (count + BLOCK_SYMBOLS - 1) / BLOCK_SYMBOLS - 1;
    ASSERT(totalCode < 0x10);
    bs->Write(totalCode, 4);

    const uint16_t* distances = m_distances.Ptr();
    const int32_t* deltas = m_deltas.Ptr();
    for (const uint16_t* t = m_tokens.Ptr(); t != m_tokens.Term(); ++t) {
        uint32_t token = *t;
        if (token < TOKEN_WINDOW) {
            CmpHuffWriteSymbol(bs, litLen[token]);
            continue;
        }
        const bool window = !DELTA || token < TOKEN_DELTA;  // only the delta coder makes delta tokens
        uint32_t length = window ? token - TOKEN_WINDOW : token - TOKEN_DELTA;
        uint32_t code = s_codeLength[length];
        ASSERT(code < arrsize(s_extraBitsLength));
        CmpHuffWriteSymbol(bs, litLen[LITERALS + (window ? 0 : LENGTH_CODES) + code]);
        bs->Write(length - s_baseLength[code], s_extraBitsLength[code]);
        if (window) {
            uint32_t value = *distances++;
            code = DistanceCode(value);
            ASSERT(code < arrsize(s_extraBitsDistance));
            CmpHuffWriteSymbol(bs, distance[code]);
            bs->Write(value - s_extraBits.distanceBase[code], s_extraBitsDistance[code]);
        } else if constexpr (DELTA) {
            int32_t offset = *deltas++;
            uint32_t magnitude = offset < 0 ? 0u - (uint32_t)offset : (uint32_t)offset;
            code = 2 * DistanceCode(magnitude) + (offset <= 0);
            ASSERT(code < arrsize(s_extraBitsDistanceDelta));
            CmpHuffWriteSymbol(bs, delta[code]);
            bs->Write(magnitude - s_extraBits.deltaBase[code], s_extraBitsDistanceDelta[code]);
        }
    }
    *m_bitStream = writer;

    m_tokens.SetCount(0);
    m_distances.SetCount(0);
    m_deltas.SetCount(0);
    memset(m_litLenFreq, 0, sizeof(m_litLenFreq));
    memset(m_distWindowFreq, 0, sizeof(m_distWindowFreq));
    memset(m_distDeltaFreq, 0, sizeof(m_distDeltaFreq));
    m_matches = m_matchesAtMark = 0;
}

// One position of lazy matching: a match found at pos is held while the search runs again
// at pos + 1; the held one is taken unless the new one is longer, in which case pos goes
// out as a literal and the new match is held instead.
template <bool DELTA>
void CCmpEncoder<DELTA>::Run() {
    const uint8_t* src = m_source;
    CmpMatch held = {0, 0, -1};
    uint32_t pos = 0;
    const uint32_t longest = DELTA ? MAX_DELTA_LENGTH : MAX_LENGTH;
    while (pos < m_sourceBytes) {
        // A held match no new match could beat is taken without searching again: the
        // result is the same, the search is saved.
        if (held.length && (held.length >= longest || held.length >= m_sourceBytes - pos)) {
            EmitMatch(held);
            pos += held.length - 1;
            held.length = 0;
            continue;
        }
        CmpMatch match = FindMatch(pos, held.length);
        if (held.length) {
            if (held.length >= match.length) {
                EmitMatch(held);
                pos += held.length - 1;
                held.length = 0;
                continue;
            }
            EmitLiteral(src[pos - 1]);
            held = match;
        } else if (match.length) {
            held = match;
        } else {
            EmitLiteral(src[pos]);
        }
        ++pos;
    }
    if (held.length) EmitMatch(held);
    Flush();
}

}  // namespace

void CmpDictCompress(CBitWriter* bitStream, const uint8_t* source, uint32_t sourceBytes) {
    bitStream->Write(MIN_LENGTH - 1, 4);
    CCmpEncoder<false> encoder(bitStream, source, sourceBytes, nullptr, 0);
    encoder.Run();
}

void CmpDeltaCompress(CBitWriter* bitStream, const uint8_t* source, uint32_t sourceBytes, const uint8_t* oldSource,
                      uint32_t oldSourceBytes) {
    ASSERT(oldSourceBytes);
    bitStream->Write(MIN_LENGTH - 1, 4);
    bitStream->Write(MIN_DELTA_LENGTH - 1, 4);
    CCmpEncoder<true> encoder(bitStream, source, sourceBytes, oldSource, oldSourceBytes);
    encoder.Run();
}
