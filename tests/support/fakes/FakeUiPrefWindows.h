// Window preferences as a table for the UI tests: PrGetWindow reads what the test set (a
// zero record when unset), PrSetWindow stores and posts UI_MSG_PREF_WINDOW_CHANGED as the
// real store does, and the frame-position conversion keeps the anchor bits one to one. A
// record is the default while it has PREF_WINDOW_DEFAULT; PrResetWindow stores `defaults`.
#pragma once

#include <cstdint>
#include <map>

#include "Game/Pref/Pref.h"

struct FakeUiPrefWindowKnobs {
    std::map<uint32_t, PrWindow> windows;
    uint32_t stores = 0;  // PrSetWindow calls
    std::map<uint32_t, PrWindow> defaults;  // what PrResetWindow stores (with the default bit)
};

extern FakeUiPrefWindowKnobs g_fakeUiPrefWindows;
