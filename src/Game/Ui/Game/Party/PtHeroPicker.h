// The local player's hero picker in its player entry: a drop list of the account's heroes
// not in the party, by primary profession; choosing one asks the character client to add it.
// The rules say when the picker exists and when its list is offered. Game thread.
#pragma once

#include <cstdint>

#include "Engine/Frame/Frame.h"

// Child 0 is the drop list. No create parameter.
void PtHeroPickerProc(const FrameMsgHdr* hdr, void* p1, void* p2);
constexpr uint32_t PT_HERO_PICKER_CHILD_LIST = 0;

namespace IPtHeroPicker {

// Whether the local player's entry has a picker: in an outpost, the mission allowing heroes
// (bit 26 of its flags clear), with at least one hero on the account.
bool Wanted(uint32_t map, uint32_t missionFlags, bool accountHasHeroes);
// The picker stands in the entry while the party's membership is open.
bool Shown();
// Its list is offered while the party has room and the player may bring another hero (at
// most seven, whatever the character client's limit says).
bool ListShown();

}  // namespace IPtHeroPicker
