// Window preferences as a table for the UI tests: PrGetWindow reads what the test set (a
// zero record when unset), PrSetWindow stores and posts UI_MSG_PREF_WINDOW_CHANGED as the
// real store does, and the frame-position conversion keeps the anchor bits one to one.
#pragma once

#include <cstdint>
#include <map>

#include "Game/Pref/Pref.h"

struct FakeUiPrefWindowKnobs {
    std::map<uint32_t, PrWindow> windows;
    uint32_t stores = 0;  // PrSetWindow calls
};

extern FakeUiPrefWindowKnobs g_fakeUiPrefWindows;
