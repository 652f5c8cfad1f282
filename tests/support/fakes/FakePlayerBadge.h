// Knob of the fake of the character client's badge read (FakePlayerBadge.cpp): the badge
// word of each player; a player not in the table has none.
#pragma once

#include <cstdint>
#include <map>

extern std::map<uint32_t, uint32_t> g_fakePlayerBadges;
