// The store's sounds beyond its click (StorePlayClick, StoreStart.h): the music of a product
// group, through the sound system's music mode. Interactive thread only.
#pragma once

#include <cstdint>

void StorePlayMusic(uint32_t mode, uint32_t track);
