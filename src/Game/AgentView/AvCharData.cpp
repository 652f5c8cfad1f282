/*
 * Keeps one lazily made record per agent id and does the arithmetic on its stats. AvCharDataGet
 * makes a record on first use, while the getters go through AvCharDataFind and answer with
 * defaults when there is none. Stats are fractions of a maximum, moved by AvCharDataFadeAll and
 * rescaled when the maximum changes. The stat helpers take their record or stat as an argument, so
 * they work just as well on a copy outside the table.
 */
#include "Game/AgentView/AvCharData.h"

#include <algorithm>
#include <new>

#include "Base/Rtl/Array.h"
#include "Base/Rtl/Err.h"
#include "Base/Rtl/Pool.h"

namespace {

// Indexed by agent id, with null where no record was made. The records themselves come from the
// pool, so a record stays where it is when the array grows.
struct DataTable {
    Array<CCharData*> entries;
    Pool pool;
};

DataTable s_data;

}  // namespace

float StatAdd(float from, float delta, float* outApplied) {
    // From 0.9 with delta 0.3 the result is 1.0 and 0.1 is applied; from -0.2 with delta -0.5 it
    // stays -0.2 and 0 is applied.
    float result = std::max(std::min(from + delta, 1.0f), std::min(from, 0.0f));
    if (outApplied) *outApplied = result - from;
    return result;
}

void StatFade(AvCharStat* stat, float elapsed) {
    if (stat->rateB != 0) stat->current = StatAdd(stat->current, stat->rateB * elapsed, nullptr);
    if (stat->rateA != 0) stat->value = StatAdd(stat->value, stat->rateA * elapsed, nullptr);
}

static void Rescale(float* fraction, float* rate, uint32_t oldMax, uint32_t newMax) {
    float absolute = (float)oldMax * *fraction;
    float growth = (float)newMax - (float)oldMax;
    // Growth from 100 to 150 at fraction 0.5 turns 50 points into 100, fraction 0.667. A drop from
    // 100 to 40 gives -10 points, fraction -0.25; StatAdd and StatShown both cope with negative
    // fractions.
    if (growth > 0) growth = std::min(growth, (float)newMax - absolute);
    *fraction = (absolute + growth) / (float)newMax;
    *rate *= (float)oldMax / (float)newMax;
}

void StatSetMaximum(AvCharStat* stat, uint32_t maximum) {
    // Also keeps Rescale from dividing by zero.
    if (!maximum) {
        *stat = AvCharStat{};
        return;
    }
    // With no earlier maximum the fractions and rates stand as they are; Rescale from 0 would
    // force the fraction to 1 and the rate to 0.
    if (stat->maximum) {
        Rescale(&stat->value, &stat->rateA, stat->maximum, maximum);
        Rescale(&stat->current, &stat->rateB, stat->maximum, maximum);
    }
    stat->maximum = maximum;
}

float StatShown(const AvCharStat& stat) { return std::clamp(std::min(stat.value, stat.current), 0.0f, 1.0f); }

void AvCharDataZeroWhenDead(CCharData* data) {
    // Reads the record's own status, so the dead bit must be set before the call.
    if (!data->TestStatus(CHAR_STATUS_DEAD)) return;
    for (AvCharStat& stat : data->stat) stat.rateB = stat.current = 0;
}

void AvCharDataFill(const CCharData& data, uint32_t stat, AvCharStatInfo* out) {
    ASSERT_TEXT(out, "stat");
    ASSERT_TEXT(stat < AV_CHAR_STATS, "stat < AV_CHAR_STATS");
    const AvCharStat& s = data.stat[stat];
    // Death hides the fraction and rate B even if the record still holds them; the value is
    // reported regardless.
    bool dead = data.TestStatus(CHAR_STATUS_DEAD);
    *out = {dead ? 0.0f : StatShown(s), s.maximum, dead ? 0.0f : s.rateB, std::max(s.value, 0.0f), data.status};
}

CCharData* AvCharDataGet(uint32_t agentId) {
    while (s_data.entries.Count() <= agentId) s_data.entries.Add(nullptr);
    ASSERT_TEXT(agentId < s_data.entries.Count(), "index < m_count");
    CCharData*& entry = s_data.entries[agentId];
    // A new record starts with level AV_CHAR_LEVEL_NONE, so it exists but is not yet known.
    if (!entry) entry = new (PoolAlloc(&s_data.pool, sizeof(CCharData), "CCharData")) CCharData;
    return entry;
}

CCharData* AvCharDataFind(uint32_t agentId) {
    return agentId < s_data.entries.Count() ? s_data.entries[agentId] : nullptr;
}

void AvCharDataResetRecord(CCharData* data) {
    uint8_t seatPose = data->seatPose;
    *data = CCharData{};
    data->seatPose = seatPose;
}

bool AvCharDataIsKnown(uint32_t agentId) {
    const CCharData* data = AvCharDataFind(agentId);
    // Existence is not enough: a new or reset record has no level.
    return data && data->level != AV_CHAR_LEVEL_NONE;
}

uint32_t AvCharDataGetLevel(uint32_t agentId) {
    const CCharData* data = AvCharDataFind(agentId);
    return data ? data->level : AV_CHAR_LEVEL_NONE;
}

uint32_t AvCharDataGetProfession(uint32_t agentId, uint32_t which) {
    const CCharData* data = AvCharDataFind(agentId);
    if (!data) return 0;
    return which ? data->secondary : data->primary;
}

uint32_t AvCharDataGetStatus(uint32_t agentId) {
    const CCharData* data = AvCharDataFind(agentId);
    return data ? data->status : 0;
}

void AvCharDataGetStat(uint32_t agentId, uint32_t stat, AvCharStatInfo* out) {
    if (const CCharData* data = AvCharDataFind(agentId)) return AvCharDataFill(*data, stat, out);
    ASSERT_TEXT(out, "stat");
    *out = {1.0f, 0, 0, 0, 0};
}

void AvCharDataFadeAll(float elapsed) {
    for (uint32_t i = 0; i < s_data.entries.Count(); ++i)
        if (CCharData* data = s_data.entries[i])
            for (AvCharStat& stat : data->stat) StatFade(&stat, elapsed);
}

void AvCharDataDestroyAll() {
    // The records go back to the pool before the array that points to them is freed and the pool
    // destroyed.
    for (uint32_t i = 0; i < s_data.entries.Count(); ++i)
        if (CCharData* data = s_data.entries[i]) PoolFree(&s_data.pool, data, sizeof(CCharData));
    s_data.entries.Free();
    PoolDestroy(&s_data.pool, "CCharData");
}
