/*
 * Keeps score lines and timers in a sparse table by index. A timer needs no ticking: its base
 * holds a start time while it runs and an elapsed time while it is stopped, and the running flag
 * tells which. Starting and stopping must therefore change base and flag together, and reading
 * derives the value from the caller's clock.
 */
#include "Game/Mission/MsnScore.h"

const MsnScoreEntry* CMsnScore::Set(uint32_t index, MsnScoreEntry entry, uint32_t now) {
    if (index >= m_entries.size()) m_entries.resize(index + 1);
    if (entry.flags & MSN_SCORE_FLAG_TIMER) {
        entry.flags |= MSN_SCORE_FLAG_RUNNING;
        entry.timerBase = now;
    }
    // The old entry is freed here, so pointers to it end; those to other indexes survive the
    // table's growth.
    m_entries[index] = std::make_unique<MsnScoreEntry>(std::move(entry));
    return m_entries[index].get();
}

bool CMsnScore::Remove(uint32_t index) {
    if (index >= m_entries.size() || !m_entries[index]) return false;
    m_entries[index].reset();
    return true;
}

const MsnScoreEntry* CMsnScore::Get(uint32_t index) const {
    return index < m_entries.size() ? m_entries[index].get() : nullptr;
}

void CMsnScore::Start(uint32_t index, uint32_t now) {
    MsnScoreEntry* entry = index < m_entries.size() ? m_entries[index].get() : nullptr;
    if (!entry || !(entry->flags & MSN_SCORE_FLAG_TIMER) || (entry->flags & MSN_SCORE_FLAG_RUNNING)) return;
    // Turns elapsed time into a start time: 3000 ms elapsed at clock 10000 gives base 7000, so
    // clock 12000 reads 5000.
    entry->timerBase = now - entry->timerBase;
    entry->flags |= MSN_SCORE_FLAG_RUNNING;
}

void CMsnScore::Stop(uint32_t index, uint32_t elapsed) {
    MsnScoreEntry* entry = index < m_entries.size() ? m_entries[index].get() : nullptr;
    const uint32_t running = MSN_SCORE_FLAG_TIMER | MSN_SCORE_FLAG_RUNNING;
    if (!entry || (entry->flags & running) != running) return;
    entry->timerBase = elapsed;
    entry->flags &= ~MSN_SCORE_FLAG_RUNNING;
}

uint32_t CMsnScore::GetTimer(uint32_t index, uint32_t now) const {
    const MsnScoreEntry* entry = Get(index);
    if (!entry || !(entry->flags & MSN_SCORE_FLAG_TIMER)) return 0;
    uint32_t elapsed = (entry->flags & MSN_SCORE_FLAG_RUNNING) ? now - entry->timerBase : entry->timerBase;
    if (!entry->duration) return elapsed;
    // Counts down and holds at 0: a duration of 60000 with 45000 elapsed shows 15000.
    return elapsed >= entry->duration ? 0 : entry->duration - elapsed;
}
