/*
 * Turns a height grid into a bit stream, one 32 x 32 tile at a time. Each tile is cut into 4 x 4
 * blocks, each block is transformed to coefficients, and the tile's own base values, field widths
 * and Huffman table are written ahead of the coded coefficients. Tiles are gathered in one CntBits
 * and handed to the caller's CntBytes at the end, so an exception during encoding leaves that
 * output untouched. The transform is integer and exact: a block that would need rounding is
 * refused.
 */
#include "CntHeightCodec.h"

#include <algorithm>
#include <map>
#include <queue>
#include <stdexcept>

namespace {

constexpr uint32_t CHUNK = 32;
constexpr uint32_t SYMBOLS = 1024;
// Values -512..510 map to symbols 0..1022 by adding 512, which leaves 1023 free for the escape.
constexpr uint32_t ESCAPE = 1023;
constexpr uint32_t MAX_LENGTH = 18;
constexpr uint32_t SYMBOL_BITS = 10;  // bits of SYMBOLS - 1

// x0 = a0 - a1 - a2, x1 = a0 - a1 + a2, x2 = a0 + a1 - a3, x3 = a0 + a1 + a3, solved for a.
void Inverse1d(const int32_t x[4], int32_t a[4]) {
    // The remainder is nonzero for negative odd values too, so no sum is ever rounded. One pass
    // divides by at most 4 and two passes by 16, which is why multiples of 16 always work.
    auto half = [](int32_t v) {
        if (v % 2) throw std::invalid_argument("height block not reachable by the transform");
        return v / 2;
    };
    // s is a0 - a1 and u is a0 + a1. Four heights of 16 give s = u = 16, so a = {16, 0, 0, 0}.
    const int32_t s = half(x[0] + x[1]), u = half(x[2] + x[3]);
    a[2] = half(x[1] - x[0]);
    a[3] = half(x[3] - x[2]);
    a[0] = half(s + u);
    a[1] = half(u - s);
}

void Forward1d(const int32_t a[4], int32_t x[4]) {
    x[0] = a[0] - a[1] - a[2];
    x[1] = a[0] - a[1] + a[2];
    x[2] = a[0] + a[1] - a[3];
    x[3] = a[0] + a[1] + a[3];
}

// Bits needed to hold v, at least 1: 0 gives 1, 5 gives 3. The n < 32 test comes first because
// shifting a 32-bit value by 32 is undefined.
uint32_t BitsFor(uint32_t v) {
    uint32_t n = 1;
    while (n < 32 && (v >> n)) ++n;
    return n;
}

// Code lengths of a Huffman code over the used symbols (one symbol alone gets length 1).
std::map<uint32_t, uint32_t> CodeLengths(const std::map<uint32_t, uint32_t>& counts) {
    std::map<uint32_t, uint32_t> lengths;
    // A lone symbol would be the tree's root at depth 0 and get a code of no bits.
    if (counts.size() == 1) {
        lengths[counts.begin()->first] = 1;
        return lengths;
    }
    struct Node {
        uint64_t weight;
        uint32_t order;  // ties broken by creation order, so the code is the same every run
        int left, right;
        uint32_t symbol;
    };
    std::vector<Node> nodes;
    // The comparison is reversed because priority_queue puts the largest element on top, and the
    // lightest node is wanted first. The queue holds indices, which stay valid when the node
    // vector grows.
    auto cmp = [&](int a, int b) {
        if (nodes[a].weight != nodes[b].weight) return nodes[a].weight > nodes[b].weight;
        return nodes[a].order > nodes[b].order;
    };
    std::priority_queue<int, std::vector<int>, decltype(cmp)> queue(cmp);
    for (const auto& [symbol, count] : counts) {
        nodes.push_back({count, (uint32_t)nodes.size(), -1, -1, symbol});
        queue.push((int)nodes.size() - 1);
    }
    while (queue.size() > 1) {
        int a = queue.top();
        queue.pop();
        int b = queue.top();
        queue.pop();
        nodes.push_back({nodes[a].weight + nodes[b].weight, (uint32_t)nodes.size(), a, b, 0});
        queue.push((int)nodes.size() - 1);
    }
    // Walks the finished tree without recursion; a leaf's depth is its code length. The queue
    // holds exactly the root here, provided counts was not empty.
    std::vector<std::pair<int, uint32_t>> stack = {{queue.top(), 0}};
    while (!stack.empty()) {
        auto [node, depth] = stack.back();
        stack.pop_back();
        if (nodes[node].left < 0) {
            if (depth > MAX_LENGTH) throw std::invalid_argument("height code longer than 18 bits");
            lengths[nodes[node].symbol] = depth;
            continue;
        }
        stack.push_back({nodes[node].left, depth + 1});
        stack.push_back({nodes[node].right, depth + 1});
    }
    return lengths;
}

struct Code {
    uint32_t bits, length;
};

// Works in two passes: the first finds the value ranges and symbol counts, the second writes the
// coefficients with the widths and codes derived from them. All 64 blocks are therefore kept until
// the table is out.
void EncodeChunk(const int32_t tile[CHUNK * CHUNK], CntBits* bits) {
    // Coefficients of the 64 blocks, block rows from the top, columns from the left.
    std::vector<std::vector<int32_t>> blocks;
    for (uint32_t by = 0; by < 8; ++by)
        for (uint32_t bx = 0; bx < 8; ++bx) {
            int32_t h[16], c[16];
            for (uint32_t j = 0; j < 4; ++j)
                for (uint32_t i = 0; i < 4; ++i) h[4 * j + i] = tile[(4 * by + j) * CHUNK + 4 * bx + i];
            CntHeightBlockForward(h, c);
            blocks.emplace_back(c, c + 16);
        }
    int32_t dcLow = blocks[0][0], dcHigh = dcLow;
    bool escaped = false;
    int32_t escLow = 0, escHigh = 0;
    std::map<uint32_t, uint32_t> counts;
    for (const auto& c : blocks) {
        dcLow = std::min(dcLow, c[0]);
        dcHigh = std::max(dcHigh, c[0]);
        for (uint32_t i = 1; i < 16; ++i) {
            if (c[i] >= -512 && c[i] <= 510) {
                ++counts[(uint32_t)(c[i] + 512)];
                continue;
            }
            ++counts[ESCAPE];
            escLow = escaped ? std::min(escLow, c[i]) : c[i];
            escHigh = escaped ? std::max(escHigh, c[i]) : c[i];
            escaped = true;
        }
    }
    auto fits16 = [](int32_t v) { return v >= -32768 && v <= 32767; };
    // DC values from 100 to 356 span 256, so each offset takes 9 bits. Without escapes the other
    // range is 0 and its width 1.
    const uint32_t dcWidth = BitsFor((uint32_t)(dcHigh - dcLow));
    const uint32_t escWidth = BitsFor((uint32_t)(escHigh - escLow));
    if (!fits16(dcLow) || dcWidth > 16 || !fits16(escLow) || escWidth > 16)
        throw std::invalid_argument("height coefficients beyond the stream's 16-bit fields");
    bits->Put(16, (uint16_t)dcLow);
    // Widths run from 1 to 16, so storing them minus one fits 4 bits.
    bits->Put(4, dcWidth - 1);
    bits->Put(16, (uint16_t)escLow);
    bits->Put(4, escWidth - 1);
    bits->Align();

    // Canonical code: symbols listed by length, then by value; codes count up within a
    // length and double from one length to the next.
    std::map<uint32_t, uint32_t> lengths = CodeLengths(counts);
    std::vector<uint32_t> lengthCounts(MAX_LENGTH + 1, 0);
    uint32_t most = 0;
    for (const auto& [symbol, length] : lengths) most = std::max(most, ++lengthCounts[length]);
    const uint32_t width = BitsFor(most);
    bits->Put(8, width - 1);
    for (uint32_t l = 1; l <= MAX_LENGTH; ++l) bits->Put(width, lengthCounts[l]);
    std::vector<Code> codes(SYMBOLS, Code{0, 0});
    uint32_t code = 0;
    for (uint32_t l = 1; l <= MAX_LENGTH; ++l) {
        // The map iterates by ascending symbol, which gives the order within a length. Lengths 1,
        // 2, 2 get codes 0, 10, 11: after the first, code is 1 and doubles to 2.
        for (const auto& [symbol, length] : lengths)
            if (length == l) {
                bits->Put(SYMBOL_BITS, symbol);
                codes[symbol] = {code++, l};
            }
        code <<= 1;
    }
    for (const auto& c : blocks) {
        bits->Put(dcWidth, (uint32_t)(c[0] - dcLow));
        for (uint32_t i = 1; i < 16; ++i) {
            // This range test must match the counting pass, or a symbol could be written that has
            // no code.
            const bool escape = c[i] < -512 || c[i] > 510;
            const Code& k = codes[escape ? ESCAPE : (uint32_t)(c[i] + 512)];
            bits->Put(k.length, k.bits);
            // An escaped value follows its code as a raw offset: 600 with a lowest escape of -700
            // is stored as 1300.
            if (escape) bits->Put(escWidth, (uint32_t)(c[i] - escLow));
        }
    }
    bits->Align();
}

}  // namespace

