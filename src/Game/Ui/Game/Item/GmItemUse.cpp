// Using an item on an agent: the least body until the item windows carry it out (uses do
// nothing). Kept apart from the move operations so the views that only use items do not
// link the move requests.
#include "Game/Ui/Game/Item/GmItem.h"

void GmItemUseOn(uint32_t, uint32_t) {}
