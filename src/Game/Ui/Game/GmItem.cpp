/*
 * Gives the item use call an empty body with no effect.
 */
#include "Game/Ui/Game/GmItem.h"

void GmItemUseOn(uint32_t, uint32_t) {}
