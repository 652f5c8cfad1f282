// The character data record: what the interface shows of a character (guild, professions,
// level, team colour, seat pose, energy and health with their regeneration, status). The
// server reports these for agents with and without a view, so the records live in a table by
// agent id, apart from the views; a character view keeps a second copy that follows the live
// record as its effects land. Game thread only.
#pragma once

#include <cstdint>

constexpr uint32_t AV_CHAR_STAT_ENERGY = 0;
constexpr uint32_t AV_CHAR_STAT_HEALTH = 1;
constexpr uint32_t AV_CHAR_STATS = 2;
constexpr uint32_t CHAR_STATUS_DEAD = 0x10;
// The part of the status word the interface is told about.
constexpr uint32_t AV_CHAR_STATUS_REPORTED = 0x80008892;
constexpr uint8_t AV_CHAR_LEVEL_NONE = 255;

constexpr uint32_t AV_NOTIFY_CHAR_STATUS = 0x10000009;
constexpr uint32_t AV_NOTIFY_CHAR_LEVEL = 0x10000014;
constexpr uint32_t AV_NOTIFY_CHAR_PROFESSIONS = 0x1000001D;

// Fractions of the maximum: rate A moves the value, rate B the current value.
struct AvCharStat {
    float rateA = 0;
    float rateB = 0;
    float value = 1.0f;
    float current = 1.0f;
    uint32_t maximum = 0;  // absolute points
};

struct CCharData {
    uint16_t guild = 0;
    uint8_t primary = 0;
    uint8_t secondary = 0;
    uint8_t level = AV_CHAR_LEVEL_NONE;
    uint8_t teamColor = 0;
    uint8_t seatPose = 0;
    AvCharStat stat[AV_CHAR_STATS];
    uint32_t status = 0;

    bool TestStatus(uint32_t bits) const { return (status & bits) != 0; }
};

// What the getters hand out for one stat.
struct AvCharStatInfo {
    float fraction;
    uint32_t maximum;
    float rateB;
    float value;
    uint32_t status;
};

// from + delta, at most 1.0 and at least min(from, 0): a change never pushes a non-negative
// value below 0 and never lowers a negative one. *outApplied (optional) gets result - from.
float StatAdd(float from, float delta, float* outApplied);
void StatFade(AvCharStat* stat, float elapsed);
// Rescales value and current value so that the absolute amount follows the maximum's growth
// (never beyond the new maximum) or shrinkage; 0 resets the stat.
void StatSetMaximum(AvCharStat* stat, uint32_t maximum);
// min(value, current value) clamped to 0 .. 1.
float StatShown(const AvCharStat& stat);
// Dead zeroes the current value and rate B of both stats.
void AvCharDataZeroWhenDead(CCharData* data);
void AvCharDataFill(const CCharData& data, uint32_t stat, AvCharStatInfo* out);

// Grows the table and creates the entry when needed; never null.
CCharData* AvCharDataGet(uint32_t agentId);
// Null when the entry was never made.
CCharData* AvCharDataFind(uint32_t agentId);
// Back to no data; the seat pose stays.
void AvCharDataResetRecord(CCharData* data);
bool AvCharDataIsKnown(uint32_t agentId);
uint32_t AvCharDataGetLevel(uint32_t agentId);
uint32_t AvCharDataGetProfession(uint32_t agentId, uint32_t which);
uint32_t AvCharDataGetStatus(uint32_t agentId);
void AvCharDataGetStat(uint32_t agentId, uint32_t stat, AvCharStatInfo* out);
// Regeneration of every live record, once a frame.
void AvCharDataFadeAll(float elapsed);
void AvCharDataDestroyAll();
