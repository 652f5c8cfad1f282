// The score history of competitive matches: three values per series and time slice, sent
// whole (0xc1) or a slice at a time (0xc2) out of the words 0xbf collects. It describes the
// match, not the connection, so the reset keeps it.
#include <bit>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Log.h"
#include "Engine/Frame/Frame.h"
#include "Game/Char/CharMsgCli.h"
#include "Game/Char/Cli/CharCliInfo.h"
#include "Game/Char/Cli/CharCliInt.h"

namespace {

constexpr uint32_t CHAR_NOTIFY_SCORE_HISTORY = 0x1000015e;
constexpr uint32_t CHAR_NOTIFY_SCORE_SLICE = 0x1000015f;
// A series holds no more words than the collected words may hold.
constexpr uint32_t CHAR_CLI_SCORE_SLICE_LIMIT = CHAR_CLI_SCORE_WORD_LIMIT / CHAR_SCORE_SLICE_WORDS;

// The collected words for a message that takes `slices` slices of every series in the mask:
// false (logged, the words emptied) when they were cut or do not match.
bool CharCliScoreWordsFor(CharCliContext* context, uint32_t mask, uint64_t slices, const char* operation) {
    const uint64_t needed = (uint64_t)std::popcount(mask) * slices * CHAR_SCORE_SLICE_WORDS;
    if (context->scoreWordOverflow || needed != context->scoreWords.Count()) {
        LogMsgA(LOG_ERROR, "%s: %u score words for mask %#x and %llu slices", operation,
                context->scoreWordOverflow ? CHAR_CLI_SCORE_WORD_LIMIT : context->scoreWords.Count(), mask,
                (unsigned long long)slices);
        context->scoreWords.Free();
        context->scoreWordOverflow = false;
        return false;
    }
    return true;
}

}  // namespace

bool CharCliRecvBF(uint32_t count, const uint32_t* words) {
    CharCliContext* context = CharCliGetContext();
    if (context->scoreWordOverflow || context->scoreWords.Count() + count > CHAR_CLI_SCORE_WORD_LIMIT)
        context->scoreWordOverflow = true;
    else
        context->scoreWords.AddN(words, count);
    return true;
}

bool CharCliRecvC1(uint32_t sliceCount, uint32_t mask) {
    CharCliContext* context = CharCliGetContext();
    if (sliceCount > CHAR_CLI_SCORE_SLICE_LIMIT) {
        LogMsgA(LOG_ERROR, "CharCliRecvC1: %u slices are past %u", sliceCount, CHAR_CLI_SCORE_SLICE_LIMIT);
        return false;
    }
    if (!CharCliScoreWordsFor(context, mask, sliceCount, "CharCliRecvC1")) return false;
    const uint32_t* source = context->scoreWords.Ptr();
    CharCliScoreStore* score = &context->score;
    for (Array<uint32_t>& series : score->series) series.Free();
    for (uint32_t s = 0; s < CHAR_SCORE_SERIES; ++s) {
        if (!(mask >> s & 1) || !sliceCount) continue;
        score->series[s].Copy(source, sliceCount * CHAR_SCORE_SLICE_WORDS);
        source += sliceCount * CHAR_SCORE_SLICE_WORDS;
    }
    score->m_timeSliceCount = sliceCount;
    FrameBroadcastMsg(CHAR_NOTIFY_SCORE_HISTORY, nullptr, nullptr);
    context->scoreWords.Free();
    return true;
}

bool CharCliRecvC2(uint32_t slice, uint32_t mask) {
    CharCliContext* context = CharCliGetContext();
    CharCliScoreStore* score = &context->score;
    if (slice != score->m_timeSliceCount || slice >= CHAR_CLI_SCORE_SLICE_LIMIT) {
        LogMsgA(LOG_ERROR, "CharCliRecvC2: slice %u arrives after %u slices", slice, score->m_timeSliceCount);
        context->scoreWords.SetCount(0);
        context->scoreWordOverflow = false;
        return false;
    }
    if (!CharCliScoreWordsFor(context, mask, 1, "CharCliRecvC2")) return false;
    const uint32_t* source = context->scoreWords.Ptr();
    for (uint32_t s = 0; s < CHAR_SCORE_SERIES; ++s) {
        if (!(mask >> s & 1)) continue;
        Array<uint32_t>& series = score->series[s];
        series.GrowCount((slice + 1) * CHAR_SCORE_SLICE_WORDS - 1, true);  // gaps become zero slices
        memcpy(series.At(slice * CHAR_SCORE_SLICE_WORDS), source, CHAR_SCORE_SLICE_WORDS * sizeof(uint32_t));
        source += CHAR_SCORE_SLICE_WORDS;
    }
    ++score->m_timeSliceCount;
    CharCliPostWords(CHAR_NOTIFY_SCORE_SLICE, {score->m_timeSliceCount});
    context->scoreWords.SetCount(0);
    return true;
}

uint32_t CharCliScoreEnum(uint32_t* cursor) {
    const CharCliScoreStore& score = CharCliGetContext()->score;
    while (*cursor < CHAR_SCORE_SERIES) {
        const uint32_t series = (*cursor)++;
        if (score.series[series].Count()) return series;
    }
    return 0;
}

void CharCliScoreGetColumn(uint32_t series, uint32_t column, Array<uint32_t>* out) {
    // The series index comes from the server's table through the score windows: past the
    // table it names nothing, and gives nothing.
    if (series >= CHAR_SCORE_SERIES) {
        LogMsgA(LOG_ERROR, "CharCliScoreGetColumn: series %u is past %u", series, CHAR_SCORE_SERIES);
        return;
    }
    ASSERT_TEXT(column < CHAR_SCORE_SLICE_WORDS, "column < CHAR_SCORE_SLICE_WORDS");
    const Array<uint32_t>& slices = CharCliGetContext()->score.series[series];
    for (uint32_t i = column; i < slices.Count(); i += CHAR_SCORE_SLICE_WORDS) out->Add(slices[i]);
}

uint32_t CharCliScoreGetSliceCount() { return CharCliGetContext()->score.m_timeSliceCount; }
