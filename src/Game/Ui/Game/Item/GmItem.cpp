// The item services' least body.
#include "Game/Ui/Game/Item/GmItem.h"

uint32_t GmItemGetAgentInventory(uint32_t) { return 0; }
void GmItemUseOn(uint32_t, uint32_t) {}
