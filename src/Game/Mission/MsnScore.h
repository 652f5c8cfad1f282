// The score table of a competitive game: score lines and timers by the index the game server
// gives, which the score windows show. The mission client owns one and fills it from its
// protocol; times are millisecond clock values the caller passes. One thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr uint32_t MSN_SCORE_FLAG_TIMER = 0x2;    // the entry is a timer
constexpr uint32_t MSN_SCORE_FLAG_RUNNING = 0x8;  // the timer runs

struct MsnScoreEntry {
    uint32_t flags;
    uint32_t duration;  // 0: the timer counts up
    std::u16string text1;
    uint32_t value1;
    std::u16string text2;
    uint32_t value2;
    uint32_t value3;
    uint32_t value4;
    uint32_t timerBase;  // running: the clock when 0 ms had passed; stopped: the elapsed ms
};

class CMsnScore {
public:
    // Replaces the entry at index; a timer starts running at now.
    const MsnScoreEntry* Set(uint32_t index, MsnScoreEntry entry, uint32_t now);
    // False when there was none.
    bool Remove(uint32_t index);
    // A stopped timer runs on from its elapsed time; anything else stays.
    void Start(uint32_t index, uint32_t now);
    // A running timer stops at `elapsed`.
    void Stop(uint32_t index, uint32_t elapsed);
    // What the timer shows (see MissionCliScoreGetTimer).
    uint32_t GetTimer(uint32_t index, uint32_t now) const;
    const MsnScoreEntry* Get(uint32_t index) const;
    void Clear() { m_entries.clear(); }

private:
    std::vector<std::unique_ptr<MsnScoreEntry>> m_entries;  // by index; null where unused
};
