// Fakes of what the item windows' controls read of the item client besides the items it
// holds (ItemCliValidate and ItemCliGetData answer from g_fakeUi.items, FakeUiNeighbours.h):
// quantities, the two purses, names as coded text ("item name N" is text 5000 + N, its
// description text 6000 + N; a PvP row's 7000 + N and 7500 + N, an unlock's 8000 + N and
// 8500 + N; an element's name text 9000 + N), and the money text (text 2498 with the amount).
#pragma once

#include <cstdint>
#include <map>
#include <set>

struct FakeGmItemReadKnobs {
    std::map<uint32_t, uint32_t> quantities;  // ItemCliGetQuantity (absent: 1)
    std::set<uint32_t> noDescription;         // items whose description is null
    uint32_t gold = 0;                        // ItemCliGetGold
    uint32_t storageGold = 0;                 // ItemCliGetStorageGold
    uint32_t nameBuilds = 0;                  // ItemCliGetNameEx calls so far
    uint32_t lastHolder = 0;                  // the holder value of the last one
    uint32_t lastCount = 0;                   // and its count
};

extern FakeGmItemReadKnobs g_fakeGmItemReads;
