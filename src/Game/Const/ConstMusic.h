// The music table: for each music id the mission may ask for, the sound system's music mode
// and track key.
#pragma once

#include <cstdint>

constexpr uint32_t CONST_MUSIC_COUNT = 23;

struct ConstMusic {
    int32_t mode;
    int32_t track;
};

// REQUIRES: music < CONST_MUSIC_COUNT ("music < CONST_MUSIC_COUNT").
const ConstMusic& ConstGetMusic(uint32_t music);