void CntHeightBlockForward(const int32_t heights[16], int32_t coefficients[16]) {
    // The reader runs columns first and rows second, so the rows are undone first.
    int32_t t[16];
    for (uint32_t j = 0; j < 4; ++j) Inverse1d(heights + 4 * j, t + 4 * j);
    for (uint32_t k = 0; k < 4; ++k) {
        const int32_t x[4] = {t[k], t[4 + k], t[8 + k], t[12 + k]};
        int32_t a[4];
        Inverse1d(x, a);
        for (uint32_t i = 0; i < 4; ++i) coefficients[4 * i + k] = a[i];
    }
}

// Undoes the forward transform, columns before rows. It needs no parity check, as it only adds and
// subtracts: a DC of 16 with all else 0 gives sixteen heights of 16.
void CntHeightBlockInverse(const int32_t coefficients[16], int32_t heights[16]) {
    int32_t t[16];
    for (uint32_t k = 0; k < 4; ++k) {
        const int32_t a[4] = {coefficients[k], coefficients[4 + k], coefficients[8 + k], coefficients[12 + k]};
        int32_t x[4];
        Forward1d(a, x);
        for (uint32_t i = 0; i < 4; ++i) t[4 * i + k] = x[i];
    }
    for (uint32_t j = 0; j < 4; ++j) Forward1d(t + 4 * j, heights + 4 * j);
}

void CntHeightEncode(uint32_t dimsX, uint32_t dimsY, const std::vector<int32_t>& heights, CntBytes* out) {
    // The product is taken in size_t so large dims cannot wrap in 32 bits. Zero dims with no
    // heights pass and encode no tile.
    if (dimsX % CHUNK || dimsY % CHUNK || heights.size() != (size_t)dimsX * dimsY)
        throw std::invalid_argument("terrain dims must be multiples of 32 and match the heights");
    CntBits bits;
    for (uint32_t cy = 0; cy < dimsY / CHUNK; ++cy)
        for (uint32_t cx = 0; cx < dimsX / CHUNK; ++cx) {
            int32_t tile[CHUNK * CHUNK];
            for (uint32_t y = 0; y < CHUNK; ++y)
                for (uint32_t x = 0; x < CHUNK; ++x)
                    tile[y * CHUNK + x] = heights[(size_t)(cy * CHUNK + y) * dimsX + cx * CHUNK + x];
            EncodeChunk(tile, &bits);
        }
    out->Bytes(bits.Data());
}
