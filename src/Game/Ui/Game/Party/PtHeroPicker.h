// The local player's hero picker in its player entry: when it exists and when its list is
// offered. Game thread.
#pragma once

namespace IPtHeroPicker {

// The picker stands in the entry while the party's membership is open.
bool Shown();
// Its list is offered while the party has room and the player may bring another hero (at
// most seven, whatever the character client's limit says).
bool ListShown();

}  // namespace IPtHeroPicker
