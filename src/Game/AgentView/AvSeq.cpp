// Sequence ids, the sequence fallback table and small queries on a model's sequences.
#include <cmath>

#include "Base/Rtl/Err.h"
#include "Base/Rtl/Hash.h"
#include "Base/Rtl/Rand.h"
#include "Game/AgentView/AvCharAnim.h"

namespace {

// Twice the smallest power of two above the row count.
constexpr uint32_t FALLBACK_SLOTS = 128;
// A stance number is the position of its letter here, so stance 2 appends 'w'. Reordering the
// letters would change the ids built from them.
constexpr char STANCE_LETTERS[CHAR_ANIM_STANCES] = {'u', 's', 'w', 'h', 'b', 't', 'p', 'r', 'c', 'd', 'y', 'a'};
// The model library's stand-ins cover these stance variants, in this order.
constexpr char MODEL_FALLBACK_LETTERS[] = {'b', 'h', 'w', 's', 'u', 't', 'p', 'd'};

struct FallbackSlots {
    const AvSeqFallbackRow* rows[FALLBACK_SLOTS] = {};
};

FallbackSlots s_fallbacks;
bool s_fallbacksReady;
bool s_modelFallbacksRegistered;

// Maps a lower-case letter to a base-23 digit, 0 to 22. Three pairs share a digit so that 26
// letters fit: k counts as j (9), v as q (15) and z as x (21).
uint32_t LetterIndex(char c) {
    return (uint32_t)(c - 'a') - (c >= 'k') - (c >= 'v') - 4 * (c == 'v') - (c >= 'z') - (c == 'z');
}

}  // namespace

// The multiplication moves the letters already in the id up one base-23 place and the new digit
// fills the lowest. The arithmetic wraps at 32 bits, so the order of appended letters matters.
uint32_t AvSeqAppendLetter(uint32_t id, char letter) { return 23u * id + LetterIndex(letter) - 0x20000000u; }

char AvSeqStanceLetter(uint32_t stance) {
    ASSERT_TEXT(stance < CHAR_ANIM_STANCES, "index < m_count");
    return STANCE_LETTERS[stance];
}

void AvSeqInitFallbacks() {
    s_fallbacks = {};
    // Slots hold pointers into the constant table. A collision moves to the next slot, wrapping at
    // the end, so of two rows with one id the earlier would be found.
    for (const AvSeqFallbackRow& row : g_avSeqFallbackTable) {
        uint32_t slot = HashKey32(row.id) & (FALLBACK_SLOTS - 1);
        while (s_fallbacks.rows[slot]) slot = (slot + 1) & (FALLBACK_SLOTS - 1);
        s_fallbacks.rows[slot] = &row;
    }
    s_fallbacksReady = true;
}

uint32_t AvSeqGetFallback(uint32_t sequenceId, uint32_t attempt) {
    ASSERT_TEXT(attempt <= SEQ_FALLBACKS, "attempt <= SEQ_FALLBACKS");
    if (attempt == 0) return sequenceId;
    // The table is constant: filled on first use, so no start-up order matters.
    if (!s_fallbacksReady) AvSeqInitFallbacks();
    uint32_t slot = HashKey32(sequenceId) & (FALLBACK_SLOTS - 1);
    // An empty slot ends the search, so the table must never fill up: an unknown id would then
    // loop for ever.
    while (const AvSeqFallbackRow* row = s_fallbacks.rows[slot]) {
        // Attempts count from 1 here, as attempt 0 has already returned the id itself.
        if (row->id == sequenceId) return row->fallback[attempt - 1];
        slot = (slot + 1) & (FALLBACK_SLOTS - 1);
    }
    return AV_SEQ_NONE;
}

// Counts pairs even when they no longer fit, so a result above capacity tells the caller the size
// needed.
uint32_t AvSeqModelFallbacks(ModelSequenceFallback* out, uint32_t capacity) {
    uint32_t count = 0;
    for (const AvSeqFallbackRow& row : g_avSeqFallbackTable) {
        if (row.modelFallback == AV_SEQ_NONE) continue;
        for (char letter : MODEL_FALLBACK_LETTERS) {
            if (count < capacity) out[count] = {AvSeqAppendLetter(row.id, letter), row.modelFallback};
            ++count;
        }
    }
    return count;
}

void AvSeqRegisterModelFallbacks() {
    if (s_modelFallbacksRegistered) return;
    s_modelFallbacksRegistered = true;
    // Room for eight lettered variants of each row, the most the table can yield.
    ModelSequenceFallback pairs[AV_SEQ_FALLBACK_ROWS * sizeof MODEL_FALLBACK_LETTERS];
    uint32_t count = AvSeqModelFallbacks(pairs, arrsize(pairs));
    ModelSetSequenceFallbacks(count, pairs);
}

uint32_t AvSeqPickInGroup(HModel model, uint32_t group, uint32_t variant) {
    uint32_t count = 0, first = 0;
    ModelGetSequenceRange(model, group, &count, &first);
    if (!count) return AV_SEQ_NONE;
    if (count == 1) return first;
    // Variants count from 1 and wrap: with 3 sequences, variant 5 gives first + 1. Variant 0 picks
    // at random.
    if (variant) return first + (variant - 1) % count;
    return first + RandUnsigned() % count;
}

float AvSeqGetLength(HModel model, uint32_t sequenceIndex) {
    if (sequenceIndex == AV_SEQ_NONE) return 1.0f;
    ModelSequenceInfo info = {};
    ModelQuerySequence(model, sequenceIndex, &info);
    return info.seconds;
}

float AvSeqGetKeyValue(HModel model, uint32_t sequenceIndex, uint32_t key) {
    if (sequenceIndex == AV_SEQ_NONE) return INFINITY;
    Array<ModelSequenceTag> tags;
    ModelGetSequenceTags(model, sequenceIndex, &tags);
    // The first tag with the key wins; infinity stands for no such tag.
    for (uint32_t i = 0; i < tags.Count(); ++i)
        if (tags[i].key == key) return tags[i].value;
    return INFINITY;
}
