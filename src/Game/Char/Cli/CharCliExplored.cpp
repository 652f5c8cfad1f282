// The explored map: one bit per map cell, sent once run-length encoded in chunks and then
// cell by cell as the character moves. The bits and their size describe the character and
// outlive the connection.
//
// Encoded data: one block per 16 grid rows, each a u16 byte count and that many bytes of
// runs. Runs alternate unexplored and explored cells, starting unexplored; a run's length is
// the sum of its bytes up to the first that is not 255, plus 1 for every run but a block's
// first (so a block may start explored).
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliInt.h"
#include "Game/Char/Cli/CharCliQuest.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_EXPLORED = 0x10000090;
constexpr uint32_t CHAR_EXPLORED_BLOCK_ROWS = 16;
constexpr uint32_t CHAR_RUN_CONTINUES = 255;

// Sets `count` bits from bit `first` on.
void CharCliBitsSetRange(uint32_t* words, uint64_t first, uint64_t count) {
    while (count) {
        const uint32_t bit = (uint32_t)(first % 32);
        const uint32_t take = (uint32_t)std::min<uint64_t>(count, 32 - bit);
        const uint32_t mask = take == 32 ? 0xFFFFFFFFu : ((1u << take) - 1) << bit;
        words[first / 32] |= mask;
        first += take;
        count -= take;
    }
}

// One block's runs into the words of its 16 rows; bits stop at `limit`, and a word left
// partly filled when the runs end is not kept.
void CharCliExploredDecodeBlock(const uint8_t* source, const uint8_t* sourceTerm, uint32_t* target, uint64_t limit) {
    uint64_t filled = 0;
    bool explored = false;
    bool first = true;
    while (source < sourceTerm && filled < limit) {
        uint64_t length = 0;
        while (source < sourceTerm) {
            const uint8_t byte = *source++;
            length += byte;
            if (byte != CHAR_RUN_CONTINUES) break;
        }
        if (!first) ++length;
        first = false;
        length = std::min(length, limit - filled);
        if (explored) CharCliBitsSetRange(target, filled, length);
        filled += length;
        explored = !explored;
    }
    if (filled % 32) target[filled / 32] = 0;
}

void CharCliExploredDecode(CharCliContext* context) {
    const uint32_t width = context->accumMapInitDims[0];
    const uint32_t height = context->accumMapInitDims[1];
    context->mapDims[0] = width;
    context->mapDims[1] = height;
    const uint32_t words = (uint32_t)((uint64_t)width * height / 32);
    context->mapBits.SetCountExact(words);
    if (words) memset(context->mapBits.Ptr(), 0, words * sizeof(uint32_t));
    const uint8_t* data = context->accumMapInitData.Ptr();
    const uint32_t bytes = context->accumMapInitData.Count();
    const uint64_t blockBits = (uint64_t)width * CHAR_EXPLORED_BLOCK_ROWS;
    uint32_t p = 0;
    for (uint32_t block = 0; p + 2 <= bytes && block < height / CHAR_EXPLORED_BLOCK_ROWS; ++block) {
        const uint32_t length = data[p] | (uint32_t)data[p + 1] << 8;
        const uint32_t end = (uint32_t)std::min<uint64_t>((uint64_t)p + 2 + length, bytes);
        CharCliExploredDecodeBlock(data + p + 2, data + end, context->mapBits.Ptr() + blockBits * block / 32, blockBits);
        p = end;
    }
}

void CharCliExploredFinish(CharCliContext* context) {
    CharCliExploredDecode(context);
    context->accumMapInitOffset = 0;
    context->accumMapInitPending = false;
    context->accumMapInitData.Free();
}

}  // namespace

// The size of the explored map to come and its encoded byte count. The grid's rows are
// whole words; sizes are refused past the limits, so no server can make the client allocate
// without bound.
bool CharCliRecv8B(const uint32_t* dims, uint32_t byteCount) {
    CharCliContext* context = CharCliGetContext();
    const uint64_t cells = (uint64_t)dims[0] * dims[1];
    if (dims[0] % 32 || cells > CHAR_CLI_EXPLORED_CELL_LIMIT || byteCount > CHAR_CLI_EXPLORED_BYTE_LIMIT) {
        LogMsgA(LOG_ERROR, "CharCliRecv8B: explored map of %u x %u cells in %u bytes refused", dims[0], dims[1],
                byteCount);
        return false;
    }
    context->accumMapInitDims[0] = dims[0];
    context->accumMapInitDims[1] = dims[1];
    context->accumMapInitData.SetCountExact(byteCount);
    context->accumMapInitOffset = 0;
    context->accumMapInitPending = true;
    if (!byteCount) CharCliExploredFinish(context);
    return true;
}

// A chunk of the encoded data; one that overshoots the announced count is cut there.
bool CharCliRecv8A(uint32_t wordCount, const uint32_t* words) {
    CharCliContext* context = CharCliGetContext();
    if (!context->accumMapInitPending) {
        LogMsgA(LOG_ERROR, "CharCliRecv8A: explored-map data of %u words with no byte count announced", wordCount);
        return false;
    }
    const uint32_t remaining = context->accumMapInitData.Count() - context->accumMapInitOffset;
    const uint32_t take = std::min(4 * wordCount, remaining);
    memcpy(context->accumMapInitData.At(0) + context->accumMapInitOffset, words, take);
    context->accumMapInitOffset += take;
    if (context->accumMapInitOffset == context->accumMapInitData.Count()) CharCliExploredFinish(context);
    return true;
}

// The 3 x 3 cells around where the character stands, clipped to the grid.
bool CharCliRecv8C(const uint32_t* cell) {
    CharCliContext* context = CharCliGetContext();
    if (!context->mapBits.Count()) return true;
    const uint32_t x = cell[0], y = cell[1];
    const uint32_t width = context->mapDims[0], height = context->mapDims[1];
    if (x >= width || y >= height) {
        LogMsgA(LOG_ERROR, "CharCliRecv8C: cell (%u, %u) is off the %u x %u map", x, y, width, height);
        return false;
    }
    const uint32_t left = x ? x - 1 : 0;
    const uint32_t right = std::min(x + 1, width - 1);
    for (uint32_t row : {y ? y - 1 : 0, y, std::min(y + 1, height - 1)}) CharCliMapMarkSpan(left, row, right - left + 1);
    FrameBroadcastMsg(CHAR_NOTIFY_EXPLORED, nullptr, nullptr);
    return true;
}

void CharCliMapMarkSpan(uint32_t x, uint32_t y, uint32_t count) {
    CharCliContext* context = CharCliGetContext();
    ASSERT_TEXT(x + count <= context->mapDims[0], "x + markSpanCount <= context->mapDims.x");
    ASSERT_TEXT(y < context->mapDims[1], "y < context->mapDims.y");
    ASSERT_TEXT(count, "markSpanCount");
    const uint64_t first = (uint64_t)y * context->mapDims[0] + x;
    ASSERT_TEXT((first + count + 31) / 32 <= context->mapBits.Count(), "targetCurr < context->mapBits.Term()");
    CharCliBitsSetRange(context->mapBits.Ptr(), first, count);
}

const uint32_t* CharCliGetExploredSize() { return CharCliGetContext()->mapDims; }

const BitArray* CharCliGetExploredBits() { return &CharCliGetContext()->mapBits; }
