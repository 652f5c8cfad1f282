// Character animation data: turns (stance, animation code) into a sequence of a character
// model, through the stance orders and the sequence fallbacks, cached per model file in an
// animation set record that every view of that model shares. Idle records expire 60 s after
// their last release. Also the sequence fallback table and small sequence queries.
// Game thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/List.h"
#include "Engine/Model/Model.h"
#include "Game/AgentView/AvCharAnimTables.h"

constexpr uint32_t SEQ_FALLBACKS = 2;
constexpr uint16_t AV_ANIM_UNRESOLVED = 0;
// No sequence for the pair. Not 255: a real position may be 255.
constexpr uint16_t AV_ANIM_NO_SEQUENCE = 0xFFFF;
// Positions 1 .. AV_ANIM_MAX_RUNS of the data array; a model with more runs keeps the first.
constexpr uint32_t AV_ANIM_MAX_RUNS = 0xFFFE;
constexpr uint32_t AV_ANIM_EXPIRY_MS = 60000;
constexpr uint32_t AV_ANIM_SCAN_MS = 15000;

struct AvCharAnimRun {
    uint32_t id;
    uint32_t first;  // the run's first sequence index
    uint32_t count;
};

struct AvCharAnim {
    uint32_t refCount = 0;
    char16_t* fileName = nullptr;
    uint32_t hash = 0;
    uint16_t stanceTable[CHAR_ANIM_STANCES * CHAR_ANIMATIONS] = {};
    Array<AvCharAnimRun> m_dataArray;  // position 0: the all-zero record
    Array<uint32_t> fidgets;
    Array<uint32_t> points;  // sorted
    uint32_t releaseTime = 0;
    CLink idleLink;
};

AvCharAnim* AvCharAnimGet(HModel model, bool withFidgets);
void AvCharAnimRelease(AvCharAnim* anim);
// No sequence gives id 0xFFFFFFFF and index 0.
void AvCharAnimGetSequence(AvCharAnim* anim, uint32_t stance, uint32_t code, uint32_t* sequenceId,
                           uint32_t* sequenceIndex);
// The first index of the base id in the stance's letter, its order's second and third
// stances' letters, then 'u'; 0 when none. *outId (when given) the id found, 0 when none.
uint32_t AvCharAnimFindSequence(AvCharAnim* anim, uint32_t stance, uint32_t baseId, uint32_t* outId = nullptr);
void AvCharAnimGetStateBits(uint32_t oldCode, uint32_t newCode, uint32_t* set, uint32_t* clear);
// A random id of the fidget list, 0xFFFFFFFF when it is empty.
uint32_t AvCharAnimRandomFidget(AvCharAnim* anim);
bool AvCharAnimHasPoint(AvCharAnim* anim, uint32_t pointId);
// Every record must hold only the cache's reference by now.
void AvCharAnimShutdown();
uint32_t AvCharAnimCacheCount();

// The id of the name with the letter appended.
uint32_t AvSeqAppendLetter(uint32_t id, char letter);
char AvSeqStanceLetter(uint32_t stance);
// attempt 0: the id; 1 and 2: its fallbacks, 0xFFFFFFFF when none.
uint32_t AvSeqGetFallback(uint32_t sequenceId, uint32_t attempt);
void AvSeqInitFallbacks();
// The model fallbacks of every stance variant, handed to the model library once.
void AvSeqRegisterModelFallbacks();
uint32_t AvSeqModelFallbacks(ModelSequenceFallback* out, uint32_t capacity);
// Index in the group {first, count} of sequences with that id; 0xFFFFFFFF for an empty group.
uint32_t AvSeqPickInGroup(HModel model, uint32_t group, uint32_t variant);
float AvSeqGetLength(HModel model, uint32_t sequenceIndex);
float AvSeqGetKeyValue(HModel model, uint32_t sequenceIndex, uint32_t key);
