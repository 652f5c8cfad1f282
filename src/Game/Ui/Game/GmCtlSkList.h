// The skill list controls' shared array: the frames of the skill lists the interface shows.
// The controls come with the game view's skill windows; until then the array stays as the
// interface's start sets it up, empty with its room reserved. Interactive thread only.
#pragma once

#include <cstdint>

#include "Base/Rtl/Array.h"

constexpr uint32_t GM_CTL_SK_LIST_ROOM = 39;
constexpr uint32_t GM_CTL_SK_LIST_CHUNK = 4;

Array<uint32_t>& GmCtlSkList();
