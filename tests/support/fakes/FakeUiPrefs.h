// A preference store of tables for the UI tests: flags, enumerations, values and strings read from
// what the test set (0 when unset). PrSetFlag and PrSetValue store and post their UI
// notification as the real store does, so windows that listen for changes hear them;
// PrSetString stores and posts nothing.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct FakeUiPrefKnobs {
    std::map<uint32_t, uint32_t> flags;
    std::map<uint32_t, uint32_t> enums;
    std::map<uint32_t, uint32_t> values;
    std::map<uint32_t, std::u16string> strings;
    uint32_t accountBlocks = 0;  // account settings blocks loaded since the last reset
    // The key bindings (PrGetKeys; unset keys unbound, each its own code) and how often PrSetKeys stored.
    std::vector<uint32_t> keys;
    uint32_t keyStores = 0;
};

extern FakeUiPrefKnobs g_fakeUiPrefs;
