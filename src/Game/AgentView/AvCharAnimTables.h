// The character animation codes and the sequence fallbacks: constant tables.
#pragma once

#include <cstdint>

constexpr uint32_t CHAR_ANIMATIONS = 63;
constexpr uint32_t CHAR_ANIM_STANCES = 12;
constexpr uint32_t CHAR_ANIM_CODE_NONE = 63;  // "no old code" for AvCharAnimGetStateBits
constexpr uint32_t AV_SEQ_NONE = 0xFFFFFFFF;  // a dash: no base id, no fallback
constexpr uint32_t AV_SEQ_FALLBACK_ROWS = 57;

// One animation code: base ids A and B, the priority, the own-stance flag (the first attempt
// tries only the stance's own letter), the state bits held while it plays and set on entry,
// the keep mask and the play mode.
struct AvCharAnimRow {
    uint32_t idA;
    uint32_t idB;
    uint32_t priority;
    uint32_t ownStance;
    uint32_t heldBits;
    uint32_t entryBits;
    uint32_t keep;
    uint32_t playMode;
};

// A sequence, the two that may stand in for it, and what the model library plays instead of
// any of its stance variants that a model lacks.
struct AvSeqFallbackRow {
    uint32_t id;
    uint32_t fallback[2];
    uint32_t modelFallback;
};

extern const AvCharAnimRow g_avCharAnimTable[CHAR_ANIMATIONS];
extern const AvSeqFallbackRow g_avSeqFallbackTable[AV_SEQ_FALLBACK_ROWS];
